// wxWidgets started once for the whole benchmark program, whichever
// benchmark runs first, and the wait for the screen to catch up.
#pragma once

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <cstdlib>

#include "gui/presenter.h"
#include "platform/window.h"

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

// A kit grid brought up to its model and its picture on the screen.
inline void ShowGrid(qeLibrary::gui::WxPresenter& presenter, qeLibrary::plat::WindowHandle grid) {
  presenter.Sync();
  if (wxWindow* w = presenter.WindowOf(grid)) {
    w->Update();
    for (wxWindow* c : w->GetChildren()) c->Update();
  }
  Settle();
}

// A bare wxGrid in a frame of its own, the peer the kit's grids on the
// screen are measured beside; Show brings its picture on the screen.
struct BareGridFrame {
  BareGridFrame(int width, int height) {
    frame = new wxFrame(nullptr, wxID_ANY, "bare", wxPoint(0, 0), wxSize(width, height));
    grid = new wxGrid(frame, wxID_ANY);
    grid->SetRowLabelSize(0);
    frame->Show();
    Settle();
  }
  ~BareGridFrame() {
    frame->Destroy();
    Settle();
  }
  BareGridFrame(const BareGridFrame&) = delete;
  BareGridFrame& operator=(const BareGridFrame&) = delete;
  void Show() {
    grid->ForceRefresh();
    grid->Update();
    Settle();
  }
  wxFrame* frame;
  wxGrid* grid;
};

}  // namespace qeBench

// The first statement of a benchmark that needs the screen: without an X
// display it is skipped with a word on how to run it.
#define NEED_X(state)                                        \
  if (!qeBench::StartWx()) {                                 \
    state.SkipWithError("no X display: run under xvfb-run"); \
    return;                                                  \
  }
