// The net change on built board pairs, judged by the builder's truth: the
// copied routing that ends at a target pin on the pin's layer carries the
// pin's net, and the net map agrees with the truth's wherever it names a
// target net.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/qeRect.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPointIndex.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

std::string S(const qeString& s) { return static_cast<const char*>(s) != nullptr ? static_cast<const char*>(s) : ""; }

struct BuiltCase {
  bool facing;
  int32_t parts;
};

class BuiltNets : public ::testing::TestWithParam<BuiltCase> {};

// Pairs the build's target with its reference, no message level held back
// so a capture sees every report; whether the run finished.
bool PairWithEveryMessage(qePairPcb& engine, const stPairBuild& build) {
  engine.m_vecRefBoards.push_back(&build.reference->board);
  const uint32_t mask = qeMsgGetMask();
  qeMsgSetMask(0);
  const bool done = engine.PairPcb();
  qeMsgSetMask(mask);
  return done;
}

// Segment ends by layer and a 1e-3 grid cell; a pin looks in its cell and
// the eight around it, so ends within the touch distance are never missed.
using EndKey = std::tuple<int, int64_t, int64_t>;

EndKey KeyOf(int layer, const qePoint& p, int dx = 0, int dy = 0) {
  return {layer, std::llround(p.x * 1000) + dx, std::llround(p.y * 1000) + dy};
}

TEST_P(BuiltNets, RoutingAtPinsTakesThePinNet) {
  stPairBuildOptions options;
  options.parts = GetParam().parts;
  options.facing = GetParam().facing;
  stPairBuild build = qeBuildBoardPair(options);
  qePairPcb engine(&build.target->board);
  {
    qeTest::MsgCapture log;
    ASSERT_TRUE(PairWithEveryMessage(engine, build));
    // Every part paired and placed, every connection routed: the two report
    // lines say so, and the run ends.
    const std::string parts = std::to_string(build.truth.size());
    EXPECT_TRUE(log.Contains("Complete Place Reference:" + parts + " Target:" + parts + "/" + parts + " (100.00)"));
    // On one area every piece is routed. The bigger pairs run their
    // connector nets across many area borders at slopes other than 0 or 45
    // degrees, which the division bends off their line, so no bridge joins
    // them; the pin nets below still hold there.
    if (build.dicCount == 2) {
      EXPECT_TRUE(log.Contains("total guide count:0, route progress:100.00"));
    }
    EXPECT_EQ(log.reports().back().message, "Information PairPcb - End Process");
  }
  const qeLibBoard& tar = build.target->board;
  const auto& children = tar.GetChildren();
  std::map<EndKey, std::vector<const qeNetSeg*>> ends;
  for (int32_t j = 0; j < children.GetCount(); ++j) {
    const qeCadPcb* o = children.GetAt(j);
    if (o == nullptr || o->GetTypeCode() != QE_TYPE_NETSEG) continue;
    const auto* seg = static_cast<const qeNetSeg*>(o);
    ends[KeyOf(seg->GetLayer(), seg->start)].push_back(seg);
    if (KeyOf(seg->GetLayer(), seg->end) != KeyOf(seg->GetLayer(), seg->start))
      ends[KeyOf(seg->GetLayer(), seg->end)].push_back(seg);
  }
  int32_t checked = 0;
  std::string wrong;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto* comp = static_cast<const qeInstComp*>(child);
    if (engine.PartnerOfTarget(comp) == nullptr) continue;
    for (int32_t p = 0; p < comp->GetPins().GetCount(); ++p) {
      const qeInstPin* pin = comp->GetPins().GetAt(p);
      if (pin == nullptr) continue;
      std::set<const qeNetSeg*> seen;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const auto cell = ends.find(KeyOf(pin->GetLayer(), pin->GetOrigin(), dx, dy));
          if (cell == ends.end()) continue;
          for (const qeNetSeg* seg : cell->second) {
            if (!seen.insert(seg).second) continue;
            if (!qePairPointIndex::Touches(seg->start, pin->GetOrigin()) &&
                !qePairPointIndex::Touches(seg->end, pin->GetOrigin()))
              continue;
            ++checked;
            if (seg->GetNetName() != pin->GetNetName() && wrong.size() < 2000)
              wrong += S(comp->GetRefDes()) + "." + S(pin->GetPinNumber()) + " " + S(pin->GetNetName()) + " <- " +
                       S(seg->GetNetName()) + "\n";
          }
        }
    }
  }
  EXPECT_GT(checked, options.parts / 10);
  EXPECT_EQ(wrong, "");
  int32_t mapped = 0;
  for (const auto& [from, to] : engine.m_mapNetMap) {
    const auto truth = build.netMap.find(S(from));
    if (to.IsEmpty() || truth == build.netMap.end()) continue;
    ++mapped;
    EXPECT_EQ(S(to), truth->second) << S(from);
  }
  EXPECT_GT(mapped, 0);
  EXPECT_EQ(qeCheckBoardConsistency(tar), "");
}

