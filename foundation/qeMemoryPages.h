// qePreparePages: asks the system for the pages of a range of memory that
// is about to be written, in one call instead of a page fault each.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace qeLibrary {

// The size of a huge page on the machines the program runs on (x86-64 and
// arm64 with 4 kB pages): memory meant to be huge pages is aligned to it
// and taken in whole steps of it.
inline constexpr size_t kHugePageBytes = size_t{1} << 21;

// Memory of `bytes` for a buffer meant to be huge pages: a whole number of
// huge pages is a mapping of its own on a huge-page boundary (the heap in
// sanitized builds), so that all of it can be huge pages and nothing else
// writes into its pages; any other size is plain heap memory, aligned
// enough for any object. Null when memory runs out. Freed by
// qeDeleteHugeBlock with the same size, which tells the two apart; a
// mapping's pages go back to the system at once.
char* qeNewHugeBlock(size_t bytes) noexcept;
void qeDeleteHugeBlock(char* memory, size_t bytes) noexcept;

// The whole pages inside [begin, end) are made present and writable now.
// Only a hint: the bytes are not changed, and where the system cannot do it
// the pages come with the first writes as before. For memory a caller is
// sure to fill soon (a fresh block of slots, the heap's new end while a
// reader makes millions of objects), where the faults one by one cost more
// than the work that writes the bytes.
void qePreparePages(uintptr_t begin, uintptr_t end);

// As qePreparePages, for a large fresh buffer about to be written whole (a
// document's inflated archive): the whole 2 MB blocks inside [begin, end)
// are first asked to be huge pages, so each comes with one fault and one
// clearing of 2 MB instead of 512 of each, and the buffer takes far fewer
// entries of the address cache while it is read. Only a hint: the bytes
// are not changed, and where huge pages are not granted the range is
// prepared page by page. Memory outside the range is not advised.
void qePrepareHugePages(uintptr_t begin, uintptr_t end);

// Only the first half of qePrepareHugePages: the whole 2 MB blocks inside
// [begin, end) are asked to be huge pages when they are first written,
// with no page made present now. For fresh memory whose pages another
// thread makes present (qePagesAhead, qeFreshPagesAhead): each 2 MB then
// costs that thread one fault, and the filler, walking the objects later,
// one entry of the address cache. The bytes are not changed.
void qeAdviseHugePages(uintptr_t begin, uintptr_t end);

// The thread of a helper below, which its owner stops when done with the
// range. A thread the machine has not run yet by then is not waited for:
// the owner takes its turn from it, and it ends without touching the range
// when it runs (its state is shared, so it may outlive the owner). One that
// has begun is asked to stop and waited for.
class qeAheadThread {
 public:
  // Runs `work(stop)` on a thread of its own unless stopped first; false
  // where no thread can be had.
  template <class Work>
  bool Start(Work work) {
    try {
      m_state = std::make_shared<State>();
      m_thread = std::thread([state = m_state, work] {
        int waiting = kWaiting;
        if (state->phase.compare_exchange_strong(waiting, kRunning)) work(state->stop);
      });
      return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
      // Starting a thread allocates too.
    }
    m_state.reset();
    return false;
  }
  // After this, the work does not touch the range; waits only for a thread
  // that has begun.
  void Stop();
  ~qeAheadThread() { Stop(); }

 private:
  enum { kWaiting, kRunning, kAbandoned };
  struct State {
    std::atomic<int> phase{kWaiting};
    std::atomic<bool> stop{false};
  };
  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

// Prepares the pages of [begin, end) on a thread of its own, a slice at a
// time from the front, while the caller fills the range from the front: the
// system's work of providing the pages runs beside the filling instead of
// inside it. Stops when destroyed; whatever it has not reached by then
// comes with the first writes as before, as all of it does when no thread
// can be had. A range of under a megabyte is left to the writes: it is
// filled before a thread would have started. The bytes are never changed.
class qePagesAhead {
 public:
  qePagesAhead(uintptr_t begin, uintptr_t end);
  qePagesAhead(const qePagesAhead&) = delete;
  qePagesAhead& operator=(const qePagesAhead&) = delete;
  ~qePagesAhead() = default;

 private:
  qeAheadThread m_thread;
};

// Makes the pages of a fresh range present on a thread of its own, by
// writing a zero into each one, while nothing else uses the range: only
// once it is destroyed (the thread stopped and joined) may the range be
// handed out. Unlike qePagesAhead it takes page faults, which the system
// serves without its lock on the whole address space, so a thread growing
// the heap or mapping memory meanwhile is not held up. For a block that
// will be filled after the one being filled now.
class qeFreshPagesAhead {
 public:
  qeFreshPagesAhead(uintptr_t begin, uintptr_t end);
  qeFreshPagesAhead(const qeFreshPagesAhead&) = delete;
  qeFreshPagesAhead& operator=(const qeFreshPagesAhead&) = delete;
  ~qeFreshPagesAhead() = default;

  // Every page is present (or no thread could be had): destroying it now
  // waits for nothing.
  bool IsDone() const { return m_done->load(std::memory_order_acquire); }

 private:
  // Shared with the thread, which may set it after its owner is gone.
  std::shared_ptr<std::atomic<bool>> m_done = std::make_shared<std::atomic<bool>>(false);
  qeAheadThread m_thread;
};

}  // namespace qeLibrary
