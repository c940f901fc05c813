// The running-application dialog without a screen: a fake frame setting,
// actions that note what OK asked for, and rows made without the finders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "../../foundation/file_temp_dir.h"
#include "../automation/fake_servers.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "platform/automation.h"
#include "platform/process.h"
#include "platform/process_owner.h"
#include "integration/runningapps/qeRunningAppActions.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "ui/qeCBCGPGridCtrl.h"

namespace qeTest {

using namespace qeLibrary;

struct FakeRunningAppFrame : qeRunningAppFrame {
  int32_t crossProbeAfterImport = 0;
  const qeEnvironmentINI* strokes = nullptr;
  int32_t GetCrossProbeAfterImport() override { return crossProbeAfterImport; }
  void SetCrossProbeAfterImport(int32_t state) override { crossProbeAfterImport = state; }
  const qeEnvironmentINI* GetStrokeSettings() override { return strokes; }
};

// Notes each action as "import <rows>", "update <row>" or "link <row>",
// where <rows> lists the selected ranges as first-last.
struct FakeRunningAppActions : qeRunningAppActions {
  std::vector<std::string> calls;
  bool answer = true;
  void ImportSelected(qeTranslatorOpenAppDlg& dialog) override {
    std::string text = "import";
    for (const auto& r : dialog.GetSelectedRanges()) text += " " + std::to_string(r.first) + "-" + std::to_string(r.second);
    calls.push_back(text);
  }
  bool UpdatePartsToPads(qeTranslatorOpenAppDlg&, int32_t row) override {
    calls.push_back("update " + std::to_string(row));
    return answer;
  }
  bool LinkPadsCrossProbe(qeTranslatorOpenAppDlg&, int32_t row) override {
    calls.push_back("link " + std::to_string(row));
    return answer;
  }
};

class RunningAppDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetWindowSystem();
    plat::SetUiThread();
    plat::ui::ResetModalState();
  }
  void TearDown() override {
    dialog_.reset();
    plat::ui::ResetModalState();
    plat::ResetWindowSystem();
  }

  // A dialog created in `mode` as the popup or the start page's panel.
  qeTranslatorOpenAppDlg& Make(int32_t mode, bool embedded) {
    if (embedded) {
      parent_ = std::make_unique<plat::ui::Widget>("Page", nullptr, 0);
      parent_->SetRect({0, 0, 800, 600});
      dialog_ = std::make_unique<qeTranslatorOpenAppDlg>(nullptr, qeTranslatorOpenAppDlg::IDD_EMBEDDED);
      dialog_->m_bEmbedded = true;
    } else {
      dialog_ = std::make_unique<qeTranslatorOpenAppDlg>();
    }
    dialog_->m_nMode = mode;
    dialog_->SetFrame(&frame_);
    dialog_->SetActions(&actions_);
    const bool made = embedded ? dialog_->CreateAsChild(parent_.get()) : dialog_->Create();
    EXPECT_TRUE(made);
    return *dialog_;
  }

  // A row of `kind` for `path` (the record has no process behind it).
  static void AddRow(qeTranslatorOpenAppDlg& dialog, int32_t kind, const char* path) {
    auto* process = new qeProcess;
    process->SetKind(kind);
    dialog.AddRow(process, qeFile(path), qeString(path));
  }

  FakeRunningAppFrame frame_;
  FakeRunningAppActions actions_;
  std::unique_ptr<plat::ui::Widget> parent_;
  std::unique_ptr<qeTranslatorOpenAppDlg> dialog_;
};

// The tools beside the viewer: real processes under the tools' image names
// (copies of /bin/sleep, or of tail following a design file so that the
// process holds it open), their windows, and the automation servers of
// Xpedition and DxDesigner in the running-object table. Paths on a drive
// ("C:\\work\\x.pcb") are relative names under the test's own folder.
class RunningAppFindersTest : public RunningAppDialogTest {
 protected:
  void SetUp() override {
    RunningAppDialogTest::SetUp();
    plat::SetProcessOwnerSource(nullptr);
    qeMsgSetObserver(&RunningAppFindersTest::Observe, this);
  }
  void TearDown() override {
    qeMsgSetObserver(nullptr, nullptr);
    RunningAppDialogTest::TearDown();
    for (auto& p : programs_) p->Terminate(1000);
    plat::SetProcessOwnerSource(nullptr);
  }

