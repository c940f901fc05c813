// Fuzz harness of the Zuken reader on a design's three keyword files with
// different contents, as a user's design reaches it: the input is cut at NUL
// bytes into the ftf (library), pcf (board) and prf (parameters) files,
// written beside each other, and the pcf is opened: tokenizing of each file,
// every binder across the three trees and the post-read steps. A file the
// input leaves out is absent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/zuken/qePcbParserZKN.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "norvane-fuzz-zkn-");
  if (folder.empty()) return 0;
  static const char* const kExtensions[] = {".ftf", ".pcf", ".prf"};
  const std::vector<std::string> pieces = qeFuzz::Pieces(data, size);
  for (size_t file = 0; file < std::min<size_t>(pieces.size(), 3); ++file)
    plat::WriteWholeFile(folder + "/design" + kExtensions[file], pieces[file]);
  qeFuzz::ReadBoard<qePcbParserZKN>(folder + "/design.pcf");
  plat::RemoveTree(folder);
  return 0;
}
