// The record readers: extract lines into the store's records.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "formats/allegro/qePcbParserBRD.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// One extract line of `count` pieces; pieces not given are empty.
std::string Row(int count, const std::map<int, std::string>& pieces) {
  std::string line;
  // Pieces are numbered from 0, and the mark goes between them, so Row(3, {{0, "S"}, {2, "x"}})
  // gives S!!x. An entry at or past count is dropped without notice, so count must be the width
  // the reader wants.
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += '!';
    const auto it = pieces.find(i);
    if (it != pieces.end()) line += it->second;
  }
  return line + "\n";
}

// w goes into both size pieces of the regular pad. The thermal and anti pieces stay empty on each
// row, so those two compare equal between rows made here.
std::string Pad(const char* stack, int record, const char* layer, const char* shape, const char* w) {
  return Row(28, {{0, "S"}, {1, stack}, {2, std::to_string(record)}, {3, layer}, {6, shape}, {7, w}, {8, w}});
}

// The arguments do not follow the piece order: kind comes before tag here, but tag is piece 4 and
// kind piece 5. Each row has the same coordinates, (0, 0) to (10, 0), so records differ only by
// what is passed in.
std::string Geometry(const char* type, const char* cls, const char* kind, const char* tag,
                     const char* role, const char* ref, const char* name, const char* x) {
  return Row(27, {{0, "S"}, {1, type}, {2, cls}, {3, "SILKSCREEN_TOP"}, {4, tag}, {5, kind},
                  {7, "0"}, {8, "0"}, {9, "10"}, {10, "0"}, {11, "5"}, {16, role}, {20, ref},
                  {22, name}, {23, x}, {24, "20"}, {25, "NO"}});
}

// A half circle from (0, 0) to (10, 0): pieces 13 and 14 come back as radius 5 and arcWidth 8. On
// a LINE row piece 11 is the width instead.
std::string Arc(const char* tag, const char* direction) {
  return Row(21, {{0, "S"}, {2, "ETCH"}, {3, "TOP"}, {4, tag}, {5, "ARC"}, {7, "0"}, {8, "0"},
                  {9, "10"}, {10, "0"}, {11, "5"}, {12, "0"}, {13, "5"}, {14, "8"}, {15, direction},
                  {16, "CONNECT"}, {17, "GND"}});
}

// The tag holds the shape number, the edge number and the void number, 0 for the outline; role
// says whether the row belongs to the outline or to a void.
std::string ShapePadLine(const char* tag, const char* name, const char* role = "SHAPE") {
  return Row(18, {{0, "S"}, {1, tag}, {2, "LINE"}, {4, "0"}, {5, "0"}, {6, "1"}, {7, "1"},
                  {8, "0"}, {13, role}, {14, name}, {15, "90"}, {16, "YES"}});
}

// Piece 8 is the unit and piece 11 the number of conductors, here 4. A layer text needs this line
// before its S rows; without it the read raises.
const char kHeader4[] = "J!x.brd!date!0!0!0!0!1!mils!d!t!4!s!\n";

struct RecordCase {
  const char* name;
  eBrdOutput output;
  std::string text;
  std::function<void(const qePcbTransUtilBRD&)> check;
};

