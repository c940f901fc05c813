// The key-in box: every line of the input typed into the box and entered on
// a board view, as a user (or a paste) does. Whatever is typed, the view
// keeps a finite rectangle: a number no design can hold is refused, never
// turned into the view's transform.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_views.h"
#include "view/qeKeyInDlg.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  static qeFuzz::ViewHost host(200);
  static qeKeyInDlg box(&host);
  static const bool created = box.Create();
  if (!created) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= input.size();) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string typed = input.substr(start, end - start);
    std::string lowered = typed;
    for (char& c : lowered)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    box.ParseCommand(lowered, typed);
    const qeRect r = host.view.GetViewRect();
    if (!std::isfinite(r.x1) || !std::isfinite(r.y1) || !std::isfinite(r.x2) || !std::isfinite(r.y2)) std::abort();
    start = end + 1;
  }
  return 0;
}
