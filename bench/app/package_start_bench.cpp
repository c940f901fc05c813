// Starting a locked share package up to the first paint of its board, in the
// program's own frame: the directory read, the unlock (one Argon2id
// derivation at the builder's limits), the extraction, the ".qed" load and
// the paint of a 1920 x 1080 view. In the same run pcb-rnd (Debian) loads
// the same board as PADS ASCII and exports a PNG, as a separate process;
// time_ratio is ours over pcb-rnd's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeFrameShell.h"
#include "app/qeMainFramePackageHost.h"
#include "bench/formats/pads/pads_generator.h"
#include "bench/formats/pads/pads_process.h"
#include "foundation/CSelfExtractor.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "ui/qeSharePackageSetupDlg.h"
#include "view/qePCBView.h"

extern char** environ;

using namespace qeLibrary;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kPassword = "bench password";

// A clean kit and a program whose design views are the real ones.
struct Program {
  explicit Program(const std::string& folder, const std::string& program) {
    plat::ResetWindowSystem();
    plat::ui::ResetKit();
    plat::SetUiThread();
    plat::Registry::CurrentUser().UseFile(folder + "/registry");
    app.SetProgramPath(program.c_str());
    app.SetTempFolder(folder.c_str());
    qeFrameShell(app).CreateDocumentTemplate();
    frame = std::make_unique<CMainFrame>();
    app.SetMainFrame(frame.get());
    frame->OnCreate();
  }
  ~Program() {
    frame.reset();
    app.SetMainFrame(nullptr);
    plat::ClearQuit();
  }
  qePCBView* Board() const {
    for (qePCBView* v : frame->GetDesignViews())
      if (v->HasBoard()) return v;
    return nullptr;
  }
  CEditorApp app;
  std::unique_ptr<CMainFrame> frame;
};

struct Fixture {
  std::string folder, asc, program;
  int64_t objects = 0;
};

// The PADS board with every count scaled by `permille` thousandths, saved
// as the program's locked package.
Fixture MakeFixture(int64_t permille) {
  Fixture f;
  char pattern[] = "/tmp/norvane-package-bench-XXXXXX";
  f.folder = mkdtemp(pattern);
  f.asc = f.folder + "/board.asc";
  // Not "norvane": that is the settings folder in the temporary folder.
  f.program = f.folder + "/Shared.exe";
  qeBench::stPadsBoardSize size;
  for (int32_t* count : {&size.nParts, &size.nSignals, &size.nCorners, &size.nPours})
    *count = static_cast<int32_t>(*count * permille / 1000);
  std::ofstream(f.asc, std::ios::binary) << qeBench::MakePadsBoard(size);
  const std::string document = f.folder + "/Board.qed";
  {
    Program setup(f.folder, f.program);
    setup.frame->OpenDocument(f.asc.c_str(), 0, "");
    setup.frame->WaitForDocumentLoad();
    qePCBView* board = setup.Board();
    if (board == nullptr) return f;
    f.objects = board->GetBoardPtr()->GetChildren().GetCount();
    qeMainFramePackageHost host(*setup.frame);
    uint8_t hiding[qeSharePackageGeneral::HIDE_COUNT] = {};
    host.SaveDesignForPackage(document, hiding);
  }
  std::ofstream(f.folder + "/stub", std::ios::binary) << "#!PROGRAM";
  CSelfExtractor writer;
  const bool made = writer.SetLockPassword(kPassword) && writer.AddFile(document) &&
                    writer.CreatePackage(f.folder + "/stub", f.program) == QE_PKG_DONE;
  if (!made) f.objects = 0;
  plat::DeleteFile(document);
  return f;
}

// One package start to the first paint; answers the seconds taken.
double StartPackage(const Fixture& f) {
  const std::string temp = f.folder + "/run";
  plat::RemoveTree(temp);
  plat::MakeFolder(temp);
  Program run(temp, f.program);
  const auto t0 = Clock::now();
  CMainFrame& frame = *run.frame;
  frame.ReadPackageDirectory();
  frame.Extractor().Unlock(kPassword);  // what the password dialog's OK runs
  frame.InitFrame();
  frame.OnTimer(CMainFrame::TIMER_OPEN_PACKAGE);
  qePCBView* board = run.Board();
  if (board == nullptr) return -1;
  board->OnSize(1920, 1080);
  board->Invalidate();
  board->Paint();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_PackageStartToFirstPaint(benchmark::State& state) {
  qeMsgSetMask(0);
  const Fixture f = MakeFixture(state.range(0));
  if (f.objects == 0) {
    state.SkipWithError("the board could not be packed");
    plat::RemoveTree(f.folder);
    return;
  }
  double ours = 0;
  for (auto _ : state) ours = StartPackage(f);
  state.counters["objects"] = static_cast<double>(f.objects);
  state.counters["ours_s"] = ours;
  // The peer only where it ends in minutes (the whole board takes it half
  // an hour): pcb-rnd's PNG exporter run straight from the command line.
  // Its batch interface's Export action died of SIGSEGV on this board; the
  // exporter ends with status 1 and an empty picture (pcb-rnd
  // 3.0.6), which the row's label then says instead of a ratio.
  if (state.range(1) != 0) {
    const std::string png = f.folder + "/pcbrnd.png", log = f.folder + "/pcbrnd.log";
    const qeBench::stRun theirs =
        qeBench::RunProcess({"pcb-rnd", "-x", "png", "--outfile", png, f.asc}, "/dev/null", log);
    // The picture's size tells whether a board was drawn.
    std::string picture;
    plat::ReadWholeFile(png, picture);
    const bool drawn = theirs.ExitedZero() && picture.size() > 1000;
    state.counters["pcbrnd_png_kB"] = static_cast<double>(picture.size()) / 1e3;
    state.counters["pcbrnd_s"] = theirs.seconds;
    state.counters["pcbrnd_drawn"] = drawn ? 1 : 0;
    if (drawn) {
      qeBench::SetTimeRatio(state, ours, "pcb-rnd", theirs);
    } else {
      // No ratio: the label names the peer, how it ended and what it said
      // last.
      std::string said;
      plat::ReadWholeFile(log, said);
      while (!said.empty() && said.back() == '\n') said.pop_back();
      const size_t lastLine = said.find_last_of('\n');
      std::string failure = qeBench::PeerFailure("pcb-rnd", theirs);
      if (failure.empty()) failure = "pcb-rnd drew no board";
      state.SetLabel(failure + ", picture " + (plat::IsRegularFile(png) ? "written" : "missing") + ": " +
                     said.substr(lastLine == std::string::npos ? 0 : lastLine + 1));
    }
  }
  plat::RemoveTree(f.folder);
  if (ours < 0) state.SkipWithError("the package did not open");
}
// Arguments: the generated board's counts in thousandths of the whole
// board (73: about 50k objects, 734: about 500k), and whether pcb-rnd runs
// beside it.
BENCHMARK(BM_PackageStartToFirstPaint)->Args({73, 1})->Args({734, 0})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
