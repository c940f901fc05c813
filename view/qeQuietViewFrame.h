// qeQuietViewFrame: a main frame that serves a design view and nothing else.
//
// Benchmarks, fuzz harnesses and command-line tools run a view without the
// application: no windows, panes, dialogs or sent messages. This frame
// answers every service with "nothing happens"; a user keeps its settings
// and the processor count the view paints with, and overrides what it
// needs (for instance the document record of a ".qed" file).
#pragma once

#include <cstdint>

#include "foundation/qeEnvironmentINI.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

class qeQuietViewFrame : public qeViewFrame {
 public:
  int GetToolMode() const override { return 0; }
  void SetToolMode(int) override {}
  qeEnvironmentINI& Settings() override { return settings; }
  int GetProcessorCount() const override { return processors; }
  int GetDialogsState() const override { return 2; }
  bool IsStrokePan() const override { return false; }
  bool IsActiveDesignView(const qePCBView&) const override { return true; }
  qePCBView* GetOtherDesignView(const qePCBView&) const override { return nullptr; }
  void SendCreateDialogs() override {}
  void SendGridIndicators() override {}
  void SendLoadProgress(int32_t, int32_t, const void*) override {}
  void SendDesignLoaded(qePCBView&) override {}
  void InstallCaptureCrossProbe() override {}
  void ShowTipOfTheDay(bool) override {}
  void SetFitSelected(bool) override {}
  void SetTaskbarProgress(int64_t, int64_t) override {}
  void CrossProbeDesignView(qePCBView&) override {}
  void UpdateSelectionPanes(const qeContainerLinear<qeObjCad*>*) override {}
  void RefreshDesignPanes() override {}
  void RefreshReviewPane() override {}
  void ShowObjectProperties(const qeObjCad*) override {}
  qeString TakeSourceDesignPath() override { return qeString(""); }
  bool HasDeveloperFolders() const override { return false; }
  qeString GetExportFolder() const override { return qeString(""); }
  void ClearLoadingView(qePCBView&) override {}
  void CloseViewWindow(qePCBView&, bool) override {}
  void OnDesignViewDestroyed(qePCBView&) override {}

  qeEnvironmentINI settings;
  int processors = 1;
};

}  // namespace qeLibrary
