// Connection points: which pins, vias, trace ends and guide ends meet, and
// that a reset leaves no object pointing at a deleted point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/qeMemoryPages.h"
#include "library_fixtures.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrConnection.h"
#include "model/qeNetTrace.h"

namespace qeTest {
namespace {

// A board of layers 1, 2, 3 and 4094 with a padstack spanning first..last.
class Connections : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t id : {1, 2, 3, 4094}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layers_.AddLayer(layer);
    }
    board_.SetLayerManager(&layers_);
    pad_ = MakePad("P", QE_SHAPE_CIRCLE, 10, 10);
    library_.AddPad(pad_);
  }

  qeLibStack* Stack(const char* name, int32_t first, int32_t last) {
    auto* stack = new qeLibStack();
    stack->SetName(name);
    stack->ClearBuildups();
    stack->AddBuildup(first, last);
    for (int32_t id : {1, 2, 3, 4094})
      if (id >= first && id <= last) stack->AddPad(PlacePad(pad_, id));
    library_.AddStack(stack);
    return stack;
  }

  qeInstVia* Via(qeLibStack* stack, double x, double y) {
    auto* via = static_cast<qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
    board_.AddChild(via);
    return via;
  }

  qeNetTrace* Trace(int32_t layer, qePoint from, qePoint to) {
    auto* trace = new qeNetTrace();
    trace->SetLayer(layer);
    trace->AddPointXY(from.x, from.y, false);
    trace->AddPointXY(to.x, to.y, false);
    auto* seg = new qeNetSeg();
    seg->SetLayer(layer);
    seg->start = from;
    seg->end = to;
    board_.AddChild(seg);
    trace->AddSegment(seg);
    board_.AddChild(trace);
    return trace;
  }

  qeMgrLayer layers_;
  qeMgrPcbLib library_;
  qeLibPad* pad_ = nullptr;
  qeLibBoard board_;
};

TEST_F(Connections, ThroughViaAndTraceShareOnePoint) {
  qeInstVia* via = Via(Stack("THRU", 1, 4094), 0, 0);
  qeNetTrace* trace = Trace(2, qePoint(50, 0), qePoint(0, 0));
  board_.UpdateNetConnections();

  qeMgrNetConn& manager = board_.GetConnectionManager();
  EXPECT_EQ(manager.GetLayerCount(), 4);
  EXPECT_EQ(manager.GetPositionCount(), 2);
  qeNetConn* point = via->GetConnection();
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetLowestLayer(), 1u);
  EXPECT_EQ(point->GetHighestLayer(), 4094u);
  EXPECT_EQ(trace->GetEndConnection(), point);
  EXPECT_EQ(trace->GetSegments().GetAt(0)->GetEndConnection(), point);
  ASSERT_EQ(point->GetObjects().GetCount(), 2);
  EXPECT_EQ(point->GetObjects().GetAt(0), via);  // pins and vias go first
  EXPECT_EQ(manager.FindConnection(0, 0, 3), point);
  EXPECT_EQ(manager.FindConnection(50, 0, 3), nullptr);
}

TEST_F(Connections, TraceOnAnotherLayerGetsItsOwnPoint) {
  qeInstVia* top = Via(Stack("SMD", 1, 1), 0, 0);
  qeNetTrace* trace = Trace(3, qePoint(0, 0), qePoint(20, 0));
  board_.UpdateNetConnections();
  ASSERT_NE(trace->GetStartConnection(), nullptr);
  EXPECT_NE(trace->GetStartConnection(), top->GetConnection());
  EXPECT_EQ(trace->GetStartConnection()->GetLowestLayer(), 3u);
  EXPECT_EQ(trace->GetStartConnection()->GetHighestLayer(), 3u);
  EXPECT_EQ(trace->GetSegments().GetAt(0)->GetStartConnection(), trace->GetStartConnection());
}

