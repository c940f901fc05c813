// The point query, the walks along routing and the removal of what a step
// collected: hand-drawn cases, and the indexed engine against the plain scan
// and recursion on seeded random boards.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "pair_fixtures.h"
#include "pairpcb/qePairBuilder.h"
#include "routing_fixtures.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

using List = std::vector<qeCadPcb*>;

struct Engine {
  TestBoard target;
  qePairPcb engine;
  Engine() { engine.m_pTarBoard = &target.board; }
  qeLibBoard& board() { return target.board; }
  List At(double x, double y) {
    List out;
    engine.CollectObjectsAtPoint(qePoint(x, y), out);
    return out;
  }
};

TEST(PointQuery, ViaAndSegmentEndsInBoardOrderWithAStrictBound) {
  Engine e;
  qeNetSeg* a = AddSeg(e.board(), 0, 0, 10, 0);
  qeNetSeg* crossing = AddSeg(e.board(), 5, -5, 5, 5);  // crosses a in its middle only
  qeInstVia* via = AddVia(e.board(), 10, 0);
  qeNetSeg* b = AddSeg(e.board(), 10, 0, 10, 10, "OTHER");
  AddSeg(e.board(), 10 + 1e-4, 0, 20, 0);  // 1e-4 away in x
  AddSeg(e.board(), 10, 1e-4, 10, -20);    // 1e-4 away in y
  qeNetSeg* near = AddSeg(e.board(), 20, 0, 10 - 8.9e-5, 8.9e-5);
  EXPECT_EQ(e.At(10, 0), (List{a, via, b, near}));
  EXPECT_EQ(e.At(5, 0), List{});
  EXPECT_EQ(e.At(5, 5), List{crossing});
  List scan;
  qeCollectRoutingAtPointByScan(e.board(), qePoint(10, 0), scan);
  EXPECT_EQ(scan, e.At(10, 0));
}

TEST(PointQuery, PointsThatAreNotNumbersTouchNothing) {
  Engine e;
  const double nan = std::nan("");
  AddSeg(e.board(), nan, 0, 1, 1);
  AddSeg(e.board(), 1e300, 1e300, 1, 1);
  AddSeg(e.board(), -INFINITY, 0, 1, 1);
  EXPECT_EQ(e.At(1, 1).size(), 3u);
  EXPECT_TRUE(e.At(nan, 0).empty());
  EXPECT_EQ(e.At(1e300, 1e300).size(), 1u);
  EXPECT_TRUE(e.At(INFINITY, 0).empty());
}

// ---------------------------------------------------------------- walks

struct Chain {
  Engine e;
  qeNetSeg* a;
  qeNetSeg* b;
  qeNetSeg* c;
  Chain() {
    a = AddSeg(e.board(), 0, 0, 10, 0);
    b = AddSeg(e.board(), 10, 0, 20, 0);
    c = AddSeg(e.board(), 20, 0, 30, 0);
  }
  List Walk(bool stopV, bool addVia) {
    List l{a};
    e.engine.WalkRouting(&l, a, qePoint(0, 0), stopV, addVia);
    return l;
  }
  std::pair<bool, List> Through() {
    List l{a};
    const bool ok = e.engine.WalkThroughTrace(&l, a, qePoint(0, 0));
    return {ok, l};
  }
};

TEST(RoutingWalk, ChainAndItsEndVia) {
  for (bool addVia : {false, true}) {
    Chain plain;
    EXPECT_EQ(plain.Walk(false, addVia), (List{plain.a, plain.b, plain.c})) << addVia;
    // Nothing else meets at the via: it is taken either way.
    Chain k;
    qeInstVia* via = AddVia(k.e.board(), 30, 0);
    EXPECT_EQ(k.Walk(false, addVia), (List{k.a, k.b, k.c, via})) << addVia;
  }
}

TEST(RoutingWalk, TJunctionStopsBothWalks) {
  Chain k;
  qeNetSeg* d = AddSeg(k.e.board(), 10, 0, 10, 10);
  (void)d;
  EXPECT_EQ(k.Walk(false, false), List{k.a});
  const auto [ok, list] = k.Through();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(list.empty());
}

