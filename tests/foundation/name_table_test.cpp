// The flat name table: exact names, first or last value kept as asked,
// removed names that later probes pass over, and growth that keeps every
// name, checked against a std::map driven by the same steps.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qeNameTable.h"

using namespace qeLibrary;

namespace {

int gValues[64];
int* V(int i) { return &gValues[i]; }

}  // namespace

TEST(NameTable, ExactNamesFirstOrLastValueAndRemoval) {
  qeNameTable<int*> t;
  EXPECT_EQ(t.Find("A"), nullptr);  // empty table
  EXPECT_TRUE(t.Set("A", V(1)));
  EXPECT_TRUE(t.Set("a", V(2)));
  EXPECT_TRUE(t.Set("", V(3)));
  EXPECT_TRUE(t.Set("A1", V(4)));
  EXPECT_TRUE(t.SetIfAbsent("A", V(5)));  // taken: stays 1
  EXPECT_TRUE(t.Set("a", V(6)));          // replaced
  EXPECT_TRUE(t.SetIfAbsent("B", V(7)));
  const std::string withNul("A\0B", 3);
  EXPECT_TRUE(t.Set(withNul, V(8)));
  const struct {
    std::string name;
    int* value;
  } cases[] = {{"A", V(1)}, {"a", V(6)}, {"", V(3)}, {"A1", V(4)}, {"B", V(7)},
               {withNul, V(8)}, {"A ", nullptr}, {"AB", nullptr}, {"b", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.Find(c.name), c.value);
  }
  EXPECT_EQ(t.GetCount(), 6u);

  t.Remove("A");
  t.Remove("missing");
  EXPECT_EQ(t.Find("A"), nullptr);
  EXPECT_EQ(t.Find("A1"), V(4));
  EXPECT_EQ(t.GetCount(), 5u);
  EXPECT_TRUE(t.SetIfAbsent("A", V(9)));  // a removed name is free again
  EXPECT_EQ(t.Find("A"), V(9));
  EXPECT_TRUE(t.Set("B", nullptr));  // a null value removes
  EXPECT_EQ(t.Find("B"), nullptr);
  EXPECT_EQ(t.GetCount(), 5u);

  std::vector<std::pair<std::string, int*>> seen;
  t.ForEach([&](std::string_view name, int* value) { seen.emplace_back(std::string(name), value); });
  const std::vector<std::pair<std::string, int*>> order = {
      {"A", V(9)}, {"a", V(6)}, {"", V(3)}, {"A1", V(4)}, {withNul, V(8)}};
  EXPECT_EQ(seen, order);

  t.Clear();
  EXPECT_EQ(t.GetCount(), 0u);
  EXPECT_EQ(t.Find("a"), nullptr);
}

// Many names set, replaced and removed at random through several growths:
// the table answers every name as an ordered map given the same steps.
TEST(NameTable, AgreesWithAnOrderedMapThroughGrowthAndRemovals) {
  for (const bool reserved : {false, true}) {
    SCOPED_TRACE(reserved ? "reserved" : "grown");
    qeNameTable<int*> t;
    if (reserved) {
      ASSERT_TRUE(t.Reserve(3000));
    }
    std::map<std::string, int*> expected;
    std::mt19937 rng(7);
    const auto name = [&] { return "N" + std::to_string(rng() % 4000); };
    for (int step = 0; step < 20000; ++step) {
      const std::string n = name();
      int* value = V(static_cast<int>(rng() % 63) + 1);
      switch (rng() % 4) {
        case 0:
          t.Set(n, value);
          expected[n] = value;
          break;
        case 1:
          t.SetIfAbsent(n, value);
          expected.emplace(n, value);
          break;
        case 2:
          t.Remove(n);
          expected.erase(n);
          break;
        default:
          break;
      }
    }
    EXPECT_EQ(t.GetCount(), expected.size());
    for (int i = 0; i < 4000; ++i) {
      const std::string n = "N" + std::to_string(i);
      const auto it = expected.find(n);
      ASSERT_EQ(t.Find(n), it != expected.end() ? it->second : nullptr) << n;
    }
    size_t visited = 0;
    t.ForEach([&](std::string_view n, int* value) {
      ++visited;
      EXPECT_EQ(expected.at(std::string(n)), value);
    });
    EXPECT_EQ(visited, expected.size());
  }
}
