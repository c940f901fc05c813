// The extract runs, proven against fake extract programs: shell scripts at
// the tool folder's place that log their arguments and working folder and
// copy the hand-written extract into their working folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "brd_support.h"
#include "formats/framework/qeManagedBoard.h"
#include "foundation/qeMsg.h"

using namespace qeLibrary;
using qeTest::BrdSandbox;

namespace {

// Sees every report; can act on one (from the reporting thread).
class Watch {
 public:
  // Registers itself by address, so the object must stay where it is while it lives. Keep one
  // Watch at a time, since the destructor clears the observer without checking whose it is.
  explicit Watch(std::function<void(const std::string&)> onReport = nullptr) : onReport_(std::move(onReport)) {
    qeMsgSetObserver(&Watch::Observe, this);
  }
  // Must happen before the members go, or a late report would reach a destroyed object.
  ~Watch() { qeMsgSetObserver(nullptr, nullptr); }
  // Looks for part of a message, not the whole of it. The lock is needed because reports can
  // arrive from other threads while the test asks.
  bool Contains(const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const std::string& r : reports_)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  static void Observe(void* self, uint32_t, const char* message, const char*) {
    Watch* w = static_cast<Watch*>(self);
    const std::string text(message != nullptr ? message : "");
    {
      // The inner block ends the lock before the callback runs. The mutex is not recursive, so a
      // callback that called Contains under the lock would hang.
      std::lock_guard<std::mutex> hold(w->lock_);
      w->reports_.push_back(text);
    }
    if (w->onReport_) w->onReport_(text);
  }
  std::mutex lock_;
  std::vector<std::string> reports_;
  std::function<void(const std::string&)> onReport_;
};

// The sandbox comes first because the input path is built from it, and so that it is destroyed
// last. Creating the setup neither installs a program nor sets a tool variable; each test does
// that itself.
struct ExtractSetup {
  BrdSandbox box;
  std::string input = box.Path("board.brd");
  std::string extract = qeTest::BrdData("extracta");
  // The fakes copy prepared outputs and do not look inside the input, so any content will do; only
  // its path matters.
  ExtractSetup() { qeTest::WriteText(input, "not read by the reader itself"); }
  // Installs the fake in the CDSROOT layout. Its log folder differs from the one used by Sigrity,
  // which is how a test can tell which program was run.
  std::string Cds(const std::string& body = "") {
    return qeTest::WriteFakeExtract(box.Path("cds"), "/tools/pcb/bin/", box.Path("cdslog"), extract, body);
  }
  std::string Sigrity(const std::string& body = "") {
    return qeTest::WriteFakeExtract(box.Path("sig"), "/tools/bin/", box.Path("siglog"), extract, body);
  }
};

// The expected digest: the same eight outputs handed to a reader one after another, without
// programs or a work folder. Both sides use the same parser, so a mismatch points at how the
// outputs were produced or put together, not at the parsing rules.
std::string SerialDigest() {
  qePcbParserBRD serial(qeFile("board.extracta"));
  // The layer output goes first, as reading it enters the conductor names that subclass lookups
  // rely on.
  const std::pair<eBrdOutput, const char*> outputs[] = {
      {eBrdOutput::Layer, "lay"},     {eBrdOutput::ShapePad, "shp"}, {eBrdOutput::Padstack, "pad"},
      {eBrdOutput::Component, "cmp"}, {eBrdOutput::Pin, "pin"},      {eBrdOutput::Geometry, "extracta"},
      {eBrdOutput::Trace, "tra"},     {eBrdOutput::Fill, "fil"}};
  for (const auto& [output, ext] : outputs)
    serial.ReadOutputText(output, qeTest::ReadText(qeTest::BrdData(std::string("extracta/board.") + ext)),
                          qeString(ext));
  return qeTest::BrdDigest(serial.GetRecords());
}

TEST(AllegroExtractRuns, EachViewRunsWithItsArgumentsInThePrivateWorkFolder) {
  ExtractSetup s;
  s.Cds();
  ::setenv("CDSROOT", s.box.Path("cds/").c_str(), 1);
  Watch watch;
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  qeManagedBoard board;
  // Copied out inside the block, because the checks below need the reader to be gone, its work
  // folder with it.
  std::string work, program, digest;
  {
    qePcbParserBRD reader(qeFile(s.input.c_str()));
    reader.Parse(&board.board);
    work = reader.GetWorkFolder();
    program = reader.GetProgramPath();
    digest = qeTest::BrdDigest(reader.GetRecords());
  }
  // CDSROOT was set with a trailing slash, so this also checks that the path does not end up with
  // a doubled one.
  EXPECT_EQ(program, s.box.Path("cds/tools/pcb/bin/extracta.exe"));
  const std::vector<qeTest::FakeRun> runs = qeTest::ReadFakeRuns(s.box.Path("cdslog"));
  // Has to be an ASSERT: the loop below uses the run's index on two lists of four.
  ASSERT_EQ(runs.size(), 4u);
  // Listed in the order ReadFakeRuns sorts by, brd, fil, shp, tra, so that index i means the same
  // run in all three lists.
  const std::vector<std::vector<std::string>> outputs = {
      {"board.lay", "board.pad", "board.cmp", "board.pin", "board.extracta"},
      {"board.fil"},
      {"board.shp"},
      {"board.tra"}};
  const char* const views[] = {"qeextbrd_166.qet", "qeextfil_166.qet", "qeextshp_166.qet", "qeexttra_166.qet"};
  for (size_t i = 0; i < runs.size(); ++i) {
    // The view is passed by its full path but the outputs as bare names, which land in the work
    // folder only because each run starts there; the next check covers that.
    std::vector<std::string> want = {"-c", "-q", s.input, work + "/" + views[i]};
    want.insert(want.end(), outputs[i].begin(), outputs[i].end());
    EXPECT_EQ(runs[i].args, want) << views[i];
    EXPECT_EQ(runs[i].cwd, work) << views[i];
  }
  EXPECT_EQ(work.rfind(s.box.Path("tmp/norvane/import/"), 0), 0u);
  // The records must come out in the same order as in a plain one by one read, however the runs
  // happened to finish.
  EXPECT_EQ(digest, SerialDigest());
  char after[4096];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, cwd);  // the process's folder never moved
  // The reader has been destroyed by now, and its work folder must have gone too.
  EXPECT_TRUE(s.box.ImportFolders().empty());
  for (const char* line : {"Information Set CDSROOT mode", "Process Start Extract Geometry",
                           "Process End Extract Geometry", "Process End Extract ShapePad",
                           "Process End Extract Trace", "Process End Extract Fill",
                           "Process Start Parsing Padstack", "Process End Parsing Layer",
                           "Process End Parsing Fill"})
    EXPECT_TRUE(watch.Contains(line)) << line;
}

