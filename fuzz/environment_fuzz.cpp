// The settings object's two readers of outside bytes: the settings file and
// the record a share package carries, in its current and earlier layout.
// The first input byte picks the reader; the rest is its input.
#include <cstdint>

#include "foundation/qeArchive.h"
#include "foundation/qeEnvironmentINI.h"
#include "fuzz/fuzz_support.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  ++data;
  --size;
  qeEnvironmentINI env;
  if (mode == 0) {
    const std::string path = qeFuzz::InputFile(data, size, "ini");
    env.SetPath(path.c_str());
    env.Load();
  } else {
    qeArchiveString archive;
    if (!archive.Load(data, static_cast<int32_t>(size))) return 0;
    archive.SetVersion(mode == 1 ? QE_ENVIRONMENT_VERSION_CURRENT : QE_ENVIRONMENT_VERSION_CURRENT - 1);
    env.Read(archive);
  }
  for (int kind = 0; kind < qeEnvironmentINI::KIND_COUNT; ++kind) {
    env.GetGridX(kind);
    env.GetGridY(kind);
    env.CycleGrid(kind);
  }
  qeArchiveString out;
  out.SetVersion(QE_ENVIRONMENT_VERSION_CURRENT);
  env.Write(out);
  return 0;
}
