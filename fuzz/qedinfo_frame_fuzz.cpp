// The packed ".qed" document read through the frame tools/qedinfo uses: a
// view per design slot, the package settings, the user settings and the
// attachment lists (packaged attachments are unpacked into a private
// folder), then a re-save of everything read into a second document and a
// read of that one, as "qedinfo --save" and a later open do. The seeds are
// those of the packed_document harness.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/window.h"
#include "tools/qedinfo/qeInfoFrame.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

// Reads the document at `path`; true when its frame record read whole.
bool Open(const std::string& path, const std::string& temp, const std::string& resave) {
  qeInfoFrame frame;
  frame.temp = temp;
  qePCBView opening;
  opening.SetFrame(&frame);
  opening.OnSize(320, 240);
  opening.SetInput(path.c_str(), QE_VIEW_KIND_QED);
  opening.RunLoader(false);
  if (!frame.recordRead || opening.GetHeader() == nullptr) return false;
  if (resave.empty()) return true;
  opening.SetInput(resave.c_str(), QE_VIEW_KIND_QED);
  return opening.WritePackedDocument();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  plat::SetUiThread();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  const std::string path = qeFuzz::InputFile(data, size, "qed");
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "norvane-fuzz-qedinfo-");
  if (folder.empty()) return 0;
  const std::string resaved = folder + "/resaved.qed";
  if (Open(path, folder, resaved)) Open(resaved, folder, "");
  plat::RemoveTree(folder);
  return 0;
}
