#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "geometry/qePolygon.h"
#include "geometry/qeVertexList.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

using Node = qeVertexList::Node;

std::vector<double> Xs(const qeVertexList& list) {
  std::vector<double> xs;
  for (const Node* n = list.GetHead(); n != nullptr; n = n->next) xs.push_back(n->value.x);
  return xs;
}

bool Reaches(const qeVertexList& list, const Node* node) {
  for (const Node* n = list.GetHead(); n != nullptr; n = n->next)
    if (n == node) return true;
  return false;
}

qeVertexList Numbered(int32_t count) {
  qeVertexList list;
  for (int32_t i = 0; i < count; ++i) list.AddTail(qePoint(i, 0));
  return list;
}

}  // namespace

// A node handed to a caller keeps its address and value while other nodes
// come and go, however many blocks the list grows by, and moves with the
// list to its new owner.
TEST(VertexList, NodePointersStayValidAcrossOtherEditsAndMoves) {
  qeVertexList list = Numbered(6);
  Node* kept = list.IFindNodeByIndex(3);
  ASSERT_NE(kept, nullptr);

  list.RemoveHead();
  list.RemoveTail();
  list.RemoveAt(1);
  for (int32_t i = 0; i < 100; ++i) list.AddTail(qePoint(100 + i, 0));
  for (int32_t i = 0; i < 50; ++i) list.AddHead(qePoint(-1 - i, 0));
  for (int32_t i = 0; i < 40; ++i) list.RemoveAt(60);

  EXPECT_EQ(kept->value.x, 3);
  EXPECT_TRUE(Reaches(list, kept));
  EXPECT_EQ(list.GetCount(), 6 - 3 + 100 + 50 - 40);
  EXPECT_EQ(static_cast<int32_t>(Xs(list).size()), list.GetCount());

  qeVertexList moved(std::move(list));
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_TRUE(Reaches(moved, kept));
  qeVertexList assigned = Numbered(2);
  assigned = std::move(moved);
  EXPECT_TRUE(Reaches(assigned, kept));
  EXPECT_EQ(kept->value.x, 3);
}

// Removed nodes are handed out again, and a reserved outline fills one
// block: its nodes lie one after the other.
TEST(VertexList, ReserveFillsOneBlockAndRemovedNodesAreReused) {
  qeVertexList list;
  ASSERT_TRUE(list.Reserve(5));
  std::vector<Node*> nodes;
  for (int32_t i = 0; i < 5; ++i) nodes.push_back(list.AddTail(qePoint(i, i)));
  for (size_t i = 1; i < nodes.size(); ++i) EXPECT_EQ(nodes[i], nodes[i - 1] + 1);

  Node* removed = list.IFindNodeByIndex(2);
  EXPECT_EQ(list.RemoveAt(2).x, 2);
  EXPECT_EQ(list.AddHead(qePoint(9, 9)), removed);
  EXPECT_EQ(Xs(list), (std::vector<double>{9, 0, 1, 3, 4}));
  // Beyond the reserved room the list still grows.
  list.AddTail(qePoint(5, 5));
  EXPECT_EQ(Xs(list), (std::vector<double>{9, 0, 1, 3, 4, 5}));
}

