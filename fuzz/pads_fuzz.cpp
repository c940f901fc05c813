// The PADS ASCII reader, from the file as opening a document reads it: the
// records are read and bound into a whole board (library, parts, drawings,
// pours, routes, vias and teardrops), and the reader is deleted afterwards,
// which runs the post-read steps.
#include <cstdint>
#include <cstdio>

#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbParserPAD.h"
#include "fuzz/fuzz_support.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qeFuzz::InputFile(data, size, "asc");
  qeManagedBoard document;
  {
    qePcbParserPAD reader(qeFile(path.c_str()));
    try {
      reader.Parse(&document.board);
    } catch (uint32_t) {
      // a reported failure: what was read must still be freed cleanly
    }
  }
  return 0;
}
