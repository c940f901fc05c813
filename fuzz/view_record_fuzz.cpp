// The design view's record inside a ".qed" document: managers, schematic,
// board, object filter, scale and rectangle, saved and review display
// settings, stack-up and title, read at the versions with and without
// doubles and titles, then the link steps over what was read.
#include <cstdint>

#include "foundation/qeArchive.h"
#include "fuzz/fuzz_support.h"
#include "platform/window.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  plat::SetUiThread();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint32_t version : {20181215u, 20190323u, 20201010u}) {
    qeArchiveString archive;
    archive.Load(data, static_cast<int32_t>(size));
    archive.SetVersion(version);
    qePCBView view;
    view.ReadDesign(archive);
  }
  return 0;
}
