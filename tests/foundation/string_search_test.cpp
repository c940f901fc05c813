/*
 * Checks how qeString searches, trims, classifies and converts text, mostly through tables that
 * pair an input with the result a rule demands. Searches answer with a pointer into the text or an
 * offset from its start, while trimming, unquoting and case changes alter the string itself. Where
 * warnings matter, a MsgCapture created before the calls counts the messages they cause.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "foundation/qeString.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

TEST(StringFind, ForwardBackwardAndIndexes) {
  qeString s("ab.cd.ef");
  EXPECT_EQ(s.Find(".", 0, 1), s.GetText() + 2);
  EXPECT_EQ(s.Find(".", 3, 1), s.GetText() + 5);
  EXPECT_EQ(s.Find(".", 6, 1), nullptr);
  // Mode 2 searches backwards, and its offset moves the limit a match may reach in from the end.
  // With offset 3 that limit is 8 - 3 = 5: the dot at 5 would end at 6, so the one at 2 is found.
  // "ef" ends at 8 and fails with offset 1 already.
  EXPECT_EQ(s.Find(".", 0, 2), s.GetText() + 5);  // last occurrence
  EXPECT_EQ(s.Find(".", 3, 2), s.GetText() + 2);  // must end by length - 3
  EXPECT_EQ(s.Find("ef", 0, 2), s.GetText() + 6);
  EXPECT_EQ(s.Find("ef", 1, 2), nullptr);
  EXPECT_EQ(s.Find(".", 0, 3), nullptr);
  EXPECT_EQ(s.Find(".", -1, 1), nullptr);
  EXPECT_EQ(s.Find(".", 8, 1), nullptr);

  EXPECT_EQ(s.FindIndex("cd"), 3);
  EXPECT_EQ(s.FindIndex(".", 3), 5);
  EXPECT_EQ(s.FindIndex("x"), -1);
  EXPECT_EQ(s.FindIndex(".", 8), -1);
  EXPECT_EQ(s.FindIndexNoCase("CD.E"), 3);
  EXPECT_EQ(s.FindIndexNoCase("AB", 1), -1);
  EXPECT_EQ(qeString().FindIndex("a"), -1);
}

TEST(StringFind, CaseAndMatch) {
  const qeString s("Top_Layer");
  EXPECT_TRUE(s.FindNoCase("LAYER"));
  EXPECT_FALSE(s.FindNoCase("bottom"));
  EXPECT_FALSE(qeString("").FindNoCase(""));  // an empty text contains nothing

  // Flag 1 ignores case, and 0x10 asks for equality with the whole text instead of containment.
  // The last two lines show the difference: an empty argument equals an empty text but isn't
  // contained in it.
  EXPECT_TRUE(s.Match("Layer", 0));
  EXPECT_FALSE(s.Match("layer", 0));
  EXPECT_TRUE(s.Match("layer", 1));
  EXPECT_FALSE(s.Match("Top", 0x10));
  EXPECT_TRUE(s.Match("Top_Layer", 0x10));
  EXPECT_TRUE(s.Match("TOP_LAYER", 0x11));
  EXPECT_FALSE(qeString("").Match("", 0));
  EXPECT_TRUE(qeString("").Match("", 0x10));
}

TEST(StringFindNot, SetsAndNeedlesFromBothEnds) {
  // Bit 1 scans from the front and bit 2 from the back; with 0x20 the argument is a set of
  // characters. When everything is skipped, the front scan gives the length (3 for three spaces)
  // and the back scan the last index (2), so -1 is left for the empty text. A back scan that skips
  // nothing depends on the kind: "abc" gives 3 for a space with flags 2, but 2 for an empty set
  // with 0x22.
  struct Case {
    const char* text;
    const char* arg;
    int flags;
    int expected;
  } const cases[] = {
      {"ab  ", " ", 0x22, 1},
      {"   ", " ", 0x22, 2},
      {"", " ", 0x22, -1},
      {"   ", " ", 0x21, 3},
      {" \tx\t ", " \t", 0x21, 2},
      {" \tx\t ", " \t", 0x22, 2},
      {"abc", "", 0x21, 0},
      {"abc", "", 0x22, 2},
      {"abc", " ", 0x20, 0},
      {"/cygdrive/c/work", "/cygdrive/", 0x11, 10},
      {"c/work", "/cygdrive/", 0x11, 0},
      {"xxab", "x", 1, 2},
      {"xx", "x", 1, 2},
      {"x", "xyz", 1, 0},
      {"ab  ", " ", 2, 1},
      {"abc", " ", 2, 3},
      {"   ", " ", 2, 2},
      {"a", "xyz", 2, 0},
      {"abab", "ab", 2, 1},
      {"abc", "a", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qeString(c.text).FindNot(c.arg, c.flags), c.expected)
        << "'" << c.text << "' '" << c.arg << "' " << std::hex << c.flags;

  EXPECT_EQ(qeString("--ab-").FindNot('-', 1), 2);
  EXPECT_EQ(qeString("--ab-").FindNot('-', 0x32), 3);  // only the low four bits count
  EXPECT_EQ(qeString("---").FindNot('-', 1), 3);
  // Unlike the text form above, the character form gives -1 from the back when every character is
  // skipped.
  EXPECT_EQ(qeString("---").FindNot('-', 2), -1);
  EXPECT_EQ(qeString("").FindNot('-', 2), -1);
  EXPECT_EQ(qeString("ab").FindNot('-', 4), 0);
}

TEST(StringFind, LastSeparatorAndCut) {
  qeTest::MsgCapture capture;
  EXPECT_EQ(qeString("c:\\work/board\\top.qed").XFindOr(), 13);
  EXPECT_EQ(qeString("top.qed").XFindOr(), -1);
  // A text without a separator is an ordinary result and stays silent; the empty and the
  // bufferless string below bring the count to 2.
  EXPECT_EQ(capture.count(), 0u);
  EXPECT_EQ(qeString("").XFindOr(), -1);
  EXPECT_EQ(qeString().XFindOr(), -1);
  ASSERT_EQ(capture.count(), 2u);
  EXPECT_TRUE(capture.Contains("qeString::XFindOr(0) in "));

  qeString path("dir/sub/file.txt");
  char* tail = path.CutAtLast('/');
  ASSERT_NE(tail, nullptr);
  EXPECT_STREQ(tail, "file.txt");
  EXPECT_STREQ(path, "dir/sub");
  EXPECT_EQ(path.CutAtLast('#'), nullptr);
  EXPECT_EQ(qeString("").CutAtLast('/'), nullptr);
}

TEST(StringTrim, CharactersCygdriveAndNumbers) {
  qeTest::MsgCapture capture;
  EXPECT_STREQ(qeString("  a b  ").Trim(' '), "a b");
  EXPECT_STREQ(qeString("   ").Trim(' '), "");
  EXPECT_STREQ(qeString("").Trim(' '), "");
  EXPECT_STREQ(qeString("((x))").Trim('(', ')'), "x");
  EXPECT_STREQ(qeString("**x").Trim('*', ' '), "x");
  EXPECT_STREQ(qeString("/cygdrive/c/work ").StripCygdrivePrefix(), "c/work");
  EXPECT_STREQ(qeString("/cygdrive/d/x  ").StripCygdrivePrefix(), "d/x");
  EXPECT_STREQ(qeString("c/x ").StripCygdrivePrefix(), "c/x");
  EXPECT_STREQ(qeString("/cygdrive/").StripCygdrivePrefix(), "");
  EXPECT_EQ(capture.count(), 0u);

  qeString t("  a  ");
  const int capacity = t.GetCapacity();
  t.Trim(' ');
  EXPECT_EQ(t.GetCapacity(), capacity);

  struct Case {
    const char* text;
    bool number;
    const char* after;
  } const numbers[] = {{"1.500", true, "1.5"}, {"2.000", true, "2"}, {"100", true, "100"},
                       {"-0.10", true, "-0.1"}, {"1.2.0", false, "1.2.0"}, {"1e5", false, "1e5"}};
  for (const Case& c : numbers) {
    qeString s(c.text);
    // The result tells whether the text is a plain decimal number. Zeros go only after a decimal
    // point, so 100 stays, and a point left bare goes too: 2.000 becomes 2. Other texts are left
    // as they were.
    EXPECT_EQ(s.TrimNumberZeros(), c.number) << c.text;
    EXPECT_STREQ(s, c.after) << c.text;
  }
}

TEST(StringTrim, UnquoteTable) {
  // With two or more quotes, the text between the first and the last is kept and the rest dropped,
  // so x"a"y gives a. A single quote is removed at either end of the text but stays in the middle.
  struct Case {
    const char* text;
    const char* expected;
  } const cases[] = {
      {"plain", "plain"},       {"\"both\"", "both"},   {"x\"a\"y", "a"},     {"\"lead", "lead"},
      {"tail\"", "tail"},       {"mid\"dle", "mid\"dle"}, {"\"a\"b\"c\"", "a\"b\"c"}, {"\"\"", ""},
      {"\"", ""},               {"", ""},
  };
  for (const Case& c : cases) {
    qeString s(c.text);
    const int capacity = s.GetCapacity();
    s.Unquote();
    EXPECT_STREQ(s, c.expected) << c.text;
    EXPECT_EQ(s.GetCapacity(), capacity) << c.text;
  }
  qeString none;
  none.Unquote();
  EXPECT_FALSE(none.HasBuffer());
}

TEST(StringCase, LowerUpperReverseAsciiOnly) {
  // 0xC9 and 0xE9 are the two cases of one letter in Latin-1, so a conversion following such a
  // locale would change them.
  EXPECT_STREQ(qeString("Pin-A1\xC9").MakeLower(), "pin-a1\xC9");
  EXPECT_STREQ(qeString("Pin-a1\xE9").MakeUpper(), "PIN-A1\xE9");
  EXPECT_STREQ(qeString("abc").Reverse(), "cba");
  EXPECT_STREQ(qeString("ab").Reverse(), "ba");
  EXPECT_FALSE(qeString().MakeUpper().Reverse().HasBuffer());
}

TEST(StringClassify, NumbersPrintableAndHighBytes) {
  // IsNumber only asks that no character is out of place: at most one dot, and a minus just at the
  // front. Hence an empty text, a lone minus and a lone dot pass. A tab and 0x7F are ASCII without
  // being printable.
  struct Case {
    const char* text;
    bool number;
    bool printable;
    bool ascii;
  } const cases[] = {
      {"-1.5", true, true, true},  {"1.2.3", false, true, true}, {"1-2", false, true, true},
      {"", true, true, true},      {"-", true, true, true},      {".", true, true, true},
      {"12a", false, true, true},  {"caf\xE9", false, false, false}, {"tab\t", false, false, true},
      {"~ok", false, true, true},  {"\x7F", false, false, true},
  };
  for (const Case& c : cases) {
    const qeString s(c.text);
    EXPECT_EQ(s.IsNumber(), c.number) << c.text;
    EXPECT_EQ(s.IsPrintable(), c.printable) << c.text;
    EXPECT_EQ(s.IsAscii(), c.ascii) << c.text;
    EXPECT_EQ(s.HasHighBit(), !c.ascii) << c.text;
  }
  EXPECT_TRUE(qeString("x").IsChar('x'));
  EXPECT_FALSE(qeString("xx").IsChar('x'));
  EXPECT_FALSE(qeString("").IsChar('x'));
}

TEST(StringConvert, IntegersAndDoublesByTheCRules) {
  EXPECT_EQ(qeString("  -42abc").ToInt(), -42);
  EXPECT_EQ(qeString("+7").ToInt(), 7);
  EXPECT_EQ(qeString("x1").ToInt(), 0);
  EXPECT_EQ(qeString().ToInt(), 0);
  EXPECT_EQ(qeString("99999999999").ToInt(), 2147483647);
  EXPECT_EQ(qeString("-99999999999").ToInt(), -2147483647 - 1);

  EXPECT_DOUBLE_EQ(qeString(" 1.25mm").ToDouble(), 1.25);
  EXPECT_DOUBLE_EQ(qeString("-3e2").ToDouble(), -300.0);
  EXPECT_DOUBLE_EQ(qeString("+.5").ToDouble(), 0.5);
  EXPECT_DOUBLE_EQ(qeString("0x10").ToDouble(), 16.0);
  EXPECT_DOUBLE_EQ(qeString("abc").ToDouble(), 0.0);
  EXPECT_DOUBLE_EQ(qeString().ToDouble(), 0.0);
  EXPECT_TRUE(std::isinf(qeString("1e999").ToDouble()));
  EXPECT_DOUBLE_EQ(qeString("1e-999").ToDouble(), 0.0);
}

// A process locale with a decimal comma must not change how numbers read or print.
TEST(StringConvert, IndependentOfTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The string setlocale returns may be overwritten by its next call, so a copy is kept for
  // restoring the locale.
  const std::string saved = previous ? previous : "C";
  bool switched = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      switched = true;
      break;
    }
  qeString s("n=");
  s.Append(2.5);
  const double read = qeString("1.75").ToDouble();
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_STREQ(s, "n=2.5");
  EXPECT_DOUBLE_EQ(read, 1.75);
  // The checks have run by now, but without such a locale they prove nothing about the comma, so
  // the test counts as skipped.
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
}

TEST(StringConvert, BooleansAndTheirWarning) {
  qeTest::MsgCapture capture;
  struct Case {
    const char* text;
    bool value;
  } const cases[] = {{"1", true},     {"T", true},   {"true", true}, {"Yes", true}, {"t", true},
                     {"0", false},    {"F", false},  {"False", false}, {"no", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(qeString(c.text).ToBool(), c.value) << c.text;
  EXPECT_FALSE(qeString().ToBool());
  EXPECT_EQ(capture.count(), 0u);

  EXPECT_FALSE(qeString("2").ToBool());
  EXPECT_FALSE(qeString("on").ToBool());
  ASSERT_EQ(capture.count(), 2u);
  EXPECT_EQ(capture.reports()[0].message, "Not Bool Value 2");
  EXPECT_EQ(capture.reports()[0].level, 0x20000u);
  EXPECT_EQ(capture.reports()[1].message, "Not Bool Value on");
}

}  // namespace
