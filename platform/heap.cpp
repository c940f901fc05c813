#include "platform/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace qeLibrary::plat {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
bool g_done = false;

}  // namespace

bool UseLargePagesForTheHeap(int64_t reach) {
  if (g_done || reach < static_cast<int64_t>(kHugePage) || reach > (int64_t{1} << 30)) return false;
  g_done = true;
  // Blocks up to the largest the allocator allows in its heap come from it.
  if (mallopt(M_MMAP_THRESHOLD, 32 << 20) == 0 || mallopt(M_TOP_PAD, static_cast<int>(reach)) == 0) return false;
  void* const failed = reinterpret_cast<void*>(intptr_t{-1});
  void* const start = sbrk(0);
  const auto before = reinterpret_cast<uintptr_t>(start);
  // One block larger than the heap's spare top makes the allocator move the
  // break by the block and the reach; the volatile keeps the compiler from
  // leaving the pair out.
  void* volatile probe = std::malloc(size_t{1} << 20);
  std::free(probe);
  const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  // A sanitizer's allocator never moves the break: nothing here is the heap.
  if (start == failed || after <= before) return false;
  const uintptr_t begin = (before + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = after & ~(kHugePage - 1);
  if (end <= begin) return false;
  return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
}

}  // namespace qeLibrary::plat