TEST_F(Connections, NearbyViasShareAPointWithinTheTolerance) {
  qeLibStack* stack = Stack("THRU", 1, 4094);
  qeInstVia* a = Via(stack, 0, 0);
  qeInstVia* near = Via(stack, 3e-6, 0);
  qeInstVia* apart = Via(stack, 100, 0);
  qeInstVia* beside = Via(stack, 100 + 5e-6, 0);
  board_.UpdateNetConnections();
  EXPECT_EQ(a->GetConnection(), near->GetConnection());
  EXPECT_NE(apart->GetConnection(), beside->GetConnection());
}

TEST_F(Connections, ViaWithoutPadstackAndGuides) {
  auto* plain = new qeInstVia();
  plain->SetPosition(qePoint(7, 7));
  board_.AddChild(plain);
  auto* guide = new qeNetSegGuide();
  guide->SetLayer(1);
  guide->SetSecondLayer(4094);
  guide->start = qePoint(7, 7);
  guide->end = qePoint(30, 0);
  board_.AddChild(guide);
  board_.UpdateNetConnections();
  ASSERT_NE(plain->GetConnection(), nullptr);
  EXPECT_EQ(plain->GetConnection()->GetLowestLayer(), 0x60005000u);
  EXPECT_EQ(plain->GetConnection()->GetHighestLayer(), 0x60005000u);
  ASSERT_NE(guide->GetEndConnection(), nullptr);
  EXPECT_EQ(guide->GetEndConnection()->GetLowestLayer(), 4094u);
  EXPECT_NE(guide->GetStartConnection(), plain->GetConnection());  // layer 1 is not in its span
}

TEST_F(Connections, ResetClearsEveryPointerToItsPoints) {
  qeInstVia* via = Via(Stack("THRU", 1, 4094), 0, 0);
  qeNetTrace* trace = Trace(2, qePoint(50, 0), qePoint(0, 0));
  board_.UpdateNetConnections();
  ASSERT_NE(via->GetConnection(), nullptr);
  board_.GetConnectionManager().Reset();
  EXPECT_EQ(via->GetConnection(), nullptr);
  EXPECT_EQ(trace->GetStartConnection(), nullptr);
  EXPECT_EQ(trace->GetEndConnection(), nullptr);
  EXPECT_EQ(trace->GetSegments().GetAt(0)->GetStartConnection(), nullptr);
  EXPECT_EQ(trace->GetSegments().GetAt(0)->GetEndConnection(), nullptr);
  EXPECT_EQ(board_.GetConnectionManager().GetPositionCount(), 0);
}

TEST_F(Connections, RemovedChildrenLeaveThePointsAndTheirTrace) {
  qeInstVia* via = Via(Stack("THRU", 1, 4094), 0, 0);
  qeNetTrace* trace = Trace(2, qePoint(50, 0), qePoint(0, 0));
  qeNetSeg* seg = trace->GetSegments().GetAt(0);
  seg->SetTrace(trace);
  board_.UpdateNetConnections();
  qeNetConn* point = via->GetConnection();
  ASSERT_EQ(point->GetObjects().GetCount(), 2);
  EXPECT_TRUE(board_.RemoveChild(via));
  ASSERT_EQ(point->GetObjects().GetCount(), 1);
  EXPECT_EQ(point->GetObjects().GetAt(0), trace);
  EXPECT_TRUE(board_.RemoveChild(seg));
  EXPECT_EQ(trace->GetSegments().GetCount(), 0);
  // Nothing left points at the deleted objects: a reset walks safely.
  board_.GetConnectionManager().Reset();
  EXPECT_EQ(trace->GetEndConnection(), nullptr);
}

TEST(ConnectionPoint, SpansAndRecords) {
  qeMgrNetConn manager;
  manager.SetLayerCount(4);
  EXPECT_EQ(manager.FindOrAddConnection(3, 2, 0, 0), nullptr);
  qeNetConn* point = manager.FindOrAddConnection(2, 2, 0, 0);
  ASSERT_NE(point, nullptr);
  // Layer 4 of four is 4094: a span reaching it finds the point there.
  qeNetConn* bottom = manager.FindOrAddConnection(4094, 4094, 1, 1);
  EXPECT_EQ(manager.FindOrAddConnection(3, 4094, 1, 1), bottom);
  EXPECT_EQ(bottom->GetLowestLayer(), 3u);
  EXPECT_EQ(manager.FindOrAddConnection(1, 3, 0, 0), point);
  EXPECT_EQ(point->GetLowestLayer(), 1u);
  EXPECT_EQ(point->GetHighestLayer(), 3u);

  qeArchiveString out;
  manager.Write(out);
  EXPECT_EQ(out.GetLength(), 4);
  qeNetConn fresh;
  EXPECT_EQ(fresh.GetLowestLayer(), 4294967295u);
  EXPECT_FALSE(fresh.HoldsLayer(1));
}

