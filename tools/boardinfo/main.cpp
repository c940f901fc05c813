// boardinfo: reads a board file and prints what it holds (counts per object
// kind, layers, bounds), so the format readers can be tried by hand.
//
//   boardinfo <file.qea>
//
// Exit code 0 on success, 1 for a usage error, 2 when the file could not be
// read.
#include <cstdio>
#include <string>

#include "foundation/qeMsg.h"
#include "formats/framework/qeBoardServices.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qeQeaSummary.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"

using namespace qeLibrary;

namespace {

// A stand-in board: the harness keeps the layers the reader makes.
struct HarnessServices : qeBoardServices {
  qeMgrLayer layers;
  stBoardManagers GetManagers(qeLibBoard*) override {
    stBoardManagers m;
    m.pMgrLayer = &layers;
    return m;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.qea>\n", argv[0]);
    return 1;
  }
  qeMsgSetMask(0x1);  // errors only, on the console
  HarnessServices services;
  int anchor = 0;
  auto* board = reinterpret_cast<qeLibBoard*>(&anchor);  // passed on, never used
  std::string summary;
  try {
    qePcbParserMXE reader{qeFile(argv[1])};
    reader.SetBoardServices(&services);
    reader.Parse(board);
    summary = qeFormatQeaSummary(qeSummariseQea(reader.GetRecords()));
  } catch (uint32_t) {
    return 2;  // the reader has reported why
  }
  std::fputs(summary.c_str(), stdout);
  std::printf("board layers: %d\n", services.layers.GetLayerCount());
  for (auto it = services.layers.GetLayerIterator(); it.GetNode() != nullptr; it++) {
    const qePcbLayer* layer = it.GetNode()->value;
    std::printf("  0x%08X %s\n", static_cast<unsigned>(it.GetNode()->GetKey()),
                static_cast<const char*>(layer->GetName()));
  }
  return 0;
}
