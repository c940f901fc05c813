// Dimensions of Zuken boards: the four kinds, their arrowheads, terminals
// and texts. A dimension is taken as drawn: its points and its text come
// from the file, only the lines, arcs and arrowheads between them are
// derived here.
#include <cmath>
#include <memory>

#include "formats/zuken/qePcbParserZKN.h"
#include "formats/zuken/qeZukenNumber.h"
#include "formats/zuken/qeZukenText.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "model/qePcbDim.h"

namespace qeLibrary {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// A bit in the dimension's flags, set for a dimension that is not to be shown.
constexpr uint32_t kNotDisplayed = 8;

// Angles in this code are in degrees; the conversion to radians is done here and in Sin.
double Cos(double degrees) { return std::cos(degrees * kPi / 180.0); }
double Sin(double degrees) { return std::sin(degrees * kPi / 180.0); }

// The view does not own its text. The calls here use it within the same statement or on a named
// string, since a view of a temporary must not be kept.
std::string_view View(const qeString& text) { return std::string_view(static_cast<const char*>(text)); }

// What a terminal of a dimension says (the assist point: angle and linear
// dimensions only).
struct stTerminal {
  // Empty when the file names no shape, which callers take as no arrowhead.
  qeString shape;
  // How far the line runs on past the arrow point when the arrows stand outside.
  double lineLength = 0;
  qePoint arrow;
  // The point on the measured object where the extension line sets out.
  qePoint assist;
  bool assistOmit = false;
};

// The arrow point, its shape and the line length; radius and diameter
// terminals have no more.
void ReadArrowTerminal(qeZukenNode* node, stTerminal& t) {
  qePcbParserZKN::ReadDimensionTerminal(node, t.shape, t.lineLength, &t.arrow);
}

void ReadFullTerminal(qeZukenNode* node, stTerminal& t) {
  ReadArrowTerminal(node, t);
  if (qeZukenNode* assist = node->Find("assistPoint"); assist != nullptr) qePcbParserZKN::ReadPoint(assist, t.assist);
  t.assistOmit = qePcbParserZKN::IsFlagOn(View(qePcbParserZKN::GetKeywordValue(node, "assistOmit", 0)));
}

// The first direct children of the two names, in file order.
void FindTerminals(qeZukenNode* node, const char* first, const char* second, qeZukenNode*& a, qeZukenNode*& b) {
  a = b = nullptr;
  for (qeZukenNode* c = node->GetFirstChild(); c != nullptr && (a == nullptr || b == nullptr);
       c = c->GetNextSibling()) {
    if (a == nullptr && c->IsNamed(first))
      a = c;
    else if (b == nullptr && c->IsNamed(second))
      b = c;
  }
}

// Both terminals, each read whole (full) or only up to its arrow; false,
// with nothing read, when either is missing.
bool ReadTerminals(qeZukenNode* node, const char* first, const char* second, bool full, stTerminal& a, stTerminal& b) {
  // Both nodes are looked up before either is read, so a failure leaves a and b as the caller
  // passed them.
  qeZukenNode *aNode, *bNode;
  FindTerminals(node, first, second, aNode, bNode);
  if (aNode == nullptr || bNode == nullptr) return false;
  void (*read)(qeZukenNode*, stTerminal&) = full ? ReadFullTerminal : ReadArrowTerminal;
  read(aNode, a);
  read(bNode, b);
  return true;
}

// In an outline a point with a non-zero r is the centre of an arc, as in the BALL shape. Setting z
// and r to zero keeps a value carried by the input from bending a straight stretch.
qePoint Plain(const qePoint& p) { return qePoint(p.x, p.y, 0, 0); }

}  // namespace

// ------------------------------------------------------------ arrowheads

