// The guide generator: pads, trace ends and vias become nodes, open ends
// close first, and pad groups join along a minimum spanning tree (or, above
// 350 groups, in one greedy pass).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "library_fixtures.h"
#include "model/qeGuideGenerator.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "tests/model/fill_merge_reference.h"
#include "tests/model/guide_join_reference.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

constexpr int kLayers = 2;

// A board of two conductor layers with a through padstack; pads and vias
// are placed from it and owned by the fixture.
class GuideGenerator : public ::testing::Test {
 protected:
  GuideGenerator() {
    board.SetConductorLayers(kLayers);
    qeLibPad* pad = MakePad("Round", QE_SHAPE_CIRCLE, 1, 1);
    board.library->AddPad(pad);
    stack = MakeStack("Through", pad, {1, 4094});
    board.library->AddStack(stack);
  }
  ~GuideGenerator() override {
    for (int32_t i = 0; i < guides.GetCount(); ++i) delete guides.GetAt(i);
    for (int32_t i = 0; i < traces.GetCount(); ++i) delete traces.GetAt(i);
  }

  qeInstVia* Via(double x, double y) {
    auto* via = static_cast<qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
    board.AddChild(via);
    pads.Add(via);
    return via;
  }
  qeInstVia* Pin(double x, double y) {
    auto* via = static_cast<qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
    qeInstPin* pin = via->CreatePinCopy();
    delete via;
    board.AddChild(pin);
    pads.Add(pin);
    return pin;
  }
  qeNetTrace* Trace(std::vector<qePoint> outline, int32_t layer = 1) {
    auto* trace = new qeNetTrace();
    for (const qePoint& p : outline) trace->AddPoint(p, true);
    trace->SetLayer(layer);
    traces.Add(trace);
    return trace;
  }

  bool Run() {
    generator.SetScratch(&scratch1, &scratch2);
    return generator.Generate(kLayers, "N1", nullptr, &traces, &pads, &guides);
  }

  double TotalLength() const {
    double sum = 0;
    for (int32_t i = 0; i < guides.GetCount(); ++i) sum += guides.GetAt(i)->GetLength();
    return sum;
  }

  TestBoard board;
  qeLibStack* stack = nullptr;
  qeContainerVector<qeInstVia*> pads;
  qeContainerVector<qeNetTrace*> traces;
  qeContainerVector<qeNetSegGuide*> guides;
  qeContainerVector<qePoint> scratch1;
  qeContainerVector<qePoint> scratch2;
  qeGuideGenerator generator;
};

// Prim's algorithm on the complete graph of the points.
double MinimumSpanningTree(const std::vector<qePoint>& points) {
  const size_t n = points.size();
  std::vector<double> best(n, INFINITY);
  std::vector<bool> in(n, false);
  best[0] = 0;
  double total = 0;
  for (size_t k = 0; k < n; ++k) {
    size_t u = n;
    for (size_t i = 0; i < n; ++i)
      if (!in[i] && (u == n || best[i] < best[u])) u = i;
    in[u] = true;
    total += best[u];
    for (size_t i = 0; i < n; ++i) {
      const double d = std::hypot(points[i].x - points[u].x, points[i].y - points[u].y);
      if (!in[i] && d < best[i]) best[i] = d;
    }
  }
  return total;
}

}  // namespace

TEST_F(GuideGenerator, NothingWithoutPadsOrOutput) {
  EXPECT_FALSE(generator.Generate(kLayers, "N1", nullptr, nullptr, &pads, &guides));
  Pin(0, 0);
  EXPECT_FALSE(generator.Generate(kLayers, "N1", nullptr, nullptr, &pads, nullptr));
  EXPECT_FALSE(generator.Generate(kLayers, "N1", nullptr, nullptr, nullptr, &guides));
}

TEST_F(GuideGenerator, TwoPadsGiveOneGuideToTheFirst) {
  Pin(0, 0);
  Pin(10, 0);
  ASSERT_TRUE(Run());
  ASSERT_EQ(guides.GetCount(), 1);
  const qeNetSegGuide* g = guides.GetAt(0);
  EXPECT_DOUBLE_EQ(g->start.x, 10);
  EXPECT_DOUBLE_EQ(g->end.x, 0);
  EXPECT_DOUBLE_EQ(g->GetLength(), 10);
  EXPECT_STREQ(g->GetNetName(), "N1");
  EXPECT_EQ(g->GetLayer(), 1);
  EXPECT_EQ(g->GetStartLayer(), 1);
}

TEST_F(GuideGenerator, PadsAtOnePlaceMergeIntoOneNode) {
  Pin(5, 5);
  Pin(5, 5);
  Pin(5, 5);
  ASSERT_TRUE(Run());
  ASSERT_EQ(generator.GetNodes().size(), 1u);
  EXPECT_EQ(generator.GetNodes()[0]->count, 3);
  EXPECT_EQ(guides.GetCount(), 0);
}

