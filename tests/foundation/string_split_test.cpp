/*
 * Checks how qeString is cut into a vector of tokens, at a character or at a text, and how a list
 * of pieces is matched against a string in order. The split tables run each row into a vector that
 * already holds an item, then flatten the result with Items to compare it with plain strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

using namespace qeLibrary;

namespace {

std::vector<std::string> Items(const qeContainerVector<qeString>& v) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < v.GetCount(); ++i) out.emplace_back(v.GetAt(i).GetText() ? v.GetAt(i).GetText() : "<none>");
  return out;
}

using Tokens = std::vector<std::string>;

TEST(StringSplit, AtACharacterTable) {
  using S = qeString;
  // Without the skip flag, n delimiters outside protected parts give n + 1 tokens: ",a," gives
  // three, and an empty text still gives one empty token. The trim set works only together with
  // the trim flag.
  struct Case {
    const char* name;
    const char* text;
    char delimiter;
    int flags;
    const char* trimSet;
    Tokens tokens;
  } const cases[] = {
      {"plain", "a,,b", ',', 0, nullptr, {"a", "", "b"}},
      {"skip empty", "a,,b", ',', S::SPLIT_SKIP_EMPTY, nullptr, {"a", "b"}},
      {"edges", ",a,", ',', 0, nullptr, {"", "a", ""}},
      {"no delimiter", "abc", ',', 0, nullptr, {"abc"}},
      {"empty text", "", ',', 0, nullptr, {""}},
      {"empty text skipped", "", ',', S::SPLIT_SKIP_EMPTY, nullptr, {}},
      {"words", "  one  two three ", ' ', S::SPLIT_SKIP_EMPTY, nullptr, {"one", "two", "three"}},
      {"trimmed", " a , b ,c", ',', S::SPLIT_TRIM, " ", {"a", "b", "c"}},
      {"trimmed to empty", "a,  ,b", ',', S::SPLIT_TRIM, " ", {"a", "", "b"}},
      {"trim without flag", " a , b", ',', 0, " ", {" a ", " b"}},
      {"quoted commas stay", "R1,\"10k, 1%\",0603", ',', 0x201, " ",
       {"R1", "\"10k, 1%\"", "0603"}},
      {"quoted and trimmed", " x , \"a,b\" ", ',', 0x201, " ", {"x", "\"a,b\""}},
      {"parentheses", "f(a,b),g", ',', S::PROTECT_PAREN, nullptr, {"f(a,b)", "g"}},
      {"protected skip empty", "a,,(b,c)", ',', S::PROTECT_PAREN | S::SPLIT_SKIP_EMPTY, nullptr, {"a", "(b,c)"}},
  };
  for (const Case& c : cases) {
    qeContainerVector<qeString> out;
    // The leftover item proves that Split replaces the vector's content instead of appending to
    // it.
    out.Add(qeString("stale"));
    EXPECT_EQ(qeString(c.text).Split(c.delimiter, &out, c.flags, c.trimSet), &out) << c.name;
    EXPECT_EQ(Items(out), c.tokens) << c.name;
  }
  EXPECT_EQ(qeString("a,b").Split(',', nullptr), nullptr);
}

TEST(StringSplit, AtATextTable) {
  using S = qeString;
  // With flags 0 only the delimiter's first byte counts, so "a::b:c" is cut at each colon into
  // four tokens. The rows with a flag set look for the whole "::" and leave the single colon
  // inside "b:c".
  struct Case {
    const char* name;
    const char* text;
    const char* delimiter;
    int flags;
    Tokens tokens;
  } const cases[] = {
      {"first byte only", "a::b:c", "::", 0, {"a", "", "b", "c"}},
      {"whole delimiter", "a::b:c", "::", S::SPLIT_SKIP_EMPTY, {"a", "b:c"}},
      {"whole delimiter, empties kept", "::a::::b", "::", 0x8, {"", "a", "", "b"}},
      {"quoted", "a=>\"b=>c\"=>d", "=>", S::PROTECT_DQUOTE, {"a", "\"b=>c\"", "d"}},
      {"trim flag does nothing", " a :: b ", "::", S::SPLIT_TRIM, {" a ", " b "}},
  };
  for (const Case& c : cases) {
    qeContainerVector<qeString> out;
    out.Add(qeString("stale"));
    EXPECT_EQ(qeString(c.text).Split(c.delimiter, &out, c.flags), &out) << c.name;
    EXPECT_EQ(Items(out), c.tokens) << c.name;
  }
  EXPECT_EQ(qeString("a").Split("::", nullptr, 0), nullptr);
}

TEST(StringSplit, SourceIsUnchangedAndLongTextsWork) {
  const qeString source("a,b,c");
  qeContainerVector<qeString> out;
  source.Split(',', &out, 0x200);
  EXPECT_STREQ(source, "a,b,c");
  EXPECT_EQ(out.GetCount(), 3);

  std::string text;
  for (int i = 0; i < 20000; ++i) text += "tok,";
  qeString big(text.c_str());
  // The text ends in a comma, so without the skip flag there would be a 20001st, empty token.
  big.Split(',', &out, qeString::SPLIT_SKIP_EMPTY);
  EXPECT_EQ(out.GetCount(), 20000);
  EXPECT_STREQ(out.GetAt(19999), "tok");
}

TEST(StringMatchPieces, InOrderAfterThePreviousMatch) {
  auto pieces = [](std::initializer_list<const char*> list) {
    qeContainerVector<qeString> v;
    for (const char* p : list) v.Add(qeString(p));
    return v;
  };
  const qeString s("abcdef");
  EXPECT_TRUE(s.MatchPieces(pieces({"b", "d", "f"}), 0));
  EXPECT_FALSE(s.MatchPieces(pieces({"d", "b"}), 0));
  EXPECT_TRUE(s.MatchPieces(pieces({""}), 0));
  EXPECT_TRUE(s.MatchPieces(pieces({}), 0));
  // "abc" uses up offsets 0 to 2, so the search for "c" starts at 3 and finds none. Empty and
  // bufferless pieces match anywhere.
  EXPECT_FALSE(s.MatchPieces(pieces({"abc", "c"}), 0));  // no overlap with the previous match
  EXPECT_TRUE(s.MatchPieces(pieces({"abc", "def"}), 0));
  EXPECT_FALSE(s.MatchPieces(pieces({"B", "E"}), 0));
  EXPECT_TRUE(s.MatchPieces(pieces({"B", "", "E"}), 1));
  qeContainerVector<qeString> withNone;
  withNone.Add(qeString());
  EXPECT_TRUE(s.MatchPieces(withNone, 0));
}

}  // namespace
