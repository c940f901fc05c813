// boardinfo: reads a board file into a board, runs the post-read steps and
// prints what the board holds (objects per kind, library, nets, bounds and
// layers), so the format readers can be tried by hand.
//
//   boardinfo <file.qea>
//
// Exit code 0 on success, 1 for a usage error, 2 when the file could not be
// read.
#include <cstdio>
#include <string>

#include "foundation/qeMsg.h"
#include "formats/framework/qeBoardSummary.h"
#include "formats/qea/qePcbParserMXE.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"

using namespace qeLibrary;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.qea>\n", argv[0]);
    return 1;
  }
  qeMsgSetMask(0x1);  // errors only, on the console
  // The managers outlive the board, as in a document.
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrPart parts;
  qeMgrNet nets;
  qeLibBoard board;
  board.SetLayerManager(&layers);
  board.SetLibraryManager(&library);
  board.SetPartManager(&parts);
  board.SetNetManager(&nets);
  try {
    // Deleting the reader runs the post-read steps on the board.
    qePcbParserMXE reader{qeFile(argv[1])};
    reader.Parse(&board);
  } catch (uint32_t) {
    return 2;  // the reader has reported why
  }
  std::fputs(qeFormatBoardSummary(qeSummariseBoard(board)).c_str(), stdout);
  return 0;
}
