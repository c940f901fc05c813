// Aperture templates, macros, the macro evaluator and the primitive
// outlines.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

#include "formats/manufacturing/qeGbrApertureParser.h"
#include "geometry/qeGeomFunc.h"
#include "gerber_support.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrApertureShape.h"

using namespace qeLibrary;
using qeTest::Vertices;

namespace {

// Checks how Gerber aperture definitions, macros and single macro lines become shapes. A parser is
// bound to an aperture and a scale; ParseDefinition takes an ADD line with the list of known
// macros, while ExecuteLine and Evaluate let a test run one macro line or one expression alone.
// The parser writes its result into the aperture, whose outlines are then compared vertex by
// vertex or probed with points. Its variables and its counts of issues are read from the parser
// itself.
std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
  return std::vector<std::string>(lines.begin(), lines.end());
}

// The list for definitions that use no macro of their own: one entry named DEFAULT with no lines.
const std::vector<qeGbrMacroDef> kNoMacros{{"DEFAULT", {}}};

// One ADD line with its scale, then the aperture expected from it. The rows show the codes: kind 1
// for a circle, 3 for an obround, 4 for a polygon, and holeKind 0 for none, 1 for round, 2 for
// square.
struct TemplateCase {
  const char* name;
  const char* line;
  double scale;
  int32_t dcode, kind, holeKind;
  double sizeX, sizeY, holeX, holeY;
  int32_t shapes;
};

}  // namespace

TEST(GerberAperture, StandardTemplates) {
  // Plain circles and obrounds keep their sizes and need no shape; a hole turns any of these
  // templates into kind 4 with one outline. Sizes are scaled, 0.01 * 25.4 = 0.254. A line without
  // ADD or without a number leaves the aperture at its initial values.
  const TemplateCase cases[] = {
      {"circle", "ADD10C,0.5", 1, 10, 1, 0, 0.5, 0.5, 0, 0, 0},
      // A hole makes one outline with the hole cut out (see the ring test).
      {"circle with round hole", "ADD10C,0.5X0.2", 1, 10, 4, 1, 0.5, 0.5, 0.2, 0.2, 1},
      {"rectangle with square hole", "ADD11R,0.1X0.2X0.05X0.03", 1, 11, 4, 2, 0.1, 0.2, 0.05, 0.03, 1},
      {"obround, lower-case x", "ADD12O,0.1x0.2", 1, 12, 3, 0, 0.1, 0.2, 0, 0, 0},
      {"inch file on a millimetre board", "ADD10C,0.01", 25.4, 10, 1, 0, 0.254, 0.254, 0, 0, 0},
      {"hexagon", "ADD12P,1.0X6", 1, 12, 4, 0, 0, 0, 0, 0, 1},
      {"hexagon with hole", "ADD12P,1.0X6X0X0.3", 1, 12, 4, 1, 0, 0, 0.3, 0.3, 1},
      {"blanks anywhere", "ADD 10 C , 0.5", 1, 10, 1, 0, 0.5, 0.5, 0, 0, 0},
      {"circle without modifiers", "ADD14C", 1, 14, 1, 0, 0, 0, 0, 0, 0},
      {"no ADD: nothing", "AD10C,0.5", 1, 0, 1, 0, 0, 0, 0, 0, 0},
      {"no D code: nothing", "ADDC,0.5", 1, 0, 1, 0, 0, 0, 0, 0, 0},
      {"lower-case c is a macro name", "ADD13c,0.5", 1, 13, 4, 0, 0, 0, 0, 0, 0},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.name);
    qeGbrAperture aperture;
    // The null pointer means that no budget limits the points.
    qeGbrApertureParser parser(aperture, c.scale, nullptr);
    parser.ParseDefinition(&kNoMacros, Lines({c.line}));
    EXPECT_EQ(aperture.dcode, c.dcode);
    EXPECT_EQ(aperture.kind, c.kind);
    EXPECT_EQ(aperture.holeKind, c.holeKind);
    EXPECT_NEAR(aperture.sizeX, c.sizeX, 1e-12);
    EXPECT_NEAR(aperture.sizeY, c.sizeY, 1e-12);
    EXPECT_NEAR(aperture.holeX, c.holeX, 1e-12);
    EXPECT_NEAR(aperture.holeY, c.holeY, 1e-12);
    EXPECT_EQ(aperture.shapes.GetCount(), c.shapes);
    // The name is set from the D code, so it is checked just for the lines that were accepted.
    if (c.dcode != 0) {
      EXPECT_EQ(std::string(aperture.name), "D" + std::to_string(c.dcode));
    }
  }
}

