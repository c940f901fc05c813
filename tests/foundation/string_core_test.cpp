#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qeString.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

const char kIndexError[] = "Character index out of range.";

TEST(StringReserve, CapacityTable) {
  struct Case {
    int n;
    int capacity;
  } const cases[] = {{0, 1}, {1, 3}, {2, 5}, {3, 7}, {4, 6}, {5, 7}, {10, 14}, {100, 131}, {1000, 1301}};
  for (const Case& c : cases) {
    qeString s;
    ASSERT_NE(s.Reserve(c.n), nullptr);
    EXPECT_EQ(s.GetCapacity(), c.capacity) << "n = " << c.n;
    EXPECT_EQ(s.GetLength(), 0);
  }
}

TEST(StringReserve, KeepsOrShrinksExistingBuffer) {
  qeString s;
  s.Reserve(100);  // capacity 131
  s.Reserve(70);   // 131 <= 140: kept
  EXPECT_EQ(s.GetCapacity(), 131);
  s.Reserve(10);  // far too large: shrinks
  EXPECT_EQ(s.GetCapacity(), 14);
  for (int n = 7; n <= 13; ++n) {
    s.Reserve(n);
    EXPECT_EQ(s.GetCapacity(), 14) << n;
  }
  qeString big;
  big.Reserve(80);  // 105
  big.Reserve(75);
  big = "abc";  // Set shrinks a roomy buffer
  EXPECT_EQ(big.GetCapacity(), 7);
  EXPECT_STREQ(big, "abc");
  big.Reserve(0);
  EXPECT_EQ(big.GetCapacity(), 1);
  EXPECT_STREQ(big, "");

  // A buffer shrunk below its text keeps the leading bytes, still terminated.
  qeString cut("0123456789012345678901234567890123456789");
  cut.Reserve(3);
  EXPECT_EQ(cut.GetCapacity(), 7);
  EXPECT_STREQ(cut, "012345");
  // Growth zero-fills the added bytes.
  cut.Reserve(50);
  for (int i = 6; i < cut.GetCapacity(); ++i) ASSERT_EQ(cut.GetText()[i], 0) << i;
}

// Fresh room is zero from the first byte to the last, for small rooms
// cleared here and for large ones taken zeroed from the system; Release
// leaves the no-buffer state, from a text and from the shared empty text.
TEST(StringReserve, FreshRoomIsZeroAndReleaseLeavesNoBuffer) {
  for (const int n : {10, (1 << 20) - 1, 1 << 20, 3 << 20}) {
    qeString s;
    const char* room = s.Reserve(n);
    ASSERT_NE(room, nullptr) << n;
    EXPECT_EQ(std::count(room, room + s.GetCapacity(), 0), s.GetCapacity()) << n;
    s.Release();
    EXPECT_FALSE(s.HasBuffer()) << n;
  }
  // Large room taken where written memory lay before is zero as well,
  // its partial pages at both ends included.
  for (int round = 0; round < 3; ++round) {
    const int n = (3 << 20) + 123 + round * 1000;
    {
      qeString dirty;
      std::memset(dirty.Reserve(n), 'x', static_cast<size_t>(n));
    }
    qeString again;
    const char* room = again.Reserve(n);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(std::count(room, room + again.GetCapacity(), 0), again.GetCapacity()) << n;
  }
  qeString empty("");
  empty.Release();
  EXPECT_FALSE(empty.HasBuffer());
  empty = "abc";
  EXPECT_STREQ(empty, "abc");
}

TEST(StringReserve, ImpossibleSizeReportsMemoryAndLeavesNoBuffer) {
  qeTest::MsgCapture capture;
  qeString s("abc");
  EXPECT_EQ(s.Reserve(INT_MAX), nullptr);
  EXPECT_FALSE(s.HasBuffer());
  EXPECT_EQ(s.GetLength(), 0);
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_TRUE(capture.Contains("Not enough memory"));
  EXPECT_EQ(capture.reports()[0].level, QE_LEVEL_ERROR);
}

