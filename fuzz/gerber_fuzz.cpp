// Fuzz harness of the RS-274X reader: the input is one Gerber file read onto
// a fresh board (macros, regions, arcs, clear polarity and Bind included).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qeLibrary;
  qeFuzz::Quiet();
  qeManagedBoard board;
  {
    qePcbParserGBR reader(qeFile(""), nullptr, nullptr);
    // A small budget keeps each input quick; the limit itself is under test.
    reader.SetVertexBudget(1 << 20);
    reader.BeginText(&board.board, 1, "fuzz.gbr", false);
    reader.InterpretGerber(std::string_view(reinterpret_cast<const char*>(data), size));
    reader.EndText();
  }
  return 0;
}