TEST(RoutingWalk, ViaWithALayerChangeBehindIt) {
  Engine e;
  qeNetSeg* a = AddSeg(e.board(), 0, 0, 10, 0);
  qeInstVia* via = AddVia(e.board(), 10, 0);
  qeNetSeg* d = AddSeg(e.board(), 10, 0, 20, 0, "N", 2);
  qeNetSeg* f = AddSeg(e.board(), 20, 0, 30, 5, "N", 2);
  for (bool addVia : {false, true}) {
    List l{a};
    e.engine.WalkRouting(&l, a, qePoint(0, 0), false, addVia);
    EXPECT_EQ(l, addVia ? (List{a, via}) : List{a}) << addVia;
  }
  List l{a};
  EXPECT_TRUE(e.engine.WalkThroughTrace(&l, a, qePoint(0, 0)));
  EXPECT_EQ(l, (List{a, via, d, f}));
}

TEST(RoutingWalk, VerticalStopOtherNetAndZeroLength) {
  {
    Chain k;
    qeNetSeg* v = AddSeg(k.e.board(), 30, 0, 30, 10);
    (void)v;
    EXPECT_EQ(k.Walk(true, false), (List{k.a, k.b, k.c}));
    EXPECT_EQ(k.Walk(false, false).size(), 4u);
  }
  {
    Chain k;
    AddSeg(k.e.board(), 10, 0, 10, 10, "OTHER");  // no branch: another net
    EXPECT_EQ(k.Walk(false, false), (List{k.a, k.b, k.c}));
  }
  {
    Engine e;
    qeNetSeg* z = AddSeg(e.board(), 5, 5, 5, 5);
    qeNetSeg* left = AddSeg(e.board(), 0, 5, 5, 5);
    List l{z};
    e.engine.WalkRouting(&l, z, qePoint(5, 5), false, false);
    EXPECT_EQ(l, (List{z, left}));
  }
}

TEST(ConnectedRouting, ViaTwiceAndARingOnce) {
  Engine e;
  // A ring of four segments with a via at one joint.
  qeNetSeg* s0 = AddSeg(e.board(), 0, 0, 10, 0);
  qeNetSeg* s1 = AddSeg(e.board(), 10, 0, 10, 10);
  qeNetSeg* s2 = AddSeg(e.board(), 10, 10, 0, 10);
  qeNetSeg* s3 = AddSeg(e.board(), 0, 10, 0, 0);
  qeInstVia* via = AddVia(e.board(), 10, 10);
  List l;
  e.engine.CollectConnectedRouting(s0, &l);
  List expected;
  oracle::CollectConnected(e.board(), expected, s0);
  EXPECT_EQ(l, expected);
  EXPECT_EQ(std::count(l.begin(), l.end(), via), 2);
  // Around the ring from s0's start, then s1 once more as s0's neighbour at
  // its end.
  EXPECT_EQ(std::count(l.begin(), l.end(), s1), 2);
  EXPECT_EQ(std::count(l.begin(), l.end(), s2), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), s3), 1);
}