TEST(ConnectionPoint, SpanSearchTakesTheLowestLayerHeldFirst) {
  // One layer: every number of the span counts, and the point holding the
  // lowest of them wins over one listed earlier.
  qeMgrNetConn one;
  one.SetLayerCount(1);
  qeNetConn* high = one.FindOrAddConnection(4000, 4000, 0, 0);
  qeNetConn* low = one.FindOrAddConnection(5, 5, 0, 0);
  ASSERT_NE(high, low);
  qeNetConn* between = one.FindOrAddConnection(6, 3999, 0, 0);
  EXPECT_NE(between, high);
  EXPECT_NE(between, low);
  EXPECT_EQ(one.FindOrAddConnection(1, 4094, 0, 0), low);
  EXPECT_EQ(one.FindOrAddConnection(4000, 4094, 0, 0), high);

  // Four layers: the numbers between 4 and 4094 name no layer and are not
  // looked at.
  qeMgrNetConn four;
  four.SetLayerCount(4);
  qeNetConn* unused = four.FindOrAddConnection(100, 100, 0, 0);
  qeNetConn* through = four.FindOrAddConnection(1, 4094, 0, 0);
  EXPECT_NE(through, unused);
  EXPECT_EQ(four.FindOrAddConnection(4094, 4094, 0, 0), through);
}

// A point's object list keeps the order objects came in and drops every
// entry of a removed one, whether it holds them in the point itself (up to
// two) or has moved them to an array of their own; a bad index reads null.
TEST(ConnectionPoint, ObjectListKeepsOrderInPlaceAndGrown) {
  qeNetSeg objects[6];
  auto listed = [](const qeNetConn& point) {
    std::vector<const qeCadPcb*> out;
    for (int32_t i = 0; i < point.GetObjects().GetCount(); ++i) out.push_back(point.GetObjects().GetAt(i));
    return out;
  };
  struct Case {
    std::vector<int> add;
    int remove;
    std::vector<int> left;
  };
  const Case cases[] = {
      {{0}, 0, {}},
      {{0, 1}, 0, {1}},
      {{0, 1}, 1, {0}},
      {{0, 1, 0}, 0, {1}},
      {{0, 1, 2}, 1, {0, 2}},
      {{0, 1, 2, 3, 4, 5}, 3, {0, 1, 2, 4, 5}},
      {{5, 4, 3, 5, 2, 1, 0, 5}, 5, {4, 3, 2, 1, 0}},
      {{0, 1}, 2, {0, 1}},
  };
  for (const Case& c : cases) {
    qeNetConn point;
    for (int k : c.add) point.AddObject(&objects[k]);
    std::vector<const qeCadPcb*> added;
    for (int k : c.add) added.push_back(&objects[k]);
    EXPECT_EQ(listed(point), added);
    point.RemoveObject(&objects[c.remove]);
    std::vector<const qeCadPcb*> left;
    for (int k : c.left) left.push_back(&objects[k]);
    EXPECT_EQ(listed(point), left) << c.add.size() << " added, " << c.remove << " removed";
    EXPECT_EQ(point.GetObjects().GetAt(point.GetObjects().GetCount()), nullptr);
    EXPECT_EQ(point.GetObjects().GetAt(-1), nullptr);
    // Emptied, the point fills again from its own room.
    point.Reset();
    EXPECT_EQ(point.GetObjects().GetCount(), 0);
    for (int k : {2, 4, 1}) point.AddObject(&objects[k]);
    EXPECT_EQ(listed(point), (std::vector<const qeCadPcb*>{&objects[2], &objects[4], &objects[1]}));
  }
}

