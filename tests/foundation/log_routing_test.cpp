/*
 * Drives the message log from a level word and a text to its outputs: lines in a log file and on a
 * console stream, and records handed to a registered window. The log's state is global, so the Log
 * fixture installs a fake clock, a temporary console and a private working directory for each test
 * and takes them down afterwards. FakeWindow notes what reaches it as short strings. Reports from
 * a worker thread are queued, and the worker waits until the window's thread delivers them,
 * through qeMsgDeliverPending or while logging a report of its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "file_temp_dir.h"
#include "foundation/qeMsg.h"
#include "foundation/qeMsgWindow.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Time moves only when a test changes this. It is not atomic, so the tests with worker threads
// leave it alone while a worker may be logging.
int64_t gNowMs = 0;
int64_t FakeClock() { return gNowMs; }

// Stands in for the main window: records what the log hands it.
class FakeWindow : public qeMsgReportWindow {
 public:
  bool IsVisible() const override { return visible; }
  void OnMsgOutput(const stMsgOutput& r) override {
    // Events read "out<place>:<text>", "box<style>:<caption>:<text>" or "raise", with numbers in
    // decimal, so a style of 0x30 shows as box48.
    events.push_back("out" + std::to_string(r.index) + ":" + r.message.GetText());
  }
  void OnMsgErrorBox(const stMsgBox& r) override {
    events.push_back("box" + std::to_string(r.style) + ":" + r.caption.GetText() + ":" +
                     r.text.GetText());
    // Runs after the box has been noted and before the call returns, which stands for the time the
    // box is open. What the hook reports therefore follows the box in events.
    if (onBox) onBox();
  }
  void OnMsgRaise() override { events.push_back("raise"); }
  void NotifyPending() override {
    // Workers call this, so the counter needs the lock. The events list has none, because the
    // tests expect the other calls to arrive on the window's own thread.
    std::lock_guard<std::mutex> hold(lock);
    ++notified;
    signal.notify_all();
  }
  // Waits (bounded) until a worker has queued a record for this window.
  bool WaitNotified(int count) {
    std::unique_lock<std::mutex> hold(lock);
    // The count runs from construction and is checked before sleeping, so a notification that came
    // before this call is not missed.
    return signal.wait_for(hold, std::chrono::seconds(10), [&] { return notified >= count; });
  }

  bool visible = true;
  std::vector<std::string> events;
  std::function<void()> onBox;
  std::mutex lock;
  std::condition_variable signal;
  int notified = 0;
};

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.ok());
    console_ = std::tmpfile();
    qeMsgSetConsole(console_);
    // The clock and its value must be in place before qeMsgInit, which starts the time that lines
    // are stamped with. While gNowMs stays at this value the stamp is 00:00:000.
    qeMsgSetClock(&FakeClock);
    gNowMs = 1000000;
    qeMsgInit(LogPath().c_str());
  }
  void TearDown() override {
    qeMsgExit();
    qeMsgSetClock(nullptr);
    // The log has to let go of the stream before it is closed, or a later line would go to a
    // closed file.
    qeMsgSetConsole(nullptr);
    std::fclose(console_);
    qeMsgLoadBuiltIn();
  }
  std::string LogPath() const { return dir_ / "norvane.log"; }
  std::string FileText() const { return qeTest::ReadFile(LogPath()); }
  std::string ConsoleText() {
    // The same stream is written by the log and read here, and C requires a flush or a seek
    // between the two. The seek at the end puts the position back so that the next line is
    // appended. The result is everything since SetUp, not just the newest lines.
    std::fflush(console_);
    std::rewind(console_);
    std::string out;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, console_)) > 0) out.append(chunk, n);
    std::fseek(console_, 0, SEEK_END);
    return out;
  }

  qeTest::TempDir dir_;
  // Must stay declared after dir_, whose path it uses. Destruction runs in reverse, so the process
  // leaves the folder before the folder is removed.
  qeTest::WorkingDir cwd_{dir_.path()};  // no stray "test" file is read
  std::FILE* console_ = nullptr;
};

// Expected after the message in boxes of level 0x10010, ahead of the contact line.
const char kSupportNotice[] = "\n\nPlease notify an error message to the technical support team.\n";

}  // namespace

TEST_F(Log, MaskRoutesEachSeverityToFileAndConsole) {
  // In these rows the severity bits of the level, shifted down by 16, are tested against the high
  // byte of the mask for the file and the low byte for the console. With mask 0x307 and level
  // 0x40000 the severity is 4: 0x03 lacks that bit, so the file gets nothing, and 0x07 has it, so
  // the console gets the line.
  struct Case {
    uint32_t mask;
    uint32_t level;
    const char* file;     // expected file text
    const char* console;  // expected console text
  } cases[] = {
      {0x700, 0x80000, "", ""},                              // information: nowhere
      {0x700, 0x40000, "[00:00:000][M] : m\n", ""},
      {0x700, 0x10000, "[00:00:000][E] : m\n", ""},
      {0x700, 0x100000, "", ""},
      {0x700, 0x2000000, "", ""},                            // no severity, transcript only
      {0x307, 0x10000, "[00:00:000][E] : m\n", "[00:00:000][E] : m\n"},
      {0x307, 0x40000, "", "[00:00:000][M] : m\n"},
      {0x1010, 0x100000, "[00:00:000][D] : m\n", "[00:00:000][D] : m\n"},
      {0xFFFF, 0x30000, "[00:00:000][] : m\n", "[00:00:000][] : m\n"},  // two bits: no letter
      {0, 0x10010, "", ""},
  };
  for (const Case& c : cases) {
    // Removed so that the file holds this row's line alone; the log has to create it again for the
    // next line it writes.
    std::remove(LogPath().c_str());
    ConsoleText();
    const std::string consoleBefore = ConsoleText();
    qeMsgSetMask(c.mask);
    qeMsgLog(c.level, "m");
    EXPECT_EQ(FileText(), c.file) << std::hex << c.mask << " " << c.level;
    // The console stream is not emptied between rows, so only the part past the earlier text is
    // compared.
    EXPECT_EQ(ConsoleText().substr(consoleBefore.size()), c.console) << std::hex << c.mask << " "
                                                                     << c.level;
  }
}

TEST_F(Log, ReportWindowsGetBoxesAndReportPlaces) {
  FakeWindow w;
  // The top byte of the level is the report place and the low byte the box style: 0x2080030 gives
  // a box of style 48 and then a record for place 2. Only places 1 and 2 are delivered.
  struct Case {
    uint32_t level;
    bool visible;
    bool boxes;
    std::vector<std::string> events;
  } cases[] = {
      {0x2000000, true, true, {"out2:m"}},
      {0x1040000, true, true, {"out1:m"}},
      {0x40000, true, true, {}},                        // index 0: nothing to show
      {0x2080030, true, true, {"box48:Norvane Editor:m", "out2:m"}},
      {0x10010, true, true, {std::string("box16:Norvane Editor:m") + kSupportNotice +
                             "E-mail: support@brelmont.example  Tel: +1-555-0100"}},
      {0x10014, true, true, {"box20:Norvane Editor:m"}},  // no notice with other flags
      {0x10010, false, true, {}},                        // invisible main window
      {0x10010, true, false, {}},                        // boxes switched off
      {0x3040000, true, true, {}},                       // report index above 2
      {0xFF040000, true, true, {}},
  };
  qeMsgSetReportWindows(&w);
  for (const Case& c : cases) {
    w.events.clear();
    w.visible = c.visible;
    qeMsgEnableBoxes(c.boxes);
    qeMsgLog(c.level, "m");
    EXPECT_EQ(w.events, c.events) << std::hex << c.level;
  }
  w.events.clear();
  qeMsgEnableBoxes(true);
  qeMsgLog(0x2000010, "m", "Caption");
  // The given caption replaces the default one. The notice is added here too, although this level
  // has no severity bit, so the style alone decides.
  EXPECT_EQ(w.events[0].substr(0, 19), "box16:Caption:m\n\nPl");
  EXPECT_EQ(w.events[1], "out2:m");
}

TEST_F(Log, BeforeTheMainWindowRegistersOnlyTheFileGetsTheReport) {
  qeMsgLog(0x10010, "boxed");
  EXPECT_EQ(FileText(), "[00:00:000][E] : boxed\n");
  // The report is not kept for a window that might register later: nothing is pending.
  EXPECT_EQ(qeMsgDeliverPending(), 0);
}

TEST_F(Log, LinesAreStampedWithMinutesSecondsAndMillisecondsSinceStart) {
  // Three minutes, 7 seconds and 42 milliseconds, stamped as 03:07:042. In a text of two lines
  // only the first gets the stamp.
  gNowMs += 3 * 60000 + 7 * 1000 + 42;
  qeMsgLog(QE_LEVEL_ERROR, "The following error occurred:\nObject is null or empty.");
  // The total is now exactly 61 minutes. Minutes wrap at the hour, so the stamp starts with 01.
  gNowMs += 58 * 60000 - 7 * 1000 - 42;  // 61 minutes after start
  qeMsgLog(QE_LEVEL_WARNING, "late");
  // Needs LL, since 25 * 24 * 3600000 is 2160000000, more than a 32-bit int holds. The 25 days are
  // whole hours and drop out of the stamp; 61 + 12 minutes leave 13, with 5 milliseconds.
  gNowMs += 25LL * 24 * 3600000 + 12 * 60000 + 5;  // past 24.8 days of milliseconds
  qeMsgLog(QE_LEVEL_MESSAGE, "much later");
  EXPECT_EQ(FileText(),
            "[03:07:042][E] : The following error occurred:\nObject is null or empty.\n"
            "[01:00:000][W] : late\n"
            "[13:00:005][M] : much later\n");
}

TEST_F(Log, EveryRunStartsANewLogFile) {
  qeMsgLog(QE_LEVEL_ERROR, "first run");
  // A second start with the same path empties the file, so only the line logged after it is found.
  qeMsgInit(LogPath().c_str());
  qeMsgLog(QE_LEVEL_ERROR, "second run");
  EXPECT_EQ(FileText(), "[00:00:000][E] : second run\n");
}

TEST_F(Log, MissingLogFileOrFolderIsNoFailure) {
  qeMsgInit((dir_ / "no/such/folder/norvane.log").c_str());
  qeMsgLog(QE_LEVEL_ERROR, "lost line");
  qeMsgInit(nullptr);
  qeMsgLog(QE_LEVEL_ERROR, "no file");
  // With a null path there is no log file, and the path reads as empty. Logging still goes on
  // without failing.
  EXPECT_EQ(qeMsgGetLogPath(), "");
  qeMsgExit();
  qeMsgLog(QE_LEVEL_ERROR, "after exit");  // console only
  EXPECT_NE(ConsoleText().find("after exit"), std::string::npos);
}

TEST_F(Log, ReportFormatsTheKeyAndTheObserverSeesIt) {
  qeTest::MsgCapture capture;
  qeMsgReport(QE_LEVEL_ERROR, "QEMSG_FILE_NOFILEPATH_S", "board");
  qeMsgReport(QE_LEVEL_ERROR, "QEMSG_NO_SUCH_KEY_S", "x");
  ASSERT_EQ(capture.count(), 2u);
  EXPECT_EQ(capture.reports()[0].message, "No File Path board");
  // An unknown key gives this fixed text in place of the formatted one, and the report still goes
  // out at its level.
  EXPECT_EQ(capture.reports()[1].message, "Not found message");
  EXPECT_EQ(FileText(), "[00:00:000][E] : No File Path board\n[00:00:000][E] : Not found message\n");
}

TEST_F(Log, FileAndConsoleShowTheStoredEllipsisAsUtf8) {
  qeTest::MsgCapture capture;
  // Sends errors to both file and console, so the two can be held against the same expected text.
  qeMsgSetMask(0x101);
  qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBPARSER_STARTING");
  // The table keeps its bytes; only the UTF-8 lines change. A pair inside a
  // UTF-8 character (U+A866 is EA A1 A6) stays as it is.
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.reports()[0].message, "Starting\xA1\xA6");
  // The last two pairs stand side by side and must come out as two characters.
  qeMsgLog(QE_LEVEL_ERROR, "a\xEA\xA1\xA6 b\xA1\xA6\xA1\xA6");
  const std::string want = "[00:00:000][E] : Starting\xE2\x80\xA6\n[00:00:000][E] : a\xEA\xA1\xA6 b\xE2\x80\xA6\xE2\x80\xA6\n";
  EXPECT_EQ(FileText(), want);
  EXPECT_EQ(ConsoleText(), want);
}

TEST_F(Log, ThrowTellsTheWindowReportsAndThrowsTheLevelWord) {
  FakeWindow w;
  qeMsgSetReportWindows(&w);
  try {
    // Level 0x2000030 has no severity bit, so the file gets no line from this call; the check at
    // the end finds only the second one.
    qeMsgThrow(0x2000030, "Unknown file format.");
    FAIL() << "no throw";
  } catch (uint32_t code) {
    EXPECT_EQ(code, 0x2000030u);
  }
  // The window is raised before the box opens, and both the box and the record are handled before
  // the exception leaves the call.
  EXPECT_EQ(w.events, (std::vector<std::string>{"raise", "box48:Norvane Editor:Unknown file format.",
                                                "out2:Unknown file format."}));
  try {
    qeMsgThrow(0x10030, "E");
  } catch (uint32_t code) {
    EXPECT_EQ(code, 0x10030u);
  }
  EXPECT_EQ(FileText(), "[00:00:000][E] : E\n");
}

// A worker's report waits for the window's thread without holding the log:
// the window's thread can report meanwhile, and records keep the order of
// the log lines.
TEST_F(Log, WorkerReportsNeverBlockTheWindowThread) {
  FakeWindow w;
  qeMsgSetReportWindows(&w);
  auto worker = std::async(std::launch::async, [] {
    qeMsgLog(0x2040000, "from worker 1");
    qeMsgLog(0x2040000, "from worker 2");
  });
  // Makes sure the first record is queued. Without this wait the window thread could log first and
  // the order checked below would be down to chance.
  ASSERT_TRUE(w.WaitNotified(1));
  // Logging on the window's thread first delivers what is queued, so worker 1 is shown ahead of
  // this line. That also lets the worker go on to its second report.
  qeMsgLog(0x2040000, "from window thread");  // would wait for the log lock if the worker held it
  ASSERT_TRUE(w.WaitNotified(2));
  qeMsgDeliverPending();  // worker 2 may already have gone out with the drain above
  ASSERT_EQ(worker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(w.events, (std::vector<std::string>{"out2:from worker 1", "out2:from window thread",
                                                "out2:from worker 2"}));
  EXPECT_EQ(FileText(),
            "[00:00:000][M] : from worker 1\n[00:00:000][M] : from window thread\n"
            "[00:00:000][M] : from worker 2\n");
}

TEST_F(Log, WorkerBoxWaitsUntilClosedWhileTheBoxOwnerKeepsReporting) {
  FakeWindow w;
  qeMsgSetReportWindows(&w);
  // While the box is open the window thread reports: its record is handled at once.
  w.onBox = [] { qeMsgLog(0x1040000, "status while box is open"); };
  // Fulfilled only once qeMsgLog has returned in the worker, so it tells whether that call is
  // still waiting.
  std::promise<void> returned;
  auto worker = std::async(std::launch::async, [&] {
    qeMsgLog(0x10010, "worker failed");
    returned.set_value();
  });
  ASSERT_TRUE(w.WaitNotified(1));
  auto done = returned.get_future();
  // A zero wait only looks at the state. The record is queued but nobody has delivered it, so the
  // worker must still be inside its call.
  EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // The box opens here, on this thread, and the hook logs from inside it. That nested report must
  // be handled while the outer delivery is still running.
  qeMsgDeliverPending();
  ASSERT_EQ(worker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The box and the status line are the only events: level 0x10010 has report place 0, so it adds
  // no record of its own.
  ASSERT_EQ(w.events.size(), 2u);
  EXPECT_EQ(w.events[0].substr(0, 26), "box16:Norvane Editor:worke");
  EXPECT_EQ(w.events[1], "out1:status while box is open");
}

TEST_F(Log, RemovingTheWindowReleasesWaitingWorkers) {
  FakeWindow w;
  qeMsgSetReportWindows(&w);
  auto worker = std::async(std::launch::async, [] { qeMsgLog(0x2040000, "never shown"); });
  ASSERT_TRUE(w.WaitNotified(1));
  // Nothing has been delivered yet. Taking the window away must drop the queued record and let the
  // worker return, not leave it waiting.
  qeMsgSetReportWindows(nullptr);
  ASSERT_EQ(worker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(w.events.empty());
  // The line in the file does not depend on the window, so it is there although the record was
  // never shown.
  EXPECT_EQ(FileText(), "[00:00:000][M] : never shown\n");
}
