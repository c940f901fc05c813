// Tokenizing a generated keyword file of about 50 MB into a tree: bytes per
// second, nodes per second and the process's peak resident memory, beside
// libsexp parsing the same text (no ";" comments, which libsexp does not
// know). Run each benchmark alone (--benchmark_filter) for its own peak.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/quick_pass.h"
#include "formats/zuken/qeZukenTokenizer.h"

#ifdef NORVANE_HAVE_SEXP
extern "C" {
#include <sexp.h>
}
#endif

using namespace qeLibrary;

namespace {

// Builds one large keyword text once and times parsers over it. Text() makes the text on first use
// and keeps it for the whole process, so both benchmarks read identical bytes and neither times
// the building. Each pass makes a new tree, and its destruction falls inside the timing. Node
// counts come from the tree itself on one side and from CountSexp on the other, and the rates are
// worked out after the loop.
constexpr size_t kTarget = 50u << 20;

// A board layout of wires, surfaces and vias, as a pcf file holds it.
const std::string& Text() {
  // A function-local static, so the lambda runs on the first call and later calls return the same
  // string.
  static const std::string text = [] {
    std::string t;
    // The loop stops only after the size has passed the target, so the extra 4096 bytes leave room
    // for the last record and the closing brackets without a reallocation.
    t.reserve(kTarget + 4096);
    t += "(pcf\n (header (unit MM) (version 8))\n (boardLayout\n";
    for (int i = 0; t.size() < kTarget; ++i) {
      // The coordinates repeat with different periods: i = 1001 gives x = "4.1" and y = "388.25".
      const std::string x = std::to_string(i % 997) + "." + std::to_string(i % 10);
      const std::string y = std::to_string(i % 613) + ".25";
      switch (i % 4) {
        case 0:
          t += "  (wire (layer (conductive 2)) (net \"NET " + std::to_string(i % 3000) +
               "\") (geometry (line (vertex (pt " + x + " " + y + " (width 0.2)) (pt " + y + " " + x +
               ") (pt " + x + " " + x + ")))))\n";
          break;
        case 1:
          t += "  (surface (layer (systemLayer (type SYMBOLMARK))) (geometry (surface (outlineWidth 0)"
               " (vertex (pt 0 0) (pt " + x + " 0) (arc CW (begin (pt " + x + " 0)) (center 0 1) (end (pt " + x +
               " 2)) (r 1)) (pt 0 2)))))\n";
          break;
        case 2:
          t += "  (via (padstackRef VIA-" + std::to_string(i % 7) + ") (pt " + x + " " + y +
               ") (fromTo 1 4) (property KIND \"thermal via\"))\n";
          break;
        default:
          t += "  (text (layer (footLayer SILK)) (str \"R" + std::to_string(i) + "\\ A\") (pt " + x + " " + y +
               ") (height 1.2) (angle 90))\n";
          break;
      }
    }
    t += " )\n)\n";
    return t;
  }();
  return text;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kilobytes on Linux, hence the division. It is the highest value since the
  // process started, so it never falls between benchmarks.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ZukenTokenize(benchmark::State& state) {
  const std::string& text = Text();
  int64_t nodes = 0;
  for (auto _ : state) {
    qeZukenTree tree;
    qeZukenTokenizer tokenizer;
    if (!tokenizer.Tokenize(text, QE_ZUKEN_PCF, tree, {}, nullptr)) state.SkipWithError("damaged text");
    nodes = tree.GetNodeCount();
    benchmark::DoNotOptimize(tree.GetRoot());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["nodes_per_s"] =
      benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ZukenTokenize)->Unit(benchmark::kMillisecond)->MinTime(qeBench::Seconds(2.0));

#ifdef NORVANE_HAVE_SEXP
int64_t CountSexp(const sexp_t* node) {
  // Iterative: an explicit stack, as deep nesting would overflow recursion.
  int64_t count = 0;
  // Each entry is the head of a sibling chain; the inner loop follows next and pushes only child
  // lists, so the stack grows with lists still waiting, not with atoms.
  std::vector<const sexp_t*> stack{node};
  while (!stack.empty()) {
    const sexp_t* s = stack.back();
    stack.pop_back();
    for (; s != nullptr; s = s->next) {
      ++count;
      if (s->ty == SEXP_LIST && s->list != nullptr) stack.push_back(s->list);
    }
  }
  return count;
}

void BM_LibsexpParse(benchmark::State& state) {
  const std::string& text = Text();
  // parse_sexp takes a non-const char pointer, so it gets a copy of the shared text; the length is
  // passed because the copy has no terminating zero.
  std::vector<char> buffer(text.begin(), text.end());
  int64_t nodes = 0;
  for (auto _ : state) {
    sexp_t* tree = parse_sexp(buffer.data(), buffer.size());
    if (tree == nullptr) {
      state.SkipWithError("libsexp refused the text");
      break;
    }
    // Counting walks the whole tree and is no part of parsing, so the clock stops for it; freeing
    // the tree is timed, as it is for the tokenizer.
    state.PauseTiming();
    nodes = CountSexp(tree);
    state.ResumeTiming();
    destroy_sexp(tree);
  }
  // Releases the memory libsexp keeps for reuse between calls; it runs after the loop, also when a
  // refused text has ended it early.
  sexp_cleanup();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["nodes_per_s"] =
      benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_LibsexpParse)->Unit(benchmark::kMillisecond)->MinTime(qeBench::Seconds(2.0));
#endif

}  // namespace