TEST(StringEmptyStates, BothEmptyButComparisonsTellThemApart) {
  const qeString none;
  const qeString blank("");
  const qeString fromNull(static_cast<const char*>(nullptr));
  const qeString copyOfNone(none);

  EXPECT_TRUE(none.IsEmpty());
  EXPECT_TRUE(blank.IsEmpty());
  EXPECT_EQ(none.GetLength(), 0);
  EXPECT_EQ(blank.GetLength(), 0);
  EXPECT_FALSE(none.HasBuffer());
  EXPECT_TRUE(fromNull.HasBuffer());
  EXPECT_TRUE(copyOfNone.HasBuffer());

  // operator== and IsDifferent
  EXPECT_FALSE(none == blank);
  EXPECT_FALSE(blank == none);
  EXPECT_TRUE(none.IsDifferent(blank));
  EXPECT_TRUE(none == qeString());
  EXPECT_TRUE(blank == fromNull);
  EXPECT_TRUE(copyOfNone == blank);
  EXPECT_FALSE(copyOfNone == none);
  EXPECT_TRUE(none != blank);

  // against C text: no buffer equals only null
  EXPECT_TRUE(none == static_cast<const char*>(nullptr));
  EXPECT_FALSE(none == "");
  EXPECT_TRUE(none != "");
  EXPECT_TRUE(blank == "");
  EXPECT_FALSE(blank == static_cast<const char*>(nullptr));
  EXPECT_TRUE(blank != static_cast<const char*>(nullptr));

  // IsEqual both ways of the case flag
  for (bool ignoreCase : {false, true}) {
    EXPECT_TRUE(none.IsEqual(qeString(), ignoreCase));
    EXPECT_FALSE(none.IsEqual(blank, ignoreCase));
    EXPECT_FALSE(blank.IsEqual(none, ignoreCase));
    EXPECT_TRUE(blank.IsEqual("", ignoreCase));
    EXPECT_FALSE(blank.IsEqual(static_cast<const char*>(nullptr), ignoreCase));
    EXPECT_TRUE(none.IsEqual(static_cast<const char*>(nullptr), ignoreCase));
  }

  // order: no buffer before any buffer, never ordered among themselves
  EXPECT_TRUE(none < blank);
  EXPECT_FALSE(blank < none);
  EXPECT_FALSE(none < qeString());
  EXPECT_FALSE(blank < fromNull);

  // conversion is safe for C functions; GetText shows the state
  EXPECT_STREQ(static_cast<const char*>(none), "");
  EXPECT_EQ(none.GetText(), nullptr);
}

