// libFuzzer harness for the Allegro reader as a user's ready extract output
// reaches it: the input is cut at form feeds into up to eight parts, written
// beside each other as the layer, padstack, pin, component, geometry
// (".extracta", the file opened), trace, fill and shape-pad outputs of one
// design, and read by Parse: the work folder, the eight parse threads (the
// layer output first, the others once it has numbered the conductor layers),
// the raise of a failed thread on the caller's thread, and the bind into a
// whole board. The seeds are those of the allegro harness (same layout).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/allegro/qePcbParserBRD.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "norvane-fuzz-brd-");
  if (folder.empty()) return 0;
  size_t start = 0;
  for (int part = 0; part < static_cast<int>(eBrdOutput::Count) && start <= input.size(); ++part) {
    size_t end = input.find('\f', start);
    if (end == std::string_view::npos) end = input.size();
    const auto output = static_cast<eBrdOutput>(part);
    plat::WriteWholeFile(folder + "/design." + qeAllegroOutputExtension(output),
                         std::string(input.substr(start, end - start)));
    start = end + 1;
  }
  // A raised read must still join every thread and remove the work folder.
  qeFuzz::ReadBoard<qePcbParserBRD>(folder + "/design.extracta");
  plat::RemoveTree(folder);
  return 0;
}