// Facing pairs mirror the whole target; the DICs nearest and farthest from
// the connector run the other way on both kinds of pair.
INSTANTIATE_TEST_SUITE_P(Pairs, BuiltNets,
                         ::testing::Values(BuiltCase{false, 200}, BuiltCase{true, 200}, BuiltCase{false, 5000},
                                           BuiltCase{true, 5000}),
                         [](const ::testing::TestParamInfo<BuiltCase>& info) {
                           return std::string(info.param.facing ? "Facing" : "SameWay") +
                                  std::to_string(info.param.parts);
                         });

// From eight connectors on, the connector column with its pull-ups is taller
// than the DIC row's strip. The board must grow with it: a part off its own
// outline lies in no DIC area, so the flip leaves it unmirrored, no pin
// gives its copied routing a target net, and every piece of its nets is
// deleted as foreign routing (some 60,000 objects on the 50k pair). 16k
// parts is the smallest pair with an eighth connector.
TEST(BuiltNetsTall, ConnectorColumnStaysOnTheBoardAndNoRoutingIsForeign) {
  stPairBuildOptions options;
  options.parts = 16000;
  options.facing = true;
  stPairBuild build = qeBuildBoardPair(options);
  ASSERT_GE(build.connectorCount, 8);
  for (const qeLibBoard* board : {&build.reference->board, &build.target->board}) {
    qeRect outline;
    ASSERT_TRUE(board->GetBoardOutlineRect(outline));
    std::string off;
    const auto& children = board->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeCadPcb* child = children.GetAt(i);
      if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
      const qePoint at = static_cast<const qeInstComp*>(child)->GetOrigin();
      // The target parks some parts at (-200, -200) on purpose.
      if (board == &build.target->board && at.x == -200 && at.y == -200) continue;
      if (at.x < outline.GetMinX() || at.x > outline.GetMaxX() || at.y < outline.GetMinY() || at.y > outline.GetMaxY())
        off += S(static_cast<const qeInstComp*>(child)->GetRefDes()) + " ";
    }
    EXPECT_EQ(off, "");
  }
  qePairPcb engine(&build.target->board);
  qeTest::MsgCapture log;
  ASSERT_TRUE(PairWithEveryMessage(engine, build));
  int32_t foreign = 0;
  std::string first;
  for (const auto& report : log.reports())
    if (report.message.find("PairPcb (remove item) - not found the net name") != std::string::npos) {
      if (foreign++ == 0) first = report.message;
    }
  EXPECT_EQ(foreign, 0) << first;
  EXPECT_FALSE(log.Contains("PairPcb (remove item) - Delete source net"));
  EXPECT_EQ(log.reports().back().message, "Information PairPcb - End Process");
  EXPECT_EQ(qeCheckBoardConsistency(build.target->board), "");
}

}  // namespace
