// The translators' naming rules and tables: valid file names, the folder
// rule, the PADS version, width and format tables, and archive names that
// never replace an earlier archive.
#include <gtest/gtest.h>

#include <time.h>

#include "geometry/qeUnits.h"
#include "integration/translators/qeTranslatorRules.h"
#include "translator_fixture.h"

namespace qeTest {
namespace {

// Checks exact results first, then asks about each of the 256 byte values. In "A&B (rev.2)" the
// space survives while '&', '(', '.' and ')' each turn into '_'. Bytes of 0x80 and above are not
// listed, so a name holding them must pass unchanged.
TEST(TranslatorRules, ValidFileNamesReplaceTheRejectedBytesAndFoldPairs) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"A&B (rev.2)", "A_B _rev_2_"},
      {"x..y", "x_y"},
      {"a...b", "a__b"},  // one pass from the left: three become two
      {"#+,-_ ok", "#+,-_ ok"},
      {std::string("tab\there\x80\xff"), std::string("tab\there\x80\xff")},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qeMakeValidFileName(c.in), c.out) << c.in;
  // Exactly the 27 listed bytes are rejected.
  const std::string rejected = "!\"$%&'()*./:;<=>?@[\\]^`{|}~";
  ASSERT_EQ(rejected.size(), 27u);
  int count = 0;
  for (int c = 0; c < 256; ++c) {
    const bool expected = rejected.find(static_cast<char>(c)) != std::string::npos && c != 0;
    EXPECT_EQ(qeIsRejectedNameChar(static_cast<unsigned char>(c)), expected) << c;
    count += qeIsRejectedNameChar(static_cast<unsigned char>(c)) ? 1 : 0;
  }
  EXPECT_EQ(count, 27);
}

// No folder here breaks two rules at once, so the test does not fix which rule is reported first.
TEST(TranslatorRules, TheFolderRuleRefusesSpacesHighBytesAndBrackets) {
  const struct {
    std::string folder;
    qeFolderRule rule;
  } cases[] = {
      {"/work/my board", qeFolderRule::Space},
      {" /work/board", qeFolderRule::Ok},  // the first character is not tested
      {"/work/(a)", qeFolderRule::Bracket},
      {"/work/a)", qeFolderRule::Bracket},
      {"/work/\xea\xb0\x80", qeFolderRule::DoubleByte},
      {"/work/board_1.x", qeFolderRule::Ok},
      {"", qeFolderRule::Ok},
  };
  for (const auto& c : cases) EXPECT_EQ(qeCheckFolderRule(c.folder), c.rule) << c.folder;
  EXPECT_STREQ(qeFolderRuleText(qeFolderRule::Space),
               "Can not open selected folder contains white space.\nplease select another folder");
  EXPECT_STREQ(qeFolderRuleText(qeFolderRule::Bracket),
               "Can not open selected folder contains '(' or ')'.\nplease select another folder");
}

// Both lookups have a fallback: an unlisted code gives the V2007 text, and an unknown text gives
// 0x40006. The lower-case query shows that the search by text ignores case.
TEST(TranslatorRules, PadsVersionWidthAndFormatTables) {
  EXPECT_STREQ(qePadsVersionText(0x40002), "PowerPCB V4.0");
  EXPECT_STREQ(qePadsVersionText(0x4000C), "PADS Layout VX");
  EXPECT_STREQ(qePadsVersionText(0x40001), "PADS Layout V2007");  // not listed
  EXPECT_EQ(qePadsVersionCode("pads layout v2005.2"), 0x40005);
  EXPECT_EQ(qePadsVersionCode("something else"), 0x40006);
  // The two scales agree: 0.01 mm gives 15000, so 1 mm is 1500000, and 1 mil is 0.0254 x 1500000 =
  // 38100. "3" would be 114300 on that scale but gives 0, because it is not an offered entry.
  const struct {
    const char* text;
    int32_t width;
  } widths[] = {{"0", 0},          {"0.5", 19050},  {"1", 38100},   {"2", 76200},  {"4", 152400},
                {"0.01", 15000},   {"0.02", 30000}, {"0.05", 75000}, {"0.1", 150000}, {"3", 0}};
  for (const auto& w : widths) EXPECT_EQ(qePadsCopperWidth(w.text), w.width) << w.text;
  std::string label;
  // The parentheses around the vector keep the macro from splitting its arguments at the commas
  // inside the braces.
  EXPECT_EQ(qePadsWidthEntries(QE_UNIT_MIL, label), (std::vector<std::string>{"0", "0.5", "1", "2", "4"}));
  EXPECT_EQ(label, "mils");
  EXPECT_EQ(qePadsWidthEntries(QE_UNIT_TMIL, label).at(3), "2");
  EXPECT_EQ(qePadsWidthEntries(QE_UNIT_MM, label), (std::vector<std::string>{"0", "0.01", "0.02", "0.05", "0.1"}));
  EXPECT_EQ(label, "mm");
  // A swap needs the exact lower-case extension with its dot: ".ASC" and a bare "asc" come back
  // unchanged.
  const struct {
    const char* in;
    bool ascii;
    const char* out;
  } formats[] = {{"/x/b.asc", false, "/x/b.pcb"}, {"/x/b.pcb", true, "/x/b.asc"}, {"/x/b.ASC", false, "/x/b.ASC"},
                 {"/x/b.asc", true, "/x/b.asc"},  {".asc", false, ".pcb"},        {"asc", false, "asc"}};
  for (const auto& f : formats) EXPECT_EQ(qePadsOutputForFormat(f.in, f.ascii), f.out) << f.in;
}

TEST(TranslatorRules, AnExistingArchiveGetsTheLocalTimeInItsName) {
  TempDir tmp;
  std::string utc = "UTC";
  auto zone = std::make_unique<ScopedEnv>("TZ", &utc);
  ::tzset();
  // The start is 2020-01-02 00:00:00 UTC plus 86398 seconds, so the stamp reads 200102 then
  // 235958.
  plat::VirtualClock clock{0, 1577923200000 + ((23 * 60 + 59) * 60 + 58) * 1000};
  plat::ScopedClock use(&clock);
  EXPECT_EQ(qeArchivePathFor(tmp / "board.zip"), tmp / "board.zip");
  WriteText(tmp / "board.zip", "x");
  EXPECT_EQ(qeArchivePathFor(tmp / "board.zip"), tmp / "board_200102235958.zip");
  // The dot in the folder "v1.0" must not be taken for the start of an extension, so the stamp
  // goes at the very end.
  WriteText(tmp / "v1.0/board", "x");
  EXPECT_EQ(qeArchivePathFor(tmp / "v1.0/board"), tmp / "v1.0/board_200102235958");
  // The override has to end before the second tzset, or the C library would read UTC again.
  zone.reset();
  ::tzset();
}

}  // namespace
}  // namespace qeTest
