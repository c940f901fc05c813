// libFuzzer harness for the BoardStation reader's search of a design
// folder holding several files: the input is cut at NUL bytes into pairs of
// a file name and its contents, written into the design's "pcb" folder (a
// name with anything but letters, digits, '.', '_' and '-' is dropped, so
// every file stays inside the folder), and the folder is read as opening a
// design reads it: the choice of each data file among the candidates by
// name, contents and age, the file checks, the five reading threads and the
// binding. The folder is removed afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/boardstation/qePcbParserMBS.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> pieces = qeFuzz::Pieces(data, size);
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "norvane-fuzz-mbsdir-");
  if (folder.empty()) return 0;
  const std::string pcb = folder + "/pcb";
  plat::MakeFolder(pcb, true);
  for (size_t i = 0; i + 1 < pieces.size() && i < 32; i += 2)
    if (PlainName(pieces[i])) plat::WriteWholeFile(pcb + "/" + pieces[i], pieces[i + 1]);
  qeFuzz::ReadBoard<qePcbParserMBS>(folder);
  plat::RemoveTree(folder);
  return 0;
}
