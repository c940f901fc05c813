// The blocks that move with their DIC: the connector-bound pin range of a
// reversed DIC and the components collected around its run, and the
// repeated pattern around the DICs of the same orientation with the free
// components it leaves.
#include <gtest/gtest.h>

#include "model/qeLibComp.h"
#include "pair_fixtures.h"

namespace qeTest {
namespace {

// A reversed DIC pair of 64 pins whose list indices `lo` and `hi` run on
// two-pin nets to a connector; the run's indices lie between them.
struct RevDic {
  TestBoard ref, tar;
  qeInstComp* r = nullptr;
  qeInstComp* q = nullptr;
  qeInstComp* refConn = nullptr;
  qeInstComp* tarConn = nullptr;
  std::unique_ptr<EngineOver> e;

  static std::vector<PinSpec> DicPins(const std::string& prefix, int lo, int hi) {
    std::vector<PinSpec> pins = TestBoard::Numbered(64, prefix);
    pins[static_cast<size_t>(lo)].net = prefix + "CA";
    pins[static_cast<size_t>(hi)].net = prefix + "CB";
    return pins;
  }
  static std::vector<PinSpec> ConnPins(const std::string& prefix) {
    std::vector<PinSpec> pins = TestBoard::Numbered(10, prefix + "J");
    pins[0].net = prefix + "CA";
    pins[1].net = prefix + "CB";
    return pins;
  }