struct ToolCase {
  const char* name;
  // cdsSet without cdsHasProgram means CDSROOT names a real folder with no program in it;
  // sigrityWorks is false for a program that runs but writes nothing.
  bool cdsSet, cdsHasProgram, sigritySet, sigrityWorks;
  const char* expected;  // message raised, or null for a read
  const char* ranFrom;   // log folder with the four runs
};

// The last two rows have the same failing Sigrity program and differ only in whether CDSROOT was
// set first; that alone changes the message expected.
const ToolCase kToolCases[] = {
    {"CdsrootComesFirst", true, true, true, true, nullptr, "cdslog"},
    {"SigrityAlone", false, false, true, true, nullptr, "siglog"},
    {"ChangeSigrityMode", true, false, true, true, nullptr, "siglog"},
    {"NeitherSet", false, false, false, false, "Allegro PCB Desinger is not installed", nullptr},
    {"CdsrootFailsAndSigrityEmpty", true, false, false, false, "Allegro PCB Desinger is not installed", nullptr},
    {"SigrityRunWritesNothing", false, false, true, false, "Allegro PCB Desinger is not installed", nullptr},
    {"ChangedSigrityRunWritesNothing", true, false, true, false, "Extracta cannot be executed", nullptr},
};

class ToolSearch : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolSearch, FindsTheProgramOrRaises) {
  const ToolCase& c = GetParam();
  ExtractSetup s;
  if (c.cdsHasProgram) s.Cds();
  // Made in every case, so that a CDSROOT without a program still points at an existing folder.
  qeLibrary::plat::MakeFolder(s.box.Path("cds"), true);
  // The body "exit 0" ends the script before its copy step, so the run is logged and reports
  // success but leaves no outputs.
  if (c.sigritySet) s.Sigrity(c.sigrityWorks ? "" : "exit 0");
  if (c.cdsSet) ::setenv("CDSROOT", s.box.Path("cds").c_str(), 1);
  if (c.sigritySet) ::setenv("SIGRITY_EDA_DIR", s.box.Path("sig").c_str(), 1);
  Watch watch;
  qeManagedBoard board;
  qePcbParserBRD reader(qeFile(s.input.c_str()));
  // With a probe of a minute, a slow machine cannot make a short run look like one that outlasted
  // the probe.
  reader.SetProbeMs(60000);  // these runs end at once
  if (c.expected != nullptr) {
    // Caught by hand and not with EXPECT_THROW, which would check the type but not the code.
    // ADD_FAILURE raises no exception of its own, so the checks after the block still run.
    try {
      reader.Parse(&board.board);
      ADD_FAILURE() << "no raise";
    } catch (uint32_t code) {
      EXPECT_EQ(code, QE_BRD_RAISE);
    }
    EXPECT_TRUE(watch.Contains(c.expected));
    // The reader is still alive here, so this shows that the failed Parse itself removed the work
    // folder.
    EXPECT_TRUE(s.box.ImportFolders().empty());
    // Never a program under "/tools/bin" of an empty variable.
    EXPECT_NE(reader.GetProgramPath(), "/tools/bin/extracta.exe");
    return;
  }
  reader.Parse(&board.board);
  EXPECT_EQ(qeTest::ReadFakeRuns(s.box.Path(c.ranFrom)).size(), 4u);
  EXPECT_EQ(reader.GetRecords().pins.GetCount(), 4);
  // The change of mode must be reported exactly when CDSROOT was set but held no program, and in
  // no other row.
  EXPECT_EQ(watch.Contains("Information Change Sigrity mode"), c.cdsSet && !c.cdsHasProgram);
  if (c.cdsSet && c.cdsHasProgram) {
    // Sigrity is installed in this row and would work, so an empty log proves that it was not
    // tried.
    EXPECT_TRUE(qeTest::ReadFakeRuns(s.box.Path("siglog")).empty());
  }
}

