/*
 * Starts CEditorApp::InitInstance with chosen command lines and checks which steps each start
 * takes, in which order, and what it leaves on disk. The fixture gives each prepared application
 * the same recording shell and the same package reader that answers from a map. Files live in a
 * temporary folder and time comes from a virtual clock, so a wait shows as a change of that clock.
 * An application has to be prepared before it is started, and ExitInstance has to end it before
 * the same program can start again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "app/CEditorApp.h"
#include "foundation/qeMsg.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Each call is appended to one list as a short text, so a test compares a whole start, order
// included, with a vector of strings. Clearing templateOk or frameOk makes that step fail after it
// has been recorded.
class RecordingShell : public qeAppShell {
 public:
  void SetWaitCursor(bool wait) override { calls.push_back(wait ? "wait" : "arrow"); }
  void ShowSplash(const char* text) override { calls.push_back(std::string("splash ") + text); }
  bool CreateDocumentTemplate() override {
    calls.push_back("template");
    return templateOk;
  }
  void ResetWorkspaceState() override { calls.push_back("reset"); }
  bool CreateMainFrame(int theme) override {
    calls.push_back("frame " + std::to_string(theme));
    return frameOk;
  }
  std::vector<std::string> calls;
  bool templateOk = true;
  bool frameOk = true;
};

// Packages by file name: the entries each one holds.
class FakePackages : public qePackageAccess {
 public:
  // The folder part of the path is cut off, so packages are looked up by bare file name, and the
  // attempt is recorded even when the lookup fails. A good read also keeps the names in last,
  // because ExtractEntry is given an index and no name.
  int ReadTOC(const std::string& path, std::vector<std::string>& names) override {
    reads.push_back(path.substr(path.find_last_of('/') + 1));
    const auto it = packages.find(reads.back());
    if (it == packages.end()) return 1001;
    names = it->second;
    last = names;
    return TOC_OK;
  }
  bool ExtractEntry(const std::string&, int index, const std::string& folder) override {
    extracted.push_back(index);
    // The name is appended without a separator, so the folder has to end in one. An index outside
    // the last directory read throws from at().
    qeTest::WriteFile(folder + last.at(index), "document");
    return true;
  }
  std::map<std::string, std::vector<std::string>> packages;
  std::vector<std::string> reads;
  std::vector<int> extracted;
  std::vector<std::string> last;
};

class InitInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::MakeFolder(tmp_ / "bin"));
    // The process id in the name keeps the programs of test runs going on at the same time apart.
    program_ = tmp_ / ("bin/norvane-" + std::to_string(::getpid()));
    Prepare(app_);
  }
  void TearDown() override { qeMsgExit(); }
  void Prepare(CEditorApp& app) {
    app.SetProgramPath(program_.c_str());
    app.SetTempFolder(tmp_.path().c_str());
    app.SetShell(&shell_);
    app.SetPackageAccess(&packages_);
  }
  bool Start(CEditorApp& app, std::vector<std::string> args) {
    args.insert(args.begin(), "norvane");
    storage_.push_back(args);
    argv_.emplace_back();
    // The pointers refer to the strings kept in storage_, not to the parameter, which ends with
    // this call. A later start may make storage_ grow, but that moves the inner vectors without
    // moving their strings, so the argv of an earlier application stays valid.
    for (std::string& s : storage_.back()) argv_.back().push_back(s.data());
    return app.InitInstance(static_cast<int>(argv_.back().size()), argv_.back().data());
  }
  plat::VirtualClock clock_;
  plat::ScopedClock scoped_{&clock_};
  qeTest::TempDir tmp_;
  std::string program_;
  RecordingShell shell_;
  FakePackages packages_;
  CEditorApp app_;
  std::vector<std::vector<std::string>> storage_;
  std::vector<std::vector<char*>> argv_;
};

TEST_F(InitInstance, NormalStartInOrder) {
  EXPECT_TRUE(Start(app_, {}));
  EXPECT_EQ(shell_.calls, (std::vector<std::string>{"wait", "splash Preparing...", "template", "reset",
                                                    "frame 20", "arrow"}));
  EXPECT_EQ(std::string(app_.GetLogPath()), tmp_ / "norvane/norvane.log");
  // A second instance of the same program ends before the log and the frame:
  // a second window start quietly, a second package build with an error
  // that names the package it did not build.
  qeTest::MsgCapture reports;
  CEditorApp second;
  Prepare(second);
  shell_.calls.clear();
  EXPECT_FALSE(Start(second, {}));
  // The second start gets as far as the wait cursor; neither the splash nor the arrow follows.
  EXPECT_EQ(shell_.calls, (std::vector<std::string>{"wait"}));
  EXPECT_EQ(reports.count(), 0u);
  CEditorApp build;
  Prepare(build);
  EXPECT_FALSE(Start(build, {"-sharepkg", "-src", "board.qea", "-dst", "out/board.exe"}));
  ASSERT_EQ(reports.count(), 1u);
  EXPECT_EQ(reports.reports()[0].level & 0xFF0000u, QE_LEVEL_ERROR);
  EXPECT_NE(reports.reports()[0].message.find("The share package out/board.exe was not built: another run"),
            std::string::npos)
      << reports.reports()[0].message;
  // The frame found the context menus registered.
  EXPECT_EQ(app_.FindContextMenu("Context menu when Pcb view Normal state."), 279);
  // Once the first has ended, the program starts again.
  app_.ExitInstance();
  CEditorApp later;
  Prepare(later);
  EXPECT_TRUE(Start(later, {}));
  later.ExitInstance();
}

TEST_F(InitInstance, TemplateOrFrameFailureStops) {
  shell_.templateOk = false;
  EXPECT_FALSE(Start(app_, {}));
  EXPECT_EQ(shell_.calls.back(), "template");
  app_.ExitInstance();

  CEditorApp again;
  Prepare(again);
  // The assignment resets the recorder in place, so the address that Prepare has just handed to
  // the application still holds.
  shell_ = RecordingShell();
  shell_.frameOk = false;
  EXPECT_FALSE(Start(again, {}));
  EXPECT_EQ(shell_.calls.back(), "frame 20");
  again.ExitInstance();
}

TEST_F(InitInstance, ModesThatEndAtOnce) {
  // False means that the program has nothing to go on running for. A mode that did its work
  // returns it just as a failed start does.
  EXPECT_FALSE(Start(app_, {"-rmextractor", "-pid", "0"}));
  EXPECT_EQ(shell_.calls, (std::vector<std::string>{"wait"}));
  EXPECT_TRUE(packages_.reads.empty());  // no clean-up in this mode
}

TEST_F(InitInstance, NormalStartCleansUpPackageCopiesOnly) {
  const std::string name = program_.substr(program_.find_last_of('/') + 1);
  for (const std::string& f : {"a~" + name, name + "~1", "b~" + name, std::string("notes~x"), name + ".txt"})
    qeTest::WriteFile(tmp_ / ("bin/" + f), "x");
  // A file goes only when both tests hold: its name is the program's with a prefix ending in ~ or
  // a suffix starting with ~, and it reads as a package. The b~ file fails the second test and
  // notes~x the first.
  packages_.packages["a~" + name] = {"doc.qed"};
  packages_.packages[name + "~1"] = {"doc.qed"};
  packages_.packages["notes~x"] = {"doc.qed"};
  EXPECT_TRUE(Start(app_, {}));
  EXPECT_FALSE(plat::PathExists(tmp_ / ("bin/a~" + name)));
  EXPECT_FALSE(plat::PathExists(tmp_ / ("bin/" + name + "~1")));
  EXPECT_TRUE(plat::PathExists(tmp_ / ("bin/b~" + name)));  // not a package
  EXPECT_TRUE(plat::PathExists(tmp_ / "bin/notes~x"));       // not a copy name
  EXPECT_TRUE(plat::PathExists(tmp_ / ("bin/" + name + ".txt")));
  app_.ExitInstance();
}

TEST_F(InitInstance, ExtractModeWritesTheDocumentAndRemovesItsFolder) {
  const std::string name = program_.substr(program_.find_last_of('/') + 1);
  packages_.packages[name] = {"readme.txt", "board.QED", "other.qed"};
  const std::string target = tmp_ / "out.qed";
  qeTest::WriteFile(target, "stale");
  EXPECT_FALSE(Start(app_, {"-extractqed", target}));
  // Index 1 is board.QED: readme.txt is passed over, the extension matches in capitals, and the
  // later other.qed is not taken as well.
  EXPECT_EQ(packages_.extracted, std::vector<int>{1});
  std::string bytes;
  EXPECT_TRUE(plat::ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "document");
  EXPECT_TRUE(plat::ListFolder(tmp_ / "norvane/share").empty());
}

// The document is written without the wait for the next second that a
// run making its work folder beside older ones otherwise takes: that idle
// wait was most of the extraction's time.
TEST_F(InitInstance, ExtractModeWritesWithoutWaitingForTheNextSecond) {
  const std::string name = program_.substr(program_.find_last_of('/') + 1);
  packages_.packages[name] = {"board.qed"};
  // This user's own work base, with the "share" folder of earlier runs.
  ASSERT_EQ(::mkdir((tmp_ / "norvane").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((tmp_ / "norvane/share").c_str(), 0700), 0);
  const int64_t before = clock_.UnixTimeMs();
  EXPECT_FALSE(Start(app_, {"-extractqed", tmp_ / "out.qed"}));
  // The virtual clock has not moved, so the extraction made no wait at all.
  EXPECT_EQ(clock_.UnixTimeMs(), before);
  EXPECT_TRUE(plat::PathExists(tmp_ / "out.qed"));
  EXPECT_TRUE(plat::ListFolder(tmp_ / "norvane/share").empty());

  // A run that makes its work folder for itself owes the wait to the run it
  // starts next, not to its own start.
  CEditorApp app;
  Prepare(app);
  qeString folder;
  app.CreateWorkFolder(folder);
  EXPECT_EQ(clock_.UnixTimeMs(), before);
  app.SettleBeforeStartingRun();
  EXPECT_GT(clock_.UnixTimeMs(), before);
}

TEST_F(InitInstance, ExtractModeRefusesEntryNamesWithFolders) {
  const std::string name = program_.substr(program_.find_last_of('/') + 1);
  // The entry has the right extension, but its name leads out of the work folder. It has to be
  // refused before ExtractEntry is called, which the empty list below shows.
  packages_.packages[name] = {"../../escape.qed"};
  EXPECT_FALSE(Start(app_, {"-extractqed", tmp_ / "out.qed"}));
  EXPECT_TRUE(packages_.extracted.empty());
  EXPECT_FALSE(plat::PathExists(tmp_ / "out.qed"));
}

TEST_F(InitInstance, ExtractModeWithoutPackageLeavesNoFile) {
  const std::string target = tmp_ / "out.qed";
  qeTest::WriteFile(target, "stale");
  EXPECT_FALSE(Start(app_, {"-extractqed", target}));
  // The old target must be gone even though nothing replaces it; otherwise the caller would take
  // the stale file for the result.
  EXPECT_FALSE(plat::PathExists(target));
  EXPECT_TRUE(packages_.extracted.empty());
}

}  // namespace