  RevDic(int lo, int hi) {
    ref.Outline(0, 0, 100, 100);
    tar.Outline(0, 0, 100, 100);
    // DIC pins run from x 30 to 61.5 at y 50; the connectors' mean y is 93.
    r = ref.Comp("U1", "DRV", "QFP64", DicPins("R", lo, hi), 50, 50, "Driver IC", 20, 20);
    refConn = ref.Comp("J1", "CONN", "CON10", ConnPins("R"), 5, 93, "Connector", 3, 3);
    q = tar.Comp("U501", "DRV", "QFP64", DicPins("T", lo, hi), 50, 50, "Driver IC", 20, 20);
    tarConn = tar.Comp("J501", "CONN", "CON10", ConnPins("T"), 5, 93, "Connector", 3, 3);
  }
  qePairPcb& Engine() {
    e = std::make_unique<EngineOver>(tar, ref);
    qePairPcb& engine = e->engine;
    engine.m_vecRefConn = {refConn};
    engine.m_vecTarConn = {tarConn};
    engine.m_vecTarDic = {q};
    engine.RegisterPair(q, r);
    engine.RegisterPair(tarConn, refConn);
    engine.m_mapDicSameDir[q] = false;
    return engine;
  }
  // A reference part with its target partner; the reference part gets a
  // place outline of half size (1, 0.5) when asked.
  qeInstComp* Part(const std::string& ref_, const std::vector<PinSpec>& pins, double x, double y, bool outline) {
    qeInstComp* c = ref.Comp(ref_, "CAP", outline ? "C0402" : "", pins, x, y, nullptr, 1, 0.5);
    if (outline) c->SetLibItem(Footprint());
    std::vector<PinSpec> tpins;
    for (const PinSpec& p : pins) tpins.push_back({p.number, "T" + p.net});
    partners.push_back(tar.Comp("T" + ref_, "CAP", "", tpins, 0, 0, nullptr, 1, 0.5));
    return c;
  }
  qeLibComp* Footprint() {
    if (footprint != nullptr) return footprint;
    footprint = new qeLibComp();
    footprint->SetName("C0402");
    auto* shape = new qePcbShape();
    shape->SetLayer(0x1000D001);
    auto* polygon = new qePolygon();
    polygon->AddPointXY(-1, -0.5, true);
    polygon->AddPointXY(1, -0.5, true);
    polygon->AddPointXY(1, 0.5, true);
    polygon->AddPointXY(-1, 0.5, true);
    shape->SetOutline(polygon);
    shape->XUpdateBoundBox();
    footprint->AddChild(shape);
    ref.doc.library.AddComp(footprint);
    return footprint;
  }
  void PairParts(qePairPcb& engine, const std::vector<qeInstComp*>& refs) {
    for (size_t i = 0; i < refs.size(); ++i) engine.RegisterPair(partners[i], refs[i]);
  }
  bool InBlock(qePairPcb& engine, const qeInstComp* refPart) {
    return engine.m_mapRevDicBlock.count(engine.PartnerOfReference(refPart)) != 0;
  }
  std::vector<qeInstComp*> partners;
  qeLibComp* footprint = nullptr;
};

TEST(PairReversedDic, ConnectorPinRange) {
  struct Case {
    int lo, hi;
    bool accepted;
  };
  // Walks from index 32: 13 down and 14 up are balanced; 2 down and 29 up
  // are not.
  for (const Case& c : {Case{20, 45, true}, Case{31, 60, false}}) {
    RevDic fx(c.lo, c.hi);
    qePairPcb& engine = fx.Engine();
    qePinList pins;
    for (int32_t i = 0; i < fx.r->GetPins().GetCount(); ++i) pins.push_back(fx.r->GetPins().GetAt(i));
    engine.SortPinsByNumber(pins, false);
    int32_t lo = 0, hi = 0;
    EXPECT_EQ(engine.FindConnectorPinRange(qePairPcb::REFERENCE, pins, lo, hi), c.accepted) << c.lo;
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    engine.CollectReversedDicBlocks();
    if (c.accepted) {
      // The target DIC's own run, indices 21 to 44.
      ASSERT_EQ(engine.m_mapCompPins.count(fx.q), 1u);
      const qePinList& run = engine.m_mapCompPins[fx.q];
      ASSERT_EQ(run.size(), 24u);
      EXPECT_STREQ(run.front()->GetPinNumber(), "22");
      EXPECT_STREQ(run.back()->GetPinNumber(), "45");
    } else {
      EXPECT_TRUE(engine.m_mapCompPins.empty());
    }
  }
}

TEST(PairReversedDic, BlockMembers) {
  for (bool same : {false, true}) {
    RevDic fx(20, 45);
    // Run nets R26, R27, R28 (indices 25 to 27). The capacitor stands 3 from
    // the pin row and 40 from the connectors' mean y, inside the DIC's x.
    qeInstComp* cap = fx.Part("C1", {{"1", "R26"}, {"2", "GND"}}, 45, 53, true);
    // On a run net that a second connector, reaching into the DIC's x
    // range, also takes: nothing comes of that pin.
    qeInstComp* across = fx.Part("C2", {{"1", "R27"}, {"2", "GND"}}, 40, 53, true);
    qeInstComp* conn2 = fx.ref.Comp("J2", "CONN", "CON10", TestBoard::Numbered(10, "K"), 62, 93, "Connector", 3, 3);
    conn2->GetPins().GetAt(0)->SetNetName("R27");
    // In the grown box only: with a run-net pin it joins, without it not.
    qeInstComp* near = fx.Part("R1", {{"1", "R28"}, {"2", "X1"}}, 46.3, 53, false);
    qeInstComp* other = fx.Part("R2", {{"1", "X2"}, {"2", "X3"}}, 43.7, 53, false);
    // Far from the pin row and near the connectors: passed over.
    qeInstComp* far = fx.Part("C3", {{"1", "R26"}, {"2", "GND"}}, 55, 90, true);
    qePairPcb& engine = fx.Engine();
    engine.m_vecRefConn.push_back(conn2);
    fx.PairParts(engine, {cap, across, near, other, far});
    if (same) engine.m_mapDicSameDir[fx.q] = true;
    engine.CollectReversedDicBlocks();
    if (same) {
      EXPECT_TRUE(engine.m_mapRevDicBlock.empty());
      EXPECT_TRUE(engine.m_mapCompPins.empty());
      continue;
    }
    EXPECT_TRUE(fx.InBlock(engine, cap));
    EXPECT_FALSE(fx.InBlock(engine, across));
    EXPECT_TRUE(fx.InBlock(engine, near));
    EXPECT_FALSE(fx.InBlock(engine, other));
    EXPECT_FALSE(fx.InBlock(engine, far));
  }
}

// Three DICs of the same orientation; the reference parts of each area
// with target partners.
struct Pattern {
  TestBoard ref, tar;
  std::unique_ptr<EngineOver> e;
  std::vector<qeInstComp*> dics, tdics;
  std::vector<std::vector<qeInstComp*>> parts;