bool qePcbParserZKN::MakeArrowShape(const qePoint& tip, const qePoint& axis, const qeString& name, qeGfxShape* shape,
                                    bool reversed) const {
  // Each path returns true. A null shape is ignored, and a name other than the four below leaves
  // the shape without an outline.
  if (shape == nullptr) return true;
  const std::string_view word = View(name);
  if (word != "NONE" && word != "BALL" && word != "ARROW" && word != "JIS_ARROW") return true;
  auto outline = std::make_unique<qePolygon>();
  if (word == "NONE") {
    // NONE still gets an outline, made of the tip alone.
    outline->AddPoint(Plain(tip), true);
  } else if (word == "BALL") {
    // A full circle is written as start, centre with radius, and the start again. With a dot
    // diameter of 4 and the tip at (10,10) that is (12,10), centre (10,10) with r 2, (12,10).
    const double r = m_dimension.dotDiameter / 2;
    outline->AddPoint(qePoint(tip.x + r, tip.y, 0, 0), true);
    outline->AddPoint(qePoint(tip.x, tip.y, 0, r), true);
    outline->AddPoint(qePoint(tip.x + r, tip.y, 0, 0), true);
  } else {
    // The wings open from the tip towards axis, or away from it when reversed. With the tip at
    // (0,0), axis at (10,0), length 2 and angle 30, they end at (1.73,1) and (1.73,-1); reversed,
    // at x -1.73.
    const double theta = qeZukenDirection(tip, axis) + (reversed ? 180.0 : 0.0);
    const double L = m_dimension.arrowLength, alpha = m_dimension.arrowAngle;
    const qePoint b1(tip.x + L * Cos(theta + alpha), tip.y + L * Sin(theta + alpha), 0, 0);
    const qePoint b2(tip.x + L * Cos(theta - alpha), tip.y + L * Sin(theta - alpha), 0, 0);
    const qePoint t(tip.x, tip.y, tip.z, tip.r);
    // ARROW is a closed triangle. JIS_ARROW goes back through the tip instead, so it is two
    // strokes with no base line.
    if (word == "ARROW")
      for (const qePoint& p : {b1, t, b2, b1}) outline->AddPoint(p, true);
    else
      for (const qePoint& p : {b1, t, b2, t, b1}) outline->AddPoint(p, true);
  }
  shape->SetOutline(outline.release());
  shape->filled = 1;
  return true;
}

bool qePcbParserZKN::AddArrowHead(const qePoint& tip, const qePoint& axis, const qeString& name, qePolygon* outline,
                                  bool reversed) const {
  // Appends the head to an outline that is still being built, for the angle dimension, where head
  // and arc share one polygon. Names other than BALL, ARROW and JIS_ARROW add nothing, and the
  // result is true in each case.
  if (outline == nullptr) return true;
  const std::string_view word = View(name);
  if (word == "BALL") {
    const double r = m_dimension.dotDiameter / 2;
    outline->AddPoint(qePoint(tip.x + r, tip.y, 0, 0), true);
    outline->AddPoint(qePoint(tip.x, tip.y, 0, r), true);
    outline->AddPoint(qePoint(tip.x + r, tip.y, 0, 0), true);
    return true;
  }
  if (word != "ARROW" && word != "JIS_ARROW") return true;
  const double theta = qeZukenDirection(tip, axis) + (reversed ? 180.0 : 0.0);
  const double L = m_dimension.arrowLength, alpha = m_dimension.arrowAngle;
  const qePoint b1(tip.x + L * Cos(theta + alpha), tip.y + L * Sin(theta + alpha), 0, 0);
  const qePoint b2(tip.x + L * Cos(theta - alpha), tip.y + L * Sin(theta - alpha), 0, 0);
  const qePoint t(tip.x, tip.y, tip.z, tip.r);
  // Unlike in MakeArrowShape, both orders end at the tip, so an arc added next continues from
  // there.
  if (word == "ARROW")
    for (const qePoint& p : {t, b2, b1, t}) outline->AddPoint(p, true);
  else
    for (const qePoint& p : {b1, t, b2, t}) outline->AddPoint(p, true);
  return true;
}