const RecordCase kRecordCases[] = {
    {"BottomPadstackFlags", eBrdOutput::Padstack,
     Pad("P1", 1, "TOP", "CIRCLE", "20") + Pad("P1", 2, "L2", "CIRCLE", "20") +
         Pad("P1", 3, "L3", "CIRCLE", "20") + Pad("P1", 4, "BOTTOM", "CIRCLE", "20") +
         Pad("P1", 5, "~TSM", "CIRCLE", "20"),
     [](const qePcbTransUtilBRD& s) {
       ASSERT_EQ(s.padstacks.GetCount(), 1);
       const auto& pads = s.padstacks.GetAt(0).pads;
       ASSERT_EQ(pads.GetCount(), 5);
       // L3 repeats L2 and has the flags set. TOP, the first inner layer, BOTTOM and ~TSM have the
       // same size too but stay unmarked, so an unset flag does not prove that a pad differs.
       EXPECT_TRUE(pads.GetAt(2).sameRegular && pads.GetAt(2).sameThermal && pads.GetAt(2).sameAnti);
       for (int i : {0, 1, 3, 4}) EXPECT_FALSE(pads.GetAt(i).sameRegular) << i;
     }},
    {"InnerPadThatDiffersIsNotSame", eBrdOutput::Padstack,
     Pad("P1", 1, "TOP", "CIRCLE", "20") + Pad("P1", 2, "L2", "CIRCLE", "20") +
         Pad("P1", 3, "L3", "CIRCLE", "24"),
     [](const qePcbTransUtilBRD& s) {
       const auto& pad = s.padstacks.GetAt(0).pads.GetAt(2);
       EXPECT_FALSE(pad.sameRegular);
       EXPECT_TRUE(pad.sameThermal);
     }},
    {"AvlLineMakesPadstackOnly", eBrdOutput::Padstack,
     Row(28, {{0, "S"}, {1, "P9"}, {2, "10"}, {3, "~AVL"}}),
     [](const qePcbTransUtilBRD& s) {
       ASSERT_EQ(s.padstacks.GetCount(), 1);
       EXPECT_EQ(s.padstacks.GetAt(0).name, "P9");
       EXPECT_EQ(s.padstacks.GetAt(0).pads.GetCount(), 0);
     }},
    {"GeometryMergedByKey", eBrdOutput::Geometry,
     Geometry("PACKAGE", "PACKAGE GEOMETRY", "LINE", "1 1", "", "U1", "SO8", "100") +
         Geometry("", "BOARD GEOMETRY", "LINE", "2 1", "", "", "", "0") +
         Geometry("PACKAGE", "PACKAGE GEOMETRY", "LINE", "3 1", "", "U2", "SO8", "300") +
         Geometry("PACKAGE", "PACKAGE GEOMETRY", "LINE", "4 1", "", "U1", "SO8", "100") +
         Geometry("DRAFTING", "BOARD GEOMETRY", "LINE", "5 1", "", "", "LOGO", "7"),
     [](const qePcbTransUtilBRD& s) {
       ASSERT_EQ(s.geometries.GetCount(), 3);
       EXPECT_EQ(s.geometries.GetAt(0).refDes, "U1");
       EXPECT_EQ(s.geometries.GetAt(0).polys.GetCount(), 2);
       EXPECT_EQ(s.boardGeometryIndex, 1);
       EXPECT_EQ(s.geometries.GetAt(1).polys.GetCount(), 2);  // drafting joins the board
       EXPECT_EQ(s.geometries.GetAt(2).refDes, "U2");
     }},
    {"GeometryPinLineMakesRecordOnly", eBrdOutput::Geometry,
     Geometry("PACKAGE", "PIN", "LINE", "1 1", "", "U7", "SO8", "5"),
     [](const qePcbTransUtilBRD& s) {
       ASSERT_EQ(s.geometries.GetCount(), 1);
       EXPECT_EQ(s.geometries.GetAt(0).polys.GetCount(), 0);
     }},
    {"GeometryShapeAndVoid", eBrdOutput::Geometry,
     Geometry("", "BOARD GEOMETRY", "LINE", "8 1 0", "SHAPE", "", "", "0") +
         Geometry("", "BOARD GEOMETRY", "LINE", "8 2 0", "SHAPE", "", "", "0") +
         Geometry("", "BOARD GEOMETRY", "LINE", "8 1 3", "VOID", "", "", "0") +
         Geometry("", "BOARD GEOMETRY", "LINE", "8 2 3", "VOID", "", "", "0") +
         Geometry("", "BOARD GEOMETRY", "LINE", "9 1 0", "CONNECT", "", "", "0"),
     [](const qePcbTransUtilBRD& s) {
       const auto& g = s.geometries.GetAt(0);
       // Tag 8 1 3 reads as shape 8, edge 1, void 3. The rows ending in 0 give the outline of two
       // edges and those ending in 3 one void of two, so the void's edges must not be added to the
       // outline.
       ASSERT_EQ(g.shapes.GetCount(), 1);
       EXPECT_EQ(g.shapes.GetAt(0).outline.GetCount(), 2);
       ASSERT_EQ(g.shapes.GetAt(0).voids.GetCount(), 1);
       EXPECT_EQ(g.shapes.GetAt(0).voids.GetAt(0).number, 3);
       EXPECT_EQ(g.shapes.GetAt(0).voids.GetAt(0).edges.GetCount(), 2);
       EXPECT_EQ(g.polys.GetCount(), 0);  // CONNECT lines are etch, not drawing
     }},
    {"FillRectangleFourEdges", eBrdOutput::Fill,
     Row(21, {{0, "S"}, {2, "ETCH"}, {3, "TOP"}, {4, "7 1"}, {5, "RECTANGLE"}, {7, "0"}, {8, "0"},
              {9, "10"}, {10, "5"}, {17, "GND"}}),
     [](const qePcbTransUtilBRD& s) {
       ASSERT_EQ(s.fills.GetCount(), 1);
       const auto& o = s.fills.GetAt(0).outline;
       ASSERT_EQ(o.GetCount(), 4);
       // The row has just two corners, (0, 0) and (10, 5). Each edge starts where the one before
       // ended and the last returns to (0, 0), which makes a closed outline of plain lines.
       const double want[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 5}, {10, 5, 0, 5}, {0, 5, 0, 0}};
       for (int i = 0; i < 4; ++i) {
         EXPECT_EQ(o.GetAt(i).x1, want[i][0]);
         EXPECT_EQ(o.GetAt(i).y1, want[i][1]);
         EXPECT_EQ(o.GetAt(i).x2, want[i][2]);
         EXPECT_EQ(o.GetAt(i).y2, want[i][3]);
         EXPECT_EQ(o.GetAt(i).kind, brd::kKindLine);
         EXPECT_EQ(o.GetAt(i).classCode, 0x1202F000u);
       }
       EXPECT_EQ(s.fills.GetAt(0).netName, "GND");
     }},
    {"ArcNineCharacterRule", eBrdOutput::Trace,
     Arc("1 1", "CLOCKWISE") + Arc("1 2", "COUNTERCLOCKWISE") + Arc("1 3", "") + Arc("1 4", "CLOCKWIS"),
     [](const qePcbTransUtilBRD& s) {
       ASSERT_EQ(s.traces.GetCount(), 1);
       const auto& e = s.traces.GetAt(0).edges;
       ASSERT_EQ(e.GetCount(), 4);
       // Just the full nine-letter word turns the flag off. An empty direction and CLOCKWIS, one
       // letter short, count as counterclockwise. The four tags share their first number, so the
       // edges land in one trace.
       EXPECT_FALSE(e.GetAt(0).counterClockwise);
       EXPECT_TRUE(e.GetAt(1).counterClockwise);
       EXPECT_TRUE(e.GetAt(2).counterClockwise);
       EXPECT_TRUE(e.GetAt(3).counterClockwise);
       EXPECT_EQ(e.GetAt(0).radius, 5);
       EXPECT_EQ(e.GetAt(0).arcWidth, 8);
       EXPECT_EQ(s.traces.GetAt(0).netName, "GND");
     }},
    {"ShapePadRunFiveFiveSeven", eBrdOutput::ShapePad,
     "J!x.brd!date!0!0!0!0!1!millimeters!d!t!2!s!\n" + ShapePadLine("5 1 0", "PADSHAPE01MYPAD") +
         ShapePadLine("5 2 0", "PADSHAPE01MYPAD") + ShapePadLine("7 1 0", "PADSHAPE01MYPAD"),
     [](const qePcbTransUtilBRD& s) {
       // The third row carries number 7 but the name MYPAD again, so it neither makes a second pad
       // nor lengthens the outline of number 5. The name loses the ten characters PADSHAPE01.
       ASSERT_EQ(s.shapePads.GetCount(), 1);
       const auto& pad = s.shapePads.GetAt(0);
       EXPECT_EQ(pad.number, 5);
       EXPECT_EQ(pad.name, "MYPAD");
       // The unit comes from the header at the top of this shape pad text, millimeters, and not
       // from the layer output read before it, which said mils.
       EXPECT_EQ(pad.unit, 1);
       EXPECT_EQ(pad.rotation, 90);
       EXPECT_TRUE(pad.mirror);
       EXPECT_EQ(pad.shape.number, 5);
       EXPECT_EQ(pad.shape.outline.GetCount(), 2);
     }},
    {"ShapePadVoidKeepsTheOutline", eBrdOutput::ShapePad,
     ShapePadLine("5 1 0", "PADSHAPE01MYPAD") + ShapePadLine("5 2 0", "PADSHAPE01MYPAD") +
         ShapePadLine("5 1 1", "PADSHAPE01MYPAD", "VOID") + ShapePadLine("5 2 1", "PADSHAPE01MYPAD", "VOID"),
     [](const qePcbTransUtilBRD& s) {
       ASSERT_EQ(s.shapePads.GetCount(), 1);
       EXPECT_EQ(s.shapePads.GetAt(0).shape.outline.GetCount(), 2);
       EXPECT_EQ(s.shapePads.GetAt(0).unit, 0);  // no header line yet: mils
     }},
    {"FourConductorsNumbered", eBrdOutput::Layer,
     std::string(kHeader4) + "S!1!TOP!POSITIVE!YES!COPPER!1.4!CONDUCTOR!\nS!2!IN1!POSITIVE!YES!C!1!PLANE!\n"
         "S!3!IN2!NEGATIVE!YES!C!1!PLANE!\nS!4!BOTTOM!POSITIVE!YES!C!1!CONDUCTOR!\n",
     [](const qePcbTransUtilBRD& s) {
       ASSERT_EQ(s.layers.GetCount(), 4);
       EXPECT_EQ(s.layerCount, 4);
       EXPECT_EQ(s.layers.GetAt(2).artwork, 0x200u);
       EXPECT_EQ(s.layers.GetAt(2).layerType, 4u);
       EXPECT_EQ(s.layers.GetAt(0).thickness, 1.4);
     }},
};

