/*
 * Checks the system helpers against the real platform: child processes, environment variables,
 * file searches, threads and resources written to disk. Tests that touch files build a private
 * temporary folder first and remove it at the end, and checks that later lines depend on are
 * fatal, so that a failed setup stops the test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "foundation/qeSystem.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

TEST(RunCommandTest, ExitCodesTimeoutAndArgumentVector) {
  qeTest::MsgCapture capture;
  struct Case {
    const char* file;
    std::vector<qeString> args;
    int code;
  } cases[] = {{"true", {}, 0}, {"false", {}, 1}, {"sleep", {"0.2"}, 0},
               // A shell would run the second command; test(1) gets one word.
               {"test", {"x; exit 3", "=", "x; exit 3"}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    qeProcessHandle p = qeRunCommand(c.file, c.args, QE_SHOW_HIDDEN, true, false, 10000);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->Running());
    EXPECT_EQ(p->ExitCode(), c.code);
  }
  // Four waited runs with two messages each give 8. The count is taken here because the runs below
  // would add to it.
  EXPECT_EQ(capture.count(), 8u);  // the file, then the arguments, per run

  // A program that outlasts its timeout is ended.
  qeProcessHandle slow = qeRunCommand("sleep", {"30"}, QE_SHOW_HIDDEN, true, false, 50);
  ASSERT_TRUE(slow);
  EXPECT_FALSE(slow->Running());
  // Only a non-zero code is asked for, as the program was ended after 50 ms and never reached its
  // own exit.
  EXPECT_NE(slow->ExitCode(), 0);

  // Without waiting the program is handed back running.
  qeProcessHandle bg = qeRunCommand("sleep", {"30"}, QE_SHOW_HIDDEN, false, false);
  ASSERT_TRUE(bg);
  EXPECT_TRUE(bg->Running());
  // Ends the 30-second sleep so that it doesn't outlive the test.
  EXPECT_TRUE(bg->Terminate());

  EXPECT_FALSE(qeRunCommand("/nonexistent/tool", {}, QE_SHOW_HIDDEN, true, false));
}

TEST(GetEnvTest, SetUnsetAndNull) {
  setenv("NORVANE_TEST_VALUE", "a b", 1);
  EXPECT_EQ(std::string(qeGetEnv("NORVANE_TEST_VALUE")), "a b");
  EXPECT_EQ(std::string(qeGetEnv(qeString("NORVANE_TEST_VALUE"))), "a b");
  unsetenv("NORVANE_TEST_VALUE");
  EXPECT_TRUE(qeGetEnv("NORVANE_TEST_VALUE").IsEmpty());
  EXPECT_TRUE(qeGetEnv(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_TRUE(qeGetEnv(qeString()).IsEmpty());
}

class FindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = plat::MakePrivateFolder(plat::TempFolder(), "findfiles-");
    // Fatal, because with an empty root the next lines would create /sub/deeper and the files at
    // the top of the file system.
    ASSERT_FALSE(root.empty());
    plat::MakeFolder(root + "/sub/deeper");
    for (const char* f : {"/a.TXT", "/b.dat", "/Makefile", "/sub/c.txt", "/sub/deeper/d.txt"})
      plat::WriteWholeFile(root + f, "");
  }
  void TearDown() override { plat::RemoveTree(root); }
  std::vector<std::string> Names(qeContainerVector<qeFile>* list) {
    std::vector<std::string> out;
    // A null list, which qeFindFiles returns for a folder that doesn't exist, reads as no names
    // instead of crashing the test.
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
      out.push_back(std::string(list->GetAt(i).GetPath()).substr(root.size()));
    return out;
  }
  qeFile Folder(const std::string& sub = "") { return qeFile((root + sub).c_str()); }
  std::string root;
};

TEST_F(FindFilesTest, PatternsAndRecursion) {
  // Without a list to fill, qeFindFiles creates one that the caller must delete. The pattern
  // ignores case, so *.txt finds a.TXT.
  auto* own = qeFindFiles(Folder(), "*.txt", 0, nullptr);
  EXPECT_EQ(Names(own), (std::vector<std::string>{"/a.TXT"}));
  delete own;

  auto* all = qeFindFiles(Folder(), "*.*", 0, nullptr);
  // "*.*" also takes names without a dot, such as Makefile. The expected order is by byte value,
  // with capitals before small letters.
  EXPECT_EQ(Names(all), (std::vector<std::string>{"/Makefile", "/a.TXT", "/b.dat"}));
  delete all;

  // Subfolders first, depth first, then the folder's own files.
  auto* deep = qeFindFiles(Folder(), "*.txt", QE_FINDFILES_RECURSIVE, nullptr);
  EXPECT_EQ(Names(deep),
            (std::vector<std::string>{"/sub/deeper/d.txt", "/sub/c.txt", "/a.TXT"}));
  delete deep;

  EXPECT_EQ(qeFindFiles(Folder("/none"), "*.*", 0, nullptr), nullptr);
  qeContainerVector<qeFile> mine;
  // A list passed in is filled and returned itself, so here there is nothing to delete.
  EXPECT_EQ(qeFindFiles(Folder(), "?.dat", 0, &mine), &mine);
  EXPECT_EQ(Names(&mine), (std::vector<std::string>{"/b.dat"}));
  EXPECT_EQ(std::string(mine.GetAt(0).GetFileName()), "b.dat");
}

uint32_t Worker(void* arg) {
  static_cast<std::atomic<int>*>(arg)->fetch_add(1);
  return 5;
}

TEST(ThreadObjectTest, StartsTheProcedureAndWaitsOnDestruction) {
  std::atomic<int> runs{0};
  {
    qeThread none;
    // Without a procedure nothing starts, so this call adds nothing to the run count.
    EXPECT_EQ(none.Start(&runs), nullptr);
    EXPECT_EQ(none.GetHandle(), nullptr);
  }
  {
    qeThread t;
    t.SetProcedure(&Worker);
    plat::Thread* h = t.Start(&runs);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(t.GetId(), 0u);
    EXPECT_TRUE(t.Wait());
    EXPECT_EQ(h->ExitCode(), 5u);
  }
  {
    qeThread t;  // not waited for: the destructor does it
    t.SetProcedure(&Worker);
    t.Start(&runs);
  }
  // The inner blocks make each destructor run before this line. The counter is declared outside
  // them, so it outlives the thread that is only waited for on destruction; that thread and the
  // one waited for explicitly give 2.
  EXPECT_EQ(runs.load(), 2);
}

TEST(ExtractResourceTest, WritesIntoNewFoldersAndReportsMissingResources) {
  std::string root = plat::MakePrivateFolder(plat::TempFolder(), "extract-");
  ASSERT_FALSE(root.empty());
  plat::RegisterResource(900, "FILE", "echo hi\n");

  std::string target = root + "/new/folder/helper.sh";
  qeFile helper(target.c_str());
  EXPECT_TRUE(qeExtractResource(900, "FILE", helper));
  std::string bytes;
  EXPECT_TRUE(plat::ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "echo hi\n");

  qeFile missing((root + "/missing.bin").c_str());
  EXPECT_FALSE(qeExtractResource(901, "FILE", missing));
  // A missing resource must not leave an empty file behind.
  EXPECT_FALSE(plat::PathExists(root + "/missing.bin"));

  qeString program;
  ASSERT_TRUE(qeExtractProgramResource(900, "FILE", "gzip", program));
  std::string folder = std::string(program).substr(0, std::string(program).rfind('/'));
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode. Both the folder and the program in it are open
  // to their owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(program, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  qeString second;
  ASSERT_TRUE(qeExtractProgramResource(900, "FILE", "gzip", second));
  EXPECT_NE(std::string(second), std::string(program));  // never a shared folder
  EXPECT_TRUE(qeRemoveProgramResource(program));
  EXPECT_FALSE(plat::PathExists(folder));
  qeRemoveProgramResource(second);

  // The program name must be a single path component, so an empty name, the parent folder and
  // names with either kind of slash are refused.
  for (const char* bad : {"", "..", "a/b", "..\\x"}) {
    qeString out;
    EXPECT_FALSE(qeExtractProgramResource(900, "FILE", bad, out)) << bad;
  }
  EXPECT_FALSE(qeExtractProgramResource(901, "FILE", "tar", program));
  plat::UnregisterResource(900, "FILE");
  plat::RemoveTree(root);
}

}  // namespace
