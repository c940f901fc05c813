// Texts, teardrops, arrowheads and dimensions of Zuken boards.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "fonts/qeFontTextStroker.h"
#include "formats/zuken/qeZukenShapes.h"
#include "formats/zuken/qeZukenText.h"
#include "formats/zuken/qeZukenTokenizer.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "zuken_support.h"

using namespace qeLibrary;

namespace {

// One keyword text as a tree; Node() finds the first node of a name.
struct Tree {
  qeZukenTree tree;
  // The text is wrapped in one (pcf ...) node, so the root is that wrapper and the node under test
  // is its first child, which Dim relies on when it binds. A tokenizer failure is recorded with
  // EXPECT because ASSERT cannot return from a constructor; the test then runs on with whatever
  // tree there is.
  explicit Tree(const std::string& text) {
    qeZukenTokenizer t;
    EXPECT_TRUE(t.Tokenize("(pcf " + text + ")\n", QE_ZUKEN_PCF, tree, {}, nullptr));
  }
  qeZukenNode* Node(const char* name) { return tree.GetRoot()->FindDescendant(name); }
};

// The tolerance suits expected values typed with seven decimals, such as 7.0710678 for 10 times
// the cosine of 45 degrees. The label tells the calls apart, since a failure is reported at the
// line in this helper and not at the caller's.
void ExpectAt(const qePoint& p, double x, double y, const std::string& what) {
  EXPECT_NEAR(p.x, x, 1e-6) << what;
  EXPECT_NEAR(p.y, y, 1e-6) << what;
}

// Gives a polygon as one comparable string. A null polygon reads "none" while one without points
// reads "", so the two cases stay distinct in the expected values.
std::string Points(const qePolygon* polygon) {
  if (polygon == nullptr) return "none";
  std::string s;
  char buf[96];
  for (int32_t i = 0; i < polygon->GetCount(); ++i) {
    const qePoint& p = polygon->GetAt(i);
    // Adding 0.0 turns a negative zero into a plain one, which would otherwise print as -0.0000. A
    // radius appears only when it is not zero and is rounded to a whole number, so 0.5 prints as
    // r1. The temporary string behind c_str() lives until the snprintf call has finished.
    std::snprintf(buf, sizeof buf, "%s(%.4f %.4f%s)", i ? " " : "", p.x + 0.0, p.y + 0.0,
                  p.r != 0 ? (" r" + std::to_string(static_cast<int>(std::lround(p.r)))).c_str() : "");
    s += buf;
  }
  return s;
}

// Prints start and end in the order stored, so a comparison also checks the line's direction. A
// null line reads "none", which the tables use for a half that is not drawn.
std::string Line(const qeGfxLine* line) {
  if (line == nullptr) return "none";
  // Trigonometry leaves 1e-16 where the axis is meant.
  const auto v = [](double x) { return std::fabs(x) < 1e-9 ? 0.0 : x; };
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g %g)-(%g %g)", v(line->start.x), v(line->start.y), v(line->end.x), v(line->end.y));
  return buf;
}

}  // namespace

// ------------------------------------------------------------------ texts

TEST(ZukenText, WordsTranslate) {
  struct Flip {
    const char* word;
    double angle;
    bool mirror;
    double turned;
  };
  // The angle goes in and comes back changed. X mirrors and leaves the angle alone, fraction
  // included. Y mirrors and XY does not, but both add half a turn, drop the fraction and take out
  // whole turns: 45.5 + 180 = 225.5 becomes 225, and 270 + 180 = 450 becomes 90. A lower case or
  // empty word changes nothing.
  const Flip flips[] = {{"X", 45.5, true, 45.5},  {"Y", 45.5, true, 225},   {"Y", 270, true, 90},
                        {"XY", 45.5, false, 225}, {"x", 45.5, false, 45.5}, {"", 10, false, 10},
                        {"Y", -90, true, 90}};
  for (const Flip& f : flips) {
    double angle = f.angle;
    EXPECT_EQ(qeZukenFlipWord(f.word, angle), f.mirror) << f.word << " " << f.angle;
    EXPECT_DOUBLE_EQ(angle, f.turned) << f.word << " " << f.angle;
  }
  double huge = 1e300;  // whole turns go first: no out-of-range conversion
  qeZukenFlipWord("Y", huge);
  EXPECT_TRUE(std::isfinite(huge) && huge > -360 && huge < 360);

  struct Justify {
    const char* word;
    int32_t h, v;
  };
  // The first half of the word picks the vertical code (LO 64, CE 32, UP 16), the second the
  // horizontal one (L 1, C 2, R 4). A word that does not match as a whole gives the pair of LO_L:
  // UP_X yields 1 and 64, not the 16 its first half would suggest.
  const Justify justify[] = {{"LO_L", 1, 64}, {"LO_C", 2, 64}, {"LO_R", 4, 64}, {"CE_L", 1, 32},
                             {"CE_C", 2, 32}, {"CE_R", 4, 32}, {"UP_L", 1, 16}, {"UP_C", 2, 16},
                             {"UP_R", 4, 16}, {"up_r", 1, 64}, {"UP_X", 1, 64}, {"", 1, 64}};
  for (const Justify& j : justify) {
    // Both start at 0, a value no row expects, so a word for which the function wrote nothing
    // would fail the row.
    int32_t h = 0, v = 0;
    qeZukenJustifyWord(j.word, h, v);
    EXPECT_EQ(h, j.h) << j.word;
    EXPECT_EQ(v, j.v) << j.word;
  }
  // Even numbers give the underscored twin of the odd number before them. 7 and 8 repeat the fonts
  // of 3 and 4, and a number past 10 or an empty one falls back to zafont.
  const std::pair<const char*, const char*> fonts[] = {
      {"1", "zafont"},   {"2", "_zafont"}, {"3", "zafont0"},  {"7", "zafont0"}, {"4", "_zafont0"},
      {"8", "_zafont0"}, {"5", "sysfont"}, {"6", "_sysfont"}, {"9", "zvisula"}, {"10", "_zvisula"},
      {"11", "zafont"},  {"", "zafont"},   {"01", "zafont"}};
  for (const auto& [number, font] : fonts) EXPECT_STREQ(qeZukenFontName(number), font) << number;
}

