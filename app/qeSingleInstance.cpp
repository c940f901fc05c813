/*
 * Tries to take a lock for the program path; when that fails, another process is running, and its
 * window is found by title and module path and raised.
 */
#include "app/qeSingleInstance.h"

#include <string>
#include <vector>

#include "foundation/qeProcess.h"

namespace qeLibrary {

bool qeCheckSingleInstance(const qeString& programPath, plat::InstanceLock& lock) {
  // Asking Held() first lets a repeated call with the same lock answer false without acquiring
  // again.
  if (lock.Held() || lock.TryAcquire(std::string(programPath.GetText() ? programPath.GetText() : "")))
    return false;
  // The raised window is not checked: the answer is true even when none was found.
  qeRaiseRunningInstance(programPath);
  return true;
}

plat::WindowHandle qeRaiseRunningInstance(const qeString& programPath) {
  const std::vector<plat::WindowHandle> windows = plat::TopLevelWindows();
  for (size_t i = 1; i < windows.size(); ++i) {
    const plat::WindowHandle window = windows[i];
    const qeString title(plat::GetWindowTitle(window).c_str());
    if (!title.FindNoCase("Norvane Editor")) continue;
    qeProcess process;
    process.AttachWindow(window);
    // Another program's window with the same title is never raised.
    if (!process.GetModulePath().IsEqual(programPath, true)) continue;
    if (plat::IsWindowMinimized(window)) plat::ShowWindow(window, plat::ShowMode::Restore);
    plat::SetForegroundWindow(window);
    plat::BringWindowToTop(window);
    return window;
  }
  return 0;
}

}  // namespace qeLibrary
