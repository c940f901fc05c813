#include "fonts/CVectorFontMgr.h"

#include <climits>

#include "fonts/CCADFont.h"
#include "fonts/FontRegistry.h"
#include "fonts/FontTrig.h"
#include "foundation/qeString.h"
#include "geometry/qeTextStroker.h"

namespace qeLibrary {

namespace {

constexpr int kHLeft = 1;
constexpr int kHCentre = 2;
constexpr int kHRight = 4;
constexpr int kVTop = 16;
constexpr int kVMiddle = 32;
constexpr int kVBottom = 64;

// The PADS font's metrics, in units of charHeight, used with exactly these
// values. Across they lie near multiples of 1/44 (0.04545 ~ 2/44,
// 0.31816 ~ 14/44); up, 0.78124 is the top of its tallest glyphs (25/32).
constexpr double kPadsSpaceAdvance = 0.31816;
constexpr double kPadsCentreOffset = 0.04545;
constexpr double kPadsRightOffset = 0.09091;
constexpr double kPadsTurnedLeftOffset = 0.18182;
constexpr double kPadsTurnedCentreOffset = 0.0909;
constexpr double kPadsTop = 0.78124;
constexpr double kPadsMiddle = 0.39062;

// Floor modulo 360: -1 becomes 359, 360 becomes 0, -361 becomes 359.
int FoldAngle(int angle) {
  long long a = static_cast<long long>(angle) % 360;
  if (a < 0) a += 360;
  return static_cast<int>(a);
}

// The gap the PADS layout adds after character c (not after the last one).
double PadsGapAfter(unsigned char c, double charHeight, double spacing) {
  switch (c) {
    case 37: return 0.22727 * charHeight;   // %
    case 39: return 0.25 * charHeight;      // '
    case 60:                                // <
    case 62: return 0.11364 * charHeight;   // >
    case 91: return 0.22727 * charHeight;   // [
    case 92: return 0.27273 * charHeight;   // backslash
    case 93: return 0.22727 * charHeight;   // ]
    case 95: return 0.13636 * charHeight;   // _
    case 96: return 0.15909 * charHeight;   // `
    case 123:                               // {
    case 125: return 0.18182 * charHeight;  // }
    case 126: return 0.11364 * charHeight;  // ~
    default: return spacing;
  }
}

struct StrokeParams {
  double x, y, charWidth, charHeight, spacing;
};

// Appends the first n records of the scratch array to the segment list.
void Keep(std::vector<GlyphSegment>& segments, const GlyphSegment* scratch, int n) {
  segments.insert(segments.end(), scratch, scratch + n);
}

// The fixed-pitch text width: n cells and the n - 1 gaps between them.
double FixedWidth(int n, const StrokeParams& p) {
  return static_cast<double>(n - 1) * p.spacing + static_cast<double>(n) * p.charWidth;
}

// Fixed pitch: every character advances the pen by charWidth + spacing,
// whether it drew anything or not. Each character's segments, at the place
// laid out, go to `take(scratch, count)`. Returns the text width.
template <class Take>
double LayOutFixed(const CCADFont& font, const qeString& text, const StrokeParams& p, Take&& take) {
  GlyphSegment scratch[kMaxGlyphSegments];
  // The text is measured once; its characters are read straight from the
  // bytes (each GetAt would check the index against the text again).
  const int n = text.GetLength();
  const char* const chars = text;
  const double advance = p.charWidth + p.spacing;  // formed once per text
  double pen = p.x;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(chars[i]);
    take(scratch, font.GetGlyphSegments(c, pen, p.y, p.charWidth, p.charHeight, scratch));
    pen = pen + advance;
  }
  return FixedWidth(n, p);
}

// Proportional (PADS): the pen moves to the rightmost point drawn so far, a
// space adds its own advance, and a gap follows every character but the
// last. Segments as LayOutFixed. Returns the text width (trailing space
// included, no final gap).
template <class Take>
double LayOutPads(const CCADFont& font, const qeString& text, const StrokeParams& p, Take&& take) {
  GlyphSegment scratch[kMaxGlyphSegments];
  const int n = text.GetLength();
  const char* const chars = text;
  double pen = p.x;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(chars[i]);
    const int count = font.GetGlyphSegments(c, pen, p.y, p.charWidth, p.charHeight, scratch);
    for (int k = 0; k < count; ++k) {
      if (scratch[k].x1 > pen) pen = scratch[k].x1;
      if (scratch[k].x2 > pen) pen = scratch[k].x2;
    }
    take(scratch, count);
    if (c == ' ') pen = pen + kPadsSpaceAdvance * p.charHeight;
    if (i != n - 1) pen = pen + PadsGapAfter(c, p.charHeight, p.spacing);
  }
  return pen - p.x;
}

