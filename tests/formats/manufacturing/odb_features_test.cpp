// The ODB++ features file of one layer: lines, slots, pads, arcs, surfaces
// and feature attributes, each parked under its feature index.
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "geometry/qePolygon.h"
#include "model/qeInstVia.h"
#include "model/qeLibPad.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeTypeCodes.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicShape.h"
#include "odb_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::OdbData;
using qeTest::OdbSandbox;

namespace {

// Reads features text into a record without a job around it.
class FeatureReader : public qePcbParserODBView {
 public:
  explicit FeatureReader(int32_t boardUnit = 2, int32_t version = 7) : qePcbParserODBView(qeFile("/nonexistent")) {
    nBoardUnit = boardUnit;
    nOdbVersion = version;
  }
  // Where user symbols are looked for.
  void UseJob(const std::string& folder) { strJobFolder = folder.c_str(); }
  void Read(qePcbTransUtilODB& record, const std::string& text) {
    qeContainerLinear<qeString> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.AddTail(qeString(line.c_str()));
      start = end + 1;
    }
    ReadFeatureLines(&record, lines);
  }
};

constexpr double kEps = 1e-9;

std::string Types(const qePcbTransUtilODB& record) {
  std::string out;
  for (int32_t i = 0; i < record.vecFeatureType.GetCount(); ++i) out += static_cast<const char*>(record.vecFeatureType.GetAt(i));
  return out;
}

const qePcbShape* Shape(const qePcbTransUtilODB& record, int32_t index) {
  return index < record.vecFeatureShape.GetCount() ? record.vecFeatureShape.GetAt(index) : nullptr;
}

}  // namespace

TEST(OdbFeatures, LinesTakeCircleWidthsInTheFileUnitAndOtherSymbolsKeepTheirIndex) {
  FeatureReader reader(/*boardUnit=*/1);
  qePcbTransUtilODB record;
  record.nLayerId = 1;
  reader.Read(record,
              "U MM\n"
              "$0 r10\n$1 s20\n"
              "# a comment\n"
              "L 0 0 1 0 0 P 0\n"
              "L 0 0 1 0 1 P 0\n"
              "L 1 1 2 2 0 P 0\n"
              "L 1 1\n");
  EXPECT_EQ(Types(record), "LLLL");
  const qeNetSeg* first = record.mapSegment.Lookup(0);
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->width, 0.01, kEps);
  EXPECT_NEAR(first->end.x, 1.0, kEps);
  EXPECT_EQ(first->GetLayer(), 1);
  EXPECT_EQ(record.mapSegment.Lookup(1), nullptr);  // square symbol
  ASSERT_NE(record.mapSegment.Lookup(2), nullptr);
  EXPECT_NEAR(record.mapSegment.Lookup(2)->start.y, 1.0, kEps);
  EXPECT_EQ(record.mapSegment.Lookup(3), nullptr);  // short of tokens
}

TEST(OdbFeatures, AVersionEightUnitsLineSplitsAtItsEqualsSign) {
  for (int32_t version : {7, 8}) {
    FeatureReader reader(/*boardUnit=*/2, version);
    qePcbTransUtilODB record;
    record.nLayerId = 1;
    reader.Read(record, "UNITS=MM\n$0 r1000\nL 0 0 25.4 0 0 P 0\n");
    const qeNetSeg* seg = record.mapSegment.Lookup(0);
    ASSERT_NE(seg, nullptr);
    // In millimetres the 25.4 long line is one inch; read as inches it stays 25.4.
    EXPECT_NEAR(seg->end.x, version == 8 ? 1.0 : 25.4, 1e-9) << version;
    EXPECT_NEAR(seg->width, version == 8 ? 1.0 / 25.4 : 1.0, 1e-9) << version;
  }
}

TEST(OdbFeatures, ALineOnTheDrillLayerIsASlot) {
  FeatureReader reader;
  qePcbTransUtilODB record;
  record.nLayerId = 0x60003000;
  reader.Read(record, "@0 .drill\n$0 r2\nL 0 0 10 0 0 P 0;0=1\nL 3 4 3 0 0 P 0\nL 0 0 1 1 1 P 0\n");
  EXPECT_EQ(Types(record), "PPP");
  EXPECT_EQ(record.mapSegment.GetCount(), 0);
  const qePcbShape* slot = Shape(record, 0);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->kind, QE_SHAPE_OBLONG);
  EXPECT_NEAR(slot->position.x, 5.0, kEps);
  EXPECT_NEAR(slot->position.y, 0.0, kEps);
  EXPECT_NEAR(slot->size.width, 10.002, kEps);
  EXPECT_NEAR(slot->size.height, 0.002, kEps);
  EXPECT_EQ(slot->GetLayer(), 0x60003000);
  EXPECT_EQ(std::string(slot->GetAttributes().GetAttribute(".drill")), "1");
  ASSERT_NE(slot->GetOutline(), nullptr);
  const qePcbShape* upright = Shape(record, 1);
  ASSERT_NE(upright, nullptr);
  EXPECT_NEAR(upright->position.y, 2.0, kEps);
  EXPECT_NEAR(upright->size.width, 0.002, kEps);
  EXPECT_NEAR(upright->size.height, 4.002, kEps);
  EXPECT_EQ(Shape(record, 2), nullptr);  // symbol 1 is not defined
}