// Points handed out stay where they are while thousands more are made (and
// storage grows), several points at one position are searched in the order
// they were made, and a reset leaves a manager that fills again.
TEST(ConnectionPoint, PointsStayValidAcrossGrowthAndReset) {
  qeMgrNetConn points;
  points.SetLayerCount(4);
  qeNetConn* top = points.FindOrAddConnection(1, 1, 5, 5);
  qeNetConn* inner = points.FindOrAddConnection(2, 3, 5, 5);
  qeNetConn* wide = points.FindOrAddConnection(2, 4094, 5, 5);
  ASSERT_NE(top, inner);
  ASSERT_EQ(wide, inner);  // shares layer 2 with the inner point, which widens
  for (int32_t i = 0; i < 3000; ++i) ASSERT_NE(points.FindOrAddConnection(1, 1, i, 100 + i), nullptr);
  EXPECT_EQ(points.GetPositionCount(), 3001);
  EXPECT_EQ(top->GetPoint(), qePoint(5, 5, 1, 1));
  EXPECT_EQ(inner->GetHighestLayer(), 4094u);
  EXPECT_EQ(points.FindConnection(5, 5, 1), top);
  EXPECT_EQ(points.FindConnection(5, 5, 4094), inner);
  EXPECT_EQ(points.FindConnection(5, 5 + 1e-9, 3), inner);  // within the tolerance
  EXPECT_EQ(points.FindConnection(2999, 3099, 1), points.FindOrAddConnection(1, 1, 2999, 3099));

  points.Reset();
  EXPECT_EQ(points.GetPositionCount(), 0);
  EXPECT_EQ(points.FindConnection(5, 5, 1), nullptr);
  qeNetConn* again = points.FindOrAddConnection(1, 1, 5, 5);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(points.FindConnection(5, 5, 1), again);
}

// Points made in a reserved room: the reservation's pages are provided while
// the points are made, a room too small spills into blocks of their own, a
// second reservation with room left takes none, and every point keeps its
// values until a reset, after which the manager fills again.
TEST(ConnectionPoint, PointsMadeInAReservedRoom) {
  struct Case {
    int32_t reserved;
    int32_t made;
  };
  for (const Case& c : {Case{1000, 1000}, Case{1000, 2500}, Case{5000, 10}, Case{0, 300}}) {
    SCOPED_TRACE(c.reserved);
    qeMgrNetConn points;
    points.SetLayerCount(4);
    std::vector<qeNetConn*> made;
    {
      const std::unique_ptr<qePagesAhead> pages = points.ReservePoints(c.reserved);
      EXPECT_EQ(pages != nullptr, c.reserved > 0);
      // Room left over: nothing more to reserve.
      if (c.reserved > 1) {
        EXPECT_EQ(points.ReservePoints(1), nullptr);
      }
      for (int32_t i = 0; i < c.made; ++i) made.push_back(points.FindOrAddConnection(1, 2, i, -i));
    }
    ASSERT_EQ(points.GetPositionCount(), c.made);
    for (int32_t i = 0; i < c.made; ++i) {
      ASSERT_NE(made[i], nullptr);
      EXPECT_EQ(made[i]->GetPoint(), qePoint(i, -i, 1, 2));
      EXPECT_EQ(points.FindConnection(i, -i, 2), made[i]);
    }
    points.Reset();
    EXPECT_EQ(points.GetPositionCount(), 0);
    EXPECT_NE(points.FindOrAddConnection(1, 1, 5, 5), nullptr);
  }
}

}  // namespace
// The manager keys positions by x and y alone; they must order exactly as
// the points (x, y, 0, 0) do, tolerance, boundary and NaN included, or a
// position would be stored in one place of the map and looked for in
// another.
TEST(ConnectionPoint, PositionKeysOrderAsPoints) {
  const double nan = std::nan("");
  const double t = QE_TOLERANCE;
  const double values[] = {0, 1e-9, -1e-9, t, -t, t * 0.999, t * 1.001, 5, 5 + 3e-6, 5 + 5e-6, -7.25, nan};
  for (double ax : values)
    for (double ay : values)
      for (double bx : values)
        for (double by : values) {
          const int point =
              qeMapKeyOrder<qePoint>::Compare(qePoint(ax, ay, 0, 0), qePoint(bx, by, 0, 0));
          const int key = qeMapKeyOrder<qeConnKey>::Compare(qeConnKey{ax, ay}, qeConnKey{bx, by});
          ASSERT_EQ(key, point) << ax << "," << ay << " against " << bx << "," << by;
        }
  // Ends that differ by less than the tolerance meet at one point.
  qeMgrNetConn points;
  points.SetLayerCount(4);
  qeNetConn* here = points.FindOrAddConnection(1, 1, 10, 20);
  EXPECT_EQ(points.FindOrAddConnection(1, 1, 10 + 3e-6, 20 - 3e-6), here);
  EXPECT_NE(points.FindOrAddConnection(1, 1, 10 + 5e-6, 20), here);
  EXPECT_EQ(points.GetPositionCount(), 2);
}

}  // namespace qeTest

