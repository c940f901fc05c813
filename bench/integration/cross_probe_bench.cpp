// The cross-probe round trip with Xpedition at 10k and 100k objects, against
// a fake Xpedition on the fake automation host:
// - forward: a schematic view with every instance selected sends message
//   100; the window builds the probe list, finds the tool's window, and the
//   channel writes its script into the work base and has the tool run it
//   (the fake only takes the call here; its own reading of the script is
//   timed apart);
// - reverse: a left release reads the tool's selection of the same
//   components back and applies it to a board of as many placed components,
//   and to the schematic that shows them selected already (the echo test);
// - PADS Layout's forward run of as many select calls;
// - the peer: a plain copy of the same kind and text pairs.
// The fake counts calls but keeps no transcript, so its bookkeeping stays
// out of our figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "integration/crossprobe/CCadCrossProbeDlg.h"
#include "integration/crossprobe/qeCrossProbeAutomation.h"
#include "integration/crossprobe/qeCrossProbeFrame.h"
#include "model/qeMgrObjCad.h"
#include "model/qeSchInst.h"
#include "model/qeSchematic.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/raw_input.h"
#include "tests/integration/automation/fake_tools.h"
#include "tests/view/view_fixture.h"

extern char** environ;

namespace {

using namespace qeLibrary;
namespace fs = std::filesystem;

struct Frame : qeCrossProbeFrame {
  qePCBView* view = nullptr;
  qePCBView* GetCrossProbeView() override { return view; }
  bool IsCrossProbing() override { return true; }
  bool GetCrossProbeFit() override { return false; }
  bool GetCrossProbeMove() override { return false; }
  void ShowCrossProbeProperties(const qeObjCad*) override {}
  void RefreshCrossProbePanes(bool, bool) override {}
  void UpdateCrossProbeDisplayPanes(int32_t) override {}
};

// A copy of /bin/sleep under a tool's image name, optionally holding a file
// open; killed at the end.
struct Tool {
  pid_t pid = -1;
  Tool(const fs::path& dir, const std::string& image, const std::string& heldFile) {
    fs::create_directories(dir);
    const std::string exe = (dir / image).string();
    fs::copy_file("/bin/sleep", exe, fs::copy_options::overwrite_existing);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!heldFile.empty()) posix_spawn_file_actions_addopen(&actions, 3, heldFile.c_str(), O_RDONLY, 0);
    std::string a0 = exe, a1 = "600";
    char* argv[] = {a0.data(), a1.data(), nullptr};
    posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Tool() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

plat::WindowHandle Window(int32_t pid, const char* cls, const char* title, plat::WindowHandle parent) {
  plat::WindowDesc d;
  d.className = cls;
  d.title = title;
  d.parent = parent;
  d.visible = true;
  d.rect = parent ? plat::WindowRect{0, 0, 800, 600} : plat::WindowRect{100, 100, 900, 700};
  d.processId = pid;
  return plat::CreateWindow(d);
}

struct World {
  explicit World(int32_t n) {
    plat::ResetWindowSystem();
    plat::SetUiThread();
    plat::ResetRawInput();
    root = fs::temp_directory_path() / ("norvane_crossprobe_bench_" + std::to_string(::getpid()) + "_" + std::to_string(n));
    fs::remove_all(root);
    fs::create_directories(root);
    workBase = (root / "work").string();
    ::mkdir(workBase.c_str(), 0700);
    const std::string base = workBase;
    qePowerPCB::SetWorkBaseSource([base] { return base; });
    host.SetQuiet(true);

    // The board: n placed components U0 ... U(n-1).
    boardView = qeTest::LoadedView(viewFrame, n * 13);
    // The schematic: one sheet of n instances, all selected.
    schematicView = std::make_unique<qePCBView>();
    schematicView->SetFrame(&viewFrame);
    auto* schematic = new qeSchematic();
    auto* sheet = new qeSchSheet();
    schematic->AddSheet(sheet);
    for (int32_t i = 0; i < n; ++i) {
      auto* inst = new qeSchInst();
      inst->refDes = ("U" + std::to_string(i)).c_str();
      for (const char* pinName : {"1", "2"}) {
        auto* pin = new qeSchPin();
        pin->pinName = pinName;
        inst->AddPin(pin);
      }
      sheet->AddItem(inst);
      schematic->GetSelectionManager().SetObjectMode(inst, true, 1);
    }
    sheet->BuildTypedLists();
    schematicView->m_schematic = schematic;
    schematicView->GetDisplay().SetSheetCount(1);
    schematicView->GetDisplay().SetActiveSheet(1);

    dlg.Create(nullptr);
    dlg.SetOwner(&frame);
    dlg.SetChannels(&tools);

    // PADS Layout holding its design open, below Xpedition's window.
    pcb = (root / "board.pcb").string();
    std::ofstream(pcb) << "design\n";
    pads = std::make_unique<Tool>(root / "pads", "POWERPCB.EXE", pcb);
    padsMain = Window(pads->pid, "Afx:400000:8", "PADS Layout", 0);
    padsTool = std::make_unique<qeTest::FakePadsTool>(host, pcb);
    // Xpedition with the same n components selected; running a script is
    // only taken here.
    xpedition = std::make_unique<Tool>(root / "xp", "ExpeditionPCB.exe", "");
    xpMain = Window(xpedition->pid, "Afx:400000:8", "Xpedition PCB", 0);
    plat::WindowHandle w = xpMain;
    for (int i = 0; i < 3; ++i) w = Window(xpedition->pid, i == 2 ? "AfxFrameOrView140" : "Afx:400000:0", "", w);
    xpView = w;
    xp = std::make_unique<qeTest::FakeXpeditionTool>(host, "xp", static_cast<int32_t>(xpMain));
    xp->app->Method(10, true);
    for (int32_t i = 0; i < n; ++i) xp->comps.items.push_back(xp->Component("U" + std::to_string(i)));
    host.AddRunning(xp->Entry());

    for (int32_t i = 0; i < n; ++i) {
      kinds.Add(PROBE_COMPONENT);
      texts.Add(qeString(("U" + std::to_string(i)).c_str()));
    }
  }
  ~World() {
    qePowerPCB::SetWorkBaseSource(nullptr);
    fs::remove_all(root);
  }

