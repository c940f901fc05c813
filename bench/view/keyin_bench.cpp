// The key-in box's argument clean-up on a pasted line of a million blanks
// between two numbers ("setgr" then the blanks, "10", the blanks, "20"), as
// Enter runs it on the user-interface thread. Before (the peer, kept here as
// it was): trim, then erase one surplus blank at a time, each erase
// searching the line again from its start for two blanks; after: the words
// between the blanks in one pass (qeKeyInDlg, which also records the grid).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/window.h"
#include "view/qeKeyInDlg.h"
#include "view/qeQuietViewFrame.h"

namespace {

using namespace qeLibrary;

std::string Line(int64_t blanks) {
  const std::string run(static_cast<size_t>(blanks), ' ');
  return "setgr" + run + "10" + run + "20";
}

std::vector<std::string> SplitBefore(const std::string& argument) {
  const size_t first = argument.find_first_not_of(' ');
  std::string text =
      first == std::string::npos ? std::string() : argument.substr(first, argument.find_last_not_of(' ') - first + 1);
  for (size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const size_t blank = text.find(' ', start);
    words.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  return words;
}

void BM_KeyInBlanksBefore(benchmark::State& state) {
  const std::string line = Line(state.range(0));
  size_t words = 0;
  for (auto _ : state) words = SplitBefore(line.substr(5)).size();
  state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_KeyInBlanksBefore)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KeyInBlanksAfter(benchmark::State& state) {
  plat::SetUiThread();
  qeQuietViewFrame frame;
  qeKeyInDlg box(&frame);
  box.Create();
  const std::string line = Line(state.range(0));
  for (auto _ : state) box.ParseCommand(line, line);
  state.counters["words"] = static_cast<double>(box.GetWords().size());
}
BENCHMARK(BM_KeyInBlanksAfter)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
