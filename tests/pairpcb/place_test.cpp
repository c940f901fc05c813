// Placement after the reference: the copy of place, angle, side and the
// silkscreen reference-designator label; the mirror with free parts, blocks
// moved whole around their DICs and parts mirrored on their own; the
// quadrant test that turns a part by 180 degrees.
#include <gtest/gtest.h>

#include "fonts/qeFontTextStroker.h"
#include "model/qePcbGraphicLabel.h"
#include "pair_fixtures.h"
#include "support/msg_capture.h"

namespace qeTest {
namespace {

struct Place {
  TestBoard ref, tar;
  std::unique_ptr<EngineOver> e;
  Place(double tx = 0, double ty = 0) {
    ref.Outline(0, 0, 100, 80);
    tar.Outline(tx, ty, tx + 100, ty + 80);
  }
  // A reference part and its target partner (parked far off), with pins at
  // the given offsets from the origin.
  std::pair<qeInstComp*, qeInstComp*> Pair(const std::string& name, double x, double y,
                                           const std::vector<qePoint>& pinAt = {{-1, 0}, {1, 0}}) {
    std::vector<PinSpec> pins;
    for (size_t i = 0; i < pinAt.size(); ++i) pins.push_back({std::to_string(i + 1), name + std::to_string(i)});
    qeInstComp* r = ref.Comp(name, "P", "G", pins, x, y);
    qeInstComp* t = tar.Comp("T" + name, "P", "G", pins, -500, -500);
    for (size_t i = 0; i < pinAt.size(); ++i) {
      r->GetPins().GetAt(static_cast<int32_t>(i))->SetPosition(qePoint(x + pinAt[i].x, y + pinAt[i].y));
      t->GetPins().GetAt(static_cast<int32_t>(i))->SetPosition(qePoint(-500 + pinAt[i].x, -500 + pinAt[i].y));
      r->GetPins().GetAt(static_cast<int32_t>(i))->SetQualifiedName((name + "." + std::to_string(i + 1)).c_str());
      t->GetPins().GetAt(static_cast<int32_t>(i))->SetQualifiedName(("T" + name + "." + std::to_string(i + 1)).c_str());
    }
    pairs.emplace_back(t, r);
    return {r, t};
  }
  qePairPcb& Engine(bool sameDir) {
    e = std::make_unique<EngineOver>(tar, ref);
    for (auto [t, r] : pairs) e->engine.RegisterPair(t, r);
    e->engine.m_bSameDirConn = sameDir;
    return e->engine;
  }
  std::vector<std::pair<qeInstComp*, qeInstComp*>> pairs;
};

TEST(PairPlace, SameWayCopiesPlaceAngleAndSide) {
  Place p;
  auto [r1, t1] = p.Pair("A", 30, 20);
  auto [r2, t2] = p.Pair("B", 70, 60);
  r1->SetAngle(90);
  r2->SetMirror(true);
  qePairPcb& engine = p.Engine(true);
  engine.PlaceTargetComponents();
  EXPECT_DOUBLE_EQ(t1->GetOrigin().x, 30);
  EXPECT_DOUBLE_EQ(t1->GetOrigin().y, 20);
  EXPECT_DOUBLE_EQ(t1->GetAngle(), 90);
  EXPECT_FALSE(t1->IsMirrored());
  EXPECT_DOUBLE_EQ(t2->GetOrigin().x, 70);
  EXPECT_DOUBLE_EQ(t2->GetOrigin().y, 60);
  EXPECT_TRUE(t2->IsMirrored());
  // The pins came along.
  EXPECT_NEAR(t1->GetPins().GetAt(0)->GetOrigin().y, 19, 1e-9);
}

qePcbLabel* RefDesLabel(qeInstComp* comp, const char* text, const char* font, double size, double x, double y) {
  auto* label = new qePcbLabel();
  label->SetLayer(0x10002001);
  label->SetLabelKind(2);
  label->Set(text);
  label->fontName = font;
  label->charHeight = size;
  label->charWidth = size;
  label->position = qePoint(x, y);
  comp->AddLabel(label);
  return label;
}

TEST(PairPlace, SilkscreenRefDesTakesTheReferenceLook) {
  qeRegisterFontTextStroker();
  // The target outline sits at (10, 20) from the reference's.
  Place p(10, 20);
  auto [r, t] = p.Pair("A", 30, 20);
  qePcbLabel* model = RefDesLabel(r, "R1", "std", 2.5, 31, 24);
  model->angle = 90;
  model->hJustify = QE_JUSTIFY_LEFT;
  model->strokeWidth = 0.3;
  qePcbLabel* own = RefDesLabel(t, "R501", "std", 1.0, -500, -500);
  auto* value = new qePcbLabel();
  value->SetLayer(0x10002001);
  value->SetLabelKind(4);
  value->Set("10K");
  value->position = qePoint(-490, -490);
  t->AddLabel(value);
  qePairPcb& engine = p.Engine(true);
  engine.PlaceTargetComponents();
  EXPECT_DOUBLE_EQ(t->GetOrigin().x, 40);
  EXPECT_DOUBLE_EQ(t->GetOrigin().y, 40);
  EXPECT_STREQ(static_cast<const qeString&>(*own), "R501");
  EXPECT_DOUBLE_EQ(own->position.x, 41);
  EXPECT_DOUBLE_EQ(own->position.y, 44);
  EXPECT_DOUBLE_EQ(own->angle, 90);
  EXPECT_DOUBLE_EQ(own->charHeight, 2.5);
  EXPECT_DOUBLE_EQ(own->strokeWidth, 0.3);
  EXPECT_EQ(own->hJustify, QE_JUSTIFY_LEFT);
  EXPECT_GT(own->GetStrokes().GetCount(), 0);
  // Any other label goes to the component's origin and angle.
  EXPECT_DOUBLE_EQ(value->position.x, 40);
  EXPECT_DOUBLE_EQ(value->position.y, 40);
}

TEST(PairPlace, MirrorMovesBlocksAndMirrorsTheRest) {
  // C = 50. A "Same" DIC at 20 with a capacitor 5 to its right; a free part
  // at 30; a "Revs" DIC at 65 with a part of its own and a part on the edge
  // the two areas share (x 42.5), which belongs to the first area in map
  // order.
  Place p;
  auto [sr, st] = p.Pair("U1", 20, 40);
  auto [cr, ct] = p.Pair("C1", 25, 40);
  auto [fr, ft] = p.Pair("F1", 30, 10);
  auto [vr, vt] = p.Pair("U2", 65, 40);
  auto [wr, wt] = p.Pair("R9", 75, 30);
  auto [er, et] = p.Pair("R8", 42.5, 30);
  ft->SetAngle(0);
  fr->SetAngle(45);
  qePairPcb& engine = p.Engine(false);
  engine.m_vecTarDic = {st, vt};
  engine.m_mapDicSameDir[st] = true;
  engine.m_mapDicSameDir[vt] = false;
  engine.m_mapFreeComps[ft] = true;
  MsgCapture log;
  engine.PlaceTargetComponents();
  EXPECT_DOUBLE_EQ(st->GetOrigin().x, 80);
  EXPECT_DOUBLE_EQ(ct->GetOrigin().x, 85);
  EXPECT_DOUBLE_EQ(ft->GetOrigin().x, 70);
  EXPECT_DOUBLE_EQ(ft->GetAngle(), 45);
  EXPECT_DOUBLE_EQ(vt->GetOrigin().x, 35);
  EXPECT_DOUBLE_EQ(wt->GetOrigin().x, 25);
  EXPECT_DOUBLE_EQ(et->GetOrigin().x, 42.5 + 60);
  EXPECT_DOUBLE_EQ(wt->GetOrigin().y, 30);
  // The areas follow the DICs.
  EXPECT_DOUBLE_EQ(engine.m_mapTarDicArea[st].GetMinX(), 57.5);
}

TEST(PairPlace, QuadrantTurns) {
  struct Case {
    const char* name;
    bool block;
    qePoint tarPin, refPin;
    int a, b;
    bool turned;
  };
  const Case cases[] = {
      {"own, 4 and 4", false, {-1, 0}, {-1, 0}, 4, 4, true}, {"own, 6 and 4", false, {1, 0}, {-1, 0}, 6, 4, false},
      {"block, 2 and 8", true, {0, 1}, {0, -1}, 2, 8, true}, {"block, 8 and 8", true, {0, -1}, {0, -1}, 8, 8, false},
      {"block, 4 and 6", true, {-1, 0}, {1, 0}, 4, 6, true}, {"own, 1 and 3", false, {-1, 1}, {1, 1}, 1, 3, false},
  };
  for (const Case& c : cases) {
    Place p;
    auto [dr, dt] = p.Pair("U1", 60, 40);
    auto [rr, rt] = p.Pair("R1", 70, 30, {c.refPin, {5, 5}});
    // The target's anchor pin sits where the case puts it.
    rt->GetPins().GetAt(0)->SetPosition(qePoint(-500 + c.tarPin.x, -500 + c.tarPin.y));
    qePairPcb& engine = p.Engine(false);
    engine.m_vecTarDic = {dt};
    engine.m_mapDicSameDir[dt] = false;
    if (c.block) engine.m_mapRevDicBlock[rt] = true;
    engine.m_mapTarAnchorPin[rt] = rt->GetPins().GetAt(0);
    engine.m_mapRefAnchorPin[rr] = rr->GetPins().GetAt(0);
    EXPECT_EQ(qePairPcb::GetPinQuadrant(rr->GetPins().GetAt(0), rr), c.b) << c.name;
    MsgCapture log;
    engine.PlaceTargetComponents();
    EXPECT_DOUBLE_EQ(rt->GetAngle(), c.turned ? 180 : 0) << c.name;
    // A block member keeps its place beside the DIC; the others mirror.
    EXPECT_DOUBLE_EQ(rt->GetOrigin().x, c.block ? 70 - 20 : 30) << c.name;
    const std::string line = "Information Change 180 Angle (target:TR1.1(" + std::to_string(c.a) + ") reference:R1.1(" +
                             std::to_string(c.b) + ")";
    bool logged = false;
    for (const Report& r : log.reports()) logged = logged || r.message == line;
    EXPECT_EQ(logged, c.turned) << c.name;
  }
  EXPECT_EQ(qePairPcb::GetPinQuadrant(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace qeTest
