// The norvane program: the application object and its main frame shown in
// real windows. main() lives here, outside the app library, so that library
// and its tests stay headless.
//
// NORVANE_SCREENSHOT=<file.png> writes a picture of the main window once it
// shows and has painted, then ends the program (scripts/run.sh uses it under
// xvfb-run).
#include <wx/app.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/qeExtractorPackageAccess.h"
#include "app/qeFrameShell.h"
#include "gui/desktop.h"
#include "gui/presenter.h"
#include "platform/window.h"

namespace {

using namespace qeLibrary;

class NorvaneApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    // A second start hands the running editor its turn and ends.
    if (gui::AskRunningInstanceToRaise()) return false;
    presenter_ = std::make_unique<gui::WxPresenter>();
    shell_ = std::make_unique<qeFrameShell>(
        app_, [](plat::ui::ChildFrame&, plat::ui::Document&) -> qeFrameView* { return nullptr; });
    app_.SetShell(shell_.get());
    app_.SetPackageAccess(&packages_);
    presenter_->SetApplication(&app_);
    desktop_ = std::make_unique<gui::Desktop>(*presenter_);
    std::vector<std::string> args(argv.GetArguments().begin(), argv.GetArguments().end());
    std::vector<char*> raw;
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    if (!app_.InitInstance(static_cast<int>(args.size()), raw.data())) {
      exitCode_ = app_.ExitInstance();
      return false;
    }
    desktop_->ListenForOtherInstances([this] { RaiseMainWindow(); });
    if (const char* shot = std::getenv("NORVANE_SCREENSHOT"); shot && *shot) screenshot_ = shot;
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
    desktop_.reset();
    shell_->DestroyFrame();
    exitCode_ = app_.ExitInstance();
    presenter_.reset();
    return exitCode_;
  }

 private:
  void RaiseMainWindow() {
    plat::ui::MainFrame* frame = app_.GetMainFrame();
    if (!frame || !frame->Alive()) return;
    if (wxWindow* w = presenter_->WindowOf(frame->Handle())) {
      w->Raise();
      plat::BringWindowToTop(frame->Handle());
      plat::SetForegroundWindow(frame->Handle());
    }
  }

  void TakeScreenshot() {
    plat::ui::MainFrame* frame = app_.GetMainFrame();
    wxWindow* w = frame && frame->Alive() ? presenter_->WindowOf(frame->Handle()) : nullptr;
    if (!gui::WxPresenter::OnScreen(w)) {
      // No picture when the window closes first (a start without a package).
      if (plat::QuitReceived() || !frame || !frame->Alive()) return;
      CallAfter([this] { TakeScreenshot(); });
      return;
    }
    wxImage shot = presenter_->Capture(w);
    if (shot.IsOk()) shot.SaveFile(wxString::FromUTF8(screenshot_.c_str()), wxBITMAP_TYPE_PNG);
    plat::PostQuit(0);
    wxWakeUpIdle();
  }

  CEditorApp app_;
  qeExtractorPackageAccess packages_;
  std::unique_ptr<gui::WxPresenter> presenter_;
  std::unique_ptr<qeFrameShell> shell_;
  std::unique_ptr<gui::Desktop> desktop_;
  std::string screenshot_;
  int exitCode_ = 0;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(NorvaneApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
