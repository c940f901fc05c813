// Layer-name files: the one-pass section read with its size and value
// bounds, then the section written back in one write beside the file.
#include <cstdint>
#include <vector>

#include "foundation/qeFileINI.h"
#include "fuzz/fuzz_support.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qeFuzz::InputFile(data, size, "ini");
  std::vector<qeProfileEntry> entries;
  for (size_t limit : {size_t{4} << 20, size / 2}) qeReadProfileSection(path.c_str(), "LAYER_NAME", limit, entries);
  if (qeReadProfileSection(path.c_str(), "LAYER_NAME", size_t{4} << 20, entries) == qeProfileSectionStatus::Ok) {
    entries.push_back({"1", "TOP"});
    qeWriteProfileSection(path.c_str(), "LAYER_NAME", entries);
    qeReadProfileSection(path.c_str(), "LAYER_NAME", size_t{4} << 20, entries);
  }
  return 0;
}
