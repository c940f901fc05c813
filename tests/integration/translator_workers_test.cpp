// The translators' work after the dialog: the export through the writers,
// Allegro started in the output folder or the ZIP fallback, BoardStation's
// load through qed2pcb.sh with its log poll or the tar fallback, the PADS
// Layout route through the automation link or the ASCII route, and the
// archives as unzip, zipinfo, tar and Python read them.
#include <time.h>

#include <memory>
#include <thread>

#include "integration/translators/qeTranslatorRules.h"
#include "platform/process.h"
#include "translator_fixture.h"

namespace qeTest {
namespace {

// Calendar time 2020-01-02 00:00:00 UTC at virtual 0.
constexpr int64_t kUnixStart = 1577923200000;

// Puts the process in UTC so that the local time in archive names is the same on every machine.
// Setting TZ is not enough by itself: tzset makes the C library take up the new value.
class UtcZone {
 public:
  UtcZone() : tz_("TZ", &utc_) { ::tzset(); }
  ~UtcZone() { ::tzset(); }

 private:
  // Has to stay declared before tz_, which is given its address: members are initialised in the
  // order of their declaration.
  std::string utc_ = "UTC";
  ScopedEnv tz_;
};

// Runs `python3 -c code args...`; skipped by the caller without Python.
RunResult Python(const std::string& code, const std::vector<std::string>& args) {
  // Python takes what follows the code as the script's own arguments, so args[0] is sys.argv[1]
  // there.
  std::vector<std::string> argv = {"python3", "-c", code};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunTool(argv);
}

// Joins a list into one string, so that a single comparison checks the content, order and number
// of its entries. An empty list gives an empty string.
std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "\n";
  return s;
}

// ---------------------------------------------------------------- Allegro

class AllegroWork : public TranslatorTest {
 protected:
  // These three depend on their order: the clock must exist before useClock installs it, and it is
  // destroyed after useClock. Starting at kUnixStart makes archive stamps begin with 200102 as
  // long as a test advances by less than a day.
  UtcZone utc;
  plat::VirtualClock clock{0, kUnixStart};
  plat::ScopedClock useClock{&clock};
};

// Checks the search order with a shell script standing in for allegro.exe. CDSROOT wins over
// SIGRITY_EDA_DIR, and both tools/bin and tools/pcb/bin are looked in. In the last case CDSROOT is
// set but has the program in neither folder, so the search must go on to SIGRITY_EDA_DIR instead
// of giving up.
TEST_F(AllegroWork, AllegroFoundIsStartedInTheOutputFolderWithoutArguments) {
  struct Case {
    const char* cdsSub;       // where CDSROOT's allegro.exe lies (null: CDSROOT unset)
    const char* sigritySub;   // the same for SIGRITY_EDA_DIR
    const char* expected;     // the folder that must win: "cds" or "sigrity" + sub
  };
  const Case cases[] = {
      {"tools/bin", "tools/bin", "cds/tools/bin"},
      {"tools/pcb/bin", nullptr, "cds/tools/pcb/bin"},
      {nullptr, "tools/pcb/bin", "sigrity/tools/pcb/bin"},
      {"elsewhere", "tools/bin", "sigrity/tools/bin"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Each case gets its own root, so a program planted for an earlier case cannot be found by a
    // later one.
    const std::string root = tmp / ("case" + std::to_string(n++));
    const std::string log = root + "/allegro.log";
    // The script writes its working folder, argument count and own path, one per line. The log
    // path is absolute, because the working folder is one of the things under test.
    const std::string script = "#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$PWD\" \"$#\" \"$0\" > \"" + log + "\"\n";
    if (c.cdsSub != nullptr) WriteText(root + "/cds/" + c.cdsSub + "/allegro.exe", script, true);
    if (c.sigritySub != nullptr) WriteText(root + "/sigrity/" + c.sigritySub + "/allegro.exe", script, true);
    const std::string cds = root + "/cds", sigrity = root + "/sigrity";
    ScopedEnv e1("CDSROOT", c.cdsSub != nullptr ? &cds : nullptr);
    ScopedEnv e2("SIGRITY_EDA_DIR", c.sigritySub != nullptr ? &sigrity : nullptr);
    const std::string out = root + "/out";
    fs::create_directories(out);
    // A log left by an earlier run; the job must have removed it by the time the program has run.
    WriteText(out + "/qed2pcb.log", "old");
    stTranslatorJob job = Job(out + "/board.brd");
    qeRunAllegroJob(job);
    ASSERT_TRUE(job.exported);
    ASSERT_TRUE(job.started);
    ASSERT_EQ(job.started->Wait(20000), plat::WaitResult::Exited);
    // For the last case this means the out folder, then 0, then the path ending in
    // sigrity/tools/bin/allegro.exe.
    EXPECT_EQ(ReadText(log), out + "\n0\n" + root + "/" + c.expected + "/allegro.exe\n");
    EXPECT_FALSE(fs::exists(out + "/qed2pcb.log"));
    // Allegro works on the export: nothing is packed or removed.
    EXPECT_TRUE(job.archive.empty());
    for (const char* f : {"qed2pcb.bat", "qed2pcb/qed2pcb.eil", "qed2pcb/qed2pcb.qea", "qed2pcb/qed2pcb.scr",
                          "qed2pcb/qed2pcb.tcl"})
      EXPECT_TRUE(fs::exists(out + "/" + f)) << f;
    mail.Drain();
    EXPECT_EQ(Lines(mail.status), "Please wait a few seconds while invoking Allegro PCB Editor...(4/4)\n");
    EXPECT_EQ(Lines(mail.busy), "0 Ready\n");
    EXPECT_EQ(mail.done, 1);
    // The cases share one fixture, so without this the next case would also see the messages and
    // the done count of this one.
    mail.status.clear(), mail.busy.clear(), mail.done = 0;
  }
  EXPECT_TRUE(boxes.messages.empty());
}

// With both variables unset there is nothing to start, so the job must pack the export, remove the
// loose files and name the archive in one message box. The archive is then read back with
// independent tools where these are installed; the other checks run regardless.
TEST_F(AllegroWork, WithoutAllegroTheExportIsZippedBesideTheBoardWithAReadme) {
  ScopedEnv e1("CDSROOT", nullptr);
  ScopedEnv e2("SIGRITY_EDA_DIR", nullptr);
  const std::string out = tmp / "out";
  fs::create_directories(out);
  // An archive of an earlier run stays; the new one takes the time.
  WriteText(out + "/board.zip", "earlier");
  // 13:14:15 is 47655 seconds after the clock's midnight start, which gives the 131415 in the
  // expected name.
  clock.Advance(((13 * 60 + 14) * 60 + 15) * 1000);
  stTranslatorJob job = Job(out + "/board.brd");
  qeRunAllegroJob(job);
  ASSERT_TRUE(job.exported);
  const std::string archive = out + "/board_200102131415.zip";
  ASSERT_EQ(job.archive, archive);
  EXPECT_EQ(ReadText(out + "/board.zip"), "earlier");
  // The packed files are gone; the board path itself was never written.
  for (const char* f : {"qed2pcb.bat", "readme.txt", "qed2pcb"}) EXPECT_FALSE(fs::exists(out + "/" + f)) << f;
  ASSERT_EQ(boxes.messages.size(), 1u);
  EXPECT_EQ(boxes.messages[0],
            "Allegro not installed or no license existing.\nIt was created as zip file that can be generated "
            "automatically.\n" + archive);
  mail.Drain();
  EXPECT_EQ(Lines(mail.busy), "0 Ready\n");
  EXPECT_EQ(mail.done, 1);

  if (HaveTool("unzip")) {
    const RunResult test = RunTool({"unzip", "-t", archive});
    EXPECT_EQ(test.code, 0) << test.output;
    EXPECT_NE(test.output.find("No errors detected"), std::string::npos) << test.output;
    // With -1, zipinfo prints bare names, one per line, so this fixes the order of the entries and
    // the separate entry for the qed2pcb/ folder.
    const RunResult info = RunTool({"zipinfo", "-1", archive});
    EXPECT_EQ(info.output,
              "qed2pcb.bat\nreadme.txt\nqed2pcb/\nqed2pcb/qed2pcb.eil\nqed2pcb/qed2pcb.qea\nqed2pcb/qed2pcb.scr\n"
              "qed2pcb/qed2pcb.tcl\n");
    // unzip -p sends the file's bytes to the output with no messages around them, so they can be
    // compared with the reference text directly.
    const RunResult readme = RunTool({"unzip", "-p", archive, "readme.txt"});
    EXPECT_EQ(readme.output, ReadText(std::string(norvane_test_data_dir()) + "/translators/allegro_readme.txt"));
  }
  if (HaveTool("python3")) {
    // The third column is False for an empty file, so each packed file must have content. testzip
    // returns None when no entry has a bad checksum, hence the last expected line.
    const RunResult py = Python(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for i in z.infolist(): print(i.filename, i.is_dir(), i.file_size > 0 or i.is_dir())\n"
        "print(z.testzip())\n",
        {archive});
    EXPECT_EQ(py.output,
              "qed2pcb.bat False True\nreadme.txt False True\nqed2pcb/ True True\nqed2pcb/qed2pcb.eil False True\n"
              "qed2pcb/qed2pcb.qea False True\nqed2pcb/qed2pcb.scr False True\nqed2pcb/qed2pcb.tcl False True\n"
              "None\n")
        << py.output;
  }
}

// A program that could be started is planted on purpose: if nothing starts, it is because the
// export failed and not because Allegro was not found. The busy state must still be cleared and
// the end reported once, as after a successful run.
TEST_F(AllegroWork, AFailedExportPacksAndStartsNothingAndStillEndsTheWork) {
  const std::string cds = tmp / "cds";
  WriteText(cds + "/tools/bin/allegro.exe", "#!/bin/sh\n", true);
  ScopedEnv e1("CDSROOT", &cds);
  // The board's folder cannot be made: a file holds its name.
  WriteText(tmp / "blocked", "a file");
  stTranslatorJob job = Job(tmp / "blocked/board.brd");
  qeRunAllegroJob(job);
  EXPECT_FALSE(job.exported);
  EXPECT_FALSE(job.started);
  EXPECT_TRUE(job.archive.empty());
  EXPECT_TRUE(boxes.messages.empty());
  mail.Drain();
  EXPECT_TRUE(mail.status.empty());
  EXPECT_EQ(Lines(mail.busy), "0 Ready\n");
  EXPECT_EQ(mail.done, 1);
}

// ---------------------------------------------------------------- BoardStation

// Virtual time in which the stand-in librarian's load ends at `logAt`:
// when the poll's sleep reaches it, the clock waits for the stand-in (a
// real process) to have read its commands and then, unless `writeLog` is
// false, writes the load log the librarian would write.
class LibrarianClock : public plat::VirtualClock {
 public:
  LibrarianClock() : VirtualClock(0, kUnixStart) {}
  // Moves virtual time first, so the sleep that reaches logAt is also the one after which the log
  // exists. The next look at the log then finds it, and the job ends at exactly that virtual time.
  void SleepMs(int64_t ms) override {
    VirtualClock::SleepMs(ms);
    // Nothing happens while no folder is set, before logAt, or once the load has been played;
    // handled_ keeps later sleeps from writing the log again.
    if (folder.empty() || handled_ || NowMs() < logAt) return;
    handled_ = true;
    const std::string done = folder + "/qed2pcb/librarian.done";
    for (int i = 0; i < 4000 && !fs::exists(done); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (writeLog) WriteText(folder + "/qed2pcb/qed2pcb.log", "loaded\n");
  }
  // Moves the clock back by its own reading, so each case measures its end time from 0. The
  // folder, logAt and writeLog keep their values and have to be set again by the caller.
  void Reset() {
    Advance(-NowMs());
    handled_ = false;
  }
  std::string folder;
  int64_t logAt = 0;
  bool writeLog = true;

 private:
  bool handled_ = false;
};

class BoardStationWork : public TranslatorTest {
 protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // The stand-in notes its arguments and its commands, then marks that
    // it has read them (inside the design folder it was started in).
    WriteText(tmp / "bin/librarian",
              "#!/bin/sh\nprintf '%s\\n' \"$*\" > qed2pcb/librarian.args\ncat > qed2pcb/librarian.stdin\n"
              ": > qed2pcb/librarian.done\n",
              true);
    path = tmp / "bin";
    path += ":";
    path += std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
    // An empty folder is enough here: the cases that point a variable at it expect the load to be
    // started.
    home = tmp / "mgc";
    fs::create_directories(home);
  }
  UtcZone utc;
  LibrarianClock clock;
  plat::ScopedClock useClock{&clock};
  std::string path, home;
};

// Follows the job through its possible ends: the log appears, it never appears, or no home folder
// is set. A load that ends well leaves the export in place with no archive or message; the other
// ends pack it into a tar beside the folder.
TEST_F(BoardStationWork, TheLoadLogEndsTheWorkOrItsAbsenceGivesTheTar) {
  struct Case {
    const char* name;
    bool homeSet;       // MGC_HOME names an existing folder
    bool useHomeBS;     // ... through MGC_HOMEBS instead
    int64_t logAt;      // virtual ms of the load log; -1: never
    bool loaded;
    int64_t endMs;      // virtual time when the work ended
  };
  // The end times match the log times because one of the poll's sleeps ends at exactly 500 and
  // 3000 ms; a poll interval that does not divide both would shift them. Without a log the job
  // uses up all its polls, and without BoardStation it does not sleep at all.
  const Case cases[] = {
      {"log after 3 s", true, false, 3000, true, 3000},
      {"log through MGC_HOMEBS", false, true, 500, true, 500},
      {"no log", true, false, -1, false, QE_BOARDSTATION_POLLS * QE_BOARDSTATION_POLL_MS},
      {"no BoardStation", false, false, -1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock.Reset();
    const std::string base = tmp / c.name;
    const std::string folder = base + "/board";
    fs::create_directories(folder);
    clock.folder = folder;
    clock.logAt = c.logAt < 0 ? 1000 : c.logAt;
    clock.writeLog = c.logAt >= 0;
    ScopedEnv p("PATH", &path);
    ScopedEnv h1("MGC_HOME", c.homeSet ? &home : nullptr);
    ScopedEnv h2("MGC_HOMEBS", c.useHomeBS ? &home : nullptr);
    boxes.messages.clear();
    stTranslatorJob job = Job(folder);
    qeRunBoardStationJob(job);
    ASSERT_TRUE(job.exported);
    EXPECT_EQ(job.loaded, c.loaded);
    EXPECT_EQ(clock.NowMs(), c.endMs);
    // Either variable alone is enough to start the load. A start does not mean success: in the "no
    // log" case the process was started and the tar is still made.
    EXPECT_EQ(static_cast<bool>(job.started), c.homeSet || c.useHomeBS);
    if (job.started) {
      ASSERT_EQ(job.started->Wait(20000), plat::WaitResult::Exited);
    }
    if (c.loaded) {
      EXPECT_TRUE(job.archive.empty());
      EXPECT_FALSE(fs::exists(base + "/board.tar"));
      EXPECT_TRUE(boxes.messages.empty());
      // The script handed the librarian the design folder's dofile.
      EXPECT_EQ(ReadText(folder + "/qed2pcb/librarian.args"), ".\n");
      // The commands arrive on standard input: first the dofile by its full path, then the command
      // that closes the session.
      EXPECT_EQ(ReadText(folder + "/qed2pcb/librarian.stdin"),
                "$dofile(\"" + folder + "/qed2pcb/qed2pcb.dofile\");\n$$close_session(@void);\n");
    } else {
      ASSERT_EQ(job.archive, base + "/board.tar");
      ASSERT_EQ(boxes.messages.size(), 1u);
      EXPECT_EQ(boxes.messages[0],
                "BSXE not installed or no license existing.\nIt was created as tar file that can be generated "
                "automatically.\n" + job.archive);
      EXPECT_FALSE(fs::exists(folder + "/qed2pcb.sh"));
      EXPECT_FALSE(fs::exists(folder + "/readme.txt"));
      EXPECT_FALSE(fs::exists(folder + "/qed2pcb"));
    }
    mail.Drain();
    EXPECT_EQ(Lines(mail.busy), "0 Ready\n");
    EXPECT_EQ(mail.done, 1);
    mail.busy.clear(), mail.done = 0;
  }
}

// The archive is checked from outside, by tar and by Python, for its names, file modes and
// unpacked content.
TEST_F(BoardStationWork, TheTarHoldsTheFolderAsTarAndPythonReadIt) {
  ScopedEnv h1("MGC_HOME", nullptr);
  ScopedEnv h2("MGC_HOMEBS", nullptr);
  const std::string folder = tmp / "out/board";
  fs::create_directories(folder);
  WriteText(tmp / "out/board.tar", "earlier");
  // A stale script of another run is never what runs or is packed.
  WriteText(folder + "/qed2pcb.sh", "#!/bin/sh\necho stale\n", true);
  // 9:08:07 is 32887 seconds after midnight; the zeros in 090807 show that each part of the stamp
  // is padded to two digits.
  clock.Advance(((9 * 60 + 8) * 60 + 7) * 1000);
  // The trailing slash must not change the result: the archive still takes the name "board" and
  // lies beside the folder, not inside it.
  stTranslatorJob job = Job(folder + "/");
  qeRunBoardStationJob(job);
  const std::string archive = tmp / "out/board_200102090807.tar";
  ASSERT_EQ(job.archive, archive);
  EXPECT_EQ(ReadText(tmp / "out/board.tar"), "earlier");
  // Every name starts with the design folder, so unpacking makes one folder. Unlike the zip, the
  // tar has no entries for the folders themselves.
  const std::string names =
      "board/qed2pcb.sh\nboard/readme.txt\nboard/qed2pcb/qed2pcb.comps\nboard/qed2pcb/qed2pcb.dofile\n"
      "board/qed2pcb/qed2pcb.geoms_ascii\nboard/qed2pcb/qed2pcb.layers\nboard/qed2pcb/qed2pcb.nets\n"
      "board/qed2pcb/qed2pcb.tech\nboard/qed2pcb/qed2pcb.traces\n";
  const RunResult list = RunTool({"tar", "tf", archive});
  EXPECT_EQ(list.code, 0) << list.output;
  EXPECT_EQ(list.output, names);
  // The first ten characters are the mode of the first entry, qed2pcb.sh, which must be executable
  // once unpacked.
  const RunResult verbose = RunTool({"tar", "tvf", archive});
  EXPECT_EQ(verbose.output.substr(0, 10), "-rwxr-xr-x") << verbose.output;
  // Unpacked, the tree is what the readme says to run.
  const std::string unpack = tmp / "unpack";
  fs::create_directories(unpack);
  ASSERT_EQ(RunTool({"tar", "xf", archive, "-C", unpack}).code, 0);
  EXPECT_EQ(ReadText(unpack + "/board/readme.txt"),
            ReadText(std::string(norvane_test_data_dir()) + "/translators/boardstation_readme.txt"));
  EXPECT_EQ(ReadText(unpack + "/board/qed2pcb.sh").find("stale"), std::string::npos);
  if (HaveTool("python3")) {
    const RunResult py = Python(
        "import sys, tarfile\n"
        "t = tarfile.open(sys.argv[1])\n"
        "for m in t.getmembers(): print(m.name, oct(m.mode), m.isfile())\n",
        {archive});
    EXPECT_NE(py.output.find("board/qed2pcb.sh 0o755 True\n"), std::string::npos) << py.output;
    EXPECT_NE(py.output.find("board/qed2pcb/qed2pcb.traces 0o644 True\n"), std::string::npos) << py.output;
  }
}

// ---------------------------------------------------------------- PADS

// A PADS Layout stand-in: the import reads the ASCII file, Save As writes
// it as the ".pcb" design.
struct FakeLayout : qePadsLayoutLink {
  // Kept apart from the link because the job owns the link and may destroy it before the test
  // looks. The fixture holds this record, and it must outlive each FakeLayout that refers to it.
  struct Log {
    std::vector<std::string> calls;
    bool attach = true, throwOnImport = false;
  };
  explicit FakeLayout(Log& log) : log(log) {}
  bool CreateApp(bool visible) override {
    log.calls.push_back(std::string("create ") + (visible ? "visible" : "hidden"));
    return log.attach;
  }
  bool ImportAscii(const qeString& path, bool raise) override {
    // Noted before the throw, so an import that fails still shows up in the expected calls.
    log.calls.push_back(std::string("import ") + static_cast<const char*>(path) + (raise ? " raise" : ""));
    if (log.throwOnImport) throw std::runtime_error("automation failed");
    imported = ReadText(static_cast<const char*>(path));
    return !imported.empty();
  }
  bool SaveDocumentAs(const qeString& path) override {
    log.calls.push_back(std::string("save ") + static_cast<const char*>(path));
    // Writes out what the import read, so the content of the .pcb file proves that the export went
    // through the link.
    WriteText(static_cast<const char*>(path), imported);
    return true;
  }
  Log& log;
  std::string imported;
};

class PadsWork : public TranslatorTest {
 protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // Starts from the services already set and replaces a single entry, so the others stay as they
    // were.
    qeTranslatorServices s = qeGetTranslatorServices();
    // The lambda captures this and reads installed and layout when it is called, so a case can
    // change them after SetUp. A null link stands for a machine without PADS Layout.
    s.padsLayout = [this]() -> std::unique_ptr<qePadsLayoutLink> {
      if (!installed) return nullptr;
      return std::make_unique<FakeLayout>(layout);
    };
    qeSetTranslatorServices(s);
  }
  FakeLayout::Log layout;
  bool installed = true;
};

// A lower-case .pcb output goes through ASCII and the link, while other spellings stop at the
// ASCII file. That file is deleted after a successful save unless the user is a developer, and it
// remains as the result when the link is missing, does not attach or throws.
TEST_F(PadsWork, TheExtensionChoosesTheRouteAndTheLinkImportsAndSaves) {
  struct Case {
    const char* name;
    const char* output;
    bool installed, attach, developer, throwOnImport;
    const char* calls;          // the link's calls, "%s" for the folder
    bool pcbWritten, ascKept;
    const char* box;            // the saved-file box's text, or null
    const char* busy;
  };
  const Case cases[] = {
      {"pcb route", "b.pcb", true, true, false, false, "create visible\nimport %s/b.asc\nsave %s/b.pcb\n", true, false,
       nullptr, "1 Exporting...(1/2)\n0 Ready\n"},
      {"developer keeps the ASCII file", "b.pcb", true, true, true, false,
       "create visible\nimport %s/b.asc\nsave %s/b.pcb\n", true, true, nullptr, "1 Exporting...(1/2)\n0 Ready\n"},
      {"upper-case PCB is the ASCII route", "b.PCB", true, true, false, false, "", false, true,
       "The export has been completed.\n", "1 Exporting...\n0 Ready\n"},
      {"asc route", "b.asc", true, true, false, false, "", false, true, "The export has been completed.\n",
       "1 Exporting...\n0 Ready\n"},
      {"not attached", "b.pcb", true, false, false, false, "create visible\n", false, true,
       "PADS Layout not installed or no license existing.\nIt was created as PADS Layout ASCII File.\n",
       "1 Exporting...(1/2)\n0 Ready\n"},
      {"no PADS Layout at all", "b.pcb", false, false, false, false, "", false, true,
       "PADS Layout not installed or no license existing.\nIt was created as PADS Layout ASCII File.\n",
       "1 Exporting...(1/2)\n0 Ready\n"},
      {"automation error is caught", "b.pcb", true, true, false, true, "create visible\nimport %s/b.asc\n", false,
       true, nullptr, "1 Exporting...(1/2)\n0 Ready\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = tmp / c.name;
    fs::create_directories(folder);
    installed = c.installed;
    // Assigns to the same object, which the links refer to, and so clears the calls of the
    // previous case and puts attach back to true.
    layout = {};
    layout.attach = c.attach;
    layout.throwOnImport = c.throwOnImport;
    boxes.developer = c.developer;
    boxes.messages.clear();
    stTranslatorJob job = Job(folder + "/" + c.output);
    job.padsVersion = 0x40008;
    qeRunPadsJob(job);
    ASSERT_TRUE(job.exported);
    std::string calls = c.calls;
    // Fills in the folder until no "%s" is left. The case names become folder names, so none may
    // contain "%s", or this loop would never end.
    for (size_t at; (at = calls.find("%s")) != std::string::npos;) calls.replace(at, 2, folder);
    EXPECT_EQ(Lines(layout.calls), calls);
    EXPECT_EQ(fs::exists(folder + "/b.pcb"), c.pcbWritten);
    EXPECT_EQ(fs::exists(folder + "/b.asc"), c.ascKept);
    if (c.pcbWritten) {
      // The header follows the version set above: 0x40008 is written as V9.2.
      EXPECT_NE(ReadText(folder + "/b.pcb").find("!PADS-POWERPCB-V9.2"), std::string::npos);
    }
    if (c.box != nullptr) {
      ASSERT_EQ(boxes.messages.size(), 1u);
      // The box names the .asc file that was really written, even where the case asked for b.pcb.
      EXPECT_EQ(boxes.messages[0], std::string(c.box) + folder + "/b.asc");
    } else {
      EXPECT_TRUE(boxes.messages.empty());
    }
    mail.Drain();
    EXPECT_EQ(Lines(mail.busy), c.busy);
    EXPECT_EQ(mail.done, 1);
    mail.busy.clear(), mail.status.clear(), mail.done = 0;
  }
}

// Runs both routes, since each could go wrong in its own way: the .pcb route must not call the
// link, and the .asc route must not announce a completed export.
TEST_F(PadsWork, AFailedExportImportsNothingAndShowsNoCompletion) {
  WriteText(tmp / "blocked", "a file");
  for (const char* name : {"b.pcb", "b.asc"}) {
    SCOPED_TRACE(name);
    layout = {};
    stTranslatorJob job = Job(tmp / "blocked/" + name);
    qeRunPadsJob(job);
    EXPECT_FALSE(job.exported);
    EXPECT_TRUE(layout.calls.empty());
    EXPECT_TRUE(boxes.messages.empty());
    mail.Drain();
    EXPECT_EQ(mail.busy.back(), "0 Ready");
    EXPECT_EQ(mail.done, 1);
    mail.busy.clear(), mail.done = 0;
  }
}

// ---------------------------------------------------------------- hostile names

TEST_F(AllegroWork, HostileNamesExportIntoScriptsThatQuoteThem) {
  ScopedEnv e1("CDSROOT", nullptr);
  ScopedEnv e2("SIGRITY_EDA_DIR", nullptr);
  // Holds characters with a meaning to a shell or a batch file: a quote, '%', '&', '$', a
  // backtick, a line break and ';'.
  const std::string hostile = "a\"b%c&d$e`f\ng;h";
  // Allegro: the board name and folder carry the characters.
  const std::string out = tmp / ("out " + hostile);
  fs::create_directories(out);
  stTranslatorJob job = Job(out + "/" + hostile + ".brd");
  qeRunAllegroJob(job);
  ASSERT_TRUE(job.exported);
  ASSERT_FALSE(job.archive.empty());
  const std::string unpack = tmp / "unpack";
  fs::create_directories(unpack);
  ASSERT_EQ(RunTool({"unzip", "-q", job.archive, "-d", unpack}).code, 0);
  const std::string batch = ReadText(unpack + "/qed2pcb.bat");
  const std::string script = ReadText(unpack + "/qed2pcb/qed2pcb.scr");
  // The batch file doubles '%' and keeps no raw quote or line break of the
  // name; the Allegro script pastes no name at all.
  EXPECT_EQ(batch.find("b%c"), std::string::npos) << batch;
  // Doubled, "b%c" becomes "b%%c", which no longer contains "b%c"; that is why the search above
  // must fail while this one succeeds.
  EXPECT_NE(batch.find("%%c"), std::string::npos) << batch;
  EXPECT_EQ(batch.find("a\"b"), std::string::npos) << batch;
  EXPECT_EQ(batch.find("e`f\n"), std::string::npos) << batch;
  EXPECT_EQ(script.find("a\"b"), std::string::npos) << script;

  // BoardStation: the design folder carries them; the script never pastes
  // the folder's name, so the shell parses it and shellcheck finds nothing.
  ScopedEnv h1("MGC_HOME", nullptr);
  ScopedEnv h2("MGC_HOMEBS", nullptr);
  const std::string folder = tmp / ("bs" + hostile);
  fs::create_directories(folder);
  stTranslatorJob bs = Job(folder);
  qeRunBoardStationJob(bs);
  ASSERT_FALSE(bs.archive.empty());
  const std::string bsUnpack = tmp / "bsunpack";
  fs::create_directories(bsUnpack);
  ASSERT_EQ(RunTool({"tar", "xf", bs.archive, "-C", bsUnpack}).code, 0);
  // The tar keeps the folder's name as it is, line break included, so the unpacked script is found
  // under the same name.
  const std::string sh = bsUnpack + "/" + qeFileNameOf(folder) + "/qed2pcb.sh";
  ASSERT_TRUE(fs::exists(sh));
  EXPECT_EQ(ReadText(sh).find(hostile), std::string::npos);
  // With -n the shell parses the script without running any of it, so a stray quote would show up
  // as an exit code other than 0.
  const RunResult parse = RunTool({"sh", "-n", sh});
  EXPECT_EQ(parse.code, 0) << parse.output;
  if (HaveTool("shellcheck")) {
    const RunResult check = RunTool({"shellcheck", "-s", "sh", sh});
    EXPECT_EQ(check.code, 0) << check.output;
  }
}

}  // namespace
}  // namespace qeTest
