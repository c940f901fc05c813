// The ".qea" exchange-format reader, with binding into a board and every
// post-read step, as opening a file does.
#include <cstdint>
#include <cstdio>

#include "fonts/qeFontTextStroker.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/qea/qePcbParserMXE.h"
#include "fuzz/fuzz_support.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  qeRegisterFontTextStroker();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qeFuzz::InputFile(data, size, "qea");
  qeManagedBoard document;
  try {
    qeLoadQeaBoard(qeFile(path.c_str()), &document.board);
  } catch (uint32_t) {
    // a reported failure: the board is whatever was read, and must still be freed cleanly
  }
  return 0;
}