// Compares the box of a circle, which comes from its size, with that of a hexagon, which comes
// from its vertices.
TEST(GerberAperture, CircleBoxAndHexagonOutline) {
  qeGbrAperture circle;
  qeGbrApertureParser(circle, 1, nullptr).ParseDefinition(&kNoMacros, Lines({"ADD10C,0.5"}));
  // The corners are computed here and not while parsing, so this has to precede reading them.
  circle.XUpdateBoundBox();
  EXPECT_DOUBLE_EQ(circle.minX, -0.25);
  EXPECT_DOUBLE_EQ(circle.maxY, 0.25);

  qeGbrAperture hexagon;
  qeGbrApertureParser(hexagon, 1, nullptr).ParseDefinition(&kNoMacros, Lines({"ADD12P,1.0X6"}));
  const auto v = Vertices(hexagon.shapes.GetAt(0)->GetOutline());
  ASSERT_EQ(v.size(), 8u);  // 0, 60, ..., 360 and the first again
  EXPECT_NEAR(v[0].x, 0.5, 1e-9);
  EXPECT_NEAR(v[0].y, 0, 1e-9);
  EXPECT_NEAR(v[1].x, 0.25, 1e-6);
  // The vertex at 60 degrees on a radius of 0.5: 0.5 * sin 60 = 0.433013.
  EXPECT_NEAR(v[1].y, 0.433013, 1e-6);
  EXPECT_EQ(hexagon.shapes.GetAt(0)->GetPrimitive(), 4);
  hexagon.XUpdateBoundBox();
  EXPECT_NEAR(hexagon.maxX, 0.5, 1e-9);
  EXPECT_NEAR(hexagon.minX, -0.5, 1e-9);
  // No vertex lies at 90 degrees, so the height stays below the radius.
  EXPECT_NEAR(hexagon.maxY, 0.433013, 1e-6);

  qeGbrAperture turned;
  // The third modifier turns the polygon: its first vertex moves from 0 to 30 degrees, to (0.5 *
  // cos 30, 0.5 * sin 30) = (0.433013, 0.25).
  qeGbrApertureParser(turned, 1, nullptr).ParseDefinition(&kNoMacros, Lines({"ADD12P,1.0X6X30"}));
  const auto t = Vertices(turned.shapes.GetAt(0)->GetOutline());
  EXPECT_NEAR(t[0].x, 0.433013, 1e-6);
  EXPECT_NEAR(t[0].y, 0.25, 1e-6);
}

// Follows a macro from its text to the outline: ParseMacro stores the lines, and the definition
// supplies $1 and $2 when it names the macro.
TEST(GerberAperture, DonutMacroAndVariables) {
  std::vector<qeGbrMacroDef> macros = kNoMacros;
  macros.push_back(qeGbrApertureParser::ParseMacro(Lines({"AM DONUT", "1,1,$1,0,0", "1,0,$2,0,0"})));
  EXPECT_EQ(macros.back().name, "DONUT");  // blanks in the AM name do not matter

  qeGbrAperture donut;
  qeGbrApertureParser parser(donut, 1, nullptr);
  // The modifiers after the comma are split at X and fill the variables in order: $1 = 1.0 and $2
  // = 0.5, the two diameters.
  parser.ParseDefinition(&macros, Lines({"ADD10DONUT,1.0X0.5"}));
  EXPECT_EQ(donut.kind, qeGbrAperture::KIND_POLYGON);
  EXPECT_EQ(std::string(donut.name), "D10");
  ASSERT_EQ(parser.GetVariables().size(), 2u);
  EXPECT_DOUBLE_EQ(parser.GetVariables()[0], 1.0);
  EXPECT_DOUBLE_EQ(parser.GetVariables()[1], 0.5);
  // The exposure-off circle is cut out of the first: one outline, the
  // outer circle from (0.5, 0), then the inner one through (0.25, 0).
  ASSERT_EQ(donut.shapes.GetCount(), 1);
  const auto ring = Vertices(donut.shapes.GetAt(0)->GetOutline());
  EXPECT_NEAR(ring.front().x, 0.5, 1e-9);
  EXPECT_NEAR(ring.back().x, 0.5, 1e-9);
  // The inner circle may start at any index, so its point at half of 0.5 is searched for and not
  // indexed.
  EXPECT_TRUE(std::any_of(ring.begin(), ring.end(),
                          [](const auto& v) { return std::fabs(v.x - 0.25) < 1e-9 && std::fabs(v.y) < 1e-9; }));

  // An unknown macro name leaves a polygon aperture without shapes.
  qeGbrAperture unknown;
  qeGbrApertureParser(unknown, 1, nullptr).ParseDefinition(&macros, Lines({"ADD11NOPE,1"}));
  EXPECT_EQ(unknown.kind, qeGbrAperture::KIND_POLYGON);
  EXPECT_EQ(unknown.shapes.GetCount(), 0);

  // With two definitions of one name the first is used.
  macros.push_back(qeGbrApertureParser::ParseMacro(Lines({"AMDONUT", "1,1,9,0,0"})));
  qeGbrAperture first;
  qeGbrApertureParser(first, 1, nullptr).ParseDefinition(&macros, Lines({"ADD12DONUT,1.0X0.5"}));
  EXPECT_EQ(first.shapes.GetCount(), 1);
}

