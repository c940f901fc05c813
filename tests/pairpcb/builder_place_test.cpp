// Placement and trace copy on built board pairs, judged by the builder's
// truth: every paired target part at its true partner's place (mirrored or
// moved with its DIC's block when the connectors face each other), angle
// and side; the reference routing on the target at the truth's mirrored
// coordinates; and a target that stands on its own once the reference is
// gone.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "foundation/qeArchive.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbFilter.h"
#include "model/qePcbLayer.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// The run's steps up to the trace copy and its refresh, as the driver calls
// them.
bool RunToTraceCopy(qePairPcb& e) {
  // When the pairing steps fail nothing is placed or copied, and the caller's ASSERT_TRUE ends the
  // test before it reads half-made results.
  if (!qeRunPairingSteps(e)) return false;
  e.CollectReversedDicBlocks();
  e.FindRepeatedPattern();
  e.PlaceTargetComponents();
  e.CopyTraces();
  qeLibBoard* tar = e.m_pTarBoard;
  // The copy has just added children to the target, so net traces, net links, bounds and quad tree
  // are brought up to date before the test compares net pointers and runs the consistency check.
  tar->XGenerateNetTrace(nullptr);
  tar->XLinkCadNet();
  tar->XUpdateBoundBox();
  tar->XUpdateQuadTree();
  return true;
}

bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

// The second fmod is needed because fmod keeps the sign of its first argument: -90 stays -90,
// becomes 270 after adding 360 and stays 270, while 450 gives 90, then 450, then 90 again.
double Wrap(double angle) { return std::fmod(std::fmod(angle, 360) + 360, 360); }

using SegKey = std::tuple<std::string, long long, long long, long long, long long>;
// Rounds coordinates to whole millionths so that keys compare exactly despite floating-point
// noise. The ends are not sorted, so a copy with start and end swapped gives another key and
// counts as different.
SegKey Key(const std::string& net, double x1, double y1, double x2, double y2) {
  auto q = [](double v) { return std::llround(v * 1e6); };
  return {net, q(x1), q(y1), q(x2), q(y2)};
}

class BuiltPlacement : public ::testing::TestWithParam<bool> {};

