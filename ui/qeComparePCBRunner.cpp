/*
 * Turns the compare setup into an engine request and runs it on a worker thread, one run at a
 * time. While the worker runs, m_request and m_job are its own and have no lock, so Stop and
 * TakeResult join it before they touch them. m_ready carries the outcome across: the worker sets
 * it once the job is complete.
 */
#include "ui/qeComparePCBRunner.h"

#include <utility>

#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "render/qeDisplayDB.h"
#include "ui/qeDesignCompareSetupDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

stCompareRequest qeMakeCompareRequest(const stDesignCompareSetup& setup, const qeRect& compareRect) {
  stCompareRequest r;
  r.referenceView = setup.reference;
  r.comparisonView = setup.comparison;
  r.reference = setup.reference != nullptr ? setup.reference->GetBoardPtr() : nullptr;
  r.comparison = setup.comparison != nullptr ? setup.comparison->GetBoardPtr() : nullptr;
  r.pairs = setup.pairs;
  const int32_t unit = r.reference != nullptr ? r.reference->GetUnit() : QE_UNIT_MM;
  const double unitsPerMm = qeGetUnitFactor(QE_UNIT_MM, unit);
  r.mmPerUnit = unitsPerMm > 0 ? 1.0 / unitsPerMm : 1.0;
  // The side is in millimetres: at 1000 units per millimetre, a side of 0.1 gives cells of 100
  // units and an mmPerUnit of 0.001.
  r.cellSize = setup.side * unitsPerMm;
  r.ignoreArea = setup.ignoreArea;
  r.maxErrors = setup.maxErrors > 0 ? setup.maxErrors : 1000;
  r.displayMethod = setup.viewStyle == 0 ? kCompareShowRectangle : kCompareShowMesh;
  r.area = compareRect;
  if (setup.visibleOnly && setup.reference != nullptr && setup.comparison != nullptr) {
    auto copy = [](qePCBView* view) {
      auto display = std::make_shared<qeDisplayDB>();
      display->CopyFrom(&view->GetDisplay());
      return std::shared_ptr<const qeDisplayDB>(std::move(display));
    };
    r.referenceDisplay = copy(setup.reference);
    r.comparisonDisplay = copy(setup.comparison);
  }
  return r;
}

bool qeComparePCBRunner::Start(stCompareRequest request, std::function<void()> finished,
                               qeComparePCBEngine::Progress progress) {
  Stop();
  m_request = std::move(request);
  return m_thread.Start([this, finished = std::move(finished), progress = std::move(progress)](
                            const plat::StopToken& stop) -> uint32_t {
    if (!qeComparePCBEngine::Run(m_request, m_job, stop, progress) || stop.StopRequested()) return 1;
    m_ready.store(true);
    // Called after m_ready is set, so that a TakeResult prompted by it finds the job.
    if (finished) finished();
    return 0;
  });
}

void qeComparePCBRunner::Stop() {
  if (m_thread.Started()) {
    m_thread.RequestStop();
    m_thread.Join();
  }
  // A run may complete just before the stop request reaches it, so the flag is cleared after the
  // join and that result is dropped too.
  m_ready.store(false);
  m_job.Clear();
  m_request = stCompareRequest();
}

bool qeComparePCBRunner::TakeResult(qeComparePCBJob& job) {
  if (!m_ready.load()) return false;
  // The worker sets the flag before it calls the finished callback, so this also waits for that
  // callback to return.
  m_thread.Join();
  m_ready.store(false);
  job.TakeItems(m_job);
  m_request = stCompareRequest();
  return true;
}

}  // namespace qeLibrary
