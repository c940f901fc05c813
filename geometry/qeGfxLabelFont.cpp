// Label frames, the text width estimate, and the conversions between the
// placement conventions of the fonts the writers target.
//
// The stroke fonts of the PADS formats draw a text about 1.52381 times
// smaller than "std" at the same character height and set it off from the
// insertion point by fractions of the character size; "ansifont" labels sit
// on their baseline and are always upright. The conversions move and size a
// label so that it lands where it was drawn before.
#include <array>
#include <cmath>

#include "geometry/qeGfxLabel.h"
#include "geometry/qeMath.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

namespace {

constexpr double kToStrokeHeight = 1.52381;
constexpr double kFromStrokeHeight = 0.65625;

// Estimated character widths in character heights, by byte.
constexpr std::array<double, 256> MakeWidthTable() {
  std::array<double, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = (c >= 32 && c <= 126) ? 0.45 : 0.453;
  struct Group {
    double factor;
    const char* chars;
  };
  constexpr Group groups[] = {
      {0.16, "'"},       {0.18, "|"},         {0.23, " ,."},        {0.25, "/:;\\ijlt"},
      {0.3, "!()-I[]fr`"}, {0.35, "Js"},      {0.37, "\""},         {0.4, "?acez"},
      {0.42, "^"},       {0.43, "{}"},        {0.49, "~"},          {0.5, "FPS"},
      {0.51, "+<=>"},    {0.55, "ELTZ"},      {0.6, "BCR"},         {0.65, "ADGHKNOQUVXYw"},
      {0.7, "&m"},       {0.75, "%"},         {0.8, "M"},           {0.83, "@"},
      {0.85, "W"},
  };
  for (const Group& g : groups)
    for (const char* p = g.chars; *p != '\0'; ++p) t[static_cast<unsigned char>(*p)] = g.factor;
  t[127] = 0.26;
  return t;
}

constexpr std::array<double, 256> kWidthTable = MakeWidthTable();

bool IsStrokeFont(const qeString& font) {
  return font == "<Romansim Stroke Font>" || font == "<PADS Stroke Font>";
}

// The offset (dx, dy) turned by the angle and added to the position.
void MoveBy(qePoint& position, double dx, double dy, double angle) {
  qePoint d(dx, dy);
  qeRotatePoint(d, angle);
  position.x += d.x;
  position.y += d.y;
}

double Pick(int32_t code, int32_t c1, double v1, int32_t c2, double v2, int32_t c3, double v3) {
  return code == c1 ? v1 : code == c2 ? v2 : code == c3 ? v3 : 0;
}

}  // namespace

double qeGfxLabel::GetCharWidthFactor(unsigned char c) { return kWidthTable[c]; }

qePoint qeGfxLabel::IPlaceFrame(double a, double b, bool upperRight) {
  const double left = Pick(hJustify, QE_JUSTIFY_LEFT, 0, QE_JUSTIFY_CENTRE, -a / 2, QE_JUSTIFY_RIGHT, -a);
  const double right = Pick(hJustify, QE_JUSTIFY_LEFT, a, QE_JUSTIFY_CENTRE, a / 2, QE_JUSTIFY_RIGHT, 0);
  const double bottom =
      Pick(vJustify, QE_JUSTIFY_BOTTOM, 0, QE_JUSTIFY_MIDDLE, -b / 2, QE_JUSTIFY_TOP, -b);
  const double top = Pick(vJustify, QE_JUSTIFY_BOTTOM, b, QE_JUSTIFY_MIDDLE, b / 2, QE_JUSTIFY_TOP, 0);
  qeTransform place;
  place.Translate(position.x, position.y);
  place.Rotate(angle);
  const qePoint ll = place.GetTransformedPoint(qePoint(left, bottom));
  const qePoint ur = place.GetTransformedPoint(qePoint(right, top));
  frame = qeRect(qeMin(ll.x, ur.x), qeMin(ll.y, ur.y), qeMax(ll.x, ur.x), qeMax(ll.y, ur.y));
  return upperRight ? ur : ll;
}

qePoint qeGfxLabel::PlaceFrameLowerLeft(double a, double b) { return IPlaceFrame(a, b, false); }

qePoint qeGfxLabel::PlaceFrameUpperRight(double a, double b) { return IPlaceFrame(a, b, true); }

void qeGfxLabel::EstimateTextFrame() {
  double units = 0;
  for (const char* p = GetText(); p != nullptr && *p != '\0'; ++p)
    units += GetCharWidthFactor(static_cast<unsigned char>(*p));
  fixedFrame = 1;
  PlaceFrameLowerLeft(units * charHeight, charHeight);
}

// ---------------------------------------------------------------- fonts

void qeGfxLabel::ConvertToFont(const qeString& newFont, qeGfxLabel& target, int32_t layer,
                               bool upright) const {
  const qeString present(fontName);
  const qeString font(newFont);  // newFont may be one of the target's own strings
  target.CopyFrom(*this);
  target.fontName = font;
  IAdjust(target, present, font, layer, upright);
}

void qeGfxLabel::ConvertFontInPlace(const qeString& newFont, int32_t layer) {
  const qeString present(fontName);
  const qeString font(newFont);
  IAdjust(*this, present, font, layer, true);
  fontName = font;
}