TEST(OdbFeatures, PadOrientationCodesGiveRotationAndMirror) {
  struct Case {
    const char* tail;
    double rotation;
    bool mirrored;
  };
  const std::vector<Case> cases = {
      {"0", 0, false},     {"1", -90, false},  {"2", -180, false}, {"3", -270, false},
      {"4", 0, true},      {"5", -90, true},   {"6", -180, true},  {"7", -270, true},
      {"8 30", -30, false}, {"9 45", -45, true}, {"12", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    FeatureReader reader;
    qePcbTransUtilODB record;
    record.nLayerId = 1;
    reader.Read(record, std::string("$0 rect20x10\nP 1 2 0 P 0 ") + c.tail + "\n");
    const qePcbShape* pad = Shape(record, 0);
    ASSERT_NE(pad, nullptr);
    EXPECT_NEAR(pad->GetRotation(), c.rotation, kEps);
    EXPECT_NEAR(pad->position.x, 1.0, kEps);
    EXPECT_NEAR(pad->position.y, 2.0, kEps);
    EXPECT_EQ(pad->GetLayer(), 1);
    // A mirrored pad becomes a free outline; an unmirrored one keeps its kind.
    EXPECT_EQ((pad->kind & ~0xFF) == 0, c.mirrored);
    EXPECT_TRUE(record.mapFill.Contains(0));
    EXPECT_EQ(record.mapFill.Lookup(0), nullptr);
  }
}

// Mirroring negates every y of the figure: the outline, the holes and the
// pieces with their offsets. Arcs turn the other way, so that each stays on
// its side of its centre.
TEST(OdbFeatures, MirroringFlipsThePadFigureAboutTheXAxis) {
  auto expectMirrored = [](const qePolygon* plain, const qePolygon* mirrored) {
    ASSERT_EQ(plain == nullptr, mirrored == nullptr);
    if (plain == nullptr) return;
    ASSERT_EQ(plain->GetCount(), mirrored->GetCount());
    for (int32_t i = 0; i < plain->GetCount(); ++i) {
      EXPECT_NEAR(mirrored->GetAt(i).x, plain->GetAt(i).x, kEps);
      EXPECT_NEAR(mirrored->GetAt(i).y, -plain->GetAt(i).y, kEps);
      EXPECT_NEAR(mirrored->GetAt(i).r, -plain->GetAt(i).r, kEps);
    }
  };
  std::function<void(const qePcbShape&, const qePcbShape&)> expectShape = [&](const qePcbShape& plain,
                                                                              const qePcbShape& mirrored) {
    expectMirrored(plain.GetOutline(), mirrored.GetOutline());
    ASSERT_EQ(plain.GetVoids().GetCount(), mirrored.GetVoids().GetCount());
    for (int32_t i = 0; i < plain.GetVoids().GetCount(); ++i)
      expectMirrored(plain.GetVoids().GetAt(i), mirrored.GetVoids().GetAt(i));
    if (plain.GetOutline() != nullptr) {
      EXPECT_EQ(mirrored.kind & ~0xFF, 0);  // a free outline now
    }
    ASSERT_EQ(plain.GetChildCount(), mirrored.GetChildCount());
    for (auto a = plain.GetIterator(), b = mirrored.GetIterator(); a.GetNode() != nullptr; a++, b++) {
      const auto& p = static_cast<const qePcbShape&>(*a.GetNode()->value);
      const auto& m = static_cast<const qePcbShape&>(*b.GetNode()->value);
      EXPECT_NEAR(m.position.x, p.position.x, kEps);
      EXPECT_NEAR(m.position.y, -p.position.y, kEps);
      expectShape(p, m);
    }
  };
  OdbSandbox box;  // a user symbol with an off-centre hole and piece
  box.Write("job/symbols/usr/features",
            "UNITS=INCH\n$0 r20\nS P 0\nOB -0.03 -0.02 I\nOS -0.03 0.02\nOS 0.03 0.02\nOS 0.03 -0.02\nOE\n"
            "OB 0.01 0.005 H\nOS 0.01 0.01\nOS 0.02 0.01\nOE\nSE\nP 0.05 0.03 0 P 0 0\n");
  for (const char* symbol : {"rect20x10", "rect60x30xr10", "donut_s40x20xr5x14", "donut_o60x40x5", "ths60x40x45x4x10",
                             "usr"}) {
    SCOPED_TRACE(symbol);
    FeatureReader reader;
    reader.UseJob(box.Path("job"));
    qePcbTransUtilODB record;
    record.nLayerId = 1;
    reader.Read(record, std::string("$0 ") + symbol + "\nP 0 0 0 P 0 0\nP 0 0 0 P 0 4\n");
    const qePcbShape* plain = Shape(record, 0);
    const qePcbShape* mirrored = Shape(record, 1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(mirrored, nullptr);
    expectShape(*plain, *mirrored);
  }
}

TEST(OdbFeatures, TheResizedPadFormNamesItsSymbolAfterMinusOne) {
  FeatureReader reader;
  qePcbTransUtilODB record;
  record.nLayerId = 1;
  reader.Read(record,
              "$0 rect20x10\n$1 r5\n$2 r6\n$3 r40\n"
              "P 0 0 -1 3 7.5 P 0 0\n"
              "P 0 0 -1 3 1 P 0 9 90\n");
  const qePcbShape* pad = Shape(record, 0);
  ASSERT_NE(pad, nullptr);
  EXPECT_NEAR(pad->size.width, 0.04, kEps);  // the resize factor has no effect
  EXPECT_NEAR(pad->GetRotation(), 0, kEps);
  ASSERT_NE(Shape(record, 1), nullptr);
  EXPECT_NEAR(Shape(record, 1)->GetRotation(), -90, kEps);
}

TEST(OdbFeatures, ArcsKeepTheirDirectionAndNeedALayer) {
  FeatureReader reader;
  qePcbTransUtilODB record;
  record.nLayerId = 2;
  reader.Read(record,
              "$0 r4\n"
              "A 1 0 0 1 0 0 0 P 0 N\n"
              "A 1 0 0 1 0 0 0 P 0 Y;0\n"
              "A 1 0 0 1 0 0\n");
  EXPECT_EQ(Types(record), "AAA");
  const qePcbShape* ccw = Shape(record, 0);
  const qePcbShape* cw = Shape(record, 1);
  ASSERT_NE(ccw, nullptr);
  ASSERT_NE(cw, nullptr);
  EXPECT_EQ(Shape(record, 2), nullptr);
  ASSERT_EQ(ccw->GetOutline()->GetCount(), 3);
  EXPECT_EQ(ccw->filled, 0);
  EXPECT_NEAR(ccw->width, 0.004, kEps);
  EXPECT_NEAR(std::fabs(ccw->GetOutline()->GetAt(1).r), 1.0, kEps);
  // The two directions carry opposite signs on the centre's radius.
  EXPECT_LT(ccw->GetOutline()->GetAt(1).r * cw->GetOutline()->GetAt(1).r, 0);
  EXPECT_NEAR(cw->GetOutline()->GetAt(2).y, 1.0, kEps);

  qePcbTransUtilODB unset;
  unset.nLayerId = 0;
  reader.Read(unset, "$0 r4\nA 1 0 0 1 0 0 0 P 0 N\n");
  EXPECT_EQ(Types(unset), "A");
  EXPECT_EQ(Shape(unset, 0), nullptr);
}

TEST(OdbFeatures, EverySurfaceIslandKeepsTheHolesThatFollowIt) {
  FeatureReader reader;
  qePcbTransUtilODB record;
  record.nLayerId = 1;
  reader.Read(record,
              "S P 0\n"
              "OB 0 0 I\nOS 0 1\nOS 1 1\nOE\n"
              "OB 0.2 0.2 H\nOS 0.2 0.4\nOS 0.4 0.4\nOE\n"
              "OB 5 5 I\nOS 5 9\nOS 9 9\nOC 5 5 7 7 N\nOE\n"
              "OB 6 6 H\nOS 6 7\nOS 7 7\nOE\n"
              "OB 8 8 H\nOS 8 8.5\nOE\n"
              "OB -3 -3 I\nOS -3 -2\nOS -2 -2\nOE\n"
              "SE\n"
              "L 0 0 1 1 0 P 0\n"
              "S P 0\nOB 6 6 H\nOS 6 7\nOE\nOB 5 5 I\nOS 5 9\nOS 9 9\nOE\nOB 8 8 H\nOS 8 8.5\nOE\nSE\n"
              "S P 0\nOB 0 0 I\nOS 1 1\n");  // ends inside a surface
  // Each surface takes one index and stays one fill.
  EXPECT_EQ(Types(record), "SLSS");
  const qeNetFill* fill = record.mapFill.Lookup(0);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->GetLayer(), 1);
  // Every island is drawn and written, not only the first.
  EXPECT_NE(fill->GetMode(), qeNetFill::MODE_FIRST_SHAPE);
  ASSERT_EQ(fill->GetShapes().GetCount(), 3);
  struct Island {
    double x0;
    int32_t points;
    int32_t holes;
  };
  const Island islands[] = {{0, 3, 1}, {5, 5, 2}, {-3, 3, 0}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const qeNetShape* shape = fill->GetShapes().GetAt(i);
    EXPECT_EQ(shape->GetOwner(), fill);
    EXPECT_EQ(shape->GetLayer(), 1);
    EXPECT_EQ(shape->filled, 1);
    ASSERT_NE(shape->GetOutline(), nullptr);
    EXPECT_NEAR(shape->GetOutline()->GetAt(0).x, islands[i].x0, kEps);
    EXPECT_EQ(shape->GetOutline()->GetCount(), islands[i].points);
    EXPECT_EQ(shape->GetVoids().GetCount(), islands[i].holes);
  }
  EXPECT_NEAR(std::fabs(fill->GetShapes().GetAt(1)->GetOutline()->GetAt(3).r), std::sqrt(8.0), kEps);
  EXPECT_NEAR(fill->GetShapes().GetAt(0)->GetVoids().GetAt(0)->GetAt(0).x, 0.2, kEps);
  // The fill covers all of its islands.
  EXPECT_NEAR(fill->GetBoundBox().GetMinX(), -3, kEps);
  EXPECT_NEAR(fill->GetBoundBox().GetMinY(), -3, kEps);
  EXPECT_GT(fill->GetBoundBox().GetMaxX(), 9 - kEps);
  // One island: one piece showing the fill, a hole ahead of it included.
  const qeNetFill* single = record.mapFill.Lookup(2);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->GetMode(), qeNetFill::MODE_FIRST_SHAPE);
  ASSERT_EQ(single->GetShapes().GetCount(), 1);
  ASSERT_NE(single->GetShapes().GetAt(0)->GetOutline(), nullptr);
  EXPECT_NEAR(single->GetShapes().GetAt(0)->GetOutline()->GetAt(0).x, 5.0, kEps);
  EXPECT_EQ(single->GetShapes().GetAt(0)->GetVoids().GetCount(), 2);
  EXPECT_NEAR(single->GetBoundBox().GetMaxX(), 9, kEps);
  // The unclosed last surface still takes its index, without a shape.
  const qeNetFill* open = record.mapFill.Lookup(3);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->GetShapes().GetCount(), 0);
}

