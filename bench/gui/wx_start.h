// wxWidgets started once for the whole benchmark program, whichever
// benchmark runs first, and the wait for the screen to catch up.
#pragma once

#include <gtk/gtk.h>
#include <wx/app.h>

#include <cstdlib>

namespace qeBench {

// False without an X display.
inline bool StartWx() {
  static int started = -1;
  if (started >= 0) return started == 1;
  started = 0;
  if (!std::getenv("DISPLAY")) return false;
  static char name[] = "bench_gui";
  static char* argv[] = {name, nullptr};
  static int argc = 1;
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return false;
  started = 1;
  return true;
}

// Waits for the X server, then runs every event already pending.
inline void Settle() {
  gdk_display_sync(gdk_display_get_default());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace qeBench