// The arrow point is written only when the terminal has one; otherwise the caller's value stands.
// The result is true even for a terminal that lacks all of this.
bool qePcbParserZKN::ReadDimensionTerminal(qeZukenNode* terminal, qeString& shapeName, double& lineLength,
                                           qePoint* arrowPoint) {
  shapeName = GetKeywordValue(terminal, "arrowShape", 0);
  lineLength = qeZukenToLength(View(GetKeywordValue(terminal, "arrowLineLength", 0)));
  if (terminal != nullptr && arrowPoint != nullptr)
    if (qeZukenNode* point = terminal->Find("arrowPoint"); point != nullptr) ReadPoint(point, *arrowPoint);
  return true;
}

// False means that there is no usable text, and then neither a label nor a leader is set. A plain
// text is preferred to a leaderText, which also brings a line.
bool qePcbParserZKN::BindDimensionText(qeZukenNode* node, qePcbDim* dimension, qeGfxLabel* label) {
  if (node == nullptr || label == nullptr) return false;
  bool leader = false;
  qeZukenNode* text = node->FindChild("text");
  if (text == nullptr) {
    text = node->FindChild("leaderText");
    leader = text != nullptr;
  }
  if (text == nullptr) return false;
  qeZukenNode* parts[3] = {text->Find("str"), text->Find("postStr"), text->Find("toleStr")};
  qeZukenNode* first = nullptr;
  for (qeZukenNode* part : parts)
    if (first == nullptr) first = part;
  if (first == nullptr) return false;
  // The first part present supplies the label's properties, and the strings of all three parts are
  // then joined. For example 12.5, mm and +0.1 give 12.5mm+0.1.
  qeZukenReadText(first, *label);
  std::string joined;
  for (qeZukenNode* part : parts) {
    const qeZukenNode* string = part != nullptr ? part->Find("string") : nullptr;
    if (string != nullptr) joined += string->GetValueView(0);
  }
  // The cast assigns just the label's string part and leaves what was read above. It has to follow
  // the read, and the strokes are then built for the joined text.
  static_cast<qeString&>(*label) = qeString(joined.c_str());
  label->BuildStrokes(nullptr);

  if (leader && dimension != nullptr) {
    // The leader runs from the arrow point to the end point of the leader text. The dimension
    // takes the line over, so without a dimension none is made.
    qePoint start, end;
    if (qeZukenNode* arrow = text->Find("arrow"); arrow != nullptr)
      if (qeZukenNode* point = arrow->Find("arrowPoint"); point != nullptr) ReadPoint(point, start);
    if (qeZukenNode* point = text->Find("endPoint"); point != nullptr) ReadPoint(point, end);
    auto* line = new qeGfxLine();
    line->start = start;
    line->end = end;
    line->width = m_dimension.dimLineWidth;
    dimension->SetLeader(line);
  }
  return true;
}

// ------------------------------------------------------------ dimensions

bool qePcbParserZKN::BindDimension(qeZukenNode* node, qePcbDim* dimension) {
  // Picks the reader by node name; another name gives false. The kinds differ on missing
  // terminals: an angle dimension is accepted with its label alone, the other three are rejected.
  if (node == nullptr || dimension == nullptr) return false;
  if (node->IsNamed("angleDimension")) return BindAngleDimension(node, dimension);
  if (node->IsNamed("linearDimension")) return BindLinearDimension(node, dimension);
  if (node->IsNamed("radiusDimension")) return BindRadiusDimension(node, dimension);
  if (node->IsNamed("diameterDimension")) return BindDiameterDimension(node, dimension);
  return false;
}

namespace {

struct stHead {
  // Set when the arrowheads stand beyond the two points and point inwards.
  bool outside = false;
  // Leaves out the line between the points. It has an effect only together with outside.
  bool lineOmit = false;
};

// The caller owns the new line and passes it to a setter of the dimension.
qeGfxLine* NewLine(const qePoint& a, const qePoint& b, double width) {
  auto* line = new qeGfxLine();
  line->start = a;
  line->end = b;
  line->width = width;
  return line;
}

}  // namespace

