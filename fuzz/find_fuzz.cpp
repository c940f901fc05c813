// The find page's search: the input is a typed pattern (its first byte
// picks the whole-word switch and the kinds), searched on a board view for
// nets, components and pins as the page's worker does, once to the end and
// once stopped from the first batch on.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_views.h"
#include "ui/qeFindEngine.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static qeFuzz::ViewHost host(2000);
  stFindRequest request;
  request.view = &host.view;
  request.wholeWord = (data[0] & 1) != 0;
  static const uint32_t kinds[] = {QE_FIND_NET, QE_FIND_COMP, QE_FIND_PIN};
  for (uint32_t bit = 0; bit < 3; ++bit)
    if ((data[0] >> (bit + 1)) & 1) request.kinds.push_back(kinds[bit]);
  if (request.kinds.empty()) request.kinds = {QE_FIND_NET, QE_FIND_COMP, QE_FIND_PIN};
  request.text = qeString(std::string(reinterpret_cast<const char*>(data) + 1, size - 1).c_str());
  if ((data[0] & 0x10) != 0) request.properties.emplace_back(QE_FIND_COMP, qeString("VALUE"));
  int32_t rows = 0;
  qeFindEngine::Run(request, plat::StopToken(), [&](const stFindBatch& batch) {
    rows += static_cast<int32_t>(batch.rows.size());
  });
  auto flag = std::make_shared<std::atomic<bool>>(false);
  qeFindEngine::Run(request, plat::StopToken(flag), [&](const stFindBatch&) { flag->store(true); });
  return 0;
}
