// The ".qec" colour file read into a display database that holds a few
// layers, as importing colours into an open design does.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "render/qeDisplayDB.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qeFuzz::InputFile(data, size, "qec");
  qeDisplayLayerMap layers;
  for (uint32_t id : {0u, 1u, 2u, 4094u, 0x10002001u}) layers.SetAt(id, stDisplayLayer{});
  qeDisplayDB db;
  db.ResetForDesign(3, layers);
  db.ReadColorFile(qeString(path.c_str()));
  return 0;
}
