// Whole reads of PADS files into boards: every fixture against its committed
// summary, and the binding's rules shown on small files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fonts/qeFontTextStroker.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "geometry/qeTextStroker.h"
#include "geometry/qeUnits.h"
#include "formats/framework/qeBoardSummary.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrConnection.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"
#include "pads_support.h"

using namespace qeLibrary;
using qeTest::PadsFile;
using qeTest::PadsFixture;
using qeTest::PadsRead;

namespace {

class PadsBind : public ::testing::Test {
 protected:
  void SetUp() override { qeRegisterFontTextStroker(); }
};

// The board's children of one type, in order.
template <class T>
std::vector<T*> Children(const qeLibBoard& board, uint32_t type) {
  std::vector<T*> out;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    qeCadPcb* child = board.GetChildren().GetAt(i);
    if (child != nullptr && child->GetTypeCode() == type) out.push_back(static_cast<T*>(child));
  }
  return out;
}

// A whole read: the board after the reader is gone.
struct Whole {
  explicit Whole(std::string text) : r(std::move(text), true, true) {}
  qeLibBoard& board() { return r.board.board; }
  PadsRead r;
};

TEST_F(PadsBind, EveryFixtureReadsIntoItsExpectedBoardAndThePipelineRunsOnceAtDeletion) {
  for (const char* name :
       {"v50_mils", "v20052_metric", "v2007_mils", "v95_basic", "pcbrnd_v2005", "pcbrnd_v94", "pcbrnd_led2"}) {
    SCOPED_TRACE(name);
    PadsRead r(PadsFixture(std::string(name) + ".asc"), true, true);
    ASSERT_FALSE(r.threw);
    EXPECT_FALSE(r.Reported("Add Using Attributes"));  // the pipeline waits for the reader
    r.reader.reset();
    EXPECT_EQ(r.Count("Process Start Add Using Attributes"), 1);
    EXPECT_EQ(qeFormatBoardSummary(qeSummariseBoard(r.board.board)),
              PadsFixture(std::string("expected/") + name + ".summary"));
  }
}

// ------------------------------------------------------------ header and layers

const char* const kLayerTable =
    "*MISC*\n"
    "LAYER MILS\n{\n"
    "LAYER 1\n{\nLAYER_NAME Top\nASSOCIATED_SILK_SCREEN Silkscreen Top\n}\n"
    "LAYER 2\n{\nLAYER_NAME Inner 2\n}\n"
    "LAYER 3\n{\nLAYER_NAME Inner 3\n}\n"
    "LAYER 4\n{\nLAYER_NAME Bottom\nASSOCIATED_SILK_SCREEN Silkscreen Bottom\n}\n"
    "LAYER 5\n{\nLAYER_NAME Silkscreen Top\n}\n"
    "LAYER 21\n{\nLAYER_NAME Fab Notes\n}\n"
    "LAYER 25\n{\nLAYER_NAME Solder Mask Top\n}\n"
    "LAYER 26\n{\nLAYER_NAME Silkscreen Bottom\n}\n"
    "}\n";

TEST_F(PadsBind, LayerTableAndTheFourLevelRules) {
  PadsRead r(PadsFile(kLayerTable, "V9.5", "MILS", "UNITS 0\nMAXIMUMLAYER 4\n"), true, true);
  const qePcbTransUtilPAD& u = r.util();
  const struct {
    int32_t level;
    uint32_t id;
  } table[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4094}, {5, 0x10002001}, {21, 0x11000015}, {25, 0x10006001}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.level);
    EXPECT_EQ(u.mapLevelType.Lookup(row.level), row.id);
    EXPECT_NE(r.board.layers.FindLayer(row.id), nullptr);
  }
  EXPECT_EQ(u.mapLevelLevel.Lookup(5), 26);
  EXPECT_EQ(u.mapLevelLevel.Lookup(26), 5);
  EXPECT_NE(r.board.layers.FindLayer(0), nullptr);
  EXPECT_NE(r.board.layers.FindLayer(0x1000D001), nullptr);
  EXPECT_NE(r.board.layers.FindLayer(0x1000DFFE), nullptr);

  const qePcbParserPAD& p = *r.reader;
  const struct {
    int32_t level;
    int32_t conductor, drawing, label, keepout;
  } rules[] = {
      {0, 0, 0x10002001, 0, 0x10018000},
      {-2, 4095, 4095, 4095, 0x10018FFF},
      {-1, 4094, 0x10002FFE, 0x10002FFE, 0x10018FFE},
      {1, 1, 0x10002001, 0x10002001, 0x10018001},
      {4, 4094, 0x10002FFE, 0x10002FFE, 0x10018FFE},
      {3, 3, 3, 3, 3},
      {21, 0x11000015, 0x11000015, 0x11000015, 0x11000015},
      {30, 0, 0, 0, 0x10018000},
  };
  for (const auto& row : rules) {
    SCOPED_TRACE(row.level);
    EXPECT_EQ(p.MapLevel(row.level), row.conductor);
    EXPECT_EQ(p.MapDrawingLevel(row.level), row.drawing);
    EXPECT_EQ(p.MapLabelLevel(row.level), row.label);
    EXPECT_EQ(p.MapKeepoutLevel(row.level), row.keepout);
  }
}

