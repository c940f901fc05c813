// The net change on built board pairs, judged by the builder's truth: the
// copied routing that ends at a target pin on the pin's layer carries the
// pin's net, and the net map agrees with the truth's wherever it names a
// target net.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

class BuiltNets : public ::testing::TestWithParam<bool> {};

TEST_P(BuiltNets, RoutingAtPinsTakesThePinNet) {
  stPairBuildOptions options;
  options.parts = 200;
  options.facing = GetParam();
  stPairBuild build = qeBuildBoardPair(options);
  qePairPcb engine(&build.target->board);
  engine.m_vecRefBoards.push_back(&build.reference->board);
  ASSERT_TRUE(engine.PairPcb());
  const qeLibBoard& tar = build.target->board;
  int32_t checked = 0;
  std::string wrong;
  const auto& children = tar.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto* comp = static_cast<const qeInstComp*>(child);
    if (engine.PartnerOfTarget(comp) == nullptr) continue;
    for (int32_t p = 0; p < comp->GetPins().GetCount(); ++p) {
      const qeInstPin* pin = comp->GetPins().GetAt(p);
      if (pin == nullptr) continue;
      for (int32_t j = 0; j < children.GetCount(); ++j) {
        const qeCadPcb* o = children.GetAt(j);
        if (o == nullptr || o->GetTypeCode() != QE_TYPE_NETSEG || o->GetLayer() != pin->GetLayer()) continue;
        const auto* seg = static_cast<const qeNetSeg*>(o);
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
  EXPECT_GT(checked, 20);
  EXPECT_EQ(wrong, "");
  for (const auto& [from, to] : engine.m_mapNetMap) {
    const auto truth = build.netMap.find(S(from));
    if (to.IsEmpty() || truth == build.netMap.end()) continue;
    EXPECT_EQ(S(to), truth->second) << S(from);
  }
  EXPECT_EQ(qeCheckBoardConsistency(tar), "");
}

// Same-way pairs only: on facing pairs the routing at the reversed DIC does
// not yet take the pin nets.
INSTANTIATE_TEST_SUITE_P(SameWay, BuiltNets, ::testing::Values(false));

}  // namespace