// A chain long enough that one stack frame per segment would overflow the
// thread's stack.
TEST(RoutingWalk, LongChainIsWalkedAndDeleted) {
  constexpr int32_t kCount = 200000;
  Engine e;
  std::vector<qeNetSeg*> chain;
  chain.reserve(kCount);
  for (int32_t i = 0; i < kCount; ++i) chain.push_back(AddSeg(e.board(), i, 0, i + 1, 0));
  AddSeg(e.board(), -5, -5, -1, -1, "OTHER");
  List walked{chain[0]};
  e.engine.WalkRouting(&walked, chain[0], qePoint(0, 0), false, false);
  ASSERT_EQ(walked.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(walked.back(), chain.back());
  List through{chain[0]};
  EXPECT_TRUE(e.engine.WalkThroughTrace(&through, chain[0], qePoint(0, 0)));
  EXPECT_EQ(through.size(), static_cast<size_t>(kCount));
  List connected;
  e.engine.CollectConnectedRouting(chain[0], &connected);
  EXPECT_EQ(connected.size(), static_cast<size_t>(kCount - 1));
  e.board().SetFollowEdits(true);
  e.engine.DeleteCollectedRouting(walked);
  EXPECT_EQ(e.board().GetChildren().GetCount(), 1);
  EXPECT_EQ(qeCheckBoardConsistency(e.board()), "");
  EXPECT_TRUE(e.At(5, 0).empty());
}

TEST(DeleteCollected, LeavesPortsAndDividedListAndBoardInOnePass) {
  Engine e;
  qeNetSeg* both = AddSeg(e.board(), 2, 0, 48, 0);
  qeNetSeg* keep = AddSeg(e.board(), 2, 5, 48, 5);
  qeInstVia* via = AddVia(e.board(), 48, 0);
  auto& ports = e.engine.m_mapPorts;
  ports[2.0] = {keep, both};
  ports[48.0] = {both, keep};
  e.engine.m_listDividedSegs = {both, keep, both};
  qeNetSeg stranger;  // not a child: neither touched nor deleted
  e.engine.DeleteCollectedRouting({both, via, nullptr, &stranger, both});
  EXPECT_EQ(ports[2.0], std::vector<qeNetSeg*>{keep});
  EXPECT_EQ(ports[48.0], std::vector<qeNetSeg*>{keep});
  // Both entries of the deleted segment go: a left-over one would point at
  // freed memory when the ports are made from the list.
  EXPECT_EQ(e.engine.m_listDividedSegs, (std::vector<qeNetSeg*>{keep}));
  ASSERT_EQ(e.board().GetChildren().GetCount(), 1);
  EXPECT_EQ(e.board().GetChildren().GetAt(0), keep);
  EXPECT_TRUE(e.At(48, 0).empty());
  EXPECT_EQ(e.At(48, 5), List{keep});
}

// ------------------------------------------------------ differential test

// Segments, wires and arcs between points of a coarse grid, some ends moved
// by just under or just over the touch distance, vias on grid points, three
// nets; traces made, then some segments renamed so their own name and their
// trace's differ.
void RandomRouting(qeLibBoard& board, std::mt19937& random, int32_t count) {
  const char* nets[] = {"A", "B", ""};
  auto coord = [&]() {
    double v = static_cast<double>(random() % 6) * 5.0;
    switch (random() % 8) {
      case 0:
        v += 8.9e-5;
        break;
      case 1:
        v -= 1e-4;
        break;
      default:
        break;
    }
    return v;
  };
  for (int32_t i = 0; i < count; ++i) {
    const char* net = nets[random() % 3];
    const int kind = static_cast<int>(random() % 10);
    if (kind == 0) {
      AddVia(board, coord(), coord(), net);
      continue;
    }
    qeNetSeg* seg = kind == 1 ? new qeNetSegArc() : kind == 2 ? new qeNetSegWire() : new qeNetSeg();
    seg->SetNetName(net);
    seg->SetLayer(1 + static_cast<int32_t>(random() % 2));
    const double x1 = coord(), y1 = coord();
    if (kind == 3)
      seg->Set(x1, y1, x1, y1);
    else
      seg->Set(x1, y1, coord(), coord());
    board.AddChild(seg);
  }
  board.XGenerateNetTrace(nullptr);
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (oracle::IsSeg(children.GetAt(i)) && random() % 10 == 0)
      static_cast<qeNetSeg*>(children.GetAt(i))->SetNetName(nets[random() % 3]);
}

// Every query point and every walk from every segment end, engine against
// the plain forms. Returns the number of differences.
int32_t Differences(qePairPcb& engine, qeLibBoard& board) {
  int32_t faults = 0;
  std::vector<qePoint> points;
  std::vector<qeNetSeg*> segs;
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (oracle::IsVia(child)) points.push_back(static_cast<qeInstVia*>(child)->GetOrigin());
    if (oracle::IsSeg(child)) {
      auto* seg = static_cast<qeNetSeg*>(child);
      segs.push_back(seg);
      points.push_back(seg->start);
      points.push_back(seg->end);
    }
  }
  for (int x = -1; x <= 31; x += 2)
    for (int y = -1; y <= 31; y += 2) points.push_back(qePoint(x * 0.5, y * 0.5));
  for (const qePoint& p : points) {
    List got;
    engine.CollectObjectsAtPoint(p, got);
    if (got != oracle::At(board, p)) ++faults;
  }
  for (qeNetSeg* seg : segs) {
    for (const qePoint& p : {seg->start, seg->end}) {
      for (int flags = 0; flags < 4; ++flags) {
        List got{seg}, want{seg};
        engine.WalkRouting(&got, seg, p, (flags & 1) != 0, (flags & 2) != 0);
        oracle::Walk(board, want, seg, p, (flags & 1) != 0, (flags & 2) != 0);
        if (got != want) ++faults;
      }
      List got{seg}, want{seg};
      const bool a = engine.WalkThroughTrace(&got, seg, p);
      const bool b = oracle::Through(board, want, seg, p);
      if (a != b || got != want) ++faults;
    }
    List got, want;
    engine.CollectConnectedRouting(seg, &got);
    oracle::CollectConnected(board, want, seg);
    if (got != want) ++faults;
  }
  return faults;
}