TEST(ZukenText, FieldsAndPlacement) {
  // The stroke check below expects the text to have strokes as soon as it is read, so the stroker
  // is registered before the first read.
  qeRegisterFontTextStroker();
  Tree t(
      "(text (string R12) (font 7) (width 1.5) (height 2) (space 0.25) "
      "(vSpace 3) (strokeWidth 0.2) "
      "(textAngle 30) (justify CE_R) (flip X) (pt 12 5))");
  qePcbLabel label;
  ASSERT_TRUE(qeZukenReadPcbText(t.Node("text"), label, nullptr));
  EXPECT_STREQ(static_cast<const char*>(label), "R12");
  EXPECT_STREQ(static_cast<const char*>(label.fontName), "zafont0");
  EXPECT_DOUBLE_EQ(label.charWidth, 1.5);
  EXPECT_DOUBLE_EQ(label.charHeight, 2);
  EXPECT_DOUBLE_EQ(label.spacing, 0.25);
  // The node's vSpace ends up in extraLength, while its space goes to spacing.
  EXPECT_DOUBLE_EQ(label.extraLength, 3);
  EXPECT_DOUBLE_EQ(label.strokeWidth, 0.2);
  EXPECT_EQ(label.hJustify, 4);
  EXPECT_EQ(label.vJustify, 32);
  // The flip word X sets the mirror only; the angle checked below is still the 30 of textAngle.
  EXPECT_EQ(label.mirror, 1);
  EXPECT_EQ(label.angleMode, 3);
  EXPECT_EQ(label.visible, 3);
  ExpectAt(label.position, 12, 5, "as read");
  EXPECT_DOUBLE_EQ(label.angle, 30);
  EXPECT_GT(label.GetStrokes().GetCount(), 0);
  EXPECT_FALSE(label.GetBoundBox().IsEmpty());

  // An active placement brings the text into footprint terms; an inactive
  // one leaves it as read.
  stZukenPlacement placement{false, qePoint(10, 5), 90};
  qePcbLabel placed;
  ASSERT_TRUE(qeZukenReadPcbText(t.Node("text"), placed, &placement));
  // The placement's origin is taken off first, (12, 5) - (10, 5) = (2, 0), and the rest is turned
  // back by 90 degrees, giving (0, -2). The angle is reduced by the same turn, 30 - 90 = -60, and
  // is not brought into the range 0 to 360.
  ExpectAt(placed.position, 0, -2, "placed");
  EXPECT_DOUBLE_EQ(placed.angle, -60);
  placement.inactive = true;
  qePcbLabel kept;
  ASSERT_TRUE(qeZukenReadPcbText(t.Node("text"), kept, &placement));
  ExpectAt(kept.position, 12, 5, "inactive");
  EXPECT_DOUBLE_EQ(kept.angle, 30);

  // A text node without content and a null node are both refused, and the label keeps the values
  // it was constructed with, here the height of 1.27.
  Tree empty("(text)");
  qeGfxLabel untouched;
  EXPECT_FALSE(qeZukenReadText(empty.Node("text"), untouched));
  EXPECT_FALSE(qeZukenReadText(nullptr, untouched));
  EXPECT_DOUBLE_EQ(untouched.charHeight, 1.27);
}