  plat::VirtualClock clock;
  plat::ScopedClock scopedClock{&clock};
  qeTest::FakeHost host;
  plat::ScopedAutomationHost scopedHost{&host};
  fs::path root;
  std::string workBase, pcb;
  qeTest::RecordingFrame viewFrame;
  std::unique_ptr<qePCBView> boardView, schematicView;
  Frame frame;
  CCadCrossProbeDlg dlg;
  qeAutomationCrossProbeChannels tools{&dlg};
  std::unique_ptr<Tool> xpedition, pads;
  plat::WindowHandle xpMain = 0, xpView = 0, padsMain = 0;
  std::unique_ptr<qeTest::FakeXpeditionTool> xp;
  std::unique_ptr<qeTest::FakePadsTool> padsTool;
  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
};

World*& CurrentWorld() {
  static World* world = nullptr;
  return world;
}

World& TheWorld(int32_t n) {
  // One world at a time: each holds its processes and windows. The last one
  // goes before the platform's own statics do.
  static int32_t size = 0;
  World*& world = CurrentWorld();
  if (world == nullptr || size != n) {
    delete std::exchange(world, nullptr);
    world = new World(n);
    size = n;
    // Registered after the statics the world started, so it runs first.
    static const bool cleanup =
        std::atexit([] { delete std::exchange(CurrentWorld(), nullptr); }) == 0;
    (void)cleanup;
  }
  return *world;
}

void BM_XpeditionForward(benchmark::State& state) {
  World& w = TheWorld(static_cast<int32_t>(state.range(0)));
  w.frame.view = w.schematicView.get();
  const uint8_t request[3] = {1, 0, 0};
  const int before = w.host.calls();
  for (auto _ : state) w.dlg.OnCrossProbeSelection(0, reinterpret_cast<intptr_t>(request));
  std::string script;
  plat::ReadWholeFile(w.workBase + "/cp2mxe.vbs", script);
  state.counters["script_KiB"] = static_cast<double>(script.size()) / 1024.0;
  state.counters["calls"] = static_cast<double>(w.host.calls() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FakeRunsXpeditionScript(benchmark::State& state) {
  World& w = TheWorld(static_cast<int32_t>(state.range(0)));
  w.frame.view = w.schematicView.get();
  const uint8_t request[3] = {1, 0, 0};
  w.dlg.OnCrossProbeSelection(0, reinterpret_cast<intptr_t>(request));
  std::string script;
  plat::ReadWholeFile(w.workBase + "/cp2mxe.vbs", script);
  qeTest::FakeDesign design;
  for (int32_t i = 0; i < state.range(0); ++i) design.components["U" + std::to_string(i)] = {};
  for (auto _ : state) {
    w.xp->design = design;
    w.xp->Run(script);
    benchmark::DoNotOptimize(w.xp->design.selected.size());
  }
  state.counters["selected"] = static_cast<double>(w.xp->design.selected.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReadBack(benchmark::State& state, bool echo) {
  World& w = TheWorld(static_cast<int32_t>(state.range(0)));
  w.frame.view = echo ? w.schematicView.get() : w.boardView.get();
  for (auto _ : state) {
    qeProcess process;
    process.AttachWindow(w.xpView);
    w.tools.ReadXpeditionSelection(process, false);
  }
  const qeMgrObjCad& selection = echo ? w.schematicView->GetSchematic()->GetSelectionManager()
                                      : w.boardView->GetBoardPtr()->GetSelectionManager();
  state.counters["selected"] = static_cast<double>(selection.GetList(1)->GetCount());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_XpeditionReadBackToBoard(benchmark::State& state) { ReadBack(state, false); }

// The read alone, without applying: where the read-back's time goes.
void BM_XpeditionReadList(benchmark::State& state) {
  World& w = TheWorld(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    qeProcess process;
    process.AttachWindow(w.xpView);
    qeContainerVector<int> kinds;
    qeContainerVector<qeString> texts;
    w.tools.ReadXpeditionList(process, kinds, texts);
    benchmark::DoNotOptimize(texts.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_XpeditionReadBackEcho(benchmark::State& state) { ReadBack(state, true); }

void BM_PadsForward(benchmark::State& state) {
  World& w = TheWorld(static_cast<int32_t>(state.range(0)));
  const int before = w.host.calls();
  for (auto _ : state) {
    qeProcess process;
    process.AttachWindow(w.padsMain);
    w.tools.ProbePads(w.kinds, w.texts, 1, process);
  }
  state.counters["calls"] = static_cast<double>(w.host.calls() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peer: copying the same kind and text pairs.
void BM_PlainCopyOfTheList(benchmark::State& state) {
  World& w = TheWorld(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    qeContainerVector<int> kinds(w.kinds);
    qeContainerVector<qeString> texts(w.texts);
    benchmark::DoNotOptimize(texts.GetCount() + kinds.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every benchmark at 10k, then every one at 100k: one world at a time.
void Register(int64_t n) {
  for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
           {"BM_XpeditionForward", BM_XpeditionForward},
           {"BM_FakeRunsXpeditionScript", BM_FakeRunsXpeditionScript},
           {"BM_XpeditionReadList", BM_XpeditionReadList},
           {"BM_XpeditionReadBackToBoard", BM_XpeditionReadBackToBoard},
           {"BM_XpeditionReadBackEcho", BM_XpeditionReadBackEcho},
           {"BM_PadsForward", BM_PadsForward},
           {"BM_PlainCopyOfTheList", BM_PlainCopyOfTheList}})
    benchmark::RegisterBenchmark(name, fn)->Arg(n)->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
  Register(10000);
  Register(100000);
  return true;
}();

}  // namespace
