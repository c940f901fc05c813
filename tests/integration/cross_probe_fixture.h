// Fake ECAD programs beside the viewer: real processes (copies of
// /bin/sleep under the programs' image names, so /proc gives the names)
// owning fake windows whose handlers note every message they take.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "integration/crossprobe/CCadCrossProbeDlg.h"
#include "integration/crossprobe/qeCrossProbeChannels.h"
#include "integration/crossprobe/qeCrossProbeFrame.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/process_owner.h"
#include "platform/raw_input.h"
#include "platform/registry.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"

namespace qeTest {

using namespace qeLibrary;

// One message a fake window took: "<window> <what> <value> <sent|posted> @<ms>".
struct FakeLog {
  std::vector<std::string> lines;
};

// A frame that shows one view and notes what the window asks of it.
struct FakeCrossProbeFrame : qeCrossProbeFrame {
  qePCBView* view = nullptr;
  bool on = true, fit = false, move = false;
  std::vector<std::string> calls;
  qePCBView* GetCrossProbeView() override { return view; }
  bool IsCrossProbing() override { return on; }
  bool GetCrossProbeFit() override { return fit; }
  bool GetCrossProbeMove() override { return move; }
  void ShowCrossProbeProperties(const qeObjCad* object) override {
    calls.push_back(object ? "properties" : "properties none");
  }
  void RefreshCrossProbePanes(bool sheetChanged, bool full) override {
    calls.push_back("refresh " + std::to_string(sheetChanged) + std::to_string(full));
  }
  void UpdateCrossProbeDisplayPanes(int32_t bits) override { calls.push_back("display " + std::to_string(bits)); }
};

class CrossProbeFixture : public ::testing::Test {
 public:
  static constexpr const char* kPluginKey = "Software\\VB and VBA Program Settings\\OxVEL\\OrCAD Capture";

  void SetUp() override {
    plat::ResetWindowSystem();
    plat::SetUiThread();
    plat::ResetRawInput();
    plat::ui::ResetModalState();
    plat::SetProcessOwnerSource(nullptr);
    clock_.Advance(-clock_.NowMs());
    savedRegistry_ = plat::Registry::CurrentUser().File();
    plat::Registry::CurrentUser().UseFile(tmp_ / "registry");
    dlg_.Create(nullptr);
    dlg_.SetOwner(&frame_);
    dlg_.SetChannels(&channels_);
  }
  void TearDown() override {
    for (auto& p : programs_) p->Terminate(1000);
    plat::SetProcessOwnerSource(nullptr);
    plat::ResetRawInput();
    plat::Registry::CurrentUser().UseFile(savedRegistry_);
    plat::ResetWindowSystem();
  }

  // Starts a program under `image` (a copy of /bin/sleep); its process id.
  int32_t StartProgram(const std::string& image) {
    const std::string dir = tmp_ / ("p" + std::to_string(programs_.size()));
    std::filesystem::create_directories(dir);
    const std::string exe = dir + "/" + image;
    std::filesystem::copy_file("/bin/sleep", exe);
    programs_.push_back(std::make_unique<plat::Process>());
    EXPECT_TRUE(programs_.back()->Start(exe, {"60"}));
    return programs_.back()->Id();
  }

  // A window of process `pid` whose handler notes commands, texts and keys
  // under `name`.
  plat::WindowHandle Fake(const std::string& name, const char* cls, const char* title, plat::WindowHandle parent,
                          int32_t pid, plat::WindowRect rect = {0, 0, 10, 10}, bool visible = true) {
    plat::WindowDesc d;
    d.className = cls;
    d.title = title;
    d.parent = parent;
    d.visible = visible;
    d.rect = rect;
    d.processId = pid;
    d.handler = [this, name](plat::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
      return Handle(name, w, m, wp, lp);
    };
    return plat::CreateWindow(d);
  }

  intptr_t Handle(const std::string& name, plat::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
    const std::string how = plat::InSendMessage() ? " sent" : " posted";
    const std::string at = " @" + std::to_string(clock_.NowMs());
    if (m == CCadCrossProbeDlg::WM_COMMAND) {
      log_.lines.push_back(name + " cmd " + std::to_string(wp) + how + at);
      if (wp == CCadCrossProbeDlg::CAPTURE_CMD_SHOW_SEARCH && searchBar_) plat::ShowWindow(searchBar_, plat::ShowMode::Show);
      if (wp == CCadCrossProbeDlg::CAPTURE_CMD_READ_SELECTION && !captureSelection_.empty()) {
        // The plug-in writes under its own spelling of the key.
        plat::Registry& r = plat::Registry::CurrentUser();
        r.CreateKey(kPluginKey);
        r.SetValue(kPluginKey, "OrSelected", {plat::RegType::String, captureSelection_ + std::string(1, '\0')});
      }
    } else if (m == CCadCrossProbeDlg::WM_SETTEXT) {
      const char* text = reinterpret_cast<const char*>(lp);
      plat::SetWindowTitle(w, text);
      log_.lines.push_back(name + " text " + text + how + at);
    } else if (m == CCadCrossProbeDlg::WM_KEYDOWN || m == CCadCrossProbeDlg::WM_KEYUP) {
      log_.lines.push_back(name + (m == CCadCrossProbeDlg::WM_KEYDOWN ? " keydown " : " keyup ") +
                           std::to_string(wp) + how + at);
    }
    return 0;
  }