TEST(OdbFeatures, FeatureAttributesGoThroughTheFileTables) {
  FeatureReader reader;
  qePcbTransUtilODB record;
  record.nLayerId = 1;
  reader.Read(record,
              "@0 .smd\n@1 .geometry\n@2 .drill\n@3 .mount_hole\n@4 .pad_usage\n"
              "&0 first text\n&1   text with   blanks  \n"
              "$0 r10\n"
              "P 0 0 0 P 0 0;0,2=1,1=1,3,4=2\n"
              "P 0 0 0 P 0 0;1=7,1000000000000=2,-5\n"
              "P 0 0 0 P 0 0;0;1=1\n");
  EXPECT_EQ(record.vecAttributeText.GetCount(), 2);
  EXPECT_EQ(std::string(record.GetAttributeText(1)), "text with   blanks");
  const qePcbShape* pad = Shape(record, 0);
  ASSERT_NE(pad, nullptr);
  const auto& attributes = pad->GetAttributes();
  EXPECT_EQ(std::string(attributes.GetAttribute(".smd")), "");
  EXPECT_TRUE(attributes.GetAttributes().Contains(".smd"));
  EXPECT_EQ(std::string(attributes.GetAttribute(".drill")), "1");
  EXPECT_EQ(std::string(attributes.GetAttribute(".geometry")), "text with   blanks");
  EXPECT_EQ(std::string(attributes.GetAttribute(".mount_hole")), "\x01");
  EXPECT_EQ(std::string(attributes.GetAttribute(".pad_usage")), "2");
  // A text number outside the table gives the empty text; unknown names are dropped.
  ASSERT_NE(Shape(record, 1), nullptr);
  EXPECT_EQ(std::string(Shape(record, 1)->GetAttributes().GetAttribute(".geometry")), "");
  EXPECT_EQ(Shape(record, 1)->GetAttributes().GetAttributes().GetCount(), 1);
  // Two ";" carry no attributes.
  ASSERT_NE(Shape(record, 2), nullptr);
  EXPECT_EQ(Shape(record, 2)->GetAttributes().GetAttributes().GetCount(), 0);
}

