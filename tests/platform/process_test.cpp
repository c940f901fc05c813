// Real programs started with argument vectors; the waits are waits on
// those programs, never sleeps of the test itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/files.h"
#include "platform/process.h"

using namespace qeLibrary::plat;

namespace {

TEST(ProcessTest, ExitCodesOfTrueAndFalse) {
  struct Case {
    const char* program;
    int code;
  } cases[] = {{"true", 0}, {"false", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Process p;
    ASSERT_TRUE(p.Start(c.program, {}));
    EXPECT_EQ(p.Wait(10000), WaitResult::Exited);
    EXPECT_EQ(p.ExitCode(), c.code);
    EXPECT_FALSE(p.Running());
  }
}

TEST(ProcessTest, RunningProgramOutlastsShortTimeoutThenEnds) {
  // tail follows the sleeper and ends on its own, with 0, once the sleeper
  // is gone: it runs exactly as long as the test lets it, however busy the
  // machine is.
  Process sleeper;
  ASSERT_TRUE(sleeper.Start("sleep", {"60"}));
  Process p;
  ASSERT_TRUE(p.Start("tail", {"--pid=" + std::to_string(sleeper.Id()), "-s", "0.02", "-f", "/dev/null"}));
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(p.Wait(0), WaitResult::TimedOut);
  EXPECT_TRUE(sleeper.Terminate());
  EXPECT_EQ(p.Wait(30000), WaitResult::Exited);
  EXPECT_EQ(p.ExitCode(), 0);
}

TEST(ProcessTest, ArgumentsReachTheProgramUnchanged) {
  // A shell would split or act on these; test(1) sees them as three words.
  Process p;
  ASSERT_TRUE(p.Start("test", {"a; false $(x) *", "=", "a; false $(x) *"}));
  EXPECT_EQ(p.Wait(10000), WaitResult::Exited);
  EXPECT_EQ(p.ExitCode(), 0);
}

TEST(ProcessTest, MissingProgramFailsToStart) {
  Process p;
  EXPECT_FALSE(p.Start("/nonexistent/program", {}));
  EXPECT_FALSE(p.Error().empty());
  EXPECT_EQ(p.Wait(0), WaitResult::Failed);
  EXPECT_FALSE(p.Start("", {}));
}

TEST(ProcessTest, TerminateEndsAStartedProgram) {
  Process p;
  ASSERT_TRUE(p.Start("sleep", {"30"}));
  EXPECT_TRUE(p.Terminate());
  EXPECT_EQ(p.ExitCode(), 128 + 15);

  // An attached process (not a child) is waited for through its id.
  Process child;
  ASSERT_TRUE(child.Start("sleep", {"30"}));
  Process attached;
  ASSERT_TRUE(attached.Attach(child.Id()));
  EXPECT_EQ(attached.Wait(0), WaitResult::TimedOut);
  EXPECT_TRUE(child.Terminate());
  EXPECT_EQ(attached.Wait(10000), WaitResult::Exited);
  EXPECT_FALSE(attached.Attach(-5));
}

TEST(ProcessTest, QueryFindsThisProcessAndItsOpenFile) {
  std::string folder = MakePrivateFolder(TempFolder(), "proc-test-");
  ASSERT_FALSE(folder.empty());
  std::string path = folder + "/Board.PCB";
  int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);

  auto files = OpenFilesOf(CurrentProcessId());
  EXPECT_NE(std::find(files.begin(), files.end(), path), files.end());

  ProcessInfo me;
  ASSERT_TRUE(GetProcessInfo(CurrentProcessId(), me));
  EXPECT_EQ(me.imagePath, ExecutablePath());
  EXPECT_EQ(me.imageName, "test_platform");
  EXPECT_EQ(ProcessImagePath(CurrentProcessId()), ExecutablePath());

  auto all = ListProcesses();
  auto it = std::find_if(all.begin(), all.end(),
                         [](const ProcessInfo& p) { return p.pid == CurrentProcessId(); });
  ASSERT_NE(it, all.end());
  EXPECT_EQ(it->commandLine.substr(0, it->arguments[0].size()), it->arguments[0]);

  std::vector<std::string> modules;
  ASSERT_TRUE(ProcessModules(CurrentProcessId(), modules));
  EXPECT_NE(std::find(modules.begin(), modules.end(), "test_platform"), modules.end());
  EXPECT_NE(std::find(modules.begin(), modules.end(), "libc.so.6"), modules.end());
  EXPECT_FALSE(ProcessModules(-1, modules));

  close(fd);
  files = OpenFilesOf(CurrentProcessId());
  EXPECT_EQ(std::find(files.begin(), files.end(), path), files.end());
  RemoveTree(folder);
  EXPECT_TRUE(OpenFilesOf(-1).empty());
}

}  // namespace
