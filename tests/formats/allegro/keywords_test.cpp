// The keyword tables: exact words, the CLASS/SUBCLASS layer rules with the
// conductor names the layer reader enters, and the layer titles.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "formats/allegro/qeAllegroKeywords.h"
#include "formats/allegro/qePcbParserBRD.h"

using namespace qeLibrary;

namespace {

// Four conductors; the bottom one is not called BOTTOM.
const char kLayers[] =
    "J!x.brd!date!0!0!0!0!1!mils!d!t!4!s!\n"
    "S!1!TOP!POSITIVE!YES!COPPER!1.4!CONDUCTOR!\n"
    "S!2!!!NO!FR-4!10!DIELECTRIC!\n"
    "S!3!SIG2!POSITIVE!YES!COPPER!1.4!CONDUCTOR!\n"
    "S!4!SIG3!NEGATIVE!YES!COPPER!1.4!PLANE!\n"
    "S!5!BOT_LAYER!POSITIVE!YES!COPPER!1.4!CONDUCTOR!\n";

struct LayerCase {
  const char* name;
  const char* classWord;
  const char* subclassWord;
  // The expected code, with 0 for a pair that has no layer.
  uint32_t layer;
  const char* title;  // null: not checked
};

// Conductors are numbered without the dielectrics: SIG2 is in the third row of the sample but is
// conductor 2, and SIG3 is 3. Classes such as PIN and ETCH give that plain number, with 4094 for
// BOTTOM, while others add it to a base: ANTI ETCH with SIG3 is 0x12025000 + 3 = 0x12025003. The
// bottom conductor's own name BOT_LAYER adds nothing, so it gives the same code as ALL.
const LayerCase kLayerCases[] = {
    {"PinTop", "PIN", "TOP", 1, nullptr},
    {"PinBottom", "PIN", "BOTTOM", 4094, nullptr},
    {"PinSecondConductor", "PIN", "SIG2", 2, nullptr},
    {"ViaTop", "VIA CLASS", "TOP", 1, nullptr},
    {"ViaBottom", "VIA CLASS", "BOTTOM", 4094, nullptr},
    {"ViaSecondConductor", "VIA CLASS", "SIG2", 2, nullptr},
    {"AntiEtchAll", "ANTI ETCH", "ALL", 0x12025000, "ANTI ETCH ALL"},
    {"AntiEtchThirdConductor", "ANTI ETCH", "SIG3", 0x12025003, "ANTI ETCH3"},
    {"AntiEtchOwnBottomName", "ANTI ETCH", "BOT_LAYER", 0x12025000, "ANTI ETCH ALL"},
    {"AntiConductorIsAntiEtch", "ANTI CONDUCTOR", "TOP", 0x12025001, "ANTI ETCH TOP"},
    {"ViaKeepoutTop", "VIA KEEPOUT", "TOP", 0x10015001, "VIA KEEPOUT TOP"},
    {"RouteKeepoutSecond", "ROUTE KEEPOUT", "SIG2", 0x10013002, "ROUTE KEEPOUT2"},
    {"BoundaryBottom", "BOUNDARY", "BOTTOM", 0x60004FFE, "BOUNDARY BOTTOM"},
    {"ManufacturingOutline", "MANUFACTURING", "OUTLINE", 0x1201C000, "PHOTOPLOT_OUTLINE"},
    {"BoardGeometryOutline", "BOARD GEOMETRY", "OUTLINE", 0x10001000, "OUTLINE"},
    {"DrawingFormatOutline", "DRAWING FORMAT", "OUTLINE", 0x1300C000, "DRAWING FORMAT"},
    {"PlanDensityHigh", "PLAN", "DENSITY_HIGH", 0x12033002, "DENSITY_HIGH"},
    {"SubstrateGeometryHasNone", "SUBSTRATE GEOMETRY", "OUTLINE", 0, nullptr},
    {"PackageKeepinAll", "PACKAGE KEEPIN", "ALL", 0x10010000, "PACKAGE KEEPIN"},
    {"EtchInner", "ETCH", "SIG3", 3, nullptr},
    {"RefDesSilkTop", "REF DES", "SILKSCREEN_TOP", 0x10002001, "SILKSCREEN_TOP"},
    {"UnknownClass", "NO SUCH CLASS", "TOP", 0, nullptr},
};

class LayerRules : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerRules, ClassAndSubclassGiveLayerAndTitle) {
  const LayerCase& c = GetParam();
  qePcbParserBRD reader(qeFile("x.brd"));
  // Enters SIG2 and SIG3 into this reader; without it those cases would find no conductor number.
  reader.ReadOutputText(eBrdOutput::Layer, kLayers, qeString("x.lay"));
  const qeAllegroKeywords& k = qeAllegroKeywords::Get();
  // The class word is looked up in the shared tables but the subclass through the reader, because
  // only the reader knows the conductor names of its own board.
  const uint32_t layer =
      k.Layer(k.Lookup(eBrdTable::Class, c.classWord), reader.LookupSubclass(c.subclassWord));
  EXPECT_EQ(layer, c.layer);
  // The title is looked up from the layer just computed, so a wrong layer can fail this check as
  // well as the one above.
  if (c.title != nullptr) {
    EXPECT_EQ(k.LayerTitle(layer), c.title);
  }
}

