// The process heap in large pages.
//
// A board opening makes hundreds of thousands of small objects; on fresh
// memory every 4 KiB page costs a fault, and in a virtual machine those
// faults took a third of an ODB++ job's read and of the program's start.
// Backing the heap's first reach with transparent huge pages takes one fault
// per 2 MiB instead.
#pragma once

#include <cstdint>

namespace qeLibrary::plat {

// Grows the heap by `reach` bytes of address space now (nothing is touched,
// so nothing becomes resident) and asks the kernel for huge pages over it;
// the allocator keeps that reach at the heap's top from then on instead of
// giving it back, and takes blocks up to 32 MiB (pixel buffers of a screen)
// from the heap rather than from separate mappings. Call once, first thing
// in main, before any thread starts. Does nothing (false) where the heap is
// not the C library's break (a sanitizer's allocator), where the kernel has
// no transparent huge pages, or when it was already done.
bool UseLargePagesForTheHeap(int64_t reach = int64_t{256} << 20);

}  // namespace qeLibrary::plat