TEST(ZukenText, FrameFollowsCharacterCountAndPen) {
  // The frame is the last four strokes: its width is 2P, its height 2Q.
  struct Case {
    const char* string;
    const char* flags;
    double p, q;
  };
  // P and Q are half sizes. Three characters of width 2 give a half width of 3.5, and a fourth
  // adds half a character, 1. The offset of 0.5 is added on each side, and textFrame alone also
  // adds half the fillWidth. ABC is thus 8 by 3 with reverse and 8.2 by 3.2 with textFrame.
  const Case cases[] = {
      {"ABC", "(reverse ON)", 3.5 + 0.5, 1 + 0.5},                 // off 0.5, no pen
      {"ABCD", "(reverse ON)", 4.5 + 0.5, 1 + 0.5},                //
      {"ABC", "(textFrame ON)", 3.5 + 0.5 + 0.1, 1 + 0.5 + 0.1},   // pen 0.2 / 2
      {"ABC", "(reverse ON) (textFrame ON)", 3.5 + 0.5, 1 + 0.5},  // reverse wins, once
  };
  for (const Case& c : cases) {
    Tree t(std::string("(text (string ") + c.string + ") (width 2) (height 2) (space 1) (textFrameOffset 0.5) " +
           "(fillWidth 0.2) " + c.flags + ")");
    qeGfxLabel label;
    ASSERT_TRUE(qeZukenReadText(t.Node("text"), label));
    const auto& strokes = label.GetStrokes();
    ASSERT_GE(strokes.GetCount(), 4);
    const int32_t n = strokes.GetCount();
    // The order and direction of the frame strokes matter here: the top one runs left to right and
    // the right one downwards, so both differences below come out positive.
    const qeStrokeSegment& top = strokes.GetAt(n - 4);
    const qeStrokeSegment& right = strokes.GetAt(n - 3);
    EXPECT_NEAR(top.x2 - top.x1, 2 * c.p, 1e-9) << c.string << c.flags;
    EXPECT_NEAR(right.y1 - right.y2, 2 * c.q, 1e-9) << c.string << c.flags;
    // This is the count with the frame. The same string read without frame flags must have exactly
    // four strokes fewer, which also shows that reverse and textFrame together draw one frame and
    // not two.
    const int32_t plain = n;
    Tree none(std::string("(text (string ") + c.string + ") (width 2) (height 2))");
    qeGfxLabel unframed;
    ASSERT_TRUE(qeZukenReadText(none.Node("text"), unframed));
    EXPECT_EQ(unframed.GetStrokes().GetCount() + 4, plain);
  }
}

// --------------------------------------------------------------- teardrops

namespace {

// The width of the vertex itself counts only as a fallback, when the fillet record's own width is
// 0.
stZukenPoint Vertex(double x, double y, double width = 1.0) {
  stZukenPoint p;
  p.point = qePoint(x, y);
  p.width = width;
  return p;
}

// The vertex keeps its default width of 1.0 here, apart from the width given to the fillet record.
stZukenPoint Filleted(double x, double y, const char* type, double filletWidth, double length, double width) {
  stZukenPoint p = Vertex(x, y);
  p.fillet = std::make_unique<stZukenFillet>();
  p.fillet->type = type;
  p.fillet->filletWidth = filletWidth;
  p.fillet->length = length;
  p.fillet->width = width;
  return p;
}

}  // namespace

