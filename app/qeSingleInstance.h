// One running editor per program path. A second start finds the lock held,
// brings the running editor's window to the front and ends.
#pragma once

#include "foundation/qeString.h"
#include "platform/instance.h"
#include "platform/window.h"

namespace qeLibrary {

// True when another instance of the program at `programPath` runs; its
// window has then been brought to the front. False when `lock` now holds the
// program's lock, which stays held for the life of the process.
bool qeCheckSingleInstance(const qeString& programPath, plat::InstanceLock& lock);

// Walks the top-level windows in z-order, from the one below the topmost,
// collects those titled "Norvane Editor" (any case) and raises the first whose
// process runs `programPath` (restored when minimised, foreground, top). No
// other window is touched. The window raised, 0 for none.
plat::WindowHandle qeRaiseRunningInstance(const qeString& programPath);

}  // namespace qeLibrary