TEST(OdbFeatures, HostileRecordsTakeTheirIndexWithoutAnObject) {
  FeatureReader reader;
  qePcbTransUtilODB record;
  record.nLayerId = 1;
  reader.Read(record,
              "$\n@\n&\n$0 r10\n"
              "P\n"
              "P 1 2 99999999999999999999 P 0 0\n"
              "P 1 2 -7 P 0 0\n"
              "P 1 2 0.5 P 0 0\n"
              "L 0 0 1 1 -2147483648 P 0\n"
              "L 0 0 1e999 1 0 P 0\n"
              "A 0 0 1 1 0 0 2147483647 P 0 Y\n"
              "P 1e308 1e308 0 P 0 8 nan\n"
              "S\nSE\n"
              "T 0 0 standard 0 P 0 1 1 2 'x'\n"
              "P 1 1 0 P 0 0\n");
  EXPECT_EQ(Types(record), "PPPPLLAPSP");
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Shape(record, i), nullptr) << i;
  EXPECT_EQ(record.mapSegment.Lookup(4), nullptr);
  EXPECT_EQ(Shape(record, 6), nullptr);
  ASSERT_NE(Shape(record, 7), nullptr);
  EXPECT_NEAR(Shape(record, 7)->GetRotation(), 0, kEps);
  ASSERT_NE(Shape(record, 9), nullptr);
  EXPECT_NEAR(Shape(record, 9)->position.x, 1.0, kEps);
}


// "nan", "inf" and numbers past the largest double make their record an
// error: an arc keeps its index without a shape, a surface polygon is
// dropped up to its OE, and the file says so once. The good records stay.
TEST(OdbFeatures, NonFiniteNumbersMakeNothingAndAreReportedOnce) {
  qeTest::MsgCapture msgs;
  FeatureReader reader;
  qePcbTransUtilODB record;
  record.nLayerId = 2;
  record.strName = "top";
  reader.Read(record,
              "$0 r4\n"
              "A nan 0 1 0 0 0 0 P 0 N\n"
              "A 1 0 0 1 0 1e999 0 P 0 Y\n"
              "A 1 0 0 1 0 0 0 P 0 N\n"
              "S P 0\nOB 0 0 I\nOS 1 0\nOC 0 1 nan 0 Y\nOS 0 0\nOE\n"
              "OB 5 5 I\nOS 6 5\nOS 6 6\nOE\nOB -inf 0 H\nOS 5.5 5.5\nOE\nSE\n");
  EXPECT_EQ(Types(record), "AAAS");
  EXPECT_EQ(Shape(record, 0), nullptr);
  EXPECT_EQ(Shape(record, 1), nullptr);
  ASSERT_NE(Shape(record, 2), nullptr);
  const qeNetFill* fill = record.mapFill.Lookup(3);
  ASSERT_NE(fill, nullptr);
  ASSERT_EQ(fill->GetShapes().GetCount(), 1);
  ASSERT_NE(fill->GetShapes().GetAt(0)->GetOutline(), nullptr);
  EXPECT_NEAR(fill->GetShapes().GetAt(0)->GetOutline()->GetAt(0).x, 5, kEps);
  EXPECT_EQ(fill->GetShapes().GetAt(0)->GetVoids().GetCount(), 0);
  EXPECT_EQ(msgs.Count("top: 4 records with a number that is not finite"), 1);
}