  qeInstComp* Add(size_t g, const std::string& name, const std::string& part, double dx, double dy) {
    const qePoint d = dics[g]->GetOrigin();
    qeInstComp* c = ref.Comp(name, part, "G", {{"1", "N" + name}, {"2", "GND"}}, d.x - dx, d.y - dy);
    parts[g].push_back(c);
    return c;
  }
  explicit Pattern(const std::vector<int>& fillers) {
    for (size_t g = 0; g < fillers.size(); ++g) {
      dics.push_back(
          ref.Comp("U" + std::to_string(g + 1), "DRV", "QFP", TestBoard::Numbered(40, "D"), 100.0 * g + 50, 50));
      tdics.push_back(tar.Comp("U50" + std::to_string(g + 1), "DRV", "QFP", TestBoard::Numbered(40, "D")));
      parts.emplace_back();
    }
  }
  qePairPcb& Engine() {
    e = std::make_unique<EngineOver>(tar, ref);
    qePairPcb& engine = e->engine;
    for (size_t g = 0; g < dics.size(); ++g) {
      engine.RegisterPair(tdics[g], dics[g]);
      engine.m_mapDicSameDir[tdics[g]] = true;
      engine.m_mapRefDicArea[dics[g]] = qeRect(100.0 * g, 100, 100.0 * g + 100, 0);
      for (qeInstComp* p : parts[g])
        engine.RegisterPair(tar.Comp("T" + Ref(p), p->GetPartName().GetText(), "G", {}), p);
    }
    engine.m_vecRefComp.clear();
    for (int32_t i = 0; i < ref.board.GetChildren().GetCount(); ++i)
      if (ref.board.GetChildren().GetAt(i)->GetTypeCode() == QE_TYPE_INSTCOMP)
        engine.m_vecRefComp.push_back(static_cast<qeInstComp*>(ref.board.GetChildren().GetAt(i)));
    return engine;
  }
  bool Free(qePairPcb& engine, const qeInstComp* refPart) {
    return engine.m_mapFreeComps.count(engine.PartnerOfReference(refPart)) != 0;
  }
};

TEST(PairRepeatedPattern, MarksAndFreeParts) {
  // Areas of 12, 10 and 11 components (DIC included): the second is the
  // template.
  Pattern p({0, 1, 2});
  qeInstComp* res[3];
  qeInstComp* cap[3];
  for (size_t g = 0; g < 3; ++g) {
    res[g] = p.Add(g, "R" + std::to_string(g), "RES", 5, -8);
    cap[g] = p.Add(g, "C" + std::to_string(g), "CAP", 5, g == 2 ? -12 : -8);
  }
  // At offsets 5, 7.5 and 10 in x: within 3.0 of the template's only when
  // the second area is the template.
  qeInstComp* shifted[3];
  for (size_t g = 0; g < 3; ++g) shifted[g] = p.Add(g, "X" + std::to_string(g), "XT", 5 + 2.5 * g, 0);
  const int fillers[3] = {8, 6, 7};
  qeInstComp* filler = nullptr;
  for (size_t g = 0; g < 3; ++g)
    for (int k = 0; k < fillers[g]; ++k)
      filler = p.Add(g, "F" + std::to_string(g) + "_" + std::to_string(k), "F" + std::to_string(g), 30, -20 - k);
  qePairPcb& engine = p.Engine();
  engine.FindRepeatedPattern();
  for (size_t g = 0; g < 3; ++g) {
    EXPECT_FALSE(p.Free(engine, res[g])) << g;
    EXPECT_FALSE(p.Free(engine, p.dics[g])) << g;
  }
  // The capacitor off the pattern in the third area lies outside the box of
  // its area's marked parts; the others lie on the resistor's place.
  EXPECT_FALSE(p.Free(engine, cap[0]));
  EXPECT_FALSE(p.Free(engine, cap[1]));
  EXPECT_TRUE(p.Free(engine, cap[2]));
  EXPECT_TRUE(p.Free(engine, filler));
  for (size_t g = 0; g < 3; ++g) EXPECT_FALSE(p.Free(engine, shifted[g])) << g;
}

TEST(PairRepeatedPattern, TemplateAloneAndAlreadyFree) {
  // A single area is its own template: nothing in it becomes free.
  Pattern one({0});
  qeInstComp* lone = one.Add(0, "F1", "F", 30, -30);
  qePairPcb& e1 = one.Engine();
  e1.FindRepeatedPattern();
  EXPECT_FALSE(one.Free(e1, lone));
  EXPECT_EQ(e1.m_mapFreeComps.size(), 0u);

  // A part already free is no group member: the first area holds its DIC
  // alone and is the template; the free part stays free.
  Pattern two({0, 1});
  qeInstComp* gone = two.Add(0, "X", "X", 30, -30);
  two.Add(1, "Y", "Y", 30, -30);
  two.Add(1, "Y2", "Y", 31, -30);
  qePairPcb& e2 = two.Engine();
  e2.m_mapFreeComps[e2.PartnerOfReference(gone)] = true;
  e2.FindRepeatedPattern();
  // The DIC recurs; the Ys do not and lie off the second DIC.
  EXPECT_FALSE(two.Free(e2, two.dics[1]));
  EXPECT_TRUE(two.Free(e2, gone));
  EXPECT_EQ(e2.m_mapFreeComps.size(), 3u);
}

TEST(PairRepeatedPattern, NetSignature) {
  TestBoard b;
  qeInstComp* c = b.Comp("C1", "CAP", "G", {{"1", "GND"}, {"2", "VCC"}, {"3", "GND"}, {"4", "A"}});
  qeInstComp* e = b.Comp("C2", "CAP", "G", {{"1", ""}, {"2", "B"}});
  TestBoard other;
  EngineOver over(b, other);
  qeString s;
  EXPECT_TRUE(over.engine.GetNetSignature(c, s));
  EXPECT_STREQ(s, "A,GND,VCC");
  EXPECT_TRUE(over.engine.GetNetSignature(e, s));
  EXPECT_STREQ(s, ",B");
  EXPECT_FALSE(over.engine.GetNetSignature(nullptr, s));
  EXPECT_STREQ(s, "");
}

}  // namespace
}  // namespace qeTest
