// Layer kinds, conductive and non-conductive layers, footprint layers, layer
// references, the kind layers and the design parameters.
#include <gtest/gtest.h>

#include <string>

#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "support/msg_capture.h"
#include "zuken_support.h"

using namespace qeLibrary;
using qeTest::LayersPcf;
using qeTest::ZukenBoard;

namespace {

std::string LayerName(const ZukenBoard& b, uint32_t id) {
  const qePcbLayer* layer = b.doc.layers.FindLayer(id);
  return layer != nullptr ? std::string(static_cast<const char*>(layer->GetName())) : std::string("<none>");
}

}  // namespace

TEST(ZukenLayerTable, KindWordsAreUniqueAndNamesRoundTrip) {
  qeZukenLayerTable table;
  EXPECT_EQ(table.kinds.size(), 23u);  // every word of the table entered once
  struct Case {
    uint32_t id;
    const char* name;
  };
  // An id is a kind code plus a layer number in the low 12 bits, and the number picks the suffix:
  // 0 gives _ALL, 1 gives _A, 0xFFE (4094) gives _B, and another number is written out. So
  // 0x10012003 is PLACEMENT_PROHIBIT with number 3.
  const Case cases[] = {
      {0x10006FFE, "SOLDERRESIST_B"}, {0x16001000, "HEIGHTLIMIT_ALL"}, {0x11000005, "UNDEFINED_5"},
      {0x10002001, "SYMBOLMARK_A"},   {0x1000D001, "COMPAREA_A"},      {0x10012003, "PLACEMENT_PROHIBIT_3"},
      {0x16007000, "COMP_GROUP_ALL"},
  };
  for (const Case& c : cases) EXPECT_EQ(table.GetLayerName(c.id), c.name) << std::hex << c.id;
  EXPECT_EQ(table.GetKindCode("SOLDERRESIST"), 0x10006000u);
  // Kind words are matched with their case. An unknown word gives QE_ZUKEN_UNKNOWN_KIND, not 0,
  // because 0 is the code of the valid word CONDUCTIVE below.
  EXPECT_EQ(table.GetKindCode("solderresist"), QE_ZUKEN_UNKNOWN_KIND);
  EXPECT_EQ(table.GetKindCode("CONDUCTIVE"), 0u);
}

