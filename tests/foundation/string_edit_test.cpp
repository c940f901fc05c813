/*
 * These tests exercise qeString's editing calls: inserting, removing, replacing, copying parts out
 * and cutting in place. Each builds strings from short literals or long generated texts, makes the
 * calls and compares the resulting text with a fixed or independently built one. Where an index
 * can fall outside the text, a MsgCapture stands before the calls, so that both the number of
 * reports and their wording can be checked afterwards. Results also distinguish a string without a
 * buffer from one holding an empty text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/qeString.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Whole buffer up to the capacity, NULs shown as '|', trailing zero bytes cut.
std::string Bytes(const qeString& s) {
  // A count of 0 takes no characters, so a string without a buffer comes out as empty bytes.
  std::string out(s.GetText() ? s.GetText() : "", 0);
  // The capacity, not the first NUL, sets the length, so bytes behind a NUL inside the text are
  // seen too.
  if (s.GetText()) out.assign(s.GetText(), static_cast<size_t>(s.GetCapacity()));
  while (!out.empty() && out.back() == 0) out.pop_back();
  // This must follow the cut above: marked earlier, the unused zeros at the buffer's end would
  // stay as '|'. A real '|' in a text would look the same as a NUL.
  for (char& c : out)
    if (c == 0) c = '|';
  return out;
}

TEST(StringInsert, BeforeIndexAppendAtLengthAndReports) {
  qeTest::MsgCapture capture;
  qeString s("abc");
  // Insert returns the new length: 3 + 1 here, then 4 + 2 for the two characters below.
  EXPECT_EQ(s.Insert(0, 'x'), 4);
  EXPECT_EQ(s.Insert(2, "YZ"), 6);
  EXPECT_STREQ(s, "xaYZbc");
  EXPECT_EQ(capture.count(), 0u);

  qeString t("abc");
  EXPECT_EQ(t.Insert(3, 'x'), 4);  // at the length: reported, then appended
  EXPECT_STREQ(t, "abcx");
  // Below zero or beyond the length nothing is inserted; the return value is the unchanged length,
  // 4.
  EXPECT_EQ(t.Insert(-1, 'y'), 4);
  EXPECT_EQ(t.Insert(9, "zz"), 4);
  EXPECT_STREQ(t, "abcx");
  ASSERT_EQ(capture.count(), 3u);
  EXPECT_TRUE(capture.Contains("qeString::Insert(3) in abc"));
  EXPECT_TRUE(capture.Contains("qeString::Insert(-1) in abcx"));

  qeString none;
  EXPECT_EQ(none.Insert(0, 'a'), 0);
  EXPECT_FALSE(none.HasBuffer());

  // The source is the very buffer being edited, yet the bytes from before the call must go in: "a"
  // + "ab" + "b".
  qeString self("ab");
  self.Insert(1, self.GetText());
  EXPECT_STREQ(self, "aabb");
}

TEST(StringRemove, SingleAllCharactersAndAllTexts) {
  qeTest::MsgCapture capture;
  qeString s("abcdef");
  // Remove returns the string itself, so the second index counts in the shortened text: "bcdef"
  // loses its 'f' at 4.
  s.Remove(0).Remove(4);
  EXPECT_STREQ(s, "bcde");
  // The length is now 4, so index 4 is already one past the last character.
  s.Remove(4);
  s.Remove(-1);
  EXPECT_STREQ(s, "bcde");
  EXPECT_EQ(capture.count(), 2u);
  EXPECT_TRUE(capture.Contains("qeString::Remove(4) in bcde"));

  EXPECT_STREQ(qeString("banana").RemoveAll('a'), "bnn");
  // Matches are taken left to right without overlap: "aaaa" holds two and vanishes, "aaa" holds
  // one and keeps its last character.
  EXPECT_STREQ(qeString("aaaa").RemoveAll("aa"), "");
  EXPECT_STREQ(qeString("aaa").RemoveAll("aa"), "a");
  EXPECT_STREQ(qeString("x--y--z").RemoveAll("--"), "xyz");
  EXPECT_STREQ(qeString("keep").RemoveAll(""), "keep");
  EXPECT_FALSE(qeString().RemoveAll('a').HasBuffer());
}

// Texts beyond any fixed work area are rebuilt whole and stay in bounds.
TEST(StringRemove, LongTextsWork) {
  const int n = 200000;
  std::string text;
  // Every tenth character is a comma, so 20000 of the 200000 go and the removal has to close gaps
  // along the whole text.
  for (int i = 0; i < n; ++i) text += (i % 10 == 0) ? ',' : static_cast<char>('a' + i % 7);
  std::string expected;
  for (char c : text)
    if (c != ',') expected += c;

  qeString s(text.c_str());
  s.RemoveAll(',');
  EXPECT_EQ(expected, s.GetText());
  EXPECT_GT(s.GetCapacity(), s.GetLength());

  qeString t(text.c_str());
  t.RemoveAll(",");
  EXPECT_EQ(expected, t.GetText());

  qeString u(text.c_str());
  u.Remove(0);
  EXPECT_EQ(text.substr(1), u.GetText());

  qeString v(text.c_str());
  v.XSubstRight(100000, qeString::SUBST_COUNT);
  EXPECT_EQ(text.substr(n - 100000), v.GetText());
  qeString w(text.c_str());
  // Both ends are inclusive indexes: 150004 - 5 + 1 gives the 150000 characters expected.
  w.XSubstMid(5, 150004);
  EXPECT_EQ(text.substr(5, 150000), w.GetText());
}

// A PROTECT flag shields only its own kind of delimiter: with parentheses and brackets set,
// "[a(b,c),d],e" changes just the last comma. An escaping backslash is dropped and the character
// after it is kept, neither matched nor taken as a closing quote.
TEST(StringReplace, Table) {
  using S = qeString;
  struct Case {
    const char* name;
    const char* text;
    const char* oldText;
    const char* newText;
    // With an empty newText, REPLACE_DELETE closes the gap; without it each match becomes a NUL.
    int flags;
    bool ignoreCase;
    int count;
    const char* bytes;  // buffer contents, NUL as '|'
  } const cases[] = {
      {"plain", "a-b-c", "-", "+", 0, false, 2, "a+b+c"},
      {"longer", "a-b", "-", "<->", 0, false, 1, "a<->b"},
      {"shorter", "a<->b<->c", "<->", "-", 0, false, 2, "a-b-c"},
      {"delete with flag 4", "banana", "a", "", S::REPLACE_DELETE, false, 3, "bnn"},
      {"empty writes NUL", "banana", "a", "", 0, false, 3, "b|n|n"},
      {"no overlap", "aaaa", "aa", "b", 0, false, 2, "bb"},
      {"case-insensitive", "Net net NET", "net", "sig", 0, true, 3, "sig sig sig"},
      {"case-sensitive", "Net net NET", "net", "sig", 0, false, 1, "Net sig NET"},
      {"outside double quotes", "a,\"b,c\",d", ",", "", S::PROTECT_DQUOTE, false, 2, "a|\"b,c\"|d"},
      {"outside parentheses", "f(a,b),g", ",", ";", S::PROTECT_PAREN, false, 1, "f(a,b);g"},
      {"nested brackets", "[a(b,c),d],e", ",", ";", S::PROTECT_PAREN | S::PROTECT_BRACKET, false, 1,
       "[a(b,c),d];e"},
      {"braces and angles", "{a,b},<c,d>,e", ",", ";", S::PROTECT_BRACE | S::PROTECT_ANGLE, false, 2,
       "{a,b};<c,d>;e"},
      {"single quotes", "'a,b',c", ",", ";", S::PROTECT_SQUOTE, false, 1, "'a,b';c"},
      {"unprotected brackets", "f(a,b)", ",", ";", 0, false, 1, "f(a;b)"},
      {"single quotes nest nothing", "'a(b',c", ",", ";",
       S::PROTECT_SQUOTE | S::PROTECT_PAREN | S::SQUOTE_NESTS_NOTHING, false, 1, "'a(b';c"},
      {"escape", "a\\,b,c", ",", ";", S::ESCAPE_BACKSLASH, false, 1, "a,b;c"},
      {"escaped quote", "\"a\\\",b\",c", ",", ";", S::PROTECT_DQUOTE | S::ESCAPE_BACKSLASH, false, 1,
       "\"a\",b\";c"},
      {"opener never matches", "(x(", "(", "[", S::PROTECT_PAREN, false, 0, "(x("},
      {"nothing found", "abc", "z", "y", 0, false, 0, "abc"},
  };
  for (const Case& c : cases) {
    qeString s(c.text);
    EXPECT_EQ(s.Replace(c.oldText, c.newText, c.flags, c.ignoreCase), c.count) << c.name;
    // A plain C comparison would stop at the first NUL: "banana" with each 'a' turned to NUL would
    // read as "b", while Bytes gives "b|n|n", the last NUL being trimmed.
    EXPECT_EQ(Bytes(s), c.bytes) << c.name;
  }
  qeString none;
  EXPECT_EQ(none.Replace("a", "b"), 0);
  EXPECT_FALSE(none.HasBuffer());
  qeString chars("a.b.c");
  EXPECT_EQ(chars.Replace('.', '/'), 2);
  EXPECT_STREQ(chars, "a/b/c");
}

TEST(StringReplace, GrowsLongTexts) {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "ab";
  qeString s(text.c_str());
  EXPECT_EQ(s.Replace("a", "xyz"), 30000);
  // Each of the 30000 matches adds two characters: 60000 + 60000.
  EXPECT_EQ(s.GetLength(), 120000);
  EXPECT_GT(s.GetCapacity(), s.GetLength());
}

TEST(StringSubstrings, CopiesAndTheirEmptyResults) {
  qeTest::MsgCapture capture;
  const qeString s("abcdef");
  using S = qeString;
  struct Case {
    const char* name;
    // Filled while the table is built, so all the calls have run before the loop starts, and the
    // report count after it covers them.
    qeString got;
    const char* text;  // null: a result without buffer
  } const cases[] = {
      {"left 2", s.GetSubstLeft(2), "ab"},
      {"left all", s.GetSubstLeft(10), "abcdef"},
      {"left 0", s.GetSubstLeft(0), nullptr},
      {"right count", s.GetSubstRight(2, S::SUBST_COUNT), "ef"},
      {"right count too many", s.GetSubstRight(10, S::SUBST_COUNT), "abcdef"},
      {"right count 0", s.GetSubstRight(0, S::SUBST_COUNT), nullptr},
      {"right index", s.GetSubstRight(2, S::SUBST_INDEX), "cdef"},
      {"right index past end", s.GetSubstRight(7, S::SUBST_INDEX), nullptr},
      {"right other mode", s.GetSubstRight(4, 0), "ef"},
      {"right negative start", s.GetSubstRight(-3, 0), "abcdef"},
      {"mid index", s.GetSubstMid(1, 3, S::SUBST_INDEX), "bcd"},
      {"mid count", s.GetSubstMid(1, 3, S::SUBST_COUNT), "bcd"},
      {"mid other mode", s.GetSubstMid(4, 9, 0), "ef"},
      {"mid stops at end", s.GetSubstMid(4, 99, S::SUBST_INDEX), "ef"},
      {"mid last before first", s.GetSubstMid(3, 1, S::SUBST_INDEX), nullptr},
      {"mid count 0", s.GetSubstMid(2, 0, S::SUBST_COUNT), nullptr},
      {"mid negative count", s.GetSubstMid(2, -4, 0), ""},
      {"prefix", qeString("VIA12x").GetNonDigitPrefix(), "VIA"},
      {"prefix without digits", qeString("GND").GetNonDigitPrefix(), "GND"},
      {"prefix at start", qeString("5V").GetNonDigitPrefix(), ""},
  };
  for (const Case& c : cases) {
    // A string without a buffer also converts to "", so the text alone could not tell the two
    // empty results apart.
    if (c.text == nullptr) {
      EXPECT_FALSE(c.got.HasBuffer()) << c.name;
    } else {
      EXPECT_TRUE(c.got.HasBuffer()) << c.name;
      EXPECT_STREQ(c.got, c.text) << c.name;
    }
  }
  EXPECT_EQ(capture.count(), 0u);
  EXPECT_STREQ(s, "abcdef");
  EXPECT_TRUE(s.GetSubstLeft(0) != qeString(""));
}

TEST(StringSubstrings, StartsOutsideTheTextReport) {
  qeTest::MsgCapture capture;
  const qeString s("abcdef");
  // The start equals the length: reported, with an empty text in a buffer, whereas index 7 in the
  // table above gives no buffer and no report.
  const qeString atEnd = s.GetSubstRight(6, qeString::SUBST_INDEX);
  EXPECT_TRUE(atEnd.HasBuffer());
  EXPECT_STREQ(atEnd, "");
  EXPECT_STREQ(s.GetSubstRight(9, 0), "");
  EXPECT_STREQ(s.GetSubstMid(6, 2, qeString::SUBST_COUNT), "");
  EXPECT_STREQ(s.GetSubstMid(-1, 2, qeString::SUBST_COUNT), "");
  ASSERT_EQ(capture.count(), 4u);
  EXPECT_TRUE(capture.Contains("qeString::GetSubstRight(6) in abcdef"));
  EXPECT_TRUE(capture.Contains("qeString::GetSubstRight(9) in abcdef"));
  // A bad start in GetSubstMid is reported under the name GetAt, unlike one in GetSubstRight.
  EXPECT_TRUE(capture.Contains("qeString::GetAt(6) in abcdef"));
  EXPECT_TRUE(capture.Contains("qeString::GetAt(-1) in abcdef"));
}

TEST(StringSubstrings, InPlaceCutsKeepTheCapacity) {
  qeTest::MsgCapture capture;
  qeString s("abcdef");
  const int capacity = s.GetCapacity();
  s.XSubstRight(2, qeString::SUBST_COUNT);
  EXPECT_STREQ(s, "ef");
  s = "abcdef";
  // Mode 0 takes the 2 as a start index, while SUBST_COUNT above took it as the number of
  // characters to keep.
  s.XSubstRight(2, 0);
  EXPECT_STREQ(s, "cdef");
  s = "abcdef";
  s.XSubstMid(1, 3);
  EXPECT_STREQ(s, "bcd");
  s = "abcdef";
  s.XSubstMid(3, 100);
  EXPECT_STREQ(s, "def");
  s = "abcdef";
  // A last index before the first empties the text without a report.
  s.XSubstMid(4, 2);
  EXPECT_STREQ(s, "");
  EXPECT_EQ(Bytes(s), "");  // the whole buffer cleared
  EXPECT_EQ(s.GetCapacity(), capacity);
  EXPECT_EQ(capture.count(), 0u);

  s = "abcdef";
  s.XSubstRight(6, 0);  // start at the length: reported, empty
  EXPECT_STREQ(s, "");
  s = "abcdef";
  // The start is 6 - 9 = -3, the index the report names. GetSubstRight with too large a count
  // returns the whole text silently instead.
  s.XSubstRight(9, qeString::SUBST_COUNT);  // start before the text: reported, kept
  EXPECT_STREQ(s, "abcdef");
  // The text is still whole from the call before. A start at the length empties it; the negative
  // start below leaves it alone.
  s.XSubstMid(6, 8);
  EXPECT_STREQ(s, "");
  s = "abcdef";
  s.XSubstMid(-2, 3);
  EXPECT_STREQ(s, "abcdef");
  EXPECT_EQ(s.GetCapacity(), capacity);
  ASSERT_EQ(capture.count(), 4u);
  EXPECT_TRUE(capture.Contains("qeString::XSubstRight(6) in abcdef"));
  EXPECT_TRUE(capture.Contains("qeString::XSubstRight(-3) in abcdef"));
  EXPECT_TRUE(capture.Contains("qeString::XSubstMid(6) in abcdef"));
  EXPECT_TRUE(capture.Contains("qeString::XSubstMid(-2) in abcdef"));
}

}  // namespace
