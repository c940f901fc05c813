// wxWidgets started once for the whole benchmark program, whichever
// benchmark runs first. False without an X display.
#pragma once

#include <wx/app.h>

#include <cstdlib>

namespace qeBench {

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

}  // namespace qeBench