TEST(ZukenFillet, StraightAndCurvedOutlines) {
  // Straight: L = 5, a = filletWidth - W/2 = 3 with W = 2; the tangent
  // points lie 3 from D and 4 from the tip.
  const stZukenPoint d = Filleted(0, 0, "STRAIGHT", 4, 5, 2);
  // The shape comes back as a raw pointer that the caller must delete, so each result goes
  // straight into a unique_ptr.
  std::unique_ptr<qeGfxShape> s(qeZukenFilletShape(d, Vertex(10, 0)));
  ASSERT_NE(s, nullptr);
  const qePolygon& o = *s->GetOutline();
  // Of the five points, index 2 is the tip and 1 and 3 are the tangent points on either side. With
  // a = 3 and L = 5 these form a right triangle of sides 3, 4 and 5, hence the two distances
  // below.
  ASSERT_EQ(o.GetCount(), 5);
  ExpectAt(o.GetAt(2), 5, 0, "tip");
  for (int i : {1, 3}) {
    EXPECT_NEAR(o.GetAt(i).GetDistance(qePoint(0, 0)), 3, 1e-9);
    EXPECT_NEAR(o.GetAt(i).GetDistance(qePoint(5, 0)), 4, 1e-9);
  }
  EXPECT_DOUBLE_EQ(s->width, 2);
  EXPECT_EQ(s->filled, 1);

  // Straight up: the tip exactly L above D; the record's width 0 takes the
  // vertex's (1.0).
  const stZukenPoint up = Filleted(1, 1, "", 1, 4, 0);
  s.reset(qeZukenFilletShape(up, Vertex(1, 9)));
  ASSERT_NE(s, nullptr);
  // Compared exactly, not within a tolerance: D at (1, 1) plus a length of 4 straight up must give
  // (1, 5) without any rounding residue from the direction.
  EXPECT_EQ(s->GetOutline()->GetAt(2).x, 1);
  EXPECT_EQ(s->GetOutline()->GetAt(2).y, 5);
  EXPECT_DOUBLE_EQ(s->width, 1.0);

  // Curved with a = 0: circles of radius W/2 about points W/2 beside the tip.
  const stZukenPoint curved = Filleted(0, 0, "CURVED", 1, 6, 2);
  s.reset(qeZukenFilletShape(curved, Vertex(0, -10)));
  ASSERT_NE(s, nullptr);
  // The curved form has two points more than the straight one, because a circle centre carrying
  // its radius goes in on each side of the tip. The tip therefore moves from index 2 to index 3.
  ASSERT_EQ(s->GetOutline()->GetCount(), 7);
  const qePoint& c1 = s->GetOutline()->GetAt(2);
  const qePoint& tip = s->GetOutline()->GetAt(3);
  ExpectAt(tip, 0, -6, "curved tip");
  EXPECT_NEAR(c1.GetDistance(tip), 1, 1e-9);
  EXPECT_DOUBLE_EQ(c1.r, 1);

  // The type is compared exactly: lower case is the straight form.
  const stZukenPoint lower = Filleted(0, 0, "curved", 4, 5, 2);
  s.reset(qeZukenFilletShape(lower, Vertex(10, 0)));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetOutline()->GetCount(), 5);
}

TEST(ZukenFillet, NoOutlineGivesNoTeardrop) {
  struct Case {
    const char* what;
    stZukenPoint d;
    stZukenPoint g;
  };
  // Each row leaves the outline without a solution: no direction from D to the next vertex, a
  // tangent circle of radius 3 that reaches past a tip only 2 away, no width at all, or no fillet
  // record on the vertex.
  Case cases[] = {
      {"same place", Filleted(2, 2, "", 4, 5, 2), Vertex(2, 2)},
      {"straight, shorter than a", Filleted(0, 0, "", 4, 2, 2), Vertex(10, 0)},  // a = 3 > L
      {"curved without width", Filleted(0, 0, "CURVED", 0, 5, 0), Vertex(10, 0)},
      {"no fillet", Vertex(0, 0), Vertex(10, 0)},
  };
  // Filleted leaves the vertex at width 1.0, which would step in for the record's 0. Both must be
  // 0 for the case to have no width.
  cases[2].d.width = 0;
  for (const Case& c : cases) {
    std::unique_ptr<qeGfxShape> s(qeZukenFilletShape(c.d, c.g));
    EXPECT_EQ(s, nullptr) << c.what;
  }
}

// ------------------------------------------------------------- arrowheads

namespace {

struct DimReader {
  qeTest::ZukenBoard b;
  // With the defaults, the barbs lie 2 from the tip and 30 degrees off the axis on either side: 2
  // cos 30 = 1.7321 along it and 2 sin 30 = 1 across. The expected coordinates of the arrow tests
  // rest on these numbers, so changing a default changes them all.
  DimReader(double arrowLength = 2, double arrowAngle = 30, double dot = 1) {
    stZukenDimensionParameters& p = b.reader->GetDimensionParametersForEdit();
    p.arrowLength = arrowLength;
    p.arrowAngle = arrowAngle;
    p.dotDiameter = dot;
    p.dimLineWidth = 0.1;
  }
  qePcbParserZKN& r() { return *b.reader; }
};

}  // namespace

