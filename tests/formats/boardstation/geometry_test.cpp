// The geometry file reader, one small text per behaviour.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "formats/boardstation/qePcbParserMBS.h"
#include "mbs_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Returns the reader and not its records, because the checks also look at state kept beside them,
// such as pending points and the dimension template. References taken from it end with the
// returned pointer.
std::unique_ptr<qePcbParserMBS> ReadGeom(const std::string& text) {
  auto reader = std::make_unique<qePcbParserMBS>(qeTest::NoFolder());
  reader->ReadText(eMbsFile::Geom, text, "geoms_ascii");
  return reader;
}

// Opens geometry 0. Commands that come before a geometry are dropped, so a case without this line
// would find nothing to check.
const std::string kBoard = "$$create_board(\"b\");\n";

// Returns a reference into the reader. If there is no geometry, at() throws, which gtest reports
// as a failure instead of reading past the end.
const stGEO_MBS& Board(const qePcbParserMBS& r) { return r.GetRecords().geometries.at(0); }

struct stGeomCase {
  const char* name;
  std::string text;
  // Takes the whole reader, since some cases compare the second geometry, the board index or the
  // template.
  std::function<void(const qePcbParserMBS&)> check;
};

// Each case is a text and a check on what it left in the reader. A new behaviour needs just a new
// row, and every row gets its own reader, so terminals and pending points cannot leak from one
// case to the next.
TEST(MbsGeometry, CommandsGiveTheirRecords) {
  const stGeomCase cases[] = {
      {"a circle indented with spaces is read",
       kBoard + "   $$circle(\"PAD\", 1, 2, 3, 4);\n",
       [](const qePcbParserMBS& r) { EXPECT_EQ(Board(r).circles.size(), 1u); }},
      {"a circle indented with a tab is skipped",
       kBoard + "\t$$circle(\"PAD\", 1, 2, 3, 4);\n",
       [](const qePcbParserMBS& r) { EXPECT_EQ(Board(r).circles.size(), 0u); }},
      {"a parenthesis inside a quoted text does not split the command",
       kBoard + "$$text(\"SILKSCREEN\", \"A(1)\", 0, 0, 1, @tl);\n",
       [](const qePcbParserMBS& r) {
         // A failed ASSERT inside a lambda leaves only that lambda, so the remaining cases still
         // run.
         ASSERT_EQ(Board(r).texts.size(), 1u);
         EXPECT_EQ(Board(r).texts[0].text, "A(1)");
         EXPECT_EQ(Board(r).texts[0].justification, 0x11);
       }},
      {"a text with six arguments takes the defaults",
       kBoard + "$$text(\"S\", \"t\", 0, 0, 1, cc);\n",
       [](const qePcbParserMBS& r) {
         const stTEXT_MBS& t = Board(r).texts.at(0);
         EXPECT_EQ(t.rotation, 0);
         EXPECT_EQ(t.ratio, 1.0);
         // This is 0.01 stored as a float and widened to double. Comparing with plain 0.01 would
         // fail.
         EXPECT_EQ(t.strokeWidth, 0.009999999776482582);
         EXPECT_EQ(t.font, "std");
         EXPECT_EQ(t.style, "none");
         EXPECT_FALSE(t.vertical);
         EXPECT_FALSE(t.notMirrored);
         EXPECT_TRUE(t.rightReading);
       }},
      {"a path with an empty terminal and a bracketed point list",
       kBoard + "$$path(\"SIGNAL_1\", 0.1, , [1, 1, 2, 2]);\n",
       [](const qePcbParserMBS& r) {
         // The empty third argument keeps its place, and the brackets hold the four numbers
         // together as one argument, giving the points (1,1) and (2,2).
         const stPATH_MBS& p = Board(r).paths.at(0);
         EXPECT_DOUBLE_EQ(p.width, 0.1);
         ASSERT_EQ(p.points.size(), 2u);
         EXPECT_EQ(p.points[0].x, 1.0);
         EXPECT_EQ(p.points[1].y, 2.0);
       }},
      {"initial, terminal and path collect one point list",
       kBoard + "$$initial([0, 0]);\n$$terminal([5, 0]);\n$$path(\"S\", 1);\n",
       [](const qePcbParserMBS& r) {
         // The path has no points of its own and takes the collected ones in order, (0,0) then
         // (5,0). Using them must empty the list, or the next command would draw them again.
         ASSERT_EQ(Board(r).paths.at(0).points.size(), 2u);
         EXPECT_EQ(Board(r).paths[0].points[1].x, 5.0);
         EXPECT_TRUE(r.GetPendingPoints().empty());
       }},
      {"a lone x at the end of a point list reads y as 0",
       kBoard + "$$polygon(\"S\", , [1, 2, 3]);\n",
       [](const qePcbParserMBS& r) {
         // Numbers are taken in pairs, so [1, 2, 3] becomes (1,2) and (3,0).
         ASSERT_EQ(Board(r).polygons.at(0).points.size(), 2u);
         EXPECT_EQ(Board(r).polygons[0].points[1].x, 3.0);
         EXPECT_EQ(Board(r).polygons[0].points[1].y, 0.0);
       }},
      {"the radius option in capitals is lower-cased",
       kBoard + "$$circle(\"S\", 0, 0, 5, 1, , @RADIUS);\n",
       [](const qePcbParserMBS& r) { EXPECT_TRUE(Board(r).circles.at(0).isRadius); }},
      {"a circle with eight arguments reads neither terminal nor radius",
       kBoard + "$$circle(\"S\", 7, 8, 5, 1, $9, @radius, x);\n$$template_layer(\"SILKSCREEN\");\n"
                "$$add_dimension(@horizontal, $9, $9, [0,0]);\n",
       [](const qePcbParserMBS& r) {
         // Had $9 been read, terminal 9 would hold the circle's centre and from.x would be 7. The
         // template layer is set to SILKSCREEN because a dimension on a conductor layer is
         // dropped.
         EXPECT_FALSE(Board(r).circles.at(0).isRadius);
         EXPECT_EQ(Board(r).dimensions.at(0).from.x, 0.0);  // terminal 9 was never set
       }},
      {"$$add with ten arguments keeps the sixth and seventh at 1",
       kBoard + "$$add(\"P\", 1, 2, \"1\", 3, 5, 6, \"a\", \"b\", \"c\");\n",
       [](const qePcbParserMBS& r) {
         // The text gives 5 and 6 as the sixth and seventh arguments and "a" as the eighth, but
         // with ten arguments none of these is stored.
         const stADD_MBS& a = Board(r).adds.at(0);
         EXPECT_EQ(a.sixthArg, 1);
         EXPECT_EQ(a.seventhArg, 1);
         EXPECT_EQ(a.eighthArg, "");
         EXPECT_EQ(a.angle, 180);
         EXPECT_TRUE(a.mirrored);
       }},
      {"an arc whose first five arguments are given ignores the pending points",
       kBoard + "$$initial([9,9, 9,9, 9,9]);\n$$arc(\"S\", 1, 2, 3, 4, 5, 6, 0.5);\n",
       [](const qePcbParserMBS& r) {
         // Three points of (9,9) are waiting. Had the arc used them, x1 would be 9 instead of its
         // own 1.
         EXPECT_EQ(Board(r).arcs.at(0).x1, 1.0);
         EXPECT_EQ(Board(r).arcs[0].width, 0.5);
       }},
      {"an arc with an empty argument takes three pending points and the first width of 0",
       kBoard + "$$initial([1,1, 2,2, 3,3]);\n$$arc(\"S\", , , , , , , );\n",
       [](const qePcbParserMBS& r) {
         // The pending points fill the arc in order, so the third one, (3,3), gives x3.
         EXPECT_EQ(Board(r).arcs.at(0).x3, 3.0);
         EXPECT_EQ(Board(r).arcs[0].width, 0.0);
       }},
      {"mark and scale in capitals are not lower-cased",
       kBoard + "$$attribute(\"component_height\", \"\", @MARK, @SCALE, , [0.25, 0]);\n",
       [](const qePcbParserMBS& r) {
         const stATTR_MBS& a = Board(r).attributes.at(0);
         EXPECT_EQ(a.code, 0x02032012);
         // Written as @MARK and @SCALE, the options do not match, unlike @RADIUS on a circle,
         // which is accepted in capitals.
         EXPECT_FALSE(a.mark);
         EXPECT_FALSE(a.scale);
         ASSERT_EQ(a.points.size(), 1u);
         EXPECT_EQ(a.points[0].x, 0.25);
       }},
      {"an artwork layer definition in any case keeps its name",
       kBoard + "$$attribute(\"Artwork_2_Layer_Definition\", \"x\");\n",
       [](const qePcbParserMBS& r) {
         // The name is matched without regard to case but stored as it was written.
         EXPECT_EQ(Board(r).attributes.at(0).code, 0x020310FF);
         EXPECT_EQ(Board(r).attributes[0].name, "Artwork_2_Layer_Definition");
       }},
      {"a dimension on a conductor template layer is dropped",
       kBoard + "$$template_layer(\"SIGNAL_2\");\n$$add_dimension(@horizontal, $1, $2, [0,0]);\n",
       [](const qePcbParserMBS& r) { EXPECT_EQ(Board(r).dimensions.size(), 0u); }},
      {"a template with nine arguments changes nothing",
       kBoard + "$$template_dimension(5, @x, 1, 1, 1, 1, @auto, 1, 1);\n",
       [](const qePcbParserMBS& r) { EXPECT_EQ(r.GetDimensionTemplate().s1, 1); }},
      {"a template with ten arguments resets the others",
       kBoard + "$$template_dimension(1,@auto,1,1,1,1,@auto,1,1,1,@on,5);\n"
                "$$template_dimension(7, @AUTO, 1, 1, 1, 1, @auto, 1, 1, 1);\n",
       [](const qePcbParserMBS& r) {
         EXPECT_EQ(r.GetDimensionTemplate().s1, 7);
         // Given as @AUTO and stored in lower case. The eleventh and twelfth values were set to
         // @on and 5 by the first command; since the second leaves them out, they go back to @off
         // and 0.
         EXPECT_EQ(r.GetDimensionTemplate().s2, "@auto");
         EXPECT_EQ(r.GetDimensionTemplate().s11, "@off");
         EXPECT_EQ(r.GetDimensionTemplate().s12, 0.0);
       }},
      {"a line that is no command does not repeat the one before",
       kBoard + "$$circle(\"S\", 0, 0, 5, 1);\n}\n",
       [](const qePcbParserMBS& r) { EXPECT_EQ(Board(r).circles.size(), 1u); }},
      {"terminals carry over into the next geometry until set again",
       kBoard + "$$select_point(@a, [3, 4]);\n$$internal_name(@terminal, $7);\n"
                "$$create_component(\"c\");\n$$template_layer(\"SILKSCREEN\");\n"
                "$$add_dimension(@vertical, $7, $7, [0,0]);\n"
                "$$select_point(@a, [8, 9]);\n$$internal_name(@terminal, $7);\n"
                "$$add_dimension(@vertical, $7, $7, [0,0]);\n",
       [](const qePcbParserMBS& r) {
         // The selected point (3,4) is tied to terminal 7 in the board and is still known in the
         // component. Setting 7 to (8,9) changes only the later dimension: the first keeps y = 4,
         // so the coordinates are fixed when the dimension is read.
         const stGEO_MBS& c = r.GetRecords().geometries.at(1);
         ASSERT_EQ(c.dimensions.size(), 2u);
         EXPECT_EQ(c.dimensions[0].from.y, 4.0);
         EXPECT_EQ(c.dimensions[1].from.y, 9.0);
       }},
      {"commands before the first geometry are dropped",
       "$$circle(\"S\", 0, 0, 5, 1);\n$$text(\"S\", \"t\", 0, 0, 1, cc);\n" + kBoard,
       [](const qePcbParserMBS& r) { EXPECT_EQ(Board(r).circles.size(), 0u); }},
      {"two boards are both kept, the index names the second",
       kBoard + "$$create_stackup(\"s\");\n$$create_board(\"b2\");\n",
       [](const qePcbParserMBS& r) {
         // The stackup adds no geometry, so the boards sit at 0 and 1.
         EXPECT_EQ(r.GetRecords().geometries.size(), 2u);
         EXPECT_EQ(r.GetRecords().boardIndex, 1);
       }},
      {"a backslash escapes a comma in an argument",
       kBoard + "$$text(\"S\", \"a\\,b\", 0, 0, 1, cc);\n",
       [](const qePcbParserMBS& r) { EXPECT_EQ(Board(r).texts.at(0).text, "a,b"); }},
      {"CRLF line ends read like LF",
       "$$create_board(\"b\");\r\n$$circle(\"S\", 0, 0, 5, 1);\r\n",
       [](const qePcbParserMBS& r) { EXPECT_EQ(Board(r).circles.size(), 1u); }},
  };
  for (const stGeomCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto reader = ReadGeom(c.text);
    // Guards the check, as most of them go straight to geometry 0.
    ASSERT_FALSE(reader->GetRecords().geometries.empty());
    c.check(*reader);
  }
}

TEST(MbsGeometry, UnknownCommandsAreCountedAndReportedOnce) {
  qeTest::MsgCapture capture;
  auto reader = ReadGeom(kBoard + "$$no_such(1);\n$$nor_this(2);\njunk\n// a comment\n");
  // Counted by hand, because Contains would also pass if the message came several times. The three
  // lines are the two unknown commands and "junk"; the // line is not counted.
  int reports = 0;
  for (const qeTest::Report& r : capture.reports())
    if (r.message.find("3 lines were not understood") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
}

TEST(MbsGeometry, TokenCountsAreReported) {
  qeTest::MsgCapture capture;
  // The command is reported here, yet the case table shows that its record is still kept.
  ReadGeom(kBoard + "$$add(\"P\", 1, 2, \"1\", 3, 5, 6, \"a\", \"b\", \"c\");\n");
  EXPECT_TRUE(capture.Contains("Too Many Tokens"));
  // Drops the first read's messages, so the next check can be met only by the second.
  capture.Clear();
  ReadGeom(kBoard + "$$circle(\"S\", 0);\n");
  EXPECT_TRUE(capture.Contains("Reference token does not match"));
}

}  // namespace
