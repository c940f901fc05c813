// The table-driven font shared by every glyph set: the three font operations
// answered from one GlyphSetData (count, box and glyph tables generated from
// the glyph sets under fonts/glyphs/).
//
// Everything a glyph set owns -- its grid, how its Part stores each value
// (rounded, truncated, nearest step), its count rule, its fixed boxes for
// characters without ink -- is already applied by the generator that wrote
// its tables, so the operations here only look values up, scale and move.
// A font that needs something the tables cannot say derives from this class
// and overrides the operation concerned.
#pragma once

#include "fonts/CCADFont.h"

namespace qeLibrary {

class CGlyphSetFont : public CCADFont {
 public:
  // `glyphSet` may be null: the font then has no characters, like CCADFont.
  explicit CGlyphSetFont(const GlyphSetData* glyphSet) : glyphSet_(glyphSet) {}

  int GetStrokeCount(const qeString& text) const override;
  int GetTextExtents(const qeString& text, double xRange[2], double yRange[2], double charWidth,
                     double charHeight, double spacing) const override;
  int GetGlyphSegments(int ch, double x, double y, double charWidth, double charHeight,
                       GlyphSegment* segments) const override;

  // The tables this font answers from (null when its set is not built).
  const GlyphSetData* GlyphSet() const { return glyphSet_; }

  // The table entry of one byte, or null for a byte outside the tables.
  const GlyphEntry* Entry(unsigned char code) const;

 private:
  const GlyphSetData* glyphSet_;
};

}  // namespace qeLibrary