TEST(ZukenArrow, ShapesAndAppendedHeads) {
  DimReader d;
  struct Case {
    const char* name;
    qePoint tip, axis;
    bool reversed;
    const char* made;
    const char* added;
  };
  // The two forms differ in where they start. A shape of its own begins and closes at a barb,
  // while an appended ARROW begins and ends at the tip, so that an outline can continue from
  // there. JIS_ARROW goes back through the tip instead of joining its barbs, and when appended it
  // stops at the tip. NONE gives a single point as a shape and adds nothing to an outline.
  // Reversing turns the barbs to the other side of the tip.
  const Case cases[] = {
      {"ARROW",
       {0, 0},
       {10, 0},
       false,
       "(1.7321 1.0000) (0.0000 0.0000) (1.7321 -1.0000) (1.7321 1.0000)",
       "(0.0000 0.0000) (1.7321 -1.0000) (1.7321 1.0000) (0.0000 0.0000)"},
      {"ARROW",
       {0, 0},
       {10, 0},
       true,
       "(-1.7321 -1.0000) (0.0000 0.0000) (-1.7321 1.0000) (-1.7321 -1.0000)",
       "(0.0000 0.0000) (-1.7321 1.0000) (-1.7321 -1.0000) (0.0000 0.0000)"},
      {"JIS_ARROW",
       {0, 0},
       {10, 0},
       false,
       "(1.7321 1.0000) (0.0000 0.0000) (1.7321 -1.0000) (0.0000 0.0000) "
       "(1.7321 1.0000)",
       "(1.7321 1.0000) (0.0000 0.0000) (1.7321 -1.0000) (0.0000 0.0000)"},
      {"BALL",
       {2, 3},
       {10, 0},
       false,
       "(2.5000 3.0000) (2.0000 3.0000 r1) (2.5000 3.0000)",
       "(2.5000 3.0000) (2.0000 3.0000 r1) (2.5000 3.0000)"},
      {"NONE", {4, 5}, {10, 0}, false, "(4.0000 5.0000)", ""},
  };
  for (const Case& c : cases) {
    qeGfxShape shape;
    EXPECT_TRUE(d.r().MakeArrowShape(c.tip, c.axis, qeString(c.name), &shape, c.reversed));
    std::string made = Points(shape.GetOutline());
    if (std::string(c.name) == "BALL") made = Points(shape.GetOutline());
    qePolygon outline;
    EXPECT_TRUE(d.r().AddArrowHead(c.tip, c.axis, qeString(c.name), &outline, c.reversed));
    if (std::string(c.name) != "BALL") {
      EXPECT_EQ(made, c.made) << c.name << c.reversed;
      EXPECT_EQ(Points(&outline), c.added) << c.name << c.reversed;
    } else {
      // The ball's centre carries radius 0.5: compare it apart.
      EXPECT_EQ(shape.GetOutline()->GetCount(), 3);
      EXPECT_DOUBLE_EQ(shape.GetOutline()->GetAt(1).r, 0.5);
      ExpectAt(shape.GetOutline()->GetAt(0), 2.5, 3, "ball start");
      EXPECT_EQ(outline.GetCount(), 3);
    }
  }
  qeGfxShape untouched;
  // Shape names are matched exactly, so the lower case name leaves the shape without an outline.
  d.r().MakeArrowShape(qePoint(0, 0), qePoint(1, 0), qeString("arrow"), &untouched, false);
  EXPECT_EQ(untouched.GetOutline(), nullptr);

  // An arrow angle of 0 puts both barbs on the axis.
  DimReader flat(2, 0);
  qeGfxShape line;
  flat.r().MakeArrowShape(qePoint(0, 0), qePoint(10, 0), qeString("ARROW"), &line, false);
  EXPECT_EQ(Points(line.GetOutline()), "(2.0000 0.0000) (0.0000 0.0000) (2.0000 0.0000) (2.0000 0.0000)");
}

// ------------------------------------------------------------- dimensions

namespace {

// The assist point comes first in the arguments but last in the text. An empty shape leaves out
// the arrowShape node altogether, and extra is placed inside the terminal's own brackets, which is
// where assistOmit has to stand.
std::string Terminal(const char* name, double ax, double ay, double px, double py, const char* shape = "ARROW",
                     double length = 0, const char* extra = "") {
  // A longer node would be cut off by snprintf and lose its closing brackets, so extra has to stay
  // short.
  char buf[320];
  const std::string arrow = *shape != 0 ? std::string(" (arrowShape ") + shape + ")" : std::string();
  std::snprintf(buf, sizeof buf,
                "(%s%s (arrowLineLength %g) (arrowPoint (pt %g %g)) "
                "(assistPoint (pt %g %g))%s)",
                name, arrow.c_str(), length, px, py, ax, ay, extra);
  return buf;
}

// Binds one dimension node with a reader of its own. The result is kept in ok and not asserted,
// because several tests expect a refusal.
struct Dim {
  DimReader d;
  Tree tree;
  qePcbDim dim;
  bool ok;
  explicit Dim(const std::string& node, double assistOffset = 0, double arrowOffset = 0) : tree(node), ok(false) {
    // The offsets are set before binding, since BindDimension works out the extension lines from
    // them. They default to 0, so tests without extension lines can ignore them.
    d.r().GetDimensionParametersForEdit().dimAssistOffset = assistOffset;
    d.r().GetDimensionParametersForEdit().arrowOffset = arrowOffset;
    ok = d.r().BindDimension(tree.tree.GetRoot()->GetFirstChild(), &dim);
  }
};

}  // namespace