// The head every kind shares: the arrow side, the line omission, the
// display flag and the label.
static stHead ReadHead(qePcbParserZKN& reader, qeZukenNode* node, qePcbDim* dimension) {
  // Runs first in all four kinds, before the terminals are looked at, so label and flags are set
  // even if the dimension is then rejected.
  stHead head;
  head.outside = View(qePcbParserZKN::GetKeywordValue(node, "arrowDir", 0)) == "OUTSIDE";
  head.lineOmit = qePcbParserZKN::IsFlagOn(View(qePcbParserZKN::GetKeywordValue(node, "lineOmit", 0)));
  const qeString display = qePcbParserZKN::GetKeywordValue(node, "display", 0);
  // A missing display keyword means shown.
  const bool shown = display.IsEmpty() || qePcbParserZKN::IsFlagOn(View(display));
  // Changes the one bit and keeps the other flags.
  dimension->SetFlags(shown ? dimension->GetFlags() & ~kNotDisplayed : dimension->GetFlags() | kNotDisplayed);
  auto label = std::make_unique<qeGfxLabel>();
  // The label is handed over only if a text was read; otherwise the unique_ptr frees it.
  if (reader.BindDimensionText(node, dimension, label.get())) {
    dimension->SetText(label.release());
    dimension->XUpdateBoundBox();
  }
  return head;
}

namespace {

// The extension line from the measured object's point towards the arrow
// point, starting a gap off the object and running on past the arrow.
qeGfxLine* ExtensionLine(const stTerminal& t, const stZukenDimensionParameters& p) {
  // Null stands for no line, and callers pass it on to the setter as it is.
  if (t.assistOmit) return nullptr;
  const double length = qeZukenDistance(t.assist, t.arrow);
  // With the object at (0,0), the arrow at (0,10), an assist offset of 1 and an arrow offset of 2,
  // the line runs from (0,1) to (0,12).
  return NewLine(qeZukenPointTowards(t.assist, t.arrow, p.dimAssistOffset),
                 qeZukenPointTowards(t.assist, t.arrow, length + p.arrowOffset), p.dimLineWidth);
}

}  // namespace

namespace {

qePoint Middle(const qePoint& a, const qePoint& b) { return qePoint((a.x + b.x) / 2, (a.y + b.y) / 2, 0, 0); }

// What the linear and diameter kinds share: both points, an arrowhead at
// each end that names a shape, and with the arrows outside the two lines
// running out past them by their arrow line lengths, from the middle or,
// with lineOmit, from the arrow points.
void TwoEndedDimension(const qePcbParserZKN& reader, qePcbDim* dimension, const stTerminal& b, const stTerminal& e,
                       const stHead& head, double width) {
  // Plain copies, since these points go on into outlines and lines where a stray r would count.
  const qePoint PB = Plain(b.arrow), PE = Plain(e.arrow), M = Middle(PB, PE);
  dimension->SetFirstPoint(new qePoint(PB));
  dimension->SetSecondPoint(new qePoint(PE));
  // Each head faces the other end: its wings open towards the opposite point, or away from it with
  // the arrows outside.
  if (!b.shape.IsEmpty()) {
    auto* arrow = new qeGfxShape();
    reader.MakeArrowShape(PB, PE, b.shape, arrow, head.outside);
    dimension->SetFirstArrow(arrow);
  }
  if (!e.shape.IsEmpty()) {
    auto* arrow = new qeGfxShape();
    reader.MakeArrowShape(PE, PB, e.shape, arrow, head.outside);
    dimension->SetSecondArrow(arrow);
  }
  // With the arrows inside, the dimension lines are left to the caller, because the linear kind
  // has an offset to apply and the diameter kind has not.
  if (!head.outside) return;
  // Each outer end lies on the line through both points, beyond its own arrow. With points (0,0)
  // and (10,0) and a begin length of 3, QB is (-3,0); the first line runs to it from (5,0), or
  // from (0,0) with lineOmit.
  const qePoint QB = Plain(qeZukenPointAtAngle(PB, b.lineLength, qeZukenDirection(PE, PB)));
  const qePoint QE = Plain(qeZukenPointAtAngle(PE, e.lineLength, qeZukenDirection(PB, PE)));
  dimension->SetFirstDimensionLine(NewLine(head.lineOmit ? PB : M, QB, width));
  dimension->SetSecondDimensionLine(NewLine(head.lineOmit ? PE : M, QE, width));
}

}  // namespace

