// boardinfo: reads a board file into a board, runs the post-read steps and
// prints what the board holds (objects per kind, library, nets, bounds and
// layers), so the format readers can be tried by hand.
//
//   boardinfo <file.qea>
//   boardinfo <file.ftf|.pcf|.prf|.dsgf|.cdf|.pcb|.dsgn>   (Zuken keyword files)
//
// Exit code 0 on success, 1 for a usage error, 2 when the file could not be
// read.
#include <cstdio>
#include <string>

#include "fonts/qeFontTextStroker.h"
#include "foundation/qeMsg.h"
#include "formats/framework/qeBoardSummary.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/zuken/qePcbParserZKN.h"

using namespace qeLibrary;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.qea | Zuken keyword file>\n", argv[0]);
    return 1;
  }
  qeMsgSetMask(0x1);  // errors only, on the console
  // Texts take their boxes from their strokes, so the bounds include them.
  qeRegisterFontTextStroker();
  qeManagedBoard document;
  try {
    const qeFile input(argv[1]);
    qeString ext = input.GetExtension();
    ext.MakeUpper();
    const bool zuken = ext == "FTF" || ext == "PCF" || ext == "PRF" || ext == "DSGF" || ext == "CDF" ||
                       ext == "DSGN" || (ext == "PCB" && qeIsZukenPcbFile(input.GetPath()));
    if (zuken) {
      qePcbParserZKN reader{input};
      reader.Parse(&document.board);
    } else {
      qeLoadQeaBoard(input, &document.board);
    }
  } catch (uint32_t) {
    return 2;  // the reader has reported why
  }
  std::fputs(qeFormatBoardSummary(qeSummariseBoard(document.board)).c_str(), stdout);
  return 0;
}
