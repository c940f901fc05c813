// The font classes of the system, one per glyph set. Each is the
// table-driven glyph-set font bound to the glyph set registered for it in
// fonts/FontRegistry.cpp (no characters while none is registered). Objects
// hold no state; fonts/FontRegistry.h hands out one shared object per class.
#pragma once

#include "fonts/CGlyphSetFont.h"

namespace qeLibrary {

// Carries no layout of its own: proportional or fixed pitch reaches StrokeWithFont as a separate
// argument, so this font passed with a layout other than Proportional advances by charWidth plus
// spacing like any fixed-pitch text.
class CPadsRomanFont : public CGlyphSetFont {
 public:
  // Takes no argument, so a caller cannot pair the class with foreign tables; GlyphSet() tells
  // which tables it got, or null.
  CPadsRomanFont();
};

class CCDNStdFont : public CGlyphSetFont {
 public:
  CCDNStdFont();
};

class CMGCStdFont : public CGlyphSetFont {
 public:
  CMGCStdFont();
};

class CCADFont_VF_MGCSTD : public CGlyphSetFont {
 public:
  CCADFont_VF_MGCSTD();
};

class CCADFont_VF_MGCGDT : public CGlyphSetFont {
 public:
  CCADFont_VF_MGCGDT();
};

class CCADFont_VF_MENTORSTD : public CGlyphSetFont {
 public:
  CCADFont_VF_MENTORSTD();
};

// Copying one of these objects copies only the table pointer. Both copies then read the same
// tables, and no font deletes them, so the tables must outlive every font object.
class CCADFont_VF_ZUKEN1 : public CGlyphSetFont {
 public:
  CCADFont_VF_ZUKEN1();
};

class CCADFont_VF_ZUKEN2 : public CGlyphSetFont {
 public:
  CCADFont_VF_ZUKEN2();
};

class CCADFont_VF_ZUKEN3 : public CGlyphSetFont {
 public:
  CCADFont_VF_ZUKEN3();
};

class CCADFont_VF_ZUKEN4 : public CGlyphSetFont {
 public:
  CCADFont_VF_ZUKEN4();
};

class CCADFont_VF_ZUKEN5 : public CGlyphSetFont {
 public:
  CCADFont_VF_ZUKEN5();
};

class CCADFont_VF_ZUKEN6 : public CGlyphSetFont {
 public:
  CCADFont_VF_ZUKEN6();
};

// Follows 6 directly, as there is no class for 7 or 8; the number in the name cannot serve as a
// running index.
class CCADFont_VF_ZUKEN9 : public CGlyphSetFont {
 public:
  CCADFont_VF_ZUKEN9();
};

class CCADFont_VF_ZUKEN10 : public CGlyphSetFont {
 public:
  CCADFont_VF_ZUKEN10();
};

class CCADFont_VF_FIXED : public CGlyphSetFont {
 public:
  CCADFont_VF_FIXED();
};

class CCADFont_VF_ISO88591_M : public CGlyphSetFont {
 public:
  CCADFont_VF_ISO88591_M();
};

class CCADFont_VF_IGES1003 : public CGlyphSetFont {
 public:
  CCADFont_VF_IGES1003();
};

class CCADFont_VF_MIL_STD : public CGlyphSetFont {
 public:
  CCADFont_VF_MIL_STD();
};

class CCADFont_VF_PLOT : public CGlyphSetFont {
 public:
  CCADFont_VF_PLOT();
};

class CCADFont_VF_STD : public CGlyphSetFont {
 public:
  CCADFont_VF_STD();
};

class CCADFont_VF_ISO : public CGlyphSetFont {
 public:
  CCADFont_VF_ISO();
};

class CCADFont_VF_ISO88591_P : public CGlyphSetFont {
 public:
  CCADFont_VF_ISO88591_P();
};

class CCADFont_VF_MICROFILM : public CGlyphSetFont {
 public:
  CCADFont_VF_MICROFILM();
};

class CCADFont_VF_LEROY : public CGlyphSetFont {
 public:
  CCADFont_VF_LEROY();
};

class CCADFont_VF_ROMAN : public CGlyphSetFont {
 public:
  CCADFont_VF_ROMAN();
};

// Weight and slant are chosen by class: the stroking calls take no argument for either, so bold
// text is drawn by picking a bold font.
class CCADFont_VF_ROMANBOLD : public CGlyphSetFont {
 public:
  CCADFont_VF_ROMANBOLD();
};

class CCADFont_VF_ROMANBOLDITALIC : public CGlyphSetFont {
 public:
  CCADFont_VF_ROMANBOLDITALIC();
};

class CCADFont_VF_ROMANITALIC : public CGlyphSetFont {
 public:
  CCADFont_VF_ROMANITALIC();
};

class CCADFont_VF_GOTHIC : public CGlyphSetFont {
 public:
  CCADFont_VF_GOTHIC();
};

class CCADFont_VF_OLDENGLISH : public CGlyphSetFont {
 public:
  CCADFont_VF_OLDENGLISH();
};

class CCADFont_VF_SANSSERIF : public CGlyphSetFont {
 public:
  CCADFont_VF_SANSSERIF();
};

class CCADFont_VF_SANSSERIFBOLD : public CGlyphSetFont {
 public:
  CCADFont_VF_SANSSERIFBOLD();
};

class CCADFont_VF_SCRIPT : public CGlyphSetFont {
 public:
  CCADFont_VF_SCRIPT();
};

// Overrides nothing, like the classes above; the base class does the work, so a change to
// CGlyphSetFont reaches all of them.
class CCADFont_VF_SCRIPTBOLD : public CGlyphSetFont {
 public:
  CCADFont_VF_SCRIPTBOLD();
};

}  // namespace qeLibrary
