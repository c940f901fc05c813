// The design compare on a hostile board: the input is a PADS file, read as
// opening it does, then compared against an empty board and against itself
// on its first layers with a cell far finer than any board needs; the grid
// stays within the run's cell count whatever the board's extent.
#include <cstdint>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbParserPAD.h"
#include "fuzz/fuzz_support.h"
#include "ui/qeComparePCBEngine.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  const std::string path = qeFuzz::InputFile(data, size, "asc");
  qeManagedBoard document, empty;
  if (!qeFuzz::ReadBoardInto<qePcbParserPAD>(path, document)) return 0;
  for (qeLibBoard* other : {&empty.board, &document.board}) {
    stCompareRequest request;
    request.reference = &document.board;
    request.comparison = other;
    request.pairs = {{1, 1}, {2, 2}};
    request.cellSize = 1e-9;
    request.maxCells = int64_t{1} << 14;
    request.tileSide = 64;
    request.threads = 1;
    qeComparePCBJob job;
    qeComparePCBEngine::Run(request, job, plat::StopToken());
  }
  return 0;
}
