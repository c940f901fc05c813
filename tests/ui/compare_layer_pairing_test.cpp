// Layer pairing by name: the best-prefix pass finds, for each comparison
// name, the reference name sharing the longest beginning with it, the first
// of equals in name order, by a search over the sorted names. Checked here
// against the plain walk over every pair of names on small hand-made tables
// and on random ones built to have long shared beginnings, equal names that
// differ in case and taken rows.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/qeCompareLayerPairing.h"

namespace qeTest {
namespace {

using namespace qeLibrary;

stCompareLayer Layer(uint32_t id, const std::string& name) {
  stCompareLayer l;
  l.id = id;
  l.number = id;
  l.name = name;
  l.label = name;
  return l;
}

std::string Lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The pairing as a walk over every pair of names: for each untaken
// comparison name, every open reference name in name order, keeping a
// strictly longer shared beginning.
std::vector<int32_t> WalkEveryPair(const std::vector<stCompareLayer>& reference,
                                   const std::vector<stCompareLayer>& comparison) {
  std::vector<int32_t> paired(reference.size(), -1);
  std::set<uint32_t> takenRows, takenLayers;
  std::unordered_map<std::string, size_t> firstByName;
  for (size_t c = comparison.size(); c-- > 0;) firstByName[Lowered(comparison[c].name)] = c;
  for (size_t r = 0; r < reference.size(); ++r) {
    auto hit = firstByName.find(Lowered(reference[r].name));
    if (hit == firstByName.end()) continue;
    paired[r] = static_cast<int32_t>(hit->second);
    takenRows.insert(reference[r].number);
    takenLayers.insert(comparison[hit->second].id);
  }
  std::map<std::string, size_t> refByName, cmpByName;
  for (size_t r = 0; r < reference.size(); ++r) refByName[reference[r].name] = r;
  for (size_t c = 0; c < comparison.size(); ++c) cmpByName[comparison[c].name] = c;
  std::unordered_map<std::string, std::string> bestMatch;
  for (const auto& [name, c] : cmpByName) {
    if (takenLayers.count(comparison[c].id)) continue;
    size_t best = 0;
    std::string match;
    for (const auto& [refName, r] : refByName) {
      if (takenRows.count(reference[r].number)) continue;
      const std::string a = Lowered(comparison[c].name), b = Lowered(refName);
      size_t n = 0;
      while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
      if (n > best) best = n, match = b;
    }
    if (best > 0) bestMatch[name] = match;
  }
  for (size_t c = 0; c < comparison.size(); ++c) {
    if (takenLayers.count(comparison[c].id)) continue;
    auto hit = bestMatch.find(comparison[c].name);
    if (hit == bestMatch.end()) continue;
    for (size_t r = 0; r < reference.size(); ++r)
      if (!takenRows.count(reference[r].number) && Lowered(reference[r].name) == hit->second)
        paired[r] = static_cast<int32_t>(c);
  }
  return paired;
}

TEST(CompareLayerPairing, TheLongestSharedBeginningWinsAndTheFirstNameOfEquals) {
  const std::vector<stCompareLayer> reference = {
      Layer(1, "TOP"), Layer(2, "Silk_Top"), Layer(3, "Silk_Bot"), Layer(4, "Paste"), Layer(5, "Mask_B"),
      Layer(6, "Mask_A"), Layer(7, "zzz")};
  const std::vector<stCompareLayer> comparison = {Layer(11, "top"), Layer(12, "SILK_TOP_REV2"), Layer(13, "Silk"),
                                                  Layer(14, "Mask"), Layer(15, "other")};
  const std::vector<int32_t> paired = qePairCompareLayers(reference, comparison, false);
  // TOP equals top. SILK_TOP_REV2 shares 8 letters with Silk_Top; Silk
  // shares 4 with both silk names and takes the first by name, Silk_Bot;
  // Mask takes Mask_A, first of the two by name. Nothing begins like
  // "other", and nothing is left for Paste or zzz.
  EXPECT_EQ(paired, (std::vector<int32_t>{0, 1, 2, -1, -1, 3, -1}));
  EXPECT_EQ(paired, WalkEveryPair(reference, comparison));
}

TEST(CompareLayerPairing, RandomTablesPairAsTheWalkOverEveryPairDoes) {
  std::mt19937 random(134);
  const char letters[] = "abAB_1";
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // A shared stem, then a few letters from a small alphabet, so that
    // many names share beginnings of many lengths and some are equal but
    // for their case.
    const std::string stem(random() % 3 == 0 ? 0 : random() % 40, 'x');
    auto name = [&] {
      std::string n = random() % 4 == 0 ? std::string() : stem;
      for (int k = static_cast<int>(random() % 5); k >= 0; --k) n += letters[random() % 6];
      return n;
    };
    std::vector<stCompareLayer> reference, comparison;
    const int refs = static_cast<int>(random() % 30), cmps = static_cast<int>(random() % 30);
    // Numbers repeat now and then: a row taken by an equal name takes every
    // row with its number.
    for (int i = 0; i < refs; ++i) {
      stCompareLayer l = Layer(static_cast<uint32_t>(100 + i), name());
      l.number = static_cast<uint32_t>(random() % 40);
      reference.push_back(l);
    }
    for (int i = 0; i < cmps; ++i) comparison.push_back(Layer(static_cast<uint32_t>(500 + i % 25), name()));
    EXPECT_EQ(qePairCompareLayers(reference, comparison, false), WalkEveryPair(reference, comparison));
  }
}

}  // namespace
}  // namespace qeTest
