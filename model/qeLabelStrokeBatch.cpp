#include "model/qeLabelStrokeBatch.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "model/qePcbGraphicLabel.h"
#include "platform/thread.h"

namespace qeLibrary {

namespace {

thread_local qeLabelStrokeBatch* t_open = nullptr;
thread_local bool t_deferring = false;

// Labels handed over at a time: a label's strokes take a few microseconds,
// so the lock is met rarely, and a list of fewer labels than this is
// stroked on the reading thread without starting a thread.
constexpr size_t kGroup = 128;
// Stroking threads beside the reading one, as many as the other side work
// of a load takes.
constexpr unsigned kMaxHelpers = 3;

}  // namespace

struct qeLabelStrokeBatch::Shared {
  // Strokes one group; the labels are the group's alone.
  static void Stroke(const std::vector<qePcbLabel*>& group) {
    for (qePcbLabel* label : group) label->XBuildPutOffStrokes();
  }

  // Takes and strokes groups until none waits; a helper then sleeps until
  // another comes or the batch ends. `hold` is locked on entry and on
  // return.
  void Work(std::unique_lock<std::mutex>& hold, bool helper) {
    for (;;) {
      if (helper) ready.wait(hold, [this] { return !groups.empty() || ending; });
      if (groups.empty()) return;
      std::vector<qePcbLabel*> group = std::move(groups.front());
      groups.pop_front();
      ++busy;
      hold.unlock();
      std::exception_ptr thrown;
      try {
        Stroke(group);
      } catch (...) {
        thrown = std::current_exception();
      }
      hold.lock();
      if (thrown && !failure) failure = thrown;
      if (--busy == 0 && groups.empty()) done.notify_all();
    }
  }

  std::mutex lock;
  std::condition_variable ready;
  std::condition_variable done;
  std::deque<std::vector<qePcbLabel*>> groups;
  // Groups taken and not yet stroked.
  size_t busy = 0;
  bool ending = false;
  std::exception_ptr failure;
  std::vector<std::unique_ptr<plat::Thread>> helpers;
};

qeLabelStrokeBatch::qeLabelStrokeBatch() : m_outer(t_open) { t_open = this; }

qeLabelStrokeBatch::~qeLabelStrokeBatch() {
  try {
    Finish();
  } catch (...) {
    // Only a failure to allocate reaches here, reported where it happened;
    // a label left unstroked draws nothing, as when its stroke array could
    // not be had.
  }
  t_open = m_outer;
}

void qeLabelStrokeBatch::XHandOver() {
  if (!m_shared) {
    m_shared = std::make_unique<Shared>();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned helpers = std::min(kMaxHelpers, cores - 1);
    Shared* shared = m_shared.get();
    for (unsigned i = 0; i < helpers; ++i) {
      auto thread = std::make_unique<plat::Thread>();
      const bool started = thread->Start([shared](const plat::StopToken&) {
        std::unique_lock<std::mutex> hold(shared->lock);
        shared->Work(hold, true);
        return uint32_t{0};
      });
      // Without helpers the reading thread strokes every group in Finish.
      if (!started) break;
      m_shared->helpers.push_back(std::move(thread));
    }
  }
  {
    // The group joins the queue before it leaves the gathering list, so a
    // failure to allocate loses no label.
    const std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->groups.emplace_back();
    m_shared->groups.back().swap(m_gathering);
  }
  m_shared->ready.notify_one();
}

void qeLabelStrokeBatch::Finish() {
  if (!m_shared) {
    // Too few labels to hand over: stroked here. Taken out first, so a
    // label deleted meanwhile finds none left to wait for.
    std::vector<qePcbLabel*> group;
    group.swap(m_gathering);
    Shared::Stroke(group);
    return;
  }
  if (!m_gathering.empty()) XHandOver();
  std::unique_ptr<Shared> shared = std::move(m_shared);
  std::unique_lock<std::mutex> hold(shared->lock);
  // The reading thread strokes what waits instead of waiting idle.
  shared->Work(hold, false);
  shared->done.wait(hold, [&] { return shared->busy == 0; });
  shared->ending = true;
  hold.unlock();
  shared->ready.notify_all();
  for (const auto& helper : shared->helpers) helper->Join(-1);
  if (shared->failure) std::rethrow_exception(shared->failure);
}

bool qeLabelStrokeBatch::Defer(qePcbLabel& label) {
  qeLabelStrokeBatch* batch = t_open;
  if (batch == nullptr || !t_deferring) return false;
  try {
    if (batch->m_gathering.capacity() == 0) batch->m_gathering.reserve(kGroup);
    batch->m_gathering.push_back(&label);
    label.m_strokesPutOff = true;
    if (batch->m_gathering.size() >= kGroup) batch->XHandOver();
  } catch (const std::bad_alloc&) {
    // Stroked now; a label already gathered keeps its place.
    if (!label.m_strokesPutOff) return false;
  }
  return true;
}

void qeLabelStrokeBatch::FinishAll() {
  for (qeLabelStrokeBatch* batch = t_open; batch != nullptr; batch = batch->m_outer) batch->Finish();
}

qeLabelStrokeBatch::Deferring::Deferring() : m_outer(t_deferring) { t_deferring = true; }

qeLabelStrokeBatch::Deferring::~Deferring() { t_deferring = m_outer; }

}  // namespace qeLibrary
