/*
 * Feeds command lines to a qeArgs subclass and compares what its callbacks recorded. The Parse
 * helper turns words into an argc/argv pair, the base class calls back into CheckArguments and
 * OnOption, and a rejection ends in ShowUsage. The first word stands for the program name and
 * reaches no callback, so "prog" alone leaves codes empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/qeArgs.h"

using namespace qeLibrary;

namespace {

// A parser with one option that takes a value and one that rejects.
class TestArgs : public qeArgs {
 public:
  static constexpr int32_t OPT_SRC = 0x10;
  static constexpr int32_t OPT_BAD = 0x11;
  TestArgs() {
    AddOption("-src", OPT_SRC);
    AddOption("-Bad", OPT_BAD);
  }
  void ShowUsage() override { ++usage; }
  bool CheckArguments() override { return accept; }
  int OnOption(int32_t code, int index) override {
    codes.push_back(code);
    if (code == OPT_SRC) {
      // The value sits one word after the option. With {"prog", "-src"} this asks for argument 2
      // of 2, gets null and rejects. Returning 1 makes the parser skip the value, so no code 0 is
      // recorded for it.
      const char* v = GetArgument(index + 1);
      if (!v) return -1;
      src = v;
      return 1;
    }
    if (code == OPT_BAD) return -1;
    if (code == 0) values.push_back(GetArgument(index));
    return qeArgs::OnOption(code, index);
  }
  bool accept = true;
  int usage = 0;
  std::string src;
  std::vector<int32_t> codes;
  std::vector<std::string> values;
};

bool Parse(TestArgs& a, std::vector<std::string> words) {
  // Static, so that the words and pointers outlive the call for tests that ask for arguments after
  // parsing. The next call replaces both, so read one parser's arguments before parsing with
  // another.
  static std::vector<std::string> keep;
  keep = std::move(words);
  static std::vector<char*> argv;
  argv.clear();
  for (std::string& w : keep) argv.push_back(w.data());
  return a.Parse(static_cast<int>(argv.size()), argv.data());
}

TEST(ArgsTest, HelpAndDebugInAnyCase) {
  struct Case {
    const char* word;
    bool help, debug;
  } cases[] = {{"-h", true, false},     {"-help", true, false}, {"-HELP", true, false},
               {"-d", false, true},     {"-D", false, true},    {"-debug", false, true},
               {"-Debug", false, true}, {"help", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    TestArgs a;
    EXPECT_TRUE(Parse(a, {"prog", c.word}));
    EXPECT_EQ(a.IsHelp(), c.help);
    EXPECT_EQ(a.IsDebug(), c.debug);
    EXPECT_EQ(a.usage, 0);
  }
}

TEST(ArgsTest, ValuesAndPlainArgumentsReachTheParser) {
  TestArgs a;
  EXPECT_TRUE(Parse(a, {"prog", "-D", "x", "-SRC", "/a/Board.qed", "-d"}));
  EXPECT_TRUE(a.IsDebug());
  EXPECT_EQ(a.src, "/a/Board.qed");
  EXPECT_EQ(a.values, (std::vector<std::string>{"x"}));
  EXPECT_EQ(a.codes, (std::vector<int32_t>{qeArgs::OPTION_DEBUG, 0, TestArgs::OPT_SRC,
                                           qeArgs::OPTION_DEBUG}));
  EXPECT_EQ(a.GetOptionCode("x"), 0);
  EXPECT_EQ(a.GetOptionCode("-Src"), TestArgs::OPT_SRC);
  EXPECT_EQ(a.GetArgumentCount(), 6);
  EXPECT_EQ(a.GetArgument(6), nullptr);
}

TEST(ArgsTest, RejectionStopsAndShowsUsage) {
  TestArgs bad;
  EXPECT_FALSE(Parse(bad, {"prog", "-bad", "-h"}));
  EXPECT_EQ(bad.usage, 1);
  EXPECT_FALSE(bad.IsHelp());  // parsing stopped at the rejected option

  TestArgs missingValue;
  EXPECT_FALSE(Parse(missingValue, {"prog", "-src"}));
  EXPECT_EQ(missingValue.usage, 1);

  TestArgs refused;
  refused.accept = false;
  // CheckArguments runs before the options: its refusal leaves codes empty although "-h" was
  // given.
  EXPECT_FALSE(Parse(refused, {"prog", "-h"}));
  EXPECT_EQ(refused.usage, 1);
  EXPECT_TRUE(refused.codes.empty());

  TestArgs onlyProgram;
  EXPECT_TRUE(Parse(onlyProgram, {"prog"}));
  EXPECT_TRUE(onlyProgram.codes.empty());
}

TEST(ArgsTest, DerivedParserIsDeletedThroughTheBase) {
  static int destroyed = 0;
  struct Counting : TestArgs {
    // The override compiles only if the base destructor is virtual, which deleting through qeArgs
    // needs.
    ~Counting() override { ++destroyed; }
  };
  std::unique_ptr<qeArgs> p = std::make_unique<Counting>();
  p.reset();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
