// The message override file: its texts replace the catalogue's, so a text
// must never be accepted with conversions its key's arguments do not fit.
// After loading, every built-in key is reported with arguments of the kinds
// its built-in text reads, which is what the program's callers pass.
#include <cstdint>
#include <string>

#include "foundation/qeMsg.h"
#include "foundation/qeMsgTable.h"
#include "fuzz/fuzz_support.h"

using namespace qeLibrary;

namespace {

// Calls qeMsgReport with one argument per letter of `kinds` (S text,
// D integer, F floating number), up to four.
template <typename... Args>
void ReportWith(const char* key, const std::string& kinds, size_t at, Args... args) {
  if constexpr (sizeof...(Args) == 4) {
    qeMsgReport(QE_LEVEL_INFO, key, args...);
  } else {
    if (at == kinds.size()) {
      qeMsgReport(QE_LEVEL_INFO, key, args...);
      return;
    }
    switch (kinds[at]) {
    case 'S': ReportWith(key, kinds, at + 1, args..., "%s%n<text>"); break;
    case 'F': ReportWith(key, kinds, at + 1, args..., -1.5e300); break;
    default: ReportWith(key, kinds, at + 1, args..., -2147483647 - 1); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qeFuzz::InputFile(data, size, "txt");
  qeMsgLoadFrom(path.c_str());
  for (int i = 0; i < kQeMsgBuiltInCount; ++i) {
    std::string kinds;
    if (!qeMsgFormatKinds(kQeMsgBuiltInTable[i].text, &kinds) || kinds.size() > 4) continue;
    ReportWith(kQeMsgBuiltInTable[i].key, kinds, 0);
  }
  qeMsgLoadBuiltIn();
  return 0;
}
