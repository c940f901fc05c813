// pairpcb: places and routes a target board after a reference board, both
// read from exchange files, prints the run's log lines and then what the
// target holds, so the engine can be tried by hand.
//
//   pairpcb <reference.qea> <target.qea>
//
// Exit code 0 when the run reached its end, 3 when it stopped, 1 for a usage
// error, 2 when a file could not be read.
#include <cstdio>

#include "fonts/qeFontTextStroker.h"
#include "formats/framework/qeBoardSummary.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/qea/qePcbParserMXE.h"
#include "foundation/qeMsg.h"
#include "pairpcb/qePairPcb.h"

using namespace qeLibrary;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <reference.qea> <target.qea>\n", argv[0]);
    return 1;
  }
  // Errors only while reading; the engine's log lines as well for the run.
  qeMsgSetMask(0x1);
  qeRegisterFontTextStroker();
  qeManagedBoard reference, target;
  try {
    qeLoadQeaBoard(qeFile(argv[1]), &reference.board);
    qeLoadQeaBoard(qeFile(argv[2]), &target.board);
  } catch (uint32_t) {
    return 2;  // the reader has reported why
  }
  qeMsgSetMask(0x5);
  bool done = false;
  try {
    qePairPcb engine(&target.board);
    engine.m_vecRefBoards.push_back(&reference.board);
    done = engine.PairPcb();
    std::printf("pairs: %d\n", engine.PairCount());
  } catch (uint32_t) {
    done = false;
  }
  std::printf("%s\n",
              static_cast<const char*>(qeMsgLookup(done ? "QEMSG_QED_PAIRPCB_SUCCESS" : "QEMSG_QED_PAIRPCB_FAIL")));
  std::fputs(qeFormatBoardSummary(qeSummariseBoard(target.board)).c_str(), stdout);
  return done ? 0 : 3;
}
