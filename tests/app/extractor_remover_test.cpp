/*
 * Runs the helper mode that removes a leftover program copy, through qeArgsEditor on a virtual
 * clock. The arguments name the copy and the process that made it; the mode may end that process
 * and delete the copy, then returns its number of rounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "app/qeArgsEditor.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace qeLibrary;

namespace {

// argv points into the strings of storage, so it is filled only after the insert, which moves
// them.
struct Line {
  explicit Line(std::vector<std::string> a) : storage(std::move(a)) {
    storage.insert(storage.begin(), "norvane");
    for (std::string& s : storage) argv.push_back(s.data());
  }
  std::vector<std::string> storage;
  std::vector<char*> argv;
};

class ExtractorRemover : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args, const std::string& program) {
    Line line(std::move(args));
    qeArgsEditor editor;
    editor.Parse(static_cast<int>(line.argv.size()), line.argv.data());
    return editor.RemoveExtractorCopy(program.c_str());
  }
  plat::VirtualClock clock_;
  plat::ScopedClock scoped_{&clock_};
  qeTest::TempDir tmp_;
};

// An unmoved clock shows that both calls return before any waiting.
TEST_F(ExtractorRemover, NothingWithoutPidOrSource) {
  const std::string copy = tmp_ / "norvane~1";
  qeTest::WriteFile(copy, "x");
  EXPECT_EQ(Run({"-rmextractor", "-pid", "0", "-src", copy}, tmp_ / "norvane"), 0);
  EXPECT_EQ(Run({"-rmextractor", "-pid", "77"}, tmp_ / "norvane"), 0);
  EXPECT_TRUE(plat::PathExists(copy));
  EXPECT_EQ(clock_.NowMs(), 0);
}

// The maker runs this program (a child of the test): after 8 virtual
// seconds it is ended and the copy is deleted.
TEST_F(ExtractorRemover, EndsAProcessRunningThisProgramThenDeletesTheCopy) {
  plat::Process child;
  ASSERT_TRUE(child.Start("sleep", {"30"}, {"", true}));
  const std::string program = plat::ProcessImagePath(child.Id());
  // The copy's name must end in "~" and the program's own name, taken from the running image.
  const std::string copy = tmp_ / ("pkg~" + program.substr(program.find_last_of('/') + 1));
  qeTest::WriteFile(copy, "x");
  const int rounds =
      Run({"-rmextractor", "-src", copy, "-pid", std::to_string(child.Id())}, program);
  EXPECT_EQ(child.Wait(5000), plat::WaitResult::Exited);
  EXPECT_FALSE(plat::PathExists(copy));
  EXPECT_EQ(rounds, 1);
  EXPECT_GE(clock_.NowMs(), 8000);
}

// Neither condition holds: the process runs a different program, and the file is not named like a
// copy.
TEST_F(ExtractorRemover, NeverEndsAnotherProgramNorDeletesOtherFiles) {
  plat::Process child;
  ASSERT_TRUE(child.Start("sleep", {"30"}, {"", true}));
  const std::string other = tmp_ / "notes.txt";
  qeTest::WriteFile(other, "keep");
  Run({"-rmextractor", "-src", other, "-pid", std::to_string(child.Id())}, tmp_ / "norvane");
  EXPECT_TRUE(child.Running());
  EXPECT_TRUE(plat::PathExists(other));
  child.Terminate(1000);
}

// A copy name that is not a regular file is never deleted: all 42 rounds run.
TEST_F(ExtractorRemover, GivesUpAfterFortyTwoRounds) {
  const std::string copy = tmp_ / "norvane~2";
  ASSERT_TRUE(plat::MakeFolder(copy + "/inside"));
  const int rounds = Run({"-rmextractor", "-src", copy, "-pid", "999999999"}, tmp_ / "norvane");
  EXPECT_EQ(rounds, 42);
  // 42 rounds of 100 ms each; with no such process, the 8 seconds of the earlier test do not
  // arise.
  EXPECT_EQ(clock_.NowMs(), 4200);
  EXPECT_TRUE(plat::IsFolder(copy + "/inside"));
}

}  // namespace
