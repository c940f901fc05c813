// The norvane program: the application object and its main frame shown in
// real windows. main() lives here, outside the app library, so that library
// and its tests stay headless.
//
// NORVANE_SCREENSHOT=<file.png> writes a picture of the main window once it
// shows and its designs have painted, then ends the program (scripts/run.sh
// uses it under xvfb-run). With NORVANE_VIEW_DUMP=<prefix> beside it, the
// first design view's layer picture goes to <prefix>.png and what a board
// picture of the same window needs to <prefix>.txt (see WriteViewDump).
//
// "-sharepkg" builds a package from a design, "-extractqed" writes out a
// package's document and "-rmextractor" removes an extractor copy: they
// show no window and run without a display.
#include <wx/app.h>
#include <wx/image.h>
#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeExtractorPackageAccess.h"
#include "app/qeFrameShell.h"
#include "gui/desktop.h"
#include "geometry/qeUnits.h"
#include "foundation/qeMsg.h"
#include "gui/presenter.h"
#include "model/qeLibBoard.h"
#include "platform/heap.h"
#include "platform/window.h"
#include "render/qeDisplayDB.h"
#include "view/qePCBView.h"

namespace {

using namespace qeLibrary;

class NorvaneApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    // A second start hands the running editor its turn and ends.
    if (gui::AskRunningInstanceToRaise()) return false;
    presenter_ = std::make_unique<gui::WxPresenter>();
    shell_ = std::make_unique<qeFrameShell>(app_, qeFrameShell::DesignViewFactory());
    app_.SetShell(shell_.get());
    app_.SetPackageAccess(&packages_);
    presenter_->SetApplication(&app_);
    desktop_ = std::make_unique<gui::Desktop>(*presenter_);
    std::vector<std::string> args(argv.GetArguments().begin(), argv.GetArguments().end());
    std::vector<char*> raw;
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    if (!app_.InitInstance(static_cast<int>(args.size()), raw.data())) {
      // wx calls no OnExit after a failed OnInit, and deletes the app
      // object after it has let go of it: what OnExit tears down goes
      // now, while the presenter can still unhook itself from the app.
      TearDown();
      return false;
    }
    desktop_->ListenForOtherInstances([this] { RaiseMainWindow(); });
    if (const char* shot = std::getenv("NORVANE_SCREENSHOT"); shot && *shot) screenshot_ = shot;
    shotDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    return true;
  }

  int OnRun() override {
    if (!screenshot_.empty()) {
      // The picture is taken from the loop once the main window has shown.
      CallAfter([this] { TakeScreenshot(); });
    }
    int32_t code = presenter_->Run();
    return code;
  }

  int OnExit() override {
    TearDown();
    return exitCode_;
  }

 private:
  void TearDown() {
    desktop_.reset();
    shell_->DestroyFrame();
    exitCode_ = app_.ExitInstance();
    presenter_.reset();
  }

  void RaiseMainWindow() {
    plat::ui::MainFrame* frame = app_.GetMainFrame();
    if (!frame || !frame->Alive()) return;
    if (wxWindow* w = presenter_->WindowOf(frame->Handle())) {
      w->Raise();
      plat::BringWindowToTop(frame->Handle());
      plat::SetForegroundWindow(frame->Handle());
    }
  }

  // The package's designs opened and each design view painted its picture
  // (a window whose package opens nothing is taken as it is).
  bool DesignsPainted() const {
    CMainFrame* frame = shell_->GetFrame();
    if (frame == nullptr) return true;
    if (frame->GetToolMode() == CMainFrame::TOOL_LOADING || frame->GetToolMode() == CMainFrame::TOOL_STARTING)
      return false;
    const std::vector<qePCBView*> views = frame->GetDesignViews();
    if (views.empty()) return false;
    for (const qePCBView* view : views)
      if (view->m_loading.load() != qeFrameView::LOAD_IDLE || view->GetLayerImage() == nullptr) return false;
    return true;
  }

  void TakeScreenshot() {
    plat::ui::MainFrame* frame = app_.GetMainFrame();
    wxWindow* w = frame && frame->Alive() ? presenter_->WindowOf(frame->Handle()) : nullptr;
    const bool waited = std::chrono::steady_clock::now() > shotDeadline_;
    if (!gui::WxPresenter::OnScreen(w) || (!waited && !DesignsPainted())) {
      // No picture when the window closes first (a start without a package).
      if (plat::QuitReceived() || !frame || !frame->Alive()) return;
      CallAfter([this] { TakeScreenshot(); });
      return;
    }
    wxImage shot = presenter_->Capture(w);
    if (shot.IsOk()) shot.SaveFile(wxString::FromUTF8(screenshot_.c_str()), wxBITMAP_TYPE_PNG);
    if (const char* dump = std::getenv("NORVANE_VIEW_DUMP"); dump && *dump) WriteViewDump(dump);
    plat::PostQuit(0);
    wxWakeUpIdle();
  }

  // The layer picture of the first design view as <prefix>.png, and in
  // <prefix>.txt one "key values" line each: "size" width height, "window"
  // the world rectangle the picture shows in inches (x1 y1 x2 y2, y up),
  // "background" red green blue, "gradient" 0 or 1, "style" the design
  // object style, "layers" the ids of
  // the visible layers in hex, "title" the document's tab title.
  void WriteViewDump(const std::string& prefix) {
    CMainFrame* frame = shell_->GetFrame();
    const std::vector<qePCBView*> views = frame != nullptr ? frame->GetDesignViews() : std::vector<qePCBView*>{};
    if (views.empty() || views[0]->GetLayerImage() == nullptr) return;
    qePCBView& view = *views[0];
    const qePainterDC& image = *view.GetLayerImage();
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    wxImage picture(w, h);
    // The painter's rows are bottom-up blue, green, red, reserved.
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = image.GetBits() + static_cast<size_t>(h - 1 - y) * w * 4;
      for (int32_t x = 0; x < w; ++x) picture.SetRGB(x, y, row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
    picture.SaveFile(wxString::FromUTF8((prefix + ".png").c_str()), wxBITMAP_TYPE_PNG);
    const qeLibBoard* board = view.GetBoardPtr();
    FILE* out = std::fopen((prefix + ".txt").c_str(), "w");
    if (out == nullptr || board == nullptr) {
      if (out != nullptr) std::fclose(out);
      return;
    }
    // Board units per inch as the board picture tool counts them: a Gerber
    // import keeps an inch file's numbers on a board whose unit stays mil.
    const bool gerberInches = board->GetDesignKind() == QE_KIND_GERBER && board->GetUnit() == QE_UNIT_MIL;
    const double perInch = gerberInches ? 1.0 : qeGetUnitFactor(QE_UNIT_INCH, board->GetUnit());
    const qeRect world = view.GetWorldToScreen().GetInverse().GetTransformedRect(qeRect(0, 0, w, h));
    std::fprintf(out, "size %d %d\n", w, h);
    std::fprintf(out, "window %.9g %.9g %.9g %.9g\n", world.GetMinX() / perInch, world.GetMinY() / perInch,
                 world.GetMaxX() / perInch, world.GetMaxY() / perInch);
    qeDisplayDB& display = *view.GetDisplayDB(0);
    qeColor background;
    display.GetColor(0, 0, background);
    std::fprintf(out, "background %d %d %d\n", background.GetRed(), background.GetGreen(), background.GetBlue());
    std::fprintf(out, "gradient %d\n", display.IsGradientBackground() ? 1 : 0);
    std::fprintf(out, "style %u\n", display.GetObjectStyle());
    std::fprintf(out, "layers");
    for (auto it = display.GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++)
      if (display.IsLayerVisible(it.GetKey())) std::fprintf(out, " 0x%x", it.GetKey());
    qeString title;
    view.GetTitleText(title);
    std::fprintf(out, "\ntitle %s\n", static_cast<const char*>(title));
    std::fclose(out);
  }

  CEditorApp app_;
  qeExtractorPackageAccess packages_;
  std::unique_ptr<gui::WxPresenter> presenter_;
  std::unique_ptr<qeFrameShell> shell_;
  std::unique_ptr<gui::Desktop> desktop_;
  std::string screenshot_;
  std::chrono::steady_clock::time_point shotDeadline_;
  int exitCode_ = 0;
};

