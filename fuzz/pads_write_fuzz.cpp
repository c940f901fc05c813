// The PADS ASCII writer on a board read from an outside PADS file: the
// reader keeps the file's *MISC* lines, from which the writer rebuilds the
// level table and which it writes back, so the writer parses outside bytes
// too. The board is read as opening a document reads it, then exported.
#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbParserPAD.h"
#include "formats/pads/qePcbWriterPAD.h"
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
      return 0;  // nothing to write
    }
  }
  const std::string out = path + ".out.asc";
  {
    qePcbWriterPAD writer(&document.board);
    writer.tuPad.nVersion = static_cast<int32_t>(QE_PADS_V4_0 + size % 12);  // every version, and one unknown
    qeFile file(out.c_str());
    writer.Export(&file);
  }
  std::remove(out.c_str());
  return 0;
}
