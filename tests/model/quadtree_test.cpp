// The quadtree spatial index: child selection, splits and queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "model/qeContainerQuad.h"

using namespace qeLibrary;

namespace {

struct Item {
  explicit Item(const qeRect& r) : box(r) {}
  const qeRect& GetBoundBox() const { return box; }
  qeRect box;
};

using Quad = qeContainerQuad<Item>;
using Node = qeNodeQuad<Item>;

std::vector<Item*> Find(const Quad& quad, const qeRect& q, int32_t mode,
                       qeContainerVector<Item*>& results) {
  int32_t count = 0;
  EXPECT_TRUE(quad.Query(q, &results, count, mode));
  std::vector<Item*> found;
  for (int32_t i = 0; i < count; ++i) found.push_back(results.GetAt(i));
  return found;
}

}  // namespace

TEST(QuadTree, ChildIndexOfRectangles) {
  Node square(qeRect(0, 0, 100, 100), nullptr, 0);
  const struct {
    qeRect r;
    int index;
  } cases[] = {
      {qeRect(50, 10, 60, 20), -1},        // starts on the middle line
      {qeRect(50.00001, 10, 60, 20), 3},   // just above it
      {qeRect(40, 60, 50, 70), 1},         // ends on the middle line: low
      {qeRect(60, 60, 70, 70), 0},
      {qeRect(10, 10, 20, 20), 2},
      {qeRect(40, 40, 60, 60), -1},        // crosses both lines
      {qeRect(0, 10, 20, 20), -1},         // on the node's edge: not inside
      {qeRect(90, 90, 100, 100), 0},       // up to the far edge
      {qeRect(90, 90, 101, 100), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r.x1 << "," << c.r.y1 << "-" << c.r.x2 << "," << c.r.y2);
    EXPECT_EQ(square.GetChildIndex(c.r), c.index);
  }
  Node wide(qeRect(0, 0, 300, 100), nullptr, 0);
  EXPECT_EQ(wide.GetChildIndex(qeRect(10, 10, 20, 20)), 1);
  EXPECT_EQ(wide.GetChildIndex(qeRect(200, 10, 210, 20)), 0);
  Node tall(qeRect(0, 0, 100, 300), nullptr, 0);
  EXPECT_EQ(tall.GetChildIndex(qeRect(10, 200, 20, 210)), 0);
}

TEST(QuadTree, LeafSplitsAtCapacityAndKeepsOrder) {
  Quad quad;
  quad.SetRoot(qeRect(0, 0, 300, 100));  // wide: splits along x only
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < Quad::kLeafCapacity; ++i) {
    items.push_back(std::make_unique<Item>(qeRect(10 + i, 10, 11 + i, 11)));
    quad.Insert(items.back().get());
  }
  items.push_back(std::make_unique<Item>(qeRect(140, 10, 160, 20)));  // crosses the middle
  EXPECT_TRUE(quad.GetRoot()->IsLeaf());
  EXPECT_EQ(quad.GetRoot()->GetCount(), Quad::kLeafCapacity);
  quad.Insert(items.back().get());

  Node* root = quad.GetRoot();
  ASSERT_FALSE(root->IsLeaf());
  ASSERT_NE(root->GetChild(1), nullptr);
  EXPECT_EQ(root->GetChild(2), nullptr);
  EXPECT_EQ(root->GetChild(1)->x2, 150);
  EXPECT_EQ(root->GetChild(1)->GetDepth(), 1);
  EXPECT_EQ(root->GetChild(1)->GetParent(), root);
  EXPECT_EQ(root->GetCount(), 1);
  EXPECT_EQ(root->GetHead()->value, items.back().get());
  // moved down in the order they had: the latest first
  ASSERT_EQ(root->GetChild(1)->GetCount(), Quad::kLeafCapacity);
  EXPECT_EQ(root->GetChild(1)->GetHead()->value, items[Quad::kLeafCapacity - 1].get());
  EXPECT_EQ(root->GetChild(1)->GetTail()->value, items[0].get());
}

TEST(QuadTree, SplitsStopAtTheMaximumDepth) {
  Quad quad;
  quad.SetLeafCapacity(2);
  quad.SetRoot(qeRect(0, 0, 64, 64));
  Item a(qeRect(1, 1, 2, 2)), b(qeRect(1, 1, 2, 2)), c(qeRect(1, 1, 2, 2));
  for (Item* item : {&a, &b, &c}) quad.Insert(item);
  Node* node = quad.GetRoot();
  while (!node->IsLeaf()) node = node->GetChild(2);
  EXPECT_EQ(node->GetDepth(), Quad::kMaxDepth);
  EXPECT_EQ(node->x2, 2);
  EXPECT_EQ(node->y2, 2);
  EXPECT_EQ(node->GetCount(), 3);
  // more items still fit in the deepest leaf
  Item d(qeRect(1, 1, 2, 2));
  quad.Insert(&d);
  EXPECT_EQ(node->GetCount(), 4);
  EXPECT_TRUE(node->IsLeaf());
}

