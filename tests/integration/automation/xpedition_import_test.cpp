// An Xpedition ".pcb" design opened end to end: the registered reader, the
// route and the Xpedition wrapper over a fake Xpedition whose exporter
// script writes the ".qea" file into the folder named from the script's
// time, as the real script does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/qea/qea_support.h"
#include "foundation/qeFileINI.h"
#include "foundation/qeTime.h"
#include "formats/qea/qeXpeditionRoute.h"
#include "integration/automation/qeXpeditionAutomation.h"
#include "platform/resources.h"
#include "tests/integration/automation/fake_servers.h"
#include "view/qeDesignReaders.h"

using namespace qeLibrary;
using qeTest::FakeHost;
using qeTest::FakeXpedition;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The year takes four digits and the other parts two each with leading zeros, so 2019-07-01
// 09:05:03 gives 20190701090503. An underscore and the design name follow, and blanks and dots in
// the name stay as they are.
TEST(XpeditionStampFolder, FromTheScriptTimeAndTheDesignName) {
  const struct {
    int y, mo, d, h, mi, s;
    const char* base;
    const char* folder;
  } cases[] = {
      {2019, 7, 1, 9, 5, 3, "board", "20190701090503_board"},
      {2026, 12, 31, 23, 59, 59, "My Board.v2", "20261231235959_My Board.v2"},
  };
  for (const auto& c : cases) {
    qeTime t;
    t.year = c.y;
    t.month = c.mo;
    t.day = c.d;
    t.hour = c.h;
    t.minute = c.mi;
    t.second = c.s;
    EXPECT_EQ(std::string(qeXpeditionStampFolder(t, c.base)), c.folder);
  }
}

// Each test has its own temporary folder (TMPDIR), the exporter script as a
// resource and the Xpedition reader registered over the automation server.
class XpeditionImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The system's temporary folder is asked for before TMPDIR is changed below; TearDown puts the
    // variable back, so the folders of successive tests do not nest.
    tmp_ = fs::temp_directory_path() / ("qe_xpcb_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(tmp_);
    fs::create_directories(tmp_ / "designs");
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    // The value is copied because setenv may invalidate the pointer that getenv returned. hadTmp_
    // keeps an unset variable apart from an empty one.
    if (hadTmp_) oldTmp_ = old;
    setenv("TMPDIR", tmp_.c_str(), 1);
    plat::RegisterResource(QE_XPEDITION_SCRIPT_ID, "File", "' exporter script\r\n");
    design_ = (tmp_ / "designs" / "board.pcb").string();
    // The design holds nothing but headings, so the board content that the tests find must have
    // come from the ".qea" file.
    std::ofstream(design_) << "HEADER\r\nSECTION Planes\r\nSECTION DesignData\r\nSECTION Integration\r\n";
    qeRegisterXpeditionReader();
  }
  void TearDown() override {
    // Registering a null reader takes the entry away again, so later tests in this process do not
    // find it.
    qeRegisterDesignReader(0x30000, nullptr);
    plat::UnregisterResource(QE_XPEDITION_SCRIPT_ID, "File");
    if (hadTmp_) setenv("TMPDIR", oldTmp_.c_str(), 1); else unsetenv("TMPDIR");
    fs::remove_all(tmp_);
  }

  // What the exporter script does when Xpedition runs it: the stamp from its
  // own modification time, the ".qea" into that folder; for a started
  // Xpedition the design comes from the handle file.
  void ScriptRunsIn(FakeXpedition& x, int32_t window) {
    // The handler runs later, while the design is being parsed, so it keeps `window` by value and
    // reaches the fixture through `this`. A failed assertion inside ends only the handler; no
    // ".qea" is then written and the import fails.
    x.onCommand = [this, window](const std::string& command) {
      commands_.push_back(command);
      ASSERT_EQ(command.rfind("run \"", 0), 0u);
      // The command is run "path": five characters stand before the path and one quote after it.
      // For run "/t/s", ten characters long, substr(5, 4) gives /t/s.
      const fs::path script = command.substr(5, command.size() - 6);
      ASSERT_TRUE(fs::exists(script));
      qeString key;
      key.Format("%d", static_cast<int>(window));
      iniDesign_ = static_cast<const char*>(
          qeGetProfileString((script.parent_path() / "xpcb2qea.ini").c_str(), "Layout", key, "<none>"));
      qeTime t;
      // The script file's modification time is the only thing both sides share. The route has to
      // derive the same folder name from it, or it would look for the ".qea" in the wrong place.
      qeFile(script.c_str()).GetModifiedTime(&t);
      const fs::path folder = script.parent_path() / static_cast<const char*>(qeXpeditionStampFolder(t, "board"));
      fs::create_directories(folder);
      fs::copy_file(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea", folder / "board.qea");
    };
  }

  // Opens the design through the registered reader; false when it raised.
  bool Open(qeTest::Board& board) {
    // `input` keeps the address of this object, so it is declared before the reader and outlives
    // it.
    const qeFile file(design_.c_str());
    stReaderInput input;
    input.file = &file;
    std::unique_ptr<qePcbParser> reader = qeCreateDesignReader(0x30000, input);
    if (reader == nullptr) return false;
    try {
      reader->Parse(&board.board);
    } catch (uint32_t) {
      return false;
    }
    reader.reset();  // the post-read steps
    return true;
  }
  // A missing folder counts as empty. The path lies under TMPDIR, which SetUp has pointed at the
  // test's own folder.
  bool ImportFolderEmpty() const {
    const fs::path import = tmp_ / "Norvane" / "import";
    return !fs::exists(import) || fs::is_empty(import);
  }

  fs::path tmp_;
  std::string design_;
  bool hadTmp_ = false;
  std::string oldTmp_;
  // Grows over the runs of one test and is shared by the fakes; a test that opens the design
  // repeatedly looks at the last entry.
  Lines commands_;
  std::string iniDesign_;
};

