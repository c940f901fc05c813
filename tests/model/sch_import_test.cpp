#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "model/qeSchParser.h"
#include "model/qeSchTransUtilCapture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"
#include "support/msg_capture.h"

namespace qeLibrary {
namespace {

namespace fs = std::filesystem;

void Touch(const std::string& path, const std::string& text = "x") {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- Zuken EDIF writer search

TEST(ZukenEdifWriter, FoundOnTheProgramsOwnPathFiveFoldersUp) {
  qeTest::TempDir dir;
  const std::string install = dir / "zuken";
  Touch(install + "/zdg/bin/win32/nbedifWrite.exe");
  const std::string program = install + "/a/b/c/d/e/cr8000.exe";
  Touch(program);
  EXPECT_EQ(std::string(qeFindZukenEdifWriter(qeString(program.c_str())).GetText()), install);
  // Windows-style separators in the program path work the same.
  std::string back = program;
  for (char& c : back)
    if (c == '/') c = '\\';
  back[0] = '/';
  EXPECT_EQ(std::string(qeFindZukenEdifWriter(qeString(back.c_str())).GetText()), install);
}

TEST(ZukenEdifWriter, SecondWriterAndFoldersElsewhereNeverCount) {
  qeTest::TempDir dir;
  // A design-force installation holds only zds2edif.exe.
  Touch(dir / "df/zds/bin/Win32/zds2edif.exe");
  Touch(dir / "df/bin/df.exe");
  EXPECT_EQ(std::string(qeFindZukenEdifWriter(qeString((dir / "df/bin/df.exe").c_str())).GetText()), dir / "df");
  // A writer in a folder beside the program's path is not its installation.
  Touch(dir / "elsewhere/zdg/bin/win32/nbedifWrite.exe");
  Touch(dir / "tool/bin/tool.exe");
  EXPECT_TRUE(qeFindZukenEdifWriter(qeString((dir / "tool/bin/tool.exe").c_str())).IsEmpty());
  // A folder named like the writer is no program.
  fs::create_directories(dir / "dirs/zdg/bin/win32/nbedifWrite.exe");
  Touch(dir / "dirs/x.exe");
  EXPECT_TRUE(qeFindZukenEdifWriter(qeString((dir / "dirs/x.exe").c_str())).IsEmpty());
  EXPECT_TRUE(qeFindZukenEdifWriter(qeString("")).IsEmpty());
}

TEST(SchParser, ConstructionKeepsThePathAndReadsTheDebugFlag) {
  qeTest::TempDir dir;
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", dir.path().c_str(), 1);
  {
    qeSchParser parser(qeString("/designs/top.dsn"));
    EXPECT_EQ(std::string(parser.m_fileInput.GetPath().GetText()), "/designs/top.dsn");
    EXPECT_FALSE(parser.m_bDebug);
    EXPECT_EQ(parser.m_pMgrLib, nullptr);
    EXPECT_EQ(parser.m_reader.m_nDesignKind, 0x60001u);
  }
  fs::create_directories(dir / "Norvane/debug/_xmember");
  EXPECT_TRUE(qeSchParser(qeString("a")).m_bDebug);
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

// ---- Capture driver against a fake Capture

// A stand-in Capture: a real process running from its own folder (so its
// executable path is real) and fake windows in the window table.
class FakeCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    if (old) savedTmp_ = old;
    setenv("TMPDIR", dir_.path().c_str(), 1);
    plat::ResetWindowSystem();
    plat::SetUiThread();
    exe_ = dir_ / "Capture/bin/capture";
    fs::create_directories(fs::path(exe_).parent_path());
    fs::copy_file("/bin/sleep", exe_);
    ASSERT_TRUE(proc_.Start(exe_, {"60"}));
    importDir_ = plat::WorkSubfolder("import");
    fs::create_directories(importDir_);
    output_ = importDir_ + "/board.edf";
  }
  void TearDown() override {
    proc_.Terminate(1000);
    plat::ResetWindowSystem();
    if (hadTmp_) setenv("TMPDIR", savedTmp_.c_str(), 1); else unsetenv("TMPDIR");
  }

  // Main window with its MDI client and project tree; the export command
  // opens the dialog whose OK button writes the EDIF file and the log.
  void MakeWindows(const std::string& title, bool withTree = true) {
    plat::WindowDesc main;
    main.className = "Orcad Capture";
    main.title = title;
    main.visible = true;
    main.processId = proc_.Id();
    main.handler = [this](plat::WindowHandle, uint32_t msg, uintptr_t wp, intptr_t) -> intptr_t {
      if (msg == QE_MSG_COMMAND) {
        commands_.push_back(wp);
        if (wp == expectedCommand_) MakeDialog();
      }
      return 0;
    };
    main_ = plat::CreateWindow(main);
    plat::WindowHandle mdi = plat::CreateWindow({"MDIClient", "", main_, 0, true, {}, {}, proc_.Id()});
    if (withTree) plat::CreateWindow({"Static", "hierarchyview", mdi, 0, true, {}, {}, proc_.Id()});
    capture_.AttachWindow(main_);
  }
  void MakeDialog() {
    plat::WindowDesc dlg{"#32770", "Export Design", 0, main_, false, {}, {}, proc_.Id()};
    dlg.handler = [this](plat::WindowHandle, uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
      if (msg == plat::kMsgClose) ++closes_;
      return 0;
    };
    dialog_ = plat::CreateWindow(dlg);
    plat::CreateWindow({"Static", "Output", dialog_, 0, true, {}, {}, proc_.Id()});
    edit1_ = plat::CreateWindow({"Edit", proposed_, dialog_, 0, true, {}, {}, proc_.Id()});
    edit2_ = plat::CreateWindow({"Edit", "", dialog_, 0, true, {}, {}, proc_.Id()});
    plat::WindowDesc ok{"Button", "OK", dialog_, 0, true, {}, {}, proc_.Id()};
    ok.handler = [this](plat::WindowHandle, uint32_t msg, uintptr_t wp, intptr_t) -> intptr_t {
      if (msg == QE_MSG_KEYUP && wp == QE_KEY_SPACE) {
        cfgSeen_ = plat::GetWindowTitle(edit2_);
        const std::string out = plat::GetWindowTitle(edit1_);
        Touch(out, "(edif board)");
        Touch(fs::path(out).parent_path().string() + "/cap2edi.log", "done");
        plat::PostWindowMessage(dialog_, plat::kMsgClose);
        plat::DestroyWindow(dialog_);
      }
      return 0;
    };
    plat::CreateWindow(ok);
  }

  qeTest::TempDir dir_;
  plat::VirtualClock clock_;
  plat::ScopedClock scoped_{&clock_};
  plat::Process proc_;
  qeProcess capture_;
  std::string exe_, importDir_, output_, savedTmp_;
  bool hadTmp_ = false;
  std::string proposed_;
  plat::WindowHandle main_ = 0, dialog_ = 0, edit1_ = 0, edit2_ = 0;
  uintptr_t expectedCommand_ = QE_CAPTURE_EXPORT_CMD;
  std::vector<uintptr_t> commands_;
  std::string cfgSeen_;
  int closes_ = 0;
};

TEST_F(FakeCapture, ExportWritesTheConfigAndGivesTheDesignName) {
  proposed_ = output_;
  Touch(output_, "old");
  Touch(importDir_ + "/cap2edi.log", "old");
  MakeWindows("OrCAD Capture - [/work/designs/board.opj (Read Only)]");
  qeSchTransUtilCapture driver(&capture_);
  qeString name;
  ASSERT_TRUE(driver.ExportDesign(name));
  EXPECT_EQ(std::string(name.GetText()), "/work/designs/board.opj");
  EXPECT_EQ(commands_, std::vector<uintptr_t>{QE_CAPTURE_EXPORT_CMD});
  EXPECT_FALSE(driver.m_b32On64);
  const std::string cfg = dir_ / "Capture/bin/cap2edi.cfg";
  EXPECT_EQ(cfgSeen_, cfg);
  EXPECT_EQ(Slurp(cfg),
            ";>------- Configuration parameters: -------<\r\n"
            ";>------Check CAP2EDIF.PDF for details ----<\r\n"
            "\r\n\r\n"
            "[OrCAD Reader]\r\n"
            "\r\n"
            "IniFilePath = \"\"\r\n"
            "MultipleLibraries = 1\r\n"
            "SuppressWarnings = 0\r\n"
            "FullLibraryNamePath = 0\r\n"
            "ConvertAll = 0\r\n"
            "UniquePins = 0\r\n"
            "PackagePinNumbersToDesignator = 0\r\n"
            "UnixPaths = 0\r\n"
            "OutputBackAnnotation = 0\r\n");
  // The old output was removed before Capture wrote the new one.
  EXPECT_EQ(Slurp(output_), "(edif board)");
  EXPECT_EQ(Slurp(importDir_ + "/cap2edi.log"), "done");
  EXPECT_FALSE(plat::IsWindow(dialog_));
}

TEST_F(FakeCapture, ExistingConfigIsLeftAndOutsideFilesAreNotDeleted) {
  const std::string cfg = dir_ / "Capture/bin/cap2edi.cfg";
  Touch(cfg, "mine");
  // Capture proposes a path outside the import folder: its old file stays.
  proposed_ = dir_ / "designs/board.edf";
  Touch(proposed_, "keep");
  const std::string escape = importDir_ + "/../precious.txt";
  Touch(escape, "keep");
  MakeWindows("OrCAD Capture - [/work/designs/board.opj]");
  qeSchTransUtilCapture driver(&capture_);
  qeString path;
  ASSERT_NE(driver.Connect(), -1);
  ASSERT_NE(driver.OpenExportDialog(), 0u);
  ASSERT_TRUE(driver.ReadOutputPath(path));
  EXPECT_EQ(Slurp(proposed_), "keep");
  plat::SetWindowTitle(edit1_, escape);
  ASSERT_TRUE(driver.ReadOutputPath(path));
  EXPECT_EQ(Slurp(escape), "keep");
  driver.SetConfigPath(driver.m_strText);
  EXPECT_EQ(Slurp(cfg), "mine");
  EXPECT_EQ(plat::GetWindowTitle(edit2_), cfg);
}

TEST_F(FakeCapture, ThirtyTwoBitCaptureUsesItsOwnCommand) {
  expectedCommand_ = QE_CAPTURE_EXPORT_CMD_32ON64;
  MakeWindows("OrCAD Capture - [/d/x.opj]");
  qeSchTransUtilCapture driver(&capture_);
  ASSERT_EQ(driver.Connect(), 0);
  driver.m_b32On64 = true;
  EXPECT_NE(driver.OpenExportDialog(), 0u);
  EXPECT_EQ(commands_, std::vector<uintptr_t>{QE_CAPTURE_EXPORT_CMD_32ON64});
  // The 64-bit command opens nothing in a 32-bit Capture: no dialog within
  // the 100 polls.
  plat::DestroyWindow(dialog_);
  driver.m_b32On64 = false;
  const int64_t before = clock_.NowMs();
  EXPECT_EQ(driver.OpenExportDialog(), 0u);
  EXPECT_GE(clock_.NowMs() - before, 5000);
}

TEST_F(FakeCapture, EmptyOutputPathClosesTheDialog) {
  MakeWindows("OrCAD Capture - [/d/x.opj]");
  qeSchTransUtilCapture driver(&capture_);
  qeString name;
  EXPECT_FALSE(driver.ExportDesign(name));
  EXPECT_EQ(closes_, 1);
}

TEST_F(FakeCapture, ConnectFailuresAreReported) {
  struct Case {
    const char* name;
    int expected;
    const char* text;
  } cases[] = {
      {"no Capture window", 1, "OrCAD is not running."},
      {"no executable path", 2, "OrCAD is not installed."},
      {"no project tree", 3, "OrCAD is not opened."},
  };
  for (const Case& c : cases) {
    plat::ResetWindowSystem();
    plat::SetUiThread();
    qeProcess process;
    if (c.expected == 2) {
      // A window of a process that is gone: no executable path.
      process.AttachWindow(plat::CreateWindow({"Orcad Capture", "t", 0, 0, true, {}, {}, 0x7ffffff0}));
    } else if (c.expected == 3) {
      MakeWindows("OrCAD Capture", false);
      process.AttachWindow(main_);
    }
    qeSchTransUtilCapture driver(&process);
    EXPECT_EQ(driver.Connect(), c.expected) << c.name;
    qeTest::MsgCapture msgs;
    qeString name;
    EXPECT_FALSE(driver.ExportDesign(name)) << c.name;
    EXPECT_TRUE(msgs.Contains(c.text)) << c.name;
  }
}

TEST(CaptureProgramKind, ElfClassDecides) {
  qeTest::TempDir dir;
  Touch(dir / "p32", std::string("\x7f" "ELF\x01\x01\x01", 7));
  Touch(dir / "p64", std::string("\x7f" "ELF\x02\x01\x01", 7));
  Touch(dir / "text", "hello");
  EXPECT_TRUE(qeIs32BitOn64Program(qeString((dir / "p32").c_str())));
  EXPECT_FALSE(qeIs32BitOn64Program(qeString((dir / "p64").c_str())));
  EXPECT_FALSE(qeIs32BitOn64Program(qeString((dir / "text").c_str())));
  EXPECT_FALSE(qeIs32BitOn64Program(qeString((dir / "none").c_str())));
}

}  // namespace
}  // namespace qeLibrary
