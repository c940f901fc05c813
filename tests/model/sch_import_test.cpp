/*
 * Checks how outside schematics are brought in: finding a Zuken EDIF writer from a program path,
 * constructing the parser, driving OrCAD Capture's export and telling 32-bit programs from others.
 * The path and program checks use real files in a temporary folder. The Capture tests run against
 * a fixture that stands in for the program: MakeWindows creates its windows, then the driver
 * connects, sends the export command and reads the output path from the dialog. The fixture keeps
 * the commands, the config path and the dialog closings it sees, and the tests compare these with
 * the files left on disk.
 */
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
#include "fake_capture.h"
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

// Creates the missing parent folders first, so a test can name a deep path in one call. An
// existing file is overwritten.
void Touch(const std::string& path, const std::string& text = "x") {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

// Binary mode keeps "\r\n" as it was written, which the config comparison depends on. A file that
// can't be opened gives an empty string.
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
  // The program sits in folder e; going up five folders through d, c, b and a reaches the
  // installation folder, which is the expected answer.
  const std::string program = install + "/a/b/c/d/e/cr8000.exe";
  Touch(program);
  EXPECT_EQ(std::string(qeFindZukenEdifWriter(qeString(program.c_str())).GetText()), install);
  // Windows-style separators in the program path work the same.
  std::string back = program;
  for (char& c : back)
    if (c == '/') c = '\\';
  // The leading slash is put back so the path stays absolute; the other separators remain
  // backslashes.
  back[0] = '/';
  EXPECT_EQ(std::string(qeFindZukenEdifWriter(qeString(back.c_str())).GetText()), install);
}

