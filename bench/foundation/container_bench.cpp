// Container hot paths beside their standard-library counterparts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <forward_list>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "bench/quick_pass.h"
#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

using namespace qeLibrary;

namespace {

// Runs the same work through the library's containers and the standard ones: appending to a
// vector, filling and walking lists, and inserting into and looking up in a map. Each pair shares
// its sizes, values and order, so a change to one side has to be made to the other. Lists go
// through RunLists, which takes the fill function as a parameter, while the maps draw on two key
// tables holding the same names. The containers under construction are built and destroyed inside
// the timed loop; the lookup maps are built before it.
constexpr int kValues = 1000000;

void VectorAdd_qeContainerVector(benchmark::State& state) {
  for (auto _ : state) {
    qeContainerVector<int> v;
    // Nothing is reserved on either side, so the cost of growing the storage is part of the
    // result.
    for (int i = 0; i < kValues; ++i) v.Add(i);
    benchmark::DoNotOptimize(v.GetAt(kValues - 1));
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(VectorAdd_qeContainerVector)->Unit(benchmark::kMillisecond);

void VectorAdd_stdVector(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int> v;
    for (int i = 0; i < kValues; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v[kValues - 1]);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(VectorAdd_stdVector)->Unit(benchmark::kMillisecond);

// A list of pointers filled in order, walked and emptied: one long list,
// and many short ones (a Gerber group's draws), each beside the standard
// lists doing the same.
constexpr int kListNodes = 1000000;
// 200,000 lists of 5 nodes make 1,000,000 nodes, the same total as the one long list, so the item
// rates of the two cases compare directly.
constexpr int kShortLists = 200000;
constexpr int kShortNodes = 5;

template <class Fill>
void RunLists(benchmark::State& state, int lists, int nodes, Fill fill) {
  // fill builds, walks and destroys its lists in one call and returns their sum, which keeps the
  // work from being optimised away.
  for (auto _ : state) benchmark::DoNotOptimize(fill(lists, nodes));
  state.SetItemsProcessed(state.iterations() * lists * nodes);
}

uintptr_t FillLinear(int lists, int nodes) {
  // The list objects are made in one block up front; nodes are added in the loop below.
  std::vector<qeContainerLinear<void*>> all(static_cast<size_t>(lists));
  uintptr_t sum = 0;
  for (auto& list : all)
    for (int i = 0; i < nodes; ++i) list.AddTail(reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
  for (auto& list : all)
    for (auto* n = list.GetHead(); n != nullptr; n = n->next) sum += reinterpret_cast<uintptr_t>(n->value);
  return sum;  // the lists are emptied on the way out, inside the timing
}

uintptr_t FillForwardList(int lists, int nodes) {
  std::vector<std::forward_list<void*>> all(static_cast<size_t>(lists));
  uintptr_t sum = 0;
  for (auto& list : all) {
    // forward_list has no push_back, so the position of the last node is kept by hand;
    // before_begin lets the first insertion work on an empty list.
    auto tail = list.before_begin();
    for (int i = 0; i < nodes; ++i) tail = list.insert_after(tail, reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
  }
  for (auto& list : all)
    for (void* v : list) sum += reinterpret_cast<uintptr_t>(v);
  return sum;
}

uintptr_t FillStdList(int lists, int nodes) {
  std::vector<std::list<void*>> all(static_cast<size_t>(lists));
  uintptr_t sum = 0;
  for (auto& list : all)
    for (int i = 0; i < nodes; ++i) list.push_back(reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
  for (auto& list : all)
    for (void* v : list) sum += reinterpret_cast<uintptr_t>(v);
  return sum;
}

void LongList_qeContainerLinear(benchmark::State& state) { RunLists(state, 1, kListNodes, FillLinear); }
BENCHMARK(LongList_qeContainerLinear)->Unit(benchmark::kMillisecond);
void LongList_stdForwardList(benchmark::State& state) { RunLists(state, 1, kListNodes, FillForwardList); }
BENCHMARK(LongList_stdForwardList)->Unit(benchmark::kMillisecond);
void LongList_stdList(benchmark::State& state) { RunLists(state, 1, kListNodes, FillStdList); }
BENCHMARK(LongList_stdList)->Unit(benchmark::kMillisecond);
void ShortLists_qeContainerLinear(benchmark::State& state) { RunLists(state, kShortLists, kShortNodes, FillLinear); }
BENCHMARK(ShortLists_qeContainerLinear)->Unit(benchmark::kMillisecond);
void ShortLists_stdForwardList(benchmark::State& state) { RunLists(state, kShortLists, kShortNodes, FillForwardList); }
BENCHMARK(ShortLists_stdForwardList)->Unit(benchmark::kMillisecond);
void ShortLists_stdList(benchmark::State& state) { RunLists(state, kShortLists, kShortNodes, FillStdList); }
BENCHMARK(ShortLists_stdList)->Unit(benchmark::kMillisecond);

constexpr int kKeys = 1000000;

// Net-like names in a scrambled order, so that neither map sees sorted input.
const std::vector<std::string>& StdKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    out.reserve(kKeys);
    char text[32];
    for (uint32_t i = 0; i < kKeys; ++i) {
      // 7919 shares no factor with 1,000,000, so every number from 0 to 999,999 comes up exactly
      // once and all keys differ: i = 1 gives 7919 and i = 127 gives 5713. The product is 64-bit
      // because it reaches about 7.9e9, beyond uint32_t.
      const uint32_t n = static_cast<uint32_t>((uint64_t{i} * 7919u) % kKeys);
      std::snprintf(text, sizeof text, "NET_%07u", n);
      out.emplace_back(text);
    }
    return out;
  }();
  return keys;
}

const std::vector<qeString>& QeKeys() {
  static const std::vector<qeString> keys = [] {
    std::vector<qeString> out;
    out.reserve(kKeys);
    // Converted from StdKeys in the same order, so both maps get the same names in the same
    // sequence.
    for (const std::string& k : StdKeys()) out.emplace_back(k.c_str());
    return out;
  }();
  return keys;
}

void MapInsert_qeContainerMap(benchmark::State& state) {
  // Fetched before the loop, so that building the keys on first use is not timed.
  const auto& keys = QeKeys();
  for (auto _ : state) {
    qeContainerMap<qeString, int> map;
    for (int i = 0; i < kKeys; ++i) map.SetAt(keys[i], i);
    benchmark::DoNotOptimize(map.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
// A fixed iteration count replaces the library's own search for one, and the standard map gets the
// same.
BENCHMARK(MapInsert_qeContainerMap)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

void MapInsert_stdMap(benchmark::State& state) {
  const auto& keys = StdKeys();
  for (auto _ : state) {
    std::map<std::string, int> map;
    // operator[] first creates the entry with 0 and then assigns the value; as the keys are
    // distinct, each step adds an entry.
    for (int i = 0; i < kKeys; ++i) map[keys[i]] = i;
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(MapInsert_stdMap)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

void MapLookup_qeContainerMap(benchmark::State& state) {
  const auto& keys = QeKeys();
  qeContainerMap<qeString, int> map;
  // Filled once outside the timing; the loop only reads the map, so every pass sees the same
  // contents.
  for (int i = 0; i < kKeys; ++i) map.SetAt(keys[i], i);
  for (auto _ : state) {
    int64_t sum = 0;
    // Walks the keys in the reverse of the insertion order. Every key is present, so the sum is
    // 499,999,500,000, which needs the 64-bit type.
    for (int i = kKeys - 1; i >= 0; --i) sum += map.Lookup(keys[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(MapLookup_qeContainerMap)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

void MapLookup_stdMap(benchmark::State& state) {
  const auto& keys = StdKeys();
  std::map<std::string, int> map;
  for (int i = 0; i < kKeys; ++i) map[keys[i]] = i;
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = kKeys - 1; i >= 0; --i) {
      // find rather than operator[], which would insert an entry for a missing key and change the
      // map being measured.
      auto found = map.find(keys[i]);
      sum += found != map.end() ? found->second : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(MapLookup_stdMap)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

}  // namespace
