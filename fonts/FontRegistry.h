// Which font class each font name selects, and which glyph set each font
// class draws with.
//
// Names are matched exactly, byte for byte and with case. A name that no
// class claims selects the "std" font; so does a name whose class has no
// glyph set registered yet, so that the stroker can draw any name today and a
// new glyph set only needs its line in the registry table (FontRegistry.cpp).
#pragma once

#include <cstdint>

#include "fonts/GlyphSetData.h"

namespace qeLibrary {

class CCADFont;
class qeString;

// One id per font class, grouped as the registry table lists them.
enum class FontClassId : int32_t {
  PadsRoman,  // CPadsRomanFont
  // Mentor, Cadence and standard
  CDNStd,  // CCDNStdFont
  MGCStd,  // CMGCStdFont, the fallback of unknown names
  VF_MGCSTD,
  VF_MGCGDT,
  VF_MENTORSTD,
  // Zuken
  VF_ZUKEN1,
  VF_ZUKEN2,
  VF_ZUKEN3,
  VF_ZUKEN4,
  VF_ZUKEN5,
  VF_ZUKEN6,
  VF_ZUKEN9,
  VF_ZUKEN10,
  // technical
  VF_FIXED,
  VF_ISO88591_M,
  VF_IGES1003,
  VF_MIL_STD,
  VF_PLOT,
  VF_STD,
  VF_ISO,
  VF_ISO88591_P,
  VF_MICROFILM,
  VF_LEROY,
  // Roman and Gothic
  VF_ROMAN,
  VF_ROMANBOLD,
  VF_ROMANBOLDITALIC,
  VF_ROMANITALIC,
  VF_GOTHIC,
  VF_OLDENGLISH,
  // sans-serif and script
  VF_SANSSERIF,
  VF_SANSSERIFBOLD,
  VF_SCRIPT,
  VF_SCRIPTBOLD,
};
constexpr int kFontClassCount = 34;

// How the stroker lays a text of the font out.
enum class FontLayout : int32_t {
  FixedPitch,    // every character advances by charWidth + spacing
  Proportional,  // each character advances by its own drawn width plus a gap
};

// One row of the name table.
struct FontNameEntry {
  const char* name;
  FontClassId classId;
  FontLayout layout;
};

// What a font name selects: the class that will draw it (after the
// fallback), the layout and the class's shared, stateless font object.
struct FontSelection {
  FontClassId classId;
  FontLayout layout;
  const CCADFont* font;
};

// The font a text with this font name is drawn with.
FontSelection qeSelectFont(const qeString& fontName);
FontSelection qeSelectFont(const char* fontName);

// The names the system knows, in the order they are compared.
const FontNameEntry* qeFontNames(int* count);

// The glyph set registered for a class, or null when it is not built yet.
const GlyphSetData* qeFontGlyphSet(FontClassId id);

// The class's name as the code spells it ("CCADFont_VF_FIXED").
const char* qeFontClassName(FontClassId id);

// The shared object of a class. It may serve any number of strokes on any
// number of threads at once (fonts carry no state).
const CCADFont& qeFontObject(FontClassId id);

}  // namespace qeLibrary