class Records : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Records, LinesBecomeRecords) {
  const RecordCase& c = GetParam();
  qePcbParserBRD reader(qeFile("x.brd"));
  // Other outputs are read after a layer stack, so TOP and BOTTOM are set up first. The header
  // says 4 and two conductors follow; the records win and the count ends as 2. A Layer case brings
  // its own text instead.
  if (c.output != eBrdOutput::Layer)
    reader.ReadOutputText(eBrdOutput::Layer, std::string(kHeader4) +
                          "S!1!TOP!POSITIVE!YES!C!1!CONDUCTOR!\nS!2!BOTTOM!POSITIVE!YES!C!1!CONDUCTOR!\n",
                          qeString("x.lay"));
  reader.ReadOutputText(c.output, c.text, qeString("x.out"));
  c.check(reader.GetRecords());
}

INSTANTIATE_TEST_SUITE_P(Allegro, Records, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AllegroRecords, FourConductorsNumberTopAndInnersAndLeaveBottom) {
  qePcbParserBRD reader(qeFile("x.brd"));
  reader.ReadOutputText(eBrdOutput::Layer,
                        std::string(kHeader4) + "S!1!TOP!!YES!C!1!CONDUCTOR!\nS!2!A!!NO!C!1!DIELECTRIC!\n"
                            "S!3!IN1!!YES!C!1!PLANE!\nS!4!IN2!!YES!C!1!PLANE!\nS!5!BOTTOM!!YES!C!1!CONDUCTOR!\n",
                        qeString("x.lay"));
  // Numbers go by conductors, not rows: the dielectric A is skipped, so IN1 in row 3 gets 2.
  // BOTTOM gets 0xFFE in place of 4, while the layer count still includes it.
  EXPECT_EQ(reader.LookupSubclass("TOP"), 1u);
  EXPECT_EQ(reader.LookupSubclass("IN1"), 2u);
  EXPECT_EQ(reader.LookupSubclass("IN2"), 3u);
  EXPECT_EQ(reader.LookupSubclass("BOTTOM"), 0xFFEu);
  EXPECT_EQ(reader.GetLayerCount(), 4);
}