INSTANTIATE_TEST_SUITE_P(Allegro, LayerRules, ::testing::ValuesIn(kLayerCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct WordCase {
  const char* name;
  eBrdTable table;
  const char* word;
  uint32_t code;
};

// Words must match exactly, including case: "inches" gives 2 and "Inches" gives 0. Zero is also
// what an unknown word gives, so the rows that expect 0 check that the word is not accepted.
const WordCase kWordCases[] = {
    {"UnitInches", eBrdTable::Unit, "inches", 2},
    {"UnitCapitalisedIsUnknown", eBrdTable::Unit, "Inches", 0},
    {"UnitMicrons", eBrdTable::Unit, "microns", 5},
    {"RecordJ", eBrdTable::RecordKind, "J", 0x1010002},
    {"RecordLowerCase", eBrdTable::RecordKind, "s", 0},
    {"SlotWithBlank", eBrdTable::PadShape, "RECTANGLE SLOT", 0x200},
    {"CircleDrill", eBrdTable::PadShape, "CIRCLE_DRILL", 0x100},
    {"PlatingLetter", eBrdTable::Plating, "O", 8},
    {"BlindBuried", eBrdTable::PadstackType, "BLIND/BURIED", 0x10000},
    {"SymbolNoneIsCaseSensitive", eBrdTable::SymbolType, "NONE", 0},
    {"GraphicRectangle", eBrdTable::GraphicKind, "RECTANGLE", 0x1080007},
    {"ShapeRoleCrossHatch", eBrdTable::ShapeRole, "CROSS_HATCH_SHAPE", 0x1070004},
    {"JustifyRight", eBrdTable::Justification, "RIGHT", 4},
    {"TemperaturesShareCode", eBrdTable::Subclass, "MODULE_TEMPERATURE", 0x12020000},
};

class Words : public ::testing::TestWithParam<WordCase> {};

TEST_P(Words, ExactWordGivesCode) {
  const WordCase& c = GetParam();
  EXPECT_EQ(qeAllegroKeywords::Get().Lookup(c.table, c.word), c.code);
}

INSTANTIATE_TEST_SUITE_P(Allegro, Words, ::testing::ValuesIn(kWordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Guards the tables as a whole, where the cases above test single words. Adding a row to a table
// means changing its count here as well.
TEST(AllegroKeywords, TablesHoldEveryRowOnceAndTheRangesByRule) {
  const qeAllegroKeywords& k = qeAllegroKeywords::Get();
  // Sizes of the row lists: a duplicate word would make a table smaller.
  const std::pair<eBrdTable, int> sizes[] = {
      {eBrdTable::RecordKind, 3}, {eBrdTable::Unit, 5},          {eBrdTable::Class, 30},
      {eBrdTable::Subclass, 78},  {eBrdTable::PadShape, 15},     {eBrdTable::LayerType, 6},
      {eBrdTable::Plating, 5},    {eBrdTable::PadstackType, 5},  {eBrdTable::SymbolType, 5},
      {eBrdTable::CompClass, 3},  {eBrdTable::GraphicKind, 17},  {eBrdTable::ShapeRole, 6},
      {eBrdTable::Justification, 3}};
  for (const auto& [table, size] : sizes) EXPECT_EQ(k.Size(table), size) << static_cast<int>(table);
  EXPECT_EQ(k.ExplicitTitleCount(), 72);
  EXPECT_EQ(k.LayerClassCount(), 24);  // 16 explicit, 12 by rule, 4 of them both

  // Both ends of the generated ranges, and one step past them.
  EXPECT_EQ(k.Layer(0x12025000, 4095), 0x12025FFFu);
  // This class takes the plain conductor number with no base added, so 4095 comes back as it is.
  EXPECT_EQ(k.Layer(0x1202F000, 4095), 4095u);
  // A class code need not be the base of its layers: number 0 of this class lands on 0x10015000,
  // the base that VIA KEEPOUT uses above.
  EXPECT_EQ(k.Layer(0x12039000, 0), 0x10015000u);
  // One past the twelve bits kept for the number. Adding it would carry into the class part,
  // 0x12025000 + 4096 = 0x12026000, so the answer must be 0 and not another class's layer.
  EXPECT_EQ(k.Layer(0x12025000, 4096), 0u);
  // The low digits FFE are 4094, the number used for BOTTOM, so the title ends in that word and
  // not in a number.
  EXPECT_EQ(k.LayerTitle(0x12025FFE), "ANTI ETCH BOTTOM");
  // 0x7D0 is 2000, which the title shows in decimal.
  EXPECT_EQ(k.LayerTitle(0x1202B7D0), "CONSTRAINT REGION2000");
  EXPECT_EQ(k.LayerTitle(0x12025FFF), "");  // number 4095 has no title
  // The plain number 4095 does have a title, unlike the same number within ANTI ETCH just above.
  EXPECT_EQ(k.LayerTitle(0xFFF), "internal_pad_def");
  // MODULE_TEMPERATURE looks up to this same code, so words that share a code also share this one
  // title.
  EXPECT_EQ(k.LayerTitle(0x12020000), "PCB_TEMPERATURE");
  for (uint32_t untitled : {0x12003000u, 0x1201B000u, 0x12022001u, 0x12016000u, 0x1201E002u})
    EXPECT_EQ(k.LayerTitle(untitled), "") << std::hex << untitled;
}

TEST(AllegroKeywords, ReadersShareTablesAndKeepTheirOwnConductorNames) {
  qePcbParserBRD first(qeFile("a.brd"));
  qePcbParserBRD second(qeFile("b.brd"));
  // Only the first reader gets the layers; the second stays as built, to show what it knows by
  // itself.
  first.ReadOutputText(eBrdOutput::Layer, kLayers, qeString("a.lay"));
  EXPECT_EQ(first.LookupSubclass("SIG2"), 2u);
  // A 2 here would mean that one board's conductor names had leaked into the tables all readers
  // share.
  EXPECT_EQ(second.LookupSubclass("SIG2"), 0u);  // the other reader read no layers
  // TOP needs no layer output, as it is known to a reader from the start.
  EXPECT_EQ(second.LookupSubclass("TOP"), 1u);
}

}  // namespace
