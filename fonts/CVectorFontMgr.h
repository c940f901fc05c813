// The text stroker and the owner of one stroked text: the segments that draw
// the text, placed in the design, and the rectangle that covers them.
#pragma once

#include <vector>

#include "fonts/FontRegistry.h"
#include "fonts/GlyphSetData.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class CCADFont;
class qeString;
class qeStrokeCover;

class CVectorFontMgr {
 public:
  CVectorFontMgr() = default;
  virtual ~CVectorFontMgr();
  CVectorFontMgr(const CVectorFontMgr&) = delete;
  CVectorFontMgr& operator=(const CVectorFontMgr&) = delete;

  // Replaces the content by the strokes of `text`:
  //  - the font is chosen by `fontName`, matched exactly (unknown names draw
  //    with "std"); the PADS font is laid out proportionally, every other
  //    font at fixed pitch (charWidth + spacing per character);
  //  - angle: whole degrees counterclockwise, any value (folded to 0..359);
  //  - mirror: 1 mirrors about the vertical through the anchor x;
  //  - angleMode: 1 snaps to a quarter turn and keeps the text readable,
  //    3 draws at the angle as given, anything else keeps it readable;
  //  - hJustify 1 left, 2 centre, 4 right; vJustify 16 top, 32 middle,
  //    64 bottom, about the anchor (x, y);
  //  - charWidth / charHeight: design length of one cell unit across / up;
  //    spacing: the gap between characters.
  // Returns the number of segments now held.
  int StrokeText(const qeString& text, const qeString& fontName, int angle, int mirror,
                 int angleMode, int hJustify, int vJustify, double x, double y, double charWidth,
                 double charHeight, double spacing);

  // StrokeText without the bounds, which stay zero: the same segments, bit
  // for bit, for callers that measure them their own way.
  int StrokeSegments(const qeString& text, const qeString& fontName, int angle, int mirror,
                     int angleMode, int hJustify, int vJustify, double x, double y,
                     double charWidth, double charHeight, double spacing);

  // How many segments StrokeSegments would hold, each merged into `cover`
  // in their order as placed (the same values, bit for bit), without
  // keeping them: a text's extent costs no memory for its strokes, which
  // for a long text are millions. The held segments are left alone.
  static int MeasureSegments(const qeString& text, const qeString& fontName, int angle, int mirror,
                             int angleMode, int hJustify, int vJustify, double x, double y,
                             double charWidth, double charHeight, double spacing, qeStrokeCover& cover);

  // StrokeText after the font choice: strokes with `font`, laid out as
  // `layout` says.
  int StrokeWithFont(const CCADFont& font, FontLayout layout, const qeString& text, int angle,
                     int mirror, int angleMode, int hJustify, int vJustify, double x, double y,
                     double charWidth, double charHeight, double spacing);

  // Drops every segment and zeroes the bounds.
  void Clear();

  int GetSegmentCount() const { return static_cast<int>(segments.size()); }
  const GlyphSegment& GetSegment(int index) const { return segments[index]; }

  // The characters in text order, each character's segments in glyph order,
  // in the design's unit. Records stay where they are until the next stroke,
  // Clear or the manager's end.
  std::vector<GlyphSegment> segments;
  // Covers every segment; all four values zero when there are none (and
  // after StrokeSegments).
  qeRect bounds;

 private:
  int IStroke(const CCADFont& font, FontLayout layout, const qeString& text, int angle, int mirror,
              int angleMode, int hJustify, int vJustify, double x, double y, double charWidth,
              double charHeight, double spacing, bool bound);
};

}  // namespace qeLibrary
