// Finding windows, processes and open files, and typing into a window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/qeProcess.h"
#include "foundation/qeWMIQuery.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/window.h"

using namespace qeLibrary;

namespace {

class ProcessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetWindowSystem();
    plat::ClearSentKeys();
    plat::SetCapsLock(false);
  }
  void TearDown() override { plat::ResetWindowSystem(); }
  static qeWindowHandle Fake(const char* title, int32_t pid, bool visible = true,
                             qeWindowHandle owner = 0) {
    plat::WindowDesc d;
    d.title = title;
    d.processId = pid;
    d.visible = visible;
    d.owner = owner;
    d.rect = {100, 100, 500, 400};
    return plat::CreateWindow(d);
  }
  plat::VirtualClock clock;
  plat::ScopedClock useClock{&clock};
};

TEST_F(ProcessWindowTest, FindWindowByTitleSkipsTheTopmostAndContinues) {
  // Created bottom to top: the last one is the topmost.
  qeWindowHandle c = Fake("Design - norvane editor", 300);
  qeWindowHandle b = Fake("Unrelated", 200);
  qeWindowHandle a = Fake("Norvane Editor", 100);
  ASSERT_EQ(plat::GetTopWindow(), a);
  EXPECT_EQ(qeFindWindowByTitle(0, "NORVANE EDITOR"), c);
  EXPECT_EQ(qeFindWindowByTitle(b, "editor"), c);
  EXPECT_EQ(qeFindWindowByTitle(c, "editor"), 0u);
  EXPECT_EQ(qeFindWindowByTitle(0, "absent"), 0u);
}

TEST_F(ProcessWindowTest, MainWindowIsVisibleUnownedAndOfTheProcess) {
  qeWindowHandle main = Fake("main", 77);
  Fake("hidden", 77, false);
  Fake("tool palette", 77, true, main);
  Fake("other", 78);
  EXPECT_EQ(qeFindMainWindow(77), main);
  EXPECT_EQ(qeFindMainWindow(0), 0u);
  EXPECT_EQ(qeFindMainWindow(79), 0u);
  EXPECT_EQ(qeGetWindowProcessId(main), 77);
  EXPECT_EQ(qeGetWindowProcessId(0), 0);
}

TEST_F(ProcessWindowTest, WindowTitleLimit) {
  qeString title("old");
  qeGetWindowTitle(Fake(std::string(510, 't').c_str(), 1), title);
  EXPECT_EQ(title.GetLength(), 510);
  qeGetWindowTitle(Fake(std::string(511, 't').c_str(), 1), title);
  EXPECT_TRUE(title.IsEmpty());
}

TEST_F(ProcessWindowTest, AttachToWindowOfThisProcess) {
  qeWindowHandle w = Fake("Norvane Editor", plat::CurrentProcessId());
  qeProcess p;
  p.AttachWindow(w);
  EXPECT_EQ(p.GetProcessId(), plat::CurrentProcessId());
  EXPECT_TRUE(p.HasProcessHandle());
  EXPECT_EQ(std::string(p.GetTitle()), "Norvane Editor");
  EXPECT_EQ(std::string(p.GetModulePath()), plat::ExecutablePath());

  // A fake of a process that does not exist gives no handle and no path.
  qeProcess ghost;
  ghost.AttachWindow(Fake("Ghost", 0x7FFFFFF0));
  EXPECT_FALSE(ghost.HasProcessHandle());
  EXPECT_TRUE(ghost.GetModulePath().IsEmpty());
  qeString path;
  EXPECT_FALSE(ghost.FindOpenFile("", path, false));

  qeProcess byId;
  byId.AttachId(plat::CurrentProcessId());
  EXPECT_EQ(byId.GetWindow(), w);
}

TEST_F(ProcessWindowTest, FindsItsOwnOpenFileInBothModes) {
  std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "openfile-");
  ASSERT_FALSE(folder.empty());
  std::string file = folder + "/BOARD.PCB";
  int fd = open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);

  qeProcess self;
  self.AttachId(plat::CurrentProcessId());
  for (bool threaded : {false, true}) {
    SCOPED_TRACE(threaded);
    qeString path;
    ASSERT_TRUE(self.FindOpenFile(".pcb", path, threaded));
    EXPECT_EQ(std::string(path), file);
    EXPECT_FALSE(self.FindOpenFile(("x" + file).c_str(), path, threaded));  // longer name
    qeFile resolved;
    ASSERT_TRUE(self.ResolveSharedFolderPath("board.pcb", resolved, threaded, nullptr));
    EXPECT_EQ(std::string(resolved.GetPath()), file);
    EXPECT_EQ(std::string(resolved.GetFileName()), "BOARD.PCB");
  }
  qeFile none("/stale/path.pcb");
  EXPECT_FALSE(self.ResolveSharedFolderPath("no-such-name.xyz", none, false, nullptr));
  EXPECT_TRUE(none.GetPath().IsEmpty());
  close(fd);
  plat::RemoveTree(folder);
}