TEST(ZukenDimension, LinearTermOffsetTable) {
  struct Case {
    const char* head;
    const char* first;
    const char* second;
  };
  // The arrow points are 0 and 10, so each half starts at the middle, 5. A positive termOffset
  // shortens the first half (2 ends it at 2) and a negative one the second (-2 ends it at 8). Past
  // the middle that half vanishes and the other starts at the offset: 7, or 10 - 7 = 3. OUTSIDE
  // runs each half beyond its arrow point by its arrowLineLength, to -2 and 13, and lineOmit keeps
  // only those outer pieces.
  const Case cases[] = {
      {"(termOffset 0)", "(5 0)-(0 0)", "(5 0)-(10 0)"},
      {"(termOffset 2)", "(5 0)-(2 0)", "(5 0)-(10 0)"},
      {"(termOffset 7)", "none", "(7 0)-(10 0)"},
      {"(termOffset -2)", "(5 0)-(0 0)", "(5 0)-(8 0)"},
      {"(termOffset -7)", "(3 0)-(0 0)", "none"},
      {"(arrowDir OUTSIDE)", "(5 0)-(-2 0)", "(5 0)-(13 0)"},
      {"(arrowDir OUTSIDE) (lineOmit ON)", "(0 0)-(-2 0)", "(10 0)-(13 0)"},
      {"(arrowDir outside)", "(5 0)-(0 0)", "(5 0)-(10 0)"},  // only the exact word puts arrows outside
  };
  for (const Case& c : cases) {
    Dim d(std::string("(linearDimension ") + c.head + Terminal("beginPoint", 0, -5, 0, 0, "ARROW", 2) +
          Terminal("endPoint", 10, -5, 10, 0, "ARROW", 3) + ")");
    ASSERT_TRUE(d.ok) << c.head;
    EXPECT_EQ(Line(d.dim.GetFirstDimensionLine()), c.first) << c.head;
    EXPECT_EQ(Line(d.dim.GetSecondDimensionLine()), c.second) << c.head;
    // The measured points stay at the arrow points whatever the offset does to the lines, and both
    // arrows exist even when one half is not drawn.
    ExpectAt(*d.dim.GetFirstPoint(), 0, 0, "first point");
    ExpectAt(*d.dim.GetSecondPoint(), 10, 0, "second point");
    ASSERT_NE(d.dim.GetFirstArrow(), nullptr);
    ASSERT_NE(d.dim.GetSecondArrow(), nullptr);
  }
  // Without both terminals a linear dimension is refused.
  Dim missing("(linearDimension " + Terminal("beginPoint", 0, -5, 0, 0) + ")");
  EXPECT_FALSE(missing.ok);
}

TEST(ZukenDimension, ExtensionLinesStartOffTheObjectAndRunPastTheArrow) {
  // The last two arguments are the gap at the object and the run past the arrow. The first line
  // therefore goes from 0 + 1 to 10 + 2, and the second is left out by its assistOmit.
  Dim d("(linearDimension " + Terminal("beginPoint", 0, 0, 0, 10) +
            Terminal("endPoint", 10, 0, 10, 10, "ARROW", 0, " (assistOmit ON)") + ")",
        1, 2);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(Line(d.dim.GetFirstExtensionLine()), "(0 1)-(0 12)");
  EXPECT_EQ(d.dim.GetSecondExtensionLine(), nullptr);
  EXPECT_DOUBLE_EQ(d.dim.GetFirstDimensionLine()->width, 0.1);
}