struct Placement {
  int angle;
  double dx, dy;
};

Placement JustifyOffsets(bool pads, int hJustify, int vJustify, double width, double charHeight) {
  Placement place{0, 0.0, 0.0};
  if (pads) {
    if (hJustify == kHCentre) place.dx = width / 2 + kPadsCentreOffset * charHeight;
    else if (hJustify == kHRight) place.dx = width + kPadsRightOffset * charHeight;
    if (vJustify == kVMiddle) place.dy = kPadsMiddle * charHeight;
    else if (vJustify == kVTop) place.dy = kPadsTop * charHeight;
  } else {
    if (hJustify == kHCentre) place.dx = width / 2;
    else if (hJustify == kHRight) place.dx = width;
    if (vJustify == kVMiddle) place.dy = 0.5 * charHeight;
    else if (vJustify == kVTop) place.dy = charHeight;
  }
  return place;
}

// Angle mode 1 snaps to the nearest quarter turn (45 and 315 go to 0).
int SnapToQuarter(int angle) {
  if (angle >= 46 && angle <= 134) return 90;
  if (angle >= 135 && angle <= 225) return 180;
  if (angle >= 226 && angle <= 314) return 270;
  return 0;
}

// Unless the mode is 3, a text that would read upside down (its angle,
// seen through the mirror, within 91..270) is turned half round, with
// offsets that keep it on the same place.
void KeepReadable(Placement& place, bool pads, int mirror, int angleMode, int hJustify,
                  int vJustify, double width, double charHeight) {
  if (angleMode == 3) return;
  if (angleMode == 1) place.angle = SnapToQuarter(place.angle);
  const int seen = mirror == 1 ? 360 - place.angle : place.angle;
  if (seen < 91 || seen > 270) return;
  place.angle += 180;  // the whole-degree tables fold 360..539
  if (hJustify == kHRight) place.dx = 0;
  else if (hJustify == kHLeft) place.dx = pads ? width + kPadsTurnedLeftOffset * charHeight : width;
  else if (pads) place.dx = width / 2 + kPadsTurnedCentreOffset * charHeight;
  if (vJustify == kVTop) place.dy = 0;
  else if (vJustify == kVBottom) place.dy = pads ? kPadsTop * charHeight : charHeight;
}

// 2D affine map as the top two rows of a 3 x 3 matrix.
struct Affine {
  double m[6];
  void Apply(double& px, double& py) const {
    const double nx = m[0] * px + m[1] * py + m[2];
    const double ny = m[3] * px + m[4] * py + m[5];
    px = nx;
    py = ny;
  }
};

// a after b: (a * b)(p) = a(b(p)).
Affine Compose(const Affine& a, const Affine& b) {
  return Affine{{a.m[0] * b.m[0] + a.m[1] * b.m[3], a.m[0] * b.m[1] + a.m[1] * b.m[4],
                 a.m[0] * b.m[2] + a.m[1] * b.m[5] + a.m[2], a.m[3] * b.m[0] + a.m[4] * b.m[3],
                 a.m[3] * b.m[1] + a.m[4] * b.m[4], a.m[3] * b.m[2] + a.m[4] * b.m[5] + a.m[5]}};
}

// Justification move, then the mirror about the anchor's vertical, then the
// rotation about the anchor, composed once for the whole text.
Affine PlacementMatrix(const Placement& place, int mirror, double x, double y) {
  const Affine move{{1, 0, -place.dx, 0, 1, -place.dy}};
  const Affine flip = mirror == 1 ? Affine{{-1, 0, 2 * x, 0, 1, 0}} : Affine{{1, 0, 0, 0, 1, 0}};
  const double ca = qeFontCosWholeDeg(place.angle);
  const double sa = qeFontSinWholeDeg(place.angle);
  const Affine turn{{ca, -sa, x - x * ca + y * sa, sa, ca, y - x * sa - y * ca}};
  return Compose(turn, Compose(flip, move));
}

// Without `bound` the segments are only placed and the bounds stay zero.
void PlaceAndBound(std::vector<GlyphSegment>& segments, const Affine& map, bool bound, qeRect& bounds) {
  if (!bound) {
    for (GlyphSegment& s : segments) {
      map.Apply(s.x1, s.y1);
      map.Apply(s.x2, s.y2);
    }
    return;
  }
  for (GlyphSegment& s : segments) {
    map.Apply(s.x1, s.y1);
    map.Apply(s.x2, s.y2);
    if (bounds.IsEmpty()) {
      bounds = qeRect(s.x1, s.y1, s.x2, s.y2);
    } else if (!(s.x1 == 0 && s.y1 == 0 && s.x2 == 0 && s.y2 == 0)) {
      bounds.Extend(qeRect(s.x1, s.y1, s.x2, s.y2));
    }
  }
}

}  // namespace