TEST(AllegroRecords, BadLinesAndUnknownWordsAreReportedOncePerFileAndReadingGoesOn) {
  qeTest::MsgCapture capture;
  qePcbParserBRD reader(qeFile("x.brd"));
  reader.ReadOutputText(eBrdOutput::Layer,
                        "J!x!d!0!0!0!0!1!furlongs!a!b!2!c!\n"
                        "S!1!TOP!!YES!C!1!CONDUCTOR!\n"
                        "S!2!BOTTOM!!YES!C!1!CONDUCTOR!\n",
                        qeString("x.lay"));
  EXPECT_TRUE(capture.Contains("Undefined unit furlongs in x.lay"));
  EXPECT_EQ(reader.GetRecords().unit, 0);  // still read as mils

  capture.Clear();
  const std::string good = Arc("1 1", "CLOCKWISE");
  std::string text = "A!heading!\n" + good;
  text += "S!cut!short!\n";                                     // line 3
  text += good;
  text += "S!also!cut!\n";                                      // line 5: not reported again
  text += Row(21, {{0, "S"}, {4, "2 1"}, {5, "SPLINE"}});       // unknown kind
  text += Row(21, {{0, "S"}, {4, "2 2"}, {5, "SPLINE"}});       // same word: once
  text += Row(21, {{0, "S"}, {4, "2 3"}, {5, "ZIGZAG"}});
  text += "\r\n" + Row(21, {{0, "S"}, {4, "3 1"}, {5, "LINE"}, {11, "7"}});
  reader.ReadOutputText(eBrdOutput::Trace, text, qeString("x.tra"));
  int lineReports = 0, spline = 0, zigzag = 0;
  for (const auto& r : capture.reports()) {
    if (r.message.find("Invalid ascii data.\nLine:3, x.tra") != std::string::npos) ++lineReports;
    if (r.message.find("Line:5") != std::string::npos) ++lineReports;
    if (r.message == "Unknown Token, Not Parsing SPLINE") ++spline;
    if (r.message == "Unknown Token, Not Parsing ZIGZAG") ++zigzag;
  }
  EXPECT_EQ(lineReports, 1);
  EXPECT_EQ(spline, 1);
  EXPECT_EQ(zigzag, 1);
  const auto& traces = reader.GetRecords().traces;
  // Grouped by the first tag number: 1 has the two good arcs though a short row stood between
  // them, 2 has the three unknown kinds, and 3 the line that follows a blank one.
  ASSERT_EQ(traces.GetCount(), 3);
  EXPECT_EQ(traces.GetAt(0).edges.GetCount(), 2);
  ASSERT_EQ(traces.GetAt(1).edges.GetCount(), 3);  // unknown kinds are kept as kind 0
  EXPECT_EQ(traces.GetAt(1).edges.GetAt(0).kind, 0u);
  EXPECT_EQ(traces.GetAt(2).edges.GetAt(0).width, 7);
}