TEST(ZukenDimension, AngleDimensionWorkedExample) {
  // The line through each assist point and its arrow point are the two axes, which cross at (0,
  // 0). The arc thus has radius 10 and runs clockwise from 90 degrees to 0, with its middle at 45
  // degrees.
  const std::string terminals =
      Terminal("beginPoint", 0, 5, 0, 10, "ARROW", 2) + Terminal("endPoint", 5, 0, 10, 0, "ARROW", 2);
  {
    Dim d("(angleDimension " + terminals + ")");
    ASSERT_TRUE(d.ok);
    ExpectAt(*d.dim.GetFirstPoint(), 0, 10, "PB");
    ExpectAt(*d.dim.GetSecondPoint(), 10, 0, "PE");
    // The arc is part of the arrow outlines, so the dimension lines shrink to the arrow points but
    // are still there.
    EXPECT_EQ(Line(d.dim.GetFirstDimensionLine()), "(0 10)-(0 10)");
    EXPECT_EQ(Line(d.dim.GetSecondDimensionLine()), "(10 0)-(10 0)");
    // Inside: head at PB, then the arc to the middle through the centre
    // vertex (0, 0) of radius -10 (clockwise).
    const qePolygon* o1 = d.dim.GetFirstArrow()->GetOutline();
    ASSERT_NE(o1, nullptr);
    // Four points for the closed head, then three for the arc, whose centre is at index 5 and
    // whose end is at index 6.
    ASSERT_EQ(o1->GetCount(), 7);
    ExpectAt(o1->GetAt(0), 0, 10, "head tip");
    ExpectAt(o1->GetAt(5), 0, 0, "centre");
    EXPECT_DOUBLE_EQ(o1->GetAt(5).r, -10);
    ExpectAt(o1->GetAt(6), 7.0710678, 7.0710678, "middle");
    // The barbs point along the axis towards (10000, 10): away from the arc.
    EXPECT_GT(o1->GetAt(1).x, 1.5);
    const qePolygon* o2 = d.dim.GetSecondArrow()->GetOutline();
    ASSERT_NE(o2, nullptr);
    // The second outline is built the other way round, arc first and head last, so its barb is
    // found at index 4.
    ExpectAt(o2->GetAt(0), 7.0710678, 7.0710678, "middle again");
    EXPECT_GT(o2->GetAt(4).y, 1.5);  // barb towards (10, 10000)
  }
  {
    Dim d("(angleDimension (arrowDir OUTSIDE) " + terminals + ")");
    ASSERT_TRUE(d.ok);
    const qePolygon* o1 = d.dim.GetFirstArrow()->GetOutline();
    const qePolygon* o2 = d.dim.GetSecondArrow()->GetOutline();
    // Outside, the arrowLineLength is measured along the circle: 2 / 10 = 0.2 radians beyond each
    // arrow point. QB is (-10 sin 0.2, 10 cos 0.2) and opens the first outline; QE is its
    // counterpart below the horizontal axis and closes the second.
    ExpectAt(o1->GetAt(0), -1.9866933, 9.8006658, "QB");
    ExpectAt(o2->GetAt(o2->GetCount() - 1), 9.8006658, -1.9866933, "QE");
  }
  {
    // Swapped terminals: 270 degrees, the middle opposite.
    Dim d("(angleDimension " + Terminal("beginPoint", 5, 0, 10, 0, "ARROW") +
          Terminal("endPoint", 0, 5, 0, 10, "ARROW") + ")");
    ASSERT_TRUE(d.ok);
    const qePolygon* o1 = d.dim.GetFirstArrow()->GetOutline();
    // The direction stays clockwise, so from 0 degrees half of 270 leads to -135 degrees, where
    // both coordinates are -7.0710678.
    ExpectAt(o1->GetAt(o1->GetCount() - 1), -7.0710678, -7.0710678, "middle of 270");
  }
  {
    // No arrow shape at the begin: that half of the arc is not drawn.
    Dim d("(angleDimension " + Terminal("beginPoint", 0, 5, 0, 10, "") + Terminal("endPoint", 5, 0, 10, 0, "ARROW") +
          ")");
    ASSERT_TRUE(d.ok);
    // The arrow object itself is still made and only its outline is null, so code using it must
    // check the outline as well.
    EXPECT_EQ(d.dim.GetFirstArrow()->GetOutline(), nullptr);
    EXPECT_NE(d.dim.GetSecondArrow()->GetOutline(), nullptr);
    EXPECT_NE(d.dim.GetFirstDimensionLine(), nullptr);
  }
  // Unlike a linear dimension, an angle dimension that has a text is accepted with one terminal
  // missing, and then has no points.
  Dim alone("(angleDimension (text (str (string 90))) " + Terminal("beginPoint", 0, 5, 0, 10) + ")");
  ASSERT_TRUE(alone.ok);  // the label alone
  ASSERT_NE(alone.dim.GetText(), nullptr);
  EXPECT_EQ(alone.dim.GetFirstPoint(), nullptr);
}

