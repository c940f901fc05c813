// libFuzzer harness for the Allegro extract text readers. The input is cut
// at form feeds into up to eight parts, read in turn as the layer, padstack,
// pin, component, geometry, trace, fill and shape-pad outputs of one fresh
// reader (the layer output first, as on the reader's own threads). A layer
// output without a header or conductor layer is raised; the other outputs
// are still read, as a damaged file must not stop the test of the rest.
// Whatever was read is then bound into a board of its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/qeMsg.h"
#include "formats/allegro/qePcbParserBRD.h"
#include "formats/framework/qeManagedBoard.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    qeMsgSetMask(0);
    return true;
  }();
  (void)quiet;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The board outlives the reader, as a document outlives its loader.
  qeManagedBoard document;
  qePcbParserBRD reader(qeFile("fuzz.brd"));
  size_t start = 0;
  for (int part = 0; part < static_cast<int>(eBrdOutput::Count) && start <= input.size(); ++part) {
    size_t end = input.find('\f', start);
    if (end == std::string_view::npos) end = input.size();
    try {
      reader.ReadOutputText(static_cast<eBrdOutput>(part), input.substr(start, end - start), qeString("fuzz"));
    } catch (uint32_t) {
      // A raised read: the next output is read all the same.
    }
    start = end + 1;
  }
  reader.AttachForBinding(&document.board);
  reader.Bind();
  return 0;
}