TEST_F(GuideGenerator, TracesJoinPadsAndOpenEndsCloseOnTheNearestPad) {
  // A routed pair needs no guide.
  Pin(0, 0);
  Pin(10, 0);
  Trace({{0, 0}, {10, 0}});
  ASSERT_TRUE(Run());
  EXPECT_EQ(guides.GetCount(), 0);

  // A trace from A that ends in free space at E: E closes on B (A shares
  // the trace), and A and B are then one group.
  delete traces.GetAt(0);
  traces.RemoveAll();
  Trace({{0, 0}, {4, 6}});
  ASSERT_TRUE(Run());
  ASSERT_EQ(guides.GetCount(), 1);
  EXPECT_DOUBLE_EQ(guides.GetAt(0)->start.x, 4);
  EXPECT_DOUBLE_EQ(guides.GetAt(0)->end.x, 10);
}

TEST_F(GuideGenerator, ViaWithOneTraceIsAnOpenEnd) {
  Pin(0, 0);
  Via(20, 0);
  Trace({{0, 0}, {20, 0}});
  ASSERT_TRUE(Run());
  EXPECT_EQ(guides.GetCount(), 0);  // no other pad to close on
  for (const qeGuideNode* n : generator.GetNodes()) {
    if (n->x == 20) {
      EXPECT_EQ(n->count, qeGuideNode::OPEN_END);
    }
  }

  // With two traces the via behaves like a pad.
  Pin(40, 0);
  Trace({{20, 0}, {30, 0}});
  ASSERT_TRUE(Run());
  for (const qeGuideNode* n : generator.GetNodes()) {
    if (n->x == 20) {
      EXPECT_GE(n->count, 1);
    }
  }
}

TEST_F(GuideGenerator, PadGroupsFollowAMinimumSpanningTree) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> coord(-500, 500);
  for (int size : {2, 3, 17, 120, 350}) {
    SCOPED_TRACE(size);
    pads.RemoveAll();
    for (int32_t i = 0; i < guides.GetCount(); ++i) delete guides.GetAt(i);
    guides.RemoveAll();
    std::vector<qePoint> points;
    for (int i = 0; i < size; ++i) {
      points.emplace_back(coord(random), coord(random));
      Pin(points.back().x, points.back().y);
    }
    ASSERT_TRUE(Run());
    EXPECT_EQ(guides.GetCount(), size - 1);
    EXPECT_NEAR(TotalLength(), MinimumSpanningTree(points), 1e-6);
  }
}

TEST_F(GuideGenerator, AboveThreeHundredFiftyGroupsOnePassIsUsed) {
  // A, B, C: the tree joins C to B and B to A through C (100.43); the single
  // pass joins B to A and C to B (101.42). The far row joins the same way in
  // both.
  std::vector<qePoint> points{{0, 0}, {1, 100}, {2, 99}};
  for (int i = 0; i < 347; ++i) points.emplace_back(1000 + i, 0);
  for (const qePoint& p : points) Pin(p.x, p.y);
  ASSERT_TRUE(Run());  // 350 groups
  EXPECT_NEAR(TotalLength(), MinimumSpanningTree(points), 1e-6);

  for (int32_t i = 0; i < guides.GetCount(); ++i) delete guides.GetAt(i);
  guides.RemoveAll();
  points.emplace_back(2000, 0);
  Pin(2000, 0);
  ASSERT_TRUE(Run());  // 351 groups
  EXPECT_EQ(guides.GetCount(), 350);
  const double mst = MinimumSpanningTree(points);
  const double greedy = std::hypot(1, 100) + std::hypot(1, 1);
  const double tree = std::hypot(2, 99) + std::hypot(1, 1);
  EXPECT_NEAR(TotalLength() - mst, greedy - tree, 1e-6);
}

namespace {

struct JoinResult {
  std::vector<std::pair<size_t, size_t>> guides;  // node indices
  std::vector<std::pair<int32_t, int32_t>> nodes;  // count and group
  bool operator==(const JoinResult&) const = default;
};

template <class Join>
JoinResult RunJoin(const std::vector<qeGuideNode>& start, int32_t maxPairGroups, Join&& join) {
  std::vector<qeGuideNode> copy = start;
  std::vector<qeGuideNode*> nodes;
  for (qeGuideNode& n : copy) nodes.push_back(&n);
  JoinResult r;
  join(nodes, maxPairGroups, [&](qeGuideNode& from, qeGuideNode& to) {
    r.guides.emplace_back(static_cast<size_t>(&from - copy.data()), static_cast<size_t>(&to - copy.data()));
  });
  for (const qeGuideNode& n : copy) r.nodes.emplace_back(n.count, n.group);
  return r;
}

}  // namespace