TEST(OdbFeatures, TheFixtureJobPutsItsFeaturesOnTheBoardInAllThreeForms) {
  OdbSandbox box;
  for (const char* form : {"demo", "demo.tgz", "demo_z"}) {
    SCOPED_TRACE(form);
    qeManagedBoard document;
    qePcbParserODBView reader(qeFile(OdbData(form).c_str()));
    reader.Parse(&document.board);
    std::map<std::string, std::string> types;
    for (auto it = reader.GetLayersByRow().GetIterator(); it.GetNode() != nullptr;) {
      const qePcbTransUtilODB* record = it.GetNext();
      types[static_cast<const char*>(record->GetName())] = Types(*record);
      // Nothing stays parked once the board has taken the features.
      for (int32_t i = 0; i < record->vecFeatureShape.GetCount(); ++i) EXPECT_EQ(record->vecFeatureShape.GetAt(i), nullptr);
    }
    // The EDA data took every feature a net names; the letters left are
    // those of the free features.
    const std::map<std::string, std::string> expected = {
        {"COMP_+_TOP", ""}, {"SST", "L"}, {"SMT", "L"}, {"TOP", "PS"},      {"IN1", ""},
        {"BOTTOM", ""},     {"SMB", "L"}, {"SSB", "L"}, {"COMP_+_BOT", ""}, {"DRILL", "P"},
    };
    EXPECT_EQ(types, expected);
    // Board pins by geometry name: position, layer, span.
    std::map<std::string, std::string> pins;
    int32_t fills = 0;
    int32_t shapes = 0;
    const auto& children = document.board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeObjCad* child = children.GetAt(i);
      if (child->GetTypeCode() == QE_TYPE_NETFILL) ++fills;
      if (child->GetTypeCode() == QE_TYPE_PCBSHAPE) ++shapes;
      if (child->GetTypeCode() != QE_TYPE_INSTPIN) continue;
      const auto* pin = static_cast<const qeInstPin*>(child);
      qeString text;
      text.Format("%.3f,%.3f a%.0f s%d", pin->GetOrigin().x, pin->GetOrigin().y, pin->GetAngle(),
                  static_cast<int>(pin->GetSpanIndex()));
      pins[static_cast<const char*>(pin->GetGeometryName())] = static_cast<const char*>(text);
    }
    // The fiducial and the tooling hole, numbered after the via's padstack.
    const std::map<std::string, std::string> expectedPins = {
        {"BOARD_STACK.1", "2.800,0.200 a0 s1"},
        {"BOARD_STACK.2", "2.500,1.500 a0 s0"},
    };
    EXPECT_EQ(pins, expectedPins);
    // The free top surface and the plane's.
    EXPECT_EQ(fills, 2);
    // The profile and four mask and silkscreen lines.
    EXPECT_EQ(shapes, 5);
    const qeMgrPcbLib* library = document.board.GetLibraryManager();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetStacks().GetCount(), 8);
    const qeLibHole* hole = library->FindHole("BOARD_HOLE.2");
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->GetPlatingCode(), 4);
    ASSERT_NE(library->FindPad("BOARD_PAD.10"), nullptr);
  }
}