TEST(AllegroRecords, NumbersThatOverflowOrAreNotFiniteReadAsZero) {
  qePcbParserBRD reader(qeFile("x.brd"));
  reader.ReadOutputText(eBrdOutput::Component,
                        Row(19, {{0, "S"}, {1, "PACKAGE"}, {2, "U1"}, {3, "1e999"}, {4, "nan"},
                                 {5, "-inf"}, {6, "YES"}, {7, "SO8"}, {8, "t"}, {9, "IC"}}) +
                            Row(19, {{0, "S"}, {2, "U2"}, {3, " +12.5mil"}, {4, "-0x10"}, {5, "3e2"}}),
                        qeString("x.cmp"));
  reader.ReadOutputText(eBrdOutput::Padstack,
                        Row(28, {{0, "S"}, {1, "P"}, {2, "99999999999"}, {3, "L"}, {4, "o"}}),
                        qeString("x.pad"));
  const auto& c = reader.GetRecords().components;
  ASSERT_EQ(c.GetCount(), 2);
  // 1e999 is beyond the range of a double, and nan and -inf are no usable numbers; each reads as 0
  // and the rest of the row is still taken.
  EXPECT_EQ(c.GetAt(0).x, 0);
  EXPECT_EQ(c.GetAt(0).y, 0);
  EXPECT_EQ(c.GetAt(0).rotation, 0);
  EXPECT_TRUE(c.GetAt(0).mirror);
  EXPECT_TRUE(c.GetAt(0).hasPinEdit);
  EXPECT_EQ(c.GetAt(0).compClass, 0x10000u);
  EXPECT_EQ(c.GetAt(1).x, 12.5);  // the leading number, as atof reads it
  // Hexadecimal is not read: the number ends at the x and leaves -0. The comparison takes both
  // zeros as equal, so the sign is not tested.
  EXPECT_EQ(c.GetAt(1).y, -0.0);
  EXPECT_EQ(c.GetAt(1).rotation, 300);
  const auto& pad = reader.GetRecords().padstacks.GetAt(0).pads.GetAt(0);
  // 99999999999 does not fit 32 bits; it becomes 0 rather than a wrapped or cut-down value.
  EXPECT_EQ(pad.recordNumber, 0);
  EXPECT_EQ(pad.flagChar1, 'o');
  EXPECT_EQ(pad.flagChar2, 0);
}