// The arc is not stored as a dimension line: each half goes into the outline of the arrow at its
// end, together with that arrowhead. The steps are to find the vertex and radius from the two
// extension lines, then the middle of the arc, then to string arcs and heads together.
bool qePcbParserZKN::BindAngleDimension(qeZukenNode* node, qePcbDim* dimension) {
  const stHead head = ReadHead(*this, node, dimension);
  stTerminal b, e;
  if (!ReadTerminals(node, "beginPoint", "endPoint", true, b, e)) return true;  // the label alone
  const stZukenDimensionParameters& p = m_dimension;
  const qePoint PB = Plain(b.arrow), PE = Plain(e.arrow);
  dimension->SetFirstPoint(new qePoint(PB));
  dimension->SetSecondPoint(new qePoint(PE));
  dimension->SetFirstExtensionLine(ExtensionLine(b, p));
  dimension->SetSecondExtensionLine(ExtensionLine(e, p));

  // Each direction points outwards along an extension line, from the object to the arrow point.
  // The sweep goes from begin to end in falling angle: 90 and 0 give 90, while 10 and 350 give
  // -340 and then 20.
  const double thetaB = qeZukenDirection(b.assist, PB), thetaE = qeZukenDirection(e.assist, PE);
  double sweep = thetaB - thetaE;
  while (sweep < 0) sweep += 360;
  while (sweep > 360) sweep -= 360;
  // Both arrow points lie at the same distance t from the vertex, so going back by t from either
  // must meet: PB.x + t*cB = PE.x + t*cE. For PB (0,5) at 90 and PE (5,0) at 0, cB is 0 and cE is
  // -1, so t is 5 and V is (0,0).
  const double cB = Cos(thetaB - 180), sB = Sin(thetaB - 180), cE = Cos(thetaE - 180);
  const double t = cB == cE ? 0.0 : (PE.x - PB.x) / (cB - cE);
  const qePoint V(PB.x + t * cB, PB.y + t * sB, 0, 0);
  // The arc centre for the outlines below. The arcs listed with it run in falling angle, from QB
  // through PB, M and PE to QE.
  const qePoint C(V.x, V.y, 0, -t);
  // Halfway along the arc, where the two outlines meet: in the example above at 45 degrees, about
  // (3.54,3.54).
  const qePoint M(V.x + t * Cos(thetaB - sweep / 2), V.y + t * Sin(thetaB - sweep / 2), 0, 0);

  // Both dimension lines have zero length, since the arc is drawn by the arrow shapes.
  dimension->SetFirstDimensionLine(NewLine(PB, PB, p.dimLineWidth));
  dimension->SetSecondDimensionLine(NewLine(PE, PE, p.dimLineWidth));

  // Helper points on the tangents, so that the heads follow the arc rather than the chord. Each
  // lies on the side where the arc goes on. Just their direction is used; the distance of 10000
  // has no effect on the head.
  const qePoint TB = qeZukenPointAtAngle(PB, 10000, qeZukenDirection(PB, b.assist) + 90);
  const qePoint TE = qeZukenPointAtAngle(PE, 10000, qeZukenDirection(PE, e.assist) - 90);
  auto s1 = std::make_unique<qeGfxShape>(), s2 = std::make_unique<qeGfxShape>();
  std::unique_ptr<qePolygon> o1, o2;
  // An outline exists only for an end that names a shape; add does nothing when given a null one.
  if (!b.shape.IsEmpty()) o1 = std::make_unique<qePolygon>();
  if (!e.shape.IsEmpty()) o2 = std::make_unique<qePolygon>();
  const auto add = [](qePolygon* o, std::initializer_list<qePoint> points) {
    if (o != nullptr)
      for (const qePoint& pt : points) o->AddPoint(pt, true);
  };
  if (head.outside) {
    // Turns the arrow line length into an angle on the arc: length 5 at radius 5 is about 57.3
    // degrees. Without a radius there is nothing to divide by, so the angle is 0.
    const double dB = t != 0 ? b.lineLength * 360 / (kTwoPi * t) : 0;
    const double dE = t != 0 ? e.lineLength * 360 / (kTwoPi * t) : 0;
    const qePoint QB(V.x + t * Cos(thetaB + dB), V.y + t * Sin(thetaB + dB), 0, 0);
    const qePoint QE(V.x + t * Cos(thetaE - dE), V.y + t * Sin(thetaE - dE), 0, 0);
    // The order of these calls is the order of the drawn path: outer arc, head, inner half on the
    // begin side, and inner half, head, outer arc on the end side. Swapping two of them would join
    // points with a stray straight line.
    add(o1.get(), {QB, C, PB});
    if (o1) AddArrowHead(PB, TB, b.shape, o1.get(), true);
    if (!head.lineOmit) add(o1.get(), {PB, C, M});
    if (!head.lineOmit) add(o2.get(), {M, C, PE});
    if (o2) AddArrowHead(PE, TE, e.shape, o2.get(), true);
    add(o2.get(), {PE, C, QE});
  } else {
    // The head goes in first and ends at its tip, from which the arc to the middle sets out. The
    // end side is the mirror of this: the arc arrives at the tip, then the head follows.
    if (o1) AddArrowHead(PB, TB, b.shape, o1.get(), false);
    add(o1.get(), {PB, C, M});
    add(o2.get(), {M, C, PE});
    if (o2) AddArrowHead(PE, TE, e.shape, o2.get(), false);
  }
  if (o1) s1->SetOutline(o1.release());
  if (o2) s2->SetOutline(o2.release());
  s1->width = p.dimLineWidth;
  s2->width = p.dimLineWidth;
  // Both shapes are handed over even when one has no outline.
  dimension->SetFirstArrow(s1.release());
  dimension->SetSecondArrow(s2.release());
  return true;
}