TEST(RoutingIndex, AgreesWithTheScanOnRandomBoardsThroughEdits) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Engine e;
    RandomRouting(e.board(), random, 120);
    EXPECT_EQ(Differences(e.engine, e.board()), 0);
    // Edits through the engine's notes: moves, additions, removals.
    const auto& children = e.board().GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (!oracle::IsSeg(child) || random() % 4 != 0) continue;
      auto* seg = static_cast<qeNetSeg*>(child);
      seg->SetEndX(seg->end.x + 5);
      e.engine.NoteRoutingMoved(seg);
    }
    for (int k = 0; k < 20; ++k)
      e.engine.NoteRoutingAdded(AddSeg(e.board(), (random() % 6) * 5.0, (random() % 6) * 5.0, (random() % 6) * 5.0,
                                       (random() % 6) * 5.0, random() % 2 ? "A" : "B"));
    e.engine.NoteRoutingAdded(AddVia(e.board(), 10, 10, "A"));
    List drop;
    for (int32_t i = 0; i < children.GetCount(); ++i)
      if (oracle::IsSeg(children.GetAt(i)) && random() % 5 == 0) drop.push_back(children.GetAt(i));
    e.engine.DeleteCollectedRouting(drop);
    EXPECT_EQ(Differences(e.engine, e.board()), 0);
  }
}

}  // namespace

namespace {

// The reference routing put on the target as the trace copy puts it
// (mirrored about its axis unless the connectors run the same way, links of
// the target), and the target DIC areas placed after their partners'.
void StandInCopy(qePairPcb& e) {
  qeLibBoard& tar = *e.m_pTarBoard;
  const double axis = e.CopyMirrorAxis();
  const auto& children = e.m_pRefBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_NETSEG) {
      qeNetSeg* seg = static_cast<qeNetSeg*>(child)->Clone();
      seg->SetTrace(nullptr);
      seg->SetStartConnection(nullptr);
      seg->SetEndConnection(nullptr);
      seg->SetNet(nullptr);
      if (!e.m_bSameDirConn) seg->Set(axis - seg->start.x, seg->start.y, axis - seg->end.x, seg->end.y);
      tar.AddChild(seg);
      e.NoteRoutingAdded(seg);
    }
  }
  // A bus across the whole board, as long copied routing runs.
  qeRect outline;
  tar.GetBoardOutlineRect(outline);
  for (int k = 0; k < 4; ++k)
    e.NoteRoutingAdded(AddSeg(tar, outline.GetMinX() + 1, 3.0 + k, outline.GetMaxX() - 1, 3.0 + k, "BUS"));
  for (qeInstComp* dic : e.m_vecTarDic) {
    qeInstComp* partner = e.PartnerOfTarget(dic);
    if (partner == nullptr || e.m_mapRefDicArea.count(partner) == 0) continue;
    // Placed after its partner, as the placement step puts it.
    const qePoint at = partner->GetOrigin();
    const qeRect box = partner->GetBoundBox();
    if (e.m_bSameDirConn) {
      dic->SetPosition(at);
      dic->SetBoundBox(box);
    } else {
      dic->SetPosition(qePoint(axis - at.x, at.y));
      dic->SetBoundBox(qeRect(axis - box.GetMaxX(), box.GetMaxY(), axis - box.GetMinX(), box.GetMinY()));
    }
    qeRect area = e.m_mapRefDicArea[partner];
    if (!e.m_bSameDirConn) area = qeRect(axis - area.GetMaxX(), area.GetMaxY(), axis - area.GetMinX(), area.GetMinY());
    e.m_mapTarDicArea[dic] = area;
  }
  tar.XGenerateNetTrace(nullptr);
  tar.XLinkCadNet();
  tar.XUpdateBoundBox();
  tar.XUpdateQuadTree();
  tar.SetFollowEdits(false);
}

void Refresh(qeLibBoard& board) {
  board.XGenerateNetTrace(nullptr);
  board.XLinkCadNet();
  board.XUpdateBoundBox();
  board.XUpdateQuadTree();
  board.SetFollowEdits(false);
}

