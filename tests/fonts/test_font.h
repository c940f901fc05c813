// A small glyph set for tests of the font frame and the stroker, with values
// chosen so that every placement is easy to work out by hand.
#pragma once

#include "fonts/CGlyphSetFont.h"

namespace qeTest {

using qeLibrary::GlyphEntry;
using qeLibrary::GlyphSegment;
using qeLibrary::GlyphSetData;

// 'D': the cell diagonal (0, 0)-(1, 1).
// 'H': (0, 0)-(0.5, 1), counts 7.
// 'R': the reversed diagonal (1, 1)-(0, 0).
// 'Z': (0.5, 1)-(1, 1) followed by a segment of zero length at the origin.
// 'g': a descender (0.25, -0.5)-(0.75, 1.25), box outside the unit cell.
// Every other code from 32 to 126 is blank with the box 0..0.7 x 0..0.7;
// 127 has no entry.
inline const GlyphSetData& TestGlyphSet() {
  static const GlyphSegment segments[] = {
      {0, 0, 1, 1},            // D
      {0, 0, 0.5, 1},          // H
      {1, 1, 0, 0},            // R
      {0.5, 1, 1, 1},          // Z
      {0, 0, 0, 0},            // Z
      {0.25, -0.5, 0.75, 1.25},  // g
  };
  static const GlyphSetData data = [] {
    static GlyphEntry glyphs[126 - 32 + 1];
    for (GlyphEntry& g : glyphs) g = GlyphEntry{0, 0, 0.7, 0, 0.7, 0, 0};
    glyphs['D' - 32] = GlyphEntry{3, 0, 1, 0, 1, 0, 1};
    glyphs['H' - 32] = GlyphEntry{7, 0, 0.5, 0, 1, 1, 1};
    glyphs['R' - 32] = GlyphEntry{3, 0, 1, 0, 1, 2, 1};
    glyphs['Z' - 32] = GlyphEntry{4, 0, 1, 0, 1, 3, 2};
    glyphs['g' - 32] = GlyphEntry{2, 0.25, 0.75, -0.5, 1.25, 5, 1};
    return GlyphSetData{"test", 32, 126, glyphs, segments, 6};
  }();
  return data;
}

class TestFont : public qeLibrary::CGlyphSetFont {
 public:
  TestFont() : CGlyphSetFont(&TestGlyphSet()) {}
};

}  // namespace qeTest
