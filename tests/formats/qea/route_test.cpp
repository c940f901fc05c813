/*
 * Checks how a load of an Xpedition design asks a running or newly started application to run an
 * exporter script, then reads the exported board. A fake server hands out fake applications and
 * processes, which imitate the script's effect on disk and note their calls in one shared journal.
 * The fixture points TMPDIR at a private folder and runs each load through a new reader. Tests
 * configure the server first, because each application copies its settings when created, and then
 * compare the thrown code, messages, journal and leftover files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeFileINI.h"
#include "foundation/qeTime.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qeXpeditionRoute.h"
#include "platform/resources.h"
#include "qea_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

// What the exporter script does inside Xpedition, as far as the route sees
// it: the export folder named from the script's time and the design's name,
// the ".qea" file, and the status file beside the script.
struct ScriptEffect {
  bool writeQea = true;
  std::string status;  // empty: no status file
};

// The call list grows across loads until a test clears it, while the two strings describe just the
// latest script run.
struct Journal {
  std::vector<std::string> calls;
  std::string iniValue;  // what the handle file held when the script ran
  std::string scriptFolder;
};

// The design path is not a constructor argument: whoever creates the object must set design_
// before RunScript, which takes the export's base name from it.
class FakeApp : public qeXpeditionApp {
 public:
  FakeApp(std::string doc, Journal* journal, ScriptEffect effect, plat::WindowHandle gui = 0)
      : doc_(std::move(doc)), journal_(journal), effect_(effect), gui_(gui) {}
  qeString GetDocumentPath() override { return qeString(doc_.c_str()); }
  // The call is noted before the script is looked for, so a run with a missing script still
  // appears in the journal but returns false and writes nothing.
  bool RunScript(const qeString& scriptPath) override {
    journal_->calls.push_back("run " + doc_);
    const fs::path script(static_cast<const char*>(scriptPath));
    const fs::path work = script.parent_path();
    journal_->scriptFolder = work.string();
    if (!fs::exists(script)) return false;
    qeString key;
    key.Format("%d", static_cast<int>(gui_));
    journal_->iniValue = static_cast<const char*>(
        qeGetProfileString((work / "xpcb2qea.ini").c_str(), "Layout", key, "<none>"));
    // The folder name depends on the script file's own modification time, not on the current time.
    // A script modified on 2024-03-05 at 07:08:09 for Board.pcb gives 20240305070809_Board.
    qeTime t;
    qeFile(script.c_str()).GetModifiedTime(&t);
    const std::string base = fs::path(design_).stem().string();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d_", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    if (effect_.writeQea) {
      fs::create_directories(work / (stamp + base));
      // copy_file throws if the target already exists, so two exports must not land in the same
      // folder under the same stamp.
      fs::copy_file(qeTest::DataPath("board.qea"), work / (stamp + base) / (base + ".qea"));
    }
    // The temporary stream closes at the end of the statement, so the status is on disk before the
    // run returns.
    if (!effect_.status.empty()) std::ofstream(work / "xpcb2qea.log") << effect_.status << "\r\n";
    return true;
  }
  plat::WindowHandle GetGuiHandle() override { return gui_; }
  void Quit() override { journal_->calls.push_back("quit"); }
  std::string design_;

 private:
  std::string doc_;
  Journal* journal_;
  ScriptEffect effect_;
  plat::WindowHandle gui_;
};

class FakeProcess : public qeXpeditionProcess {
 public:
  FakeProcess(int exitAfter, Journal* journal) : exitAfter_(exitAfter), journal_(journal) {}
  // The current query is counted before the comparison. With exitAfter_ at 3, queries one and two
  // report a live process and the third reports exit code 0.
  bool GetExitCode(uint32_t* code) override {
    ++polls;
    *code = (exitAfter_ > 0 && polls >= exitAfter_) ? 0 : QE_STILL_ACTIVE;
    return true;
  }
  // The poll count goes into the entry so that a test can check how long the caller waited before
  // ending the process.
  bool Terminate(uint32_t code) override {
    journal_->calls.push_back("terminate " + std::to_string(code) + " after " + std::to_string(polls));
    return true;
  }
  int polls = 0;

 private:
  int exitAfter_;
  Journal* journal_;
};

class FakeServer : public qeXpeditionServer {
 public:
  std::vector<std::string> runningDocs;
  bool installed = true;
  int exitAfter = 0;  // 0: the started process never ends by itself
  // When false, Start leaves the caller's process pointer untouched although it still returns an
  // application.
  bool knowsProcess = true;
  ScriptEffect effect;
  std::string design;
  Journal journal;

  std::vector<std::unique_ptr<qeXpeditionApp>> FindRunning() override {
    std::vector<std::unique_ptr<qeXpeditionApp>> apps;
    for (const auto& d : runningDocs) {
      auto app = std::make_unique<FakeApp>(d, &journal, effect);
      app->design_ = design;
      apps.push_back(std::move(app));
    }
    return apps;
  }
  // The attempt is noted even when null is returned. The new application has an empty document
  // path, which is why its journal entry reads "run " with nothing after it.
  std::unique_ptr<qeXpeditionApp> Start(bool visible, std::unique_ptr<qeXpeditionProcess>* process) override {
    journal.calls.push_back(visible ? "start visible" : "start hidden");
    if (!installed) return nullptr;
    if (knowsProcess) *process = std::make_unique<FakeProcess>(exitAfter, &journal);
    auto app = std::make_unique<FakeApp>("", &journal, effect, 4242);
    app->design_ = design;
    return app;
  }
};

// Each test gets its own temporary folder (TMPDIR) and the exporter script
// as a resource.
class XpeditionRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart. The path is worked out before TMPDIR
    // changes, so it lies in the outer temporary folder.
    tmp_ = fs::temp_directory_path() /
           ("qe_route_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(tmp_);
    fs::create_directories(tmp_);
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    if (hadTmp_) oldTmp_ = old;
    setenv("TMPDIR", tmp_.c_str(), 1);
    plat::RegisterResource(QE_XPEDITION_SCRIPT_ID, "File", "' exporter script\r\n");
    design_ = (tmp_ / "designs" / "Board.pcb").string();
    fs::create_directories(tmp_ / "designs");
    std::ofstream(design_) << "HEADER\r\nSECTION Planes\r\nx\r\nSECTION DesignData\r\nSECTION Integration\r\n";
    server_.design = design_;
  }
  void TearDown() override {
    plat::UnregisterResource(QE_XPEDITION_SCRIPT_ID, "File");
    if (hadTmp_) setenv("TMPDIR", oldTmp_.c_str(), 1); else unsetenv("TMPDIR");
    fs::remove_all(tmp_);
  }

  // Runs a load; answers the thrown code (0 when none) and the comps read.
  uint32_t Load(int* comps = nullptr, const std::string& path = "") {
    qeTest::LayerServices services;
    qePcbParserMXE reader(qeFile((path.empty() ? design_ : path).c_str()));
    reader.SetBoardServices(&services);
    reader.SetXpeditionServer(&server_);
    // Just uint32_t codes are turned into a result; any other exception reaches the test framework
    // and fails the test. After a thrown code, comps keeps its old value.
    try {
      reader.Parse(qeTest::FakeBoard());
    } catch (uint32_t code) {
      return code;
    }
    if (comps != nullptr) *comps = reader.GetRecords().comps.GetCount();
    return 0;
  }
  fs::path ImportFolder() const { return tmp_ / "Norvane" / "import"; }
  // A folder that was never created counts as empty.
  bool ImportFolderEmpty() const { return !fs::exists(ImportFolder()) || fs::is_empty(ImportFolder()); }

  fs::path tmp_;
  std::string design_;
  FakeServer server_;
  bool hadTmp_ = false;
  std::string oldTmp_;
};

}  // namespace

TEST_F(XpeditionRoute, RunningInstanceMatchedIgnoringCase) {
  std::string upper = design_;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  server_.runningDocs = {"/other/design.pcb", upper};
  int comps = 0;
  EXPECT_EQ(Load(&comps), 0u);
  EXPECT_EQ(comps, 2);
  // The unrelated document gets no call, and there is no "quit": an instance that was already
  // running is left open.
  EXPECT_EQ(server_.journal.calls, (std::vector<std::string>{"run " + upper}));
  EXPECT_EQ(server_.journal.iniValue, "<none>");  // no handle file for a running instance
  EXPECT_TRUE(ImportFolderEmpty());
}

TEST_F(XpeditionRoute, StartsWritesHandleFileQuitsAndTerminatesAfterHundredPolls) {
  int comps = 0;
  EXPECT_EQ(Load(&comps), 0u);
  EXPECT_EQ(comps, 2);
  EXPECT_EQ(server_.journal.iniValue, design_);  // key 4242, the new main window
  EXPECT_EQ(server_.journal.calls,
            (std::vector<std::string>{"start hidden", "run ", "quit", "terminate 0 after 100"}));
  EXPECT_TRUE(ImportFolderEmpty());

  // A process that ends by itself is not terminated.
  server_.journal.calls.clear();
  // The third poll sees the exit, so the journal ends with "quit" and has no terminate entry.
  server_.exitAfter = 3;
  EXPECT_EQ(Load(), 0u);
  EXPECT_EQ(server_.journal.calls, (std::vector<std::string>{"start hidden", "run ", "quit"}));

  // Without a started process nothing is ended, whatever the window handle.
  server_.journal.calls.clear();
  server_.knowsProcess = false;
  EXPECT_EQ(Load(), 0u);
  EXPECT_EQ(server_.journal.calls, (std::vector<std::string>{"start hidden", "run ", "quit"}));
}

TEST_F(XpeditionRoute, StatusCodesRaise) {
  struct Case {
    const char* status;
    const char* fragment;  // null: the load goes on
  } cases[] = {
      {"1", "Failed to write script file"},
      {"2", "Failed to open Xpedition Document"},
      {"3", "Please try again after check license"},
      {"0", nullptr},
      {"", nullptr},
      {"7", nullptr},
  };
  // The process ends at the first poll, which spares every case the full wait.
  server_.exitAfter = 1;
  for (const Case& c : cases) {
    server_.effect.status = c.status;
    // A new capture per case keeps an earlier message from satisfying a later check.
    qeTest::MsgCapture capture;
    const uint32_t code = Load();
    if (c.fragment != nullptr) {
      EXPECT_EQ(code, 0x30u) << c.status;
      EXPECT_TRUE(capture.Contains(c.fragment)) << c.status;
    } else {
      EXPECT_EQ(code, 0u) << c.status;
    }
    EXPECT_TRUE(ImportFolderEmpty()) << c.status;  // no status file outlives its load
  }
}

TEST_F(XpeditionRoute, StaleStatusFileNeverBreaksALaterRead) {
  fs::create_directories(ImportFolder());
  // Status 2 would make a load fail if it were taken as the result of the current export.
  std::ofstream(ImportFolder() / "xpcb2qea.log") << "2\r\n";
  int comps = 0;
  // A .qea path is read directly; the second load below goes through the exporter with the same
  // server.
  EXPECT_EQ(Load(&comps, qeTest::DataPath("board.qea")), 0u);
  EXPECT_EQ(comps, 2);
  server_.exitAfter = 1;
  EXPECT_EQ(Load(&comps), 0u);
}

TEST_F(XpeditionRoute, DebugMarkerKeepsTheExportFolder) {
  fs::create_directories(tmp_ / "Norvane" / "debug");
  std::ofstream(tmp_ / "Norvane" / "debug" / "_xmember").close();
  server_.exitAfter = 1;
  EXPECT_EQ(Load(), 0u);
  // Stops here on an empty path, since the directory iterator below would throw on it.
  ASSERT_FALSE(server_.journal.scriptFolder.empty());
  bool found = false;
  // The search is recursive because the .qea file sits one level down, in the stamped folder.
  for (const auto& e : fs::recursive_directory_iterator(server_.journal.scriptFolder))
    if (e.path().filename() == "Board.qea") found = true;
  EXPECT_TRUE(found);
  EXPECT_FALSE(fs::exists(fs::path(server_.journal.scriptFolder) / "xpcb2qea.vbs"));
}

TEST_F(XpeditionRoute, EachExportUsesItsOwnPrivateFolder) {
  fs::create_directories(tmp_ / "Norvane" / "debug");
  // The marker keeps the first folder alive, so its permissions can still be read after the second
  // load.
  std::ofstream(tmp_ / "Norvane" / "debug" / "_xmember").close();
  server_.exitAfter = 1;
  EXPECT_EQ(Load(), 0u);
  const std::string first = server_.journal.scriptFolder;
  EXPECT_EQ(Load(), 0u);
  EXPECT_NE(first, server_.journal.scriptFolder);
  // Masking with all leaves the nine access bits, which must equal 0700. A missing folder would
  // fail too, as its unknown permissions mask to 0777.
  EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
}

// The steps build on each other: each one undoes or keeps the settings of the step before, and the
// capture is cleared between them so that old messages cannot match.
TEST_F(XpeditionRoute, Failures) {
  qeTest::MsgCapture capture;
  // Two of the three section lines: not an Xpedition design.
  std::ofstream(design_) << "SECTION Planes\r\nSECTION Planes\r\n";
  EXPECT_EQ(Load(), 0x30u);
  EXPECT_TRUE(capture.Contains("Board.pcb is not Xpedition PCB File."));
  // The same line twice counts twice.
  std::ofstream(design_) << "SECTION Planes\r\nSECTION Planes\r\nSECTION Integration\r\n";
  server_.exitAfter = 1;
  EXPECT_EQ(Load(), 0u);

  capture.Clear();
  server_.installed = false;
  EXPECT_EQ(Load(), 0x30u);
  EXPECT_TRUE(capture.Contains("Xpedition Layout is not installed"));

  capture.Clear();
  server_.installed = true;
  // The script run itself still reports success here; the load fails because no .qea file appears.
  server_.effect.writeQea = false;
  EXPECT_EQ(Load(), 0x30u);
  EXPECT_TRUE(capture.Contains("Failed to export design data"));

  capture.Clear();
  plat::UnregisterResource(QE_XPEDITION_SCRIPT_ID, "File");
  EXPECT_EQ(Load(), 0x30u);
  EXPECT_TRUE(capture.Contains("Failed to write script file"));
  EXPECT_TRUE(ImportFolderEmpty());
}

TEST(XpeditionProcessPoll, StopsAtTheFirstEndedOrFailedQuery) {
  Journal journal;
  FakeProcess ends(5, &journal);
  // The result is the number of queries made, including the one that saw the exit.
  EXPECT_EQ(qeAwaitOrTerminate(ends), 5);
  EXPECT_TRUE(journal.calls.empty());
  // The journal can be shared because the first process left it empty.
  FakeProcess runs(0, &journal);
  EXPECT_EQ(qeAwaitOrTerminate(runs), QE_XPEDITION_QUIT_POLLS);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"terminate 0 after 100"}));
}