void qeGfxLabel::IAdjust(qeGfxLabel& label, const qeString& from, const qeString& to, int32_t layer,
                         bool upright) {
  if (from == "std") {
    if (to == "ansifont")
      label.IToAnsiFont(layer, false);
    else if (IsStrokeFont(to))
      label.IToStrokeFont(upright);
  } else if (from == "ansifont") {
    if (IsStrokeFont(to)) label.IToStrokeFont(upright);
  } else if (from == "<Romansim Stroke Font>") {
    if (to == "std") {
      label.IFromStrokeFont();
    } else if (to == "ansifont") {
      label.IFromStrokeFont();
      label.IToAnsiFont(layer, false);
    }
  } else if (from.FindIndex("vf_") >= 0) {
    if (to == "ansifont")
      label.IToAnsiFont(layer, true);
    else if (to == "<Romansim Stroke Font>")
      label.IToStrokeFont(upright);
  }
}

// Whether the text reads upside down at its angle (snapped for angle mode
// 1, measured the other way round when mirrored).
bool qeGfxLabel::IIsUpsideDown() const {
  double a = angle;
  if (angleMode == 1) {
    if (a > 45 && a < 135)
      a = 90;
    else if (a > 134 && a < 226)
      a = 180;
    else if (a > 225 && a < 315)
      a = 270;
    else
      a = 0;
  }
  if (mirror != 0) a = 360 - a;
  return a > 90 && a <= 270;
}

void qeGfxLabel::IToStrokeFont(bool upright) {
  const double w = charWidth, h = charHeight;
  double dx, dy;
  if (!upright && angleMode != 3 && IIsUpsideDown()) {
    dx = Pick(hJustify, QE_JUSTIFY_RIGHT, -0.175 * w, QE_JUSTIFY_CENTRE, -0.035 * w, QE_JUSTIFY_LEFT,
              -0.07 * w);
    dy = Pick(vJustify, QE_JUSTIFY_MIDDLE, -0.09523 * h, QE_JUSTIFY_TOP, 0, QE_JUSTIFY_BOTTOM,
              -0.19046 * h);
  } else {
    dx = Pick(hJustify, QE_JUSTIFY_LEFT, 0.175 * w, QE_JUSTIFY_CENTRE, 0.035 * w, QE_JUSTIFY_RIGHT,
              -0.035 * w);
    dy = Pick(vJustify, QE_JUSTIFY_MIDDLE, 0.09523 * h, QE_JUSTIFY_TOP, 0.19046 * h,
              QE_JUSTIFY_BOTTOM, 0);
    if (mirror != 0) dx = -dx;
  }
  MoveBy(position, dx, dy, angle);
  charHeight *= kToStrokeHeight;
}

void qeGfxLabel::IFromStrokeFont() {
  const double h = kFromStrokeHeight * charHeight, w = 0.8 * h;
  charHeight = h;
  charWidth = w;
  if (!std::isfinite(angle)) angle = 0;
  angle = std::fmod(angle, 360.0);
  while (qeIsGreaterOrEqual(angle, 360)) angle -= 360;
  while (qeIsLess(angle, 0)) angle += 360;
  double dx, dy;
  if (angleMode != 3 && IIsUpsideDown()) {
    dx = Pick(hJustify, QE_JUSTIFY_RIGHT, 0.175 * w, QE_JUSTIFY_CENTRE, 0.035 * h, QE_JUSTIFY_LEFT,
              0.07 * h);
    dy = Pick(vJustify, QE_JUSTIFY_MIDDLE, 0.09523 * h, QE_JUSTIFY_TOP, 0, QE_JUSTIFY_BOTTOM,
              0.19046 * h);
  } else {
    dx = Pick(hJustify, QE_JUSTIFY_LEFT, -0.175 * w, QE_JUSTIFY_CENTRE, -0.035 * w, QE_JUSTIFY_RIGHT,
              0.035 * w);
    dy = Pick(vJustify, QE_JUSTIFY_MIDDLE, -0.09523 * h, QE_JUSTIFY_TOP, -0.19046 * h,
              QE_JUSTIFY_BOTTOM, 0);
    if (mirror != 0) dx = -dx;
  }
  MoveBy(position, dx, dy, angle);
}

// "ansifont" texts hang on their baseline and read upright: the insertion
// point moves to the bottom of the text and an upside-down text is turned
// half round (and, on the bottom layer, mirrored).
void qeGfxLabel::IToAnsiFont(int32_t layer, bool mirroredAngle) {
  const double h = charHeight;
  const double dy = Pick(vJustify, QE_JUSTIFY_TOP, -h, QE_JUSTIFY_MIDDLE, -h / 2, QE_JUSTIFY_BOTTOM, 0);
  double c = angle;
  if (mirroredAngle && mirror != 0) c = 360 - c;
  double turned = c, dx = 0;
  if (angleMode != 3) {
    if (mirror != 0) c = 360 - c;
    turned = c;
    if (c > 90 && c <= 270) {
      if (layer == QE_LAYER_BOTTOM) mirror = mirror != 0 ? 0 : 1;
      turned = c + 180;
      if (turned >= 360) turned -= 360;
      const int32_t n = GetLength();
      const double t = (n - 1) * spacing + n * charWidth;
      dx = Pick(hJustify, QE_JUSTIFY_LEFT, -t, QE_JUSTIFY_CENTRE, 0, QE_JUSTIFY_RIGHT, t);
    }
  }
  if (mirror != 0) {
    angle = -turned;
    MoveBy(position, -dx, dy, angle);
  } else {
    angle = turned;
    MoveBy(position, dx, dy, angle);
  }
  position.z = 0;
  position.r = 0;
  vJustify = QE_JUSTIFY_BOTTOM;
  angleMode = 3;
}

}  // namespace qeLibrary
