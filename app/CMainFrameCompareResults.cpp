// The main frame's part of the design compare's results: the comparison's
// worker started from the Compare Design dialog, the progress of its views,
// the output pane's Compare page (its frame side), stepping through the
// differences from a view and the marks the views draw.
#include <memory>
#include <vector>

#include "app/CMainFrame.h"
#include "app/qeProgramFrameParts.h"
#include "ui/qeComparePCBRunner.h"
#include "ui/qeDesignCompareDlg.h"
#include "ui/qeDesignCompareOutputDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// What the Compare page asks of the frame.
class CompareHost : public qeCompareOutputHost {
 public:
  explicit CompareHost(CMainFrame& frame) : m_frame(frame) {}
  qePCBView* GetActiveView() override { return m_frame.GetActiveDesignView(); }
  // This is the bit that UpdateDisplayPanes and RedrawLinkedViews test together with bit 1, so
  // switching it on makes the other view follow the active one.
  void SetCompareLink(bool on) override {
    if (on)
      m_frame.Settings().m_crossProbeFlags |= 4u;
    else
      m_frame.Settings().m_crossProbeFlags &= ~4u;
  }
  int GetReportFitSelected() const override { return m_frame.GetReportFitSelected(); }
  void SetReportFitSelected(int on) override { m_frame.SetReportFitSelected(on); }
  void UpdateDisplayPanes(int bits) override { m_frame.UpdateDisplayPanes(bits); }
  // A board is enough here, whatever its load state. HasOpenBoardView also asks for LOAD_DONE, so
  // a view that is still being compared is listed here but does not count there.
  std::vector<qePCBView*> GetOpenBoardViews() override {
    std::vector<qePCBView*> views;
    for (qePCBView* view : m_frame.GetDesignViews())
      if (view != nullptr && view->GetBoardPtr() != nullptr) views.push_back(view);
    return views;
  }
  void SetSetupStyle(int32_t index) override {
    if (qeDesignCompareDlg* dialog = m_frame.GetCompareDialog()) dialog->Page().SetErrorStyle(index);
  }
  void ShowSavedFile(const std::string& text, const std::string& path) override {
    m_frame.Parts().ShowSavedFile(text, path);
  }
  void HideCompareTab() override {
    if (COutputBar* bar = m_frame.GetOutputBar()) bar->HidePage(COutputBar::TAB_COMPARE);
  }

 private:
  CMainFrame& m_frame;
};

// Puts a view into the running state for a comparison. The range of 100 only holds until the
// runner's first progress call sets its own range, and EndProgress acts only on the LOAD_RUNNING
// state set here.
void BeginProgress(qePCBView& view) {
  view.m_progressText = "Comparing...";
  view.m_progressPos.store(0);
  view.m_progressRange.store(100);
  view.m_spinnerTime = view.m_loadStartTime = qePCBView::GetTimeOfDayMs();
  view.m_loadState.store(qePCBView::LOAD_RUNNING);
  plat::SetTimer(view.Handle(), qeFrameView::PROGRESS_TIMER, 10);
}

void EndProgress(qePCBView& view) {
  // A view in another state keeps its state, timer and bar, so a second call for the same view
  // does nothing.
  if (view.m_loadState.load() != qePCBView::LOAD_RUNNING) return;
  view.m_loadState.store(qePCBView::LOAD_DONE);
  plat::KillTimer(view.Handle(), qeFrameView::PROGRESS_TIMER);
  view.m_progressPos.store(-1);
  view.m_progressRange.store(-1);
  view.m_spinnerTime = view.m_loadStartTime = -1.0;
  view.RedrawFully();
}

}  // namespace

// The Compare page is given the address of the host held here, so this state has to live as long
// as the page may call it.
struct qeCompareResultsState {
  explicit qeCompareResultsState(CMainFrame& frame) : host(frame) {}
  CompareHost host;
  qeComparePCBRunner runner;
};

// Gives null without an output bar or when the tab holds another kind of page; the callers test
// for that.
qeDesignCompareOutputDlg* CMainFrame::GetComparePage() const {
  return m_outputBar != nullptr ? dynamic_cast<qeDesignCompareOutputDlg*>(m_outputBar->GetPage(COutputBar::TAB_COMPARE))
                                : nullptr;
}

