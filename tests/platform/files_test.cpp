/*
 * Tests the file helpers on the real file system, each test inside a fresh private folder that is
 * removed with its contents afterwards. The helpers build on each other: folders and files are
 * made with them, then listed, copied, looked up without regard to case or deleted, and the
 * outcome is read back. Failures are reported as false or an empty result.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"

using namespace qeLibrary::plat;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakePrivateFolder(TempFolder(), "files-test-");
    // A fatal check keeps the test body from running with an empty root, where root + "/a" would
    // name a path at the top of the file system.
    ASSERT_FALSE(root.empty());
  }
  void TearDown() override { RemoveTree(root); }
  std::string root;
};

TEST_F(FilesTest, OwnPathsAndWorkFolders) {
  std::string exe = ExecutablePath();
  EXPECT_TRUE(IsRegularFile(exe));
  // This ties the test to the name of its program; renaming the binary breaks it.
  EXPECT_NE(exe.find("test_platform"), std::string::npos);
  std::string temp = TempFolder();
  EXPECT_EQ(temp.back(), '/');
  EXPECT_EQ(WorkFolder(), temp + "norvane");
  EXPECT_EQ(WorkSubfolder("share"), temp + "norvane/share");
}

TEST_F(FilesTest, TempAndConfigFolderFollowEnvironment) {
  // The value is copied into a string because setenv may invalidate the pointer from getenv. An
  // empty value is treated as unset when it is put back.
  std::string oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  setenv("TMPDIR", root.c_str(), 1);
  EXPECT_EQ(TempFolder(), root + "/");
  setenv("XDG_CONFIG_HOME", (root + "/cfg").c_str(), 1);
  EXPECT_EQ(UserConfigFolder(), root + "/cfg");
  unsetenv("XDG_CONFIG_HOME");
  // The 8 is the length of "/.config", the fallback when the variable is missing.
  EXPECT_EQ(UserConfigFolder().substr(UserConfigFolder().size() - 8), "/.config");
  if (oldTmp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", oldTmp.c_str(), 1);
}

TEST_F(FilesTest, PrivateFolderIsNewAndOwnerOnly) {
  std::string a = MakePrivateFolder(root, "run-");
  std::string b = MakePrivateFolder(root, "run-");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // The prefix is the same, so the helper has to add something unique itself.
  EXPECT_NE(a, b);
  struct stat st;
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A missing parent is not created; the result is empty.
  EXPECT_TRUE(MakePrivateFolder(root + "/missing", "x").empty());
}

TEST_F(FilesTest, RemoveTreeDeletesLinksNotTheirTargets) {
  std::string keep = root + "/keep";
  ASSERT_TRUE(MakeFolder(keep));
  ASSERT_TRUE(WriteWholeFile(keep + "/precious.txt", "x"));
  std::string doomed = root + "/a/b/c";
  ASSERT_TRUE(MakeFolder(doomed, true));
  ASSERT_TRUE(WriteWholeFile(doomed + "/f.txt", "data"));
  // The link sits inside the tree to be deleted and points outside it, so following it would
  // destroy the file in keep.
  ASSERT_EQ(symlink(keep.c_str(), (root + "/a/link").c_str()), 0);

  EXPECT_TRUE(RemoveTree(root + "/a"));
  EXPECT_FALSE(PathExists(root + "/a"));
  EXPECT_TRUE(IsRegularFile(keep + "/precious.txt"));
  // A tree that doesn't exist counts as removed.
  EXPECT_TRUE(RemoveTree(root + "/never-there"));
}

TEST_F(FilesTest, CopyTreeCopiesFoldersAndReplacesFiles) {
  MakeFolder(root + "/src/sub");
  WriteWholeFile(root + "/src/one.txt", "1");
  WriteWholeFile(root + "/src/sub/two.txt", "22");
  MakeFolder(root + "/dst");
  WriteWholeFile(root + "/dst/one.txt", "old");
  // The target folder already exists: its one.txt is overwritten and the missing subfolder is
  // created.
  EXPECT_TRUE(CopyTree(root + "/src", root + "/dst"));
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(root + "/dst/one.txt", bytes));
  EXPECT_EQ(bytes, "1");
  EXPECT_TRUE(ReadWholeFile(root + "/dst/sub/two.txt", bytes));
  EXPECT_EQ(bytes, "22");
  EXPECT_FALSE(CopyTree(root + "/nothing", root + "/dst2"));
}

TEST_F(FilesTest, CaseInsensitiveLookup) {
  MakeFolder(root + "/Designs/Board");
  WriteWholeFile(root + "/Designs/Board/Top.PCB", "");
  EXPECT_EQ(FindNoCase(root + "/Designs", "board"), "Board");
  EXPECT_EQ(FindNoCase(root + "/Designs", "Board"), "Board");
  EXPECT_EQ(FindNoCase(root + "/Designs", "boards"), "");
  // Each part of the path is matched and returned in its stored spelling.
  EXPECT_EQ(ResolveNoCase(root + "/designs/BOARD/top.pcb"), root + "/Designs/Board/Top.PCB");
  // If the last part isn't found, the path comes back as given, even though its first part could
  // have been corrected to Designs.
  EXPECT_EQ(ResolveNoCase(root + "/designs/none.pcb"), root + "/designs/none.pcb");
}

TEST_F(FilesTest, ListFolderHidingIsANoOpAndWrites) {
  MakeFolder(root + "/d");
  WriteWholeFile(root + "/b.txt", "");
  auto entries = ListFolder(root);
  ASSERT_EQ(entries.size(), 2u);
  // The folder was made first but is listed second, so the order isn't that of creation.
  EXPECT_EQ(entries[0].name, "b.txt");
  EXPECT_FALSE(entries[0].folder);
  EXPECT_EQ(entries[1].name, "d");
  EXPECT_TRUE(entries[1].folder);
  EXPECT_TRUE(ListFolder(root + "/none").empty());

  EXPECT_TRUE(SetHidden(root + "/d"));
  EXPECT_TRUE(IsFolder(root + "/d"));
  EXPECT_FALSE(SetHidden(root + "/none"));

  EXPECT_TRUE(ReplaceFileAtomically(root + "/r.txt", "new", 0600));
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(root + "/r.txt", bytes));
  EXPECT_EQ(bytes, "new");
  // The three entries are b.txt, d and r.txt.
  EXPECT_EQ(ListFolder(root).size(), 3u);  // no temporary file left behind
  EXPECT_FALSE(WriteWholeFile(root + "/none/x", "y"));
  EXPECT_FALSE(DeleteFile(root + "/d"));  // a folder is not a file
  EXPECT_TRUE(DeleteFile(root + "/b.txt"));
}

}  // namespace