TEST(ZukenEdifWriter, SecondWriterAndFoldersElsewhereNeverCount) {
  qeTest::TempDir dir;
  // A design-force installation holds only zds2edif.exe.
  Touch(dir / "df/zds/bin/Win32/zds2edif.exe");
  Touch(dir / "df/bin/df.exe");
  // One folder up from df/bin is enough here. The result is the installation folder, not the path
  // of the writer.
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
  // The value is copied before setenv, which may invalidate the pointer from getenv. Afterwards
  // old is only tested for null, to choose between restoring and unsetting.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", dir.path().c_str(), 1);
  {
    qeSchParser parser(qeString("/designs/top.dsn"));
    EXPECT_EQ(std::string(parser.m_fileInput.GetPath().GetText()), "/designs/top.dsn");
    EXPECT_FALSE(parser.m_bDebug);
    EXPECT_EQ(parser.m_pMgrLib, nullptr);
    EXPECT_EQ(parser.m_reader.m_nDesignKind, 0x60001u);
  }
  // The folder's presence under the temporary directory turns the debug flag on. A new parser is
  // built for the check because the flag is read during construction.
  fs::create_directories(dir / "Norvane/debug/_xmember");
  EXPECT_TRUE(qeSchParser(qeString("a")).m_bDebug);
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

// ---- Capture driver against a fake Capture

using FakeCapture = qeTest::FakeCapture;

TEST_F(FakeCapture, ExportWritesTheConfigAndGivesTheDesignName) {
  proposed_ = output_;
  // The planted old texts make it visible that both files were replaced and not just found in
  // place.
  Touch(output_, "old");
  Touch(importDir_ + "/cap2edi.log", "old");
  // The design name is the text in the title's brackets, without the "(Read Only)" suffix.
  MakeWindows("OrCAD Capture - [/work/designs/board.opj (Read Only)]");
  qeSchTransUtilCapture driver(&capture_, qeSchTransUtilCapture::kOption32On64);
  qeString name;
  ASSERT_TRUE(driver.ExportDesign(name));
  EXPECT_EQ(std::string(name.GetText()), "/work/designs/board.opj");
  EXPECT_EQ(commands_, std::vector<uintptr_t>{QE_CAPTURE_EXPORT_CMD});
  // The option only supplies a first guess; once the driver has connected, what it learned from
  // the program replaces it.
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
  // This path begins with the import folder's text but leads out of it through "..", so comparing
  // prefixes alone would delete the file.
  const std::string escape = importDir_ + "/../precious.txt";
  Touch(escape, "keep");
  MakeWindows("OrCAD Capture - [/work/designs/board.opj]");
  qeSchTransUtilCapture driver(&capture_, qeSchTransUtilCapture::kOption32On64);
  qeString path;
  ASSERT_NE(driver.Connect(), -1);
  ASSERT_NE(driver.OpenExportDialog(), 0u);
  ASSERT_TRUE(driver.ReadOutputPath(path));
  EXPECT_EQ(Slurp(proposed_), "keep");
  plat::SetWindowTitle(edit1_, escape);
  ASSERT_TRUE(driver.ReadOutputPath(path));
  EXPECT_EQ(Slurp(escape), "keep");
  // An existing config keeps its contents, but its path must still be entered in the dialog's
  // second edit field.
  driver.SetConfigPath(driver.m_strText);
  EXPECT_EQ(Slurp(cfg), "mine");
  EXPECT_EQ(plat::GetWindowTitle(edit2_), cfg);
}

TEST_F(FakeCapture, ThirtyTwoBitCaptureUsesItsOwnCommand) {
  expectedCommand_ = QE_CAPTURE_EXPORT_CMD_32ON64;
  MakeWindows("OrCAD Capture - [/d/x.opj]");
  // Before Connect has asked the program, option 1 takes Capture for a
  // 32-bit program; without it the driver sends the 64-bit command.
  qeSchTransUtilCapture driver(&capture_, qeSchTransUtilCapture::kOption32On64);
  EXPECT_NE(driver.OpenExportDialog(), 0u);
  EXPECT_EQ(commands_, std::vector<uintptr_t>{QE_CAPTURE_EXPORT_CMD_32ON64});
  // The first dialog is closed and the command list emptied, so that the second driver is judged
  // only by what it does itself.
  plat::DestroyWindow(dialog_);
  commands_.clear();
  qeSchTransUtilCapture plain(&capture_, 0);
  expectedCommand_ = QE_CAPTURE_EXPORT_CMD;
  EXPECT_NE(plain.OpenExportDialog(), 0u);
  EXPECT_EQ(commands_, std::vector<uintptr_t>{QE_CAPTURE_EXPORT_CMD});
  plat::DestroyWindow(dialog_);
  expectedCommand_ = QE_CAPTURE_EXPORT_CMD_32ON64;
  ASSERT_EQ(driver.Connect(), 0);
  // The 64-bit command opens nothing in a 32-bit Capture: no dialog within
  // the 100 polls.
  driver.m_b32On64 = false;
  // The flag is forced after Connect, which would otherwise set it. 100 polls taking at least 5000
  // ms means a wait of about 50 ms each, so the driver must give up only after the full time.
  const int64_t before = clock_.NowMs();
  EXPECT_EQ(driver.OpenExportDialog(), 0u);
  EXPECT_GE(clock_.NowMs() - before, 5000);
}

TEST_F(FakeCapture, EmptyOutputPathClosesTheDialog) {
  // No proposed path is set, so the export must fail and still close the dialog it opened, exactly
  // once.
  MakeWindows("OrCAD Capture - [/d/x.opj]");
  qeSchTransUtilCapture driver(&capture_, qeSchTransUtilCapture::kOption32On64);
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
    // Each row starts with no windows, so one left by the row before can't be found by mistake.
    plat::ResetWindowSystem();
    plat::SetUiThread();
    qeProcess process;
    if (c.expected == 2) {
      // A window of a process that is gone: no executable path.
      process.AttachWindow(plat::CreateWindow({"Orcad Capture", "t", 0, 0, true, {}, {}, 0x7ffffff0}));
    } else if (c.expected == 3) {
      // The second argument leaves out the project tree, so the main window is found but no design
      // is open.
      MakeWindows("OrCAD Capture", false);
      process.AttachWindow(main_);
    }
    qeSchTransUtilCapture driver(&process, qeSchTransUtilCapture::kOption32On64);
    EXPECT_EQ(driver.Connect(), c.expected) << c.name;
    // Capturing starts after the direct Connect call, so the message must come from ExportDesign,
    // which connects again and reports the failure.
    qeTest::MsgCapture msgs;
    qeString name;
    EXPECT_FALSE(driver.ExportDesign(name)) << c.name;
    EXPECT_TRUE(msgs.Contains(c.text)) << c.name;
  }
}

TEST(CaptureProgramKind, ElfClassDecides) {
  qeTest::TempDir dir;
  // The literal is split after \x7f because E is a hex digit and would be read as part of the
  // escape. The fifth byte is the ELF class: 1 for 32-bit, 2 for 64-bit.
  Touch(dir / "p32", std::string("\x7f" "ELF\x01\x01\x01", 7));
  Touch(dir / "p64", std::string("\x7f" "ELF\x02\x01\x01", 7));
  Touch(dir / "text", "hello");
  EXPECT_TRUE(qeIs32BitOn64Program(qeString((dir / "p32").c_str())));
  EXPECT_FALSE(qeIs32BitOn64Program(qeString((dir / "p64").c_str())));
  // A file without the ELF mark and a missing file both count as not 32-bit, with no error raised.
  EXPECT_FALSE(qeIs32BitOn64Program(qeString((dir / "text").c_str())));
  EXPECT_FALSE(qeIs32BitOn64Program(qeString((dir / "none").c_str())));
}

}  // namespace
}  // namespace qeLibrary
