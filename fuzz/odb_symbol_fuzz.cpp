// Fuzz harness of the ODB++ symbol shapes: standard names, user symbols and
// their conversion into library pads and holes.
//
// The input is cut at NUL bytes: the first piece holds symbol names, one a
// line, each made into a shape, turned, converted into a pad and again into
// a hole; every further piece is the features file of the user symbol "u0",
// "u1", ... of a fresh job folder, so names of the first piece and pads of
// the files can name one another. Everything is made fresh per input in a
// private folder that is removed afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/manufacturing/qePcbParserODB.h"
#include "fuzz_support.h"
#include "model/qeLibPad.h"
#include "model/qePcbGraphicShape.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

struct FuzzReader : qePcbParserODB {
  explicit FuzzReader(const std::string& job) : qePcbParserODB(qeFile(job.c_str())) { strJobFolder = job.c_str(); }
};

std::vector<std::string> Cut(const std::string& bytes, char at) {
  std::vector<std::string> out(1);
  for (char c : bytes) {
    if (c == at) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qeFuzz::Quiet();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> pieces = Cut(bytes, '\0');
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "odbsymfuzz");
  if (folder.empty()) return 0;
  for (size_t i = 1; i < pieces.size() && i <= 16; ++i) {
    const std::string symbol = folder + "/job/symbols/u" + std::to_string(i - 1);
    plat::MakeFolder(symbol, true);
    plat::WriteWholeFile(symbol + "/features", pieces[i]);
  }
  {
    FuzzReader reader(folder + "/job");
    const std::vector<std::string> names = Cut(pieces[0], '\n');
    double angle = 0;
    for (size_t i = 0; i < names.size() && i < 64; ++i) {
      const qeString name(names[i].c_str());
      reader.ClassifySymbolName(name);
      qePcbShape* shape = reader.MakeSymbolShape(name, i % 3 == 0 ? "M" : "", 1 + static_cast<double>(i));
      qePcbShape* second = reader.MakeSymbolShape(name, "I", 1);
      qePcbParserODB::RotateSymbolShape(shape, angle);
      angle += 45;
      if (shape != nullptr) qePcbParserODB::ReverseArcDirections(shape->GetOutline());
      qeLibPad pad;
      reader.SymbolToLibPad(&pad, shape);
      qeLibHole hole;
      reader.SymbolToLibHole(&hole, second);
    }
  }
  plat::RemoveTree(folder);
  return 0;
}
