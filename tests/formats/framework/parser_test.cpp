/*
 * Checks the base reader through a stub subclass that reads no file: which board services it calls
 * and in what order, how it turns steps into percentages, and how it probes a folder and a debug
 * marker. Service calls, reports and progress messages go to recorders set up before the reader is
 * built. The pipeline tests look at them after the reader's scope has closed, so work done in its
 * destructor counts too. The progress window, the BoardStation hook and TMPDIR outlive a single
 * reader, so whatever sets them also puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "formats/framework/qePcbParser.h"
#include "platform/files.h"
#include "platform/window.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

// A reader that has only the pipeline's steps (or as many as it is told).
class StepReader : public qePcbParser {
 public:
  explicit StepReader(const char* path = "/nowhere/x.qea") : qePcbParser(0x30000, qeFile(path)) {}
  // Reads nothing and hands the board to the base class; with null the reader stays without a
  // board.
  void Parse(qeLibBoard* board) override {
    if (board != nullptr) AttachBoard(board);
  }
  bool Bind() override { return true; }
  // Changes the total but leaves the current step alone, which the clamping test relies on when it
  // lowers the total midway.
  void SetTotal(int32_t total) { nTotalStep = total; }
  void Step() { StepProgress(); }
};

// Logs a word per call in call order and ignores the arguments, so a fake board pointer is enough.
struct RecordingServices : qeBoardServices {
  std::vector<std::string> calls;
  void NormalizeAngles(qeLibBoard*, qeMgrPcbLib*) override { calls.push_back("angles"); }
  void UpdatePowerNetNames(qeLibBoard*) override { calls.push_back("power"); }
  void GenerateNetTrace(qeLibBoard*) override { calls.push_back("trace"); }
  void GenerateGuide(qeLibBoard*) override { calls.push_back("guide"); }
  void LinkCadNet(qeLibBoard*) override { calls.push_back("link"); }
  void UpdateQuadTree(qeLibBoard*) override { calls.push_back("quad"); }
  void AddUsingAttributes(qeLibBoard*) override { calls.push_back("attrs"); }
};

// The progress window of the tests: the test thread is the UI thread, so a
// send calls the handler at once.
struct ProgressWindow {
  std::vector<stLoadProgress> seen;
  plat::WindowHandle handle = 0;
  ProgressWindow() {
    plat::SetUiThread();
    plat::WindowDesc desc;
    handle = plat::CreateWindow(desc);
    plat::SetWindowHandler(handle, [this](plat::WindowHandle, uint32_t msg, uintptr_t w, intptr_t) {
      // w points at the sender's struct, so a copy is kept instead of the pointer.
      if (msg == QE_MSG_LOAD_PROGRESS) seen.push_back(*reinterpret_cast<stLoadProgress*>(w));
      return intptr_t{0};
    });
    qePcbParser::SetProgressWindow(handle);
  }
  ~ProgressWindow() {
    // The window setting is static: clearing it before the window goes keeps later readers from
    // sending to a dead handle.
    qePcbParser::SetProgressWindow(0);
    plat::DestroyWindow(handle);
  }
};

// Readers only pass the board pointer on; no test here dereferences it.
qeLibBoard* FakeBoard() {
  // Being static, the anchor gives the same address on every call, so a test can compare a
  // received board with FakeBoard().
  static int anchor = 0;
  return reinterpret_cast<qeLibBoard*>(&anchor);
}

std::vector<std::string> StatusLines(const qeTest::MsgCapture& capture) {
  std::vector<std::string> lines;
  for (const auto& r : capture.reports())
    if (r.level == QE_REPORT_STATUS) lines.push_back(r.message);
  return lines;
}

}  // namespace

TEST(PcbParser, ReaderWithoutBoardRunsNothingAndReportsNothing) {
  ProgressWindow window;
  RecordingServices services;
  qeTest::MsgCapture capture;
  {
    StepReader reader;
    reader.SetBoardServices(&services);
  }
  EXPECT_EQ(capture.count(), 0u);
  EXPECT_TRUE(services.calls.empty());
  EXPECT_TRUE(window.seen.empty());
}

TEST(PcbParser, PipelineRunsSevenStepsInOrderWithProgress) {
  ProgressWindow window;
  RecordingServices services;
  qeTest::MsgCapture capture;
  {
    StepReader reader;
    reader.SetBoardServices(&services);
    reader.Parse(FakeBoard());
  }
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"angles", "power", "trace", "guide", "link", "quad", "attrs"}));
  // Percentages are step / 7 rounded to the nearest whole: 1/7 is 14.29 and gives 14, 2/7 is 28.57
  // and gives 29.
  EXPECT_EQ(StatusLines(capture), (std::vector<std::string>{"Loading... 14%", "Loading... 29%",
                                                            "Loading... 43%", "Loading... 57%",
                                                            "Loading... 71%", "Loading... 86%",
                                                            "Loading... 100%"}));
  // Eight messages for seven steps: the last one repeats 7 of 7.
  ASSERT_EQ(window.seen.size(), 8u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(window.seen[i].nStep, i + 1);
  EXPECT_EQ(window.seen.back().nStep, 7);
  EXPECT_EQ(window.seen.back().nTotal, 7);
  EXPECT_EQ(window.seen.back().pBoard, FakeBoard());

  // Step names and channels: the first step on the transcript only, the rest
  // at message level too.
  ASSERT_GE(capture.count(), 2u);
  EXPECT_EQ(capture.reports()[0].message, "Process Start Validate Minus Angle");
  EXPECT_EQ(capture.reports()[0].level, QE_REPORT_TRANSCRIPT);
  // Without this flag the loop would pass even if the message never came.
  bool sawLast = false;
  for (const auto& r : capture.reports())
    if (r.message == "Process End Add Using Attributes") {
      sawLast = true;
      EXPECT_EQ(r.level, QE_REPORT_TRANSCRIPT | QE_LEVEL_MESSAGE);
    }
  EXPECT_TRUE(sawLast);
}

TEST(PcbParser, StepProgressClampsAndRoundsHalvesUp) {
  ProgressWindow window;
  qeTest::MsgCapture capture;
  StepReader reader;
  reader.SetTotal(200);
  reader.Step();  // 0.5% rounds to 1: reported
  reader.Step();  // 1.0% is still 1: not reported
  EXPECT_EQ(StatusLines(capture), (std::vector<std::string>{"Loading... 1%"}));

  capture.Clear();
  // The count is already 2, so with a total of 2 the next step would make 3 and is held at 2. The
  // percentage before it is taken as 1 of 2, not as the 1% last reported, so 100% counts as a
  // change each time.
  reader.SetTotal(2);
  reader.Step();  // clamped at 2 of 2; the previous percentage is 50
  EXPECT_EQ(reader.GetCurStep(), 2);
  reader.Step();  // still 2 of 2: 100% reported again
  EXPECT_EQ(StatusLines(capture),
            (std::vector<std::string>{"Loading... 100%", "Loading... 100%"}));
  EXPECT_EQ(window.seen.back().nStep, 2);
  EXPECT_EQ(window.seen.back().nTotal, 2);
}

// Readers step the progress from their worker threads at once: every step
// counts once, and the count never passes the total.
TEST(PcbParser, StepProgressFromManyThreadsCountsEveryStep) {
  // Eight threads take 100 steps each. Under a total of 100000 a lost step would leave the count
  // below 800; under 500 the count must stop at 500.
  for (int32_t total : {100000, 500}) {
    StepReader reader;
    reader.SetTotal(total);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&reader] {
        for (int i = 0; i < 100; ++i) reader.Step();
      });
    // The threads hold a reference to reader, so they must end before the count is read and the
    // reader goes.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(reader.GetCurStep(), std::min<int32_t>(800, total));
  }
}

TEST(PcbParser, ProbeDesignFolder) {
  // The process id keeps runs at the same time apart, and the removal clears leftovers of an
  // earlier run.
  const fs::path root = fs::temp_directory_path() / ("qe_probe_" + std::to_string(getpid()));
  fs::remove_all(root);
  // A kind of 0 means the folder was not recognised. One missing entry is enough for that, as in
  // matrix_only and no_frame, and odb_wins fits every kind to fix which comes first.
  struct Case {
    const char* name;
    std::vector<const char*> entries;
    int32_t kind;
  } cases[] = {
      {"odb", {"matrix", "steps"}, QE_KIND_ODB},
      {"matrix_only", {"matrix"}, 0},
      {"drc_ext_frame", {"drc", "ext", "frame"}, QE_KIND_SCH_FOLDER},
      {"no_frame", {"drc", "ext"}, 0},
      {"odb_wins", {"matrix", "steps", "drc", "ext", "frame", "pcb"}, QE_KIND_ODB},
      {"bs", {"pcb"}, QE_KIND_BOARDSTATION},
  };
  qePcbParser::SetBoardStationTest([](const qeString& folder) {
    return fs::exists(fs::path(static_cast<const char*>(folder)) / "pcb");
  });
  for (const Case& c : cases) {
    const fs::path folder = root / c.name;
    fs::create_directories(folder);
    for (const char* e : c.entries) fs::create_directories(folder / e);
    StepReader reader(folder.c_str());
    EXPECT_EQ(reader.qeProbeDesignFolder(), c.kind) << c.name;
  }
  // The hook is static, so it is taken out again for the tests that follow.
  qePcbParser::SetBoardStationTest(nullptr);
  fs::remove_all(root);
}

TEST(PcbParser, DebugMarkerAsEmptyFileSetsTheFlag) {
  const fs::path tmp = fs::temp_directory_path() / ("qe_dbg_" + std::to_string(getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp / "Norvane/debug");
  const char* old = std::getenv("TMPDIR");
  // Copied, because the pointer from getenv may no longer hold once setenv changes the variable.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  {
    StepReader reader;
    EXPECT_FALSE(reader.IsDebug());
  }
  { std::FILE* f = std::fopen((tmp / "Norvane/debug/_xmember").c_str(), "w"); std::fclose(f); }
  {
    StepReader reader;
    EXPECT_TRUE(reader.IsDebug());
  }
  // A variable that was not set before is removed, not left behind as an empty one.
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  fs::remove_all(tmp);
}
