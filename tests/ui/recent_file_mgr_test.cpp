/*
 * Checks a list of up to ten recently used paths against a registry store that the fixture points
 * at a file in a private temporary folder. Tests fill the list through the manager or plant values
 * directly in the store, then look at the slots in memory and at what a second manager loads after
 * Reload. The current-user registry is shared by the whole process, so it is redirected before a
 * test body runs and pointed back afterwards. The damaged-store tests also count the messages that
 * loading produces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "foundation/qeRegistry.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "tests/support/msg_capture.h"
#include "ui/qeRecentFileMgr.h"

using namespace qeLibrary;

namespace {

const char* const kKey = qeRecentFileMgr::KEY;

class RecentFileMgrTest : public ::testing::Test {
 protected:
  // The root is checked before the redirect because an empty one would turn the store path into
  // "/config/norvane/registry" at the top of the disk.
  void SetUp() override {
    root = plat::MakePrivateFolder(plat::TempFolder(), "recent-mgr-");
    ASSERT_FALSE(root.empty());
    file = root + "/config/norvane/registry";
    previous = plat::Registry::CurrentUser().File();
    plat::Registry::CurrentUser().UseFile(file);
  }
  // The registry leaves the temporary file first, so it no longer points into the tree when that
  // is deleted.
  void TearDown() override {
    plat::Registry::CurrentUser().UseFile(previous);
    plat::RemoveTree(root);
  }
  std::string Touch(const std::string& name) {
    std::string p = root + "/" + name;
    EXPECT_TRUE(plat::WriteWholeFile(p, "x"));
    return p;
  }
  // The list as a fresh process reads it from the store file.
  std::vector<std::string> ReadBack() {
    // Without Reload the new manager could be served from the registry's memory, and a value that
    // never reached the file would go unnoticed.
    plat::Registry::CurrentUser().Reload();
    qeRecentFileMgr fresh;
    fresh.Load();
    std::vector<std::string> out;
    for (const qeString& f : fresh.m_files)
      if (!f.IsEmpty()) out.push_back(f.GetText());
    return out;
  }
  // Looks at the slots in memory and leaves the store alone. Compared beside ReadBack, it tells a
  // wrong list from a list that was wrongly saved.
  static std::vector<std::string> Paths(const qeRecentFileMgr& m) {
    std::vector<std::string> out;
    for (const qeString& f : m.m_files)
      if (!f.IsEmpty()) out.push_back(f.GetText());
    return out;
  }
  std::string FileBytes() {
    std::string bytes;
    plat::ReadWholeFile(file, bytes);
    return bytes;
  }
  std::string root, file, previous;
};

TEST_F(RecentFileMgrTest, ListOperationsReadBackAsAFreshProcess) {
  struct Case {
    const char* name;
    std::vector<std::string> adds;  // oldest first; "+n" is the path of entry n
    std::vector<std::string> expected;
  };
  std::vector<std::string> eleven, elevenExpected;
  for (int i = 0; i < 11; ++i) eleven.push_back("/d/" + std::to_string(i) + ".qed");
  // Newest comes first: adding 0 to 10 gives eleven paths for ten slots, so 10 down to 1 remain
  // and 0 is dropped.
  for (int i = 10; i >= 1; --i) elevenExpected.push_back("/d/" + std::to_string(i) + ".qed");
  const Case cases[] = {
      {"paths differing in case are two documents", {"/d/Board.qed", "/d/a.qed", "/d/board.qed"},
       {"/d/board.qed", "/d/a.qed", "/d/Board.qed"}},
      {"an existing path moves to the top", {"/d/a.qed", "/d/b.qed", "/d/c.qed", "/d/a.qed"},
       {"/d/a.qed", "/d/c.qed", "/d/b.qed"}},
      {"an eleventh path drops the oldest", eleven, elevenExpected},
      {"an over-long path is not remembered", {"/d/a.qed", "/" + std::string(260, 'x')}, {"/d/a.qed"}},
      {"a path with a line break is not remembered", {"/d/a.qed", "/d/b\nc.qed"}, {"/d/a.qed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store file, so it is emptied to keep the entries of one case out of the
    // next.
    plat::Registry::CurrentUser().Clear();
    qeRecentFileMgr m;
    m.Load();
    for (const std::string& p : c.adds) m.Add(qeString(p.c_str()), true);
    EXPECT_EQ(Paths(m), c.expected);
    EXPECT_EQ(ReadBack(), c.expected);
  }
}

// Adding from 9 down to 0 puts entry i in slot i, since a new path goes on top. The first call
// drops slot 2, which moves entry 5 to slot 4 and entry 7 to slot 6; the second drops slot 4 and
// brings entry 7 to slot 5.
TEST_F(RecentFileMgrTest, EntriesWithAGoneFileLeaveOnePerFillAndUnreachableFoldersStay) {
  qeRecentFileMgr m;
  m.Load();
  std::vector<std::string> paths;
  for (int i = 9; i >= 0; --i) {
    // Entries 2 and 5 name files that are gone from an existing folder;
    // entry 7 a file in a folder that is not there (an unmounted disk).
    std::string p = i == 2 || i == 5 ? root + "/gone" + std::to_string(i) + ".qed"
                    : i == 7         ? "/nonexistent-mount/board.qed"
                                     : Touch("f" + std::to_string(i) + ".qed");
    m.Add(qeString(p.c_str()), i % 2 == 0);
  }
  ASSERT_EQ(m.Count(), 10);
  const std::string second = m.m_files[5].GetText();
  m.RemoveFirstMissing();
  EXPECT_EQ(m.Count(), 9);
  EXPECT_EQ(std::string(m.m_files[4].GetText()), second);
  // No Save is called here, so the removal itself has to reach the store.
  EXPECT_EQ(ReadBack().size(), 9u);
  m.RemoveFirstMissing();
  EXPECT_EQ(m.Count(), 8);
  m.RemoveFirstMissing();
  EXPECT_EQ(m.Count(), 8) << "an entry whose folder is unreachable is kept";
  EXPECT_EQ(std::string(m.m_files[5].GetText()), "/nonexistent-mount/board.qed");
  // The kept entry still counts as missing: being missing is not enough for removal, its folder
  // must exist as well.
  EXPECT_TRUE(m.IsMissing(5));
  EXPECT_FALSE(m.IsMissing(0));
}

TEST_F(RecentFileMgrTest, ClosesUpEmptySlotsAndLeavesTheStoreAloneWhenNothingChanges) {
  ASSERT_TRUE(qeRegCreateKey(kKey));
  ASSERT_TRUE(qeRegSetString(kKey, "File1", ""));
  ASSERT_TRUE(qeRegSetString(kKey, "File2", "/d/second.qed"));
  ASSERT_TRUE(qeRegSetDword(kKey, "Option2", 0));
  qeRecentFileMgr m;
  m.Load();
  EXPECT_EQ(Paths(m), std::vector<std::string>{"/d/second.qed"});
  // The option moves together with its path, from Option2 to slot 0.
  EXPECT_EQ(m.m_options[0], 0u);

  struct stat before, after;
  // The snapshot is taken after Load, so the comparison covers just the three calls below.
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const std::string bytes = FileBytes();
  // Slots run from 0 to 9, so 10 and -1 lie just outside either end and must change nothing.
  m.Remove(10);
  m.Remove(-1);
  m.RemoveFirstMissing();  // the folder "/d" does not exist: kept, nothing written
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(FileBytes(), bytes);
  // Equal bytes alone would not reveal a store replaced by a new file with the same content; the
  // inode number does.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the store was rewritten";

  m.Add("/d/third.qed", false);
  m.Clear();
  // Value names count from 1 while slots count from 0, so slot 0 is stored as File1 and slot 9 as
  // File10.
  for (int n = 1; n <= 10; ++n) {
    EXPECT_FALSE(qeRegValueExists(kKey, ("File" + std::to_string(n)).c_str()));
    EXPECT_FALSE(qeRegValueExists(kKey, ("Option" + std::to_string(n)).c_str()));
  }
}

TEST_F(RecentFileMgrTest, AValueThatCannotBeWrittenIsDeletedNotLeftStale) {
  ASSERT_TRUE(qeRegCreateKey(kKey));
  ASSERT_TRUE(qeRegSetString(kKey, "File1", "/d/old.qed"));
  qeRecentFileMgr m;
  m.Load();
  // Entry 0 is set behind the manager's back to a path the store refuses.
  m.m_files[0] = qeString(("/" + std::string(300, 'p')).c_str());
  m.Save();
  // Had the failed write left File1 alone, the next start would bring back "/d/old.qed", which the
  // list no longer holds.
  EXPECT_FALSE(qeRegValueExists(kKey, "File1"));
  EXPECT_TRUE(ReadBack().empty());
}

TEST_F(RecentFileMgrTest, HostileAndDamagedStoresKeepTheOtherEntries) {
  // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never ends,
  // so a load that opened either could hang.
  const std::string fifo = root + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  using plat::RegType;
  // Goes with SetValue below, which lets a case choose the type and the raw bytes itself; the
  // terminating NUL is therefore added by hand.
  auto text = [](const std::string& s) { return plat::RegValue{RegType::String, s + '\0'}; };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, plat::RegValue>> values;  // written after File1 "/d/keep.qed"
    std::string rawFile;  // replaces the store file when set
    const char* message;
    std::vector<std::string> expected;
  };
  // The number needs its explicit length of 4, or the string would stop at its first NUL. The
  // literal with \x07 is split because the following b would otherwise be read as another hex
  // digit.
  const Case cases[] = {
      {"File2 stored as a number", {{"File2", {RegType::Dword, std::string("\x01\0\0\0", 4)}}}, "",
       "value File2 is not a readable path", {"/d/keep.qed"}},
      {"Option1 stored as a text", {{"Option1", text("yes")}}, "", "Option1 is not a number", {"/d/keep.qed"}},
      {"a 300-byte path", {{"File2", text("/" + std::string(299, 'q'))}}, "", "value File2 is not a readable path",
       {"/d/keep.qed"}},
      {"a path with a line break", {{"File2", text("/d/a\nb.qed")}}, "", "value File2 is not a readable path",
       {"/d/keep.qed"}},
      {"a path with control bytes", {{"File2", text("/d/a\x07" "b.qed")}}, "", "value File2 is not a readable path",
       {"/d/keep.qed"}},
      {"File11", {{"File11", text("/d/eleven.qed")}}, "", "File11 is beyond the ten entries", {"/d/keep.qed"}},
      {"two equal values", {{"File2", text("/d/keep.qed")}, {"File3", text("/d/other.qed")}}, "",
       "/d/keep.qed is listed twice", {"/d/keep.qed", "/d/other.qed"}},
      {"a FIFO", {{"File2", text(fifo)}}, "", "is neither a file nor a folder", {"/d/keep.qed"}},
      {"/dev/zero", {{"File2", text("/dev/zero")}}, "", "is neither a file nor a folder", {"/d/keep.qed"}},
      {"a wrong header", {}, "NOT-A-REGISTRY\n", "is damaged", {}},
      {"a file cut mid-line", {}, "cut", "is damaged", {"/d/keep.qed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Registry::CurrentUser().Clear();
    ASSERT_TRUE(qeRegCreateKey(kKey));
    ASSERT_TRUE(qeRegSetString(kKey, "File1", "/d/keep.qed"));
    for (const auto& [name, value] : c.values)
      ASSERT_TRUE(plat::Registry::CurrentUser().SetValue(kKey, name, value));
    if (!c.rawFile.empty()) {
      std::string bytes = FileBytes();
      if (c.rawFile == "cut") {
        // A second entry whose line ends half way through its value.
        bytes += "V\tFile2\t1\t2F642F";
      } else {
        // The good lines stay in the file behind the wrong header, yet the expected list is empty:
        // nothing after such a header is used.
        bytes = c.rawFile + bytes;
      }
      ASSERT_TRUE(plat::WriteWholeFile(file, bytes));
    }
    plat::Registry::CurrentUser().Reload();
    qeTest::MsgCapture capture;
    qeRecentFileMgr m;
    m.Load();
    EXPECT_EQ(Paths(m), c.expected);
    EXPECT_EQ(capture.Count(c.message), 1);
    // The total is checked too, so a case fails if it also reports something besides its own
    // message.
    EXPECT_EQ(capture.count(), 1u);
  }
}

TEST_F(RecentFileMgrTest, ADamagedStoreIsKeptAsideBeforeItIsReplaced) {
  const std::string damaged = "NOT-A-REGISTRY\nsomething the user may want back\n";
  ASSERT_TRUE(plat::MakeFolder(root + "/config/norvane", true));
  ASSERT_TRUE(plat::WriteWholeFile(file, damaged));
  plat::Registry::CurrentUser().Reload();
  qeTest::MsgCapture capture;
  qeRecentFileMgr m;
  m.Load();
  m.Add("/d/new.qed", true);
  EXPECT_EQ(capture.Count("is damaged"), 1);
  ASSERT_EQ(capture.Count("was kept as"), 1);
  std::string copy;
  // The end of the copy's name is not fixed, so it is found by its prefix; rfind from position 0
  // is a starts-with test.
  for (const plat::FolderEntry& e : plat::ListFolder(root + "/config/norvane"))
    if (e.name.rfind("registry.damaged-", 0) == 0) copy = root + "/config/norvane/" + e.name;
  ASSERT_FALSE(copy.empty());
  std::string kept;
  ASSERT_TRUE(plat::ReadWholeFile(copy, kept));
  EXPECT_EQ(kept, damaged);
  EXPECT_EQ(ReadBack(), std::vector<std::string>{"/d/new.qed"});
  // The store was rewritten by the first Add, so this one finds it sound and the count stays at 1.
  m.Add("/d/second.qed", true);
  EXPECT_EQ(capture.Count("was kept as"), 1) << "a sound store is never set aside";
}

}  // namespace