TEST(RoutingIndex, AgreesWithTheScanAfterEachStepOfABuiltRun) {
  for (bool facing : {true, false}) {
    SCOPED_TRACE(facing);
    stPairBuildOptions options;
    options.parts = 300;
    options.facing = facing;
    stPairBuild build = qeBuildBoardPair(options);
    MsgCapture log;
    qePairPcb e(&build.target->board);
    e.m_vecRefBoards.push_back(&build.reference->board);
    ASSERT_TRUE(qeRunPairingSetUp(e));
    // Every other DIC the same way round, so that areas stand apart and the
    // flip has work to do.
    for (size_t i = 1; i < e.m_vecTarDic.size(); i += 2) e.m_mapDicSameDir[e.m_vecTarDic[i]] = true;
    qeLibBoard& tar = build.target->board;
    // The index exists before the routing arrives and follows every step.
    std::vector<qeCadPcb*> none;
    e.CollectObjectsAtPoint(qePoint(0, 0), none);
    StandInCopy(e);
    ASSERT_GT(e.GetPointIndex()->GetCount(), 20);
    EXPECT_EQ(Differences(e, tar), 0);
    e.DivideObjectsByArea();
    ASSERT_GE(e.m_vecAreas.size(), 2u);
    for (size_t i = 0; i + 1 < e.m_vecAreas.size(); ++i)
      EXPECT_EQ(e.m_vecAreas[i].GetMaxX(), e.m_vecAreas[i + 1].GetMinX()) << i;
    EXPECT_FALSE(e.m_listDividedSegs.empty());
    EXPECT_EQ(Differences(e, tar), 0);
    e.FlipObjects();
    Refresh(tar);
    EXPECT_EQ(Differences(e, tar), 0);
    EXPECT_EQ(qeCheckBoardConsistency(tar), "");
    e.GeneratePortList();
    e.DecideSweepDirection();
    // Every port is an area's port, computed the same way, and every
    // divided segment with an end on the port of its first area is in it.
    for (const auto& [x, segs] : e.m_mapPorts) {
      bool known = false;
      for (const qeRect& area : e.m_vecAreas)
        known = known || x == qePairPcb::LeftPortX(area) || x == qePairPcb::RightPortX(area);
      EXPECT_TRUE(known) << x;
      for (const qeNetSeg* seg : segs)
        // Cut and flipped ends lie on their port exactly.
        EXPECT_TRUE(seg->start.x == x || seg->end.x == x) << x;
    }
    EXPECT_FALSE(e.m_mapPorts.empty());
    e.RemoveUnpairedComponentRouting();
    Refresh(tar);
    EXPECT_EQ(Differences(e, tar), 0);
    EXPECT_EQ(qeCheckBoardConsistency(tar), "");
    // Nothing deleted stays in a port or the divided list.
    std::set<const qeCadPcb*> children;
    for (int32_t i = 0; i < tar.GetChildren().GetCount(); ++i) children.insert(tar.GetChildren().GetAt(i));
    for (const qeNetSeg* seg : e.m_listDividedSegs) EXPECT_EQ(children.count(seg), 1u);
    for (const auto& [x, segs] : e.m_mapPorts)
      for (const qeNetSeg* seg : segs) EXPECT_EQ(children.count(seg), 1u);
  }
}

}  // namespace

namespace {

// A stop request at the first check point inside each routing step: what the
// step has done by then leaves a board whose derived data rebuilds whole,
// and the index still agrees with the scan.
TEST(RoutingSteps, AStopInsideEachStepLeavesTheBoardWhole) {
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    stPairBuildOptions options;
    options.parts = 300;
    stPairBuild build = qeBuildBoardPair(options);
    MsgCapture log;
    qePairPcb e(&build.target->board);
    e.m_vecRefBoards.push_back(&build.reference->board);
    ASSERT_TRUE(qeRunPairingSetUp(e));
    for (size_t i = 1; i < e.m_vecTarDic.size(); i += 2) e.m_mapDicSameDir[e.m_vecTarDic[i]] = true;
    StandInCopy(e);
    std::vector<qeCadPcb*> none;
    e.CollectObjectsAtPoint(qePoint(0, 0), none);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    e.SetStopToken(plat::StopToken(flag));
    qeLibBoard& tar = build.target->board;
    tar.SetFollowEdits(true);
    bool stopped = false;
    auto run = [&](auto&& call, bool stopHere) {
      flag->store(stopHere);
      try {
        call();
      } catch (...) {
        stopped = true;
      }
    };
    run([&] { e.DivideObjectsByArea(); }, step == 0);
    if (!stopped) run([&] { e.FlipObjects(); }, step == 1);
    if (!stopped) {
      Refresh(tar);
      e.GeneratePortList();
      run([&] { e.RemoveUnpairedComponentRouting(); }, step == 2);
    }
    EXPECT_TRUE(stopped);
    Refresh(tar);
    EXPECT_EQ(qeCheckBoardConsistency(tar), "");
    EXPECT_EQ(Differences(e, tar), 0);
  }
}

}  // namespace
