// OrCAD Capture's selection as its plug-in leaves it in the registry value
// "OrSelected": any bytes, read as the probe list the viewer applies, and
// every name run through the simpler-reference rule.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "integration/crossprobe/CCadCrossProbeDlg.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
  CCadCrossProbeDlg::ParseCaptureSelection(value, kinds, texts);
  if (kinds.GetCount() != texts.GetCount()) __builtin_trap();
  for (int32_t i = 0; i < texts.GetCount(); ++i) {
    if (kinds.GetAt(i) < 1 || kinds.GetAt(i) > 5) __builtin_trap();
    qeString alternative;
    CCadCrossProbeDlg::MakeAlternativeRefDes(texts.GetAt(i), alternative);
  }
  // Without a frame the list is dropped.
  CCadCrossProbeDlg dlg;
  dlg.ApplyProbeList(&kinds, &texts, true);
  return 0;
}
