// The main frame's record inside a document (package settings, design
// count, view parts, settings, option bytes) and the content tests the open
// dispatcher runs on files of unknown kind.
#include <cstdint>
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeFileSniff.h"
#include "foundation/qeArchive.h"
#include "fuzz/fuzz_support.h"
#include "platform/registry.h"
#include "platform/window.h"

using namespace qeLibrary;

namespace {

struct Host {
  Host() {
    std::string base = qeFuzz::InputFile(nullptr, 0, "dir");
    plat::SetUiThread();
    qeFuzz::RemoveAtExit(base + ".registry");
    qeFuzz::RemoveAtExit(base + ".registry.lock");
    plat::Registry::CurrentUser().UseFile(base + ".registry");
    app.m_args.m_visible = false;  // no boxes
    frame = std::make_unique<CMainFrame>();
    app.SetMainFrame(frame.get());
    frame->OnCreate();
  }
  CEditorApp app;
  std::unique_ptr<CMainFrame> frame;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host host;
  const std::string path = qeFuzz::InputFile(data, size, "art");
  qeIsGerberFile(path);
  qeIsExcellonFile(path);
  for (uint32_t version : {20181208u, 20200102u}) {
    qeArchiveString archive;
    archive.SetVersion(version);
    archive.Load(data, static_cast<int32_t>(size));
    // Every design part is a 32-bit word here, read into no window.
    host.frame->Read(archive,
                     [](qeArchive& ar, qeFrameView*) {
                       int32_t word = 0;
                       ar >> word;
                     },
                     {});
  }
  return 0;
}
