/*
 * Turns a font name from a design into the class, layout and shared font object that will draw it.
 * A name is searched in kFontNames, and the row found goes through Select, which keeps it only if
 * its class has a glyph set and otherwise picks the "std" font. Classes are then reached by using
 * the FontClassId value as an index into kFontClasses and FontObjects::byId, so both must stay in
 * enum order. The tables are constant, and the font objects are built on the first request for
 * one.
 */
#include "fonts/FontRegistry.h"

#include <cstring>

#include "fonts/FontClasses.h"
#include "fonts/glyphs/GlyphSets.h"
#include "foundation/qeString.h"

namespace qeLibrary {

namespace {

// One row of the registry. Lookups index by position and never read id; it is there for
// RegistryInIdOrder to compare with the position.
struct FontClassEntry {
  FontClassId id;
  const char* className;
  // Select reads nullptr here as "use the fallback", so a class without a set may keep its names
  // in kFontNames.
  const GlyphSetData* glyphSet;  // nullptr while the set is not built
};

// The registry: one line per font class, in the order of FontClassId, with
// the glyph set the class draws with. Registering a new glyph set means
// replacing the nullptr of its class by the address of its set (declared in
// fonts/glyphs/GlyphSets.h). Until then every name of the class falls back to
// the "std" font.
constexpr FontClassEntry kFontClasses[] = {
    {FontClassId::PadsRoman, "CPadsRomanFont", &kGlyphSet_CPadsRomanFont},

    // Mentor, Cadence and standard
    {FontClassId::CDNStd, "CCDNStdFont", &kGlyphSet_CCDNStdFont},
    {FontClassId::MGCStd, "CMGCStdFont", &kGlyphSet_CMGCStdFont},
    {FontClassId::VF_MGCSTD, "CCADFont_VF_MGCSTD", &kGlyphSet_CCADFont_VF_MGCSTD},
    {FontClassId::VF_MGCGDT, "CCADFont_VF_MGCGDT", &kGlyphSet_CCADFont_VF_MGCGDT},
    {FontClassId::VF_MENTORSTD, "CCADFont_VF_MENTORSTD", &kGlyphSet_CCADFont_VF_MENTORSTD},

    // Zuken
    {FontClassId::VF_ZUKEN1, "CCADFont_VF_ZUKEN1", &kGlyphSet_CCADFont_VF_ZUKEN1},
    {FontClassId::VF_ZUKEN2, "CCADFont_VF_ZUKEN2", &kGlyphSet_CCADFont_VF_ZUKEN2},
    {FontClassId::VF_ZUKEN3, "CCADFont_VF_ZUKEN3", &kGlyphSet_CCADFont_VF_ZUKEN3},
    {FontClassId::VF_ZUKEN4, "CCADFont_VF_ZUKEN4", &kGlyphSet_CCADFont_VF_ZUKEN4},
    {FontClassId::VF_ZUKEN5, "CCADFont_VF_ZUKEN5", &kGlyphSet_CCADFont_VF_ZUKEN5},
    {FontClassId::VF_ZUKEN6, "CCADFont_VF_ZUKEN6", &kGlyphSet_CCADFont_VF_ZUKEN6},
    {FontClassId::VF_ZUKEN9, "CCADFont_VF_ZUKEN9", &kGlyphSet_CCADFont_VF_ZUKEN9},
    {FontClassId::VF_ZUKEN10, "CCADFont_VF_ZUKEN10", &kGlyphSet_CCADFont_VF_ZUKEN10},

    // technical
    {FontClassId::VF_FIXED, "CCADFont_VF_FIXED", &kGlyphSet_CCADFont_VF_FIXED},
    {FontClassId::VF_ISO88591_M, "CCADFont_VF_ISO88591_M", &kGlyphSet_CCADFont_VF_ISO88591_M},
    {FontClassId::VF_IGES1003, "CCADFont_VF_IGES1003", &kGlyphSet_CCADFont_VF_IGES1003},
    {FontClassId::VF_MIL_STD, "CCADFont_VF_MIL_STD", &kGlyphSet_CCADFont_VF_MIL_STD},
    {FontClassId::VF_PLOT, "CCADFont_VF_PLOT", &kGlyphSet_CCADFont_VF_PLOT},
    {FontClassId::VF_STD, "CCADFont_VF_STD", &kGlyphSet_CCADFont_VF_STD},
    {FontClassId::VF_ISO, "CCADFont_VF_ISO", &kGlyphSet_CCADFont_VF_ISO},
    {FontClassId::VF_ISO88591_P, "CCADFont_VF_ISO88591_P", &kGlyphSet_CCADFont_VF_ISO88591_P},
    {FontClassId::VF_MICROFILM, "CCADFont_VF_MICROFILM", &kGlyphSet_CCADFont_VF_MICROFILM},
    {FontClassId::VF_LEROY, "CCADFont_VF_LEROY", &kGlyphSet_CCADFont_VF_LEROY},

    // Roman and Gothic
    {FontClassId::VF_ROMAN, "CCADFont_VF_ROMAN", &kGlyphSet_CCADFont_VF_ROMAN},
    {FontClassId::VF_ROMANBOLD, "CCADFont_VF_ROMANBOLD", &kGlyphSet_CCADFont_VF_ROMANBOLD},
    {FontClassId::VF_ROMANBOLDITALIC, "CCADFont_VF_ROMANBOLDITALIC", &kGlyphSet_CCADFont_VF_ROMANBOLDITALIC},
    {FontClassId::VF_ROMANITALIC, "CCADFont_VF_ROMANITALIC", &kGlyphSet_CCADFont_VF_ROMANITALIC},
    {FontClassId::VF_GOTHIC, "CCADFont_VF_GOTHIC", &kGlyphSet_CCADFont_VF_GOTHIC},
    {FontClassId::VF_OLDENGLISH, "CCADFont_VF_OLDENGLISH", &kGlyphSet_CCADFont_VF_OLDENGLISH},

    // sans-serif and script
    {FontClassId::VF_SANSSERIF, "CCADFont_VF_SANSSERIF", &kGlyphSet_CCADFont_VF_SANSSERIF},
    {FontClassId::VF_SANSSERIFBOLD, "CCADFont_VF_SANSSERIFBOLD", &kGlyphSet_CCADFont_VF_SANSSERIFBOLD},
    {FontClassId::VF_SCRIPT, "CCADFont_VF_SCRIPT", &kGlyphSet_CCADFont_VF_SCRIPT},
    {FontClassId::VF_SCRIPTBOLD, "CCADFont_VF_SCRIPTBOLD", &kGlyphSet_CCADFont_VF_SCRIPTBOLD},
};

// Walks the rows at compile time and compares each id with its position, so a swapped, repeated or
// skipped class stops the build. Without this, indexing kFontClasses by id could return another
// class's glyph set or name.
constexpr bool RegistryInIdOrder() {
  int i = 0;
  for (const FontClassEntry& entry : kFontClasses)
    if (static_cast<int>(entry.id) != i++) return false;
  // After the loop i is the number of rows. This catches rows missing from the end, which the
  // position test alone would accept: 33 correct rows would pass the loop but not equal
  // kFontClassCount (34).
  return i == kFontClassCount;
}
static_assert(RegistryInIdOrder(), "one registry line per font class, in FontClassId order");

constexpr FontLayout kFixed = FontLayout::FixedPitch;

// Every font name carried by design files, in the order it is compared.
constexpr FontNameEntry kFontNames[] = {
    {"<Romansim Stroke Font>", FontClassId::PadsRoman, FontLayout::Proportional},
    {"<PADS Stroke Font>", FontClassId::PadsRoman, FontLayout::Proportional},
    {"ansifont", FontClassId::CDNStd, kFixed},
    {"std", FontClassId::MGCStd, kFixed},
    {"vf_std", FontClassId::VF_STD, kFixed},
    {"vf_iso", FontClassId::VF_ISO, kFixed},
    {"vf_microfilm", FontClassId::VF_MICROFILM, kFixed},
    {"vf_mil_std", FontClassId::VF_MIL_STD, kFixed},
    {"vf_leroy", FontClassId::VF_LEROY, kFixed},
    {"vf_iso88591-p", FontClassId::VF_ISO88591_P, kFixed},
    {"vf_iso88591-m", FontClassId::VF_ISO88591_M, kFixed},
    {"vf_iges1003", FontClassId::VF_IGES1003, kFixed},
    {"vf_fixed", FontClassId::VF_FIXED, kFixed},
    {"vf_gothic", FontClassId::VF_GOTHIC, kFixed},
    {"vf_MentorSTD", FontClassId::VF_MENTORSTD, kFixed},
    {"vf_MgcGDT", FontClassId::VF_MGCGDT, kFixed},
    {"vf_MgcSTD", FontClassId::VF_MGCSTD, kFixed},
    {"vf_oldenglish", FontClassId::VF_OLDENGLISH, kFixed},
    {"vf_plot", FontClassId::VF_PLOT, kFixed},
    {"vf_roman", FontClassId::VF_ROMAN, kFixed},
    {"vf_romanbolditalic", FontClassId::VF_ROMANBOLDITALIC, kFixed},
    {"vf_romanitalic", FontClassId::VF_ROMANITALIC, kFixed},
    {"vf_romanbold", FontClassId::VF_ROMANBOLD, kFixed},
    {"vf_sansserif", FontClassId::VF_SANSSERIF, kFixed},
    {"vf_sansserifbold", FontClassId::VF_SANSSERIFBOLD, kFixed},
    {"vf_script", FontClassId::VF_SCRIPT, kFixed},
    {"vf_scriptbold", FontClassId::VF_SCRIPTBOLD, kFixed},
    {"zafont", FontClassId::VF_ZUKEN1, kFixed},
    {"_zafont", FontClassId::VF_ZUKEN2, kFixed},
    {"zafont0", FontClassId::VF_ZUKEN3, kFixed},
    {"_zafont0", FontClassId::VF_ZUKEN4, kFixed},
    {"sysfont", FontClassId::VF_ZUKEN5, kFixed},
    {"_sysfont", FontClassId::VF_ZUKEN6, kFixed},
    {"zpafont0", FontClassId::VF_ZUKEN1, kFixed},
    {"_zpafont0", FontClassId::VF_ZUKEN1, kFixed},
    {"zvisula", FontClassId::VF_ZUKEN9, kFixed},
    {"_zvisula", FontClassId::VF_ZUKEN10, kFixed},
};
// Taken from the array itself, so a row added to kFontNames is counted without further edits.
constexpr int kFontNameCount = static_cast<int>(sizeof(kFontNames) / sizeof(kFontNames[0]));

// One object of every class, made on first use (thread-safe) and kept for
// the life of the program.
struct FontObjects {
  // A new class needs a member here and its address at the matching place in byId. The compiler
  // checks neither the order of byId nor that it is full: a short list leaves null pointers at the
  // end, which qeFontObject would dereference. Because byId points at members of this same object,
  // a copy of FontObjects would still point into the original.
  CPadsRomanFont padsRoman;
  CCDNStdFont cdnStd;
  CMGCStdFont mgcStd;
  CCADFont_VF_MGCSTD mgcStdVf;
  CCADFont_VF_MGCGDT mgcGdt;
  CCADFont_VF_MENTORSTD mentorStd;
  CCADFont_VF_ZUKEN1 zuken1;
  CCADFont_VF_ZUKEN2 zuken2;
  CCADFont_VF_ZUKEN3 zuken3;
  CCADFont_VF_ZUKEN4 zuken4;
  CCADFont_VF_ZUKEN5 zuken5;
  CCADFont_VF_ZUKEN6 zuken6;
  CCADFont_VF_ZUKEN9 zuken9;
  CCADFont_VF_ZUKEN10 zuken10;
  CCADFont_VF_FIXED fixed;
  CCADFont_VF_ISO88591_M iso88591M;
  CCADFont_VF_IGES1003 iges1003;
  CCADFont_VF_MIL_STD milStd;
  CCADFont_VF_PLOT plot;
  CCADFont_VF_STD vfStd;
  CCADFont_VF_ISO iso;
  CCADFont_VF_ISO88591_P iso88591P;
  CCADFont_VF_MICROFILM microfilm;
  CCADFont_VF_LEROY leroy;
  CCADFont_VF_ROMAN roman;
  CCADFont_VF_ROMANBOLD romanBold;
  CCADFont_VF_ROMANBOLDITALIC romanBoldItalic;
  CCADFont_VF_ROMANITALIC romanItalic;
  CCADFont_VF_GOTHIC gothic;
  CCADFont_VF_OLDENGLISH oldEnglish;
  CCADFont_VF_SANSSERIF sansSerif;
  CCADFont_VF_SANSSERIFBOLD sansSerifBold;
  CCADFont_VF_SCRIPT script;
  CCADFont_VF_SCRIPTBOLD scriptBold;

