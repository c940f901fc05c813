#include "model/qeLabelStrokeBatch.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <thread>

#include "model/qePcbGraphicLabel.h"
#include "platform/thread.h"

namespace qeLibrary {

namespace {

thread_local qeLabelStrokeBatch* t_open = nullptr;
thread_local bool t_deferring = false;

// Fewer labels than this are stroked on the calling thread: starting
// threads would cost more than it saves.
constexpr size_t kParallelFrom = 512;
// Labels a thread takes at a time: a label's strokes take a few
// microseconds, so the shared counter is met rarely.
constexpr size_t kChunk = 64;
// Threads at most, the calling one included, as the other side work of a
// load takes.
constexpr unsigned kMaxThreads = 4;

}  // namespace

// Each label is stroked by exactly one thread, and only the calling thread
// reads the labels again, after every helper has been joined.
void qeLabelStrokeBatch::StrokeAll(const std::vector<qePcbLabel*>& labels) {
  const size_t count = labels.size();
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t begin; (begin = next.fetch_add(kChunk, std::memory_order_relaxed)) < count;)
      for (size_t i = begin, end = std::min(count, begin + kChunk); i < end; ++i)
        labels[i]->XBuildPutOffStrokes();
  };
  const unsigned threads =
      count < kParallelFrom ? 1 : std::min(kMaxThreads, std::max(1u, std::thread::hardware_concurrency()));
  struct Helper {
    plat::Thread thread;
    std::exception_ptr failure;
  };
  std::vector<Helper> helpers(threads - 1);
  for (Helper& helper : helpers)
    helper.thread.Start([&work, &helper](const plat::StopToken&) {
      try {
        work();
      } catch (...) {
        helper.failure = std::current_exception();
      }
      return uint32_t{0};
    });
  // The calling thread takes its share, and the whole list when no helper
  // could be started; a throw here still waits for the helpers.
  std::exception_ptr failure;
  try {
    work();
  } catch (...) {
    failure = std::current_exception();
  }
  for (Helper& helper : helpers) {
    helper.thread.Join(-1);
    if (!failure) failure = helper.failure;
  }
  if (failure) std::rethrow_exception(failure);
}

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

void qeLabelStrokeBatch::Finish() {
  // Taken out first: a label deleted while these are stroked finds none
  // left to wait for.
  std::vector<qePcbLabel*> labels;
  labels.swap(m_labels);
  if (!labels.empty()) StrokeAll(labels);
}

bool qeLabelStrokeBatch::Defer(qePcbLabel& label) {
  if (t_open == nullptr || !t_deferring) return false;
  try {
    t_open->m_labels.push_back(&label);
  } catch (const std::bad_alloc&) {
    return false;
  }
  label.m_strokesPutOff = true;
  return true;
}

void qeLabelStrokeBatch::FinishAll() {
  for (qeLabelStrokeBatch* batch = t_open; batch != nullptr; batch = batch->m_outer) batch->Finish();
}

qeLabelStrokeBatch::Deferring::Deferring() : m_outer(t_deferring) { t_deferring = true; }

qeLabelStrokeBatch::Deferring::~Deferring() { t_deferring = m_outer; }

}  // namespace qeLibrary