bool qePcbParserZKN::BindLinearDimension(qeZukenNode* node, qePcbDim* dimension) {
  const stHead head = ReadHead(*this, node, dimension);
  const double t = qeZukenToLength(View(GetKeywordValue(node, "termOffset", 0)));
  stTerminal b, e;
  if (!ReadTerminals(node, "beginPoint", "endPoint", true, b, e)) return false;
  const stZukenDimensionParameters& p = m_dimension;
  const qePoint PB = Plain(b.arrow), PE = Plain(e.arrow), M = Middle(PB, PE);
  const double w = p.dimLineWidth;
  // Sets the points and the heads, and with the arrows outside the dimension lines too; the offset
  // is applied below only for arrows inside.
  TwoEndedDimension(*this, dimension, b, e, head, w);
  if (!head.outside) {
    // A positive offset leaves the stretch of that length next to the begin
    // point undrawn, a negative one the stretch next to the end point.
    const double h = qeZukenDistance(PB, PE) / 2;
    qeGfxLine* first = nullptr;
    qeGfxLine* second = nullptr;
    // Take points (0,0) and (10,0), so h is 5 and M is (5,0). With no offset each half runs from
    // the middle to its end.
    if (t == 0) {
      first = NewLine(M, PB, w);
      second = NewLine(M, PE, w);
    } else if (t > 0 && t < h) {
      // Offset 2: the begin half stops at (2,0), and the end half is whole.
      first = NewLine(M, Plain(qeZukenPointTowards(PB, M, t)), w);
      second = NewLine(M, PE, w);
    } else if (t >= h) {
      // Offset 7 uses up the whole begin half, so there is no first line, and the second starts 2
      // past the middle, at (7,0).
      second = NewLine(Plain(qeZukenPointTowards(M, PE, t - h)), PE, w);
    } else if (t > -h) {
      first = NewLine(M, PB, w);
      // Offset -2: the end half stops at (8,0).
      second = NewLine(M, Plain(qeZukenPointTowards(PE, M, -t)), w);
    } else {
      // Offset -7: there is no second line, and the first runs from (3,0) to the begin point.
      first = NewLine(Plain(qeZukenPointTowards(M, PB, -t - h)), PB, w);
    }
    // Either may be null here, when the offset covers that whole half.
    dimension->SetFirstDimensionLine(first);
    dimension->SetSecondDimensionLine(second);
  }
  dimension->SetFirstExtensionLine(ExtensionLine(b, p));
  dimension->SetSecondExtensionLine(ExtensionLine(e, p));
  return true;
}

