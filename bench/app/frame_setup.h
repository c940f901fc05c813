// A main frame of the benchmarks: a clean window system on this thread, the
// registry and the program's folders in a temporary folder removed at the
// end, and the frame created as the program creates it.
#pragma once

#include <stdlib.h>

#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/window.h"

namespace qeBench {

template <typename Frame>
struct FrameSetup {
  FrameSetup() {
    using namespace qeLibrary;
    char pattern[] = "/tmp/norvane-bench-XXXXXX";
    folder = mkdtemp(pattern);
    plat::ResetWindowSystem();
    plat::SetUiThread();
    plat::Registry::CurrentUser().UseFile(folder + "/registry");
    app.SetProgramPath((folder + "/norvane").c_str());
    app.SetTempFolder(folder.c_str());
    frame = std::make_unique<Frame>();
    app.SetMainFrame(frame.get());
    frame->OnCreate();
  }
  ~FrameSetup() {
    frame.reset();
    qeLibrary::plat::RemoveTree(folder);
  }
  std::string folder;
  qeLibrary::CEditorApp app;
  std::unique_ptr<Frame> frame;
};

}  // namespace qeBench