  // OrCAD Capture's main window 800 x 600 at (x, y) with its control bar
  // (search bar, combo box, edit field), session log bar with the find
  // window, MDI client with the hierarchy view and a design view.
  void MakeCapture(int32_t x = 100, int32_t y = 100, bool searchVisible = true, bool findWindow = true) {
    capturePid_ = StartProgram("Capture.exe");
    main_ = Fake("main", "Orcad Capture", "OrCAD Capture", 0, capturePid_, {x, y, x + 800, y + 600});
    controlBar_ = Fake("bar", "AfxControlBar80", "", main_, capturePid_, {0, 0, 800, 30});
    searchBar_ = Fake("search", "AfxWnd80", "Search", controlBar_, capturePid_, {0, 0, 300, 30}, searchVisible);
    const plat::WindowHandle combo = Fake("combo", "ComboBox", "", searchBar_, capturePid_);
    edit_ = Fake("edit", "Edit", "", combo, capturePid_);
    logBar_ = Fake("log", "AfxControlBar80", "Session Log", main_, capturePid_, {0, 500, 800, 600});
    findWindow_ = Fake("find", "AfxWnd80", "Find Window", logBar_, capturePid_, {0, 0, 800, 100}, findWindow);
    mdi_ = Fake("mdi", "MDIClient", "", main_, capturePid_, {0, 30, 800, 500});
    const plat::WindowHandle treeFrame = Fake("treeframe", "Afx:400000:b", "Project", mdi_, capturePid_, {0, 0, 200, 470});
    hierarchy_ = Fake("tree", "SysTreeView32", "HierarchyView", treeFrame, capturePid_, {0, 0, 200, 470});
    const plat::WindowHandle viewFrame = Fake("viewframe", "Afx:400000:c", "PAGE1", mdi_, capturePid_, {200, 0, 800, 470});
    view_ = Fake("view", "OrRandomView80", "", viewFrame, capturePid_, {0, 0, 600, 470});
  }

  // A served program other than Capture: one main window.
  plat::WindowHandle MakeProgram(const std::string& image, plat::WindowRect rect = {0, 0, 800, 600},
                                 plat::WindowHandle owner = 0) {
    const int32_t pid = StartProgram(image);
    plat::WindowDesc d;
    d.className = "Afx:400000";
    d.title = image;
    d.visible = true;
    d.rect = rect;
    d.owner = owner;
    d.processId = pid;
    return plat::CreateWindow(d);
  }

  // Posts nothing: runs message 100 as the frame's queue would deliver it.
  void Probe(qeObjCad* object, uint8_t fit = 0, uint8_t move = 0, uint8_t cancel = 0) {
    const uint8_t bytes[3] = {fit, move, cancel};
    plat::SendWindowMessage(dlg_.GetSafeHwnd(), CCadCrossProbeDlg::MSG_CROSS_PROBE, reinterpret_cast<uintptr_t>(object),
                            reinterpret_cast<intptr_t>(bytes));
  }

  std::string RegistryText() {
    plat::RegValue v;
    if (!plat::Registry::CurrentUser().QueryValue(kCaptureSelectionKey, kCaptureSelectionValue, v)) return "<none>";
    return v.data;
  }

  TempDir tmp_;
  plat::VirtualClock clock_;
  plat::ScopedClock scoped_{&clock_};
  std::string savedRegistry_;
  std::vector<std::unique_ptr<plat::Process>> programs_;
  FakeCrossProbeFrame frame_;
  qeRecordingCrossProbeChannels channels_;
  CCadCrossProbeDlg dlg_;
  FakeLog log_;
  std::string captureSelection_;
  int32_t capturePid_ = 0;
  plat::WindowHandle main_ = 0, controlBar_ = 0, searchBar_ = 0, edit_ = 0, logBar_ = 0, findWindow_ = 0, mdi_ = 0,
                     hierarchy_ = 0, view_ = 0;
};

}  // namespace qeTest
