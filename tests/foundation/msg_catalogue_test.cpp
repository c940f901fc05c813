/*
 * Checks message texts from key lookup to finished string: the built-in table, the rule that ties
 * a text's conversions to its key, and override files that replace the table. Most expectations go
 * through Format, which looks a key up and formats what it finds. The loaded table is state
 * outside the tests, so those that depend on it load the built-in one first or rely on the fixture
 * putting it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file_temp_dir.h"
#include "foundation/qeMsg.h"
#include "foundation/qeMsgTable.h"
#include "foundation/qeString.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// key stays a plain pointer because va_start needs the last named parameter to be neither a
// reference nor a class object.
std::string Format(const char* key, ...) {
  va_list args;
  va_start(args, key);
  const qeString text = qeMsgLookup(key);
  // HasBuffer tells an absent key from an empty text: the first passes null and comes out as "Not
  // found message", the second formats to "".
  const qeString out = qeMsgFormatV(text.HasBuffer() ? text.GetText() : nullptr, args);
  va_end(args);
  return out.GetText();
}

// Loads an override file for one test and puts the built-in table back after.
class OverrideFile : public ::testing::Test {
 protected:
  void Load(const std::string& content) {
    qeTest::WriteFile(dir_ / "test", content);
    ASSERT_TRUE(qeMsgLoadFrom((dir_ / "test").c_str()));
  }
  // Runs even after a failed ASSERT in the test body, so an override does not leak into later
  // tests.
  void TearDown() override { qeMsgLoadBuiltIn(); }
  qeTest::TempDir dir_;
};

}  // namespace

TEST(MsgCatalogue, BuiltInTableIsSortedUniqueAndEveryTextFitsItsKey) {
  // Adding or dropping a built-in entry means changing this number too.
  ASSERT_EQ(kQeMsgBuiltInCount, 400);
  for (int i = 0; i < kQeMsgBuiltInCount; ++i) {
    const qeMsgTableEntry& e = kQeMsgBuiltInTable[i];
    EXPECT_TRUE(qeMsgTextFitsKey(e.key, e.text)) << e.key;
    if (i > 0) {
      // Strictly less, so one comparison of neighbours proves both the order by bytes and that no
      // key occurs twice.
      EXPECT_LT(std::strcmp(kQeMsgBuiltInTable[i - 1].key, e.key), 0) << e.key;
    }
  }
}

TEST(MsgCatalogue, FormatsBuiltInTexts) {
  qeMsgLoadBuiltIn();
  EXPECT_EQ(Format("QEMSG_STRING_INVALIDINDEX_SDS", "qeString::GetAt", 7, "abc"),
            "The following error occurred:\nCharacter index out of range.\nqeString::GetAt(7) in abc");
  // Hex values are padded to eight digits, so 0x1234 prints as 00001234.
  EXPECT_EQ(Format("QEMSG_PCBPARSERBRD_NOPADDEFINE_XS", 0x1234, "board"),
            "Pad Does not Defined.\n00001234 layer in board");
  // Both numbers are rounded to whole ones: 2.6 goes up to 3 and 3.4 down to 3.
  EXPECT_EQ(Format("QEMSG_QED_FAIL_ADD_VIA_SFF", "VIA1", 2.6, 3.4), "Fail to add via. VIA1 3 3");
  EXPECT_EQ(Format("QEMSG_QED_PASINGLAYER_INFO_DDDDDS", 1, 2, 3, 4, 5, "Top"),
            "Comp=1\tSeg=2\t\tVia=3\t\tPin=4\t\t5 (Top)");
  EXPECT_EQ(Format("QEMSG_PCBPARSER_OPENING"), "Opening\xA1\xA6");
  EXPECT_EQ(Format("QEMSG_PCBPARSER_WAIT_EXTRACT2_S", "Allegro"),
            "Allegro, Please wait several minutes..");
  // Compared with each other, not with a literal: the two keys must give the same text, whatever
  // its wording.
  EXPECT_EQ(Format("QEMSG_FILE_XPERMISSION_S", "a"), Format("QEMSG_FILE_RPERMISSION_S", "a"));
  EXPECT_EQ(Format("QEMSG_FILE_RNOTFOUND_S", "a"), Format("QEMSG_FILE_INVALIDHANDLE_S", "a"));
}

TEST(MsgCatalogue, TyposOfTheOldTableArePrintedAsMeant) {
  qeMsgLoadBuiltIn();
  EXPECT_EQ(Format("QEMSG_FILE_NOBLANKLINE_D", 12), "Ignore Blank(\\n) Line 12");
  // This key does not end in argument letters, yet its text reads two doubles.
  EXPECT_EQ(Format("QEMSG_PCBPARSERMXE_TIENOTBIND", 1.5, 2.25),
            "Can't find Fill to assign ThermalTie at (1.50, 2.25).");
}

TEST(MsgCatalogue, KeysThatCodeUsesWithoutOwnTextStillHaveOne) {
  qeMsgLoadBuiltIn();
  for (const char* key : {"QEMSG_QED_INCORRECT_PASSWORD", "QEMSG_QED_EMPTY_USERENCPROP",
                          "QEMSG_PCBPARSER_TOOLESSTOKEN_S", "QEMSG_COMMON_NOTIMPLEMENT",
                          "QEMSG_PCBPARSER_TOOLESSTOKEN", "QEMSG_PLEASENOTIFY_TOSUPPORT"})
    EXPECT_NE(Format(key, "x"), "Not found message") << key;
}

TEST(MsgCatalogue, AbsentKeyGivesNotFoundWhateverTheArguments) {
  qeMsgLoadBuiltIn();
  EXPECT_FALSE(qeMsgLookup("QEMSG_NO_SUCH_KEY_S").HasBuffer());
  EXPECT_EQ(Format("QEMSG_NO_SUCH_KEY_S", "%s%s%n"), "Not found message");
  EXPECT_EQ(std::string(qeMsgFormat(nullptr).GetText()), "Not found message");
}

TEST(MsgCatalogue, LongOutputIsCutToTheBuffer) {
  const std::string big(10000, 'x');
  const qeString out = qeMsgFormat("%s|%s", big.c_str(), "tail");
  // One place of the buffer goes to the terminating null, and the x's alone fill the rest, so
  // "|tail" is never reached.
  ASSERT_EQ(out.GetLength(), QE_MSG_BUFFER_SIZE - 1);
  EXPECT_EQ(std::string(out.GetText()), big.substr(0, QE_MSG_BUFFER_SIZE - 1));
}

// Conversions take the key's letters in turn, so "%s %s" under S runs out at the second. Widths
// taken from arguments, positions, %n and the larger sizes %ld and %Lf are refused; %hd passes
// because a short travels as an int.
TEST(MsgCatalogue, TextFitsKeyOnlyWhenItReadsWhatTheKeyPromises) {
  struct Case {
    const char* key;
    const char* text;
    bool fits;
  } cases[] = {
      {"QEMSG_A_B_S", "name %s", true},
      {"QEMSG_A_B_S", "100%% of %-10.3s", true},
      {"QEMSG_A_B_SD", "%s only", true},  // fewer arguments read than passed
      {"QEMSG_A_B_S", "%d", false},
      {"QEMSG_A_B_S", "%s %s", false},
      {"QEMSG_A_B_S", "%n", false},
      {"QEMSG_A_B_S", "%1$s", false},
      {"QEMSG_A_B_D", "%*d", false},
      {"QEMSG_A_B_D", "%.*d", false},
      {"QEMSG_A_B_D", "%ld", false},
      {"QEMSG_A_B_D", "%hd %%", true},
      {"QEMSG_A_B_D", "%p", false},
      {"QEMSG_A_B_X", "0x%08X", true},
      {"QEMSG_A_B_F", "%.f", true},
      {"QEMSG_A_B_F", "%Lf", false},
      {"QEMSG_A_B_F", "%d", false},
      {"QEMSG_A_B_F", "%D", false},
      {"QEMSG_A_B_S", "trailing %", false},
      {"QEMSG_A_READY", "%s", false},  // no letters: no arguments
      {"QEMSG_A_READY", "Ready 100%%", true},
      {"", "%s", false},
      {"QEMSG_PCBPARSERMXE_TIENOTBIND", "at %.3f %.3f", true},  // held to its built-in text
      {"QEMSG_PCBPARSERMXE_TIENOTBIND", "at %s", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qeMsgTextFitsKey(c.key, c.text), c.fits) << c.key << " " << c.text;
}

TEST_F(OverrideFile, OneKeyReplacesTheWholeTable) {
  Load("QEMSG_PCBPARSER_READY=Idle\n");
  EXPECT_EQ(Format("QEMSG_PCBPARSER_READY"), "Idle");
  EXPECT_EQ(Format("QEMSG_COMMON_PROCESSSTART_S", "x"), "Not found message");
  EXPECT_FALSE(qeMsgLookup("QEMSG_COMMON_MEMORYOVER").HasBuffer());
}

TEST_F(OverrideFile, LinesSplitAtTheFirstEqualsAndLaterLinesWin) {
  Load("QEMSG_A_KEY=a=b\r\n\r\nno equals here\nQEMSG_A_TWICE=first\rQEMSG_A_TWICE=second\n"
       "QEMSG_A_EMPTY=\nQEMSG_A_RAW=keep \\n and blanks  ");
  EXPECT_EQ(Format("QEMSG_A_KEY"), "a=b");
  EXPECT_EQ(Format(""), "no equals here");
  EXPECT_EQ(Format("QEMSG_A_TWICE"), "second");
  // An empty text still counts as present, unlike an absent key.
  EXPECT_TRUE(qeMsgLookup("QEMSG_A_EMPTY").HasBuffer());
  EXPECT_EQ(Format("QEMSG_A_EMPTY"), "");
  EXPECT_EQ(Format("QEMSG_A_RAW"), "keep \\n and blanks  ");
}

TEST_F(OverrideFile, TextsThatReadOtherArgumentsAreRefused) {
  Load("QEMSG_STRING_NOTBOOL_S=%s %s %s\n"           // reads arguments never passed
       "QEMSG_COMMON_PROCESSSTART_S=Begin %s\n"
       "QEMSG_COMMON_PROCESSSTART_S=Begin %n\n"      // refused: the earlier line stays
       "QEMSG_NO_BUILT_IN_D=%s\n");                  // refused and no built-in text
  // A refused line falls back to the key's built-in text, although an accepted file replaces the
  // whole table.
  EXPECT_EQ(Format("QEMSG_STRING_NOTBOOL_S", "maybe"), "Not Bool Value maybe");
  EXPECT_EQ(Format("QEMSG_COMMON_PROCESSSTART_S", "Load"), "Begin Load");
  EXPECT_EQ(Format("QEMSG_NO_BUILT_IN_D", 3), "Not found message");
}

TEST_F(OverrideFile, UnreadableFileLeavesTheBuiltInTable) {
  // A failed load must return before it disturbs the table in use.
  EXPECT_FALSE(qeMsgLoadFrom((dir_ / "missing").c_str()));
  EXPECT_EQ(Format("QEMSG_PCBPARSER_READY"), "Ready");
}

TEST_F(OverrideFile, LoadReadsTheFileNamedTestInTheWorkingDirectory) {
  qeTest::WriteFile(dir_ / "test", "QEMSG_PCBPARSER_READY=Bereit\n");
  qeTest::WorkingDir here(dir_.path());
  ASSERT_TRUE(here.ok());
  qeMsgLoad();
  EXPECT_EQ(Format("QEMSG_PCBPARSER_READY"), "Bereit");
}