// The name field becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Allegro, ToolSearch, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that outlasts the probe counts as working. The fakes wait for a
// release file that appears only once the last run has been started, so
// the probe cannot see the first run end, however the threads are placed.
TEST(AllegroExtractRuns, RunOutlastingTheProbeCountsAsWorking) {
  // Each round builds its own setup, so the release file and the logs of the first cannot affect
  // the second.
  for (bool writes : {true, false}) {
    ExtractSetup s;
    const std::string release = s.box.Path("release");
    // Both variants wait for the release file first; the second then exits before the copy step,
    // so it was alive long enough to count as working but wrote nothing.
    s.Cds("while [ ! -e '" + release + "' ]; do sleep 0.01; done\n" + (writes ? "" : "exit 0\n"));
    ::setenv("CDSROOT", s.box.Path("cds").c_str(), 1);
    // Declared after the release path, which the callback holds by reference, so the path outlives
    // the Watch. The comparison is with the whole line, so no other report sets the runs free.
    Watch watch([&release](const std::string& line) {
      if (line == "Process Start Extract Fill") qeTest::WriteText(release, "");
    });
    qeManagedBoard board;
    qePcbParserBRD reader(qeFile(s.input.c_str()));
    // Much shorter than the wait above, so the probe runs out while the first fake is still held.
    reader.SetProbeMs(20);
    if (writes) {
      reader.Parse(&board.board);
      // Proves that the outputs were read after the probe gave up waiting, not merely that Parse
      // returned.
      EXPECT_EQ(reader.GetRecords().geometries.GetCount(), 3);
    } else {
      // Working, but it wrote nothing: no header, no board.
      EXPECT_THROW(reader.Parse(&board.board), uint32_t);
      EXPECT_TRUE(watch.Contains("Extracta cannot be executed"));
    }
    // Without a layer output the runs still going are ended, perhaps before
    // they logged: only the board view's run is sure to have.
    const size_t runs = qeTest::ReadFakeRuns(s.box.Path("cdslog")).size();
    if (writes) {
      EXPECT_EQ(runs, 4u);
    } else {
      EXPECT_GE(runs, 1u);
    }
    EXPECT_TRUE(s.box.ImportFolders().empty());
  }
}

