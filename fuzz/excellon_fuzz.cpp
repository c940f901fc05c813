// Fuzz harness of the Excellon reader: the input is one drill file read onto
// a fresh board (header, tools, hits, routes and arcs).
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
    reader.BeginText(&board.board, 1, "fuzz.drl", true);
    reader.InterpretDrill(std::string_view(reinterpret_cast<const char*>(data), size));
    reader.EndText();
  }
  return 0;
}
