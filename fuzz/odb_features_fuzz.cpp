// Fuzz harness of an ODB++ layer's features file: the input is the file's
// text, read into a fresh layer record. The first byte picks the job
// version (8 or older) and the kind of layer (signal or drill), so slots
// and "="-split records are reached too.
#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/manufacturing/qePcbParserODBView.h"
#include "fuzz/fuzz_support.h"

using namespace qeLibrary;

namespace {

class FeatureReader : public qePcbParserODBView {
 public:
  FeatureReader(int32_t version, int32_t boardUnit) : qePcbParserODBView(qeFile("/nonexistent/job")) {
    nOdbVersion = version;
    nBoardUnit = boardUnit;
    strJobFolder = "/nonexistent/job";
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  qeContainerLinear<qeString> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n' || text[i] == '\0') {
      if (i > start) lines.AddTail(qeString(text.substr(start, i - start).c_str()));
      start = i + 1;
    }
  }
  FeatureReader reader((mode & 1) != 0 ? 8 : 7, (mode & 2) != 0 ? 1 : 2);
  qePcbTransUtilODB record;
  record.nLayerId = (mode & 4) != 0 ? 0x60003000 : 1;
  reader.ReadFeatureLines(&record, lines);
  return 0;
}
