// What the frame keeps for its export, cross-probe and pair-PCB commands
// (private to the frame's sources).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "app/CMainFrame.h"
#include "integration/runningapps/qeRunningAppActions.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace qeLibrary {

struct CMainFrame::stIntegrationState {
  stIntegrationState();
  // Ends a pair worker still running and drops the task window.
  ~stIntegrationState();

  qeIntegrationDialogs noDialogs;
  qeIntegrationDialogs* dialogs = &noDialogs;
  // A hidden window of this thread that runs tasks sent from workers.
  plat::WindowHandle taskWindow = 0;
  // The pair-PCB worker (run or sync) and the sync dialog's last choice.
  plat::Thread pairWorker;
  int32_t syncChoice = 0;
  // Whether an older Capture plug-in may be replaced: asked once per run
  // (-1 not asked yet, 0 no, 1 yes).
  std::mutex replaceLock;
  int replaceAnswer = -1;
  // The cross-probe-after-import choice of the running-application
  // dialogs, and what they ask of the frame.
  int32_t crossProbeAfterImport = 0;
  std::unique_ptr<qeRunningAppFrame> runningAppHost;
};

}  // namespace qeLibrary
