// Gerber connection groups: which draws and regions join, per layer, and
// that a run starts clean and keeps every chain whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "geometry/qePolygon.h"
#include "model/qeGbrGroup.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"

using namespace qeLibrary;

namespace {

class GerberGroups : public ::testing::Test {
 protected:
  ~GerberGroups() override {
    qeDeleteGerberGroups(groups);
    for (int32_t i = 0; i < children.GetCount(); ++i) delete children.GetAt(i);
  }

  qeGbrLine* Draw(double x1, double y1, double x2, double y2, int32_t layer = 1) {
    auto* draw = new qeGbrLine();
    draw->start = qePoint(x1, y1);
    draw->end = qePoint(x2, y2);
    draw->SetLayer(layer);
    children.Add(draw);
    return draw;
  }

  qeGbrPolygon* Region(std::vector<qePoint> points, bool filled) {
    auto* region = new qeGbrPolygon();
    auto* outline = new qePolygon();
    for (const qePoint& p : points) outline->AddPoint(p, true);
    region->SetOutline(outline);
    region->filled = filled ? 1 : 0;
    region->SetLayer(1);
    children.Add(region);
    return region;
  }

  void Run(int layers = 2) { qeBuildGerberGroups(children, layers, groups); }

  std::vector<std::vector<qeCadPcb*>> Groups() const {
    std::vector<std::vector<qeCadPcb*>> out;
    for (auto* g = groups.GetHead(); g != nullptr; g = g->next) {
      out.emplace_back();
      for (auto* n = g->value->GetHead(); n != nullptr; n = n->next) out.back().push_back(n->value);
    }
    return out;
  }

  qeContainerVector<qeCadPcb*> children;
  qeGbrGroupList groups;
};

}  // namespace

TEST_F(GerberGroups, EndsJoinAfterRoundingToFiveDecimals) {
  qeGbrLine* a = Draw(0, 5, 10.000001, 5);
  qeGbrLine* b = Draw(10.000004, 5, 20, 5);
  qeGbrLine* c = Draw(30, 5, 40, 5);  // apart
  Run();
  auto g = Groups();
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].size() + g[1].size(), 3u);
  EXPECT_EQ(a->GetGroup(), b->GetGroup());
  EXPECT_NE(a->GetGroup(), c->GetGroup());
  EXPECT_NE(c->GetGroup(), nullptr);
}

TEST_F(GerberGroups, RegionsAndLayers) {
  qeGbrPolygon* filled = Region({{0, 0}, {5, 0}}, true);
  qeGbrPolygon* lone = Region({{0, 0}}, false);
  qeGbrPolygon* stroked = Region({{100, 0}, {105, 0}, {110, 0}}, false);
  qeGbrLine* touching = Draw(110, 0, 120, 0);
  qeGbrLine* bottom = Draw(120, 0, 130, 0, 4094);  // layer 2 of 2
  qeGbrLine* bottom2 = Draw(130, 0, 140, 0, 2);
  qeGbrLine* offBoard = Draw(140, 0, 150, 0, 7);
  Run(2);
  EXPECT_EQ(filled->GetGroup(), nullptr);
  EXPECT_EQ(lone->GetGroup(), nullptr);
  EXPECT_EQ(offBoard->GetGroup(), nullptr);
  EXPECT_EQ(stroked->GetGroup(), touching->GetGroup());
  EXPECT_EQ(bottom->GetGroup(), bottom2->GetGroup());
  EXPECT_NE(bottom->GetGroup(), touching->GetGroup());  // another layer
  EXPECT_EQ(Groups().size(), 2u);
}

TEST_F(GerberGroups, LongChainIsOneGroupWithEveryDrawOnce) {
  // Child order along the chain, and shuffled so the walk meets the chain
  // from the middle.
  for (int i = 0; i < 150; ++i) Draw(i, 0, i + 1, 0);
  for (int i = 300; i > 150; --i) Draw(i, 0, i - 1, 0);
  Run(1);
  auto g = Groups();
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].size(), 300u);
  std::vector<qeCadPcb*> sorted = g[0];
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(GerberGroups, ClosedLoopAndSecondRunStartClean) {
  qeGbrLine* a = Draw(0, 0, 10, 0);
  qeGbrLine* b = Draw(10, 0, 10, 10);
  Draw(10, 10, 0, 0);
  qeGbrLine* self = Draw(50, 50, 50, 50);  // both ends at one point
  Run(1);
  ASSERT_EQ(Groups().size(), 2u);
  EXPECT_EQ(Groups()[0].size(), 3u);
  EXPECT_EQ(Groups()[1].size(), 1u);

  b->start = qePoint(11, 0);  // break the loop at one joint
  Run(1);
  EXPECT_EQ(Groups().size(), 2u);  // the first run's groups are gone
  EXPECT_EQ(Groups()[0].size(), 3u);
  EXPECT_EQ(a->GetGroup(), b->GetGroup());
  EXPECT_EQ(self->GetGroup(), Groups()[1].empty() ? nullptr : groups.GetTail()->value);

  qeBuildGerberGroups(children, 0, groups);  // no layers: nothing changes
  EXPECT_EQ(Groups().size(), 2u);
}

