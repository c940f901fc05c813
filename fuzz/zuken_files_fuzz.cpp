// Fuzz harness of the Zuken reader on a design's three keyword files with
// different contents, as a user's design reaches it: the input is cut at NUL
// bytes into the ftf (library), pcf (board) and prf (parameters) files,
// written beside each other, and the pcf is opened: tokenizing of each file,
// every binder across the three trees and the post-read steps. A file the
// input leaves out is absent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/zuken/qePcbParserZKN.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qeFuzz::Quiet();
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "norvane-fuzz-zkn-");
  if (folder.empty()) return 0;
  static const char* const kExtensions[] = {".ftf", ".pcf", ".prf"};
  std::string piece;
  int file = 0;
  for (size_t i = 0; i <= size && file < 3; ++i) {
    if (i < size && data[i] != 0) {
      piece += static_cast<char>(data[i]);
      continue;
    }
    plat::WriteWholeFile(folder + "/design" + kExtensions[file++], piece);
    piece.clear();
  }
  {
    qeManagedBoard document;
    try {
      qePcbParserZKN reader{qeFile((folder + "/design.pcf").c_str())};
      reader.Parse(&document.board);
    } catch (uint32_t) {
      // a reported failure: the board keeps what was read and is freed cleanly
    }
  }
  plat::RemoveTree(folder);
  return 0;
}
