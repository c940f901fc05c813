// The glyph sets compiled into the program, one per font class, each defined
// by a generated file beside this one. A set is declared here from the start
// so that registering it is a single line in fonts/FontRegistry.cpp; a set
// that is declared but not registered is never referenced, so it need not be
// defined yet.
#pragma once

#include "fonts/GlyphSetData.h"

namespace qeLibrary {

extern const GlyphSetData kGlyphSet_CPadsRomanFont;

extern const GlyphSetData kGlyphSet_CCDNStdFont;
extern const GlyphSetData kGlyphSet_CMGCStdFont;
extern const GlyphSetData kGlyphSet_CCADFont_VF_MGCSTD;
extern const GlyphSetData kGlyphSet_CCADFont_VF_MGCGDT;
extern const GlyphSetData kGlyphSet_CCADFont_VF_MENTORSTD;

extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN1;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN2;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN3;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN4;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN5;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN6;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN9;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ZUKEN10;

extern const GlyphSetData kGlyphSet_CCADFont_VF_FIXED;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ISO88591_M;
extern const GlyphSetData kGlyphSet_CCADFont_VF_IGES1003;
extern const GlyphSetData kGlyphSet_CCADFont_VF_MIL_STD;
extern const GlyphSetData kGlyphSet_CCADFont_VF_PLOT;
extern const GlyphSetData kGlyphSet_CCADFont_VF_STD;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ISO;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ISO88591_P;
extern const GlyphSetData kGlyphSet_CCADFont_VF_MICROFILM;
extern const GlyphSetData kGlyphSet_CCADFont_VF_LEROY;

extern const GlyphSetData kGlyphSet_CCADFont_VF_ROMAN;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ROMANBOLD;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ROMANBOLDITALIC;
extern const GlyphSetData kGlyphSet_CCADFont_VF_ROMANITALIC;
extern const GlyphSetData kGlyphSet_CCADFont_VF_GOTHIC;
extern const GlyphSetData kGlyphSet_CCADFont_VF_OLDENGLISH;

extern const GlyphSetData kGlyphSet_CCADFont_VF_SANSSERIF;
extern const GlyphSetData kGlyphSet_CCADFont_VF_SANSSERIFBOLD;
extern const GlyphSetData kGlyphSet_CCADFont_VF_SCRIPT;
extern const GlyphSetData kGlyphSet_CCADFont_VF_SCRIPTBOLD;

}  // namespace qeLibrary