// The modes that show no window: the package build, and the two that do
// their work at once and end (the document out of a package, the removal
// of an extractor copy). None of them needs a display.
uint32_t WindowlessMode(int argc, char** argv) {
  qeArgsEditor args;
  args.Parse(argc, argv);
  const uint32_t mode = args.GetMode();
  const bool windowless = mode == qeArgsEditor::MODE_SHAREPKG || mode == qeArgsEditor::MODE_EXTRACTQED ||
                          mode == qeArgsEditor::MODE_RMEXTRACTOR;
  return windowless ? mode : qeArgsEditor::MODE_NORMAL;
}

// The package build runs the same start-up and frame with no screen: the
// kit's loop serves the frame's timers and the loading workers' messages.
// The modes that end at once end in the start-up, with its exit code.
int RunWithoutWindow(uint32_t mode, int argc, char** argv) {
  plat::SetUiThread();
  // These modes run from a terminal or a script: what the start-up refuses
  // (a second package build, say) is an error line there, on stderr.
  qeMsgSetConsole(stderr);
  CEditorApp app;
  qeExtractorPackageAccess packages;
  qeFrameShell shell(app, qeFrameShell::DesignViewFactory());
  app.SetShell(&shell);
  app.SetPackageAccess(&packages);
  if (!app.InitInstance(argc, argv)) {
    const int code = app.ExitInstance();
    return mode == qeArgsEditor::MODE_SHAREPKG ? 1 : code;
  }
  plat::RunMessageLoop();
  shell.DestroyFrame();
  return app.ExitInstance();
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(NorvaneApp);

int main(int argc, char** argv) {
  // A board's objects and the screen's pixel buffers in huge pages: a start
  // takes a few hundred faults instead of tens of thousands.
  qeLibrary::plat::UseLargePagesForTheHeap();
  if (const uint32_t mode = WindowlessMode(argc, argv); mode != qeArgsEditor::MODE_NORMAL)
    return RunWithoutWindow(mode, argc, argv);
  return wxEntry(argc, argv);
}
