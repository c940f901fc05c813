/*
 * Translates the words of Allegro board data into numeric codes, combines class and subclass codes
 * into layer identifiers, and gives layers their titles. The constant rows below are the source;
 * the constructor turns them into hash maps, then resolves the explicit class and subclass pairs
 * through the subclass words, then collects the titles. Layers and titles each have an explicit
 * map plus a rule that computes the numbered cases, so the two sides have to be changed together.
 * One shared instance, reached through Get, is filled once and only read afterwards.
 */
#include "formats/allegro/qeAllegroKeywords.h"

#include <map>
#include <unordered_map>
#include <vector>

namespace qeLibrary {

namespace {

// The word must be a string literal or live as long: the maps in Tables keep views of it and make
// no copy.
struct Row {
  const char* word;
  uint32_t code;
};

const Row kRecordKinds[] = {{"A", brd::kRecordA}, {"J", brd::kRecordJ}, {"S", brd::kRecordS}};

// qeUnit codes: inch 2, mil 0, micrometre 5, millimetre 1, centimetre 3.
const Row kUnits[] = {
    {"inches", 2}, {"mils", 0}, {"microns", 5}, {"millimeters", 1}, {"centimeters", 3}};

// Several words share a code, such as "ETCH" and "CONDUCTOR" (0x1202F000) or "PACKAGE KEEPIN" and
// "COMPONENT KEEPIN" (0x10010000), and from there on they behave as the same class. Every code has
// its low 12 bits clear, which leaves room for a subclass number.
const Row kClasses[] = {
    {"ANALYSIS", 0x12023000},          {"ANTI CONDUCTOR", 0x12025000},
    {"ANTI ETCH", 0x12025000},         {"BOARD GEOMETRY", 0x12026000},
    {"BOUNDARY", 0x60004000},          {"CAVITY", 0x12027000},
    {"COMPONENT GEOMETRY", 0x12031000}, {"COMPONENT KEEPIN", 0x10010000},
    {"COMPONENT KEEPOUT", 0x10012000}, {"COMPONENT VALUE", 0x12029000},
    {"CONDUCTOR", 0x1202F000},         {"CONSTRAINT REGION", 0x1202B000},
    {"DEVICE TYPE", 0x1202C000},       {"DRAWING FORMAT", 0x1300C000},
    {"DRC ERROR CLASS", 0x1202E000},   {"ETCH", 0x1202F000},
    {"MANUFACTURING", 0x12030000},     {"PACKAGE GEOMETRY", 0x12031000},
    {"PACKAGE KEEPIN", 0x10010000},    {"PACKAGE KEEPOUT", 0x10012000},
    {"PIN", 0x2000000},                {"PLAN", 0x12033000},
    {"REF DES", 0x12034000},           {"ROUTE KEEPIN", 0x10011000},
    {"ROUTE KEEPOUT", 0x10013000},     {"SUBSTRATE GEOMETRY", 0x12035000},
    {"TOLERANCE", 0x12036000},         {"USER PART NUMBER", 0x12037000},
    {"VIA CLASS", 0x1000000},          {"VIA KEEPOUT", 0x12039000},
};

// Each value is a layer identifier: class part in bits 12-31, number in 0-11.
const Row kSubclasses[] = {
    {"ALL", 0x000}, {"TOP_COND", 0x001}, {"BOT_COND", 0xFFE}, {"TOP", 0x001}, {"BOTTOM", 0xFFE},
    {"OUTLINE", 0x10001000},
    {"SILKSCREEN_TOP", 0x10002001}, {"SILKSCREEN_BOTTOM", 0x10002FFE},
    {"ASSEMBLY_TOP", 0x10003001}, {"ASSEMBLY_BOTTOM", 0x10003FFE},
    {"PASTEMASK_TOP", 0x10005001}, {"PASTEMASK_BOTTOM", 0x10005FFE},
    {"SOLDERMASK_TOP", 0x10006001}, {"SOLDERMASK_BOTTOM", 0x10006FFE},
    {"FILMMASKTOP", 0x10007001}, {"FILMMASKBOTTOM", 0x10007FFE},
    {"DISPLAY_TOP", 0x1000A001}, {"DISPLAY_BOTTOM", 0x1000AFFE},
    {"DIMENSION", 0x1000B000},
    {"PLACE_BOUND_TOP", 0x1000D001}, {"PLACE_BOUND_BOTTOM", 0x1000DFFE},
    {"DFA_BOUND_TOP", 0x1000E001}, {"DFA_BOUND_BOTTOM", 0x1000EFFE},
    {"BODY_CENTER", 0x1001D000},
    {"NCDRILL_LEGEND", 0x1001F000},
    {"PROBE_TOP", 0x10020001}, {"PROBE_BOTTOM", 0x10020FFE},
    {"ASSEMBLY_DETAIL", 0x12001000},
    {"ASSEMBLY_NOTES", 0x12002000},
    {"DRAWING_ORIGIN", 0x12003000},
    {"TOP_ROOM", 0x12004001}, {"BOTTOM_ROOM", 0x12004FFE}, {"BOTH_ROOMS", 0x12004000},
    {"NCROUTE_PATH", 0x12005000},
    {"OFF_GRID_AREA", 0x12006000},
    {"PLACE_GRID_TOP", 0x12007001}, {"PLACE_GRID_BOTTOM", 0x12007FFE},
    {"PLATING_BAR", 0x12008000},
    {"SWITCH_AREA_TOP", 0x12009001}, {"SWITCH_AREA_BOTTOM", 0x12009FFE},
    {"TOOLING_CONNERS", 0x1200A000},
    {"WB_GUIDE_LINE", 0x1200B000},
    {"MODULES", 0x1200C000},
    {"PAD_STACK_NAME", 0x1200D000},
    {"PIN_NUMBER", 0x1200E000},
    {"OUTER_LAYERS", 0x1200F000},
    {"INNER_SIGNAL_LAYERS", 0x12010000},
    {"INNER_PLANE_LAYERS", 0x12011000},
    {"REVISION_BLOCK", 0x12012000},
    {"REVISION_DATA", 0x12013000},
    {"TITLE_BLOCK", 0x12014000},
    {"TITLE_DATA", 0x12015000},
    {"WIRE", 0x12016000},
    {"AUTOSILK_TOP", 0x12017001}, {"AUTOSILK_BOTTOM", 0x12017FFE},
    {"NCDRILL_FIGURE", 0x12018000},
    {"NO_GLOSS_ALL", 0x1201A000}, {"NO_GLOSS_TOP", 0x1201A001}, {"NO_GLOSS_INTERNAL", 0x1201AFFF},
    {"NO_GLOSS_BOTTOM", 0x1201AFFE},
    {"NO_PROBE_TOP", 0x1201B001}, {"NO_PROBE_BOTTOM", 0x1201BFFE}, {"NO_PROBE_OUTLINE", 0x1201B000},
    {"XSECTION_CHART", 0x1201D000},
    {"DENSITY_VERY_HIGH", 0x1201E001}, {"DENSITY_HIGH", 0x1201E002}, {"DENSITY_MEDIUM", 0x1201E003},
    {"DENSITY_LOW", 0x1201E004}, {"DENSITY_VERY_LOW", 0x1201E005},
    {"HIGH_ISOCONTOUR", 0x1201F001}, {"MEDIUM1_ISOCONTOUR", 0x1201F002},
    {"MEDIUM2_ISOCONTOUR", 0x1201F003}, {"MEDIUM3_ISOCONTOUR", 0x1201F004},
    {"LOW_ISOCONTOUR", 0x1201F005},
    {"MODULE_TEMPERATURE", 0x12020000}, {"PCB_TEMPERATURE", 0x12020000},
    {"PACKAGE_TOP", 0x12022001}, {"PACKAGE_BOTTOM", 0x12022FFE},
};

// The X and Y variants share a code, so the direction of an oblong or hexagon cannot be recovered
// from it. Slots are listed with an underscore and with a space because words are matched exactly.
const Row kPadShapes[] = {
    {"CIRCLE", 0x100},        {"SQUARE", 0x200},         {"OBLONG_X", 0x400},
    {"OBLONG_Y", 0x400},      {"HEXAGON_X", 0x300},      {"HEXAGON_Y", 0x300},
    {"RECTANGLE", 0x200},     {"OCTAGON", 0x500},        {"SHAPE", 0x1000000},
    {"FLASH", 0x2000000},     {"CIRCLE_DRILL", 0x100},   {"OVAL_SLOT", 0x400},
    {"RECTANGLE_SLOT", 0x200}, {"OVAL SLOT", 0x400},     {"RECTANGLE SLOT", 0x200},
};

// The values 1 to 4 and the two polarity values 0x100 and 0x200 have no bits in common.
const Row kLayerTypes[] = {{"SURFACE", 1}, {"CONDUCTOR", 2},    {"DIELECTRIC", 3},
                           {"PLANE", 4},   {"POSITIVE", 0x100}, {"NEGATIVE", 0x200}};

// "P" and "N" give the same codes as their long forms; "O" has no long form here.
const Row kPlatings[] = {{"PLATED", 2}, {"NON_PLATED", 4}, {"P", 2}, {"N", 4}, {"O", 8}};

// "OPTIONAL" has code 0, which Lookup also returns for an unknown word; Contains tells them apart.
const Row kPadstackTypes[] = {{"OPTIONAL", 0},
                              {"THROUGH", 0x20000},
                              {"BLIND/BURIED", 0x10000},
                              {"MICRO", 8},
                              {"TEST", 16}};

// "None" and "DRAFTING" both give 0, again the same as an unknown word in Lookup. Case counts, so
// "NONE" is not found.
const Row kSymbolTypes[] = {
    {"None", 0}, {"PACKAGE", 1}, {"DRAFTING", 0}, {"FORMAT", 0x4000000}, {"MECHANICAL", 0x1000000}};

const Row kCompClasses[] = {{"IC", 0x10000}, {"IO", 0x40000}, {"DISCRETE", 0x20000}};

// The codes from 0x100 to 0x500 agree with kPadShapes for the same figures, with one trap: the pad
// shape "RECTANGLE" is 0x200, which is "FIG_RECTANGLE" here, while "RECTANGLE" in this table is
// brd::kKindRectangle.
const Row kGraphicKinds[] = {
    {"LINE", brd::kKindLine}, {"ARC", brd::kKindArc},       {"CIRCLE", 0x100},
    {"CROSS", 0x800},         {"FIG_RECTANGLE", 0x200},     {"RECTANGLE", brd::kKindRectangle},
    {"DIAMOND", 0x600},       {"OCTAGON_X", 0x500},         {"OCTAGON_Y", 0x500},
    {"HEXAGON_X", 0x300},     {"HEXAGON_Y", 0x300},         {"OBLONG_X", 0x400},
    {"OBLONG_Y", 0x400},      {"TRIANGLE_1", 0x700},        {"TEXT", brd::kKindText},
    {"RATSNEST", 0x108000E},  {"T", 0x108000F},
};

const Row kShapeRoles[] = {
    {"CONNECT", brd::kRoleConnect},         {"SHAPE", brd::kRoleShape},
    {"POLYGON", brd::kRolePolygon},         {"CROSS_HATCH_SHAPE", brd::kRoleCrossHatch},
    {"VOID", brd::kRoleVoid},               {"NOTCONNECT", brd::kRoleNotConnect},
};

const Row kJustifications[] = {{"LEFT", 1}, {"CENTER", 2}, {"RIGHT", 4}};

// A view of one row array. The length is stored beside the pointer because the arrays differ in
// size and the pointer alone loses it.
struct TableRows {
  const Row* rows;
  size_t count;
};

// Takes the array by reference so that the compiler deduces N. A plain pointer would not compile
// here, so a count cannot disagree with its array.
template <size_t N>
constexpr TableRows Rows(const Row (&rows)[N]) {
  return {rows, N};
}

// The position in this list is the eBrdTable value the table is looked up by, so the order must
// follow that enum. The assertion below compares only the number of tables; two swapped entries
// would still compile and answer with each other's codes.
const TableRows kTables[] = {
    Rows(kRecordKinds), Rows(kUnits),        Rows(kClasses),      Rows(kSubclasses),
    Rows(kPadShapes),   Rows(kLayerTypes),   Rows(kPlatings),     Rows(kPadstackTypes),
    Rows(kSymbolTypes), Rows(kCompClasses),  Rows(kGraphicKinds), Rows(kShapeRoles),
    Rows(kJustifications),
};
static_assert(sizeof kTables / sizeof kTables[0] == static_cast<size_t>(eBrdTable::Count));

// Classes whose subclasses 0..4095 (conductor numbers) map by rule: to the
// class code with the number in the low bits, or (conductor classes) to the
// number itself.
struct RuleClass {
  uint32_t classCode;
  uint32_t base;  // 0: the subclass number itself
};
// Examples with subclass 1: class 0x12025000 gives layer 0x12025001, the conductor class
// 0x1202F000 gives plain 1, and class 0x12039000 gives 0x10015001, since its layers lie under
// another class part. A nonzero base must have its low 12 bits clear, because the number is put in
// with OR.
const RuleClass kRuleClasses[] = {
    {0x12025000, 0x12025000}, {0x60004000, 0x60004000}, {0x12027000, 0x12027000},
    {0x1202B000, 0x1202B000}, {0x1202E000, 0x1202E000}, {0x10012000, 0x10012000},
    {0x10013000, 0x10013000}, {0x1202F000, 0},          {0x2000000, 0},
    {0x12033000, 0},          {0x1000000, 0},           {0x12039000, 0x10015000},
};

// Classes titled by rule: the class word, then " ALL", " TOP", " BOTTOM" or
// the bare number.
struct TitleClass {
  uint32_t classPart;
  const char* word;
};
// Keyed by the class part of the finished layer, not by the class code, which is why "VIA KEEPOUT"
// stands under 0x10015000. These are exactly the nonzero bases of kRuleClasses; a new base there
// needs a row here or its layers get an empty title.
const TitleClass kTitleClasses[] = {
    {0x12025000, "ANTI ETCH"},       {0x60004000, "BOUNDARY"},
    {0x12027000, "CAVITY"},          {0x1202B000, "CONSTRAINT REGION"},
    {0x1202E000, "DRC ERROR CLASS"}, {0x10012000, "PACKAGE KEEPOUT"},
    {0x10013000, "ROUTE KEEPOUT"},   {0x10015000, "VIA KEEPOUT"},
};

// The subclass must be spelled as in kSubclasses, because the constructor resolves it with at(),
// which throws for an unknown word.
struct Mapped {
  const char* subclass;
  uint32_t layer;  // 0: the subclass code itself
};
// The subclasses valid for one class. A pair that is neither listed here nor covered by
// kRuleClasses gives 0 in Layer.
struct ExplicitClass {
  uint32_t classCode;
  std::vector<Mapped> subclasses;
};

// Builds the list by value for the constructor, which needs it only while it fills Tables::layers.
std::vector<ExplicitClass> ExplicitLayerClasses() {
  // Shared by five classes: 0x12029000, 0x1202C000, 0x12034000, 0x12036000 and 0x12037000. A
  // change here affects them all.
  const std::vector<Mapped> text = {{"ASSEMBLY_TOP", 0},    {"ASSEMBLY_BOTTOM", 0},
                                    {"DISPLAY_TOP", 0},     {"DISPLAY_BOTTOM", 0},
                                    {"SILKSCREEN_TOP", 0},  {"SILKSCREEN_BOTTOM", 0}};
  // Shared by the pin class (0x2000000) and the via class (0x1000000). Both are in kRuleClasses
  // too, without conflict: the rule takes numbers up to 0xFFF, and these mask codes are all
  // larger.
  const std::vector<Mapped> masks = {{"SOLDERMASK_TOP", 0}, {"SOLDERMASK_BOTTOM", 0},
                                     {"PASTEMASK_TOP", 0},  {"PASTEMASK_BOTTOM", 0},
                                     {"FILMMASKTOP", 0},    {"FILMMASKBOTTOM", 0}};
  // A nonzero layer is needed where one word means different layers in different classes.
  // "OUTLINE" is its own 0x10001000 under 0x12026000, but 0x1300C000 under the drawing format and
  // 0x1201C000 under manufacturing. "ALL" needs one as well, since its own code is 0, which Layer
  // uses for "no layer".
  return {
      {0x12023000,
       {{"HIGH_ISOCONTOUR", 0}, {"MEDIUM1_ISOCONTOUR", 0}, {"MEDIUM2_ISOCONTOUR", 0},
        {"MEDIUM3_ISOCONTOUR", 0}, {"LOW_ISOCONTOUR", 0}, {"PCB_TEMPERATURE", 0}}},
      {0x12026000,
       {{"ASSEMBLY_DETAIL", 0}, {"ASSEMBLY_NOTES", 0}, {"OUTLINE", 0}, {"DIMENSION", 0},
        {"NCROUTE_PATH", 0}, {"OFF_GRID_AREA", 0}, {"PLACE_GRID_TOP", 0},
        {"PLACE_GRID_BOTTOM", 0}, {"PLATING_BAR", 0}, {"BOTH_ROOMS", 0}, {"TOP_ROOM", 0},
        {"BOTTOM_ROOM", 0}, {"SILKSCREEN_TOP", 0}, {"SILKSCREEN_BOTTOM", 0},
        {"SOLDERMASK_TOP", 0}, {"SOLDERMASK_BOTTOM", 0}, {"SWITCH_AREA_TOP", 0},
        {"SWITCH_AREA_BOTTOM", 0}, {"TOOLING_CONNERS", 0}, {"WB_GUIDE_LINE", 0}}},
      {0x12029000, text},
      {0x1202C000, text},
      {0x12034000, text},
      {0x12036000, text},
      {0x12037000, text},
      {0x1202B000, {{"OUTER_LAYERS", 0}, {"INNER_PLANE_LAYERS", 0}, {"INNER_SIGNAL_LAYERS", 0}}},
      {0x1300C000,
       {{"REVISION_BLOCK", 0}, {"REVISION_DATA", 0}, {"TITLE_BLOCK", 0}, {"TITLE_DATA", 0},
        {"OUTLINE", 0x1300C000}}},
      {0x12030000,
       {{"AUTOSILK_TOP", 0}, {"AUTOSILK_BOTTOM", 0}, {"NCDRILL_FIGURE", 0}, {"NCDRILL_LEGEND", 0},
        {"NO_GLOSS_ALL", 0}, {"NO_GLOSS_TOP", 0}, {"NO_GLOSS_INTERNAL", 0},
        {"NO_GLOSS_BOTTOM", 0}, {"NO_PROBE_TOP", 0}, {"NO_PROBE_BOTTOM", 0},
        {"OUTLINE", 0x1201C000}, {"PROBE_TOP", 0}, {"PROBE_BOTTOM", 0}, {"XSECTION_CHART", 0}}},
      {0x12031000,
       {{"ASSEMBLY_TOP", 0}, {"ASSEMBLY_BOTTOM", 0}, {"BODY_CENTER", 0}, {"DFA_BOUND_TOP", 0},
        {"DFA_BOUND_BOTTOM", 0}, {"DISPLAY_TOP", 0}, {"DISPLAY_BOTTOM", 0}, {"MODULES", 0},
        {"PAD_STACK_NAME", 0}, {"PASTEMASK_TOP", 0}, {"PASTEMASK_BOTTOM", 0}, {"PIN_NUMBER", 0},
        {"PLACE_BOUND_TOP", 0}, {"PLACE_BOUND_BOTTOM", 0}, {"SILKSCREEN_TOP", 0},
        {"SILKSCREEN_BOTTOM", 0}, {"SOLDERMASK_TOP", 0}, {"SOLDERMASK_BOTTOM", 0}}},
      {0x10010000, {{"ALL", 0x10010000}}},
      {0x10011000, {{"ALL", 0x10011000}}},
      {0x2000000, masks},
      {0x1000000, masks},
      {0x12033000,
       {{"DENSITY_VERY_HIGH", 0x12033001}, {"DENSITY_HIGH", 0x12033002},
        {"DENSITY_MEDIUM", 0x12033003}, {"DENSITY_LOW", 0x12033004},
        {"DENSITY_VERY_LOW", 0x12033005}}},
  };
}

}  // namespace

struct qeAllegroKeywords::Tables {
  // One map per table, because the same word can have different codes: "CONDUCTOR" is 0x1202F000
  // as a class and 2 as a layer type.
  std::unordered_map<std::string_view, uint32_t> words[static_cast<int>(eBrdTable::Count)];
  // Class code, then subclass code, to layer identifier.
  std::map<uint32_t, std::map<uint32_t, uint32_t>> layers;  // explicit entries
  // Keyed by layer identifier. Titles made by rule are not stored; LayerTitle composes them on
  // request.
  std::unordered_map<uint32_t, std::string> titles;         // explicit titles
};

qeAllegroKeywords::qeAllegroKeywords() {
  auto* t = new Tables();
  for (int i = 0; i < static_cast<int>(eBrdTable::Count); ++i) {
    // emplace leaves an existing key alone, so if a word were listed twice in one table, its first
    // row would count.
    for (size_t r = 0; r < kTables[i].count; ++r)
      t->words[i].emplace(kTables[i].rows[r].word, kTables[i].rows[r].code);
  }
  // Usable only after the loop above has filled the subclass words.
  const auto& sub = t->words[static_cast<int>(eBrdTable::Subclass)];
  for (const ExplicitClass& c : ExplicitLayerClasses()) {
    auto& entries = t->layers[c.classCode];
    for (const Mapped& m : c.subclasses) {
      const uint32_t code = sub.at(m.subclass);
      // Under class 0x12033000, "DENSITY_HIGH" is stored with its subclass code 0x1201E002 as the
      // key and 0x12033002 as the layer. With layer 0, key and value are the same code.
      entries[code] = m.layer != 0 ? m.layer : code;
    }
  }
  // Titles: every subclass word outside the conductor numbers, but those
  // that name no layer of their own.
  static const char* const kUntitled[] = {"DRAWING_ORIGIN", "NO_PROBE_OUTLINE", "PACKAGE_TOP",
                                          "PACKAGE_BOTTOM", "WIRE", "DENSITY_VERY_HIGH",
                                          "DENSITY_HIGH", "DENSITY_MEDIUM", "DENSITY_LOW",
                                          "DENSITY_VERY_LOW"};
  // This bare number has no class part, so the loop below would not supply it, and LayerTitle
  // returns an empty string for number 0xFFF unless it finds an explicit title.
  t->titles[0xFFF] = "internal_pad_def";
  for (const Row& r : kSubclasses) {
    // Passes over "ALL", "TOP", "BOTTOM" and the two COND words. Otherwise conductor layer 1 would
    // be titled "TOP_COND".
    if ((r.code & 0xFFFFF000u) == 0) continue;
    bool untitled = false;
    // Wrapping one side in a string_view compares the characters; two bare const char pointers
    // would compare addresses.
    for (const char* u : kUntitled) untitled = untitled || std::string_view(u) == r.word;
    // For a code shared by two words the first one is kept, which matters for 0x12020000 just
    // below.
    if (!untitled) t->titles.emplace(r.code, r.word);
  }
  // Assignment, not emplace: the loop has already stored "MODULE_TEMPERATURE", the earlier word
  // with this code, and it has to be replaced.
  t->titles[0x12020000] = "PCB_TEMPERATURE";
  const char* const density[] = {"DENSITY_VERY_HIGH", "DENSITY_HIGH", "DENSITY_MEDIUM",
                                 "DENSITY_LOW", "DENSITY_VERY_LOW"};
  // Gives 0x12033001 to 0x12033005 their titles. The order of density must match the layer numbers
  // in ExplicitLayerClasses: i = 0 is very high, i = 4 very low.
  for (uint32_t i = 0; i < 5; ++i) t->titles[0x12033001 + i] = density[i];
  // This layer and the next three appear only as explicit results in ExplicitLayerClasses, not as
  // codes in kSubclasses, so the loop above cannot title them.
  t->titles[0x1300C000] = "DRAWING FORMAT";
  t->titles[0x1201C000] = "PHOTOPLOT_OUTLINE";
  t->titles[0x10010000] = "PACKAGE KEEPIN";
  t->titles[0x10011000] = "ROUTE KEEPIN";
  // Set once everything is filled in. The lookups below are const and only read, so threads can
  // share them without a lock.
  t_ = t;
}

// The first call builds the tables; the language makes other threads that arrive meanwhile wait
// until they are complete.
const qeAllegroKeywords& qeAllegroKeywords::Get() {
  // Built once and never freed: readers on any thread may still use it
  // while the program ends.
  static const qeAllegroKeywords* const tables = new qeAllegroKeywords();
  return *tables;
}

// Returns 0 for an unknown word, but "mils", "ALL", "OPTIONAL", "None" and "DRAFTING" have code 0
// as well, so use Contains where that difference matters. The table value is used as an index
// without a check and must be below eBrdTable::Count.
uint32_t qeAllegroKeywords::Lookup(eBrdTable table, std::string_view word) const {
  const auto& map = t_->words[static_cast<int>(table)];
  const auto it = map.find(word);
  return it == map.end() ? 0 : it->second;
}

bool qeAllegroKeywords::Contains(eBrdTable table, std::string_view word) const {
  return t_->words[static_cast<int>(table)].count(word) != 0;
}

// Counts words, not codes: "ETCH" and "CONDUCTOR" count as two.
int qeAllegroKeywords::Size(eBrdTable table) const {
  return static_cast<int>(t_->words[static_cast<int>(table)].size());
}

// Tries the numbering rule first and the explicit pairs second. A result of 0 normally means that
// the class has no such subclass, but it is also the regular answer for "ALL" (0) in the conductor
// classes, whose layer is the number itself.
uint32_t qeAllegroKeywords::Layer(uint32_t classCode, uint32_t subclassCode) const {
  // Only plain numbers can follow a rule. A small number whose class has no rule goes on to the
  // explicit map: class 0x10010000 with "ALL" (0) gives 0x10010000 that way.
  if (subclassCode <= 0xFFF) {
    for (const RuleClass& r : kRuleClasses)
      if (r.classCode == classCode) return r.base == 0 ? subclassCode : (r.base | subclassCode);
  }
  const auto c = t_->layers.find(classCode);
  if (c == t_->layers.end()) return 0;
  const auto s = c->second.find(subclassCode);
  return s == c->second.end() ? 0 : s->second;
}

// Looks for an explicit title first, then composes one from kTitleClasses, and returns an empty
// string if neither applies. Layer 0x10015FFE becomes "VIA KEEPOUT BOTTOM". Other numbers follow
// the word in decimal without a space, so 0x12025010 becomes "ANTI ETCH16". Bare conductor numbers
// such as 1 have no title.
std::string qeAllegroKeywords::LayerTitle(uint32_t layerId) const {
  const auto it = t_->titles.find(layerId);
  if (it != t_->titles.end()) return it->second;
  const uint32_t number = layerId & 0xFFF;
  // Explicit titles with this number, such as "NO_GLOSS_INTERNAL" (0x1201AFFF), have already been
  // returned above.
  if (number == 0xFFF) return std::string();
  for (const TitleClass& c : kTitleClasses) {
    if ((layerId & 0xFFFFF000u) != c.classPart) continue;
    std::string title(c.word);
    if (number == 0) title += " ALL";
    else if (number == 1) title += " TOP";
    else if (number == 0xFFE) title += " BOTTOM";
    else title += std::to_string(number);
    return title;
  }
  return std::string();
}

int qeAllegroKeywords::ExplicitTitleCount() const { return static_cast<int>(t_->titles.size()); }

// Counts the classes Layer can answer for. The map serves as a set, because four classes,
// 0x1202B000, 0x12033000, 0x1000000 and 0x2000000, have both a rule and explicit pairs and must
// count once: 16 + 12 - 4 = 24.
int qeAllegroKeywords::LayerClassCount() const {
  std::map<uint32_t, bool> classes;
  for (const auto& c : t_->layers) classes[c.first] = true;
  for (const RuleClass& r : kRuleClasses) classes[r.classCode] = true;
  return static_cast<int>(classes.size());
}

}  // namespace qeLibrary
