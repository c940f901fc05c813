// Content written into an in-memory archive's room by a producer on
// another thread (a stream inflated there) while the archive is read: the
// producer publishes how many bytes from the start it has written, and the
// reader waits at that mark (qeArchiveString::SetFill).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qeLibrary {

class qeArchiveFill {
 public:
  // Producer: the first `bytes` are written (never fewer than before).
  void Publish(int64_t bytes) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_filled.store(bytes, std::memory_order_release);
    }
    m_more.notify_all();
  }
  // Producer: nothing more comes; `whole` when the content is complete and
  // sound. Called once, last.
  void End(bool whole) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_whole = whole;
      m_ended = true;
    }
    m_more.notify_all();
  }

  // Reader: the bytes written so far.
  int64_t Filled() const { return m_filled.load(std::memory_order_acquire); }
  // Reader: waits until at least `bytes` are written or the producer has
  // ended; the bytes written then.
  int64_t WaitFor(int64_t bytes) {
    const int64_t now = Filled();
    if (now >= bytes) return now;
    std::unique_lock<std::mutex> hold(m_lock);
    m_more.wait(hold, [&] { return m_ended || m_filled.load(std::memory_order_relaxed) >= bytes; });
    return m_filled.load(std::memory_order_relaxed);
  }
  // Reader: waits for the producer's end; whether the content is whole.
  bool WaitEnd() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_more.wait(hold, [&] { return m_ended; });
    return m_whole;
  }

 private:
  std::atomic<int64_t> m_filled{0};
  std::mutex m_lock;
  std::condition_variable m_more;
  bool m_ended = false;
  bool m_whole = false;
};

}  // namespace qeLibrary