TEST(AllegroExtractRuns, DebugFolderKeepsTheWorkFolder) {
  ExtractSetup s;
  s.Cds();
  ::setenv("CDSROOT", s.box.Path("cds").c_str(), 1);
  // Has to exist before Parse, which is when the reader settles on its work folder.
  s.box.MakeDebugFolder();
  qeManagedBoard board;
  std::string work;
  {
    qePcbParserBRD reader(qeFile(s.input.c_str()));
    reader.Parse(&board.board);
    work = reader.GetWorkFolder();
  }
  // Checked with ASSERT because the next line takes the first entry.
  ASSERT_EQ(s.box.DebugFolders().size(), 1u);
  EXPECT_EQ(work, s.box.Path("tmp/norvane/debug/") + s.box.DebugFolders()[0]);
  EXPECT_EQ(BrdSandbox::Entries(work).size(), 12u);  // four views, eight outputs
  // Runs over every view up to Count, so a view added to the enum is covered here without a
  // change; the total of 12 files above would need one. The file on disk must hold the view's text
  // unchanged.
  for (int v = 0; v < static_cast<int>(eBrdView::Count); ++v) {
    const eBrdView view = static_cast<eBrdView>(v);
    EXPECT_EQ(qeTest::ReadText(work + "/" + qeAllegroViewFileName(view)), qeAllegroViewText(view));
  }
  EXPECT_TRUE(s.box.ImportFolders().empty());
}

// A stop while every run hangs: the programs are ended, every thread is
// joined, and Parse raises. The fakes tell the test through a FIFO that
// they run, so the stop comes when all four do.
TEST(AllegroExtractRuns, StopEndsTheProgramsAndJoinsEveryThread) {
  ExtractSetup s;
  const std::string fifo = s.box.Path("started");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int fd = ::open(fifo.c_str(), O_RDWR);  // never blocks, never sees an end
  ASSERT_GE(fd, 0);
  // The exec makes sleep take over the shell's process, so the logged id belongs to the program
  // that must be ended. Without it sleep would be a child of its own and could outlive the shell
  // unnoticed.
  s.Cds("echo started > '" + fifo + "'\nexec sleep 600\n");
  ::setenv("CDSROOT", s.box.Path("cds").c_str(), 1);
  qeManagedBoard board;
  qePcbParserBRD reader(qeFile(s.input.c_str()));
  // A short probe lets the first hanging run count as working soon, so that the other runs are
  // started too.
  reader.SetProbeMs(20);
  uint32_t raised = 0;
  // Parse blocks until the runs end, so it needs a thread of its own. The raise is caught inside
  // it, since an exception leaving a thread's function ends the whole process. The code is read
  // only after the join.
  std::thread parse([&] {
    try {
      reader.Parse(&board.board);
    } catch (uint32_t code) {
      raised = code;
    }
  });
  int started = 0;
  std::string seen;
  char buf[64];
  while (started < 4) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ASSERT_GT(n, 0);
    seen.append(buf, static_cast<size_t>(n));
    // Counted afresh over all the text so far, because a read can cut a word in two: "star" and
    // then "ted" count as one once joined.
    started = 0;
    for (size_t at = seen.find("started"); at != std::string::npos; at = seen.find("started", at + 1)) ++started;
  }
  reader.RequestStop();
  parse.join();
  ::close(fd);
  EXPECT_EQ(raised, QE_BRD_RAISE);
  const std::vector<qeTest::FakeRun> runs = qeTest::ReadFakeRuns(s.box.Path("cdslog"));
  ASSERT_EQ(runs.size(), 4u);
  for (const qeTest::FakeRun& run : runs) {
    // Cleared first so that a value left by an earlier call cannot satisfy the check below.
    errno = 0;
    // Signal 0 sends nothing and only asks whether the process exists. A program that had ended
    // but not been waited for would still be found, so ESRCH shows that both happened.
    EXPECT_EQ(::kill(run.pid, 0), -1) << run.pid;  // ended and reaped
    EXPECT_EQ(errno, ESRCH) << run.pid;
  }
  EXPECT_TRUE(s.box.ImportFolders().empty());
}

}  // namespace