// Both running instances hold a "board.pcb", in different folders, so the file name alone must not
// decide. The holder reports its path in capitals, and the comparison has to ignore case to find
// it.
TEST_F(XpeditionImport, RunningInstanceHoldingTheDesignIsUsed) {
  FakeHost host;
  plat::ScopedAutomationHost scope(&host);
  FakeXpedition other(host, "o", "/elsewhere/board.pcb");
  std::string upper = design_;
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  FakeXpedition holder(host, "h", upper);
  ScriptRunsIn(other, 4242);
  ScriptRunsIn(holder, 4242);
  host.AddRunning(other.Entry());
  host.AddRunning(holder.Entry());
  // The program is known but has no factory, so a start in place of using the running instance
  // would not yield a working application.
  host.Register(qeXpedition::kProgId, nullptr);

  qeTest::Board board;
  ASSERT_TRUE(Open(board));
  EXPECT_GT(board.board.GetChildren().GetCount(), 0);
  ASSERT_EQ(commands_.size(), 1u);
  // A running instance already has the design open, so no entry is written for its window.
  EXPECT_EQ(iniDesign_, "<none>");
  EXPECT_EQ(host.started(), 0);
  // The list ends with the script's run: the closing call 7 that a started instance gets is
  // absent, so the user's own session stays open.
  EXPECT_EQ(host.TranscriptOf("h"), (Lines{"happ.call 13()", "happ.get 2()", "happ.get 40()", "hdoc.get 2()",
                                          "happ.get 12()", "hgui.call 27(text:\"" + commands_[0] + "\")"}));
  EXPECT_TRUE(ImportFolderEmpty());
  EXPECT_TRUE(host.ReferenceFaults().empty()) << host.ReferenceFaults().front();
}

TEST_F(XpeditionImport, StartedInstanceIsQuitAndItsProcessEnded) {
  // A process that has ended is seen at the first query and is left alone. One that stays active
  // is asked QE_XPEDITION_QUIT_POLLS times and then terminated once.
  const struct {
    bool exits;
    int queries;
    size_t terminated;
  } cases[] = {{true, 1, 0u}, {false, QE_XPEDITION_QUIT_POLLS, 1u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exits);
    FakeHost host;
    plat::ScopedAutomationHost scope(&host);
    // 5150 is the window number the script looks up in the handle file; the process id 777 is
    // given separately at registration.
    FakeXpedition started(host, "", "", 5150);
    started.app->PropObject(2, nullptr);  // a new instance holds no design
    ScriptRunsIn(started, 5150);
    host.Register(qeXpedition::kProgId, [&] { return started.app; }, 777);
    host.SetExitCode(777, c.exits ? 0u : QE_STILL_ACTIVE);

    qeTest::Board board;
    ASSERT_TRUE(Open(board));
    EXPECT_GT(board.board.GetChildren().GetCount(), 0);
    EXPECT_EQ(iniDesign_, design_);  // under the started instance's window
    EXPECT_EQ(host.started(), 1);
    EXPECT_EQ(host.exitQueries(), c.queries);
    EXPECT_EQ(host.terminated().size(), c.terminated);
    // An assertion rather than an expectation, because back() on an empty list is undefined.
    ASSERT_FALSE(commands_.empty());
    // Call 7 is the last one, after the script has run; what follows works on the process and
    // leaves no line here.
    EXPECT_EQ(host.transcript(), (Lines{"app.put 5(bool:false)", "app.call 13()", "app.get 12()",
                                        "gui.put 12(bool:true)", "app.call 13()", "app.get 12()", "gui.get 23()",
                                        "app.get 12()", "gui.call 27(text:\"" + commands_.back() + "\")",
                                        "app.call 7()"}));
    EXPECT_TRUE(ImportFolderEmpty());
    EXPECT_TRUE(host.ReferenceFaults().empty()) << host.ReferenceFaults().front();
  }
}

TEST_F(XpeditionImport, NotInstalledOrFailingRunRaises) {
  {
    FakeHost host;  // nothing registered, as in the program
    plat::ScopedAutomationHost scope(&host);
    qeTest::Board board;
    EXPECT_FALSE(Open(board));
  }
  {
    FakeHost host;
    plat::ScopedAutomationHost scope(&host);
    // No script handler is set and the script call is made to fail below, so there is no ".qea" to
    // read.
    FakeXpedition started(host, "", "", 5150);
    host.Register(qeXpedition::kProgId, [&] { return started.app; });
    host.FailCallWhere([](const std::string& line) { return line.rfind("gui.call 27", 0) == 0; });
    qeTest::Board board;
    EXPECT_FALSE(Open(board));  // no exchange file
    // The started instance is still told to quit after the failed call; otherwise it would stay
    // behind invisibly.
    EXPECT_EQ(host.transcript().back(), "app.call 7()");
    // The script and the files beside it are cleared away on the failing road too.
    EXPECT_TRUE(ImportFolderEmpty());
    EXPECT_TRUE(host.ReferenceFaults().empty()) << host.ReferenceFaults().front();
  }
}

}  // namespace
