// One refresh of the running-application list, the start page's first work
// on the user-interface thread, beside one pass over the process table
// (plat::ListProcesses), in the same run. Every tool the finders know runs
// as a real process under its image name (copies of sleep, or of tail
// holding the design open), with its windows and automation servers, and
// idle fillers bring the machine to at least 500 processes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/quick_pass.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "platform/automation.h"
#include "platform/process.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "tests/integration/automation/fake_servers.h"
#include "tests/support/fake_tools.h"

namespace {

using namespace qeLibrary;
namespace fs = std::filesystem;

// Builds one simulated desktop of processes, windows and automation servers, then times two
// operations against it. The desktop is a function-local static, so whichever benchmark runs first
// pays for the setup, outside its timed loop, and both see the same process table. Its constructor
// sets the ready flag last, from the dialog's Create; the refresh benchmark skips itself when the
// flag is false, while the process-table benchmark uses no dialog and does not look at it.
constexpr size_t kProcesses = 500;

struct Desktop {
  Desktop() {
    // The process id in the name keeps two simultaneous runs out of each other's folder.
    root = fs::temp_directory_path() / ("norvane_running_apps_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    char buffer[4096];
    old = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
    // On POSIX a path such as C:/al/board.brd is an ordinary relative name, so with root as the
    // working folder the C:/al in a window title leads to the folder made below. On failure the
    // constructor stops here and ready stays false.
    if (::chdir(root.c_str()) != 0) return;
    tools = std::make_unique<qeTest::FakeTools>(root);
    plat::SetUiThread();
    plat::ResetWindowSystem();
    auto file = [&](const std::string& relative) {
      const fs::path p = root / relative;
      fs::create_directories(p.parent_path());
      std::ofstream(p) << "design\n";
      return p.string();
    };
    file("C:/al/board.brd");
    file("c:/bs/design/pcb/layout");
    const int32_t capture = Start("Capture.exe");
    Start("da.exe", {}, {"-schematic", "C:/da/Board"});
    Start("VIEWDRAW.EXE");
    Start("BDSCHEME.EXE", file("zk/board.pcb"));
    Start("DFBOARDTOOL.EXE", file("zk/top.dsgn"));
    const int32_t system = Start("SYSDSNER.EXE");
    Start("POWERPCB.EXE", file("pads/live.pcb"));
    const int32_t me = plat::CurrentProcessId();
    // No process was started for this tool or the next, so their windows carry the benchmark's own
    // process id.
    Window("Allegro PCB Designer: board.brd Project: C:/al", me);
    Window("Layout - c:/bs/design", me);
    qeTest::FakeTools::Capture(capture, "OrCAD Capture - [C:\\cap\\design.opj]");
    Window("System Designer : C:\\zuken\\top.sdm", system);
    auto* xp = host.Own<qeTest::FakeXpedition>(host, "x", "C:/xp/board.pcb");
    auto* dx1 = host.Own<qeTest::FakeDxDesigner>(host, "d1", "C:/dx/proj.prj");
    auto* dx2 = host.Own<qeTest::FakeDxDesigner>(host, "d2", "C:/dx/proj.prj");
    for (const qeTest::FakeRunning& r : {xp->Entry(), dx1->Entry(), dx2->Entry()}) host.AddRunning(r);
    plat::SetAutomationHost(&host);
    // Counted after the tools have started, so the fillers only make up the difference: with 180
    // processes present the loop starts 320, with 500 or more none.
    const size_t now = plat::ListProcesses().size();
    for (size_t i = now; i < kProcesses; ++i) Start("filler");
    Window("Norvane Editor", me);
    dialog = std::make_unique<qeTranslatorOpenAppDlg>();
    dialog->m_nMode = qeTranslatorOpenAppDlg::MODE_IMPORT;
    ready = dialog->Create();
  }
  ~Desktop() {
    // The dialog goes first, then the global host pointer is cleared while host still exists. The
    // tools go before their folder, and the working folder is left before it is deleted.
    dialog.reset();
    plat::SetAutomationHost(nullptr);
    tools.reset();
    if (::chdir(old.c_str()) != 0) return;
    fs::remove_all(root);
  }

  int32_t Start(const std::string& image, const std::string& follow = {}, const std::vector<std::string>& args = {}) {
    return tools->Start(image, follow, args);
  }
  static plat::WindowHandle Window(const std::string& title, int32_t pid, const std::string& cls = "Tool",
                                   plat::WindowHandle parent = 0) {
    return qeTest::FakeTools::Window(title, pid, cls, parent);
  }

  fs::path root;
  std::string old;
  qeTest::FakeHost host;
  std::unique_ptr<qeTest::FakeTools> tools;
  std::unique_ptr<qeTranslatorOpenAppDlg> dialog;
  bool ready = false;
};

Desktop& TheDesktop() {
  static Desktop desktop;
  return desktop;
}

void BM_RunningAppsRefresh(benchmark::State& state) {
  Desktop& d = TheDesktop();
  if (!d.ready) {
    state.SkipWithError("the desktop could not be set up");
    return;
  }
  for (auto _ : state) {
    d.dialog->FindRunningApplications();
    benchmark::DoNotOptimize(d.dialog->GetRowCount());
  }
  state.counters["rows"] = d.dialog->GetRowCount();
  state.counters["processes"] = static_cast<double>(plat::ListProcesses().size());
}
BENCHMARK(BM_RunningAppsRefresh)->Unit(benchmark::kMillisecond)->MinTime(qeBench::Seconds(2.0));

void BM_ListProcessesPeer(benchmark::State& state) {
  // Called only for its effect: the process table is filled even when a filter runs this benchmark
  // alone.
  TheDesktop();
  size_t n = 0;
  for (auto _ : state) {
    n = plat::ListProcesses().size();
    benchmark::DoNotOptimize(n);
  }
  state.counters["processes"] = static_cast<double>(n);
}
BENCHMARK(BM_ListProcessesPeer)->Unit(benchmark::kMillisecond)->MinTime(qeBench::Seconds(2.0));

}  // namespace