  // In FontClassId order.
  const CCADFont* byId[kFontClassCount] = {
      &padsRoman, &cdnStd,     &mgcStd,    &mgcStdVf,    &mgcGdt,        &mentorStd, &zuken1,
      &zuken2,    &zuken3,     &zuken4,    &zuken5,      &zuken6,        &zuken9,    &zuken10,
      &fixed,     &iso88591M,  &iges1003,  &milStd,      &plot,          &vfStd,     &iso,
      &iso88591P, &microfilm,  &leroy,     &roman,       &romanBold,     &romanBoldItalic,
      &romanItalic, &gothic,   &oldEnglish, &sansSerif,  &sansSerifBold, &script,    &scriptBold,
  };
};

// The reference stays valid after the call, which lets Select hand out plain pointers to the
// members that nobody has to release.
const FontObjects& Objects() {
  static const FontObjects objects;
  return objects;
}

// Applies the fallback rule for both qeSelectFont overloads. A null entry means that no name
// matched.
FontSelection Select(const FontNameEntry* entry) {
  // Starts as the complete "std" answer, so an unknown name needs no branch of its own.
  FontSelection selection{FontClassId::MGCStd, FontLayout::FixedPitch, nullptr};
  // Class and layout are replaced together. If PadsRoman had no glyph set, "<PADS Stroke Font>"
  // would have to give MGCStd with FixedPitch; keeping its Proportional layout would space the std
  // glyphs by the wrong rule.
  if (entry != nullptr && qeFontGlyphSet(entry->classId) != nullptr) {
    selection.classId = entry->classId;
    selection.layout = entry->layout;
  }
  // Fetched last, from the class that was finally chosen, so font and classId always agree.
  selection.font = &qeFontObject(selection.classId);
  return selection;
}

}  // namespace

// Scans the names in table order and stops at the first equal one. The names in the table are
// distinct, so reordering rows changes the search order and the list from qeFontNames, but not
// which class a name selects.
FontSelection qeSelectFont(const qeString& fontName) {
  for (const FontNameEntry& entry : kFontNames)
    if (fontName == entry.name) return Select(&entry);
  return Select(nullptr);
}

// Gives null the same result as an unknown name. The comparison respects case: "VF_GOTHIC" does
// not equal "vf_gothic" and ends up with the std font.
FontSelection qeSelectFont(const char* fontName) {
  if (fontName != nullptr) {
    for (const FontNameEntry& entry : kFontNames)
      if (std::strcmp(fontName, entry.name) == 0) return Select(&entry);
  }
  return Select(nullptr);
}

// Returns the table itself, which the caller must not free. It has no end marker, so a caller that
// walks it needs count; null is accepted by callers that only want the pointer.
const FontNameEntry* qeFontNames(int* count) {
  if (count != nullptr) *count = kFontNameCount;
  return kFontNames;
}

// The range test comes first because an enum class can hold any int32_t by a cast. A null result
// therefore means either an id outside 0..33 or a class with no set registered.
const GlyphSetData* qeFontGlyphSet(FontClassId id) {
  const int index = static_cast<int>(id);
  if (index < 0 || index >= kFontClassCount) return nullptr;
  return kFontClasses[index].glyphSet;
}

// An id out of range gives an empty string rather than null, so the result can be printed or
// compared directly.
const char* qeFontClassName(FontClassId id) {
  const int index = static_cast<int>(id);
  if (index < 0 || index >= kFontClassCount) return "";
  return kFontClasses[index].className;
}

// A reference cannot be null, so an id out of range is turned into MGCStd (index 2). The glyph set
// is not looked at here: a class without one still returns its own object, and only Select
// replaces it.
const CCADFont& qeFontObject(FontClassId id) {
  int index = static_cast<int>(id);
  if (index < 0 || index >= kFontClassCount) index = static_cast<int>(FontClassId::MGCStd);
  return *Objects().byId[index];
}

}  // namespace qeLibrary
