// Net length on a hostile board: the input is a PADS file, read as opening
// it does (records, binding and the post-read steps); then every net of the
// board is selected and measured in Connection mode, and again in Segment
// mode, as the net-length page does.
#include <cstdint>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbParserPAD.h"
#include "fuzz/fuzz_support.h"
#include "model/qeMgrPart.h"
#include "ui/qeNetLength.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  const std::string path = qeFuzz::InputFile(data, size, "asc");
  qeManagedBoard document;
  if (!qeFuzz::ReadBoardInto<qePcbParserPAD>(path, document)) return 0;
  qeLibBoard& board = document.board;
  if (board.GetNetManager() == nullptr) return 0;
  const auto& nets = board.GetNetManager()->GetNets();
  for (int32_t i = 0; i < nets.GetCount() && i < 64; ++i)
    if (nets.GetAt(i) != nullptr) board.GetSelectionManager().SetObjectMode(nets.GetAt(i), true, 1);
  for (int mode : {qeNetLength::MODE_CONNECTION, qeNetLength::MODE_SEGMENT}) {
    qeNetLength length;
    length.SetBoard(&board);
    length.mode = mode;
    length.SetExpansionLimit(20000);
    length.Run();
  }
  return 0;
}
