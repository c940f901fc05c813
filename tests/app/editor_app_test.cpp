/*
 * Checks the application object's start-up work and the time and folder helpers around it. A test
 * gives a CEditorApp its temporary folder, start time, program path or arguments first, since the
 * work folder, log path and helper launch are derived from them. Most waits and ages run on a
 * virtual clock, and the folders are temporary ones, so the tests can set up stale folders, links
 * and wrong permissions at will.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "app/CEditorApp.h"
#include "foundation/qeMsg.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"

using namespace qeLibrary;

namespace {

// Uses EXPECT because ASSERT cannot leave a function that returns a value; a bad text is reported
// and the test goes on.
qeTime Stamp(const char* text) {
  qeTime t;
  EXPECT_TRUE(qeParseTimeStamp(text, t));
  return t;
}

// The result is second minus first, negative when the order is reversed, in whole units with the
// rest cut off. The first row spans 23 h 58 min 59 s and gives 23. A stamp of 13 digits instead of
// 14 gives 0, the same as no difference.
TEST(TimeStamps, DifferencesAcrossMonthsYearsAndUnits) {
  struct Case {
    const char* unit;
    const char* first;
    const char* second;
    int expected;
  } const cases[] = {
      {"h", "20200101000100", "20200101235959", 23},
      {"h", "20200101000000", "20200102000000", 24},
      {"H", "20200228120000", "20200301120000", 48},  // leap day counted
      {"d", "20191231235959", "20200101000000", 0},   // cut towards zero
      {"m", "20200102224953", "20200102225052", 0},
      {"s", "20200102224953", "20200102225053", 60},
      {"x", "20200101000000", "20200103000000", 2},   // any other unit: days
      {"h", "20200102000000", "20200101000000", -24},
      {"h", "2020010200000", "20200101000000", 0},    // too short to parse
  };
  for (const Case& c : cases)
    EXPECT_EQ(qeTimeStampDifference(c.unit, c.first, c.second), c.expected)
        << c.unit << " " << c.first << " " << c.second;
  EXPECT_STREQ(qeFormatTimeStamp(Stamp("20260305070809")), "20260305070809");
}

// The date text has the form of __DATE__, with one-digit days padded by a blank. The number is
// year * 10000 + month * 100 + day, so Jan 2 2020 gives 20200102; the build text takes two digits
// each for year, month, day, hour, minute and second.
TEST(BuildTexts, ReadTheMonthName) {
  struct Case {
    const char* date;
    const char* time;
    int32_t number;
    const char* build;
  } const cases[] = {
      {"Jan  2 2020", "22:49:53", 20200102, "200102224953"},
      {"Nov 30 2026", "07:05:01", 20261130, "261130070501"},
      {"Aug  9 2031", "00:00:00", 20310809, "310809000000"},
  };
  for (const Case& c : cases) {
    CEditorApp app;
    app.SetBuildTexts(c.date, c.time);
    EXPECT_EQ(app.m_buildDateNumber, c.number) << c.date;
    EXPECT_STREQ(app.m_buildNumber, c.build) << c.date;
    EXPECT_STREQ(app.m_buildDate, c.date);
  }
  CEditorApp standard;
  EXPECT_EQ(standard.m_buildDateNumber, 20200102);  // the default build inputs
  EXPECT_STREQ(standard.m_buildNumber, "200102224953");
}

// Fixes the start at noon of 10 March 2026, so folder ages come from the stamps in the tests and
// not from the real date.
class WorkFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.SetTempFolder(tmp_.path().c_str());
    app_.SetStartTime(Stamp("20260310120000"));
    app_.SetProgramPath((tmp_ / "bin/norvane").c_str());
  }
  // The wait for the next second after a sweep: on this clock, not in real
  // time.
  plat::VirtualClock clock_;
  // Members are built in this order and destroyed in reverse: the clock must exist before it is
  // installed and outlive the installation, and the application is built with it already in place.
  plat::ScopedClock scoped_{&clock_};
  qeTest::TempDir tmp_;
  CEditorApp app_;
};

// The work folder is named after the start time, and making it also sweeps its siblings. A stamped
// folder goes once it is 24 hours old, with its contents; one second younger it stays, and a name
// that is no time stamp is left alone.
TEST_F(WorkFolder, StampedFolderOncePerRunAndStaleOnesGo) {
  const std::string share = tmp_ / "norvane/share";
  ASSERT_TRUE(plat::MakeFolder(share + "/20260309120001"));  // 23 h 59 min 59 s
  ASSERT_TRUE(plat::MakeFolder(share + "/20260309120000"));  // 24 h
  ASSERT_TRUE(plat::MakeFolder(share + "/20250101000000/inner"));
  ASSERT_TRUE(plat::MakeFolder(share + "/keep-me"));
  ::chmod((tmp_ / "norvane").c_str(), 0700);

  // The base was given mode 0700 first, because a base open to others is not used. The second call
  // must return the same folder instead of making another.
  qeString first, second;
  app_.CreateWorkFolder(first);
  app_.CreateWorkFolder(second);
  EXPECT_EQ(std::string(first), share + "/20260310120000/");
  EXPECT_EQ(std::string(first), std::string(second));
  EXPECT_TRUE(plat::IsFolder(std::string(first)));
  EXPECT_TRUE(app_.IsOwnWorkFolder(first));
  EXPECT_TRUE(plat::IsFolder(share + "/20260309120001"));
  EXPECT_FALSE(plat::PathExists(share + "/20260309120000"));
  EXPECT_FALSE(plat::PathExists(share + "/20250101000000"));
  EXPECT_TRUE(plat::IsFolder(share + "/keep-me"));
  // The sweep holds up no start; a run started after it starts in the next
  // second, and the wait is owed once.
  EXPECT_LT(clock_.NowMs(), 1000);
  app_.SettleBeforeStartingRun();
  EXPECT_GE(clock_.NowMs(), 1000);
  // The first settle has used up the wait, so the second must not move the clock at all.
  const int64_t settled = clock_.NowMs();
  app_.SettleBeforeStartingRun();
  EXPECT_EQ(clock_.NowMs(), settled);
}

TEST_F(WorkFolder, NewBaseIsPrivate) {
  qeString path;
  app_.CreateWorkFolder(path);
  struct stat st {};
  // lstat looks at the entry itself, so a link in place of the folder would not pass with its
  // target's mode.
  ASSERT_EQ(::lstat((tmp_ / "norvane").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(std::string(path), tmp_ / "norvane/share/20260310120000/");
}

// The same flag folder is read twice: with mode 0777 on the base both flags stay off, with 0700
// both are set. Only the permissions of the base decide.
TEST_F(WorkFolder, FallbacksAreAlwaysUsable) {
  // "norvane" shared with others: a private folder of our own instead, and
  // the developer flags do not count.
  ASSERT_TRUE(plat::MakeFolder(tmp_ / "norvane/debug/_xmember"));
  ::chmod((tmp_ / "norvane").c_str(), 0777);
  app_.ReadDeveloperFlags();
  EXPECT_FALSE(app_.m_member);
  EXPECT_FALSE(app_.m_debug);
  qeString path;
  app_.CreateWorkFolder(path);
  // rfind with position 0 matches only at the start, so this asks whether the path begins with
  // "norvane-"; what follows that prefix is left open.
  EXPECT_EQ(std::string(path).rfind(tmp_ / "norvane-", 0), 0u) << path.GetText();
  EXPECT_TRUE(plat::IsFolder(std::string(path)));

  ::chmod((tmp_ / "norvane").c_str(), 0700);
  app_.ReadDeveloperFlags();
  EXPECT_TRUE(app_.m_member);
  EXPECT_TRUE(app_.m_debug);
}

// If the name is taken by a file or a link, the work folder goes into a "norvane-" folder as well.
// Each row needs its own temporary folder, hence no fixture.
TEST(WorkFolderFallback, LinkOrFileNamedNorvane) {
  struct Case {
    const char* name;
    bool link;
  } const cases[] = {{"file", false}, {"link", true}};
  plat::VirtualClock clock;
  plat::ScopedClock scoped(&clock);
  for (const Case& c : cases) {
    qeTest::TempDir tmp;
    qeTest::TempDir elsewhere;
    if (c.link) ASSERT_EQ(::symlink(elsewhere.path().c_str(), (tmp / "norvane").c_str()), 0);
    else qeTest::WriteFile(tmp / "norvane", "x");
    CEditorApp app;
    app.SetTempFolder(tmp.path().c_str());
    app.SetStartTime(Stamp("20260310120000"));
    qeString path;
    app.CreateWorkFolder(path);
    EXPECT_EQ(std::string(path).rfind(tmp / "norvane-", 0), 0u) << c.name << " " << path.GetText();
    EXPECT_TRUE(plat::ListFolder(elsewhere.path()).empty()) << c.name;  // nothing through the link
  }
}

// Falling back one level gives the base itself, here with a closing slash, whereas the fallback to
// "share" in the next test has none. Neither counts as the run's own work folder, which tells
// callers that it is not a stamped folder of this run.
TEST_F(WorkFolder, ShareThatIsAFileGivesTheBase) {
  ASSERT_TRUE(plat::MakeFolder(tmp_ / "norvane"));
  ::chmod((tmp_ / "norvane").c_str(), 0700);
  qeTest::WriteFile(tmp_ / "norvane/share", "x");
  qeString path;
  app_.CreateWorkFolder(path);
  EXPECT_EQ(std::string(path), tmp_ / "norvane/");
  EXPECT_FALSE(app_.IsOwnWorkFolder(path));
}

TEST_F(WorkFolder, StampThatIsAFileGivesShare) {
  ASSERT_TRUE(plat::MakeFolder(tmp_ / "norvane/share"));
  ::chmod((tmp_ / "norvane").c_str(), 0700);
  qeTest::WriteFile(tmp_ / "norvane/share/20260310120000", "x");
  qeString path;
  app_.CreateWorkFolder(path);
  EXPECT_EQ(std::string(path), tmp_ / "norvane/share");
  EXPECT_FALSE(app_.IsOwnWorkFolder(path));
}

// With true, files directly in the folder go while the subfolder keeps its contents. With false
// the whole tree goes; the link in it is removed as an entry, and the file behind it must survive.
TEST(DeleteFolder, FilesOnlyKeepsFoldersAndNeverFollowsLinks) {
  qeTest::TempDir tmp;
  qeTest::TempDir outside;
  qeTest::WriteFile(outside / "precious", "x");
  const std::string f = tmp / "f";
  ASSERT_TRUE(plat::MakeFolder(f + "/sub"));
  qeTest::WriteFile(f + "/a", "1");
  qeTest::WriteFile(f + "/sub/b", "2");
  ASSERT_EQ(::symlink(outside.path().c_str(), (f + "/link").c_str()), 0);
  qeDeleteFolder(f.c_str(), true);
  EXPECT_FALSE(plat::PathExists(f + "/a"));
  EXPECT_TRUE(plat::PathExists(f + "/sub/b"));
  qeDeleteFolder(f.c_str(), false);
  EXPECT_FALSE(plat::PathExists(f));
  EXPECT_TRUE(plat::PathExists(outside / "precious"));
}

}  // namespace

namespace {

bool ParseLine(CEditorApp& app, std::vector<std::string> args) {
  args.insert(args.begin(), "norvane");
  // Static, so that the argument pointers stay valid after the return, until the next call
  // replaces them. They are collected only once the strings have their final place.
  static std::vector<std::string> storage;
  storage = args;
  static std::vector<char*> argv;
  argv.clear();
  for (std::string& s : storage) argv.push_back(s.data());
  return app.m_args.Parse(static_cast<int>(argv.size()), argv.data());
}

// With -sharepkg the log goes beside the source: into the folder given, or the parent of a file,
// even a missing one. Without -src it goes beside the program. Without -sharepkg it goes to the
// temporary folder's "norvane", whatever -src says, as the last row shows.
TEST(LogPlacement, ShareBuildBesideSourceElseWorkFolder) {
  qeTest::TempDir tmp;
  ASSERT_TRUE(plat::MakeFolder(tmp / "designs"));
  qeTest::WriteFile(tmp / "designs/board.qed", "x");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string expected;
  } const cases[] = {
      {"src_folder", {"-sharepkg", "-src", tmp / "designs"}, tmp / "designs/norvane.log"},
      {"src_file", {"-sharepkg", "-src", tmp / "designs/board.qed"}, tmp / "designs/norvane.log"},
      {"src_missing_file", {"-sharepkg", "-src", tmp / "gone/x.qed"}, tmp / "gone/norvane.log"},
      {"no_src", {"-sharepkg"}, tmp / "bin/norvane.log"},
      {"normal", {}, tmp / "norvane/norvane.log"},
      {"autorun", {"/autorun", "File>Exit", "-src", tmp / "designs"}, tmp / "norvane/norvane.log"},
  };
  for (const Case& c : cases) {
    CEditorApp app;
    app.SetTempFolder(tmp.path().c_str());
    app.SetProgramPath((tmp / "bin/norvane").c_str());
    ParseLine(app, c.args);
    EXPECT_EQ(std::string(app.GetLogPath()), c.expected) << c.name;
  }
}

TEST(LogPlacement, ShareBuildStartsFromAnEmptyLog) {
  qeTest::TempDir tmp;
  qeTest::WriteFile(tmp / "norvane.log", "old run\n");
  CEditorApp app;
  app.SetTempFolder(tmp.path().c_str());
  ParseLine(app, {"-sharepkg", "-src", tmp.path()});
  app.StartLog();
  std::string bytes;
  // Read while the log is still open, then shut the log down before the checks, so it does not
  // outlive the temporary folder.
  const bool read = plat::ReadWholeFile(tmp / "norvane.log", bytes);
  qeMsgExit();
  EXPECT_TRUE(read);
  EXPECT_EQ(bytes.find("old run"), std::string::npos);
}

TEST(Waits, NextSecondOnTheVirtualClockServesMessages) {
  plat::SetUiThread();
  // The wait must end at or after ...201000, the next full second, which is 600 ms away; the check
  // below allows up to 200 ms beyond it.
  plat::VirtualClock clock(0, 1577923200400);  // 400 ms into a second
  plat::ScopedClock scoped(&clock);
  int served = 0;
  plat::WindowDesc desc;
  desc.handler = [&](plat::WindowHandle, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    if (message == plat::kMsgUser) ++served;
    return 0;
  };
  const plat::WindowHandle w = plat::CreateWindow(desc);
  // Posting only queues the message. The handler can count it only if the wait itself serves the
  // queue.
  plat::PostWindowMessage(w, plat::kMsgUser);
  qeWaitNextSecondPumpingMessages();
  EXPECT_GE(clock.UnixTimeMs(), 1577923201000);
  EXPECT_LT(clock.UnixTimeMs(), 1577923201200);
  EXPECT_EQ(served, 1);
  const int64_t before = clock.NowMs();
  qeWaitPumpingMessages(250);
  EXPECT_GE(clock.NowMs() - before, 250);
  plat::DestroyWindow(w);
}

}  // namespace

namespace {

// The helper gets its values as separate arguments: a copy path with blanks
// and quotes arrives whole and is never read by a shell.
TEST(ExtractorRemoverLaunch, StartsTheProgramWithAnArgumentVector) {
  qeTest::TempDir tmp;
  const std::string program = tmp / "norvane";
  // Stands in for the program: it writes each argument it receives on a line of its own into
  // "args" beside itself, so a split or altered argument would show.
  qeTest::WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  CEditorApp app;
  app.SetProgramPath(program.c_str());
  // The launch is refused while no copy path is set, and again when the path is the program's own,
  // which the helper would otherwise be told to remove.
  EXPECT_FALSE(app.LaunchExtractorRemover());  // no copy
  app.m_extractorCopyPath = program.c_str();
  EXPECT_FALSE(app.LaunchExtractorRemover());  // the program itself
  // A shell would take this name apart at the quotes, the semicolon and the blanks; as a single
  // argument it must come back unchanged.
  const std::string copy = tmp / "pkg \"1\"; rm -rf x~norvane";
  app.m_extractorCopyPath = copy.c_str();
  ASSERT_TRUE(app.LaunchExtractorRemover());
  // The script has to finish before its file is read. The process id it reports is that of this
  // test, which launched it.
  ASSERT_EQ(app.GetRemoverProcess().Wait(10000), plat::WaitResult::Exited);
  std::string args;
  ASSERT_TRUE(plat::ReadWholeFile(tmp / "args", args));
  EXPECT_EQ(args, "-rmextractor\n-src\n" + copy + "\n-pid\n" +
                      std::to_string(plat::CurrentProcessId()) + "\n");
}

}  // namespace