void CMainFrame::BindComparePage() {
  // The state is made once: a repeated call keeps the runner and any comparison it is working on,
  // and only hands the host to the page again. StartCompareRun uses the state without a test, so
  // this call has to come first.
  if (!m_compareResults) m_compareResults = std::make_shared<qeCompareResultsState>(*this);
  if (qeDesignCompareOutputDlg* page = GetComparePage()) page->SetHost(&m_compareResults->host);
}

void CMainFrame::SetCompareDebugRect(double x1, double y1, double x2, double y2) {
  // The corners are stored as given and copied into the request when a run starts, so a change
  // reaches the next comparison and not one already running.
  m_compareSettings.rect[0] = x1;
  m_compareSettings.rect[1] = y1;
  m_compareSettings.rect[2] = x2;
  m_compareSettings.rect[3] = y2;
}

bool CMainFrame::IsCompareResultVisible() const {
  return m_outputBar != nullptr && m_outputBar->Visible() && m_outputBar->IsTabVisible(COutputBar::TAB_COMPARE) &&
         m_outputBar->ActiveTab() == COutputBar::TAB_COMPARE;
}

void CMainFrame::CompareSelectPrevious() {
  if (qeDesignCompareOutputDlg* page = GetComparePage(); page != nullptr && IsCompareResultVisible())
    page->SelectPrevious();
}

void CMainFrame::CompareSelectNext() {
  if (qeDesignCompareOutputDlg* page = GetComparePage(); page != nullptr && IsCompareResultVisible())
    page->SelectNext();
}

bool CMainFrame::GetCompareMarks(const qePCBView& view, stCompareMarks& marks) const {
  const qeDesignCompareOutputDlg* page = GetComparePage();
  if (page == nullptr || !IsCompareResultVisible()) return false;
  const qeComparePCBJob& job = page->Job();
  // The sides are told apart by the address of the view. If one view stood on both sides it would
  // be treated as the reference.
  const bool reference = job.referenceView == &view, comparison = job.comparisonView == &view;
  if (!reference && !comparison) return false;
  marks.other = reference ? job.comparisonView : job.referenceView;
  marks.displayMethod = job.displayMethod;
  qeComparePCBItem* currentItem = nullptr;
  qeComparePCBResult* current = nullptr;
  page->GetSelectedDifference(currentItem, current);
  marks.hasCurrent = current != nullptr;
  // The limit covers the whole result and not each layer pair: with maxErrors at 100 and two items
  // of 70 differences, the second item adds only 30. Null entries are not counted.
  int32_t listed = 0;
  for (int32_t i = 0; i < job.items.GetCount() && listed < job.maxErrors; ++i) {
    const qeComparePCBItem* item = job.items.GetAt(i);
    if (item == nullptr) continue;
    for (int32_t j = 0; j < item->differences.GetCount() && listed < job.maxErrors; ++j) {
      const qeComparePCBResult* d = item->differences.GetAt(j);
      if (d == nullptr) continue;
      ++listed;
      // Marks are appended to what the caller passed in. The layer is the one on this view's side
      // of the pair, and the selected difference is recognised by its address.
      marks.marks.push_back(
          {reference ? item->referenceLayer : item->comparisonLayer, d->bounds, d->area, d->CellArea(), d == current});
    }
  }
  return true;
}

void CMainFrame::StartCompareRun(const stDesignCompareSetup& setup) {
  // Stopping ends the progress of the previous pair of views, so it has to happen before
  // SetCompareViews puts the new pair in their place. A setup that lacks a view still stops the
  // old run and clears the page.
  StopCompareRun();
  if (setup.reference == nullptr || setup.comparison == nullptr) return;
  SetCompareViews(setup.reference, setup.comparison);
  const stCompareSettings& s = m_compareSettings;
  const qeRect rect(s.rect[0], s.rect[1], s.rect[2], s.rect[3]);
  stCompareRequest request = qeMakeCompareRequest(setup, rect);
  // Four or more processors give four threads, three or fewer give one; there is no step between.
  request.threads = m_processorCount > 3 ? 4 : 1;
  qePCBView* views[2] = {setup.reference, setup.comparison};
  // The bars are set up before the runner starts. Afterwards, the starting values could overwrite
  // progress the worker had already stored.
  for (qePCBView* view : views) BeginProgress(*view);
  const plat::WindowHandle frame = Handle();
  // The finish callback only posts a message to the frame's window, so the result is taken up in
  // the frame's message handling. The progress callback keeps plain pointers to both views, so the
  // run has to be stopped before either view goes, as CloseViewDialogs does.
  m_compareResults->runner.Start(
      std::move(request), [frame] { plat::PostWindowMessage(frame, QE_MSG_COMPARE_RESULT); },
      [views](int64_t done, int64_t total) {
        // Per mille of the tiles, so that the bar's numbers stay small.
        const int32_t range = 1000;
        // The product is formed in 64 bits before it is narrowed: 50 of 200 tiles give 250 of
        // 1000. A total of zero gives position 0 instead of a division by zero.
        const int32_t position = total > 0 ? static_cast<int32_t>(done * range / total) : 0;
        for (qePCBView* view : views) {
          view->m_progressRange.store(range);
          view->m_progressPos.store(position);
        }
      });
}

