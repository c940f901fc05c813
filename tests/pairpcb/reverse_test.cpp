// Routing at reversed DICs: renamed after the pin at the mirrored place of
// the run and mirrored about the DIC; block members' routing brought back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "pair_fixtures.h"
#include "routing_fixtures.h"

namespace qeTest {
namespace {

std::string S(const qeString& s) { return static_cast<const char*>(s) != nullptr ? static_cast<const char*>(s) : ""; }

void AddNets(qeManagedBoard& doc, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    auto* net = new qeCadNet();
    net->SetNetName(name.c_str());
    doc.nets.AddNet(net);
  }
}

// A reversed DIC U1 at x = 50 whose pins stand at x = 48, 48.5, ... with a
// vertical segment of net "R" from each pin; its area spans x 40 to 60.
struct Reversed {
  TestBoard tar, ref;
  qeInstComp* dic;
  std::vector<qeNetSeg*> segs;
  std::unique_ptr<EngineOver> e;
  Reversed(const std::vector<PinSpec>& pins, bool area = true) {
    AddNets(tar.doc, {"A", "B", "C", "D", "M"});
    dic = tar.Comp("U1", "DIC", "D", pins, 50, 0);
    for (int32_t i = 0; i < dic->GetPins().GetCount(); ++i) {
      const double x = dic->GetPins().GetAt(i)->GetOrigin().x;
      segs.push_back(AddSeg(tar.board, x, 0, x, 5, "R", 1));
    }
    e = std::make_unique<EngineOver>(tar, ref);
    qePinList run;
    for (int32_t i = 0; i < dic->GetPins().GetCount(); ++i) run.push_back(dic->GetPins().GetAt(i));
    e->engine.m_mapCompPins[dic] = run;
    if (area) e->engine.m_mapTarDicArea[dic] = qeRect(40, 10, 60, -10);
  }
};

TEST(PairReverse, RunRenamedAndMirrored) {
  struct Case {
    std::vector<PinSpec> pins;
    std::vector<std::string> nets;
  } cases[] = {
      {{{"1", "A"}, {"2", "B"}, {"3", "C"}, {"4", "D"}}, {"D", "C", "B", "A"}},
      {{{"1", "A"}, {"2", "B"}, {"3", "C"}}, {"C", "B", "A"}},
      // A mirrored net the target lacks: the name stays, the move happens.
      {{{"1", "A"}, {"2", "NONE"}}, {"R", "A"}},
  };
  for (const Case& c : cases) {
    Reversed r(c.pins);
    std::vector<double> xs;
    for (qeNetSeg* s : r.segs) xs.push_back(s->start.x);
    r.e->engine.ReverseSegments();
    for (size_t i = 0; i < r.segs.size(); ++i) {
      EXPECT_EQ(S(r.segs[i]->GetNetName()), c.nets[i]) << i;
      EXPECT_DOUBLE_EQ(r.segs[i]->start.x, 100 - xs[i]) << i;
      EXPECT_DOUBLE_EQ(r.segs[i]->end.x, 100 - xs[i]) << i;
      EXPECT_DOUBLE_EQ(r.segs[i]->end.y, 5) << i;
    }
  }
}

TEST(PairReverse, RoutingAwayFromEveryDicStaysInPlace) {
  Reversed r({{"1", "A"}, {"2", "B"}}, false);
  const double x0 = r.segs[0]->start.x;
  r.e->engine.ReverseSegments();
  EXPECT_EQ(S(r.segs[0]->GetNetName()), "B");
  EXPECT_DOUBLE_EQ(r.segs[0]->start.x, x0);
  EXPECT_DOUBLE_EQ(r.e->engine.GetDicMirrorX(r.segs[0]), 0);
}

TEST(PairReverse, ArcKeepsItsShapeWithReversedDirection) {
  TestBoard tar, ref;
  qeInstComp* dic = tar.Comp("U1", "DIC", "D", {{"1", "A"}}, 0, 0);
  qeInstPin* pin = dic->GetPins().GetAt(0);
  pin->SetPosition(qePoint(10, 0));
  AddNets(tar.doc, {"A"});
  auto* arc = new qeNetSegArc();
  arc->SetNetName("R");
  arc->SetLayer(1);
  arc->Set(10, 0, 12, 2);
  arc->SetCenter(qePoint(10, 2, 0, 2));
  arc->XUpdateBoundBox();
  tar.board.AddChild(arc);
  EngineOver e(tar, ref);
  e.engine.m_mapCompPins[dic] = {pin};
  e.engine.m_mapTarDicArea[dic] = qeRect(-20, 10, 20, -10);
  e.engine.ReverseSegments();
  EXPECT_DOUBLE_EQ(arc->start.x, -10);
  EXPECT_DOUBLE_EQ(arc->start.y, 0);
  EXPECT_DOUBLE_EQ(arc->end.x, -12);
  EXPECT_DOUBLE_EQ(arc->end.y, 2);
  EXPECT_DOUBLE_EQ(arc->GetCenter().x, -10);
  EXPECT_DOUBLE_EQ(arc->GetCenter().y, 2);
  EXPECT_DOUBLE_EQ(arc->GetCenter().r, -2);
  EXPECT_EQ(S(arc->GetNetName()), "A");
}

TEST(PairReverse, BlockMemberRoutingComesBackToThePin) {
  Reversed r(std::vector<PinSpec>{{"1", "A"}});
  // A member at x 45 whose routing of its net M the copy laid at x 55.
  qeInstComp* member = r.tar.Comp("C1", "CAP", "C0603", {{"1", "M"}}, 47, 0);
  const double px = member->GetPins().GetAt(0)->GetOrigin().x;
  qeNetSeg* seg = AddSeg(r.tar.board, 100 - px, 0, 100 - px, -6, "M", 1);
  qeNetSeg* foreign = AddSeg(r.tar.board, 100 - px, 0, 100 - px, 6, "Q", 1);
  qePairPcb& g = r.e->engine;
  g.m_vecTarComp = {member, r.dic};
  g.m_vecTarDic = {r.dic};
  g.m_mapRevDicBlock[member] = true;
  g.m_mapRevDicBlock[r.dic] = true;
  g.m_mapCompPins.clear();
  g.ReverseSegments();
  EXPECT_DOUBLE_EQ(seg->start.x, px);
  ASSERT_NE(seg->GetNet(), nullptr);
  EXPECT_EQ(S(seg->GetNet()->GetNetName()), "M");
  // Routing of another net at that place is not the member's.
  EXPECT_DOUBLE_EQ(foreign->start.x, 100 - px);
  // The DIC's own routing is no block member's.
  EXPECT_DOUBLE_EQ(r.segs[0]->start.x, 48);
}

}  // namespace
}  // namespace qeTest