// Runs assignments on variables set directly, without an ADD line, and compares the whole list
// afterwards, so a change to a wrong variable fails too.
TEST(GerberAperture, AssignmentsAndSubstitution) {
  struct Case {
    const char* name;
    std::vector<double> variables;
    const char* line;
    std::vector<double> after;
  };
  // An assignment beyond the list does not extend it. $12 has to be taken as one name, not as $1
  // followed by a 2: 12 + 1 = 13. Values are put into the text with six decimals, so a third
  // becomes 0.333333 and three times that 0.999999. A line with two equal signs changes nothing.
  const Case cases[] = {
      {"assignment", {1.0, 0, 0}, "$3=$1x0.75", {1.0, 0, 0.75}},
      {"no such variable", {1.0, 0}, "$3=$1x0.75", {1.0, 0}},
      {"$12 before $1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "$1=$12+$1", {13, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"six decimals", {1.0 / 3, 0}, "$2=$1x3", {1.0 / 3, 0.999999}},
      {"two equal signs", {1.0}, "$1=2=3", {1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeGbrAperture aperture;
    qeGbrApertureParser parser(aperture, 1, nullptr);
    parser.SetVariables(c.variables);
    parser.ExecuteLine(c.line);
    ASSERT_EQ(parser.GetVariables().size(), c.after.size());
    for (size_t i = 0; i < c.after.size(); ++i) EXPECT_NEAR(parser.GetVariables()[i], c.after[i], 1e-9);
  }
  // ADD11DONUT,1.0 gives $1 only: $2 stays text and reads as 0.
  qeGbrAperture aperture;
  qeGbrApertureParser parser(aperture, 1, nullptr);
  parser.SetVariables({1.0});
  EXPECT_DOUBLE_EQ(parser.Evaluate("1+$2"), 1);
  EXPECT_EQ(parser.GetIssues().cutExpressions, 0) << "an undefined variable is no cut expression";
}

// Fixes the evaluator's own arithmetic, which departs from the usual rules in places; macros
// depend on these results.
TEST(GerberAperture, EvaluatorTable) {
  struct Case {
    const char* text;
    double value;
    int32_t refused;
    int32_t cut = 0;  // text left after what the arithmetic read
  };
  // Powers run from left to right, 2^3^2 = 8^2 = 64, and a leading minus belongs to the number, so
  // -2^2 is 4. A refused power or a division by zero keeps the left operand. Parentheses are not
  // read: 2x(3+1) gives 0 and counts as cut.
  const Case cases[] = {
      {"1+2x3", 7, 0},      {"2^0.5", std::sqrt(2.0), 0}, {"-4^0.5", -4, 1},    {"0^0.5", 0, 1},
      {"6/0", 6, 0},        {"(1+2)", 0, 0, 1},           {"+1", 1, 0},         {"2 * 3", 6, 0},
      {"", 0, 0},           {"2^3^2", 64, 0},             {"-2^2", 4, 0},       {"1.2.3", 1.2, 0},
      {"2 3", 2, 0},        {"10-2-3", 5, 0},             {"8/2/2", 2, 0},      {"1e5", 1, 0, 1},
      {"2x(3+1)", 0, 0, 1}, {"1+2)", 3, 0, 1},            {"1 + 2  ", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new parser for each row, so the counts of issues start from zero.
    qeGbrAperture aperture;
    qeGbrApertureParser parser(aperture, 1, nullptr);
    EXPECT_NEAR(parser.Evaluate(c.text), c.value, 1e-12);
    EXPECT_EQ(parser.GetIssues().refusedPowers, c.refused);
    EXPECT_EQ(parser.GetIssues().cutExpressions, c.cut);
  }
}

namespace {

// Executes one primitive line on an empty aperture and returns the outline of the chosen shape;
// shapes, when given, receives how many there are.
std::vector<qeTest::Vertex> RunPrimitive(const char* line, double scale = 1, int32_t shape = 0,
                                         int32_t* shapes = nullptr) {
  qeGbrAperture aperture;
  qeGbrApertureParser parser(aperture, scale, nullptr);
  parser.ExecuteLine(line);
  if (shapes != nullptr) *shapes = aperture.shapes.GetCount();
  // An index past the end gives an empty list, which the callers' size checks then report.
  if (shape >= aperture.shapes.GetCount()) return {};
  return Vertices(aperture.shapes.GetAt(shape)->GetOutline());
}

// ASSERT_EQ leaves this helper but not the calling test; it keeps the loop from indexing past the
// shorter list.
void ExpectVertices(const std::vector<qeTest::Vertex>& got,
                    const std::vector<std::pair<double, double>>& want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].first, tolerance) << "vertex " << i;
    EXPECT_NEAR(got[i].y, want[i].second, tolerance) << "vertex " << i;
  }
}

}  // namespace

// Compares outlines with vertices worked out by hand, in order and with the closing point, so the
// direction and the starting corner count as well.
TEST(GerberAperture, PrimitiveVertices) {
  struct Case {
    const char* name;
    const char* line;
    std::vector<std::pair<double, double>> vertices;
  };
  // A vector line is its axis moved by half the width to either side: width 0.2 gives y = 0.1 and
  // -0.1. Rotation is cut to whole degrees, so 45.7 turns (1, 0.1) by 45 to (0.636396, 0.777817).
  // The polygon at (1, 0) with radius 1 turned by 90 starts at (1, 1).
  const Case cases[] = {
      {"vector line", "20,1,0.2,0,0,1,0,0", {{1, 0.1}, {1, -0.1}, {0, -0.1}, {0, 0.1}, {1, 0.1}}},
      {"vector line turned 90", "20,1,0.2,0,0,1,0,90", {{-0.1, 1}, {0.1, 1}, {0.1, 0}, {-0.1, 0}, {-0.1, 1}}},
      {"vector line turned 45.7 turns by 45", "2,1,0.2,0,0,1,0,45.7",
       {{0.636396, 0.777817}, {0.777817, 0.636396}, {0.070711, -0.070711}, {-0.070711, 0.070711}, {0.636396, 0.777817}}},
      {"centre line", "21,1,1.0,0.2,0,0,0", {{0.5, -0.1}, {0.5, 0.1}, {-0.5, 0.1}, {-0.5, -0.1}, {0.5, -0.1}}},
      {"centre line without rotation", "21,1,1.0,0.2,0,0", {{0.5, -0.1}, {0.5, 0.1}, {-0.5, 0.1}, {-0.5, -0.1}, {0.5, -0.1}}},
      {"lower-left line", "22,1,1.0,0.2,0,0,0", {{0, 0}, {1, 0}, {1, 0.2}, {0, 0.2}, {0, 0}}},
      {"outline triangle", "4,1,3,0,0,1,0,0,1,0,0,0", {{0, 0}, {1, 0}, {0, 1}, {0, 0}}},
      {"outline whose last vertex is not its first keeps it", "4,1,3,0,0,0,0.5,0.5,0.5,0.5,0,0",
       {{0, 0}, {0, 0.5}, {0.5, 0.5}, {0.5, 0}, {0, 0}}},
      {"outline without rotation", "4,1,3,0,0,1,0,0,1,0,0", {{0, 0}, {1, 0}, {0, 1}, {0, 0}}},
      {"polygon turned about its own centre", "5,1,4,1,0,2.0,90", {{1, 1}, {0, 0}, {1, -1}, {2, 0}, {1, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectVertices(RunPrimitive(c.line), c.vertices, 1e-5);
  }
}

TEST(GerberAperture, CirclePrimitive) {
  auto v = RunPrimitive("1,1,1.0,0,0");
  // Sixty steps of 6 degrees and the starting point again, so index 15 is at 90 degrees.
  ASSERT_EQ(v.size(), 61u);
  EXPECT_NEAR(v.front().x, 0.5, 1e-12);
  EXPECT_NEAR(v.back().x, 0.5, 1e-12);
  EXPECT_NEAR(v[15].y, 0.5, 1e-12);  // 90 degrees
  v = RunPrimitive("1,1,1.0,0,0", 25.4);
  // The radius 0.5 times the scale 25.4.
  EXPECT_NEAR(v.front().x, 12.7, 1e-9);
}

// Outer diameter 1.0, inner 0.6 and gap 0.2 leave four separate pieces; the first one is followed
// point by point.
TEST(GerberAperture, Thermal) {
  int32_t shapes = 0;
  const auto first = RunPrimitive("7,0,0,1.0,0.6,0.2,0", 1, 0, &shapes);
  ASSERT_EQ(shapes, 4);
  // One corner, 66 outer samples, two corners, 50 inner samples and two corners again make 121.
  ASSERT_EQ(first.size(), 121u);
  // Where the edge of the gap, 0.1 from the axis, meets the circles of radius 0.5 and 0.3: a is
  // about 0.4899 and b about 0.2828.
  const double a = std::sqrt(0.25 - 0.01), b = std::sqrt(0.09 - 0.01);
  EXPECT_NEAR(first[0].x, a, 1e-12);
  EXPECT_NEAR(first[0].y, 0.1, 1e-12);
  // Outer samples 12 .. 77 degrees, then P2, P3, inner samples 69 down to 20.
  EXPECT_NEAR(first[1].x, 0.5 * std::cos(12 * M_PI / 180), 1e-6);
  EXPECT_NEAR(first[66].y, 0.5 * std::sin(77 * M_PI / 180), 1e-6);
  EXPECT_NEAR(first[67].x, 0.1, 1e-12);
  EXPECT_NEAR(first[67].y, a, 1e-12);
  EXPECT_NEAR(first[68].y, b, 1e-12);
  EXPECT_NEAR(first[69].x, 0.3 * std::cos(69 * M_PI / 180), 1e-6);
  EXPECT_NEAR(first[118].x, 0.3 * std::cos(20 * M_PI / 180), 1e-6);
  EXPECT_NEAR(first[119].x, b, 1e-12);
  EXPECT_NEAR(first[120].x, a, 1e-12);

  // Turned by 45 degrees: every vertex turns about the origin.
  const auto turned = RunPrimitive("7,0,0,1.0,0.6,0.2,45");
  ASSERT_EQ(turned.size(), 121u);
  const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
  // One index from each part: the first corner, the outer arc, the corner at the second gap and
  // the inner arc.
  for (size_t i : {size_t{0}, size_t{30}, size_t{67}, size_t{100}}) {
    EXPECT_NEAR(turned[i].x, first[i].x * c - first[i].y * s, 1e-5) << i;
    EXPECT_NEAR(turned[i].y, first[i].x * s + first[i].y * c, 1e-5) << i;
  }
}

// The moire target: rings (each one outline with its hole, as a ring is
// filled) inward while they fit and the ring count allows, and a cross hair
// of two bars; the whole turned about the origin. Probed by the points each
// part must cover or leave open.
TEST(GerberAperture, MoireRingsAndCrossHair) {
  struct Probe {
    double radius;  // along the diagonal, clear of the cross hair
    bool dark;
  };
  // With diameter 1.0, thickness 0.1 and gap 0.2 the first ring covers radii 0.4 to 0.5 and the
  // second 0.1 to 0.2; a third would start below zero. The probes fall outside, in the first ring,
  // in the gap, in the second ring and in the open centre.
  const Probe probes[] = {{0.52, false}, {0.45, true}, {0.3, false}, {0.15, true}, {0.05, false}};
  // A point is covered if it lies inside at least one outline. A ring's hole is part of its
  // outline, so a point in the hole counts as outside.
  auto covered = [](const qeGbrAperture& aperture, double x, double y) {
    int32_t inside = 0;
    for (int32_t i = 0; i < aperture.shapes.GetCount(); ++i) {
      qeContainerVector<qePoint> ring;
      for (const auto& v : Vertices(aperture.shapes.GetAt(i)->GetOutline())) ring.Add(qePoint(v.x, v.y, 0, 0));
      inside += qeIsPointInPointList(qePoint(x, y, 0, 0), ring, 0, ring.GetCount()) ? 1 : 0;
    }
    return inside > 0;
  };
  // The number beside each line repeats its last modifier, the rotation, so that the probes turn
  // with the target.
  const std::pair<const char*, double> turned[] = {{"6,0,0,1.0,0.1,0.2,2,0.01,1.0,0", 0},
                                                   {"6,0,0,1.0,0.1,0.2,2,0.01,1.0,40", 40}};
  for (const auto& [line, turn] : turned) {
    SCOPED_TRACE(line);
    qeGbrAperture aperture;
    qeGbrApertureParser parser(aperture, 1, nullptr);
    parser.ExecuteLine(line);
    ASSERT_EQ(aperture.shapes.GetCount(), 4);  // two rings, two bars
    const double c = std::cos((45 + turn) * M_PI / 180), s = std::sin((45 + turn) * M_PI / 180);
    for (const Probe& p : probes) EXPECT_EQ(covered(aperture, p.radius * c, p.radius * s), p.dark) << p.radius;
    // The cross hair: 1.0 long, 0.01 thick, turned with the rings.
    const double bc = std::cos(turn * M_PI / 180), bs = std::sin(turn * M_PI / 180);
    // Radius 0.3 lies in the gap between the rings, so just the bar can cover this point.
    EXPECT_TRUE(covered(aperture, 0.3 * bc, 0.3 * bs));
    EXPECT_TRUE(covered(aperture, -0.49 * bs, 0.49 * bc));
    // The same place moved sideways by 0.01, beyond the half thickness of 0.005, must be open.
    EXPECT_FALSE(covered(aperture, 0.3 * bc - 0.01 * bs, 0.3 * bs + 0.01 * bc));
  }
  // A ring count of 1 keeps only the outer ring; more rings than fit stop
  // at the centre.
  for (const auto& [line, shapes] : {std::pair<const char*, int32_t>{"6,0,0,1.0,0.1,0.2,1,0,0,0", 1},
                                     std::pair<const char*, int32_t>{"6,0,0,1.0,0.1,0.2,1000000,0,0,0", 2}}) {
    // The bars have length 0 in both lines and add no shape, so the count is that of the rings
    // alone.
    qeGbrAperture aperture;
    qeGbrApertureParser(aperture, 1, nullptr).ExecuteLine(line);
    EXPECT_EQ(aperture.shapes.GetCount(), shapes) << line;
  }
}

// Input without a sensible shape must give either no shape or one with finite coordinates.
TEST(GerberAperture, DegeneratePrimitivesStayFinite) {
  struct Case {
    const char* name;
    const char* line;
    int32_t shapes;
  };
  // A gap of 1.0 has half its width equal to the outer radius 0.5 and leaves nothing. A gap of 0.4
  // reaches past the inner radius 0.1 but not the outer 0.5, so four pieces remain.
  const Case cases[] = {
      {"zero-length vector line", "20,1,0.2,1,1,1,1,0", 0},
      {"gap closes the outer ring", "7,0,0,1.0,0.6,1.0,0", 0},
      {"gap wider than the inner circle", "7,0,0,1.0,0.2,0.4,0", 4},
      {"polygon of 0 vertices", "5,1,0,0,0,1,0", 0},
      {"polygon of 361 vertices", "5,1,361,0,0,1,0", 0},
      {"outline count far beyond its tokens", "4,1,99999999999,0,0,1,0,0,1,0,0,0", 1},
      {"huge numbers", "1,1,1e308x1e308,0,0", 1},
      {"huge rotation", "21,1,1,1,0,0,1e300", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeGbrAperture aperture;
    qeGbrApertureParser parser(aperture, 1, nullptr);
    parser.ExecuteLine(c.line);
    EXPECT_EQ(aperture.shapes.GetCount(), c.shapes);
    // For the wide gap the inner corner would need the root of 0.01 - 0.04, which is not a number
    // unless that case is handled apart.
    for (int32_t k = 0; k < aperture.shapes.GetCount(); ++k)
      for (const auto& v : Vertices(aperture.shapes.GetAt(k)->GetOutline()))
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
}

TEST(GerberAperture, BudgetStopsLargeMacros) {
  // 1000 circles of 61 points; a budget of 10000 stops inside the body.
  qeGbrMacroDef macro{"BIG", std::vector<std::string>(1000, "1,1,1,0,0")};
  std::vector<qeGbrMacroDef> macros{macro};
  // The whole macro would need 61000 points, so the limit is reached in the middle of its lines.
  qeGbrBudget budget(10000);
  qeGbrAperture aperture;
  qeGbrApertureParser(aperture, 1, &budget).ParseDefinition(&macros, Lines({"ADD10BIG"}));
  EXPECT_TRUE(budget.IsExhausted());
  // 10000 / 61 is 163 in whole circles, and one more is allowed for the circle that crosses the
  // limit.
  EXPECT_LE(aperture.shapes.GetCount(), 10000 / 61 + 1);
}
