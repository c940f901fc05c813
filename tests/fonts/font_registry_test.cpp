/*
 * Checks how a font name leads to a class id, a layout, a shared font object and a glyph set. The
 * expected table kNames drives most of the tests: it is compared with the registry's own name
 * list, then each row is followed through object lookup and name selection. Names without an exact
 * match, and names whose class has no registered set, must end at the "std" font. Two further
 * tests walk the class ids themselves, checking that class names are distinct and that registered
 * glyph tables stay within their bounds.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

#include "fonts/FontClasses.h"
#include "fonts/FontRegistry.h"
#include "foundation/qeString.h"

using namespace qeLibrary;

namespace {

// The type is held by reference because std::type_info cannot be copied; the objects typeid refers
// to live until the program ends, so the reference stays valid.
struct NameCase {
  const char* name;
  FontClassId classId;
  const std::type_info& type;
};

// Every font name of the system with the class it names.
const NameCase kNames[] = {
    {"<Romansim Stroke Font>", FontClassId::PadsRoman, typeid(CPadsRomanFont)},
    {"<PADS Stroke Font>", FontClassId::PadsRoman, typeid(CPadsRomanFont)},
    {"ansifont", FontClassId::CDNStd, typeid(CCDNStdFont)},
    {"std", FontClassId::MGCStd, typeid(CMGCStdFont)},
    {"vf_std", FontClassId::VF_STD, typeid(CCADFont_VF_STD)},
    {"vf_iso", FontClassId::VF_ISO, typeid(CCADFont_VF_ISO)},
    {"vf_microfilm", FontClassId::VF_MICROFILM, typeid(CCADFont_VF_MICROFILM)},
    {"vf_mil_std", FontClassId::VF_MIL_STD, typeid(CCADFont_VF_MIL_STD)},
    {"vf_leroy", FontClassId::VF_LEROY, typeid(CCADFont_VF_LEROY)},
    {"vf_iso88591-p", FontClassId::VF_ISO88591_P, typeid(CCADFont_VF_ISO88591_P)},
    {"vf_iso88591-m", FontClassId::VF_ISO88591_M, typeid(CCADFont_VF_ISO88591_M)},
    {"vf_iges1003", FontClassId::VF_IGES1003, typeid(CCADFont_VF_IGES1003)},
    {"vf_fixed", FontClassId::VF_FIXED, typeid(CCADFont_VF_FIXED)},
    {"vf_gothic", FontClassId::VF_GOTHIC, typeid(CCADFont_VF_GOTHIC)},
    {"vf_MentorSTD", FontClassId::VF_MENTORSTD, typeid(CCADFont_VF_MENTORSTD)},
    {"vf_MgcGDT", FontClassId::VF_MGCGDT, typeid(CCADFont_VF_MGCGDT)},
    {"vf_MgcSTD", FontClassId::VF_MGCSTD, typeid(CCADFont_VF_MGCSTD)},
    {"vf_oldenglish", FontClassId::VF_OLDENGLISH, typeid(CCADFont_VF_OLDENGLISH)},
    {"vf_plot", FontClassId::VF_PLOT, typeid(CCADFont_VF_PLOT)},
    {"vf_roman", FontClassId::VF_ROMAN, typeid(CCADFont_VF_ROMAN)},
    {"vf_romanbolditalic", FontClassId::VF_ROMANBOLDITALIC, typeid(CCADFont_VF_ROMANBOLDITALIC)},
    {"vf_romanitalic", FontClassId::VF_ROMANITALIC, typeid(CCADFont_VF_ROMANITALIC)},
    {"vf_romanbold", FontClassId::VF_ROMANBOLD, typeid(CCADFont_VF_ROMANBOLD)},
    {"vf_sansserif", FontClassId::VF_SANSSERIF, typeid(CCADFont_VF_SANSSERIF)},
    {"vf_sansserifbold", FontClassId::VF_SANSSERIFBOLD, typeid(CCADFont_VF_SANSSERIFBOLD)},
    {"vf_script", FontClassId::VF_SCRIPT, typeid(CCADFont_VF_SCRIPT)},
    {"vf_scriptbold", FontClassId::VF_SCRIPTBOLD, typeid(CCADFont_VF_SCRIPTBOLD)},
    {"zafont", FontClassId::VF_ZUKEN1, typeid(CCADFont_VF_ZUKEN1)},
    {"_zafont", FontClassId::VF_ZUKEN2, typeid(CCADFont_VF_ZUKEN2)},
    {"zafont0", FontClassId::VF_ZUKEN3, typeid(CCADFont_VF_ZUKEN3)},
    {"_zafont0", FontClassId::VF_ZUKEN4, typeid(CCADFont_VF_ZUKEN4)},
    {"sysfont", FontClassId::VF_ZUKEN5, typeid(CCADFont_VF_ZUKEN5)},
    {"_sysfont", FontClassId::VF_ZUKEN6, typeid(CCADFont_VF_ZUKEN6)},
    {"zpafont0", FontClassId::VF_ZUKEN1, typeid(CCADFont_VF_ZUKEN1)},
    {"_zpafont0", FontClassId::VF_ZUKEN1, typeid(CCADFont_VF_ZUKEN1)},
    {"zvisula", FontClassId::VF_ZUKEN9, typeid(CCADFont_VF_ZUKEN9)},
    {"_zvisula", FontClassId::VF_ZUKEN10, typeid(CCADFont_VF_ZUKEN10)},
};

TEST(FontRegistryTest, NameTableHoldsEveryNameOnce) {
  int count = 0;
  const FontNameEntry* names = qeFontNames(&count);
  // The rows are compared index by index, so kNames must follow the registry's order as well as
  // its content. A differing length stops the test before kNames could be read past its end.
  ASSERT_EQ(count, static_cast<int>(std::size(kNames)));
  std::set<std::string> seen;
  for (int i = 0; i < count; ++i) {
    // Names must be unique but class ids need not be: "zafont", "zpafont0" and "_zpafont0" all
    // select VF_ZUKEN1. The second member of insert's result is false when the name was already
    // there.
    EXPECT_TRUE(seen.insert(names[i].name).second) << names[i].name;
    EXPECT_STREQ(names[i].name, kNames[i].name);
    EXPECT_EQ(names[i].classId, kNames[i].classId) << names[i].name;
    const bool pads = names[i].classId == FontClassId::PadsRoman;
    EXPECT_EQ(names[i].layout, pads ? FontLayout::Proportional : FontLayout::FixedPitch);
  }
}

TEST(FontRegistryTest, EveryClassHasItsOwnSharedObject) {
  for (const NameCase& c : kNames) {
    const CCADFont& font = qeFontObject(c.classId);
    EXPECT_EQ(typeid(font), c.type) << c.name;
    // The shared object draws with the set registered for its class.
    const auto* glyphFont = dynamic_cast<const CGlyphSetFont*>(&font);
    // The pointer form of dynamic_cast gives null for a font that is not a CGlyphSetFont, and the
    // assertion ends the test before that null is used.
    ASSERT_NE(glyphFont, nullptr) << c.name;
    // This compares addresses, so an equal copy of the set would not pass. A class with no
    // registered set passes when both sides are null.
    EXPECT_EQ(glyphFont->GlyphSet(), qeFontGlyphSet(c.classId)) << c.name;
  }
}

TEST(FontRegistryTest, ClassNamesAreDistinct) {
  std::set<std::string> seen;
  // The ids are cast from plain integers, so the enumeration has to run from 0 to kFontClassCount
  // - 1 without gaps.
  for (int id = 0; id < kFontClassCount; ++id) {
    const std::string name = qeFontClassName(static_cast<FontClassId>(id));
    EXPECT_FALSE(name.empty()) << id;
    EXPECT_TRUE(seen.insert(name).second) << name;
  }
  EXPECT_STREQ(qeFontClassName(FontClassId::VF_ZUKEN10), "CCADFont_VF_ZUKEN10");
}

TEST(FontRegistryTest, NamesSelectTheirClassOnceItsSetIsRegistered) {
  for (const NameCase& c : kNames) {
    const FontSelection sel = qeSelectFont(qeString(c.name));
    // A class may exist before its glyph table does. Both outcomes are covered, so registering a
    // set later moves its names to the first branch without an edit here.
    if (qeFontGlyphSet(c.classId) != nullptr) {
      EXPECT_EQ(sel.classId, c.classId) << c.name;
      EXPECT_EQ(typeid(*sel.font), c.type) << c.name;
    } else {
      // Not built yet: drawn with "std" as an unknown name would be.
      EXPECT_EQ(sel.classId, FontClassId::MGCStd) << c.name;
      EXPECT_EQ(sel.layout, FontLayout::FixedPitch) << c.name;
    }
    // Selecting by plain text must agree with selecting by qeString, down to the same font object,
    // not merely one of the same type.
    const FontSelection byText = qeSelectFont(c.name);
    EXPECT_EQ(byText.classId, sel.classId) << c.name;
    EXPECT_EQ(byText.font, sel.font) << c.name;
  }
}

TEST(FontRegistryTest, NamesMatchExactlyWithCase) {
  // Most of these are near misses of real names: other case, a trailing space or a leading space.
  // They show that selection neither folds case nor trims.
  const char* unknown[] = {"STD", "vf_mgcstd", "<pads stroke font>", "<PADS Stroke Font> ",
                           " zafont", "", "Arial"};
  for (const char* name : unknown) {
    const FontSelection sel = qeSelectFont(qeString(name));
    EXPECT_EQ(sel.classId, FontClassId::MGCStd) << name;
    EXPECT_EQ(sel.layout, FontLayout::FixedPitch) << name;
    EXPECT_EQ(typeid(*sel.font), typeid(CMGCStdFont)) << name;
  }
  // The cast picks the plain text overload for the null pointer. Null text and an empty qeString
  // are both treated like an unknown name.
  EXPECT_EQ(qeSelectFont(static_cast<const char*>(nullptr)).classId, FontClassId::MGCStd);
  EXPECT_EQ(qeSelectFont(qeString()).classId, FontClassId::MGCStd);
}

TEST(FontRegistryTest, PadsFontIsProportional) {
  const FontSelection sel = qeSelectFont("<PADS Stroke Font>");
  // There is no branch for a missing set here: without a registered set the name would fall back
  // to MGCStd and FixedPitch, so this test also needs the PadsRoman table to be present.
  EXPECT_EQ(sel.classId, FontClassId::PadsRoman);
  EXPECT_EQ(sel.layout, FontLayout::Proportional);
}

TEST(FontRegistryTest, RegisteredSetsAreWellFormed) {
  for (int id = 0; id < kFontClassCount; ++id) {
    const GlyphSetData* set = qeFontGlyphSet(static_cast<FontClassId>(id));
    if (set == nullptr) continue;
    const std::string name = qeFontClassName(static_cast<FontClassId>(id));
    // The set carries one of the names that select its class.
    bool named = false;
    // The null check stands before the std::string is built, since constructing one from a null
    // pointer is undefined. Any one of a class's names is enough, which matters where several
    // names share an id.
    for (const NameCase& c : kNames)
      named = named || (static_cast<int>(c.classId) == id && set->fontName != nullptr &&
                        std::string(set->fontName) == c.name);
    EXPECT_TRUE(named) << name << " carries " << (set->fontName ? set->fontName : "no name");
    EXPECT_EQ(set->firstCode, 32) << name;
    EXPECT_TRUE(set->lastCode == 126 || set->lastCode == 127) << name;
    for (int code = set->firstCode; code <= set->lastCode; ++code) {
      // Entries are stored from firstCode on, so code 32 is at index 0 when firstCode is 32.
      const GlyphEntry& g = set->glyphs[code - set->firstCode];
      // Callers draw into buffers of kMaxGlyphSegments, as the other font tests do, so a larger
      // glyph would overrun them.
      EXPECT_LE(g.segmentCount, static_cast<uint32_t>(kMaxGlyphSegments)) << name << " " << code;
      // The run of segments must end within the shared segment array. An empty glyph may point at
      // the very end, since its sum then equals segmentTotal.
      EXPECT_LE(g.firstSegment + g.segmentCount, set->segmentTotal) << name << " " << code;
      if (code == 32) {
        EXPECT_EQ(g.segmentCount, 0u) << name;
      }
    }
  }
}

}  // namespace