TEST(ZukenDimension, RadiusDiameterAndOtherNames) {
  {
    Dim d(
        "(radiusDimension (centerPoint (arrowShape ARROW) (arrowPoint (pt 0 "
        "0))) "
        "(arcPoint (arrowShape ARROW) (arrowPoint (pt 10 0))))");
    ASSERT_TRUE(d.ok);
    ExpectAt(*d.dim.GetFirstPoint(), 0, 0, "centre");
    ExpectAt(*d.dim.GetSecondPoint(), 10, 0, "arc point");
    EXPECT_EQ(Line(d.dim.GetFirstDimensionLine()), "(0 0)-(10 0)");
    ASSERT_NE(d.dim.GetFirstArrow(), nullptr);
    // The head sits at the arc point with its barbs back towards the centre, 10 - 1.7321 = 8.2679,
    // yet it is stored as the first arrow; the second stays null.
    EXPECT_EQ(Points(d.dim.GetFirstArrow()->GetOutline()),
              "(8.2679 -1.0000) (10.0000 0.0000) (8.2679 1.0000) (8.2679 -1.0000)");
    EXPECT_EQ(d.dim.GetSecondArrow(), nullptr);
  }
  {
    Dim d(
        "(radiusDimension (centerPoint (arrowPoint (pt 0 0))) (arcPoint "
        "(arrowShape ARROW) (arrowPoint (pt 10 0))))");
    ASSERT_TRUE(d.ok);
    // The arc point names ARROW here but the centre names no shape, and no head is made: whether
    // one is drawn at the arc point depends on the centre's terminal.
    EXPECT_EQ(d.dim.GetFirstArrow(), nullptr);
  }
  {
    Dim d(
        "(radiusDimension (centerPoint (arrowShape ARROW) (arrowPoint (pt 0 "
        "0))))");
    EXPECT_FALSE(d.ok);  // no arc point: nothing to measure
  }
  {
    Dim d(
        "(diameterDimension (arrowDir OUTSIDE) (beginPoint (arrowShape "
        "ARROW) (arrowLineLength 2) "
        "(arrowPoint (pt 0 0))) (endPoint (arrowShape BALL) (arrowLineLength "
        "3) (arrowPoint (pt 10 0))))");
    ASSERT_TRUE(d.ok);
    // The halves are laid out as in the linear case, from the middle to 0 - 2 and 10 + 3. These
    // terminals have no assist points, so there are no extension lines.
    EXPECT_EQ(Line(d.dim.GetFirstDimensionLine()), "(5 0)-(-2 0)");
    EXPECT_EQ(Line(d.dim.GetSecondDimensionLine()), "(5 0)-(13 0)");
    EXPECT_EQ(d.dim.GetFirstExtensionLine(), nullptr);
  }
  {
    Dim d("(diameterDimension (beginPoint (arrowPoint (pt 0 0))))");
    EXPECT_FALSE(d.ok);
  }
  // Both terminals are present, so it is the name that gets this node refused.
  Dim other("(leaderDimension (beginPoint) (endPoint))");
  EXPECT_FALSE(other.ok);
}

TEST(ZukenDimension, DisplayFlagAndTexts) {
  struct Display {
    const char* node;
    bool hidden;
  };
  // A missing display node or one without a word counts as shown. Once there is a word only ON
  // shows the dimension, and an unknown one hides it. Bit 8 of the flags means hidden.
  const Display displays[] = {{"", false},
                              {"(display)", false},
                              {"(display ON)", false},
                              {"(display OFF)", true},
                              {"(display FALSE)", true},
                              {"(display maybe)", true}};
  for (const Display& c : displays) {
    // Empty terminals are enough for a radius dimension to be accepted, which keeps these rows
    // down to the node they test.
    Dim d(std::string("(radiusDimension ") + c.node + " (centerPoint) (arcPoint))");
    ASSERT_TRUE(d.ok) << c.node;
    EXPECT_EQ((d.dim.GetFlags() & 8) != 0, c.hidden) << c.node;
  }
  struct Text {
    const char* node;
    const char* label;  // null: no label
  };
  // The label joins str, postStr and toleStr in that order with nothing between them, and a
  // missing part is skipped. A text with none of the three gives no label at all, not an empty
  // one.
  const Text texts[] = {
      {"(text (str (string 12.5)) (postStr (string mm)))", "12.5mm"},
      {"(text (postStr (string mm) (height 3)))", "mm"},
      {"(text (str (string 1)) (postStr (string 2)) (toleStr (string +-0.1)))", "12+-0.1"},
      {"(text (other))", nullptr},
      {"", nullptr},
  };
  for (const Text& c : texts) {
    Dim d(std::string("(radiusDimension ") + c.node + " (centerPoint) (arcPoint))");
    ASSERT_TRUE(d.ok) << c.node;
    if (c.label == nullptr) {
      EXPECT_EQ(d.dim.GetText(), nullptr) << c.node;
    } else {
      ASSERT_NE(d.dim.GetText(), nullptr) << c.node;
      EXPECT_STREQ(static_cast<const char*>(*d.dim.GetText()), c.label);
    }
  }
  Dim attrs(
      "(radiusDimension (text (postStr (string mm) (height 3))) "
      "(centerPoint) (arcPoint))");
  EXPECT_DOUBLE_EQ(attrs.dim.GetText()->charHeight,
                   3);  // attributes from the part that exists

  Dim leader(
      "(radiusDimension (leaderText (str (string A)) (arrow (arrowPoint "
      "(pt 0 0))) (endPoint (pt 5 5))) "
      "(centerPoint) (arcPoint))");
  EXPECT_EQ(Line(leader.dim.GetLeader()), "(0 0)-(5 5)");
  // Without an arrow point the leader starts at (0, 0).
  Dim bare(
      "(radiusDimension (leaderText (str (string A)) (endPoint (pt 5 5))) "
      "(centerPoint) (arcPoint))");
  EXPECT_EQ(Line(bare.dim.GetLeader()), "(0 0)-(5 5)");
}
