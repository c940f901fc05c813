// The ODB++ vocabulary, line splitting and unit words of the reader base.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "formats/manufacturing/qeOdbVocabulary.h"
#include "formats/manufacturing/qePcbParserODB.h"

using namespace qeLibrary;

namespace {

struct OdbBase : ::testing::Test {
  qePcbParserODB reader{qeFile("/nowhere/job")};
};

TEST_F(OdbBase, EveryKeywordHasItsCode) {
  const struct {
    const char* text;
    uint32_t code;
  } cases[] = {
      {"STEP {", 0x05000011},
      {"LAYER {", 0x05000010},
      {"}", 0x05000029},
      {"ROW", 0x05000017},
      {"CONTEXT", 0x05000013},
      {"TYPE", 0x0500001A},
      {"NAME", 0x05000016},
      {"OLD_NAME", 0x05000018},
      {"POLARITY", 0x05000019},
      {"START_NAME", 0x05000015},
      {"END_NAME", 0x05000014},
      {"ADD_TYPE", 0x05000012},
      {"COLOR", 0x0500001B},
      {"BOARD", 0x0500001C},
      {"SIGNAL", 0x0500001D},
      {"POWER_GROUND", 0x0500001E},
      {"MIXED", 0x0500001F},
      {"SOLDER_MASK", 0x0500007D},
      {"SILK_SCREEN", 0x0500007C},
      {"SOLDER_PASTE", 0x0500007E},
      {"DRILL", 0x0500007B},
      {"ROUT", 0x0500007F},
      {"DOCUMENT", 0x05000088},
      {"COMPONENT", 0x05000009},
      {"COMP_+_TOP", 0x05000072},
      {"COMP_+_BOT", 0x05000073},
      {"UNITS", 0x05000003},
      {"ODB_SOURCE", 0x05009000},
      {"ODB_VERSION_MAJOR", 0x50003001},
      {"CadenceAllegroextractfile", 0x05009001},
      {"Cadence Allegro extract file", 0x50002000},
      {"Mentor Boardstation database", 0x50002001},
      {"Mentor ExpeditionPCB Database", 0x50002002},
      {"Mentor PowerPCB file", 0x50002003},
      {"MM", 0x05000048},
      {"INCH", 0x05000049},
      {"MILS", 0x0500004A},
      {"M", 0x0500004B},
      {"U", 0x05000003},
      {"F", 0x05000004},
      {"#", 0x05000022},
      {"@", 0x05000021},
      {"&", 0x0500002A},
      {"$", 0x05000023},
      {"L", 0x05000082},
      {"P", 0x0500007E},
      {"A", 0x05000081},
      {"S", 0x05000050},
      {"T", 0x05000042},
      {"B", 0x05000083},
      {"C", 0x05000058},
      {"OB", 0x05000054},
      {"OS", 0x05000051},
      {"OC", 0x05000052},
      {"OE", 0x05000055},
      {"SE", 0x05000053},
      {"I", 0x05000056},
      {"H", 0x05000057},
      {"Y", 0x05000046},
      {"N", 0x05000047},
      {"CT", 0x05000079},
      {"CE", 0x0500007A},
      {"CR", 0x05000076},
      {"SQ", 0x05000077},
      {"RC", 0x05000078},
      {"HDR", 0x05000001},
      {"LYR", 0x05000002},
      {"NET", 0x05000090},
      {"SNT", 0x05000091},
      {"TOP", 0x05000092},
      {"VIA", 0x05000093},
      {"PLN", 0x05000094},
      {"TRC", 0x05000095},
      {"FID", 0x05000097},
      {"CMP", 0x05000096},
      {"PKG", 0x05000074},
      {"PIN", 0x05000075},
      {"PRP", 0x05000071},
      {" ", 0x05000020},
      {"=", 0x05000028},
      {";", 0x05000025},
      {",", 0x05000026},
      {"\n", 0x05000027},
      {"", 0x05000024},
  };
  static_assert(sizeof(cases) / sizeof(cases[0]) == 84);
  for (const auto& c : cases) EXPECT_EQ(reader.GetKeywordCode(c.text), c.code) << "\"" << c.text << "\"";
  EXPECT_EQ(reader.GetKeywordCount(), 84);
  // "P" and "SOLDER_PASTE" share one code, as "U" and "UNITS" do.
  EXPECT_EQ(reader.GetKeywordCode("P"), reader.GetKeywordCode("SOLDER_PASTE"));
  EXPECT_EQ(reader.GetKeywordCode("U"), reader.GetKeywordCode("UNITS"));
}

TEST_F(OdbBase, TablesHaveNoDuplicateTexts) {
  for (auto [table, n] : {std::pair{qeOdbKeywords(), ODB_KEYWORD_COUNT}, std::pair{qeOdbAttributes(), ODB_ATTRIBUTE_COUNT}}) {
    std::set<std::string> seen;
    for (int i = 0; i < n; ++i) EXPECT_TRUE(seen.insert(table[i].text).second) << table[i].text;
  }
}

TEST_F(OdbBase, AttributeCodesStepOverTheSkippedNumbers) {
  const struct {
    const char* name;
    uint32_t code;
  } cases[] = {
      {".all_eda_layers", 0x05000000},  {".ar_pad_drill_bottom_max", 0x05000006},
      {".ar_pad_drill_bottom_min", 0x05000007}, {".drc_etch_lyrs_bit", 0x05000055},
      {".drc_max_height", 0x05000056},  {".drc_min_height", 0x05000058},
      {".drill", 0x0500006C},           {".geometry", 0x0500009A},
      {".mount_hole", 0x050000C6},      {".pad_usage", 0x050000F5},
      {".part_desc10", 0x050000FF},     {".patch", 0x05000101},
      {".wheel_type", 0x0500013D},
  };
  for (const auto& c : cases) EXPECT_EQ(reader.GetAttributeCode(c.name), c.code) << c.name;
  EXPECT_EQ(reader.GetAttributeCount(), 311);
  std::set<uint32_t> codes;
  const stOdbWord* table = qeOdbAttributes();
  for (int i = 0; i < ODB_ATTRIBUTE_COUNT; ++i) {
    codes.insert(table[i].code);
    if (i > 0) {
      EXPECT_GT(table[i].code, table[i - 1].code) << table[i].text;
    }
  }
  for (uint32_t unused : {0x05000001u, 0x05000005u, 0x05000057u, 0x05000100u}) EXPECT_EQ(codes.count(unused), 0u);
}

TEST_F(OdbBase, UnknownWordsGiveZeroAndLeaveTheTablesAlone) {
  EXPECT_EQ(reader.GetKeywordCode("NOT_A_WORD"), 0u);
  EXPECT_EQ(reader.GetKeywordCode("NOT_A_WORD"), 0u);
  EXPECT_EQ(reader.GetKeywordCode("units"), 0u);  // exact case
  EXPECT_EQ(reader.GetAttributeCode(".no_such_attribute"), 0u);
  EXPECT_EQ(reader.GetKeywordCount(), 84);
  EXPECT_EQ(reader.GetAttributeCount(), 311);
}

TEST_F(OdbBase, SplittingFollowsTheStrtokRules) {
  const struct {
    const char* name;
    const char* line;
    const char* delimiters;
    std::vector<std::string> tokens;
  } cases[] = {
      {"equals", "UNITS=MM\n", "=", {"UNITS", "MM"}},
      {"blank runs", "  OB   1.5  2 ", " ", {"OB", "1.5", "2"}},
      {"line feeds around", "\n\nP 1 2\n", " ", {"P", "1", "2"}},
      {"inner line feed kept", "A\nB C", " ", {"A\nB", "C"}},
      {"several delimiters", "a;b,c=d", ";,=", {"a", "b", "c", "d"}},
      {"only delimiters", " = = ", " =", {}},
      {"empty", "", " ", {}},
      {"only line feeds", "\n\n", " ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reader.SplitLine("w1 w2 w3 w4 w5 w6", " ");
    ASSERT_EQ(reader.SplitLine(c.line, c.delimiters), static_cast<int32_t>(c.tokens.size()));
    for (size_t i = 0; i < c.tokens.size(); ++i) EXPECT_STREQ(reader.GetToken(static_cast<int32_t>(i)), c.tokens[i].c_str());
    // A slot past the count never shows a token of the earlier line.
    for (int32_t i = static_cast<int32_t>(c.tokens.size()); i < 8; ++i) EXPECT_STREQ(reader.GetToken(i), "");
  }
}

TEST_F(OdbBase, AShortTokenInASlotThatHeldALongOneIsItselfOnly) {
  // Slots keep their buffers from line to line: a short token written into
  // a long token's buffer, and a slot emptied past the count, show nothing
  // of what the buffer held before.
  const char* lines[] = {"abcdefghijklmnopqrstuvwxyz 0123456789012345678901234 tail", "Q 7", "",
                         "abcdefghijklmnopqrstuvwxyz0 01234567890123456789012345 x y"};
  const std::vector<std::vector<std::string>> expected = {
      {"abcdefghijklmnopqrstuvwxyz", "0123456789012345678901234", "tail"},
      {"Q", "7"},
      {},
      {"abcdefghijklmnopqrstuvwxyz0", "01234567890123456789012345", "x", "y"}};
  qeContainerVector<qeString> own;
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    ASSERT_EQ(reader.SplitLine(lines[k], " "), static_cast<int32_t>(expected[k].size()));
    ASSERT_EQ(qePcbParserODB::SplitLineInto(lines[k], " ", own), static_cast<int32_t>(expected[k].size()));
    for (int32_t i = 0; i < 5; ++i) {
      const std::string want = i < static_cast<int32_t>(expected[k].size()) ? expected[k][static_cast<size_t>(i)] : "";
      EXPECT_EQ(std::string(reader.GetToken(i)), want) << i;
      EXPECT_EQ(reader.GetToken(i).GetLength(), static_cast<int>(want.size())) << i;
      if (i < own.GetCount()) EXPECT_EQ(std::string(own.GetAt(i)), want) << i;
    }
  }
}

TEST_F(OdbBase, ALineOfMoreThanAHundredTokensLosesNone) {
  std::string line;
  for (int i = 0; i < 250; ++i) line += "t" + std::to_string(i) + " ";
  ASSERT_EQ(reader.SplitLine(line.c_str(), " "), 250);
  EXPECT_STREQ(reader.GetToken(99), "t99");
  EXPECT_STREQ(reader.GetToken(100), "t100");
  EXPECT_STREQ(reader.GetToken(249), "t249");
  EXPECT_STREQ(reader.GetToken(250), "");
  qeContainerVector<qeString> own;
  own.Allocate(100);
  EXPECT_EQ(qePcbParserODB::SplitLineInto(line.c_str(), " ", own), 250);
  EXPECT_STREQ(own.GetAt(249), "t249");
}

TEST_F(OdbBase, UnitWordsAndLetters) {
  const struct {
    const char* word;
    int32_t unit;
  } words[] = {{"MM", 1}, {"MILS", 0}, {"M", 5}, {"INCH", 2}, {"mm", 2}, {"FEET", 2}, {"", 2}};
  for (const auto& w : words) EXPECT_EQ(reader.UnitFromWord(w.word), w.unit) << w.word;
  const struct {
    const char* letter;
    int32_t unit;
  } letters[] = {{"M", 1}, {"I", 2}, {"m", -1}, {"i", -1}, {"MM", -1}, {"", -1}, {"X", -1}};
  for (const auto& l : letters) EXPECT_EQ(reader.UnitFromLetter(l.letter), l.unit) << l.letter;
}

}  // namespace
