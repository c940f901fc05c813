/*
 * Binds each concrete font class to its glyph tables. A constructor looks the tables up by a
 * FontClassId and hands the resulting pointer to CGlyphSetFont, which keeps it for the object's
 * life and answers the count, box and segment requests from it. A null result is allowed: the font
 * then draws nothing, though its text still takes up the fixed-pitch width. The classes differ
 * only in the id they pass, so ids swapped between two constructors still compile and draw the
 * wrong glyphs.
 */
#include "fonts/FontClasses.h"

#include "fonts/FontRegistry.h"

namespace qeLibrary {

// The lookup is the argument of the base constructor and so runs before any part of the font
// exists; it has to stay a call that needs no member of the object.
CPadsRomanFont::CPadsRomanFont() : CGlyphSetFont(qeFontGlyphSet(FontClassId::PadsRoman)) {}
CCDNStdFont::CCDNStdFont() : CGlyphSetFont(qeFontGlyphSet(FontClassId::CDNStd)) {}
CMGCStdFont::CMGCStdFont() : CGlyphSetFont(qeFontGlyphSet(FontClassId::MGCStd)) {}
CCADFont_VF_MGCSTD::CCADFont_VF_MGCSTD() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_MGCSTD)) {}
CCADFont_VF_MGCGDT::CCADFont_VF_MGCGDT() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_MGCGDT)) {}
CCADFont_VF_MENTORSTD::CCADFont_VF_MENTORSTD()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_MENTORSTD)) {}
CCADFont_VF_ZUKEN1::CCADFont_VF_ZUKEN1() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ZUKEN1)) {}
CCADFont_VF_ZUKEN2::CCADFont_VF_ZUKEN2() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ZUKEN2)) {}
CCADFont_VF_ZUKEN3::CCADFont_VF_ZUKEN3() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ZUKEN3)) {}
CCADFont_VF_ZUKEN4::CCADFont_VF_ZUKEN4() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ZUKEN4)) {}
CCADFont_VF_ZUKEN5::CCADFont_VF_ZUKEN5() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ZUKEN5)) {}
CCADFont_VF_ZUKEN6::CCADFont_VF_ZUKEN6() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ZUKEN6)) {}
CCADFont_VF_ZUKEN9::CCADFont_VF_ZUKEN9() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ZUKEN9)) {}
CCADFont_VF_ZUKEN10::CCADFont_VF_ZUKEN10()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ZUKEN10)) {}
// With a null glyph set, two characters at charWidth 10 and spacing 2 yield no segments, yet
// GetTextExtents still reports an xRange of 0 to 22: two cells of 10 plus one gap of 2.
CCADFont_VF_FIXED::CCADFont_VF_FIXED() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_FIXED)) {}
CCADFont_VF_ISO88591_M::CCADFont_VF_ISO88591_M()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ISO88591_M)) {}
CCADFont_VF_IGES1003::CCADFont_VF_IGES1003()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_IGES1003)) {}
CCADFont_VF_MIL_STD::CCADFont_VF_MIL_STD()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_MIL_STD)) {}
CCADFont_VF_PLOT::CCADFont_VF_PLOT() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_PLOT)) {}
CCADFont_VF_STD::CCADFont_VF_STD() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_STD)) {}
CCADFont_VF_ISO::CCADFont_VF_ISO() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ISO)) {}
CCADFont_VF_ISO88591_P::CCADFont_VF_ISO88591_P()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ISO88591_P)) {}
CCADFont_VF_MICROFILM::CCADFont_VF_MICROFILM()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_MICROFILM)) {}
CCADFont_VF_LEROY::CCADFont_VF_LEROY() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_LEROY)) {}
CCADFont_VF_ROMAN::CCADFont_VF_ROMAN() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ROMAN)) {}
CCADFont_VF_ROMANBOLD::CCADFont_VF_ROMANBOLD()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ROMANBOLD)) {}
CCADFont_VF_ROMANBOLDITALIC::CCADFont_VF_ROMANBOLDITALIC()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ROMANBOLDITALIC)) {}
CCADFont_VF_ROMANITALIC::CCADFont_VF_ROMANITALIC()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_ROMANITALIC)) {}
CCADFont_VF_GOTHIC::CCADFont_VF_GOTHIC() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_GOTHIC)) {}
CCADFont_VF_OLDENGLISH::CCADFont_VF_OLDENGLISH()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_OLDENGLISH)) {}
CCADFont_VF_SANSSERIF::CCADFont_VF_SANSSERIF()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_SANSSERIF)) {}
CCADFont_VF_SANSSERIFBOLD::CCADFont_VF_SANSSERIFBOLD()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_SANSSERIFBOLD)) {}
CCADFont_VF_SCRIPT::CCADFont_VF_SCRIPT() : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_SCRIPT)) {}
// A further class needs its own FontClassId passed in this way; reusing an existing one would make
// two classes draw the same glyphs.
CCADFont_VF_SCRIPTBOLD::CCADFont_VF_SCRIPTBOLD()
    : CGlyphSetFont(qeFontGlyphSet(FontClassId::VF_SCRIPTBOLD)) {}

}  // namespace qeLibrary