CVectorFontMgr::~CVectorFontMgr() { Clear(); }

void CVectorFontMgr::Clear() {
  segments.clear();
  bounds = qeRect();
}

int CVectorFontMgr::StrokeText(const qeString& text, const qeString& fontName, int angle,
                               int mirror, int angleMode, int hJustify, int vJustify, double x,
                               double y, double charWidth, double charHeight, double spacing) {
  const FontSelection selection = qeSelectFont(fontName);
  return StrokeWithFont(*selection.font, selection.layout, text, angle, mirror, angleMode,
                        hJustify, vJustify, x, y, charWidth, charHeight, spacing);
}

int CVectorFontMgr::StrokeSegments(const qeString& text, const qeString& fontName, int angle,
                                   int mirror, int angleMode, int hJustify, int vJustify, double x,
                                   double y, double charWidth, double charHeight, double spacing) {
  const FontSelection selection = qeSelectFont(fontName);
  return IStroke(*selection.font, selection.layout, text, angle, mirror, angleMode, hJustify,
                 vJustify, x, y, charWidth, charHeight, spacing, false);
}

int CVectorFontMgr::StrokeWithFont(const CCADFont& font, FontLayout layout, const qeString& text,
                                   int angle, int mirror, int angleMode, int hJustify,
                                   int vJustify, double x, double y, double charWidth,
                                   double charHeight, double spacing) {
  return IStroke(font, layout, text, angle, mirror, angleMode, hJustify, vJustify, x, y, charWidth,
                 charHeight, spacing, true);
}

namespace {

// The map that places the laid-out segments of a text `width` long.
Affine TextPlacement(bool pads, int angle, int mirror, int angleMode, int hJustify, int vJustify,
                     double x, double y, double width, double charHeight) {
  Placement place = JustifyOffsets(pads, hJustify, vJustify, width, charHeight);
  place.angle = FoldAngle(angle);
  KeepReadable(place, pads, mirror, angleMode, hJustify, vJustify, width, charHeight);
  return PlacementMatrix(place, mirror, x, y);
}

}  // namespace

int CVectorFontMgr::IStroke(const CCADFont& font, FontLayout layout, const qeString& text, int angle,
                            int mirror, int angleMode, int hJustify, int vJustify, double x,
                            double y, double charWidth, double charHeight, double spacing,
                            bool bound) {
  const bool pads = layout == FontLayout::Proportional;
  Clear();

  const StrokeParams params{x, y, charWidth, charHeight, spacing};
  auto keep = [this](const GlyphSegment* scratch, int n) { Keep(segments, scratch, n); };
  const double width =
      pads ? LayOutPads(font, text, params, keep) : LayOutFixed(font, text, params, keep);

  PlaceAndBound(segments,
                TextPlacement(pads, angle, mirror, angleMode, hJustify, vJustify, x, y, width, charHeight),
                bound, bounds);
  return static_cast<int>(segments.size());
}

int CVectorFontMgr::MeasureSegments(const qeString& text, const qeString& fontName, int angle, int mirror,
                                    int angleMode, int hJustify, int vJustify, double x, double y,
                                    double charWidth, double charHeight, double spacing,
                                    qeStrokeCover& cover) {
  const FontSelection selection = qeSelectFont(fontName);
  const CCADFont& font = *selection.font;
  const bool pads = selection.layout == FontLayout::Proportional;
  const StrokeParams params{x, y, charWidth, charHeight, spacing};
  // The placement needs the width, which the proportional layout knows only
  // once every glyph has moved its pen: that layout runs twice, the first
  // time for the width alone. The glyphs come out the same both times.
  const double width =
      pads ? LayOutPads(font, text, params, [](const GlyphSegment*, int) {}) : FixedWidth(text.GetLength(), params);
  const Affine map = TextPlacement(pads, angle, mirror, angleMode, hJustify, vJustify, x, y, width, charHeight);
  long long count = 0;
  auto measure = [&](const GlyphSegment* scratch, int n) {
    for (int k = 0; k < n; ++k) {
      GlyphSegment s = scratch[k];
      map.Apply(s.x1, s.y1);
      map.Apply(s.x2, s.y2);
      cover.Add(s.x1, s.y1, s.x2, s.y2);
    }
    count += n;
  };
  if (pads)
    LayOutPads(font, text, params, measure);
  else
    LayOutFixed(font, text, params, measure);
  return count < INT_MAX ? static_cast<int>(count) : INT_MAX;
}

}  // namespace qeLibrary