TEST(OdbFeatures, RemainingPadsBecomeBoardPinsOrSilkscreenShapes) {
  OdbSandbox box;
  auto block = [](int row, const char* name, const char* type, const char* extra = "") {
    return "LAYER {\n ROW=" + std::to_string(row) + "\n CONTEXT=BOARD\n TYPE=" + type + "\n NAME=" + name +
           "\n POLARITY=POSITIVE\n" + extra + "}\n";
  };
  box.Write("job/matrix/matrix", std::string("STEP {\n COL=1\n NAME=pcb\n}\n") + block(1, "sst", "SILK_SCREEN") +
                                     block(2, "smt", "SOLDER_MASK") + block(3, "top", "SIGNAL") +
                                     block(4, "bot", "SIGNAL") +
                                     block(5, "drl", "DRILL", " START_NAME=top\n END_NAME=bot\n"));
  box.Write("job/misc/info", "UNITS=INCH\n");
  box.Write("job/steps/pcb/profile", "");
  box.Write("job/steps/pcb/layers/sst/features", "$0 rect20x10\nP 1 2 0 P 0 1\n");
  box.Write("job/steps/pcb/layers/smt/features", "$0 r10\nP 3 3 0 P 0 0\n");
  box.Write("job/steps/pcb/layers/top/features", "$0 r10\nP 4 4 0 P 0 8 30\nL 0 0 1 0 0 P 0\n");
  box.Write("job/steps/pcb/layers/drl/features", "@0 .drill\n$0 r30\nP 5 5 0 P 0 0;0=1\nP 6 6 0 P 0 0;0=0\n");
  qeManagedBoard document;
  {
    qePcbParserODBView reader(qeFile(box.Path("job").c_str()));
    reader.Parse(&document.board);
  }
  struct Pin {
    double x, y, angle;
    int32_t layer, span;
  };
  std::map<std::string, Pin> pins;
  std::vector<const qePcbShape*> shapes;
  const auto& children = document.board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeObjCad* child = children.GetAt(i);
    if (child->GetTypeCode() == QE_TYPE_PCBSHAPE) shapes.push_back(static_cast<const qePcbShape*>(child));
    if (child->GetTypeCode() != QE_TYPE_INSTPIN) continue;
    const auto* pin = static_cast<const qeInstPin*>(child);
    pins[static_cast<const char*>(pin->GetGeometryName())] = {pin->GetOrigin().x, pin->GetOrigin().y, pin->GetAngle(),
                                                              pin->qeCadPcb::GetLayer(), pin->GetSpanIndex()};
    EXPECT_EQ(std::string(pin->GetNetName()), "");
  }
  // Mask pad: no span entry; top pad: its own layer; holes: the whole board.
  ASSERT_EQ(pins.size(), 4u);
  EXPECT_NEAR(pins["BOARD_STACK.0"].x, 3, kEps);
  EXPECT_EQ(pins["BOARD_STACK.0"].span, 0);
  EXPECT_NEAR(pins["BOARD_STACK.1"].angle, 330, kEps);  // -30, folded by the post-read steps
  EXPECT_EQ(pins["BOARD_STACK.1"].layer, 1);
  EXPECT_EQ(pins["BOARD_STACK.1"].span, 1);
  EXPECT_EQ(pins["BOARD_STACK.2"].span, 0);
  EXPECT_EQ(pins["BOARD_STACK.3"].span, 0);
  const qeMgrPcbLib* library = document.board.GetLibraryManager();
  ASSERT_NE(library, nullptr);
  ASSERT_NE(library->FindHole("BOARD_HOLE.0"), nullptr);
  ASSERT_NE(library->FindHole("BOARD_HOLE.1"), nullptr);
  EXPECT_EQ(library->FindHole("BOARD_HOLE.0")->GetPlatingCode(), 4);  // ".drill" option 1: not plated
  EXPECT_EQ(library->FindHole("BOARD_HOLE.1")->GetPlatingCode(), 2);
  ASSERT_NE(library->FindPad("BOARD_PAD.1"), nullptr);
  EXPECT_EQ(library->FindPad("BOARD_PAD.2"), nullptr);
  // The silkscreen pad is a shape in board coordinates; the top line a two-point stroke.
  const qePcbShape* silk = nullptr;
  const qePcbShape* line = nullptr;
  for (const qePcbShape* shape : shapes) {
    if (shape->GetLayer() == 1) line = shape;
    if (shape->GetLayer() != 1 && shape->GetLayer() != 0x10001000 && shape->GetOutline() != nullptr) silk = shape;
  }
  ASSERT_NE(silk, nullptr);
  const qeRect box1 = silk->GetOutline()->GetBounds();
  // 20 x 10 mils turned by -90 degrees about (1, 2).
  EXPECT_NEAR(box1.GetWidth(), 0.01, 1e-9);
  EXPECT_NEAR(box1.GetHeight(), 0.02, 1e-9);
  EXPECT_NEAR(box1.GetCenter().x, 1, 1e-9);
  EXPECT_NEAR(box1.GetCenter().y, 2, 1e-9);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->GetOutline()->GetCount(), 2);
  EXPECT_NEAR(line->width, 0.01, kEps);
  EXPECT_NEAR(line->GetOutline()->GetAt(1).x, 1, kEps);
}