// Edits at both ends and in the middle keep order, count and ends right;
// copies are deep, and appending a list to itself doubles it once.
TEST(VertexList, EditsCopiesAndSelfAppend) {
  struct Case {
    const char* what;
    void (*edit)(qeVertexList&);
    std::vector<double> xs;
  };
  const Case cases[] = {
      {"remove head", [](qeVertexList& l) { l.RemoveHead(); }, {1, 2, 3}},
      {"remove tail", [](qeVertexList& l) { l.RemoveTail(); }, {0, 1, 2}},
      {"remove middle", [](qeVertexList& l) { l.RemoveAt(2); }, {0, 1, 3}},
      {"add head", [](qeVertexList& l) { l.AddHead(qePoint(-1, 0)); }, {-1, 0, 1, 2, 3}},
      {"self append", [](qeVertexList& l) { l.AddTail(&l); }, {0, 1, 2, 3, 0, 1, 2, 3}},
      {"remove all, add", [](qeVertexList& l) { l.RemoveAll(); l.AddTail(qePoint(7, 0)); }, {7}},
      {"empty to one", [](qeVertexList& l) { while (l.GetCount() > 1) l.RemoveTail(); }, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qeVertexList list = Numbered(4);
    const qeVertexList copy(list);
    c.edit(list);
    EXPECT_EQ(Xs(list), c.xs);
    EXPECT_EQ(list.GetCount(), static_cast<int32_t>(c.xs.size()));
    EXPECT_EQ(list.GetTail()->value.x, c.xs.back());
    EXPECT_EQ(list.GetTail()->next, nullptr);
    EXPECT_EQ(Xs(copy), (std::vector<double>{0, 1, 2, 3}));
  }
}

// A bad index is reported and changes nothing; the scratch point is zero.
TEST(VertexList, BadIndexesAreReportedAndChangeNothing) {
  qeTest::MsgCapture reports;
  qeVertexList list = Numbered(3);
  EXPECT_EQ(list.GetAt(3).x, 0);
  EXPECT_EQ(list.GetAt(-1).y, 0);
  EXPECT_EQ(list.IFindNodeByIndex(7), nullptr);
  EXPECT_EQ(list.RemoveAt(3).x, 0);
  EXPECT_EQ(Xs(list), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(reports.count(), 4u);
  EXPECT_EQ(list.Find(qePoint(1, 0)), 1);
  EXPECT_EQ(list.Find(qePoint(5, 0)), 3);
  qeVertexList empty;
  EXPECT_EQ(empty.RemoveHead().x, 0);
  EXPECT_EQ(empty.RemoveTail().x, 0);
  EXPECT_EQ(empty.GetCount(), 0);
}

// An outline reserved from a known count holds the same vertices and
// bounds as one filled vertex by vertex.
TEST(VertexList, ReservedOutlineMatchesOneFilledVertexByVertex) {
  qePolygon reserved, grown;
  reserved.Reserve(5);
  for (qePolygon* p : {&reserved, &grown})
    for (const qePoint& v : {qePoint(0, 0), qePoint(4, 0), qePoint(4, 3), qePoint(0, 3), qePoint(0, 0)})
      p->AddPointXY(v.x, v.y, true);
  ASSERT_EQ(reserved.GetCount(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(reserved.GetAt(i), grown.GetAt(i));
  EXPECT_EQ(reserved.GetBounds().x2, grown.GetBounds().x2);
  EXPECT_EQ(reserved.GetBounds().y1, grown.GetBounds().y1);
  EXPECT_TRUE(reserved.IsClosed());
}

// A run appended at once holds the same vertices and bounds as the same
// points added one by one with the extend flag, whatever the outline held
// before (nothing, an arc, removed nodes to reuse) and whether the run has
// arcs; a straight run into an empty outline lies in one block.
TEST(VertexList, AppendedRunMatchesPointsAddedOneByOne) {
  const std::vector<qePoint> quad = {qePoint(-2, 1), qePoint(7, 2), qePoint(5, -3), qePoint(-2, -3), qePoint(-2, 1)};
  struct Case {
    const char* what;
    void (*before)(qePolygon&);
    std::vector<qePoint> run;
    bool packed;
  };
  const Case cases[] = {
      {"straight run into an empty outline", [](qePolygon&) {}, quad, true},
      {"run with an arc centre", [](qePolygon&) {},
       {qePoint(0, 0), qePoint(1, 0), qePoint(1, 1, 0, 1), qePoint(1, 2), qePoint(0, 0)}, false},
      {"after an arc's start and centre", [](qePolygon& p) {
         p.AddPoint(qePoint(10, 0), true);
         p.AddArcPoint(10, 5, 5);
       }, quad, false},
      {"into an outline emptied of removed nodes", [](qePolygon& p) {
         for (int32_t i = 0; i < 3; ++i) p.AddPointXY(i, i, true);
         for (int32_t i = 0; i < 3; ++i) p.GetVertices().RemoveTail();
       }, quad, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qePolygon run, single;
    c.before(run);
    c.before(single);
    run.AppendRun(c.run.data(), static_cast<int32_t>(c.run.size()));
    for (const qePoint& p : c.run) single.AddPoint(p, true);
    ASSERT_EQ(run.GetCount(), single.GetCount());
    const Node* a = run.GetVertices().GetHead();
    for (const Node* b = single.GetVertices().GetHead(); b != nullptr; a = a->next, b = b->next) {
      EXPECT_EQ(a->value.x, b->value.x);
      EXPECT_EQ(a->value.y, b->value.y);
      EXPECT_EQ(a->value.r, b->value.r);
    }
    EXPECT_EQ(run.GetVertices().GetTail(), run.GetVertices().IFindNodeByIndex(run.GetCount() - 1));
    const qeRect& x = run.GetBounds();
    const qeRect& y = single.GetBounds();
    EXPECT_EQ(std::vector<double>({x.x1, x.y1, x.x2, x.y2}), std::vector<double>({y.x1, y.y1, y.x2, y.y2}));
    if (c.packed) {
      for (const Node* n = run.GetVertices().GetHead(); n->next != nullptr; n = n->next) EXPECT_EQ(n->next, n + 1);
    }
  }
}

// A run appended to the list itself follows whatever the list held: the
// values in order after the old tail, the tail and count moved on, the
// spare nodes of removed vertices taken first and the rest side by side;
// a node handed out before stays where it was.
TEST(VertexList, RunAppendedAfterExistingNodesLinksOnFromTheTail) {
  struct Case {
    const char* what;
    int32_t held;     // vertices added one by one first
    int32_t removed;  // of those, taken off the tail again
  };
  const Case cases[] = {
      {"empty list", 0, 0},
      {"two vertices", 2, 0},
      {"five vertices, two removed", 5, 2},
      {"three vertices, all removed", 3, 3},
  };
  const qePoint run[] = {qePoint(10, 1), qePoint(11, 2), qePoint(12, 3), qePoint(13, 4)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qeVertexList list = Numbered(c.held);
    for (int32_t i = 0; i < c.removed; ++i) list.RemoveTail();
    const Node* kept = list.GetHead();
    ASSERT_TRUE(list.AddTailRun(run, 4));
    std::vector<double> expected;
    for (int32_t i = 0; i < c.held - c.removed; ++i) expected.push_back(i);
    for (const qePoint& p : run) expected.push_back(p.x);
    EXPECT_EQ(Xs(list), expected);
    EXPECT_EQ(list.GetCount(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(list.GetTail(), list.IFindNodeByIndex(list.GetCount() - 1));
    EXPECT_EQ(list.GetTail()->next, nullptr);
    EXPECT_EQ(list.GetTail()->value.y, 4);
    if (kept != nullptr) {
      EXPECT_EQ(list.GetHead(), kept);
    }
    // Appending goes on from the run's end.
    ASSERT_NE(list.AddTail(qePoint(99, 0)), nullptr);
    EXPECT_EQ(Xs(list).back(), 99);
    EXPECT_EQ(list.GetCount(), static_cast<int32_t>(expected.size()) + 1);
  }
}

// Nodes removed from an outline's room while it has no block of its own
// are handed out again before any fresh node, also after the list has
// grown its first block, and once more after it is emptied.
TEST(VertexList, RemovedRoomNodesAreReusedAcrossTheFirstBlock) {
  const std::vector<qePoint> run = {qePoint(0, 0), qePoint(1, 0), qePoint(2, 0), qePoint(3, 0), qePoint(4, 0)};
  qePolygon* made = qePolygon::NewWithRun(run.data(), 5);
  qeVertexList& list = made->GetVertices();
  Node* second = list.IFindNodeByIndex(1);
  Node* fourth = list.IFindNodeByIndex(3);
  EXPECT_EQ(list.RemoveAt(3).x, 3);
  EXPECT_EQ(list.RemoveAt(1).x, 1);
  ASSERT_TRUE(list.Reserve(9));  // the first block
  EXPECT_EQ(list.AddTail(qePoint(10, 0)), second);
  EXPECT_EQ(list.AddHead(qePoint(11, 0)), fourth);
  Node* fresh = list.AddTail(qePoint(12, 0));
  ASSERT_NE(fresh, nullptr);
  const char* roomBegin = reinterpret_cast<const char*>(made);
  const char* roomEnd = roomBegin + sizeof(qePolygon) + 5 * sizeof(Node);
  const char* at = reinterpret_cast<const char*>(fresh);
  EXPECT_FALSE(at >= roomBegin && at < roomEnd);
  for (int32_t i = 0; i < 5; ++i) ASSERT_NE(list.AddTail(qePoint(20 + i, 0)), nullptr);
  EXPECT_EQ(Xs(list), (std::vector<double>{11, 0, 2, 4, 10, 12, 20, 21, 22, 23, 24}));
  // A block's removed node comes back before the room's free ones do.
  Node* last = list.GetTail();
  list.RemoveTail();
  EXPECT_EQ(list.AddHead(qePoint(30, 0)), last);

  // Emptied, it fills its room again from the start, node after node.
  made->RemoveAll();
  const Node* room = reinterpret_cast<const Node*>(roomBegin + sizeof(qePolygon));
  for (int32_t i = 0; i < 5; ++i) {
    const Node* node = list.AddTail(qePoint(i, 1));
    EXPECT_EQ(node, room + i);
  }
  delete made;
}

// An outline made with its run in one allocation holds what AppendRun into
// an empty outline holds (a run with an arc or no points takes the usual
// path), and its list then behaves as any other: it grows past the room,
// reuses removed nodes, and hands its values, never the room's nodes, to a
// list it is moved to, which outlives the outline; emptied, it fills its
// room again.
TEST(VertexList, OutlineMadeWithItsRunMatchesAppendedRunAndOutlivesItsRoom) {
  std::vector<qePoint> longRun;
  for (int32_t i = 0; i < 41; ++i) longRun.emplace_back(i % 7, i / 7);
  const std::vector<qePoint> runs[] = {
      {qePoint(-2, 1), qePoint(7, 2), qePoint(5, -3), qePoint(-2, -3), qePoint(-2, 1)},
      {qePoint(3, 4)},
      longRun,
      {qePoint(0, 0), qePoint(1, 0), qePoint(1, 1, 0, 1), qePoint(1, 2), qePoint(0, 0)},
      {},
  };
  for (const std::vector<qePoint>& run : runs) {
    SCOPED_TRACE(run.size());
    const int32_t count = static_cast<int32_t>(run.size());
    qePolygon expected;
    expected.AppendRun(run.data(), count);
    qePolygon* made = qePolygon::NewWithRun(run.data(), count);
    auto values = [](const qeVertexList& list) {
      std::vector<double> v;
      for (const Node* n = list.GetHead(); n != nullptr; n = n->next) v.insert(v.end(), {n->value.x, n->value.y, n->value.r});
      return v;
    };
    ASSERT_EQ(made->GetCount(), count);
    EXPECT_EQ(values(made->GetVertices()), values(expected.GetVertices()));
    const qeRect& a = made->GetBounds();
    const qeRect& b = expected.GetBounds();
    EXPECT_EQ(std::vector<double>({a.x1, a.y1, a.x2, a.y2}), std::vector<double>({b.x1, b.y1, b.x2, b.y2}));
    if (count > 0) {
      EXPECT_EQ(made->GetVertices().GetTail(), made->GetVertices().IFindNodeByIndex(count - 1));
    }

    // Edits: one node removed and its place taken again, three more past
    // the room; a node handed out stays put.
    qeVertexList& list = made->GetVertices();
    const Node* kept = list.GetTail();
    if (count > 0) list.RemoveHead();
    for (int32_t i = 0; i < 4; ++i) ASSERT_NE(list.AddTail(qePoint(100 + i, 0)), nullptr);
    std::vector<double> xs;
    for (int32_t i = count > 0 ? 1 : 0; i < count; ++i) xs.push_back(run[i].x);
    for (int32_t i = 0; i < 4; ++i) xs.push_back(100 + i);
    EXPECT_EQ(Xs(list), xs);
    if (kept != nullptr) {
      EXPECT_TRUE(Reaches(list, kept));
    }

    // Moved out, by construction and by assignment, then the outline goes.
    const char* roomBegin = reinterpret_cast<const char*>(made);
    const char* roomEnd = roomBegin + sizeof(qePolygon) + static_cast<size_t>(count) * sizeof(Node);
    qeVertexList moved(std::move(list));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    qeVertexList assigned = Numbered(2);
    assigned = std::move(moved);
    EXPECT_EQ(moved.GetCount(), 0);
    for (const Node* n = assigned.GetHead(); n != nullptr; n = n->next) {
      const char* at = reinterpret_cast<const char*>(n);
      EXPECT_FALSE(at >= roomBegin && at < roomEnd);
    }
    list.AddTail(qePoint(7, 7));  // the emptied list is usable
    EXPECT_EQ(Xs(list), std::vector<double>({7}));
    // Emptied and given values from a list again, it takes the room first.
    made->RemoveAll();
    qeVertexList refill = Numbered(count);
    list = std::move(refill);
    EXPECT_EQ(Xs(list), Xs(Numbered(count)));
    EXPECT_EQ(refill.GetCount(), 0);
    const bool roomed = list.GetRoomNodes() > 0;
    for (const Node* n = list.GetHead(); n != nullptr; n = n->next) {
      const char* at = reinterpret_cast<const char*>(n);
      EXPECT_EQ(at >= roomBegin && at < roomEnd, roomed);
    }
    delete made;
    EXPECT_EQ(Xs(assigned), xs);
    EXPECT_EQ(assigned.GetTail(), assigned.IFindNodeByIndex(assigned.GetCount() - 1));
  }
}
