// bench_view's rows run in a process set up as the norvane program sets
// itself up: the heap in large pages, first thing, before any thread. A
// document's load makes hundreds of thousands of small objects, and on a
// heap of 4 KiB pages their faults are a part of the load the program does
// not pay. The peer rows are not changed by it: their buffers are made and
// filled before their timing starts.
#include <benchmark/benchmark.h>

#include "platform/heap.h"

int main(int argc, char** argv) {
  qeLibrary::plat::UseLargePagesForTheHeap();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