// Silkscreen pads are board shapes drawn where their geometry lies: a
// symbol's holes, its pieces (a thermal's ring arcs, a user symbol's own
// pads) and its outline all come to the pad's place, turned and mirrored
// with it. A user symbol's first pad keeps its offset from the symbol's
// origin as its later pads do. The same pads on copper become board pins
// whose boxes hold them. The job is written by hand from the public ODB++
// format description (user symbols are features files in the job's
// symbols folder, in the frame of the pad that places them).
TEST(OdbFeatures, PadsBringTheirHolesAndPiecesToTheirPlace) {
  OdbSandbox box;
  box.Write("job/matrix/matrix",
            "STEP {\n COL=1\n NAME=pcb\n}\n"
            "LAYER {\n ROW=1\n CONTEXT=BOARD\n TYPE=SILK_SCREEN\n NAME=sst\n POLARITY=POSITIVE\n}\n"
            "LAYER {\n ROW=2\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=top\n POLARITY=POSITIVE\n}\n");
  box.Write("job/misc/info", "UNITS=INCH\n");
  box.Write("job/steps/pcb/profile", "UNITS=INCH\nS P 0\nOB 0.5 0.5 I\nOS 0.5 2\nOS 3 2\nOS 3 0.5\nOS 0.5 0.5\nOE\nSE\n");
  // A 60 x 40 mil island with a 10 x 10 mil hole right of its centre and
  // a 20 mil round pad up and to the right.
  box.Write("job/symbols/usr/features",
            "UNITS=INCH\n$0 r20\nS P 0\nOB -0.03 -0.02 I\nOS -0.03 0.02\nOS 0.03 0.02\nOS 0.03 -0.02\nOS -0.03 -0.02\nOE\n"
            "OB 0.01 -0.005 H\nOS 0.01 0.005\nOS 0.02 0.005\nOS 0.02 -0.005\nOS 0.01 -0.005\nOE\nSE\nP 0.05 0.03 0 P 0 0\n");
  // Two user symbols whose first pad sits off their origin: "offs" a 40 x
  // 20 mil rectangle centred at (0.05, 0.02) then a 20 mil round pad at
  // (-0.04, 0); "nest" only "offs" itself, placed at (0.1, -0.05), so its
  // figure is the rectangle at (0.15, -0.03) and its piece the round pad at
  // (0.06, -0.05).
  box.Write("job/symbols/offs/features", "UNITS=INCH\n$0 rect40x20\n$1 r20\nP 0.05 0.02 0 P 0 0\nP -0.04 0 1 P 0 0\n");
  box.Write("job/symbols/nest/features", "UNITS=INCH\n$0 offs\nP 0.1 -0.05 0 P 0 0\n");
  // "late" has pads with pieces of their own after its first: a round pad
  // on its origin, "offs" at (0.1, 0) (its rectangle at (0.15, 0.02), its
  // round pad at (0.06, 0)) and a thermal's four arcs about (-0.1, 0).
  box.Write("job/symbols/late/features",
            "UNITS=INCH\n$0 r20\n$1 offs\n$2 ths60x40x45x4x10\nP 0 0 0 P 0 0\nP 0.1 0 1 P 0 0\nP -0.1 0 2 P 0 0\n");
  // "turn" has "offs" at (0.1, 0) mirrored and turned a quarter clockwise
  // in its own frame: the rectangle 20 x 40 mils at (0.08, -0.05), the round
  // pad at (0.1, 0.04), beside a round pad on its origin.
  box.Write("job/symbols/turn/features", "UNITS=INCH\n$0 r20\n$1 offs\nP 0 0 0 P 0 0\nP 0.1 0 1 P 0 5\n");
  const double kNone = std::nan("");
  const double kNear = 1e-7;  // turns by whole degrees take sines of seven digits
  const double t = 0.025 * std::cos(7.5 * M_PI / 180) + 0.005;  // a thermal turned 30 degrees
  struct Case {
    const char* pad;
    double x, y;            // the pad's place
    double x1, y1, x2, y2;  // the figure's box
    double holeX, holeY;    // the first hole's centre
    int32_t pieces;
    double pieceX, pieceY;  // the centre of the pieces' box
  };
  const std::vector<Case> cases = {
      {"P 1 1 0 P 0 0", 1, 1, 0.98, 0.98, 1.02, 1.02, 1, 1, 0, kNone, kNone},                        // donut_r
      {"P 1.5 1 1 P 0 1", 1.5, 1, 1.48, 0.98, 1.52, 1.02, 1.5, 1, 0, kNone, kNone},                    // donut_s, -90
      {"P 2 1 2 P 0 0", 2, 1, 1.97, 0.97, 2.03, 1.03, kNone, kNone, 4, 2, 1},                        // thermal
      {"P 2.5 1 3 P 0 8 30", 2.5, 1, 2.5 - 0.03 * std::cos(M_PI / 6) - 0.02 * std::sin(M_PI / 6),      // donut_rc, -30
       1 - 0.03 * std::sin(M_PI / 6) - 0.02 * std::cos(M_PI / 6), 2.5 + 0.03 * std::cos(M_PI / 6) + 0.02 * std::sin(M_PI / 6),
       1 + 0.03 * std::sin(M_PI / 6) + 0.02 * std::cos(M_PI / 6), 2.5, 1, 0, kNone, kNone},
      {"P 1 1.5 4 P 0 4", 1, 1.5, 0.97, 1.485, 1.03, 1.515, kNone, kNone, 0, kNone, kNone},            // rounded rect, mirrored
      {"P 2 1.5 2 P 0 9 30", 2, 1.5, 2 - t, 1.5 - t, 2 + t, 1.5 + t, kNone, kNone, 4, 2, 1.5},         // thermal, mirrored, -30
      {"P 2.5 1.5 6 P 0 5", 2.5, 1.5, 2.48, 1.47, 2.52, 1.53, 2.5, 1.5, 0, kNone, kNone},                // donut_o, mirrored, -90
      {"P 1 1.8 5 P 0 0", 1, 1.8, 0.97, 1.78, 1.06, 1.84, 1.015, 1.8, 1, 1.05, 1.83},                  // user symbol
      {"P 1.5 1.8 5 P 0 1", 1.5, 1.8, 1.48, 1.74, 1.54, 1.83, 1.5, 1.785, 1, 1.53, 1.75},                // user symbol, -90
      {"P 2 1.8 5 P 0 4", 2, 1.8, 1.97, 1.76, 2.06, 1.82, 2.015, 1.8, 1, 2.05, 1.77},                  // user symbol, mirrored
      {"P 1 1.25 7 P 0 0", 1, 1.25, 0.95, 1.24, 1.07, 1.28, kNone, kNone, 1, 0.96, 1.25},              // offs
      {"P 1.5 1.25 7 P 0 1", 1.5, 1.25, 1.49, 1.18, 1.53, 1.30, kNone, kNone, 1, 1.5, 1.29},           // offs, -90
      {"P 2 1.25 7 P 0 4", 2, 1.25, 1.95, 1.22, 2.07, 1.26, kNone, kNone, 1, 1.96, 1.25},              // offs, mirrored
      {"P 2.5 1.25 7 P 0 5", 2.5, 1.25, 2.47, 1.18, 2.51, 1.30, kNone, kNone, 1, 2.5, 1.29},           // offs, mirrored, -90
      {"P 2.7 1.25 8 P 0 6", 2.7, 1.25, 2.53, 1.19, 2.65, 1.23, kNone, kNone, 1, 2.64, 1.20},          // nest, mirrored, -180
      {"P 2.7 1.65 9 P 0 1", 2.7, 1.65, 2.67, 1.48, 2.73, 1.78, kNone, kNone, 6, 2.7, 1.63},           // late, -90
      {"P 2.7 1 10 P 0 1", 2.7, 1, 2.63, 0.89, 2.75, 1.01, kNone, kNone, 2, 2.69, 0.91},               // turn, -90
  };
  std::string features =
      "UNITS=INCH\n$0 donut_r40x20\n$1 donut_s40x20xr5\n$2 ths60x40x45x4x10\n$3 donut_rc60x40x5\n$4 rect60x30xr10\n"
      "$5 usr\n$6 donut_o60x40x5\n$7 offs\n$8 nest\n$9 late\n$10 turn\n";
  for (const Case& c : cases) features += std::string(c.pad) + "\n";
  box.Write("job/steps/pcb/layers/sst/features", features);
  box.Write("job/steps/pcb/layers/top/features", features);
  qeManagedBoard document;
  {
    qePcbParserODBView reader(qeFile(box.Path("job").c_str()));
    reader.Parse(&document.board);
  }
  std::vector<const qePcbShape*> silk;
  std::vector<const qeInstPin*> pins;
  const auto& children = document.board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeObjCad* child = children.GetAt(i);
    if (child->GetTypeCode() == QE_TYPE_INSTPIN) pins.push_back(static_cast<const qeInstPin*>(child));
    const auto* shape = dynamic_cast<const qePcbShape*>(child);
    if (shape != nullptr && shape->GetLayer() == 0x10002001) silk.push_back(shape);
  }
  ASSERT_EQ(silk.size(), cases.size());
  ASSERT_EQ(pins.size(), cases.size());
  auto centre = [](const qeRect& r) { return qePoint((r.GetMinX() + r.GetMaxX()) / 2, (r.GetMinY() + r.GetMaxY()) / 2); };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.pad);
    const qePcbShape& shape = *silk[i];
    const qeRect b = shape.GetBoundBox();
    EXPECT_NEAR(b.GetMinX(), c.x1, kNear);
    EXPECT_NEAR(b.GetMinY(), c.y1, kNear);
    EXPECT_NEAR(b.GetMaxX(), c.x2, kNear);
    EXPECT_NEAR(b.GetMaxY(), c.y2, kNear);
    if (std::isnan(c.holeX)) {
      EXPECT_EQ(shape.GetVoids().GetCount(), 0);
    } else {
      ASSERT_EQ(shape.GetVoids().GetCount(), 1);
      EXPECT_NEAR(centre(shape.GetVoids().GetAt(0)->GetBounds()).x, c.holeX, kNear);
      EXPECT_NEAR(centre(shape.GetVoids().GetAt(0)->GetBounds()).y, c.holeY, kNear);
    }
    EXPECT_EQ(shape.GetChildCount(), c.pieces);
    if (c.pieces > 0) {
      qeRect pieces;
      for (auto it = shape.GetIterator(); it.GetNode() != nullptr; it++) pieces.Merge(it.GetNode()->value->GetBoundBox());
      EXPECT_NEAR(centre(pieces).x, c.pieceX, kNear);
      EXPECT_NEAR(centre(pieces).y, c.pieceY, kNear);
    }
    // No arc runs round the far side of its centre; mirrored rounded
    // corners and oval ends included.
    EXPECT_LE(qeTest::WidestArcTurn(shape.GetOutline()), 180 + 1e-9);
    // The copper pad's pin stands at the pad's place and its box holds the
    // figure (turned with the pin by other than quarter turns, the box of a
    // turned box may be larger).
    const qeInstPin& pin = *pins[i];
    const qeRect p = pin.GetBoundBox();
    EXPECT_NEAR(pin.GetOrigin().x, c.x, kNear);
    EXPECT_NEAR(pin.GetOrigin().y, c.y, kNear);
    EXPECT_LE(p.GetMinX(), c.x1 + kNear);
    EXPECT_LE(p.GetMinY(), c.y1 + kNear);
    EXPECT_GE(p.GetMaxX(), c.x2 - kNear);
    EXPECT_GE(p.GetMaxY(), c.y2 - kNear);
    if (std::fmod(pin.GetAngle(), 90) == 0) {  // a quarter turn keeps the box exact
      EXPECT_NEAR(p.GetMinX(), c.x1, kNear);
      EXPECT_NEAR(p.GetMinY(), c.y1, kNear);
      EXPECT_NEAR(p.GetMaxX(), c.x2, kNear);
      EXPECT_NEAR(p.GetMaxY(), c.y2, kNear);
    } else {
      EXPECT_LT(p.GetWidth(), 0.15);
      EXPECT_LT(p.GetHeight(), 0.15);
    }
  }
  // Everything lies inside the outline: the board's box is the profile's.
  const qeRect board = document.board.GetBoundBox();
  EXPECT_NEAR(board.GetMinX(), 0.5, kNear);
  EXPECT_NEAR(board.GetMinY(), 0.5, kNear);
  EXPECT_NEAR(board.GetMaxX(), 3, kNear);
  EXPECT_NEAR(board.GetMaxY(), 2, kNear);
}