TEST_P(BuiltPlacement, PartsAndRoutingWhereTheTruthPutsThem) {
  stPairBuildOptions options;
  options.parts = 1500;
  options.facing = GetParam();
  stPairBuild build = qeBuildBoardPair(options);
  qeLibBoard& ref = build.reference->board;
  qeLibBoard& tar = build.target->board;
  qeTest::MsgCapture log;
  qePairPcb engine(&tar);
  engine.m_vecRefBoards.push_back(&ref);
  ASSERT_TRUE(RunToTraceCopy(engine));

  qeRect outline;
  ASSERT_TRUE(tar.GetBoardOutlineRect(outline));
  // The mirror axis is the middle of the target's outline: with an outline from 0 to 200, c is 100
  // and a partner at x 30 belongs at 2 * 100 - 30 = 170.
  const double c = outline.GetCenter().x;
  // The moves of the DICs: a block member moves as its DIC does.
  std::set<long long> dicMoves;
  // Collects how far each target DIC stands in x from its true partner, in whole millionths, so
  // that equal moves fall on one set entry and can be looked up exactly for the other parts.
  for (const qeInstComp* q : engine.m_vecTarDic) {
    const qeInstComp* r = ref.FindComponent(build.truth[static_cast<const char*>(q->GetRefDes())].c_str(), false);
    ASSERT_NE(r, nullptr);
    dicMoves.insert(std::llround((q->GetOrigin().x - r->GetOrigin().x) * 1e6));
  }
  int32_t checked = 0, mirrored = 0, moved = 0;
  for (const auto& [tc, rc] : engine.m_mapTarToRef) {
    const std::string t = static_cast<const char*>(tc->GetRefDes());
    // The partner comes from the truth, not from rc, so a wrong pair shows up here as a wrong
    // place instead of being compared with itself.
    const qeInstComp* r = ref.FindComponent(build.truth[t].c_str(), false);
    ASSERT_NE(r, nullptr) << t;
    const qePoint tp = tc->GetOrigin(), rp = r->GetOrigin();
    EXPECT_TRUE(Near(tp.y, rp.y)) << t;
    EXPECT_EQ(tc->IsMirrored(), r->IsMirrored()) << t;
    if (!options.facing) {
      EXPECT_TRUE(Near(tp.x, rp.x)) << t;
      EXPECT_TRUE(Near(tc->GetAngle(), r->GetAngle())) << t;
    } else {
      // A part may stand mirrored or moved by one of the DIC offsets; both are accepted because
      // the test does not work out which block a part belongs to.
      const bool isMirror = Near(tp.x, 2 * c - rp.x);
      const bool isBlock = dicMoves.count(std::llround((tp.x - rp.x) * 1e6)) != 0;
      EXPECT_TRUE(isMirror || isBlock) << t << " at " << tp.x << " partner at " << rp.x;
      mirrored += isMirror;
      // A part whose place satisfies both rules counts as mirrored, so moved holds just those
      // parts that the block move alone explains.
      moved += isBlock && !isMirror;
      const double turn = Wrap(tc->GetAngle() - r->GetAngle());
      EXPECT_TRUE(Near(turn, 0) || Near(turn, 180)) << t;
    }
    ++checked;
  }
  // With one check per pair, equal sizes mean that no part named by the truth was left unplaced
  // for want of a partner.
  EXPECT_EQ(checked, static_cast<int32_t>(build.truth.size()));
  if (options.facing) {
    // Both kinds of placement must really occur, otherwise the either-or check above could pass
    // with one of them untested.
    EXPECT_GT(mirrored, 0);
    EXPECT_GT(moved, 0);
  }

  // Routing: every reference segment off the inter-DIC nets, at the
  // mirrored place, under its reference net name.
  qePairPcb::qeSkipNets skip;
  engine.CollectInterDicNets(skip);
  // The sum of the outline's edges is twice its middle, so axis - x mirrors a coordinate: with
  // edges 0 and 200, x 30 becomes 170.
  const double axis = options.facing ? outline.GetMinX() + outline.GetMaxX() : 0;
  // Multisets keep duplicates, so a segment copied twice, or one of two identical segments lost,
  // breaks the equality.
  std::multiset<SegKey> expected, found;
  for (int32_t i = 0; i < ref.GetChildren().GetCount(); ++i) {
    const auto* seg = dynamic_cast<const qeNetSeg*>(ref.GetChildren().GetAt(i));
    // The cast also lets classes derived from qeNetSeg through, such as arcs; the type code
    // narrows the comparison to plain segments.
    if (seg == nullptr || seg->GetTypeCode() != QE_TYPE_NETSEG) continue;
    const std::string net = static_cast<const char*>(seg->GetNetName());
    // Nets between DICs are left out of the expectation while the target is read without this
    // filter, so one of their segments turning up on the target fails the comparison.
    if (skip.count(seg->GetNetName()) != 0) continue;
    // Segments shorter than 9e-5 along both axes are not expected on the target, so the copy has
    // to drop them.
    if (std::fabs(seg->start.x - seg->end.x) < 9e-5 && std::fabs(seg->start.y - seg->end.y) < 9e-5) continue;
    const double x1 = options.facing ? axis - seg->start.x : seg->start.x;
    const double x2 = options.facing ? axis - seg->end.x : seg->end.x;
    expected.insert(Key(net, x1, seg->start.y, x2, seg->end.y));
  }
  for (int32_t i = 0; i < tar.GetChildren().GetCount(); ++i) {
    const auto* seg = dynamic_cast<const qeNetSeg*>(tar.GetChildren().GetAt(i));
    if (seg == nullptr || seg->GetTypeCode() != QE_TYPE_NETSEG) continue;
    found.insert(Key(static_cast<const char*>(seg->GetNetName()), seg->start.x, seg->start.y, seg->end.x, seg->end.y));
    // The pointer must be the target's own net of that name; a link left pointing at the
    // reference's net would have the right name but fail here.
    EXPECT_EQ(seg->GetNet(), build.target->nets.FindNet(seg->GetNetName()));
  }
  // Guards against a comparison of two nearly empty sets, which would pass without proving
  // anything.
  EXPECT_GT(expected.size(), 100u);
  EXPECT_TRUE(expected == found) << expected.size() << " expected, " << found.size() << " found";
  EXPECT_EQ(qeCheckBoardConsistency(tar), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, BuiltPlacement, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Facing" : "SameWay"; });

// Routing with a padstack and a fill on the reference, and its own layer.
void AddViaAndFill(qeManagedBoard& doc, const char* net) {
  auto* layer = new qePcbLayer();
  layer->SetLayer(1);
  doc.layers.AddLayer(layer);
  auto* pad = new qeLibPad();
  pad->SetName("RND24");
  pad->SetUnit(QE_UNIT_MIL);
  auto* shape = new qeGfxShape();
  shape->kind = QE_SHAPE_CIRCLE;
  shape->size = qeSize(0.6, 0.6);
  shape->UpdateOutline();
  pad->AddShape(shape);
  pad->XUpdateBoundBox();
  doc.library.AddPad(pad);
  auto* stack = new qeLibStack();
  stack->SetName("VIA24");
  stack->SetUnit(QE_UNIT_MIL);
  auto* instance = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
  instance->SetLayer(1);
  stack->AddPad(instance);
  doc.library.AddStack(stack);
  auto* via = static_cast<qeInstVia*>(stack->CreateInstance(33, 44, 0, false, false));
  via->SetNetName(net);
  doc.board.AddChild(via);
  auto* fill = new qeNetFill();
  fill->SetNetName(net);
  fill->SetLayer(1);
  auto* square = new qePolygon();
  square->AddPointXY(60, 60, true);
  square->AddPointXY(70, 60, true);
  square->AddPointXY(70, 70, true);
  square->AddPointXY(60, 70, true);
  fill->SetOutline(square);
  fill->XUpdateBoundBox();
  doc.board.AddChild(fill);
  // The refresh runs after both children are on the board, so that it takes them in before an
  // engine reads this board.
  doc.board.Link(&doc.board);
  doc.board.XGenerateNetTrace(nullptr);
  doc.board.XLinkCadNet();
  doc.board.XUpdateBoundBox();
  doc.board.XUpdateQuadTree();
}

TEST(BuiltPlacement, TargetStandsAloneOnceTheReferenceIsGone) {
  stPairBuildOptions options;
  options.parts = 400;
  stPairBuild build = qeBuildBoardPair(options);
  AddViaAndFill(*build.reference, "GND");
  {
    // The target needs a layer 1 of its own, because the copied via pad and fill lie on it and the
    // pick further down filters by it.
    auto* layer = new qePcbLayer();
    layer->SetLayer(1);
    build.target->layers.AddLayer(layer);
  }
  qeTest::MsgCapture log;
  {
    // The engine holds a raw pointer to the reference board, so this scope ends its life before
    // the reference is destroyed.
    qePairPcb engine(&build.target->board);
    engine.m_vecRefBoards.push_back(&build.reference->board);
    ASSERT_TRUE(engine.PairPcb());
  }
  // From here on a pointer left over from the reference would dangle; the refresh, consistency
  // check, pick and write below all run on the target with its partner gone.
  build.reference.reset();
  qeLibBoard& tar = build.target->board;
  tar.XGenerateNetTrace(nullptr);
  tar.XGenerateGuide(nullptr, nullptr);
  tar.XLinkCadNet();
  tar.Link(&tar);
  tar.XUpdateBoundBox();
  tar.XUpdateQuadTree();
  EXPECT_EQ(qeCheckBoardConsistency(tar), "");

  const qeInstVia* via = nullptr;
  for (int32_t i = 0; i < tar.GetChildren().GetCount() && via == nullptr; ++i)
    if (tar.GetChildren().GetAt(i)->GetTypeCode() == QE_TYPE_INSTVIA)
      via = static_cast<const qeInstVia*>(tar.GetChildren().GetAt(i));
  ASSERT_NE(via, nullptr);
  // The copied via must use the target library's stack of the same name, which shows that the
  // stack was brought over and relinked rather than shared with the reference.
  EXPECT_EQ(via->GetLibItem(), build.target->library.FindStack("VIA24"));
  ASSERT_NE(via->GetLibStack(), nullptr);

  qePcbFilter filter;
  filter.SetLayerFlag(1, true);
  filter.transform.scaleX = 1;
  filter.mode = 4;
  for (uint32_t code : {QE_TYPE_INSTVIA, QE_TYPE_NETSEG, QE_TYPE_NETFILL})
    filter.SetAt(code, QE_FILTER_ALL_ITEMS, true);
  // Picks at the via's own origin with vias, segments and fills switched on, so an empty result
  // means the selection does not reach the copied routing.
  filter.points.Add(via->GetOrigin());
  const auto* picked = tar.GetSelectionManager().PickPcb(&filter, nullptr, 0);
  ASSERT_NE(picked, nullptr);
  EXPECT_GT(picked->GetCount(), 0);

  qeArchiveString out;
  tar.Write(out);
  EXPECT_GT(out.GetLength(), 0);
}

}  // namespace
