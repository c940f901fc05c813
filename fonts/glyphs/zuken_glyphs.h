// Glyph tables of the Zuken stroke fonts, generated from their grid rows by
// the scripts under tools/glyphs/zuken/. Each table stores every coordinate
// as the decimal its font's storage rule gives for the grid value, so the
// doubles drawn are the ones the Zuken tools draw.
#pragma once

#include "fonts/GlyphSetData.h"

namespace qeLibrary {

// zafont (also "zpafont0" and "_zpafont0"): 1/64 grid, halves away from zero.
extern const GlyphSetData kZukenZafontGlyphs;
// _zafont: the zafont glyphs 8/64 lower.
extern const GlyphSetData kZukenZafontLowGlyphs;
// zafont0: 1/108 grid.
extern const GlyphSetData kZukenZafont0Glyphs;
// _zafont0: the zafont0 glyphs 20/108 lower.
extern const GlyphSetData kZukenZafont0LowGlyphs;
// sysfont: 1/32 steps written in hundredths; y scaled into 121 hundredths.
extern const GlyphSetData kZukenSysfontGlyphs;
// _sysfont: the sysfont glyphs with the baseline at y = 0.
extern const GlyphSetData kZukenSysfontLowGlyphs;
// zvisula: sevenths across, twelfths up.
extern const GlyphSetData kZukenZvisulaGlyphs;
// _zvisula: the zvisula glyphs four twelfths lower.
extern const GlyphSetData kZukenZvisulaLowGlyphs;

}  // namespace qeLibrary
