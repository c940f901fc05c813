// The stroke-font base class. A font turns one character code into straight
// segments inside its character cell, scaled to the character size and moved
// to the pen, and answers two questions about a whole text (its count and the
// box it covers at fixed pitch). Fonts hold no state of their own.
#pragma once

#include "fonts/GlyphSetData.h"

namespace qeLibrary {

class qeString;

// Room every caller of GetGlyphSegments provides; no glyph of any font is
// larger.
constexpr int kMaxGlyphSegments = 200;

class CCADFont {
 public:
  CCADFont() = default;
  virtual ~CCADFont();

  // Sum over the bytes of `text` of the font's count entry for each byte; a
  // byte without an entry adds 0. The base class answers 0.
  virtual int GetStrokeCount(const qeString& text) const;

  // Ranges the text covers laid out at fixed pitch from (0, 0): xRange and
  // yRange receive (least, greatest). Returns the same sum as GetStrokeCount.
  // The base class answers 0 and writes nothing.
  virtual int GetTextExtents(const qeString& text, double xRange[2], double yRange[2],
                             double charWidth, double charHeight, double spacing) const;

  // Writes the segments of character `ch` (only its low eight bits count)
  // with the cell origin at (x, y), one cell unit across becoming charWidth
  // and one up charHeight, into segments[0..n-1]; returns n (0 for a code
  // without a glyph, in which case nothing is written). `segments` must hold
  // kMaxGlyphSegments records. The base class answers 0.
  virtual int GetGlyphSegments(int ch, double x, double y, double charWidth, double charHeight,
                               GlyphSegment* segments) const;
};

}  // namespace qeLibrary