bool qePcbParserZKN::BindRadiusDimension(qeZukenNode* node, qePcbDim* dimension) {
  const stHead head = ReadHead(*this, node, dimension);
  // Without both ends there is nothing to measure between: rejected as a
  // linear dimension without its terminals is.
  stTerminal c, a;
  if (!ReadTerminals(node, "centerPoint", "arcPoint", false, c, a)) return false;
  const qePoint PC = Plain(c.arrow), PA = Plain(a.arrow);
  if (!c.shape.IsEmpty()) {
    // The centre says whether there is an arrowhead, the arc point which.
    auto* arrow = new qeGfxShape();
    // The single arrowhead sits at the arc point, with its wings towards the centre, or away from
    // it with the arrows outside.
    MakeArrowShape(PA, PC, a.shape, arrow, head.outside);
    dimension->SetFirstArrow(arrow);
  }
  // The first point is the centre and the second the arc point.
  dimension->SetFirstPoint(new qePoint(PC));
  dimension->SetSecondPoint(new qePoint(PA));
  const double w = m_dimension.dimLineWidth;
  if (head.outside) {
    // The line runs on past the arc by the length given at the centre terminal. With centre (0,0),
    // arc point (5,0) and length 3 it ends at (8,0), starting from the centre, or from the arc
    // point with lineOmit.
    const qePoint Q = Plain(qeZukenPointAtAngle(PA, c.lineLength, qeZukenDirection(PC, PA)));
    dimension->SetFirstDimensionLine(NewLine(head.lineOmit ? PA : PC, Q, w));
  } else {
    dimension->SetFirstDimensionLine(NewLine(PC, PA, w));
  }
  return true;
}

// Like a linear dimension, but with no extension lines and no offset, so its terminals are read
// only up to the arrow.
bool qePcbParserZKN::BindDiameterDimension(qeZukenNode* node, qePcbDim* dimension) {
  const stHead head = ReadHead(*this, node, dimension);
  stTerminal b, e;
  if (!ReadTerminals(node, "beginPoint", "endPoint", false, b, e)) return false;
  const double w = m_dimension.dimLineWidth;
  TwoEndedDimension(*this, dimension, b, e, head, w);
  // With the arrows outside, TwoEndedDimension has already set both lines; doing it here as well
  // would replace them with shorter ones.
  if (!head.outside) {
    const qePoint PB = Plain(b.arrow), PE = Plain(e.arrow), M = Middle(PB, PE);
    dimension->SetFirstDimensionLine(NewLine(M, PB, w));
    dimension->SetSecondDimensionLine(NewLine(M, PE, w));
  }
  return true;
}

}  // namespace qeLibrary
