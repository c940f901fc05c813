// Shared pieces of the PADS writer tests: boards built in code, an export
// into a file of the test's working folder, and golden-file comparison.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePadsAsciiOut.h"
#include "formats/pads/qePcbWriterPAD.h"
#include "foundation/qeFile.h"
#include "model/library_fixtures.h"

namespace qeTest {

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A board with conductor layers 1 .. n-1 and 4094, named "L<n>".
struct PadsBoard : qeLibrary::qeManagedBoard {
  explicit PadsBoard(int32_t n, int32_t unit = qeLibrary::QE_UNIT_MIL, int32_t kind = 0x30000) {
    board.SetDesignKind(kind);
    board.SetUnit(unit);
    for (int32_t i = 1; i <= n; ++i) {
      qeLibrary::qePcbLayer* layer = AddLayer(layers, i == n ? 4094 : i);
      qeLibrary::qeString name;
      name.Format("L%d", i);
      layer->SetName(name);
    }
  }
};

// Exports the board at the version; the file's text ("" when it failed).
inline std::string ExportPads(const qeLibrary::qeLibBoard& board, int32_t version, const std::string& name,
                              bool* b250L = nullptr, bool* ok = nullptr) {
  qeLibrary::qePcbWriterPAD writer(&board);
  writer.tuPad.nVersion = version;
  qeLibrary::qeFile file(name.c_str());
  const bool done = writer.Export(&file);
  if (b250L != nullptr) *b250L = writer.tuPad.b250L != 0;
  if (ok != nullptr) *ok = done;
  return done ? ReadWhole(name) : std::string();
}

// Compares with data/golden/<name>; NORVANE_UPDATE_GOLDEN=1 rewrites the
// golden file instead (read the diff before committing it).
inline void ExpectGolden(const std::string& text, const std::string& name) {
  const std::string path = std::string(NORVANE_TEST_DATA) + "/golden/" + name;
  if (std::getenv("NORVANE_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  const std::string golden = ReadWhole(path);
  ASSERT_FALSE(golden.empty()) << "missing golden file " << path;
  if (golden == text) return;
  // The first differing line, for a readable failure.
  size_t at = 0;
  while (at < golden.size() && at < text.size() && golden[at] == text[at]) ++at;
  const size_t start = golden.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  ADD_FAILURE() << name << " differs at byte " << at << ":\n golden: " << golden.substr(from, 80)
                << "\n actual: " << text.substr(from, 80);
}

}  // namespace qeTest
