// A recording main frame for the design view's tests, stand-in readers and
// a view helper that loads a synthetic board.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "formats/framework/qePcbParser.h"
#include "foundation/qeEnvironmentINI.h"
#include "model/qeLibBoard.h"
#include "platform/window.h"
#include "view/qeDesignReaders.h"
#include "view/qeDimensionProc.h"
#include "view/qeMeasure.h"
#include "view/qeMoveProc.h"
#include "view/qePCBView.h"
#include "model/qeSyntheticBoard.h"
#include "view/qeViewFrame.h"

namespace qeTest {

using namespace qeLibrary;

// Records what the view asks of the frame, in order, from any thread.
class RecordingFrame : public qeViewFrame {
 public:
  int GetToolMode() const override { return m_tool; }
  void SetToolMode(int mode) override {
    m_tool = mode;
    Record("tool " + std::to_string(mode));
  }
  qeEnvironmentINI& Settings() override { return m_settings; }
  int GetProcessorCount() const override { return processors; }
  int GetDialogsState() const override { return 2; }
  bool IsStrokePan() const override { return false; }
  qePCBView* GetOtherDesignView(const qePCBView&) const override { return other; }
  bool IsActiveDesignView(const qePCBView&) const override { return false; }
  void SendCreateDialogs() override { Record("0xCE"); }
  void SendGridIndicators() override { Record("0xCC"); }
  void SendLoadProgress(int32_t, int32_t, const void*) override {
    Record("0x0A16");
    if (view != nullptr) timerDuringLoad = plat::HasTimer(view->Handle(), QE_VIEW_TIMER_PROGRESS);
  }
  void SendDesignLoaded(qePCBView&) override { Record("0x65"); }
  void InstallCaptureCrossProbe() override {}
  void ShowTipOfTheDay(bool) override {}
  void SetFitSelected(bool on) override { fitSelected = on; }
  void SetTaskbarProgress(int64_t position, int64_t total) override {
    Record("taskbar " + std::to_string(position) + "/" + std::to_string(total));
  }
  void CrossProbeDesignView(qePCBView&) override {}
  void UpdateSelectionPanes(const qeContainerLinear<qeObjCad*>*) override {}
  void RefreshDesignPanes() override { Record("design panes"); }
  void RefreshReviewPane() override { Record("review pane"); }
  void ShowObjectProperties(const qeObjCad* object) override {
    Record("properties");
    shownObject = object;
  }
  const qeObjCad* shownObject = nullptr;
  qeString TakeSourceDesignPath() override {
    qeString path = sourcePath;
    sourcePath = "";
    return path;
  }
  bool HasDeveloperFolders() const override { return false; }
  qeString GetExportFolder() const override { return exportFolder; }
  void ClearLoadingView(qePCBView&) override { Record("clear loading"); }
  void CloseViewWindow(qePCBView&, bool post) override { Record(post ? "close posted" : "close sent"); }
  void OnDesignViewDestroyed(qePCBView&) override {}

  void Record(const std::string& event) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(event);
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events;
  }
  // The events that start with `prefix`, in order.
  std::vector<std::string> Only(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : Events())
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }

  // ---- Measure, move and dimension tools: one of each; the drafting-layer
  // dialog answers as scripted (OK sets `draftingChoice` on the view).
  qeMeasure* GetMeasure() override { return &measure; }
  qeMoveProc* GetMoveProc() override { return &move; }
  qeDimensionProc* GetDimensionProc() override { return &dimension; }
  qePCBView* GetActiveDesignView() const override { return view; }
  bool RunDraftingLayerDialog(qePCBView& target) override {
    Record(draftingAnswerOk ? "drafting dialog OK" : "drafting dialog Cancel");
    if (draftingAnswerOk) target.m_displayDB.SetDraftingLayer(draftingChoice);
    return draftingAnswerOk;
  }
  void SetStatusText(const qeString& text) override { Record("status " + std::string(static_cast<const char*>(text))); }
  void RefreshDisplayPanes() override { Record("display panes"); }
  qeMeasure measure;
  qeMoveProc move{this};
  qeDimensionProc dimension;
  bool draftingAnswerOk = false;
  uint32_t draftingChoice = 0;

  int processors = 1;
  qePCBView* view = nullptr;
  qePCBView* other = nullptr;
  bool timerDuringLoad = false;
  bool fitSelected = false;
  qeString sourcePath{""};
  qeString exportFolder{""};

 private:
  std::atomic<int> m_tool{0};
  qeEnvironmentINI m_settings;
  std::mutex m_lock;
  std::vector<std::string> m_events;
};

// A reader that fills the board with the synthetic routed board of
// `objects` objects (none: an empty board), or throws.
class SyntheticReader : public qePcbParser {
 public:
  SyntheticReader(int32_t kind, const qeFile& file, int32_t objects, bool fail = false)
      : qePcbParser(kind, file), m_objects(objects), m_fail(fail) {}
  void Parse(qeLibBoard* board) override {
    if (m_fail) throw std::runtime_error("damaged");
    if (m_objects > 0) qeFillSyntheticBoard(*board, m_objects);
  }
  bool Bind() override { return true; }

 private:
  int32_t m_objects;
  bool m_fail;
};

inline void RegisterSynthetic(int32_t kind, int32_t objects, bool fail = false) {
  qeRegisterDesignReader(kind, [kind, objects, fail](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
    return std::make_unique<SyntheticReader>(kind, *input.file, objects, fail);
  });
}

// A view of width x height on the frame, loaded on the calling thread with
// a synthetic board of `objects` objects.
inline std::unique_ptr<qePCBView> LoadedView(RecordingFrame& frame, int32_t objects, int32_t width = 1001,
                                             int32_t height = 777) {
  constexpr int32_t kKind = 0x7F0000;  // a kind of the tests' own
  RegisterSynthetic(kKind, objects);
  auto view = std::make_unique<qePCBView>();
  view->SetFrame(&frame);
  view->UseFixedText(true);
  view->OnSize(width, height);
  view->SetInput("synthetic.brd", kKind);
  view->RunLoader(false);
  return view;
}

// The picture the view shows after painting everything again now.
inline const plat::ui::Bitmap& PaintNow(qePCBView& view) {
  view.Invalidate();
  view.Paint();
  return view.Presented();
}

}  // namespace qeTest
