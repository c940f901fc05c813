// qePreparePages: asks the system for the pages of a range of memory that
// is about to be written, in one call instead of a page fault each.
#pragma once

#include <cstdint>

namespace qeLibrary {

// The whole pages inside [begin, end) are made present and writable now.
// Only a hint: the bytes are not changed, and where the system cannot do it
// the pages come with the first writes as before. For memory a caller is
// sure to fill soon (a fresh block of slots, the heap's new end while a
// reader makes millions of objects), where the faults one by one cost more
// than the work that writes the bytes.
void qePreparePages(uintptr_t begin, uintptr_t end);

}  // namespace qeLibrary
