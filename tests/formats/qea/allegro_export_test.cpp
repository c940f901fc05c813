// The Allegro export: the batch line, the Allegro script, the carried
// resources written byte for byte, the progress messages, failures, and the
// Tcl progress window run under a virtual X server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/qea/qePcbWriterBRD.h"
#include "platform/process.h"
#include "qea_support.h"
#include "qea_writer_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

// The process id keeps parallel test runs apart. The folder is emptied on each call, so a second
// call with the same name wipes what the first one left, and no old batch file can pass for a new
// one.
fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("norvane_allegro_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Sets or clears an environment variable for one test and puts it back.
class EnvVar {
 public:
  // A null value unsets the variable. The old value is copied because the pointer from getenv may
  // go stale once setenv changes the environment.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // had_ separates a variable that was unset from one that was set to an empty string, so the
  // first is removed again and not left behind as empty.
  ~EnvVar() {
    if (had_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// What one export left on disk, plus the target's path as it stands after the export, which
// differs from the path passed in.
struct Exported {
  bool ok = false;
  std::string batch, script, qea, path;
};

// Builds a new board and writer for each call, so the progress count starts over. The batch file
// is read from the target folder itself, the script and exchange file from its qed2pcb subfolder.
Exported ExportTo(const fs::path& folder, const char* baseName, const char* settings = nullptr) {
  qeTest::Board b;
  qeTest::ReadInto(b, qeTest::DataPath("board.qea"));
  qePcbWriterBRD writer(&b.board);
  if (settings != nullptr) writer.strSettingsFile = settings;
  qeFile target((folder / (std::string(baseName) + ".brd")).string().c_str());
  Exported e;
  e.ok = writer.Export(&target);
  e.batch = qeTest::ReadWhole((folder / "qed2pcb.bat").string());
  e.script = qeTest::ReadWhole((folder / "qed2pcb" / "qed2pcb.scr").string());
  e.qea = qeTest::ReadWhole((folder / "qed2pcb" / "qed2pcb.qea").string());
  e.path = static_cast<const char*>(target.GetPath());
  return e;
}

TEST(AllegroExport, BatchLines) {
  // The table below keeps the pointer from cds.c_str(), so this path must outlive the loop.
  const fs::path cds = Scratch("cds");
  // Only the second candidate holds the program.
  fs::create_directories(cds / "tools" / "pcb" / "bin");
  // An empty file is enough to be found as the program. The temporary stream closes at the end of
  // the statement, so the file exists before any export runs.
  std::ofstream(cds / "tools" / "pcb" / "bin" / "allegro.exe") << "";
  std::string windowsCds = cds.string();
  // CDSROOT is set with forward slashes, but the batch line is expected with backslashes.
  for (char& c : windowsCds)
    if (c == '/') c = '\\';
  // In the base name an inner dot becomes an underscore, brackets are dropped, a percent sign is
  // doubled and a quote becomes an underscore: my.board(v2) gives my_boardv2.
  const struct {
    const char* name;
    const char* cdsRoot;
    const char* base;
    std::string expected;
  } cases[] = {
      {"CDSROOT's second candidate", cds.c_str(), "board",
       windowsCds + "\\tools\\pcb\\bin\\allegro.exe -s qed2pcb/qed2pcb.scr \"board.brd\"\r\n"},
      {"no variable", nullptr, "board", "allegro.exe -s qed2pcb/qed2pcb.scr \"board.brd\"\r\n"},
      {"brackets and dots", nullptr, "my.board(v2)", "allegro.exe -s qed2pcb/qed2pcb.scr \"my_boardv2.brd\"\r\n"},
      {"cmd specials in the name", nullptr, "50%off\"x", "allegro.exe -s qed2pcb/qed2pcb.scr \"50%%off_x.brd\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SIGRITY_EDA_DIR is cleared too, so the settings of the machine cannot change the program
    // path. Both variables are put back at the end of each pass.
    EnvVar root("CDSROOT", c.cdsRoot), sigrity("SIGRITY_EDA_DIR", nullptr);
    const Exported e = ExportTo(Scratch("out"), c.base);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.batch, c.expected);
  }
}

TEST(AllegroExport, ProgramPathIsQuotedForCmd) {
  // A space, an ampersand or brackets put the whole path in quotes. A percent sign is doubled
  // instead and needs no quotes by itself.
  const struct {
    const char* path;
    const char* command;
  } cases[] = {
      {"C:\\Cadence\\tools\\bin\\allegro.exe", "C:\\Cadence\\tools\\bin\\allegro.exe"},
      {"C:\\Program Files\\Cadence\\allegro.exe", "\"C:\\Program Files\\Cadence\\allegro.exe\""},
      {"C:\\R&D\\allegro.exe", "\"C:\\R&D\\allegro.exe\""},
      {"C:\\100%\\allegro.exe", "C:\\100%%\\allegro.exe"},
      {"C:\\a(b)\\allegro.exe", "\"C:\\a(b)\\allegro.exe\""},
  };
  for (const auto& c : cases) {
    qeString command;
    qePcbWriterBRD::QuoteBatchCommand(c.path, command);
    EXPECT_STREQ(command, c.command) << c.path;
  }
}

TEST(AllegroExport, ScriptResourcesAndExchangeFile) {
  EnvVar root("CDSROOT", nullptr), sigrity("SIGRITY_EDA_DIR", nullptr);
  const fs::path out = Scratch("files");
  // The capture has to exist before the export, as the progress messages are sent while it runs.
  qeTest::MsgCapture capture;
  const Exported e = ExportTo(out, "board");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.script,
            "skill load(\"qed2pcb/qed2pcb.eil\", \"vuskoBLW\")\r\nskill qeEditor_Translate2Allegro()\r\ngeneraledit\r\n");
  for (const char* name : {"qed2pcb.eil", "qed2pcb.tcl"})
    EXPECT_EQ(qeTest::ReadWhole((out / "qed2pcb" / name).string()),
              qeTest::ReadWhole(std::string(NORVANE_SOURCE_DIR) + "/resources/" + name))
        << name;
  // The export points the caller's file at the exchange file, so the path no longer names
  // board.brd.
  EXPECT_EQ(e.path, (out / "qed2pcb" / "qed2pcb.qea").string());
  std::vector<std::string> lines;
  ASSERT_TRUE(qeTest::SplitCrLf(e.qea, lines));
  EXPECT_EQ(lines.back(), "END\tLAYOUT");
  // Five progress messages, in order; the password is never logged.
  std::vector<std::string> progress;
  // The password check covers each captured report, not just the progress lines.
  for (const auto& r : capture.reports()) {
    if (r.message.find("Exporting... (") != std::string::npos) progress.push_back(r.message);
    EXPECT_EQ(r.message.find("vuskoBLW"), std::string::npos) << r.message;
  }
  ASSERT_EQ(progress.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(progress[i].find("(" + std::to_string(i + 1) + "/5)"), std::string::npos) << progress[i];
}

// The count belongs to the writer and is not reset, while the total stays 5. The first export uses
// up 1 to 5, so the second reports 6 to 10. The capture starts between the two and sees the second
// one only.
TEST(AllegroExport, ASecondExportWithTheSameWriterCountsOn) {
  EnvVar root("CDSROOT", nullptr), sigrity("SIGRITY_EDA_DIR", nullptr);
  qeTest::Board b;
  qeTest::ReadInto(b, qeTest::DataPath("board.qea"));
  qePcbWriterBRD writer(&b.board);
  qeFile first((Scratch("first") / "board.brd").string().c_str());
  ASSERT_TRUE(writer.Export(&first));
  qeTest::MsgCapture capture;
  qeFile second((Scratch("second") / "board.brd").string().c_str());
  ASSERT_TRUE(writer.Export(&second));
  EXPECT_TRUE(capture.Contains("(6/5)"));
  EXPECT_TRUE(capture.Contains("(10/5)"));
}

TEST(AllegroExport, PasswordComesFromTheSettingsFile) {
  EnvVar root("CDSROOT", nullptr), sigrity("SIGRITY_EDA_DIR", nullptr);
  const fs::path out = Scratch("settings");
  const std::string ini = (out / "norvane.ini").string();
  // The password holds a quote, which must come out with a backslash before it, or it would end
  // the string in the script early.
  std::ofstream(ini) << "[Allegro]\nSkillPassword=ab\"cd\n";
  const Exported e = ExportTo(out, "board", ini.c_str());
  EXPECT_EQ(e.script.substr(0, e.script.find("\r\n")), "skill load(\"qed2pcb/qed2pcb.eil\", \"ab\\\"cd\")");
}

TEST(AllegroExport, FailuresAreReported) {
  qeTest::MsgCapture capture;
  qePcbWriterBRD none(nullptr);
  qeFile target("/nowhere/board.brd");
  EXPECT_FALSE(none.Export(&target));
  qeTest::Board b;
  qeTest::ReadInto(b, qeTest::DataPath("board.qea"));
  qePcbWriterBRD writer(&b.board);
  EXPECT_FALSE(writer.Export(nullptr));
  // A folder that cannot be made: its parent is a file.
  const fs::path out = Scratch("blocked");
  // A folder below a regular file cannot be made even by root, so this case does not depend on the
  // user running the test.
  std::ofstream(out / "file") << "x";
  qeFile blocked((out / "file" / "board.brd").string().c_str());
  // Drops the reports of the two earlier failures, so the message found below must come from this
  // export.
  capture.Clear();
  EXPECT_FALSE(writer.Export(&blocked));
  EXPECT_TRUE(capture.Contains("not accessible"));
}

// The progress window under Xvfb: a progress file whose lines hold Tcl
// syntax and a third line that is no number is shown as text and raises
// nothing; once the file is gone the window closes itself.
TEST(AllegroExport, ProgressWindowShowsTextAndClosesWhenTheFileGoes) {
  if (!fs::exists("/usr/bin/xvfb-run") || !fs::exists("/usr/bin/wish8.6")) GTEST_SKIP() << "needs xvfb and tk8.6";
  const fs::path dir = Scratch("tcl");
  // The driver gets this path as its argument and writes the progress file beside it, under the
  // same name with a tilde added.
  const std::string window = (dir / "qed2pcb.tcl").string();
  fs::copy_file(std::string(NORVANE_SOURCE_DIR) + "/resources/qed2pcb.tcl", window);
  const std::string driver = (dir / "driver.tcl").string();
  // Each failure has its own exit code: 3 for a window still open, 4 for a background error, 5 for
  // a failed load, 6 for a wrong display, and 7 to 9 if text from the progress file was run as a
  // command. The bar must stay at 0 for the bad third line, then reach 140 for 50.
  std::ofstream(driver) << R"TCL(
set window [lindex $argv 0]
set f [open "$window~" w]
puts -nonewline $f "Title \[exit 7\]\r\n\$step \[exit 8\]\r\n12abc \[exit 9\]\r\n"
close $f
proc bgerror {message} { puts stderr "background error: $message"; exit 4 }
if {[catch {source $window} message]} { puts stderr $message; exit 5 }
if {[.title cget -text] ne {Title [exit 7]}} { puts stderr "title: [.title cget -text]"; exit 6 }
if {[.step cget -text] ne {$step [exit 8]}} { puts stderr "step: [.step cget -text]"; exit 6 }
if {[lindex [.bar coords done] 2] != 0} { puts stderr "bar moved"; exit 6 }
set f [open "$window~" w]
puts -nonewline $f "Title\nStep\n50\n"
close $f
after 200 {
  if {[lindex [.bar coords done] 2] != 140} { puts stderr "bar: [.bar coords done]"; exit 6 }
  file delete "$window~"
}
after 20000 { puts stderr "still open"; exit 3 }
)TCL";
  plat::Process wish;
  // The -a option lets xvfb-run pick a free display number, so runs side by side do not collide.
  ASSERT_TRUE(wish.Start("/usr/bin/xvfb-run", {"-a", "/usr/bin/wish8.6", driver, window}));
  // The wait is longer than the driver's own limit of 20 seconds, so a window that hangs is
  // reported by exit code 3 first.
  ASSERT_EQ(wish.Wait(60000), plat::WaitResult::Exited);
  EXPECT_EQ(wish.ExitCode(), 0);
}

}  // namespace