TEST(GuideJoin, TheGridJoinsExactlyAsComparingEveryPair) {
  // Layouts that make the order of equally near candidates matter: pads on
  // a coarse lattice (many equal distances), several pads at one place,
  // clusters far apart, a line, open and closed ends among the pads, and
  // both ways of joining (a tree up to the group limit, one pass above).
  std::mt19937 random(75);
  const struct {
    const char* name;
    int nodes;
    int groups;
    int lattice;    // > 0: integer coordinates below it
    bool clusters;  // groups gathered around far centres
    bool line;      // all on one horizontal line
  } cases[] = {
      {"lattice, tree", 400, 30, 12, false, false},   {"lattice, one pass", 400, 200, 12, false, false},
      {"scatter, tree", 600, 60, 0, false, false},    {"scatter, one pass", 600, 400, 0, false, false},
      {"clusters, tree", 500, 40, 0, true, false},    {"clusters, one pass", 500, 300, 0, true, false},
      {"line, tree", 300, 50, 40, false, true},       {"line, one pass", 300, 250, 40, false, true},
      {"one place, tree", 50, 10, 1, false, false},   {"single pads", 200, 200, 0, false, false},
      // Nets of few pads, joined without a grid.
      {"few, lattice", 12, 5, 3, false, false},       {"few, scatter", 30, 10, 0, false, false},
      {"few, one place", 8, 4, 1, false, false},      {"few, line", 20, 6, 5, false, true},
  };
  for (const auto& c : cases) {
    for (const int32_t limit : {c.groups, c.groups - 1}) {  // at the limit: tree; above: one pass
      SCOPED_TRACE(std::string(c.name) + (limit == c.groups ? " at the limit" : " above the limit"));
      std::uniform_int_distribution<int> group(0, c.groups - 1);
      std::uniform_int_distribution<int> lattice(0, std::max(c.lattice - 1, 0));
      std::uniform_real_distribution<double> coord(-1000, 1000);
      std::uniform_real_distribution<double> spread(-20, 20);
      std::uniform_int_distribution<int> kind(0, 9);
      std::vector<qePoint> centres;
      for (int g = 0; g < c.groups; ++g) centres.emplace_back(coord(random), coord(random));
      std::vector<qeGuideNode> start(static_cast<size_t>(c.nodes));
      for (qeGuideNode& n : start) {
        n.group = group(random);
        // One node in ten is a trace end, closed or still open.
        const int k = kind(random);
        n.count = k == 0 ? qeGuideNode::CLOSED_END : k == 1 ? qeGuideNode::OPEN_END : 1 + k % 3;
        if (c.lattice > 0) {
          n.x = lattice(random);
          n.y = c.line ? 0 : lattice(random);
        } else if (c.clusters) {
          const qePoint& at = centres[static_cast<size_t>(n.group)];
          n.x = at.x + spread(random);
          n.y = at.y + spread(random);
        } else {
          n.x = coord(random);
          n.y = c.line ? 0 : coord(random);
        }
      }
      // The first pad's group is the main one; make sure there is one.
      start.front().count = 1;
      if (std::string(c.name) == "single pads")
        for (size_t i = 0; i < start.size(); ++i) start[i].group = static_cast<int32_t>(i);
      const JoinResult expected = RunJoin(start, limit, qeTest::JoinByEveryPair);
      const JoinResult got = RunJoin(start, limit, qeJoinGuidePadGroups);
      EXPECT_FALSE(expected.guides.empty());
      EXPECT_EQ(got.guides, expected.guides);
      EXPECT_EQ(got.nodes, expected.nodes);
    }
  }
}

TEST(FillMerge, LookingOnlyWhereAFillReachesJoinsExactlyAsTryingEveryNode) {
  // Random nets in which fills overlap, share nodes and chain groups: the
  // same counts, groups and via flags as the step that tries every node for
  // every shape, on lattices (places on shape edges and corners), with one
  // trace across the board, and with many fills and few groups.
  std::mt19937 random(135);
  const FillCase cases[] = {
      {"scatter", 200, 150, 40, 30, false, false},  {"lattice", 200, 150, 40, 30, true, false},
      {"one long trace", 150, 120, 30, 20, false, true}, {"many fills, few groups", 120, 80, 200, 3, true, false},
      {"few nodes", 4, 3, 6, 2, true, false},       {"no pads", 0, 40, 10, 5, false, false},
  };
  int joined = 0;
  for (const FillCase& c : cases) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      const FillNet net(c, random);
      const std::vector<MergedNode> expected = net.Merged(qeTest::MergeFillsByEveryNode);
      EXPECT_EQ(net.Merged(qeMergeGuideFills), expected);
      for (size_t i = 0; i < expected.size(); ++i) joined += expected[i].count != net.nodes[i].count;
    }
  }
  EXPECT_GT(joined, 500);  // the fills joined many nodes, not none
}
