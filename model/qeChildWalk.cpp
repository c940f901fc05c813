#include "model/qeChildWalk.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qeLibrary {

void qeSplitAcrossThreads(int32_t count, const std::function<void(int32_t from, int32_t to)>& range) {
  qeSplitAcrossThreads(count, qeItemsPerThread, range);
}

namespace {

// What the threads of one split share. A thread started too late to find a
// range left touches nothing else, so the split may return before it runs;
// the last owner frees this.
struct SplitState {
  std::atomic<int32_t> next{0};
  std::atomic<int32_t> done{0};
  int32_t parts = 0;
  int32_t count = 0;
  const std::function<void(int32_t, int32_t)>* range = nullptr;
  std::vector<std::exception_ptr> failures;

  // Runs ranges while any is left.
  void TakeRanges() {
    for (int32_t part = next.fetch_add(1, std::memory_order_relaxed); part < parts;
         part = next.fetch_add(1, std::memory_order_relaxed)) {
      try {
        (*range)(static_cast<int32_t>(int64_t{count} * part / parts),
                 static_cast<int32_t>(int64_t{count} * (part + 1) / parts));
      } catch (...) {
        failures[static_cast<size_t>(part)] = std::current_exception();
      }
      if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) done.notify_all();
    }
  }
};

// Hands `parts` parts of [0, count) to up to `threads` threads, the
// calling one included, first come first served; returns when all are done.
void RunParts(int32_t count, int32_t parts, int32_t threads, const std::function<void(int32_t, int32_t)>& range) {
  auto state = std::make_shared<SplitState>();
  state->parts = parts;
  state->count = count;
  state->range = &range;
  state->failures.resize(static_cast<size_t>(parts));
  for (int32_t helper = 1; helper < threads; ++helper) {
    try {
      std::thread([state] { state->TakeRanges(); }).detach();
    } catch (const std::system_error&) {
      break;  // no thread to be had: the ranges left are this thread's
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  state->TakeRanges();
  // Only ranges a helper has begun are left to wait for.
  for (int32_t done = state->done.load(std::memory_order_acquire); done < parts;
       done = state->done.load(std::memory_order_acquire))
    state->done.wait(done, std::memory_order_acquire);
  for (std::exception_ptr& failure : state->failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void qeSplitAcrossThreads(int32_t count, int32_t itemsPerThread,
                          const std::function<void(int32_t from, int32_t to)>& range) {
  const int32_t pieces = count / std::max<int32_t>(itemsPerThread, 1);
  // Asking for the processors reads system files each time: a split too
  // small for a second thread (most of them: one per library part) asks
  // nothing, and the others ask once.
  static const auto processors = static_cast<int32_t>(std::thread::hardware_concurrency());
  const int32_t threads = pieces < 2 ? 1 : std::clamp<int32_t>(std::min<int32_t>(pieces, processors), 1, 4);
  if (threads == 1) {
    range(0, count);
    return;
  }
  RunParts(count, threads, threads, range);
}

void qeShareAcrossThreads(int32_t count, int32_t threads, const std::function<void(int32_t item)>& item) {
  const int32_t helpers = std::clamp<int32_t>(
      std::min({count, threads, static_cast<int32_t>(std::thread::hardware_concurrency())}), 1, 4);
  if (helpers == 1) {
    for (int32_t i = 0; i < count; ++i) item(i);
    return;
  }
  const std::function<void(int32_t, int32_t)> range = [&item](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) item(i);
  };
  RunParts(count, count, helpers, range);
}

// The side work and its outcome, shared with the thread started for it.
struct qeSideWork::Shared {
  static constexpr int kWaiting = 0, kTaken = 1, kDone = 2;
  std::function<void()> work;
  std::exception_ptr failure;
  std::atomic<int> state{kWaiting};

  // Runs the work when nobody has taken it yet.
  void Take() {
    int expected = kWaiting;
    if (!state.compare_exchange_strong(expected, kTaken, std::memory_order_acq_rel)) return;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // What the work holds goes with it, before the caller is told.
    work = nullptr;
    state.store(kDone, std::memory_order_release);
    state.notify_all();
  }
};

qeSideWork::~qeSideWork() { XSettle(); }

bool qeSideWork::Start(std::function<void()> work) {
  if (m_shared) return false;
  auto shared = std::make_shared<Shared>();
  shared->work = std::move(work);
  try {
    std::thread([shared] { shared->Take(); }).detach();
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_shared = std::move(shared);
  return true;
}

void qeSideWork::XSettle() {
  if (!m_shared) return;
  m_shared->Take();
  for (int now = m_shared->state.load(std::memory_order_acquire); now != Shared::kDone;
       now = m_shared->state.load(std::memory_order_acquire))
    m_shared->state.wait(now, std::memory_order_acquire);
}

void qeSideWork::Finish() {
  XSettle();
  std::shared_ptr<Shared> shared = std::move(m_shared);
  if (shared && shared->failure) std::rethrow_exception(std::exchange(shared->failure, nullptr));
}

}  // namespace qeLibrary