// Empty texts made from outside (a C text, a copy, Empty) may share one
// buffer: each writer must leave every other empty text empty and give the
// written one what it gives any text, with its own buffer where it writes.
TEST(StringEmptyStates, WritingIntoOneEmptyTextLeavesTheOthersEmpty) {
  struct Case {
    const char* name;
    void (*write)(qeString&);
    const char* after;
  } cases[] = {
      {"buffer", [](qeString& s) { s.GetBuffer()[0] = 0; }, ""},
      {"reserve and write", [](qeString& s) { std::strcpy(s.Reserve(3), "abc"); }, "abc"},
      {"append text", [](qeString& s) { s.Append("xy"); }, "xy"},
      {"append char", [](qeString& s) { s.Append('z'); }, "z"},
      {"append empty", [](qeString& s) { s.Append(""); }, ""},
      {"insert", [](qeString& s) { s.Insert(0, "ab"); }, "ab"},
      {"format", [](qeString& s) { s.Format("%d", 42); }, "42"},
      {"truncate", [](qeString& s) { s.Truncate(0); }, ""},
      {"terminate", [](qeString& s) { s.TerminateAt('a'); }, ""},
      {"remove all char", [](qeString& s) { s.RemoveAll('a'); }, ""},
      {"remove all text", [](qeString& s) { s.RemoveAll("ab"); }, ""},
      {"replace", [](qeString& s) { s.Replace("a", "b"); }, ""},
      {"subst right", [](qeString& s) { s.XSubstRight(1, qeString::SUBST_INDEX); }, ""},
      {"subst mid", [](qeString& s) { s.XSubstMid(2, 1); }, ""},
      {"lower", [](qeString& s) { s.MakeLower(); }, ""},
      {"reverse", [](qeString& s) { s.Reverse(); }, ""},
      {"unquote", [](qeString& s) { s.Unquote(); }, ""},
      {"trim", [](qeString& s) { s.Trim(' '); }, ""},
      {"suffix", [](qeString& s) { s.IncrementSuffix(); }, "_1"},
      {"reserve 0", [](qeString& s) { s.Reserve(0)[0] = 0; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeString blank(""), fromCopy(blank), emptied("text");
    emptied.Empty();
    qeString written;
    written.Set("");
    c.write(written);
    EXPECT_STREQ(written.GetText(), c.after);
    EXPECT_GE(written.GetCapacity(), static_cast<int>(std::strlen(c.after)) + 1);
    for (const qeString* other : {&blank, &fromCopy, &emptied}) {
      EXPECT_TRUE(other->HasBuffer());
      EXPECT_STREQ(other->GetText(), "");
      EXPECT_EQ(other->GetCapacity(), 1);
    }
    // A text written and emptied again is empty like the others.
    written = "";
    EXPECT_TRUE(written == blank);
  }
}

TEST(StringCompare, UnsignedByteOrderAndCaseFolding) {
  const qeString high("\xE9");
  const qeString low("z");
  EXPECT_TRUE(low < high);
  EXPECT_FALSE(high < low);
  EXPECT_EQ(qeCompareText("\xE9", "z"), 1);
  EXPECT_EQ(qeCompareText("abc", "abd"), -1);
  EXPECT_EQ(qeCompareText("abc", "abc"), 0);
  EXPECT_EQ(qeCompareText("ab", "abc"), -1);

  EXPECT_TRUE(qeString("Board-01").IsEqual("bOARD-01", true));
  EXPECT_FALSE(qeString("Board-01").IsEqual("bOARD-01", false));
  EXPECT_FALSE(qeString("Board").IsEqual("Boar", true));
  EXPECT_FALSE(qeString("\xC9").IsEqual("\xE9", true));  // ASCII letters only
}

TEST(StringCharacters, IndexErrorsReportAndGoOn) {
  qeTest::MsgCapture capture;
  qeString s("abc");
  EXPECT_EQ(s.GetAt(1), 'b');
  EXPECT_EQ(capture.count(), 0u);

  EXPECT_EQ(s.GetAt(-1), 0);
  EXPECT_EQ(s.GetAt(3), 0);
  s.SetAt(3, 0);
  s.SetAt(-5, 'x');
  s.SetAt(1000, 'x');
  EXPECT_STREQ(s, "abc");
  s.SetAt(2, 0);  // the usual cut of a trailing line end
  EXPECT_STREQ(s, "ab");
  EXPECT_EQ(qeString("").GetAt(0), 0);

  ASSERT_EQ(capture.count(), 6u);
  EXPECT_EQ(capture.reports()[0].message,
            "The following error occurred:\nCharacter index out of range.\nqeString::GetAt(-1) in abc");
  EXPECT_EQ(capture.reports()[2].message,
            "The following error occurred:\nCharacter index out of range.\nqeString::SetAt(3) in abc");
  for (const auto& r : capture.reports()) {
    EXPECT_EQ(r.level, 0x10000u);
    EXPECT_NE(r.message.find(kIndexError), std::string::npos);
  }
}

// A character is read and set without measuring the whole text, so that a
// loop over a long text's characters is not quadratic: here the pages of
// an 8 MB text past its first megabyte cannot be read at all. Bytes past
// the first NUL stay outside the text as before.
TEST(StringCharacters, AnIndexIsCheckedWithoutMeasuringTheWholeText) {
  qeTest::MsgCapture capture;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const int n = 8 << 20;
  qeString s;
  char* text = s.Reserve(n);
  ASSERT_NE(text, nullptr);
  std::memset(text, 'a', static_cast<size_t>(n));
  text[n] = 0;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(text) + (1 << 20) + page - 1) / page * page;
  const uintptr_t to = (reinterpret_cast<uintptr_t>(text) + n) / page * page;
  ASSERT_EQ(mprotect(reinterpret_cast<void*>(from), to - from, PROT_NONE), 0);
  EXPECT_EQ(s.GetAt(0), 'a');
  EXPECT_EQ(s.GetAt(500000), 'a');
  s.SetAt(7, 'b');
  EXPECT_EQ(s.GetAt(7), 'b');
  s.SetAt(100, 0);  // the text now ends at 100
  EXPECT_EQ(s.GetAt(99), 'a');
  EXPECT_EQ(s.GetAt(100), 0);
  EXPECT_EQ(s.GetAt(101), 0);
  s.SetAt(101, 'c');
  EXPECT_EQ(text[101], 'a') << "a byte past the first NUL is not in the text";
  ASSERT_EQ(mprotect(reinterpret_cast<void*>(from), to - from, PROT_READ | PROT_WRITE), 0);
  EXPECT_EQ(capture.count(), 3u);
  EXPECT_TRUE(capture.Contains("qeString::GetAt(101) in aaaaaaab"));
  EXPECT_TRUE(capture.Contains("qeString::SetAt(101)"));

  qeString cut("ab,cd");
  cut.TerminateAt(',');
  EXPECT_EQ(cut.GetAt(1), 'b');
  EXPECT_EQ(cut.GetAt(3), 0);
  EXPECT_EQ(qeString().GetAt(0), 0);
  EXPECT_EQ(qeString("").GetAt(0), 0);
}

TEST(StringCharacters, CountTerminateTruncate) {
  EXPECT_EQ(qeString("aaaa").Count("aa"), 3);
  EXPECT_EQ(qeString("abc").Count(""), 4);
  EXPECT_EQ(qeString("abc").Count(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(qeString("a,b,,c").Count(','), 3);
  EXPECT_EQ(qeString().Count("a"), 0);

  qeString s("a,b,,c");
  EXPECT_EQ(s.TerminateAt(','), 3);
  EXPECT_STREQ(s, "a");
  EXPECT_STREQ(s.GetText() + 2, "b");  // the rest stays in the buffer
  EXPECT_STREQ(s.GetText() + 5, "c");

  qeString t("abcdef");
  const int capacity = t.GetCapacity();
  t.Truncate(3);
  EXPECT_STREQ(t, "abc");
  t.Truncate(-2);
  EXPECT_STREQ(t, "");
  t.Truncate(1000);  // beyond the buffer: nothing
  EXPECT_EQ(t.GetCapacity(), capacity);
  qeString none;
  none.Truncate(0);
  EXPECT_FALSE(none.HasBuffer());
}

// Setting a string that has no buffer of its own (fresh, or the shared
// empty text), as a reader sets every text, leaves what Reserve and a copy
// leave: the same capacity, the text, and zeros to the buffer's end, inline
// and on the heap.
TEST(StringAssign, SetOnFreshStringMatchesReserveThenCopy) {
  const std::string source(300, 'q');
  for (const int n : {1, 3, 4, 8, 9, 10, 11, 12, 13, 100, 300}) {
    qeString reserved;
    std::memcpy(reserved.Reserve(n), source.data(), static_cast<size_t>(n));
    const std::string want(reserved.GetText(), static_cast<size_t>(reserved.GetCapacity()));
    qeString fresh;
    qeString shared("");
    qeString leftover("a");
    leftover.Empty();
    for (qeString* s : {&fresh, &shared, &leftover}) {
      s->SetBytes(source.data(), n);
      EXPECT_EQ(s->GetCapacity(), reserved.GetCapacity()) << n;
      EXPECT_EQ(std::string(s->GetText(), static_cast<size_t>(s->GetCapacity())), want) << n;
    }
    qeString copied(reserved);
    EXPECT_EQ(copied.GetCapacity(), reserved.GetCapacity()) << n;
    EXPECT_EQ(copied.GetLength(), n);
  }
}

TEST(StringAssign, SetCopyAndSingleCharacter) {
  qeString s("first");
  qeString t;
  t = s;
  s = "second";
  EXPECT_STREQ(t, "first");  // deep copy
  t = t;
  EXPECT_STREQ(t, "first");
  t = 'x';
  EXPECT_STREQ(t, "x");
  t.Set(t.GetText());
  EXPECT_STREQ(t, "x");

  qeString roomy;
  roomy.Reserve(200);
  std::strcpy(roomy.GetBuffer(), "0123456789012345678901234567890123456789");
  roomy.Set(roomy.GetText() + 30);  // own tail, while the buffer shrinks
  EXPECT_STREQ(roomy, "0123456789");

  qeString none;
  qeString moved(std::move(none));
  EXPECT_FALSE(moved.HasBuffer());
  none = moved;  // assignment always leaves a buffer
  EXPECT_TRUE(none.HasBuffer());
  none.Empty();
  EXPECT_TRUE(none == "");
}

// Short texts are held inside the string: they must go along when the
// string is move-constructed (a std::vector growing, std::swap), keep their
// bytes when they outgrow that room, and report the same capacities as
// texts on the heap.
TEST(StringAssign, ShortTextsFollowMovesAndGrowth) {
  std::vector<qeString> names;
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    // Lengths 0 to 20 cross from inside the string to the heap.
    const std::string text = std::string(static_cast<size_t>(i % 21), static_cast<char>('A' + i % 26));
    names.emplace_back(text.c_str());
    expected.push_back(text);
  }
  for (size_t i = 0; i < names.size(); ++i) ASSERT_STREQ(names[i], expected[i].c_str()) << i;

  qeString a("U1"), b("a_net_name_longer_than_the_room");
  std::swap(a, b);
  EXPECT_STREQ(a, "a_net_name_longer_than_the_room");
  EXPECT_STREQ(b, "U1");
  qeString taken(std::move(b));
  EXPECT_STREQ(taken, "U1");
  EXPECT_FALSE(b.HasBuffer());
  taken.Append("23");  // written in its new place, not the old one
  EXPECT_STREQ(taken, "U123");

  // Growing out of the room keeps the bytes and zero-fills the rest;
  // shrinking back keeps the leading bytes.
  qeString grow("R1234");
  grow.Append("5678901");
  EXPECT_STREQ(grow, "R12345678901");
  grow.Reserve(40);
  for (int i = 12; i < grow.GetCapacity(); ++i) ASSERT_EQ(grow.GetText()[i], 0) << i;
  grow.Reserve(3);
  EXPECT_EQ(grow.GetCapacity(), 7);
  EXPECT_STREQ(grow, "R12345");
  grow.Append(grow.GetText() + 1);  // own bytes appended while they move
  EXPECT_STREQ(grow, "R1234512345");

  qeString copy(taken);
  copy.SetAt(0, 'Q');
  EXPECT_STREQ(taken, "U123");
  EXPECT_STREQ(copy, "Q123");
}

TEST(StringAppend, TextsCharactersSelfAndConcatenation) {
  qeString s;
  s.Append('a');
  s.Append("bc");
  s.Append(static_cast<const char*>(nullptr));
  s += qeString("d");
  s += 'e';
  s += "f";
  EXPECT_STREQ(s, "abcdef");
  s.Append(s);
  EXPECT_STREQ(s, "abcdefabcdef");
  s.Append(s.GetText() + 9);
  EXPECT_STREQ(s, "abcdefabcdefdef");

  const qeString a("net");
  const qeString b = a + "_" + qeString("01");
  EXPECT_STREQ(b, "net_01");
  EXPECT_STREQ("U" + qeString("12"), "U12");
  EXPECT_STREQ(a + 's', "nets");
  EXPECT_STREQ('$' + a, "$net");
  EXPECT_STREQ(a, "net");

  std::string expected;
  qeString grow;
  for (int i = 0; i < 5000; ++i) {
    grow.Append(static_cast<char>('a' + i % 26));
    expected += static_cast<char>('a' + i % 26);
  }
  EXPECT_EQ(expected, grow.GetText());
  EXPECT_GT(grow.GetCapacity(), grow.GetLength());
}

TEST(StringFormat, ReplacesTextAndAppendsFormatted) {
  qeString s("old");
  EXPECT_EQ(s.Format("%s-%03d", "PIN", 7), 7);
  EXPECT_STREQ(s, "PIN-007");
  s.AppendFormat("/%x", 255);
  EXPECT_STREQ(s, "PIN-007/ff");
  s.Format("[%s]", s.GetText());  // an argument inside the string itself
  EXPECT_STREQ(s, "[PIN-007/ff]");

  const std::string longText(3000, 'q');
  s.Format("%s%s", longText.c_str(), longText.c_str());
  EXPECT_EQ(s.GetLength(), 6000);
  qeString none;
  EXPECT_EQ(none.Format("%s", ""), 0);
  EXPECT_TRUE(none.HasBuffer());
}

TEST(StringAppend, NumberWithTheDecimalsItNeeds) {
  struct Case {
    double value;
    const char* text;
  } const cases[] = {{2.5, "2.5"},         {3.0, "3"},        {0.125, "0.125"}, {1.23456789, "1.234568"},
                     {1.0, "1"},           {0.1, "0.1"},      {1e-8, "0"},      {-12.75, "-12.75"},
                     {0.0000001, "0.000000"}, {100.0, "100"}, {0.000002, "0.000002"}};
  for (const Case& c : cases) {
    qeString s("x=");
    s.Append(c.value);
    EXPECT_EQ(std::string("x=") + c.text, s.GetText()) << c.value;
  }
}

}  // namespace
