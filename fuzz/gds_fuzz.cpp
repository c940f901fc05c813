// Fuzz harness of the GDSII reader: the input is one stream read onto a
// fresh board, with the hierarchy walk, the top placement, the boxes and
// the post-read steps of the reader's deletion.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/gds/qePcbParserGDS.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qeLibrary;
  qeFuzz::Quiet();
  qeManagedBoard board;
  {
    qePcbParserGDS reader(qeFile(""));
    reader.SetInputBytes(std::string(reinterpret_cast<const char*>(data), size));
    reader.Parse(&board.board);
  }
  return 0;
}
