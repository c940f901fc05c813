// Glyph tables of the Zuken stroke fonts, generated from their grid rows by
// the scripts under tools/glyphs/zuken/. Each table stores every coordinate
// as the decimal its font's storage rule gives for the grid value, so the
// doubles drawn are the ones the Zuken tools draw. The count of a character
// is twice its number of segments; a baseline twin shares its partner's
// counts and x values and rounds its own y values from the lowered grid.
#pragma once

#include "fonts/GlyphSetData.h"

namespace qeLibrary {

// "zafont", "zpafont0", "_zpafont0": 1/64 grid, halves away from zero.
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN1;
// "_zafont": the zafont glyphs 8/64 lower.
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN2;
// "zafont0": 1/108 grid.
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN3;
// "_zafont0": the zafont0 glyphs 20/108 lower.
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN4;
// "sysfont": 1/32 steps written in hundredths, y scaled into 121 hundredths
// with the baseline 21 hundredths up.
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN5;
// "_sysfont": the sysfont glyphs with the baseline at y = 0.
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN6;
// "zvisula": sevenths across, twelfths up.
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN9;
// "_zvisula": the zvisula glyphs four twelfths lower.
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN10;

}  // namespace qeLibrary
