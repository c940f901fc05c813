// qeComparePCBRunner: one comparison at a time on a worker thread.
//
// Start hands a request to a new worker (a running one is stopped and
// joined first). When the run completes, the worker keeps its job and calls
// the finished callback (on the worker: it only posts a message); the
// user-interface thread then takes the job with TakeResult. Stop asks the
// worker to stop, waits for it and drops whatever it found, so a result of
// a run that was stopped is never taken.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/thread.h"
#include "ui/qeComparePCBEngine.h"
#include "ui/qeComparePCBJob.h"

namespace qeLibrary {

struct stDesignCompareSetup;

// The request for the setup page's choice: the side of the smallest
// difference square (millimetres) is the cell size; with "Compare only
// visible objects" the views' display settings are copied (on this thread);
// a compare rectangle that is not empty bounds the area.
stCompareRequest qeMakeCompareRequest(const stDesignCompareSetup& setup, const qeRect& compareRect);

class qeComparePCBRunner {
 public:
  qeComparePCBRunner() = default;
  qeComparePCBRunner(const qeComparePCBRunner&) = delete;
  qeComparePCBRunner& operator=(const qeComparePCBRunner&) = delete;
  ~qeComparePCBRunner() { Stop(); }

  bool Start(stCompareRequest request, std::function<void()> finished, qeComparePCBEngine::Progress progress = {});
  void Stop();
  bool IsRunning() const { return m_thread.IsRunning(); }
  // Whether a completed run's job waits to be taken.
  bool HasResult() const { return m_ready.load(); }
  // Joins the completed run and moves its job into `job`; false (and
  // `job` untouched) when none waits.
  bool TakeResult(qeComparePCBJob& job);

 private:
  plat::Thread m_thread;
  stCompareRequest m_request;
  qeComparePCBJob m_job;
  std::atomic<bool> m_ready{false};
};

}  // namespace qeLibrary