TEST(QuadTree, OverlapAndInsideQueries) {
  Quad quad;
  quad.SetLeafCapacity(2);
  quad.SetRoot(qeRect(0, 0, 100, 100));
  Item low(qeRect(10, 10, 20, 20)), high(qeRect(70, 70, 80, 80)), mid(qeRect(40, 40, 60, 60)),
      outside(qeRect(150, 150, 160, 160)), edge(qeRect(20, 10, 30, 20));
  for (Item* item : {&low, &high, &mid, &outside, &edge}) quad.Insert(item);
  qeContainerVector<Item*> results;

  // touching counts for overlap, not for inside
  EXPECT_EQ(Find(quad, qeRect(20, 20, 25, 25), QE_QUAD_OVERLAP, results),
            (std::vector<Item*>{&edge, &low}));
  EXPECT_EQ(Find(quad, qeRect(10, 10, 20, 20), QE_QUAD_INSIDE, results), std::vector<Item*>{});
  EXPECT_EQ(Find(quad, qeRect(9, 9, 21, 21), QE_QUAD_INSIDE, results), std::vector<Item*>{&low});
  EXPECT_EQ(Find(quad, qeRect(0, 0, 200, 200), QE_QUAD_INSIDE, results).size(), 5u);
  EXPECT_EQ(Find(quad, qeRect(155, 155, 156, 156), QE_QUAD_OVERLAP, results),
            std::vector<Item*>{&outside});
  EXPECT_EQ(Find(quad, qeRect(0, 0, 200, 200), 7, results), std::vector<Item*>{});

  // A result vector from an earlier query is overwritten, not shrunk.
  results.RemoveAll();
  Find(quad, qeRect(0, 0, 200, 200), QE_QUAD_OVERLAP, results);
  const int32_t grown = results.GetCount();
  int32_t count = 0;
  quad.Query(qeRect(75, 75, 76, 76), &results, count, QE_QUAD_OVERLAP);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(results.GetAt(0), &high);
  EXPECT_EQ(results.GetCount(), grown);
  EXPECT_FALSE(quad.Query(qeRect(0, 0, 1, 1), nullptr, count, QE_QUAD_OVERLAP));
}

TEST(QuadTree, RemoveAllAndRootlessTree) {
  Quad quad;
  Item item(qeRect(1, 1, 2, 2));
  EXPECT_FALSE(quad.Insert(&item));
  quad.RemoveAll();
  EXPECT_EQ(quad.GetRoot(), nullptr);
  quad.SetRoot(qeRect(0, 0, 10, 10));
  EXPECT_TRUE(quad.Insert(&item));
  quad.RemoveAll();
  EXPECT_EQ(quad.GetRoot(), nullptr);
  qeContainerVector<Item*> results;
  EXPECT_TRUE(Find(quad, qeRect(0, 0, 10, 10), QE_QUAD_OVERLAP, results).empty());
}

// Removing an item takes it out of whichever node holds it (a leaf below a
// split, or the root for an item across the middle): a query of the whole
// tree then gives the others in the order it gave them before, and a second
// removal finds nothing.
TEST(QuadTree, RemoveKeepsTheOthersInOrder) {
  Quad quad;
  quad.SetLeafCapacity(3);
  quad.SetRoot(qeRect(0, 0, 100, 100));
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 6; ++i) {
    items.push_back(std::make_unique<Item>(qeRect(10 + i, 10 + i, 11 + i, 11 + i)));
    quad.Insert(items.back().get());
  }
  items.push_back(std::make_unique<Item>(qeRect(40, 40, 60, 60)));  // across the middle: root
  quad.Insert(items.back().get());
  ASSERT_FALSE(quad.GetRoot()->IsLeaf());
  ASSERT_EQ(quad.GetRoot()->GetItem(0), items.back().get());

  const qeRect all(0, 0, 100, 100);
  qeContainerVector<Item*> results;
  for (int removed : {6, 3, 0, 5, 1}) {
    Item* item = items[static_cast<size_t>(removed)].get();
    std::vector<Item*> expected = Find(quad, all, QE_QUAD_OVERLAP, results);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), item), 1) << removed;
    expected.erase(std::find(expected.begin(), expected.end(), item));
    EXPECT_TRUE(quad.Remove(item)) << removed;
    EXPECT_FALSE(quad.Remove(item)) << removed;
    EXPECT_EQ(Find(quad, all, QE_QUAD_OVERLAP, results), expected) << removed;
  }
  std::vector<Item*> left = Find(quad, all, QE_QUAD_OVERLAP, results);
  std::sort(left.begin(), left.end());
  std::vector<Item*> kept = {items[2].get(), items[4].get()};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept);
}
