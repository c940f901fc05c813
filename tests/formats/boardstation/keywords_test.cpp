/*
 * Checks the BoardStation keyword tables from outside, through Lookup, Words and Size on the
 * object that Get returns. A list of sample words pins single codes, while the other tests walk
 * whole tables for what samples cannot show: a code given twice, gaps in the numbering, the word
 * counts and the offset between the two layer tables. The tests share that one object through a
 * const reference and keep no state of their own, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <set>

#include "formats/boardstation/qeBoardStationKeywords.h"

using namespace qeLibrary;

namespace {

const qeBoardStationKeywords& K() { return qeBoardStationKeywords::Get(); }

struct stWordCase {
  const char* name;
  eMbsTable table;
  const char* word;
  // Lookup also answers 0 for a word it does not know, so a row that expects 0 cannot tell an
  // unknown word from one entered with code 0.
  uint32_t code;
};

// The table is part of the key: "NET" is 0x02010001 among the nets words and 0x02040007 among the
// traces words. Case counts too, as "@top" has a code and "@Top" has none. Numbered layer names
// add their number to a base, so POWER_12 is 0x10009000 + 12 = 0x1000900C, and PAD_2 ends in
// 0xFFE, which is 4094, the bottom side.
const stWordCase kWords[] = {
    {"create via skips six codes", eMbsTable::GeomCommand, "$$create_via", 0x12030020},
    {"misspelt thieving command", eMbsTable::GeomCommand, "$$create_thieving_partterns", 0x12030019},
    {"correctly spelt thieving command", eMbsTable::GeomCommand, "$$create_thieving_patterns", 0},
    {"last geometry command", eMbsTable::GeomCommand, "$$text", 0x0203002E},
    {"highest signal layer", eMbsTable::LayerName, "SIGNAL_4093", 4093},
    {"power layer 12", eMbsTable::LayerName, "POWER_12", 0x1000900C},
    {"signal 0", eMbsTable::LayerName, "SIGNAL_0", 0},
    {"signal beyond the range", eMbsTable::LayerName, "SIGNAL_4094", 0},
    {"signal with a leading zero", eMbsTable::LayerName, "SIGNAL_01", 0},
    {"power beyond the range", eMbsTable::LayerName, "POWER_4094", 0},
    {"prepreg beyond the range", eMbsTable::LayerName, "PREPREG_13", 0},
    {"prepreg 12", eMbsTable::LayerNameNoSide, "PREPREG_12", 0x1301E00C},
    {"pad, sided", eMbsTable::LayerName, "PAD", 0x13037001},
    {"pad, no side", eMbsTable::LayerNameNoSide, "PAD", 0x13037000},
    {"pad 1 in the sided table", eMbsTable::LayerName, "PAD_1", 0x13037001},
    {"pad 1 in the table without sides", eMbsTable::LayerNameNoSide, "PAD_1", 0x13037001},
    {"pad 2 in the sided table", eMbsTable::LayerName, "PAD_2", 0x13037FFE},
    {"pad 2 in the table without sides", eMbsTable::LayerNameNoSide, "PAD_2", 0x13037FFE},
    {"thermal has no side in either", eMbsTable::LayerName, "THERMAL", 0x10008000},
    {"thermal without sides", eMbsTable::LayerNameNoSide, "THERMAL", 0x10008000},
    {"drawing 1 shares its class", eMbsTable::LayerName, "ERRORS", 0x1300D000},
    {"radial entered twice", eMbsTable::Option, "@radial", 0x02031005},
    {"mils in capitals", eMbsTable::Option, "@MILS", 0},
    {"top in capitals", eMbsTable::Option, "@Top", 0},
    {"top", eMbsTable::Option, "@top", 0x02031023},
    {"tl", eMbsTable::Option, "tl", 0x11},
    {"@tl", eMbsTable::Option, "@tl", 0x11},
    {"br", eMbsTable::Option, "br", 0x44},
    {"@br", eMbsTable::Option, "@br", 0x44},
    {"off", eMbsTable::Option, "@off", 0x02031019},
    {"absolute", eMbsTable::Option, "@absolute", 0x02031021},
    {"origin", eMbsTable::Option, "@origin", 0x02031031},
    {"no right reading", eMbsTable::Option, "@noright_reading", 0x02031049},
    {"DR", eMbsTable::Option, "DR", 0x0203104F},
    {"microns", eMbsTable::Option, "@microns", 5},
    {"ml", eMbsTable::CompsKeyword, "ml", 0},
    {"mm", eMbsTable::CompsKeyword, "mm", 1},
    {"cm is no components unit", eMbsTable::CompsKeyword, "cm", 0},
    {"empty word", eMbsTable::Option, "", 0},
    {"NET in the nets table", eMbsTable::NetsKeyword, "NET", 0x02010001},
    {"NET in the traces table", eMbsTable::TracesKeyword, "NET", 0x02040007},
    {"# in the components table", eMbsTable::CompsKeyword, "#", 0x02040001},
    {"# in the traces table", eMbsTable::TracesKeyword, "#", 0x02040001},
    {"first property", eMbsTable::Property, "ARTWORK_DEFINITION_IDENTIFIER", 0x02032000},
    {"second property skips a code", eMbsTable::Property, "BOARD_DEFAULT_PADSTACK", 0x02032002},
    {"last of the first series", eMbsTable::Property, "VIA_KEEPOUT", 0x0203202D},
    {"power net names", eMbsTable::Property, "POWER_NET_NAMES", 0x0203210F},
    {"last of the second series", eMbsTable::Property, "TJUNCTIONS_ALLOWED", 0x02032111},
    {"pin override", eMbsTable::Property, "COMPONENT_PADSTACK_OVERRIDE", 0x02032013},
    {"cross-hatched fill", eMbsTable::FillType, "XHATCHED", 4},
    {"last traces word", eMbsTable::TracesKeyword, "PRP", 0x02040014},
    {"pin rule", eMbsTable::TechCommand, "$$define_rule_pin", 0x02020003},
};

TEST(MbsKeywords, WordsGiveTheirCodes) {
  // A failed EXPECT lets the loop go on, so one run reports all wrong rows by name.
  for (const stWordCase& c : kWords) EXPECT_EQ(K().Lookup(c.table, c.word), c.code) << c.name;
}

TEST(MbsKeywords, NoCodeIsGivenToTwoWordsOfOneTable) {
  // Layer tables and the justification words share codes by design.
  for (eMbsTable t : {eMbsTable::TechCommand, eMbsTable::NetsKeyword, eMbsTable::GeomCommand, eMbsTable::Property,
                      eMbsTable::TracesKeyword, eMbsTable::FillType}) {
    // The set starts empty for each table, so a code may recur in another table; insert returns
    // false in second when the code was already there.
    std::set<uint32_t> codes;
    for (const std::string& w : K().Words(t)) EXPECT_TRUE(codes.insert(K().Lookup(t, w)).second) << w;
  }
  // Nothing is numbered in the gaps of the option and geometry tables.
  std::set<uint32_t> options;
  // Gathered without a uniqueness check, since pairs such as "tl" and "@tl" both give 0x11.
  for (const std::string& w : K().Words(eMbsTable::Option)) options.insert(K().Lookup(eMbsTable::Option, w));
  // Both ends belong to the gap: "@off" is 0x02031019, just below it, and "@absolute" is
  // 0x02031021, just above.
  for (uint32_t c = 0x0203101A; c <= 0x02031020; ++c) EXPECT_EQ(options.count(c), 0u);
  for (uint32_t c = 0x02031028; c <= 0x02031030; ++c) EXPECT_EQ(options.count(c), 0u);
  for (const std::string& w : K().Words(eMbsTable::GeomCommand)) {
    const uint32_t c = K().Lookup(eMbsTable::GeomCommand, w);
    // These six codes lie between "$$create_thieving_partterns" at 0x12030019 and "$$create_via"
    // at 0x12030020.
    EXPECT_FALSE(c >= 0x1203001A && c <= 0x1203001F) << w;
  }
}

TEST(MbsKeywords, TablesHoldTheirWordCounts) {
  EXPECT_EQ(K().Size(eMbsTable::TechCommand), 3);
  EXPECT_EQ(K().Size(eMbsTable::NetsKeyword), 1);
  EXPECT_EQ(K().Size(eMbsTable::GeomCommand), 40);
  EXPECT_EQ(K().Size(eMbsTable::Option), 88);
  EXPECT_EQ(K().Size(eMbsTable::Property), 62);
  EXPECT_EQ(K().Size(eMbsTable::CompsKeyword), 4);
  EXPECT_EQ(K().Size(eMbsTable::TracesKeyword), 20);
  EXPECT_EQ(K().Size(eMbsTable::FillType), 5);
  // The layer tables must be equally long, because the comparison below walks the words of
  // LayerName and would not visit a word found in LayerNameNoSide alone.
  EXPECT_EQ(K().Size(eMbsTable::LayerName), 8307);
  EXPECT_EQ(K().Size(eMbsTable::LayerNameNoSide), 8307);
}

TEST(MbsKeywords, LayerTablesDifferOnlyInTheFourteenSidedWords) {
  int differing = 0;
  for (const std::string& w : K().Words(eMbsTable::LayerName)) {
    const uint32_t sided = K().Lookup(eMbsTable::LayerName, w), plain = K().Lookup(eMbsTable::LayerNameNoSide, w);
    if (sided == plain) continue;
    ++differing;
    // PAD shows the offset: 0x13037001 with a side, 0x13037000 without. PAD_1 and PAD_2 name their
    // side themselves, have equal codes in both tables and are skipped above.
    EXPECT_EQ(sided, plain + 1) << w;
  }
  // Without this count the test would also pass if the two tables were identical.
  EXPECT_EQ(differing, 14);
}

TEST(MbsKeywords, LookupsAddNothing) {
  const int before = K().Size(eMbsTable::Option);
  // The answer 0 alone would not reveal an insertion: a map's operator[] adds an unknown key and
  // still returns 0, so the size is compared as well.
  EXPECT_EQ(K().Lookup(eMbsTable::Option, "@no_such_word"), 0u);
  EXPECT_EQ(K().Size(eMbsTable::Option), before);
}

}  // namespace
