// The running-application dialog without a screen: a fake frame setting,
// actions that note what OK asked for, and rows made without the finders.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/qeEnvironmentINI.h"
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

}  // namespace qeTest