TEST_F(ProcessWindowTest, SharedFolderPaths) {
  // Not "D": the test below creates a "D:" candidate in the shared working
  // folder while this one may run.
  qeString d("Q");
  struct Case {
    const char* found;
    const qeString* drive;
    const char* expected;
  } cases[] = {
      // No drive: the found path is kept as it is, whatever it names.
      {"\\vmware-host\\Shared Folders\\work\\a.pcb", nullptr,
       "\\vmware-host\\Shared Folders\\work\\a.pcb"},
      {"\\vboxsrv\\share\\work\\a.pcb", nullptr, "\\vboxsrv\\share\\work\\a.pcb"},
      // A drive whose candidate does not exist keeps the found path too.
      {"\\vmware-host\\Shared Folders\\work\\a.pcb", &d,
       "\\vmware-host\\Shared Folders\\work\\a.pcb"},
      {"\\vboxsrv\\share\\work\\a.pcb", &d, "\\vboxsrv\\share\\work\\a.pcb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    qeString out;
    EXPECT_TRUE(qeResolveHostPath(c.found, c.drive, out));
    EXPECT_EQ(std::string(out), c.expected);
  }
  qeString out;
  EXPECT_FALSE(qeResolveHostPath("/no/such/file.pcb", &d, out));
}

TEST_F(ProcessWindowTest, SharedFolderPathsMapOntoAnExistingDriveFile) {
  // "D:\work.pcb" is a plain (relative) file name here, so the mapped
  // candidates can be made to exist in the working folder.
  const std::string mapped = "D:\\work\\a.pcb";
  ASSERT_TRUE(plat::WriteWholeFile(mapped, ""));
  qeString d("D"), dd("DD");
  struct Case {
    const char* found;
    const qeString* drive;
    const char* expected;
  } cases[] = {
      {"\\vmware-host\\Shared Folders\\work\\a.pcb", &d, "D:\\work\\a.pcb"},
      {"\\vboxsrv\\share\\work\\a.pcb", &d, "D:\\work\\a.pcb"},
      {"\\work\\a.pcb", &d, "D:\\work\\a.pcb"},
      // A drive of two letters is no drive.
      {"\\vboxsrv\\share\\work\\a.pcb", &dd, "\\vboxsrv\\share\\work\\a.pcb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    qeString out;
    EXPECT_TRUE(qeResolveHostPath(c.found, c.drive, out));
    EXPECT_EQ(std::string(out), c.expected);
  }
  plat::DeleteFile(mapped);
}

TEST_F(ProcessWindowTest, SendKeysTypesWithShiftAndSwitchesCapsLockOff) {
  qeWindowHandle w = Fake("Capture", 55);
  plat::SetCapsLock(true);
  plat::SetCursorPosition({0, 0});
  qeProcess p;
  p.AttachWindow(w);
  EXPECT_EQ(p.SendKeys("aB"), 0);

  auto batches = plat::SentKeyBatches();
  ASSERT_EQ(batches.size(), 84u);  // 83 single releases, then the text
  for (int i = 0; i < 83; ++i)
    EXPECT_EQ(batches[i], (std::vector<plat::KeyEvent>{{static_cast<uint16_t>(i + 1), true}}));
  using K = plat::KeyEvent;
  std::vector<K> expected = {{0x3A, false}, {0x3A, true},  {0x01, false}, {0x01, true},
                             {0x1E, false}, {0x1E, true},  {0x2A, false}, {0x30, false},
                             {0x30, true},  {0x2A, true},  {0x1C, false}, {0x1C, true},
                             {0x1C, true}};
  EXPECT_EQ(batches[83], expected);
  EXPECT_FALSE(plat::CapsLockOn());
  auto moves = plat::CursorMoves();
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[1], (plat::CursorPoint{490, 390}));
  EXPECT_EQ(moves[2], (plat::CursorPoint{0, 0}));
  EXPECT_EQ(clock.NowMs(), 0);  // the cursor was outside: no pause
}

TEST_F(ProcessWindowTest, FindProcessByModule) {
  // A program under a name no other process has.
  std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "module-");
  ASSERT_FALSE(folder.empty());
  std::string name = "nv-" + folder.substr(folder.size() - 6) + "-sleep";
  ASSERT_TRUE(plat::CopyTree("/bin/sleep", folder + "/" + name));
  plat::Process child;
  ASSERT_TRUE(child.Start(folder + "/" + name, {"30"}));

  qeString upper(name.c_str());
  upper.MakeUpper();
  EXPECT_EQ(qeFindProcessByModule(upper), child.Id());
  EXPECT_EQ(qeFindProcessByModule(""), 0);
  EXPECT_EQ(qeFindProcessByModule("no-such-module.dll"), 0);
  qeString path;
  qeGetProcessImagePath(child.Id(), path);
  EXPECT_EQ(std::string(path), folder + "/" + name);
  child.Terminate();
  plat::RemoveTree(folder);
}

}  // namespace

namespace {

TEST(SchematicQueryTest, ConditionOfTheQuery) {
  struct Case {
    const char* name;
    const char* commandLine;
    bool match;
  } cases[] = {
      {"da.exe", "C:\\MentorGraphics\\da.exe -schematic board", true},
      {"SH.EXE", "sh.exe -SCHEMATIC", true},
      {"da.exe", "da.exe -schematic", true},
      {"da.exe", "da.exe-schematic", false},  // the blank belongs to the pattern
      {"da.exe", "da.exe -layout", false},
      {"viewdraw.exe", "viewdraw.exe -schematic", false},
      {"da", "da -schematic", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qeWMIQuery::IsSchematicProcess(c.name, c.commandLine), c.match) << c.commandLine;
}

TEST(SchematicQueryTest, QueryHandsOutObjectsTheCallerOwns) {
  qeWMIQuery query;
  qeContainerVector<qeWMIObject*> found;
  EXPECT_TRUE(query.QuerySchematicProcesses(found));
  for (int32_t i = 0; i < found.GetCount(); ++i) {
    EXPECT_TRUE(qeWMIQuery::IsSchematicProcess(query.GetName(found.GetAt(i)),
                                               query.GetCommandLine(found.GetAt(i))));
    delete found.GetAt(i);
  }
  EXPECT_TRUE(query.GetName(nullptr).IsEmpty());
}

}  // namespace