TEST(ZukenLayerTable, ResolveCode) {
  qeZukenLayerTable table;
  table.conductiveCount = 4;
  // Conductive entries are keyed with the prefix "conductive-", while references carry the bare
  // name: "TOP" has to find "conductive-TOP".
  table.conductive["conductive-TOP"] = 4094;
  table.conductive["conductive-2"] = 2;
  table.nonConductive["SILK-A"] = 0x10002001;
  struct Case {
    const char* name;
    const char* kind;
    uint32_t code;
  };
  // The map of the given kind is searched first, then the kind table, which is how HOLE and
  // METALMASK get a code without an entry. A systemLayer name goes by the kind table. A name found
  // nowhere gives 0 here, unlike in GetKindCode.
  const Case cases[] = {
      {"TOP", "conductive", 4094},    {"2", "conductive", 2},          {"9", "conductive", 0},
      {"HOLE", "conductive", 0x16009000},  // falls back to the kind table
      {"SILK-A", "nonConductive", 0x10002001}, {"METALMASK", "nonConductive", 0x10005000},
      {"nothing", "nonConductive", 0},  {"SYMBOLMARK", "systemLayer", 0x10002000},
      {"unknown", "systemLayer", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(table.ResolveCode(c.name, c.kind), c.code) << c.name << " " << c.kind;
}

TEST(ZukenLayers, ConductiveLayersIdsNamesAndPolarity) {
  ZukenBoard b;
  // The empty nonConductiveLayer and footprintLayer sections are needed: binding fails when one of
  // them is absent, as MissingSectionsFail shows.
  b.LoadLayers(
      "(pcf (header (unit MM)) (technologyContainer (nonConductiveLayer) (conductiveLayer"
      " (layer (layerNumber 1 (type POSI))) (layer (layerNumber 2 (type NEGA)))"
      " (layer (layerNumber 3 (type POSINEGA))) (layer (layerNumber 4)))"
      " (footprintLayer)))\n");
  EXPECT_EQ(b.reader->GetConductiveCount(), 4);
  struct Case {
    uint32_t id;
    const char* name;
    bool positive;
  };
  // The last conductive layer gets id 4094 whatever its number, but its name keeps the number from
  // the file. POSI and POSINEGA count as positive; NEGA and a layer without a type do not.
  const Case cases[] = {{1, "conductive-1", true}, {2, "conductive-2", false}, {3, "conductive-3", true},
                        {4094, "conductive-4", false}};
  for (const Case& c : cases) {
    ASSERT_NE(b.doc.layers.FindLayer(c.id), nullptr) << c.id;
    EXPECT_EQ(LayerName(b, c.id), c.name);
    EXPECT_EQ(b.doc.layers.FindLayer(c.id)->IsPositive(), c.positive) << c.id;
  }
  EXPECT_EQ(b.doc.layers.FindLayer(4), nullptr);

  // With a single layer, the first is also the last, and the id of the last one wins.
  ZukenBoard single;
  single.LoadLayers(LayersPcf(1));
  EXPECT_EQ(LayerName(single, 4094), "conductive-1");
  ZukenBoard three;
  three.LoadLayers(LayersPcf(3));
  // Number 3 is the last of three, so it moved to 4094 and its own number stays free.
  EXPECT_EQ(LayerName(three, 3), "<none>");
  EXPECT_EQ(LayerName(three, 4094), "conductive-3");
}

TEST(ZukenLayers, MoreThan4094ConductiveLayersAreInvalid) {
  // Created before the boards so that the message logged while binding is caught.
  qeTest::MsgCapture capture;
  ZukenBoard ok;
  // Load leaves the binding to the test, which needs the result of BindLayers itself.
  ok.Load(LayersPcf(4094));
  EXPECT_TRUE(ok.reader->BindLayers());
  EXPECT_EQ(LayerName(ok, 4093), "conductive-4093");
  ZukenBoard tooMany;
  tooMany.Load(LayersPcf(4095));
  // The last layer takes id 4094, so the others can use 1 to 4093. With 4095 layers, number 4094
  // would claim the same id as the last one.
  EXPECT_FALSE(tooMany.reader->BindLayers());
  EXPECT_TRUE(capture.Contains("4095 conductive layers"));
}

TEST(ZukenLayers, ReferAliasesTakeKindAndLayerNumber) {
  // Position 1 is the first of four layers and position 4 the last, which covers both the plain
  // number and the 4094 substitution.
  for (int position : {1, 4}) {
    std::string pcf = "(pcf (header (unit MM)) (technologyContainer (nonConductiveLayer (layer SILK-1)) (conductiveLayer";
    for (int i = 1; i <= 4; ++i) {
      pcf += " (layer (layerNumber " + std::to_string(i);
      if (i == position) pcf += " (refer SILK-1 (type SYMBOLMARK)) (refer ODD (type FANCY)) (refer BARE)";
      pcf += "))";
    }
    pcf += ") (footprintLayer)))\n";
    ZukenBoard b;
    b.LoadLayers(pcf);
    const auto& map = b.reader->GetLayerTable().nonConductive;
    // The alias code joins the kind with the number of the conductive layer that holds the refer:
    // 0x10002000 with 1 gives 0x10002001, and with 4094 (0xFFE) gives 0x10002FFE.
    EXPECT_EQ(map.at("SILK-1"), position == 1 ? 0x10002001u : 0x10002FFEu);
    // An unknown kind word does not drop the alias; it is stored under the unknown kind, with the
    // layer number still in the low bits.
    EXPECT_EQ(map.at("ODD"), QE_ZUKEN_UNKNOWN_KIND | (position == 1 ? 1u : 0xFFEu));
    EXPECT_EQ(map.count("BARE"), 0u);  // a refer without a kind
  }
}

TEST(ZukenLayers, MissingSectionsFail) {
  // The first text has no technologyContainer at all; each of the others leaves out one of its
  // three sections.
  const char* cases[] = {
      "(pcf (header (unit MM)))",
      "(pcf (technologyContainer (conductiveLayer) (footprintLayer)))",
      "(pcf (technologyContainer (nonConductiveLayer) (footprintLayer)))",
      "(pcf (technologyContainer (nonConductiveLayer) (conductiveLayer)))",
  };
  for (const char* text : cases) {
    ZukenBoard b;
    b.Load(std::string(text) + "\n");
    EXPECT_FALSE(b.reader->BindLayers()) << text;
  }
}

TEST(ZukenLayers, ReferencesResolve) {
  ZukenBoard b;
  b.LoadLayers(qeTest::ReadFixture("board.pcf"));
  // The r2 case below relies on this: conductive 4 resolves to 4094 only as the last of four
  // layers.
  ASSERT_EQ(b.reader->GetConductiveCount(), 4);
  // This board merely supplies the reference nodes; they are resolved by the reader of the other
  // board, which holds the layer tables.
  ZukenBoard refs;  // the references, as figures carry them
  refs.Load(
      "(pcf (r1 (layer (conductive 2))) (r2 (layer (conductive 4))) (r3 (layer (drawOf (footLayer F-TOP))))"
      " (r4 (layer (systemLayer (type SOLDERRESIST)))) (r5 (layer (footLayer F-TOP)))"
      " (r6 (layer (footLayer F-NONE))) (r7 (layer (nonConductive SILK-B))) (r8 (layer (footLayer F-TOP)))"
      " (r9 (layer (infoOf (systemLayer (type SYMBOLMARK))))))\n");
  qeZukenNode* root = refs.reader->GetRoot(QE_ZUKEN_PCF);
  const stZukenSide sideA{false, true, false};
  const stZukenSide throughB{true, false, false};
  const stZukenSide forceB{false, false, true};
  struct Case {
    const char* entry;
    const stZukenSide* side;
    bool ok;
    uint32_t code;
  };
  // A footLayer name needs a side: F-TOP resolves with sideA but fails without one. The drawOf and
  // infoOf wrappers are looked through to the reference inside. With forceB, the B-side code
  // 0x10002FFE of SILK-B turns into the A-side code 0x10002001.
  const Case cases[] = {
      {"r1", nullptr, true, 2},        {"r2", nullptr, true, 4094},
      {"r3", &sideA, true, 1},         {"r4", nullptr, true, 0x10006000},
      {"r5", nullptr, false, 0},       {"r6", &sideA, false, 0},
      {"r7", nullptr, true, 0x10002FFE}, {"r7", &forceB, true, 0x10002001},
      {"r8", &throughB, false, 0},     {"r9", nullptr, true, 0x10002000},
  };
  for (const Case& c : cases) {
    qeZukenNode* entry = root->Find(c.entry)->Find("layer");
    const qeZukenNode* ref = entry->GetFirstChild();
    // Starts at a value no case expects, which proves that a failed lookup also writes the code,
    // setting it to 0.
    uint32_t code = 99;
    EXPECT_EQ(b.reader->ResolveLayer(entry, ref->GetName(), ref->GetValueView(0), code, c.side), c.ok) << c.entry;
    EXPECT_EQ(code, c.code) << c.entry;
  }
}

TEST(ZukenLayers, FootprintLayerCodes) {
  ZukenBoard b;
  b.LoadLayers(qeTest::ReadFixture("board.pcf"));
  struct Case {
    const char* side;
    const char* name;
    uint32_t code;
  };
  // The side word is matched without regard to case. An unknown side, an unknown name and an entry
  // that has no code for that side all give 0.
  const Case cases[] = {
      {"a_thru", "F-TOP", 1},        {"A_THRU", "F-IN", 2},  // conductive entries, as references find them
      {"A_THRU", "F-IN2", 3},        {"A_THRU", "F-BOT", 4094},
      {"A", "F-SR", 0x10006001},     {"B", "F-SR", 0},  // a kind alone gives no code
      {"A", "F-NONE", 0},            {"C", "F-TOP", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(b.reader->FindFootprintLayerCode(c.side, c.name), c.code) << c.side << " " << c.name;
  // Index 0 asks for the top entry, 1 for the bottom and 2 for an inner one.
  EXPECT_EQ(b.reader->GetFootName(true, 0), "F-TOP");
  EXPECT_EQ(b.reader->GetFootName(true, 1), "F-BOT");
  EXPECT_EQ(b.reader->GetFootName(true, 2), "F-IN");  // the later inner entry
  EXPECT_EQ(b.reader->GetFootName(false, 0), "F-TOP");
  EXPECT_EQ(b.reader->GetFootName(false, 1), "F-BOT");
  EXPECT_EQ(b.reader->FindFootprintLayerCode("A", "F-KIND"), 0u);
}

TEST(ZukenLayers, KindLayers) {
  ZukenBoard b;
  b.LoadLayers(LayersPcf(4, "", " (refer SILK-1 (type SYMBOLMARK)) (refer userA (type USERKIND))"));
  // Declared non-conductive layers: put two in by hand, as the binder does.
  auto& map = b.reader->GetLayerTable().nonConductive;
  map["mask2"] = QE_ZUKEN_UNDEFINED_CLASS;
  map["zeta"] = QE_ZUKEN_UNDEFINED_CLASS;
  ASSERT_TRUE(b.reader->CreateKindLayers());
  // Key order: SILK-1, mask2, userA, zeta (upper case sorts first).
  EXPECT_EQ(LayerName(b, 0x10002001), "SYMBOLMARK_A");
  // Entries without a known kind are numbered in key order, 0x10000 apart: mask2 gets 0x1600A000,
  // userA 0x1601A000 and zeta 0x1602A000. SILK-1 has a known kind and uses up no number. Layer
  // names are put in upper case.
  EXPECT_EQ(LayerName(b, 0x1600A000), "MASK2");
  EXPECT_EQ(LayerName(b, 0x1601A000), "USERA_A");
  EXPECT_EQ(LayerName(b, 0x1602A000), "ZETA");
  EXPECT_EQ(map.at("mask2"), 0x1600A000u);
  // userA came in through a refer, so its layer name gets a side suffix and the step adds a second
  // key, "userA_A", with the new id. That key sorts right after userA, where a walk in key order
  // would meet it again.
  EXPECT_EQ(map.at("userA_A"), 0x1601A000u);
  EXPECT_EQ(b.reader->GetLayerTable().undefinedCount, 3);  // the entry added by the step made no layer
  EXPECT_EQ(LayerName(b, 0x10001000), "BOARD_FIGURE");
  EXPECT_EQ(LayerName(b, 0x1000D000), "LAYOUT_AREA");
  // The layer's own name differs from what the table gives for this id, which is COMP_GROUP_ALL.
  EXPECT_EQ(LayerName(b, 0x16007000), "COMP_GROUP_B");
}

TEST(ZukenParameters, DimensionsAndPriorities) {
  ZukenBoard b;
  b.LoadLayers(qeTest::ReadFixture("board.pcf"));
  // Must come before BindParameters: a priority is stored on an existing layer and passed over
  // when the manager lacks it, and the check of 0x10002001 below needs that layer.
  ASSERT_TRUE(b.reader->CreateKindLayers());
  ASSERT_TRUE(b.reader->BindParameters());
  const stZukenDimensionParameters& d = b.reader->GetDimensionParameters();
  EXPECT_DOUBLE_EQ(d.arrowLength, 1.5);
  EXPECT_DOUBLE_EQ(d.arrowAngle, 30);
  EXPECT_DOUBLE_EQ(d.dimLineWidth, 0.1);
  EXPECT_DOUBLE_EQ(d.dotDiameter, 0.5);
  EXPECT_DOUBLE_EQ(d.textFrameOffset, 0);  // absent
  EXPECT_TRUE(d.drawTextFrame);
  EXPECT_FALSE(d.textClip);
  EXPECT_EQ(d.standard, "JIS");
  // The priority is the layer's spare number; its stack-up order stays.
  EXPECT_EQ(b.doc.layers.FindLayer(4094)->GetValue(), 2);
  EXPECT_EQ(b.doc.layers.FindLayer(4094)->GetOrder(), 0);
  EXPECT_EQ(b.doc.layers.FindLayer(0x10002001)->GetValue(), 5);

  struct Case {
    const char* name;
    const char* parameter;
    bool drawTextFrame;
    double arrowAngle;
  };
  // Absent or incomplete parameters are not an error: binding succeeds and the fields concerned
  // stay 0 or false. A drawTextFrame without its word reads as false and does not disturb the
  // arrowAngle beside it.
  const Case cases[] = {
      {"no arrowAngle, OFF", "(parameter (dimensionParameters (drawTextFrame OFF)))", false, 0},
      {"missing word", "(parameter (dimensionParameters (arrowAngle 45) (drawTextFrame)))", false, 45},
      {"no section", "(other)", false, 0},
      {"layer the manager lacks", "(parameter (layerParameters (layer (conductive 9) (priority 3))"
                                  " (layer (nonConductive NOWHERE) (priority 3))))", false, 0},
  };
  for (const Case& c : cases) {
    ZukenBoard p;
    p.LoadLayers(LayersPcf(2, c.parameter));
    EXPECT_TRUE(p.reader->BindParameters()) << c.name;
    EXPECT_EQ(p.reader->GetDimensionParameters().drawTextFrame, c.drawTextFrame) << c.name;
    EXPECT_DOUBLE_EQ(p.reader->GetDimensionParameters().arrowAngle, c.arrowAngle) << c.name;
    // Also shows that a priority meant for the missing conductive 9 does not land on the last
    // layer.
    EXPECT_EQ(p.doc.layers.FindLayer(4094)->GetValue(), 0) << c.name;
  }
}

TEST(ZukenHeader, UnitWords) {
  struct Case {
    const char* unit;
    bool ok;
    int32_t code;
  };
  // Unit words are matched exactly, in upper case. A rejected word makes the header fail and
  // leaves the board's unit untouched.
  const Case cases[] = {{"MM", true, 1},      {"INCH", true, 2},   {"MIL", true, 0},
                        {"DBUNIT", true, 7},  {"mm", false, -1},   {"", false, -1}};
  for (const Case& c : cases) {
    ZukenBoard b;
    // MIL has code 0, so the unit starts at -1, a value no valid word gives; otherwise a unit that
    // was never set could pass for MIL.
    b.doc.board.SetUnit(-1);
    b.Load(std::string("(pcf (header (unit ") + c.unit + ")))\n");
    EXPECT_EQ(b.reader->BindHeader(), c.ok) << c.unit;
    EXPECT_EQ(b.doc.board.GetUnit(), c.code) << c.unit;
  }
  // A pcf without a header node fails too, not just one with a bad unit.
  ZukenBoard none;
  none.Load("(pcf (nothing))\n");
  EXPECT_FALSE(none.reader->BindHeader());
}
