// Fuzz harness of the GDSII reader on a file, as a user's stream reaches it:
// the input is written to this process's scratch file and read through the
// reader's block buffer (records that straddle a block boundary, a stream
// cut inside a record, a length past the end of the file), with the
// hierarchy walk, the top placement and the post-read steps of the
// reader's deletion. The seeds are those of the gds harness.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/gds/qePcbParserGDS.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qeLibrary;
  const std::string path = qeFuzz::InputFile(data, size, "gds");
  qeManagedBoard board;
  {
    qePcbParserGDS reader(qeFile(path.c_str()));
    reader.Parse(&board.board);
  }
  return 0;
}