// Many draws sharing ends on a small grid, on two layers: every group is
// exactly one connected set of draws of one layer, found independently by
// joining draws that share an end.
TEST_F(GerberGroups, GroupsAreTheConnectedSetsOfARandomNet) {
  uint32_t seed = 12345;
  const auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  for (int i = 0; i < 3000; ++i) Draw(next(60), next(60), next(60), next(60), 1 + next(2));
  Run();

  // Independent answer: union-find over draws joined at shared ends.
  const int32_t n = children.GetCount();
  std::vector<int32_t> parent(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) parent[static_cast<size_t>(i)] = i;
  const auto find = [&parent](int32_t i) {
    while (parent[static_cast<size_t>(i)] != i)
      i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    return i;
  };
  std::map<std::tuple<int32_t, double, double>, int32_t> firstAt;
  for (int32_t i = 0; i < n; ++i) {
    const auto* d = static_cast<const qeGbrLine*>(children.GetAt(i));
    for (const qePoint& p : {d->start, d->end}) {
      const auto key = std::make_tuple(d->GetLayer(), p.x, p.y);
      const auto [it, fresh] = firstAt.emplace(key, i);
      if (!fresh) parent[static_cast<size_t>(find(i))] = find(it->second);
    }
  }
  std::set<int32_t> components;
  for (int32_t i = 0; i < n; ++i) components.insert(find(i));

  const auto found = Groups();
  EXPECT_EQ(found.size(), components.size());
  std::set<int32_t> seenRoots;
  size_t members = 0;
  for (const auto& group : found) {
    ASSERT_FALSE(group.empty());
    int32_t index = -1;
    for (int32_t i = 0; i < n && index < 0; ++i)
      if (children.GetAt(i) == group.front()) index = i;
    const int32_t root = find(index);
    EXPECT_TRUE(seenRoots.insert(root).second) << "two groups for one connected set";
    for (qeCadPcb* object : group) {
      int32_t j = -1;
      for (int32_t i = 0; i < n && j < 0; ++i)
        if (children.GetAt(i) == object) j = i;
      EXPECT_EQ(find(j), root);
    }
    members += group.size();
  }
  EXPECT_EQ(members, static_cast<size_t>(n));
}

// A layer whose points span a few units and one whose points span two
// billion (its draw from corner to corner) are sorted by different means:
// both list the same groups with the same members in the same order, the
// wide layer's corner draw first, since its first end is the lowest point.
// Negative coordinates, ties of many ends at one point and draws whose two
// ends meet are among them.
TEST_F(GerberGroups, NarrowAndWideLayersGroupInTheSameOrder) {
  uint32_t seed = 777;
  const auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  for (int i = 0; i < 2000; ++i) {
    const double x1 = next(40) - 20, y1 = (next(40) - 20) * 0.5;
    if (next(10) == 0)
      Draw(x1, y1, x1, y1);
    else
      Draw(x1, y1, next(40) - 20, (next(40) - 20) * 0.5);
  }
  Run(1);
  const auto narrow = Groups();
  ASSERT_GT(narrow.size(), 1u);

  qeGbrLine* corner = Draw(-1e9, -1e9, 1e9, 1e9);
  Run(1);
  const auto wide = Groups();
  ASSERT_EQ(wide.size(), narrow.size() + 1);
  EXPECT_EQ(wide.front(), std::vector<qeCadPcb*>{corner});
  EXPECT_TRUE(std::equal(narrow.begin(), narrow.end(), wide.begin() + 1));
}

// A group's members lie in blocks: nodes handed out must stay where they
// are while the group grows past its reserved room and block after block,
// and copies hold the same members in the same order.
TEST(GerberGroupList, NodesStayPutAsTheGroupGrowsAndCopiesKeepTheOrder) {
  std::vector<qeGbrLine> lines(100);
  for (const int32_t reserved : {0, 1, 3, 100}) {
    SCOPED_TRACE(reserved);
    qeGbrGroup group;
    group.Reserve(reserved);
    std::vector<const qeGbrGroup::Node*> nodes;
    for (qeGbrLine& line : lines) nodes.push_back(group.AddTail(&line));
    ASSERT_EQ(group.GetCount(), 100);
    size_t i = 0;
    for (const qeGbrGroup::Node* n = group.GetHead(); n != nullptr; n = n->next, ++i) {
      ASSERT_LT(i, nodes.size());
      EXPECT_EQ(n, nodes[i]);
      EXPECT_EQ(n->value, &lines[i]);
    }
    EXPECT_EQ(i, lines.size());
    EXPECT_EQ(group.GetTail(), nodes.back());

    qeGbrGroup copy(group);
    qeGbrGroup assigned;
    assigned.AddTail(&lines[7]);
    assigned = group;
    for (const qeGbrGroup* other : {&copy, &assigned}) {
      ASSERT_EQ(other->GetCount(), 100);
      i = 0;
      for (const qeGbrGroup::Node* n = other->GetHead(); n != nullptr; n = n->next) EXPECT_EQ(n->value, &lines[i++]);
      EXPECT_EQ(other->GetTail()->value, &lines.back());
    }
    group.RemoveAll();
    EXPECT_EQ(group.GetCount(), 0);
    EXPECT_EQ(group.GetHead(), nullptr);
    EXPECT_NE(group.AddTail(&lines[0]), nullptr);
    EXPECT_EQ(group.GetHead(), group.GetTail());
  }
}