  static void Observe(void* self, uint32_t, const char* message, const char*) {
    static_cast<RunningAppFindersTest*>(self)->log_.push_back(message);
  }

  // Starts `image` (a copy of /bin/sleep, or with `follow` of tail -f on
  // that file, or with `arguments` of tail -F on those); its process id.
  int32_t Start(const std::string& image, const std::string& follow = {},
                const std::vector<std::string>& arguments = {}) {
    const std::string dir = tmp_ / ("p" + std::to_string(programs_.size()));
    std::filesystem::create_directories(dir);
    const std::string exe = dir + "/" + image;
    const bool tail = !follow.empty() || !arguments.empty();
    std::filesystem::copy_file(tail ? "/usr/bin/tail" : "/bin/sleep", exe);
    std::vector<std::string> args = {"60"};
    if (!follow.empty()) args = {"-f", follow};
    if (!arguments.empty()) {
      args = {"-F", "--"};
      args.insert(args.end(), arguments.begin(), arguments.end());
    }
    plat::StartOptions quiet;
    quiet.quiet = true;
    programs_.push_back(std::make_unique<plat::Process>());
    EXPECT_TRUE(programs_.back()->Start(exe, args, quiet));
    if (!follow.empty()) WaitUntilOpen(programs_.back()->Id(), follow);
    return programs_.back()->Id();
  }

  // tail opens the file a moment after it started.
  static void WaitUntilOpen(int32_t pid, const std::string& path) {
    const std::string want = std::filesystem::weakly_canonical(path).string();
    for (int i = 0; i < 2000; ++i) {
      for (const std::string& f : plat::OpenFilesOf(pid))
        if (f == want) return;
      plat::ProcessInfo info;
      if (!plat::GetProcessInfo(pid, info)) return;
      std::this_thread::yield();
    }
  }

  // A file (and its folders) under the test's folder; its absolute path.
  std::string MakeFile(const std::string& relative) {
    const std::string path = tmp_ / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, "design\n");
    return path;
  }

  // A top-level window of `pid`; `cls` names its class.
  static plat::WindowHandle Window(const std::string& title, int32_t pid, const std::string& cls = "Tool",
                                   plat::WindowHandle parent = 0) {
    plat::WindowDesc d;
    d.className = cls;
    d.title = title;
    d.processId = pid;
    d.parent = parent;
    d.visible = true;
    d.rect = {0, 0, 400, 300};
    return plat::CreateWindow(d);
  }
  // The viewer's own frame on top: title searches start below it.
  static void ViewerOnTop() { Window("Norvane Editor", plat::CurrentProcessId(), "Frame"); }

  // Capture's main window (class OrCaptureFrame) with its project tree.
  void MakeCapture(int32_t pid, const std::string& title) {
    const plat::WindowHandle main = Window(title, pid, "OrCaptureFrame");
    const plat::WindowHandle mdi = Window("", pid, "MDIClient", main);
    Window("HierarchyView", pid, "SysTreeView32", mdi);
  }

  // Each row as "<kind hex> <text>".
  static std::vector<std::string> Rows(const qeTranslatorOpenAppDlg& dlg) {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < dlg.GetRowCount(); ++i) {
      char kind[16];
      std::snprintf(kind, sizeof kind, "%X", dlg.GetRowProcess(i)->GetKind());
      rows.push_back(std::string(kind) + " " + static_cast<const char*>(dlg.GetRowText(i)));
    }
    return rows;
  }

  TempDir tmp_;
  WorkingDir cwd_{tmp_.path()};
  FakeHost host_;
  plat::ScopedAutomationHost useHost_{&host_};
  std::vector<std::unique_ptr<plat::Process>> programs_;
  std::vector<std::string> log_;
};

}  // namespace qeTest
