// The whole packed ".qed" document reader of the design view: trailer,
// lengths, the zlib stream, the document header and a frame record with
// its view records, read through a frame that keeps one window (further
// designs go to temporary views, as when two documents are open).
#include <cstdint>
#include <memory>

#include "foundation/qeArchive.h"
#include "foundation/qeEnvironmentINI.h"
#include "fuzz/fuzz_support.h"
#include "platform/window.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

using namespace qeLibrary;

namespace {

class Frame : public qeQuietViewFrame {
 public:
  bool IsActiveDesignView(const qePCBView&) const override { return false; }

  bool ReadDocumentRecord(qeArchive& archive, qePCBView& opening) override {
    int32_t present = 0;
    archive >> present;
    if (present != 0) return false;
    const int32_t count = ReadDocumentCount(archive);
    if (archive.HasFailed()) return false;
    bool used = false;
    for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
      int32_t slot = 0;
      archive >> slot;
      if (slot == 0) continue;
      if (!used) {
        opening.ReadDesign(archive);
        used = true;
      } else {
        qePCBView temporary;
        temporary.SetFrame(this);
        temporary.ReadDesign(archive);
      }
    }
    if (archive.HasFailed()) return false;
    settings.Read(archive);
    uint8_t fit = 0, properties = 0;
    archive >> fit >> properties;
    if (archive.HasFailed()) return false;
    if (opening.HasBoard() || opening.HasSchematic()) opening.FinishLoad();
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  plat::SetUiThread();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  const std::string path = qeFuzz::InputFile(data, size, "qed");
  Frame frame;
  qePCBView view;
  view.SetFrame(&frame);
  view.OnSize(320, 240);
  view.SetInput(path.c_str(), QE_VIEW_KIND_QED);
  view.ReadPackedDocument();
  return 0;
}
