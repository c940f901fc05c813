// Settings files read through the private-profile rules: lookups of
// sections and keys, numbers and booleans, and a write that must keep every
// other line.
#include <cstdint>

#include "foundation/qeFileINI.h"
#include "fuzz/fuzz_support.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qeFuzz::InputFile(data, size, "ini");
  const char* p = path.c_str();
  for (const char* section : {"GENERAL", "general ", "", "TOOLS"}) {
    for (const char* key : {"CURSORSTYLE", " snapdirection", "", "Version"}) {
      qeGetProfileString(p, section, key, "d");
      qeGetProfileInt(p, section, key, 7);
    }
  }
  qeFileINI ini{qeString(p)};
  ini.GetBool("GENERAL", "AUTOSETHOTKEY");
  ini.GetString("TOOLS", "Path");
  ini.WriteInt("GENERAL", "CURSORSTYLE", 1);
  qeWriteProfileString(p, "NEW", "Key", "value");
  qeWriteProfileString(p, "GENERAL", nullptr, nullptr);
  return 0;
}
