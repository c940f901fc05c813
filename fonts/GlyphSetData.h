// Constant glyph data of one stroke font, as the generated glyph tables
// store it. Every font of the system is one such table set; the font classes
// answer their count, extent and segment queries from it.
#pragma once

#include <cstdint>

namespace qeLibrary {

// One straight stroke. Inside a glyph table the values are in cell units
// (x to the right from the cell's left edge, y up from the baseline).
struct GlyphSegment {
  double x1;
  double y1;
  double x2;
  double y2;
};

// One character code of a font.
struct GlyphEntry {
  int32_t count;          // the font's count-table entry for this code
  double xMin, xMax;      // box in cell units (fixed box for codes without ink)
  double yMin, yMax;
  uint32_t firstSegment;  // index into GlyphSetData::segments
  uint32_t segmentCount;  // 0 for codes without ink
};

// The three tables of a font, indexed by code from firstCode to lastCode
// (32..127, or 32..126 where a font has no entry for 127).
struct GlyphSetData {
  const char* fontName;        // the name the font is selected by (first one if several)
  int32_t firstCode;
  int32_t lastCode;
  const GlyphEntry* glyphs;    // lastCode - firstCode + 1 entries
  const GlyphSegment* segments;
  uint32_t segmentTotal;
};

}  // namespace qeLibrary