namespace qeTest {
namespace {

// Positions are found as the ordered map of positions finds them, whatever
// the coordinates: exact ones, ones a tolerance apart, ones nearer than
// that (first among the exact ones or from the start), signed zeros, NaN
// and huge values. The map itself is the reference: a position it finds is
// the point made for it, one it misses is a new point.
TEST(ConnectionPoint, PositionsFoundAsByTheOrderedMap) {
  const double t = QE_TOLERANCE;
  struct Stream {
    const char* name;
    double nearFrom;  // share of the stream after which near values come
    double nearShare;
    bool special;
  };
  const Stream streams[] = {
      {"exact grid", 1.0, 0.0, false},
      {"near values after exact ones", 0.6, 0.3, false},
      {"near values from the start", 0.0, 0.2, false},
      {"zeros, NaN and huge values", 0.5, 0.0, true},
  };
  // The load's step takes the room for its positions first (the index's
  // slots then made in one block whose pages come at once); an index that
  // grows as it goes must answer the same.
  for (const bool reserved : {false, true}) {
    for (const Stream& stream : streams) {
      SCOPED_TRACE(stream.name);
      SCOPED_TRACE(reserved ? "room reserved" : "room grown");
      uint64_t seed = 12345;
      auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
      };
      auto coordinate = [&](bool nearOnes) {
        double v = std::floor(next() * 40) * 2.5 - 50;
        if (nearOnes && next() < stream.nearShare) {
          const double offsets[] = {1e-9, -1e-9, t * 0.5, -t * 0.999, t * 1.001, t};
          v += offsets[static_cast<int>(next() * 6)];
        }
        return v;
      };
      const int32_t steps = 3000;
      qeMgrNetConn manager;
      manager.SetLayerCount(4);
      if (reserved) manager.ReservePositions(steps);
      qeContainerMap<qeConnKey, int32_t> reference;
      std::vector<qeNetConn*> made;
      for (int32_t i = 0; i < steps; ++i) {
        const bool nearOnes = i >= stream.nearFrom * steps;
        double x = coordinate(nearOnes), y = coordinate(nearOnes);
        if (stream.special && nearOnes) {
          const double specials[] = {-0.0, 0.0, std::nan(""), 1e13, -1e13, x};
          x = specials[static_cast<int>(next() * 6)];
        }
        const qeConnKey key{x, y};
        const bool query = next() < 0.3;
        const int32_t known = reference.Lookup(key);
        if (query) {
          ASSERT_EQ(manager.FindConnection(x, y, 1), known > 0 ? made[known - 1] : nullptr) << x << "," << y;
          continue;
        }
        qeNetConn* point = manager.FindOrAddConnection(1, 1, x, y);
        ASSERT_NE(point, nullptr);
        if (known > 0) {
          ASSERT_EQ(point, made[known - 1]) << x << "," << y;
        } else {
          made.push_back(point);
          reference.SetAt(key, static_cast<int32_t>(made.size()));
          ASSERT_EQ(manager.GetPositionCount(), static_cast<int32_t>(made.size()));
        }
      }
    }
  }
}

}  // namespace
}  // namespace qeTest
