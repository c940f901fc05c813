// Content written into an in-memory archive's room while the archive is
// read (qeArchiveString::SetFill): a stream inflated a piece at a time.
//
// The content is made in steps, one at a time, by the producer's own thread
// while it keeps ahead of the reader, and by the reader whenever it needs
// bytes not made yet and no step is under way: a reader never waits for a
// thread the machine has not run yet or has taken the processor from
// between two steps (on a busy machine, either may wait several time slices
// for one), and a producer thread that never runs leaves the reader to make
// all of the content itself. A reader that has caught up takes the next
// turn before the producer thread does. A step under way is waited for, but
// one that takes far longer than a step should (its thread kept from a
// processor in the middle of it) retires the producer thread: the reader
// makes the rest itself, and waits for no thread again.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qeLibrary {

class qeArchiveFill {
 public:
  // What a step leaves: the bytes written from the start (never fewer than
  // before), and whether nothing more comes, and then whether the content
  // is complete and sound.
  struct Progress {
    int64_t filled = 0;
    bool ended = false;
    bool whole = false;
  };
  // One step of the producer. Steps are taken one at a time, in turn, by
  // any thread; each sees what the one before left.
  using Step = std::function<Progress()>;

  explicit qeArchiveFill(Step step) : m_step(std::move(step)) {}
  qeArchiveFill(const qeArchiveFill&) = delete;
  qeArchiveFill& operator=(const qeArchiveFill&) = delete;

  // Producer thread: takes the next step, first waiting while another
  // thread takes one or a reader waits for its turn; false once the content
  // has ended or the thread is retired.
  bool StepOrWait() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_turnFree.wait(hold, [this] { return m_ended || m_retired || (!m_stepping && m_readersWaiting == 0); });
    if (m_ended || m_retired) return false;
    XStep(hold);
    return !m_ended;
  }

  // Reader: the bytes written so far.
  int64_t Filled() const { return m_filled.load(std::memory_order_acquire); }
  // Reader: until at least `bytes` are written or the content has ended,
  // takes the steps itself while no other thread is taking one; the bytes
  // written then.
  int64_t WaitFor(int64_t bytes) {
    const int64_t now = Filled();
    if (now >= bytes) return now;
    std::unique_lock<std::mutex> hold(m_lock);
    ++m_readersWaiting;
    while (!m_ended && m_filled.load(std::memory_order_relaxed) < bytes) {
      if (!m_stepping) {
        XStep(hold);
        continue;
      }
      const uint64_t step = m_steps;
      if (!m_turnFree.wait_for(hold, kStepPatience, [&] { return step != m_steps; })) {
        // The producer thread is kept from a processor mid-step: this step
        // is still waited for, but none of its after it.
        m_retired = true;
        m_turnFree.wait(hold, [&] { return step != m_steps; });
      }
    }
    if (--m_readersWaiting == 0) m_turnFree.notify_all();
    return m_filled.load(std::memory_order_relaxed);
  }
  // Reader: as WaitFor, to the content's end; whether it is whole.
  bool WaitEnd() {
    WaitFor(INT64_MAX);
    std::lock_guard<std::mutex> hold(m_lock);
    return m_whole;
  }

 private:
  // Called with the lock held, no step under way and the content not
  // ended: takes one step without the lock, then publishes what it left.
  void XStep(std::unique_lock<std::mutex>& hold) {
    m_stepping = true;
    hold.unlock();
    Progress progress;
    try {
      progress = m_step();
    } catch (...) {
      // A step that throws (memory for its scratch) ends the content cut.
      progress = {m_filled.load(std::memory_order_relaxed), true, false};
    }
    hold.lock();
    m_filled.store(progress.filled, std::memory_order_release);
    m_ended = progress.ended;
    m_whole = progress.whole;
    m_stepping = false;
    ++m_steps;
    m_turnFree.notify_all();
  }

  // A step inflates some 128 KB, well under a millisecond; one under way
  // this long has lost its processor.
  static constexpr std::chrono::milliseconds kStepPatience{3};

  const Step m_step;
  std::atomic<int64_t> m_filled{0};
  std::mutex m_lock;
  std::condition_variable m_turnFree;  // a step ended
  bool m_stepping = false;
  uint64_t m_steps = 0;        // steps ended
  int m_readersWaiting = 0;    // readers in WaitFor: they take the next turn
  bool m_retired = false;      // the producer thread takes no more steps
  bool m_ended = false;
  bool m_whole = false;
};

}  // namespace qeLibrary
