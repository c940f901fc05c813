// The running-application dialog without a screen: a fake frame setting,
// actions that note what OK asked for, and rows made without the finders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../foundation/file_temp_dir.h"
#include "../automation/fake_servers.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "platform/automation.h"
#include "platform/process.h"
#include "platform/process_owner.h"
#include "support/fake_tools.h"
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

// The running-application dialog in `mode` with its actions (and frame when
// given), made as the popup or, embedded, as the start page's panel in a
// new page `parent` then holds.
inline std::unique_ptr<qeTranslatorOpenAppDlg> MakeRunningAppDialog(int32_t mode, bool embedded,
                                                                   qeRunningAppActions* actions,
                                                                   qeRunningAppFrame* frame,
                                                                   std::unique_ptr<plat::ui::Widget>& parent) {
  std::unique_ptr<qeTranslatorOpenAppDlg> dialog;
  if (embedded) {
    parent = std::make_unique<plat::ui::Widget>("Page", nullptr, 0);
    parent->SetRect({0, 0, 800, 600});
    dialog = std::make_unique<qeTranslatorOpenAppDlg>(nullptr, qeTranslatorOpenAppDlg::IDD_EMBEDDED);
    dialog->m_bEmbedded = true;
  } else {
    dialog = std::make_unique<qeTranslatorOpenAppDlg>();
  }
  dialog->m_nMode = mode;
  if (frame != nullptr) dialog->SetFrame(frame);
  dialog->SetActions(actions);
  const bool made = embedded ? dialog->CreateAsChild(parent.get()) : dialog->Create();
  EXPECT_TRUE(made);
  return dialog;
}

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
    dialog_ = MakeRunningAppDialog(mode, embedded, &actions_, &frame_, parent_);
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
  }

  static void Observe(void* self, uint32_t, const char* message, const char*) {
    static_cast<RunningAppFindersTest*>(self)->log_.push_back(message);
  }

  int32_t Start(const std::string& image, const std::string& follow = {},
                const std::vector<std::string>& arguments = {}) {
    return tools_.Start(image, follow, arguments);
  }

  // A file (and its folders) under the test's folder; its absolute path.
  std::string MakeFile(const std::string& relative) {
    const std::string path = tmp_ / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, "design\n");
    return path;
  }

  static plat::WindowHandle Window(const std::string& title, int32_t pid, const std::string& cls = "Tool",
                                   plat::WindowHandle parent = 0) {
    return FakeTools::Window(title, pid, cls, parent);
  }
  // The viewer's own frame on top: title searches start below it.
  static void ViewerOnTop() { Window("Norvane Editor", plat::CurrentProcessId(), "Frame"); }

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
  FakeTools tools_{tmp_.path()};
  std::vector<std::string> log_;
};

}  // namespace qeTest
