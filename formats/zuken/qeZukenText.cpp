/*
 * Turns a text keyword node into a stroke label in two steps: the words are first read into a
 * plain record, and the record is then copied into the label. Strokes are built from the copied
 * values, and a frame comes last because its centre is taken from the finished strokes. Dimension
 * texts stay in the coordinates they were read in, while board texts are first brought into
 * footprint coordinates by an active placement and keep their frame as label data.
 */
#include "formats/zuken/qeZukenText.h"

#include <algorithm>
#include <string>

#include "formats/zuken/qeZukenGeometry.h"
#include "formats/zuken/qeZukenNode.h"
#include "formats/zuken/qeZukenNumber.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeTransform.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbLabelFrame.h"

namespace qeLibrary {

namespace {

// A missing keyword gives an empty view, so the readers below need no separate test for an absent
// word.
std::string_view Keyword(qeZukenNode* node, std::string_view keyword) {
  const qeZukenNode* found = node->Find(keyword);
  return found != nullptr ? found->GetValueView(0) : std::string_view();
}

double Number(qeZukenNode* node, std::string_view keyword) { return qeZukenToDouble(Keyword(node, keyword)); }
double Length(qeZukenNode* node, std::string_view keyword) { return qeZukenToLength(Keyword(node, keyword)); }

// What one text node says, before it goes into a label.
struct stTextRecord {
  std::string text;
  // Points at a string literal from qeZukenFontName, so the record never owns or frees it.
  const char* font = "zafont";
  qePoint position;
  double angle = 0;
  bool mirror = false;
  double width = 0, height = 0, space = 0, vSpace = 0, strokeWidth = 0;
  int32_t hJustify = QE_JUSTIFY_LEFT, vJustify = QE_JUSTIFY_BOTTOM;
  bool reverse = false, textFrame = false;
  double frameOffset = 0, fillWidth = 0;
};

stTextRecord ReadRecord(qeZukenNode* node) {
  stTextRecord r;
  r.text = std::string(Keyword(node, "string"));
  r.font = qeZukenFontName(Keyword(node, "font"));
  r.width = Length(node, "width");
  r.height = Length(node, "height");
  r.space = Length(node, "space");
  r.vSpace = Length(node, "vSpace");
  r.strokeWidth = Length(node, "strokeWidth");
  r.angle = Number(node, "textAngle");
  // Must follow the textAngle line, because the flip word may turn the angle just read.
  r.mirror = qeZukenFlipWord(Keyword(node, "flip"), r.angle);
  r.reverse = qeIsZukenTrue(Keyword(node, "reverse"));
  r.textFrame = qeIsZukenTrue(Keyword(node, "textFrame"));
  r.frameOffset = Length(node, "textFrameOffset");
  r.fillWidth = Length(node, "fillWidth");
  if (const qeZukenNode* pt = node->Find("pt"); pt != nullptr) {
    r.position.x = qeZukenToLength(pt->GetValueView(0));
    r.position.y = qeZukenToLength(pt->GetValueView(1));
  }
  // The record's own fields are passed by reference; a missing or unknown word resets them to
  // bottom left.
  qeZukenJustifyWord(Keyword(node, "justify"), r.hJustify, r.vJustify);
  return r;
}

void Apply(const stTextRecord& r, qeGfxLabel& label) {
  static_cast<qeString&>(label) = qeString(r.text.c_str());
  label.name = qeString("");
  label.fontName = qeString(r.font);
  label.position = qePoint(r.position.x, r.position.y);
  label.angle = r.angle;
  label.mirror = r.mirror ? 1 : 0;
  label.charWidth = r.width;
  label.charHeight = r.height;
  label.spacing = r.space;
  label.extraLength = r.vSpace;
  label.strokeWidth = r.strokeWidth;
  label.hJustify = r.hJustify;
  label.vJustify = r.vJustify;
  label.angleMode = 3;  // as written: never turned to read upright
  label.visible = 3;
}

// The frame of a reversed or framed text: a rectangle about the centre of
// the strokes, sized from the character count, turned with the text. Its
// half width and height; false for a text without one.
bool FrameHalfSizes(const stTextRecord& r, double& p, double& q) {
  if (!r.reverse && !r.textFrame) return false;
  const double n = static_cast<double>(r.text.size());
  const auto odd = [](double v) { return static_cast<int64_t>(v) % 2 != 0; };
  // Worked example: five characters of width 2 and space 1 give sp = 1.5 and hw = 4 + 1 = 5, so hw
  // ends at 6.5 before the frame offset is added.
  double sp = (n - 2) * r.space * 0.5;
  if (odd(n - 1)) sp += r.space * 0.5;
  double hw = (n - 1) * r.width * 0.5;
  if (odd(n)) hw += r.width * 0.5;
  // For a single character sp is negative; the clamp keeps it from narrowing the frame.
  hw += std::max(0.0, sp);
  const double hh = r.height * 0.5;
  p = hw + r.frameOffset;
  q = hh + r.frameOffset;
  // Only a frame that is not reversed grows by half of fillWidth on each side.
  if (!r.reverse) {
    p += r.fillWidth * 0.5;
    q += r.fillWidth * 0.5;
  }
  return true;
}

void AddFrame(const stTextRecord& r, qeGfxLabel& label) {
  double p = 0, q = 0;
  if (!FrameHalfSizes(r, p, q)) return;
  // Needs the strokes already built and no frame appended yet, since the frame's centre is the
  // centre of their bounds.
  const qePoint c = label.GetBoundRect().GetCenter();
  qePoint corners[4] = {{c.x - p, c.y + q}, {c.x + p, c.y + q}, {c.x + p, c.y - q}, {c.x - p, c.y - q}};
  // The corners are laid out unturned around the centre and then rotated about that same point, so
  // the frame keeps its size and centre.
  for (qePoint& corner : corners) qeRotatePointAboutXY(corner, label.angle, c.x, c.y);
  for (int i = 0; i < 4; ++i) label.AppendStroke(corners[i], corners[(i + 1) % 4]);
}

}  // namespace

bool qeZukenFlipWord(std::string_view word, double& angle) {
  // Example: 270 becomes 450 and then 90.
  const auto turn = [&angle] { angle = static_cast<double>(qeZukenAngleToInt(angle + 180.0) % 360); };
  if (word == "X") return true;
  if (word == "Y") {
    turn();
    return true;
  }
  if (word == "XY") turn();
  return false;
}

// Both outputs get their defaults first, so each early return leaves bottom left. For example,
// "UP_C" gives top and centre.
void qeZukenJustifyWord(std::string_view word, int32_t& horizontal, int32_t& vertical) {
  horizontal = QE_JUSTIFY_LEFT;
  vertical = QE_JUSTIFY_BOTTOM;
  if (word.size() != 4 || word[2] != '_') return;
  const std::string_view v = word.substr(0, 2);
  // Held back until the vertical part is accepted, so a word like "XX_R" does not leave a right
  // justification behind.
  int32_t h = 0;
  switch (word[3]) {
    case 'L':
      h = QE_JUSTIFY_LEFT;
      break;
    case 'C':
      h = QE_JUSTIFY_CENTRE;
      break;
    case 'R':
      h = QE_JUSTIFY_RIGHT;
      break;
    default:
      return;
  }
  if (v == "LO")
    vertical = QE_JUSTIFY_BOTTOM;
  else if (v == "CE")
    vertical = QE_JUSTIFY_MIDDLE;
  else if (v == "UP")
    vertical = QE_JUSTIFY_TOP;
  else
    return;
  horizontal = h;
}

// The match is on the exact text, so "02" falls through to the default. Even numbers from 2 to 10
// give the underscored form of the font one number lower.
const char* qeZukenFontName(std::string_view number) {
  if (number == "2") return "_zafont";
  if (number == "3" || number == "7") return "zafont0";
  if (number == "4" || number == "8") return "_zafont0";
  if (number == "5") return "sysfont";
  if (number == "6") return "_sysfont";
  if (number == "9") return "zvisula";
  if (number == "10") return "_zvisula";
  return "zafont";
}

bool qeZukenReadText(qeZukenNode* node, qeGfxLabel& label) {
  if (node == nullptr || node->GetChildCount() == 0) return false;
  const stTextRecord r = ReadRecord(node);
  Apply(r, label);
  // Apply must come first, because the strokes depend on the text, font and sizes it sets.
  label.BuildStrokes(nullptr);
  AddFrame(r, label);
  return true;
}

bool qeZukenReadPcbText(qeZukenNode* node, qePcbLabel& text, const stZukenPlacement* placement) {
  if (node == nullptr || node->GetChildCount() == 0) return false;
  stTextRecord r = ReadRecord(node);
  // Position and angle are moved together and before Apply, so the strokes are built in footprint
  // coordinates. The flip word has already acted on the angle by then.
  if (placement != nullptr && !placement->inactive) {
    qeZukenToLocal(placement->angle, placement->origin, r.position);
    r.angle -= placement->angle;
  }
  Apply(r, text);
  qeRect box = text.GetBoundBox();
  text.BuildStrokes(&box);
  text.SetBoundBox(box);
  text.XUpdateBoundBox();
  // A board text's frame is kept with it: a document read back, or the
  // text moved, draws it again and counts it in the text's box.
  double p = 0, q = 0;
  if (FrameHalfSizes(r, p, q)) {
    qeSetLabelFrame(text, p, q);
    qeAppendLabelFrame(text);
  }
  // Repeated because the frame was appended after the first update and would otherwise be missing
  // from the box.
  text.XUpdateBoundBox();
  return true;
}

}  // namespace qeLibrary
