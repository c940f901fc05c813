#include "foundation/qeMemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <system_error>

#include "foundation/qeSanitized.h"

namespace qeLibrary {

namespace {

bool IsHugeBlock(size_t bytes) { return bytes >= kHugePageBytes && bytes % kHugePageBytes == 0; }

// A mapping of its own, trimmed to start on a huge-page boundary.
char* MapHugeBlock(size_t bytes) noexcept {
  const size_t reach = bytes + kHugePageBytes;
  void* const mapped = mmap(nullptr, reach, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t first = (begin + kHugePageBytes - 1) & ~uintptr_t{kHugePageBytes - 1};
  if (first > begin) munmap(mapped, first - begin);
  if (const uintptr_t end = begin + reach; end > first + bytes)
    munmap(reinterpret_cast<void*>(first + bytes), end - (first + bytes));
  return reinterpret_cast<char*>(first);
}

}  // namespace

char* qeNewHugeBlock(size_t bytes) noexcept {
  // Whole huge pages are mapped apart from the heap. From the heap, the
  // allocator's bookkeeping beside an aligned block wrote into the 2 MB
  // pages before and after it, so the thread asking for a slot pool's spare
  // cleared those pages itself, on the reading thread, instead of the
  // spare's own thread: with the program's heap set-up, over half of the
  // reading thread's time in a packed document's first load. Sanitized
  // builds keep the heap, which their checkers see.
  if (IsHugeBlock(bytes)) {
    if constexpr (!kSanitizedBuild) return MapHugeBlock(bytes);
    return static_cast<char*>(::operator new(bytes, std::align_val_t{kHugePageBytes}, std::nothrow));
  }
  return static_cast<char*>(::operator new(bytes, std::nothrow));
}

void qeDeleteHugeBlock(char* memory, size_t bytes) noexcept {
  if (memory == nullptr) return;
  if (IsHugeBlock(bytes)) {
    if constexpr (!kSanitizedBuild) {
      munmap(memory, bytes);
      return;
    }
    ::operator delete(memory, std::align_val_t{kHugePageBytes});
  } else {
    ::operator delete(memory);
  }
}

void qePreparePages(uintptr_t begin, uintptr_t end) {
#ifdef MADV_POPULATE_WRITE
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (begin + page - 1) / page * page;
  const uintptr_t last = end / page * page;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)end;
#endif
}

void qeAdviseHugePages(uintptr_t begin, uintptr_t end) {
#ifdef MADV_HUGEPAGE
  const uintptr_t first = (begin + kHugePageBytes - 1) & ~uintptr_t{kHugePageBytes - 1};
  const uintptr_t last = end & ~uintptr_t{kHugePageBytes - 1};
  if (end > begin && last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void qePrepareHugePages(uintptr_t begin, uintptr_t end) {
  qeAdviseHugePages(begin, end);
  qePreparePages(begin, end);
}

void qeAheadThread::Stop() {
  if (!m_state) return;
  m_state->stop.store(true, std::memory_order_relaxed);
  int waiting = kWaiting;
  if (m_state->phase.compare_exchange_strong(waiting, kAbandoned))
    m_thread.detach();
  else
    m_thread.join();
  m_state.reset();
}

qePagesAhead::qePagesAhead(uintptr_t begin, uintptr_t end) {
#ifdef MADV_POPULATE_WRITE
  // Slices small enough that a stop is heard soon, large enough that a call
  // does a good deal of work; a range of a few slices is filled before a
  // thread would have started.
  constexpr uintptr_t kSlice = uintptr_t{1} << 18;
  if (end <= begin || end - begin < 4 * kSlice) return;
  // No thread: the pages come with the writes.
  m_thread.Start([begin, end](const std::atomic<bool>& stop) {
    // Slices end on page boundaries, so the page across each boundary is
    // prepared by the slice it ends.
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (uintptr_t at = begin; at < end && !stop.load(std::memory_order_relaxed);) {
      const uintptr_t next = std::min(end, (at + kSlice) / page * page);
      qePreparePages(at, next);
      at = next;
    }
  });
#else
  // Nothing to prepare pages with: they come with the writes.
  (void)begin;
  (void)end;
#endif
}

qeFreshPagesAhead::qeFreshPagesAhead(uintptr_t begin, uintptr_t end) {
  if (end <= begin) {
    m_done->store(true, std::memory_order_release);
    return;
  }
  const bool started = m_thread.Start([begin, end, done = m_done](const std::atomic<bool>& stop) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The first whole page and on; a page begun before `begin` may hold
    // someone else's bytes.
    for (uintptr_t at = (begin + page - 1) / page * page; at < end; at += page) {
      if (stop.load(std::memory_order_relaxed)) return;
      *reinterpret_cast<volatile char*>(at) = 0;
    }
    done->store(true, std::memory_order_release);
  });
  // No thread: the pages come with the filling.
  if (!started) m_done->store(true, std::memory_order_release);
}

}  // namespace qeLibrary