struct CountCase {
  const char* name;
  const char* header;   // the layer count piece
  int conductors;
  int32_t layerCount;   // what the records end with
  bool reported;
};

// The conductor rows decide and the header is only compared: 9 against 3 ends as 3 with a report.
// In the last case 5000 agrees with 5000, yet the count is capped at 4094, 0xFFE, the number
// BOTTOM has, and that is reported too.
const CountCase kCountCases[] = {
    {"Agrees", "3", 3, 3, false},
    {"HeaderTooHigh", "9", 3, 3, true},
    {"HeaderZero", "0", 2, 2, true},
    {"HeaderNegative", "-4", 2, 2, true},
    {"HeaderBeyondBottom", "5000", 5000, 4094, true},
};

class LayerCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(LayerCounts, ConductorRecordsNumberTheLayers) {
  const CountCase& c = GetParam();
  qeTest::MsgCapture capture;
  std::string text = std::string("J!x!d!0!0!0!0!1!mils!a!b!") + c.header + "!c!\n";
  for (int i = 1; i <= c.conductors; ++i) text += "S!" + std::to_string(i) + "!L" + std::to_string(i) + "!!YES!C!1!CONDUCTOR!\n";
  qePcbParserBRD reader(qeFile("x.brd"));
  reader.ReadOutputText(eBrdOutput::Layer, text, qeString("x.lay"));
  EXPECT_EQ(reader.GetRecords().layerCount, c.layerCount);
  EXPECT_EQ(reader.GetLayerCount(), c.layerCount);
  EXPECT_EQ(capture.Contains("Invalid ascii data.\nLine:1, x.lay"), c.reported);
  // No conductor is numbered beyond the bottom one.
  for (int i = 1; i <= c.conductors; ++i) {
    const uint32_t n = reader.LookupSubclass("L" + std::to_string(i));
    EXPECT_LT(n, 4094u) << i;
    // The exact number is checked just below the count: with 3 layers, L1 and L2. The last
    // conductor and those past the cap are held only to the bound above.
    if (i < c.layerCount) {
      EXPECT_EQ(n, static_cast<uint32_t>(i));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Allegro, LayerCounts, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AllegroRecords, LayerOutputWithoutHeaderOrConductorRaises) {
  // Three texts that each lack something needed: nothing at all, a conductor without a header, and
  // a header whose one layer is a dielectric. The reader is new each time, so no header is carried
  // over.
  for (const char* text : {"", "S!1!TOP!!YES!C!1!CONDUCTOR!\n", "J!x!d!0!0!0!0!1!mils!a!b!2!c!\nS!1!D!!NO!F!1!DIELECTRIC!\n"}) {
    qePcbParserBRD reader(qeFile("x.brd"));
    EXPECT_THROW(reader.ReadOutputText(eBrdOutput::Layer, text, qeString("x.lay")), uint32_t) << text;
  }
}

}  // namespace