void CMainFrame::StopCompareRun() {
  if (!m_compareResults) return;
  // Read before Stop, so that it describes the runner as it was. A finished result that nobody has
  // taken counts too, and its views also leave the progress state.
  const bool running = m_compareResults->runner.IsRunning() || m_compareResults->runner.HasResult();
  m_compareResults->runner.Stop();
  if (running)
    for (qeFrameView* v : {m_compareReference, m_compareTarget})
      if (auto* view = dynamic_cast<qePCBView*>(v)) EndProgress(*view);
  // The page is emptied even when nothing was running, which is what ClearCompareResults relies
  // on.
  if (qeDesignCompareOutputDlg* page = GetComparePage()) page->ClearResults();
}

bool CMainFrame::TakeCompareResult() {
  qeDesignCompareOutputDlg* page = GetComparePage();
  if (page == nullptr || !m_compareResults) return false;
  // The result is written into the page's own job, so the style and the views below can be read
  // only after this succeeds.
  if (!m_compareResults->runner.TakeResult(page->Job())) return false;
  page->SetStyleIndex(page->Job().displayMethod == kCompareShowRectangle ? 0 : 1);
  SetCompareViews(page->Job().referenceView, page->Job().comparisonView);
  return true;
}

// ---- The frame parts' slots ---------------------------------------------------

void qeProgramFrameParts::StartDesignCompare(const stDesignCompareSetup& setup) { m_frame.StartCompareRun(setup); }

void qeProgramFrameParts::ClearCompareResults() { m_frame.StopCompareRun(); }

bool qeProgramFrameParts::TakeCompareResult() { return m_frame.TakeCompareResult(); }

void qeProgramFrameParts::RefreshComparePage() {
  if (qeDesignCompareOutputDlg* page = m_frame.GetComparePage()) page->FillResults();
}

// Null items are skipped, so a position in the list can differ from the item's index in the job.
// The counts are the items' own totals, not cut to maxErrors.
std::vector<int> qeProgramFrameParts::CompareErrorCounts() {
  std::vector<int> counts;
  if (const qeDesignCompareOutputDlg* page = m_frame.GetComparePage())
    for (int32_t i = 0; i < page->Job().items.GetCount(); ++i)
      if (const qeComparePCBItem* item = page->Job().items.GetAt(i)) counts.push_back(item->found);
  return counts;
}

int qeProgramFrameParts::CompareMaxErrors() {
  const qeDesignCompareOutputDlg* page = m_frame.GetComparePage();
  return page != nullptr ? page->Job().maxErrors : 0;
}

void qeProgramFrameParts::ShowFirstCompareLayer(qeFrameView& reference, qeFrameView& target) {
  (void)reference;
  (void)target;
  qeDesignCompareOutputDlg* page = m_frame.GetComparePage();
  if (page == nullptr) return;
  // The pair comes from the page's job and not from the two views passed in; the first item that
  // is not null is shown and the rest are left.
  for (int32_t i = 0; i < page->Job().items.GetCount(); ++i)
    if (const qeComparePCBItem* item = page->Job().items.GetAt(i)) {
      page->ShowPairLayers(*item);
      return;
    }
}

void qeProgramFrameParts::ClearCompareSelection() {
  if (qeDesignCompareOutputDlg* page = m_frame.GetComparePage()) page->ClearGridSelection();
}

}  // namespace qeLibrary