TEST_F(PadsBind, HeaderLinesAndTheWindowCentre) {
  const struct {
    const char* name;
    std::string text;
    int32_t unit;
    double x, y;
    bool skipped;
  } cases[] = {
      {"mils", PadsFile("", "V9.5", "MILS", "UNITS 0\nWINDOWCENTER 1000 2000\n"), 0, 38100000, 76200000, false},
      // The numbers of a file whose header says METRIC are millimetres
      // whatever its UNITS line says.
      {"metric header, mil units", PadsFile("", "V2005.0", "METRIC", "UNITS 0\nWINDOWCENTER 25.4 50.8\n"), 0,
       38100000, 76200000, false},
      {"basic", PadsFile("", "V9.5", "BASIC", "UNITS 0\nWINDOWCENTER 38100000 76200000\n"), 0, 38100000, 76200000,
       false},
      {"unit 7 is metric", PadsFile("", "V9.5", "METRIC", "UNITS 7\n"), 1, 0, 0, false},
      {"units without value", PadsFile("", "V9.5", "MILS", "UNITS 0\nWINDOWCENTER 1 2 3\n"), 0, 38100, 76200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(c.text, true, true);
    ASSERT_FALSE(r.threw);
    EXPECT_EQ(r.board.board.GetUnit(), c.unit);
    EXPECT_NEAR(r.board.board.GetPoint().x, c.x, 1e-3);
    EXPECT_NEAR(r.board.board.GetPoint().y, c.y, 1e-3);
    EXPECT_EQ(r.Reported("skip, OrganizePCB section"), c.skipped);
  }
}

TEST_F(PadsBind, AMiscRootWithoutNodesMakesNoLayer) {
  PadsRead r(PadsFile(""));
  qePcbTransUtilPAD& u = r.util();
  u.FreeMiscTree();
  u.pAux2 = new qePadsMiscNode;
  EXPECT_TRUE(r.reader->OrganizeLayerTable());
  EXPECT_EQ(r.board.layers.GetLayerCount(), 0);
}

TEST_F(PadsBind, LayerBlocksFoundOrNot) {
  const struct {
    const char* name;
    std::string misc;
    int32_t layers;
  } cases[] = {
      {"no misc section", "", 1},
      {"a block for another unit", "*MISC*\nLAYER METRIC\n{\nLAYER 1\n{\nLAYER_NAME Top\n}\n}\n", 1},
      {"names its own place outline", "*MISC*\nLAYER DATA\n{\nLAYER 30\n{\nLAYER_NAME Place Outline Top\n}\n}\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(PadsFile(c.misc), true, true);
    ASSERT_FALSE(r.threw);
    EXPECT_EQ(r.board.layers.GetLayerCount(), c.layers);
  }
}

// A level past the last layer number names no layer: 0x11000000 + level
// would leave the layer field (or wrap for the largest levels). The rest of
// the table is kept.
TEST_F(PadsBind, LevelsOutsideTheLayerNumbersAreSkipped) {
  for (const char* level : {"2147483647", "4094", "-5"}) {
    SCOPED_TRACE(level);
    PadsRead r(PadsFile(std::string("*MISC*\nLAYER DATA\n{\nLAYER 1\n{\nLAYER_NAME Top\n}\nLAYER ") + level +
                            "\n{\nLAYER_NAME Far\n}\nLAYER 21\n{\nLAYER_NAME Fab Notes\n}\n}\n",
                        "V9.5", "MILS", "UNITS 0\nMAXIMUMLAYER 2\n"),
               true, true);
    ASSERT_FALSE(r.threw);
    EXPECT_EQ(r.Count("outside the layer numbers 0 to 4093"), 1);
    EXPECT_NE(r.board.layers.FindLayer(1), nullptr);
    EXPECT_NE(r.board.layers.FindLayer(0x11000015), nullptr);
    // Top, Fab Notes, All Layers and the two place outlines; no "Far".
    EXPECT_EQ(r.board.layers.GetLayerCount(), 5);
  }
}

// The conductor levels name their silk screen, masks and assembly layers;
// a documentation level so named is that side's layer of the kind whatever
// its own name, unless the name table already placed that layer or both
// sides name the same level.
TEST_F(PadsBind, DocumentationLevelsTakeTheKindTheirConductorLevelsGiveThem) {
  // Levels after the conductor levels, or (`before`) ahead of them.
  auto block = [](const std::string& top, const std::string& bottom, const std::string& levels,
                  const std::string& before = "") {
    return "*MISC*\nLAYER MILS\n{\n" + before + "LAYER 1\n{\nLAYER_NAME Top\n" + top +
           "}\nLAYER 2\n{\nLAYER_NAME Bottom\n" + bottom + "}\n" + levels + "}\n";
  };
  const std::string associations =
      "ASSOCIATED_SILK_SCREEN silk a\nASSOCIATED_SOLDER_MASK mask a\nASSOCIATED_PASTE_MASK paste a\n"
      "ASSOCIATED_ASSEMBLY fab a\n";
  const std::string bottom =
      "ASSOCIATED_SILK_SCREEN silk b\nASSOCIATED_SOLDER_MASK mask b\nASSOCIATED_PASTE_MASK paste b\n"
      "ASSOCIATED_ASSEMBLY fab b\n";
  auto level = [](int n, const char* name) {
    return "LAYER " + std::to_string(n) + "\n{\nLAYER_NAME " + name + "\n}\n";
  };
  const std::string eight = level(20, "silk a") + level(21, "silk b") + level(22, "mask a") + level(23, "mask b") +
                            level(24, "paste a") + level(25, "paste b") + level(26, "fab a") + level(27, "fab b");
  const struct {
    const char* name;
    std::string misc;
    std::vector<std::pair<int32_t, uint32_t>> levels;
  } cases[] = {
      {"every kind on both sides", block(associations, bottom, eight),
       {{20, 0x10002001}, {21, 0x10002FFE}, {22, 0x10006001}, {23, 0x10006FFE}, {24, 0x10005001},
        {25, 0x10005FFE}, {26, 0x10003001}, {27, 0x10003FFE}}},
      // The levels come before the conductor level that names them.
      {"named before the association",
       block("ASSOCIATED_SILK_SCREEN silk a\n", "ASSOCIATED_SILK_SCREEN silk b\n", "", level(30, "silk a")),
       {{30, 0x10002001}}},
      {"the table's name keeps its layer",
       block("ASSOCIATED_SILK_SCREEN silk a\n", "ASSOCIATED_SILK_SCREEN silk b\n",
             level(20, "Silkscreen Top") + level(26, "silk a") + level(29, "silk b")),
       {{20, 0x10002001}, {26, 0x1100001A}, {29, 0x10002FFE}}},
      {"one level for both sides", block("ASSOCIATED_SILK_SCREEN silk\n", "ASSOCIATED_SILK_SCREEN silk\n",
                                         level(26, "silk")),
       {{26, 0x1100001A}}},
      {"no association", block("", "", level(26, "silk a")), {{26, 0x1100001A}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(PadsFile(c.misc, "V9.5", "MILS", "UNITS 0\nMAXIMUMLAYER 2\n"), true, true);
    ASSERT_FALSE(r.threw);
    for (const auto& [level, id] : c.levels) {
      SCOPED_TRACE(level);
      EXPECT_EQ(r.util().mapLevelType.Lookup(level), id);
      const qePcbLayer* layer = r.board.layers.FindLayer(static_cast<int32_t>(id));
      ASSERT_NE(layer, nullptr);
      EXPECT_STREQ(static_cast<const char*>(layer->GetName()), static_cast<const char*>(r.util().mapLevelName.Lookup(level)));
    }
  }
}

// pcb-rnd names its layers "top_silk", "bottom_mask" ...: the silk and the
// masks are the board's silk and mask layers, and what pcb-rnd put on its
// bottom silk (level 29) lies there where pcb-rnd drew it (its source
// board, tools/pads/pcbrnd_board.pcb: a line from 1 to 39 mm at 1 mm and
// the text "hello board" at 3 mm, 34 mm, in a 40 mm board whose y grows
// downwards).
TEST_F(PadsBind, PcbRndSilkLiesOnTheSilkLayersWherePcbRndDrewIt) {
  for (const char* name : {"pcbrnd_v2005.asc", "pcbrnd_v94.asc"}) {
    SCOPED_TRACE(name);
    Whole w(PadsFixture(name));
    const struct {
      uint32_t id;
      const char* name;
    } layers[] = {{0x10002001, "top_silk"},   {0x10002FFE, "bottom_silk"},  {0x10006001, "top_mask"},
                  {0x10006FFE, "bottom_mask"}, {0x10005001, "top_paste"}, {0x10005FFE, "bottom_paste"}};
    for (const auto& row : layers) {
      const qePcbLayer* layer = w.r.board.layers.FindLayer(static_cast<int32_t>(row.id));
      ASSERT_NE(layer, nullptr) << row.name;
      EXPECT_STREQ(static_cast<const char*>(layer->GetName()), row.name);
    }
    const double mm = qeGetUnitFactor(QE_UNIT_MM, w.board().GetUnit());
    auto labels = Children<qePcbLabel>(w.board(), QE_TYPE_PCBLABEL);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(static_cast<const qeString&>(*labels[0])), "hello board");
    EXPECT_EQ(labels[0]->GetLayer(), 0x10002FFE);
    // Its strokes start at x = 3 mm and hang from y = 40 - 34 mm (left and
    // up justified), no taller than the text height (1.8796 mm), and its
    // eleven characters run for more than four heights.
    const qeRect text = labels[0]->GetBoundBox();
    EXPECT_NEAR(text.GetMinX() / mm, 3.0, 0.3);
    EXPECT_GT(text.GetMaxX() / mm, 3.0 + 4 * 1.8796);
    EXPECT_NEAR(text.GetMaxY() / mm, 6.0, 0.3);
    EXPECT_LE(text.GetHeight() / mm, 1.8796 + 0.1);
    bool line = false;
    for (const qePcbShape* shape : Children<qePcbShape>(w.board(), QE_TYPE_PCBSHAPE)) {
      if (shape->GetLayer() != 0x10002FFE) continue;
      const qeRect box = shape->GetBoundBox();
      line = line || (std::fabs(box.GetMinX() / mm - 0.9) < 1e-6 && std::fabs(box.GetMaxX() / mm - 39.1) < 1e-6 &&
                      std::fabs(box.GetCenter().y / mm - 39.0) < 1e-6);
    }
    EXPECT_TRUE(line) << "the silk line from 1 to 39 mm";
  }
}

// ------------------------------------------------------------ library

// A decal D with two terminals and the default pad stack only; the pieces
// are the caller's.
std::string Decal(const std::string& pieces, int32_t count, const std::string& stacks = "PAD 0 3\n-2 60 R 0\n-1 60 R\n0 60 R\n",
                  int32_t stackCount = 1) {
  return "*PARTDECAL*\nD I 0 0 " + std::to_string(count) + " 2 " + std::to_string(stackCount) + " 0 0\n" + pieces +
         "T0 0 0 0 1\nT100 0 100 0 2\n" + stacks;
}

TEST_F(PadsBind, TagGroups) {
  const struct {
    const char* name;
    std::string pieces;
    int32_t count;
    bool invalid;
    uint32_t madeType;  // 0: nothing made of the group
  } cases[] = {
      {"copper on a conductor level", "TAG 0 0 0 0\nCOPCLS 4 5 0 1\n0 0\n10 0\n10 20\n0 20\nTAG 0 0 0 0\n", 3, false,
       QE_TYPE_NETFILL},
      {"drawing", "TAG 0 0 0 0\nOPEN 2 5 0 26\n0 0\n10 0\nOPEN 2 5 0 26\n0 0\n0 10\nTAG 0 0 0 0\n", 4, false,
       QE_TYPE_PCBSHAPE},
      {"no closing tag", "TAG 0 0 0 0\nOPEN 2 5 0 26\n0 0\n10 0\n", 2, true, 0},
      {"a tag right after a tag", "TAG 0 0 0 0\nTAG 0 0 0 0\nOPEN 2 5 0 26\n0 0\n10 0\n", 3, true, 0},
      {"keep-out group", "TAG 0 0 0 0\nKPTCLS 2 0 0 1 RC\n0 0\n10 10\nTAG 0 0 0 0\n", 3, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(PadsFile(Decal(c.pieces, c.count), "V9.5", "MILS", "UNITS 0\nMAXIMUMLAYER 2\n"), true, true);
    ASSERT_FALSE(r.threw);
    EXPECT_EQ(r.Reported("Invalid Decal TAG Piece, skip D"), c.invalid);
    const qeLibComp* comp = r.board.library.FindComp("D");
    ASSERT_NE(comp, nullptr);
    // What the group made (the component's place outline aside): a fill, or
    // one drawing with the group's second piece as its child.
    int32_t made = 0;
    for (int32_t i = 0; i < comp->GetChildren().GetCount(); ++i) {
      const qeCadPcb* child = comp->GetChildren().GetAt(i);
      if (child->GetTypeCode() == QE_TYPE_NETFILL) made += c.madeType == QE_TYPE_NETFILL;
      if (const auto* shape = dynamic_cast<const qePcbShape*>(child))
        made += c.madeType == QE_TYPE_PCBSHAPE && shape->GetChildCount() == 1;
    }
    EXPECT_EQ(made, c.madeType == 0 ? 0 : 1);
    if (c.madeType == QE_TYPE_NETFILL) {
      for (int32_t i = 0; i < comp->GetChildren().GetCount(); ++i) {
        const auto* fill = dynamic_cast<const qeNetFill*>(comp->GetChildren().GetAt(i));
        if (fill == nullptr) continue;
        // The fill's outline is the copper's bounding rectangle.
        ASSERT_NE(fill->GetOutline(), nullptr);
        EXPECT_EQ(fill->GetOutline()->GetCount(), 5);
        EXPECT_EQ(fill->GetMode(), 1);
        EXPECT_EQ(fill->GetShapes().GetCount(), 1);
      }
    }
  }
}

TEST_F(PadsBind, PinCopperGoesIntoACloneOfThePinsPadstackAndPad) {
  // Copper of terminal 2 (1 counted from 0) on level 1; the decal has only
  // its default stack.
  PadsRead r(PadsFile(Decal("COPCLS 4 5 0 1 1\n100 0\n110 0\n110 10\n100 10\n", 1)), true, true);
  ASSERT_FALSE(r.threw);
  const qeLibStack* stack = r.board.library.FindStack("D_2");
  ASSERT_NE(stack, nullptr);
  const qeInstPad* pad = stack->GetPad(1);
  ASSERT_NE(pad, nullptr);
  const qeLibPad* lib = pad->GetLibPad();
  ASSERT_NE(lib, nullptr);
  EXPECT_STREQ(static_cast<const char*>(lib->GetName()), "D_1");
  ASSERT_EQ(lib->GetShapes().GetCount(), 2);
  // The copper sits in the pad's frame: terminal 2 is at (100, 0).
  const qeRect box = lib->GetShapes().GetAt(1)->GetOutline()->GetBounds();
  EXPECT_NEAR(box.GetMinX(), 0, 1e-9);
  EXPECT_NEAR(box.GetMaxX(), 10, 1e-9);
  // The default stack keeps its own pad.
  EXPECT_EQ(r.board.library.FindStack("D_0")->GetPad(1)->GetLibPad()->GetShapes().GetCount(), 1);
}

TEST_F(PadsBind, DocumentationPadMovesToTheLayerItsLevelNames) {
  const std::string stacks = "PAD 0 4\n-2 60 R 0\n-1 60 R\n0 60 R\n25 70 R\n";
  PadsRead r(PadsFile(Decal("", 0, stacks) + kLayerTable, "V9.5", "MILS", "UNITS 0\nMAXIMUMLAYER 4\n"), true, true);
  ASSERT_FALSE(r.threw);
  const qeLibStack* stack = r.board.library.FindStack("D_0");
  ASSERT_NE(stack, nullptr);
  EXPECT_FALSE(stack->GetPads().Contains(25));
  ASSERT_TRUE(stack->GetPads().Contains(0x10006001));
  EXPECT_NEAR(stack->GetPads().Lookup(0x10006001)->GetWidth(), 70, 1e-9);
}

TEST_F(PadsBind, SkippedDecalsAndPartsAreReported) {
  const std::string decal = Decal("", 0);
  const std::string twice = decal + "D I 0 0 0 0 0 0 0\n";
  {
    PadsRead r(PadsFile(twice + "*PARTTYPE*\nPT D UND 0 0 0 0\n*PART*\nU1 PT 0 0 0 U N 0\nU2 NOPE 0 0 0 U N 0\n"),
               true, true);
    EXPECT_TRUE(r.Reported("1 decals repeat a name the library already holds and are skipped: D"));
    EXPECT_TRUE(r.Reported("1 parts are not placed (part type, decal or instance missing): U2"));
    EXPECT_EQ(Children<qeInstComp>(r.board.board, QE_TYPE_INSTCOMP).size(), 1u);
  }
  {
    // Nothing placed at all is an error, not a good empty board.
    PadsRead r(PadsFile(decal + "*PART*\nU1 NOPE 0 0 0 U N 0\nU2 NOPE 0 0 0 U N 0\n"), true, true);
    bool error = false;
    for (const auto& report : r.msgs.reports())
      error = error || ((report.level & 0xFF0000) == 0x10000 && report.message.find("2 parts are not placed") != std::string::npos);
    EXPECT_TRUE(error);
  }
}

// ------------------------------------------------------------ parts

const char* const kPartDecal =
    "*PARTDECAL*\nD I 0 0 0 2 1 0 1\n"
    "VALUE 0 50 0 1 50 5 N LEFT UP\nRegular <Romansim Stroke Font>\nRef.Des.\n"
    "T0 0 0 0 1\nT100 0 100 0 2\nPAD 0 3\n-2 60 R 0\n-1 60 R\n0 60 R\n"
    "*PARTTYPE*\nPT D UND 0 0 0 0\n";

// Runs the steps up to the library and hands each pin of the decal's cell
// to `edit`, before the parts are placed from it.
template <class Edit>
void EditLibraryPins(PadsRead& r, const char* decal, Edit edit) {
  qePcbParserPAD& p = *r.reader;
  ASSERT_TRUE(p.OrganizePCB() && p.OrganizeLayerTable());
  ASSERT_TRUE(p.OrganizeVias() && p.OrganizeDecals() && p.OrganizePartTypes());
  qeLibComp* lib = r.board.library.FindComp(decal);
  ASSERT_NE(lib, nullptr);
  for (int32_t i = 0; i < lib->GetChildren().GetCount(); ++i)
    if (auto* pin = dynamic_cast<qeInstPin*>(lib->GetChildren().GetAt(i))) edit(*pin);
}

TEST_F(PadsBind, MirroredPartLabelsAndPinRotations) {
  PadsRead r(PadsFile(std::string(kPartDecal) +
                          "*PART*\nU1 PT 1000 1000 90.000 U M 0 -1 0 -1 1\n"
                          "VALUE 0 50 0 1 50 5 N LEFT UP\nRegular <Romansim Stroke Font>\nRef.Des.\n",
                      "V9.5", "MILS", "UNITS 0\nMAXIMUMLAYER 4\n"));
  ASSERT_FALSE(r.threw);
  qePcbParserPAD& p = *r.reader;
  ASSERT_TRUE(p.OrganizePCB() && p.OrganizeLayerTable());
  ASSERT_TRUE(p.OrganizeVias() && p.OrganizeDecals() && p.OrganizePartTypes());
  // Library pins turned by 300 and 270 degrees.
  qeLibComp* lib = r.board.library.FindComp("D");
  ASSERT_NE(lib, nullptr);
  std::vector<qeInstPin*> libPins;
  for (int32_t i = 0; i < lib->GetChildren().GetCount(); ++i)
    if (auto* pin = dynamic_cast<qeInstPin*>(lib->GetChildren().GetAt(i))) libPins.push_back(pin);
  ASSERT_EQ(libPins.size(), 2u);
  libPins[0]->SetAngle(300);
  libPins[1]->SetAngle(270);
  ASSERT_TRUE(p.OrganizeInstance());
  auto comps = Children<qeInstComp>(r.board.board, QE_TYPE_INSTCOMP);
  ASSERT_EQ(comps.size(), 1u);
  const qeInstComp& u1 = *comps[0];
  ASSERT_EQ(u1.GetPins().GetCount(), 2);
  EXPECT_DOUBLE_EQ(u1.GetPins().GetAt(0)->GetAngle(), 30);
  EXPECT_DOUBLE_EQ(u1.GetPins().GetAt(1)->GetAngle(), 360);
  EXPECT_TRUE(u1.GetPins().GetAt(0)->IsMirrored());
  // Pin 2 at (100, 0) of the decal: turned by 90, then mirrored in x, about (1000, 1000).
  EXPECT_NEAR(u1.GetPins().GetAt(1)->GetOrigin().x, 1000, 1e-9);
  EXPECT_NEAR(u1.GetPins().GetAt(1)->GetOrigin().y, 1100, 1e-9);
  ASSERT_EQ(u1.GetLabels().GetCount(), 1);
  const auto* label = dynamic_cast<const qePcbLabel*>(u1.GetLabels().GetAt(0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetLayer(), 0x10002FFE);
  EXPECT_STREQ(static_cast<const char*>(*label), "U1");
  EXPECT_EQ(label->GetLabelKind(), 2);
  EXPECT_DOUBLE_EQ(label->angle, -90);
  // No signal names the pins.
  EXPECT_EQ(p.GetNoNetPinCount(), 2);
}

// A rotation near the largest double is read whole, and its whole turns are
// dropped when the part is placed: the pins' turn-down loops stay short.
// Pins whose two angles add up to infinity are placed unturned, said once.
TEST_F(PadsBind, HugeRotationsPlaceThePartWithinOneTurn) {
  for (const char* rotation : {"1e308", "-1e308", "1e12", "-7e15"}) {
    SCOPED_TRACE(rotation);
    PadsRead r(PadsFile(std::string(kPartDecal) + "*PART*\nU1 PT 1000 1000 " + rotation + " U N 0\nU2 PT 0 0 45 U N 0\n"),
               true, true);
    ASSERT_FALSE(r.threw);
    auto comps = Children<qeInstComp>(r.board.board, QE_TYPE_INSTCOMP);
    ASSERT_EQ(comps.size(), 2u);
    double expected = std::fmod(std::strtod(rotation, nullptr), 360.0);
    if (expected < 0) expected += 360;
    EXPECT_LE(std::fabs(comps[0]->GetAngle()), 360);
    ASSERT_EQ(comps[0]->GetPins().GetCount(), 2);
    for (int32_t k = 0; k < 2; ++k) EXPECT_DOUBLE_EQ(comps[0]->GetPins().GetAt(k)->GetAngle(), expected);
    EXPECT_DOUBLE_EQ(comps[1]->GetPins().GetAt(0)->GetAngle(), 45);
    EXPECT_NEAR(comps[0]->GetPins().GetAt(1)->GetOrigin().GetDistance(comps[0]->GetOrigin()), 100, 1e-3);
  }
  PadsRead r(PadsFile(std::string(kPartDecal) + "*PART*\nU1 PT 0 0 1e308 U N 0\n"));
  qePcbParserPAD& p = *r.reader;
  ASSERT_NO_FATAL_FAILURE(EditLibraryPins(r, "D", [](qeInstPin& pin) { pin.SetAngle(HUGE_VAL); }));
  ASSERT_TRUE(p.OrganizeInstance());
  auto comps = Children<qeInstComp>(r.board.board, QE_TYPE_INSTCOMP);
  ASSERT_EQ(comps.size(), 1u);
  ASSERT_EQ(comps[0]->GetPins().GetCount(), 2);
  for (int32_t k = 0; k < 2; ++k) EXPECT_EQ(comps[0]->GetPins().GetAt(k)->GetAngle(), 0);
  EXPECT_EQ(r.Count("Part U1 turns its pins by an angle that is not a finite number"), 1);
}

TEST_F(PadsBind, PinPairEndsFindPinsByNameOrSecondName) {
  PadsRead r(PadsFile(std::string(kPartDecal) + "*PART*\nU1 PT 0 0 0 U N 0\n"));
  qePcbParserPAD& p = *r.reader;
  ASSERT_TRUE(p.OrganizeVias() && p.OrganizeDecals() && p.OrganizePartTypes() && p.OrganizeInstance());
  auto comps = Children<qeInstComp>(r.board.board, QE_TYPE_INSTCOMP);
  ASSERT_EQ(comps.size(), 1u);
  qeInstPin* second = comps[0]->GetPins().GetAt(1);
  second->SetPinNumber("7");
  second->SetAlternateName("OUT");
  const struct {
    const char* end;
    const qeInstPin* pin;
  } cases[] = {{"U1.1", comps[0]->GetPins().GetAt(0)}, {"U1.7", second}, {"U1.OUT", second},
               {"U1", nullptr}, {"U1.1.2", nullptr}, {"U9.1", nullptr}, {"U1.9", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    EXPECT_EQ(p.FindEndPin(c.end), c.pin);
  }
}

// Placed pins take the signal that names "<refdes>.<pin>" exactly, by pin
// number or else by the pin's second name; designators that begin alike
// or hold a dot keep their own pins apart. Each pin is named
// "<refdes>.<pin number>".
TEST_F(PadsBind, PlacedPinsTakeTheSignalOfTheirExactReference) {
  PadsRead r(PadsFile(std::string(kPartDecal) +
                      "*PART*\nU1 PT 0 0 0 U N 0\nU10 PT 500 0 0 U N 0\nU1.2 PT 1000 0 0 U N 0\n"
                      "u1 PT 1500 0 0 U N 0\n"
                      "*ROUTE*\n*SIGNAL* A\nU1.1 U10.2\n*SIGNAL* B\nU10.1 U1.2.1\n"
                      "*SIGNAL* C\nU1.OUT U1.2.2\n*SIGNAL* D\nu1.1 U1.20\n"));
  qePcbParserPAD& p = *r.reader;
  ASSERT_NO_FATAL_FAILURE(EditLibraryPins(
      r, "D", [](qeInstPin& pin) { pin.SetAlternateName(pin.GetPinNumber() == "2" ? "OUT" : "IN"); }));
  ASSERT_TRUE(p.OrganizeInstance());
  std::map<std::string, std::string> nets;
  for (const qeInstComp* comp : Children<qeInstComp>(r.board.board, QE_TYPE_INSTCOMP))
    for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k) {
      const qeInstPin* pin = comp->GetPins().GetAt(k);
      nets[std::string(static_cast<const char*>(comp->GetRefDes())) + "/" +
           static_cast<const char*>(pin->GetPinNumber())] = static_cast<const char*>(pin->GetNetName());
      EXPECT_STREQ(static_cast<const char*>(pin->GetQualifiedName()),
                   (std::string(static_cast<const char*>(comp->GetRefDes())) + "." +
                    static_cast<const char*>(pin->GetPinNumber())).c_str());
    }
  const std::map<std::string, std::string> expected = {
      {"U1/1", "A"}, {"U1/2", "C"}, {"U10/1", "B"}, {"U10/2", "A"},
      {"U1.2/1", "B"}, {"U1.2/2", "C"}, {"u1/1", "D"}, {"u1/2", ""}};
  EXPECT_EQ(nets, expected);
  EXPECT_EQ(p.GetNoNetPinCount(), 1);
}

// ------------------------------------------------------------ decal units

// Basic units per mil, millimetre and inch: the ratio of two gives the factor
// between those units.
double BasicPer(const char* unit) {
  const std::string u(unit);
  if (u == "METRIC" || u == "1") return 1500000.0;
  if (u == "INCHES" || u == "2") return 38100000.0;
  return 38100.0;
}

TEST_F(PadsBind, DecalPinsPadsAndDrawingsLandOnThePartForEveryHeaderUnitsAndDecalUnit) {
  // A part at (20, 30) with pins at (0, 0) and (4, 0) of its decal and a
  // drawing from (-1, -1) to (5, 1), written in the header's unit. In a
  // basic-units file the same lengths are written in basic units (mils x
  // 38,100). Wherever it lands, the second pin is 4 of those units right of
  // the part and the part's box hugs the drawing.
  const struct {
    const char* header;
    const char* units;
    const char* letter;
  } cases[] = {
      {"METRIC", "0", "I"}, {"METRIC", "0", "M"}, {"METRIC", "1", "M"}, {"METRIC", "1", "I"}, {"METRIC", "2", "M"},
      {"MILS", "0", "I"},   {"MILS", "0", "M"},   {"MILS", "1", "I"},   {"MILS", "2", "I"},   {"INCHES", "2", "I"},
      {"INCHES", "0", "M"}, {"BASIC", "0", "I"},  {"BASIC", "0", "M"},  {"BASIC", "1", "I"},  {"BASIC", "1", "M"},
      // Without a UNITS line the numbers stay as written.
      {"METRIC", "", "I"},  {"METRIC", "", "M"},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.header) + " UNITS " + c.units + " decal " + c.letter;
    SCOPED_TRACE(name);
    const bool basic = std::string(c.header) == "BASIC";
    // File numbers per unit of the test's lengths, and board units per one.
    const double written = basic ? 38100.0 : 1.0;
    const bool noUnits = *c.units == '\0';
    const double toBoard = noUnits ? 1.0 : (basic ? BasicPer("MILS") : BasicPer(c.header)) / BasicPer(c.units);
    auto n = [&](double v) { return std::to_string(v * written); };
    const std::string body = std::string("*PARTDECAL*\nD ") + c.letter + " 0 0 1 2 1 0 0\n" +
                             "OPEN 2 " + n(0.1) + " 0 1\n" + n(-1) + " " + n(-1) + "\n" + n(5) + " " + n(1) + "\n" +
                             "T0 0 0 0 1\nT" + n(4) + " 0 " + n(4) + " 0 2\n" +
                             "PAD 0 3\n-2 " + n(0.5) + " R 0\n-1 " + n(0.5) + " R\n0 " + n(0.5) + " R\n" +
                             "*PARTTYPE*\nPT D UND 0 0 0 0\n*PART*\nU1 PT " + n(20) + " " + n(30) + " 0 U N 0\n";
    const std::string unitsLine = noUnits ? "" : std::string("UNITS ") + c.units + "\n";
    PadsRead r(PadsFile(body, "V9.5", c.header, unitsLine.c_str()), true, true);
    ASSERT_FALSE(r.threw);
    auto comps = Children<qeInstComp>(r.board.board, QE_TYPE_INSTCOMP);
    ASSERT_EQ(comps.size(), 1u);
    const qeInstComp& u1 = *comps[0];
    ASSERT_EQ(u1.GetPins().GetCount(), 2);
    const double tol = 1e-6 * toBoard;
    EXPECT_NEAR(u1.GetOrigin().x, 20 * toBoard, tol);
    EXPECT_NEAR(u1.GetPins().GetAt(0)->GetOrigin().x, 20 * toBoard, tol);
    EXPECT_NEAR(u1.GetPins().GetAt(1)->GetOrigin().x, 24 * toBoard, tol);
    EXPECT_NEAR(u1.GetPins().GetAt(1)->GetOrigin().y, 30 * toBoard, tol);
    // The pad of a pin keeps its size of 0.5.
    const qeRect pin = u1.GetPins().GetAt(1)->GetBoundBox();
    EXPECT_NEAR(pin.GetWidth(), 0.5 * toBoard, 1e-3 * toBoard);
    // The drawing (19, 29) - (25, 31) and its pen of 0.1.
    const qeRect box = u1.GetBoundBox();
    EXPECT_NEAR(box.GetMinX(), 18.95 * toBoard, 1e-3 * toBoard);
    EXPECT_NEAR(box.GetMaxX(), 25.05 * toBoard, 1e-3 * toBoard);
    EXPECT_NEAR(box.GetMinY(), 28.95 * toBoard, 1e-3 * toBoard);
    EXPECT_NEAR(box.GetMaxY(), 31.05 * toBoard, 1e-3 * toBoard);
  }
}

// pcb-rnd writes a "-METRIC!" header, millimetre numbers and "UNITS 0" with
// decals marked "M": every pin must still sit inside its part's decal.
TEST_F(PadsBind, PcbRndPinsLieWithinTheirPartsDecal) {
  for (const char* name : {"pcbrnd_v2005.asc", "pcbrnd_v94.asc"}) {
    SCOPED_TRACE(name);
    // The decals' reach from their origin, in the design unit, from the
    // records before they are bound.
    std::map<std::string, double> reach;
    {
      PadsRead records(PadsFixture(name));
      ASSERT_FALSE(records.threw);
      const auto& decals = records.util().vecDecal;
      for (int32_t d = 0; d < decals.GetCount(); ++d) {
        const qePadsDecal* decal = decals.GetAt(d);
        double r = 0;
        for (int32_t i = 0; i < decal->vecPiece.GetCount(); ++i)
          for (int32_t k = 0; k < decal->vecPiece.GetAt(i)->vecCorner.GetCount(); ++k) {
            const qePadsCorner* c = decal->vecPiece.GetAt(i)->vecCorner.GetAt(k);
            r = std::max(r, std::hypot(c->dX, c->dY));
          }
        for (auto it = decal->mapTerminal.GetIterator(); it.GetNode() != nullptr; it++)
          r = std::max(r, std::hypot(it.GetNode()->value->ptPos.x, it.GetNode()->value->ptPos.y));
        reach[static_cast<const char*>(decal->strName)] = r;
      }
    }
    ASSERT_FALSE(reach.empty());
    Whole w(PadsFixture(name));
    int pins = 0;
    for (const qeInstComp* comp : Children<qeInstComp>(w.board(), QE_TYPE_INSTCOMP)) {
      SCOPED_TRACE(static_cast<const char*>(comp->GetRefDes()));
      ASSERT_NE(comp->GetLibComp(), nullptr);
      const std::string decal(static_cast<const char*>(comp->GetLibComp()->GetName()));
      ASSERT_EQ(reach.count(decal), 1u) << decal;
      ASSERT_GT(reach[decal], 0);
      for (int32_t i = 0; i < comp->GetPins().GetCount(); ++i, ++pins) {
        const qePoint at = comp->GetPins().GetAt(i)->GetOrigin();
        EXPECT_LE(std::hypot(at.x - comp->GetOrigin().x, at.y - comp->GetOrigin().y), reach[decal] * (1 + 1e-9));
      }
    }
    EXPECT_GT(pins, 0);
  }
}

// pcb-rnd writes its fingers ("RF") without the corner radius V9 files
// carry: read as a corner of 0, every pin keeps its pads. U1 is a through
// part: its pin 1 has its pad on the bottom too, where net N1's trace
// leaves it (the net-length report walks from there).
TEST_F(PadsBind, PcbRndFingerPadsAreKeptAndThroughPinsReachTheBottom) {
  Whole w(PadsFixture("pcbrnd_v94.asc"));
  w.board().UpdateNetConnections();  // as a load does after the read
  const qeInstPin* u1pin1 = nullptr;
  int pins = 0;
  for (const qeInstComp* comp : Children<qeInstComp>(w.board(), QE_TYPE_INSTCOMP)) {
    for (int32_t i = 0; i < comp->GetPins().GetCount(); ++i) {
      const qeInstPin* pin = comp->GetPins().GetAt(i);
      const std::string name = std::string(static_cast<const char*>(comp->GetRefDes())) + "." +
                               static_cast<const char*>(pin->GetPinNumber());
      SCOPED_TRACE(name);
      EXPECT_NE(pin->GetPad(1), nullptr);  // every part sits on the top
      if (name == "U1.1") u1pin1 = pin;
      ++pins;
    }
  }
  EXPECT_EQ(pins, 12);
  ASSERT_NE(u1pin1, nullptr);
  EXPECT_NE(u1pin1->GetPad(4094), nullptr);
  // The pin's point joins the traces of both sides.
  const qeNetConn* at = u1pin1->GetConnection();
  ASSERT_NE(at, nullptr);
  EXPECT_TRUE(at->HoldsLayer(1));
  EXPECT_TRUE(at->HoldsLayer(4094));
}

// gerbv's example "hellboard" saved as PADS by pcb-rnd: its four copper
// polygons come as pour outlines only, never flooded, on levels 1, 2, 3 and
// 8 (the bottom), each the whole 4-inch board; pcb-rnd leaves out the vias
// (they belong to no net) and announces 364 pieces of a drawing item it
// does not write. The pours are read as outlines without copper, which the
// view draws as their edges.
TEST_F(PadsBind, PcbRndHellboardPoursAreOutlinesOnly) {
  Whole w(PadsFixture("pcbrnd_hellboard.asc"));
  ASSERT_FALSE(w.r.threw);
  const double toMil = qeGetUnitFactor(w.board().GetUnit(), QE_UNIT_MIL);
  std::vector<int32_t> layers;
  for (const qeNetFill* fill : Children<qeNetFill>(w.board(), QE_TYPE_NETFILL)) {
    layers.push_back(fill->GetLayer());
    ASSERT_NE(fill->GetOutline(), nullptr);
    const qeRect box = fill->GetOutline()->GetBounds();
    EXPECT_NEAR(box.GetMinX() * toMil, 0, 0.01);
    EXPECT_NEAR(box.GetMinY() * toMil, 0, 0.01);
    EXPECT_NEAR(box.GetMaxX() * toMil, 4000, 0.01);
    EXPECT_NEAR(box.GetMaxY() * toMil, 4000, 0.01);
    EXPECT_EQ(fill->GetShapes().GetCount(), 0);
    EXPECT_EQ(fill->GetHatch() == nullptr || fill->GetHatch()->GetLines().GetCount() == 0, true);
  }
  std::sort(layers.begin(), layers.end());
  EXPECT_EQ(layers, std::vector<int32_t>({1, 2, 3, 4094}));
  EXPECT_TRUE(Children<qeInstVia>(w.board(), QE_TYPE_INSTVIA).empty());
}

// gEDA PCB's example board LED2 (Debian pcb-common) saved as PADS by
// pcb-rnd 3.0.6. Its part labels are placed from the part's origin, turned
// with the part: pcb-rnd writes each label's offset from its part with the
// y measured from the top of its 3300-mil board (3300 - y, in its
// y-downward frame) where the offset itself belongs, so every label lies
// 3300 mil from where LED2 puts it, in the part's turned frame. Taken back
// by that amount, each label sits on the point where LED2.pcb anchors the
// part's name, and reaches into its part's box grown by the label's
// height: the
// reader turns, places and sides the labels as the board does.
TEST_F(PadsBind, PcbRndLed2PartLabelsFollowTheirPartsTurnAndPlace) {
  Whole w(PadsFixture("pcbrnd_led2.asc"));
  ASSERT_FALSE(w.r.threw);
  const double toMil = qeGetUnitFactor(w.board().GetUnit(), QE_UNIT_MIL);
  constexpr double kPcbRndShift = 3300;  // LED2's height, in mil
  // Where LED2.pcb anchors some names: its element's mark plus its name's
  // offset, with y turned upward (3300 - y); one pair per turn of part.
  const std::map<std::string, std::pair<double, double>> anchors = {
      {"R13", {1360, 1800}}, {"U7", {2955, 1175}},  // not turned
      {"C14", {980, 1590}},  {"J2", {1105, 299}},   // 90 degrees
      {"U6", {500, 2460}},   {"C20", {2550, 870}},  // 180 degrees
      {"U5", {1660, 2360}},  {"R1", {2145, 820}},   // 270 degrees, R1's name upright
  };
  int labels = 0, anchored = 0;
  for (const qeInstComp* comp : Children<qeInstComp>(w.board(), QE_TYPE_INSTCOMP)) {
    const std::string name = static_cast<const char*>(comp->GetRefDes());
    SCOPED_TRACE(name);
    EXPECT_FALSE(comp->IsMirrored());  // LED2 has all its parts on the top
    // The part's box: its decal's (outline, pads and the decal's own
    // texts) where the part puts it.
    ASSERT_NE(comp->GetLibComp(), nullptr);
    qeTransform place;
    ASSERT_TRUE(comp->BuildPlacementTransform(place));
    const std::unique_ptr<qePolygon> corners(place.TransformRectToPolygon(comp->GetLibComp()->GetBoundBox()));
    ASSERT_NE(corners, nullptr);
    const qeRect box = corners->GetBounds();
    const double turn = comp->GetAngle() * M_PI / 180;
    for (int32_t k = 0; k < comp->GetLabels().GetCount(); ++k) {
      const auto* label = dynamic_cast<const qePcbLabel*>(comp->GetLabels().GetAt(k));
      ASSERT_NE(label, nullptr);
      ++labels;
      EXPECT_EQ(label->GetLabelKind(), 2);
      EXPECT_EQ(std::string(static_cast<const char*>(*label)), name);
      EXPECT_EQ(label->GetLayer(), 0x10002001);
      // pcb-rnd's shift, (0, 3300) in the part's turned frame, taken back.
      const double x = label->position.x * toMil + std::sin(turn) * kPcbRndShift;
      const double y = label->position.y * toMil - std::cos(turn) * kPcbRndShift;
      // The name, moved back with its anchor, reaches into its part's box
      // grown by the name's height (LED2 sets some names beside the part).
      const double grow = label->charHeight * toMil;
      const double dx = x - label->position.x * toMil, dy = y - label->position.y * toMil;
      const qeRect text = label->GetBoundBox();
      EXPECT_LE(text.GetMinX() * toMil + dx, box.GetMaxX() * toMil + grow);
      EXPECT_GE(text.GetMaxX() * toMil + dx, box.GetMinX() * toMil - grow);
      EXPECT_LE(text.GetMinY() * toMil + dy, box.GetMaxY() * toMil + grow);
      EXPECT_GE(text.GetMaxY() * toMil + dy, box.GetMinY() * toMil - grow);
      if (const auto it = anchors.find(name); it != anchors.end()) {
        ++anchored;
        EXPECT_NEAR(x, it->second.first, 0.01);
        EXPECT_NEAR(y, it->second.second, 0.01);
      }
    }
  }
  EXPECT_EQ(labels, 42);  // four of LED2's 46 parts hide their names
  EXPECT_EQ(anchored, static_cast<int>(anchors.size()));
}

// ------------------------------------------------------------ drawing items

TEST_F(PadsBind, DrawingAndCopperItems) {
  PadsRead r(PadsFile("*LINES*\n"
                      "KO1 KEEPOUT 0 0 1 0\nKPTCLS 4 120 0 0 RC\n0 0\n100 0\n100 100\n0 100\n"
                      "COP1 COPPER 0 0 1 1 GND\nCOPCLS 4 0 0 3\n0 0\n100 0\n100 100\n0 100\n"
                      "COP2 COPPER 0 0 1 0 GND\nCOPCLS 4 0 0 0\n0 0\n10 0\n10 10\n0 10\n"
                      "COP3 COPPER 0 0 0 0 VCC\n"
                      "NOTE LINES 0 0 1 0\nOPEN 3 5 0 26\n0 0\n10 0\n10 10\n" +
                          std::string(kLayerTable),
                      "V9.5", "MILS", "UNITS 0\nMAXIMUMLAYER 4\n"),
             true, true);
  ASSERT_FALSE(r.threw);
  auto shapes = Children<qePcbShape>(r.board.board, QE_TYPE_PCBSHAPE);
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[0]->GetLayer(), 0x10018000);
  EXPECT_STREQ(static_cast<const char*>(shapes[0]->GetAttributes().GetAttribute("KEEP_HEIGHT")), "120.000000");
  // Copper off the conductor levels is a shape that remembers its net.
  EXPECT_STREQ(static_cast<const char*>(shapes[1]->GetAttributes().GetAttribute("NetName")), "GND");
  // An OPEN piece of three corners keeps all three.
  EXPECT_EQ(shapes[2]->GetOutline()->GetCount(), 3);
  auto fills = Children<qeNetFill>(r.board.board, QE_TYPE_NETFILL);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0]->GetMode(), 257);
  EXPECT_EQ(fills[0]->GetLayer(), 3);
  ASSERT_EQ(fills[0]->GetShapes().GetCount(), 1);
  EXPECT_EQ(fills[0]->GetOutline()->GetCount(), fills[0]->GetShapes().GetAt(0)->GetOutline()->GetCount());
  // A copper item without pieces makes nothing and says so.
  EXPECT_TRUE(r.Reported("Copper item COP3 has no pieces"));
}

// ------------------------------------------------------------ pours and routes

TEST_F(PadsBind, PourOutlineHatchVoidAndThermalTree) {
  PadsRead r(PadsFile("*POUR*\n"
                      "P1 POUROUT 0 0 2 0 P1 GND 10 10 3\n"
                      "POLY 4 0 10 1\n0 0\n1000 0\n1000 1000\n0 1000\n"
                      "CUTOUT 4 0 0 1\n100 100\n200 100\n200 200\n100 200\n"
                      "H1 HATOUT 0 0 1 0 P1\nPOLY 4 0 12 1\n0 0\n900 0\n900 900\n0 900\n"
                      "V1 VOIDOUT 0 0 2 0 H1\nCUTOUT 4 0 0 1\n300 300\n400 300\n400 400\n300 400\n"
                      "CUTOUT 3 0 0 1\n500 500\n600 500\n500 500\n"
                      "T1 PADTHERM 0 0 2 0 P1\nSEG 2 0 8 1\n500 500\n500 600\nSEG 2 0 8 1\n700 700\n700 700\n"),
             true, true);
  ASSERT_FALSE(r.threw);
  auto fills = Children<qeNetFill>(r.board.board, QE_TYPE_NETFILL);
  ASSERT_EQ(fills.size(), 1u);
  const qeNetFill& fill = *fills[0];
  EXPECT_EQ(fill.GetMode(), 2);
  EXPECT_STREQ(static_cast<const char*>(fill.GetNetName()), "GND");
  EXPECT_EQ(fill.GetLayer(), 1);
  EXPECT_EQ(fill.GetVoids().GetCount(), 1);
  EXPECT_DOUBLE_EQ(fill.width, 12);
  ASSERT_EQ(fill.GetShapes().GetCount(), 1);
  // The void that folds back on a line is dropped.
  EXPECT_EQ(fill.GetShapes().GetAt(0)->GetVoids().GetCount(), 1);
  ASSERT_EQ(fill.GetTies().GetCount(), 1);
  EXPECT_EQ(fill.GetTies().GetAt(0)->GetSpokes().GetCount(), 1);
}

// Route corners of one signal between the pins of two parts.
std::string Route(const std::string& corners) {
  return std::string(kPartDecal) + "*PART*\nU1 PT 0 0 0 U N 0\nU2 PT 1000 0 0 U N 0\n*ROUTE*\n*SIGNAL* S1 0 0\nU1.1 U2.2\n" +
         corners;
}

TEST_F(PadsBind, RouteSegmentsArcsAndRepeats) {
  const struct {
    const char* name;
    std::string corners;
    size_t segments, arcs;
  } cases[] = {
      {"a corner traced back", "0 0 1 10 0\n100 0 1 10 0\n100 100 1 10 0\n100 0 1 10 0\n", 2, 0},
      {"arc clockwise", "0 0 1 10 0\n50 0 1 10 0 CW\n100 0 1 10 0\n200 0 1 10 0\n", 1, 1},
      {"arc centre last", "0 0 1 10 0\n50 0 1 10 0 CW\n", 0, 0},
      {"a level without a layer", "0 0 9 10 0\n100 0 9 10 0\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(PadsFile(Route(c.corners)), true, true);
    ASSERT_FALSE(r.threw);
    EXPECT_EQ(Children<qeNetSeg>(r.board.board, QE_TYPE_NETSEG).size(), c.segments);
    auto arcs = Children<qeNetSegArc>(r.board.board, QE_TYPE_NETSEGARC);
    ASSERT_EQ(arcs.size(), c.arcs);
    if (c.arcs == 1) {
      EXPECT_DOUBLE_EQ(arcs[0]->GetCenter().r, -50);
      EXPECT_DOUBLE_EQ(arcs[0]->end.x, 100);
    }
    const qeCadNet* net = r.board.nets.FindNet("S1");
    ASSERT_NE(net, nullptr);
    EXPECT_STREQ(static_cast<const char*>(const_cast<qeCadNet*>(net)->GetTextMap().Lookup("U1.1")), "U2.2");
  }
}

TEST_F(PadsBind, RouteViasThroughAndBlind) {
  PadsRead r(PadsFile("*VIA*\nTHRU 20 3\n-2 40 R\n-1 40 R\n0 40 R\nBLIND 20 2 1 2\n-2 40 R\n0 40 R\n" +
                          Route("0 0 1 10 0\n100 0 1 10 0 THRU\n200 0 1 10 0 BLIND\n200 100 1 10 0 BLIND\n"
                                "200 0 1 10 0 BLIND\n300 0 1 10 0\n"),
                      "V9.5", "MILS", "UNITS 0\nMAXIMUMLAYER 4\n"),
             true, true);
  ASSERT_FALSE(r.threw);
  auto vias = Children<qeInstVia>(r.board.board, QE_TYPE_INSTVIA);
  // The corner visited twice gets one via.
  ASSERT_EQ(vias.size(), 3u);
  EXPECT_EQ(vias[0]->GetSpanIndex(), 0);
  const qeInstVia& blind = *vias[1];
  EXPECT_EQ(blind.GetSpanIndex(), 1);
  const qeLibStack& stack = *blind.GetLibStack();
  EXPECT_TRUE(stack.IsLayerInSpan(1, blind.GetSpanIndex()));
  EXPECT_TRUE(stack.IsLayerInSpan(2, blind.GetSpanIndex()));
  EXPECT_FALSE(stack.IsLayerInSpan(3, blind.GetSpanIndex()));
  EXPECT_FALSE(stack.IsLayerInSpan(4094, blind.GetSpanIndex()));
  EXPECT_STREQ(static_cast<const char*>(blind.GetNetName()), "S1");
}

TEST_F(PadsBind, AViaMissingFromTheLibraryIsReported) {
  PadsRead r(PadsFile(Route("0 0 1 10 0\n100 0 1 10 0 NOVIA\n200 0 1 10 0\n")), true, true);
  EXPECT_TRUE(r.Reported("Can Not Found LibVia NOVIA"));
  EXPECT_TRUE(Children<qeInstVia>(r.board.board, QE_TYPE_INSTVIA).empty());
}

TEST_F(PadsBind, AttributesOfTheMiscTreeReachPartsNetsPartTypesAndDecals) {
  PadsRead r(PadsFile(std::string(kPartDecal) +
                      "*PART*\nU1 PT 0 0 0 U N 0\n*ROUTE*\n*SIGNAL* S1 0 0\nU1.1 U1.2\n0 0 1 10 0\n100 0 1 10 0\n"
                      "*MISC*\nATTRIBUTE VALUES\n{\nPART U1\n{\nValue 10k\nTolerance 1%\n}\nNET S1\n{\nRule A\n}\n"
                      "PARTTYPE PT\n{\nCost 3\n}\nDECAL D\n{\nHeight 5\n}\nPART U9\n{\nValue 1\n}\n}\n"),
             true, true);
  ASSERT_FALSE(r.threw);
  qeInstComp* u1 = r.board.board.FindComponent("U1", false);
  ASSERT_NE(u1, nullptr);
  EXPECT_STREQ(static_cast<const char*>(u1->GetValue()), "10k");
  EXPECT_STREQ(static_cast<const char*>(u1->GetAttributes().GetAttribute("Tolerance")), "1%");
  EXPECT_STREQ(static_cast<const char*>(r.board.nets.FindNet("S1")->GetAttributes().GetAttribute("Rule")), "A");
  EXPECT_STREQ(static_cast<const char*>(r.board.parts.FindPart("PT")->GetAttributes().GetAttribute("Cost")), "3");
  EXPECT_STREQ(static_cast<const char*>(r.board.library.FindComp("D")->GetAttributes().GetAttribute("Height")), "5");
}

}  // namespace

// A free text's box is measured as it is bound, not stroked: a text of a
// megabyte has millions of strokes, which were made and kept (hundreds of
// megabytes) only for the box. The strokes wait for a draw; the box is the
// one they give, to the bit, and their count is known without them.
TEST_F(PadsBind, LongFreeTextsAreMeasuredNotStroked) {
  // The registered stroker, counting the texts it strokes for keeps.
  struct Counting : qeTextStroker {
    const qeTextStroker* inner = qeGetTextStroker();
    mutable std::atomic<int> made{0};
    int32_t StrokeText(const qeTextStrokeRequest& r, qeContainerVector<qeLine*>& strokes) const override {
      ++made;
      return inner->StrokeText(r, strokes);
    }
    int32_t StrokeTextInto(const qeTextStrokeRequest& r, qeContainerVector<qeStrokeSegment>& strokes) const override {
      ++made;
      return inner->StrokeTextInto(r, strokes);
    }
    int32_t StrokeLabelInto(const qeTextStrokeRequest& r, const qeString& text, const qeString& font,
                            qeContainerVector<qeStrokeSegment>& strokes) const override {
      ++made;
      return inner->StrokeLabelInto(r, text, font, strokes);
    }
    int32_t MeasureLabel(const qeTextStrokeRequest& r, const qeString& text, const qeString& font,
                         qeStrokeCover& cover) const override {
      return inner->MeasureLabel(r, text, font, cover);
    }
  } counting;
  ASSERT_NE(counting.inner, nullptr);
  struct Restore {
    qeTextStroker* before = qeGetTextStroker();
    ~Restore() { qeSetTextStroker(before); }
  } restore;
  qeSetTextStroker(&counting);
  for (const size_t bytes : {size_t{64} << 10, size_t{1} << 20}) {
    SCOPED_TRACE(bytes);
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) text += "ABCD efgh [x]~%_ ";
    text.resize(bytes);
    counting.made = 0;
    Whole w(PadsFile("*TEXT*\n1 2 0 1 10 1 N LEFT UP\nRegular <Romansim Stroke Font>\n" + text +
                     "\n50 -20 90 1 12 2 M CENTER CENTER\nRegular <Romansim Stroke Font>\n" + text + "\n"));
    ASSERT_FALSE(w.r.threw);
    EXPECT_EQ(counting.made, 0) << "stroked as they were bound";
    auto labels = Children<qePcbLabel>(w.board(), QE_TYPE_PCBLABEL);
    ASSERT_EQ(labels.size(), 2u);
    for (const qePcbLabel* label : labels) {
      EXPECT_EQ(static_cast<const qeString&>(*label).GetLength(), static_cast<int32_t>(bytes));
      EXPECT_EQ(label->GetStrokesIfMade(), nullptr);
      const int32_t count = label->GetStrokeCount();
      EXPECT_GT(count, static_cast<int32_t>(bytes));
      EXPECT_EQ(label->GetStrokesIfMade(), nullptr);
      if (bytes > 100000) continue;  // the strokes of a megabyte are not made here
      const qeContainerVector<qeStrokeSegment>& strokes = label->GetStrokes();
      ASSERT_EQ(strokes.GetCount(), count);
      qeStrokeCover cover;
      for (int32_t i = 0; i < count; ++i) {
        const qeStrokeSegment& s = strokes.GetAt(i);
        cover.Add(s.x1, s.y1, s.x2, s.y2);
      }
      qeRect stroked = cover.Get();
      stroked.Inflate(label->strokeWidth / 2, label->strokeWidth / 2, 0);
      const qeRect box = label->GetBoundBox();
      EXPECT_EQ(std::memcmp(&box, &stroked, sizeof box), 0);
    }
  }
}
