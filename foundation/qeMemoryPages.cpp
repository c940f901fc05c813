#include "foundation/qeMemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace qeLibrary {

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

}  // namespace qeLibrary
