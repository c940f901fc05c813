// The frame's two busy message paths: transcript lines (each line rewrites
// the transcript of up to 10,000 characters) and load-progress sends from a
// worker. Beside each, the bare mechanism it is built on: appending to a
// capped string, and a send to a window that does nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "frame_setup.h"
#include "foundation/qeMsgWindow.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/window.h"

using namespace qeLibrary;

namespace {

class BenchFrame : public CMainFrame {
 public:
  void SetLoadingView(qeFrameView* view) { m_loadingView = view; }
};

using FrameSetup = qeBench::FrameSetup<BenchFrame>;

const std::string kLine = "Update NetConnection : 1288 connections on 6 layers were rebuilt.";

void BM_TranscriptLines(benchmark::State& state) {
  FrameSetup setup;
  stMsgOutput record;
  record.index = 2;
  record.source = "M";
  record.message = kLine.c_str();
  for (auto _ : state) {
    for (int i = 0; i < 20000; ++i) setup.frame->OnMsgOutput(record);
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_TranscriptLines)->Unit(benchmark::kMillisecond);

// Peer: the same lines appended to a string capped at 10,000 characters.
void BM_CappedStringAppend(benchmark::State& state) {
  for (auto _ : state) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
      if (!text.empty()) text += "\r\n";
      text += "[12:00:00] M : " + kLine;
      if (text.size() > 10000) text.erase(0, text.size() - 10000);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_CappedStringAppend)->Unit(benchmark::kMillisecond);

// 10,000 progress sends from a worker, served by the user-interface thread.
void SendsFromWorker(benchmark::State& state, plat::WindowHandle target, uint32_t message, uintptr_t wparam) {
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      for (int i = 0; i < 10000; ++i) plat::SendWindowMessage(target, message, wparam);
      done = true;
    });
    while (!done.load())
      if (!plat::DispatchOneMessage()) std::this_thread::yield();
    worker.join();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

struct NullView : public qeFrameView {
  using qeFrameView::qeFrameView;
  void LoadDesign(qeViewFrame&) override {}
  bool ShowsBoard() const override { return true; }
  bool ShowsSchematic() const override { return false; }
  const void* GetDesign() const override { return this; }
};

void BM_ProgressSends(benchmark::State& state) {
  FrameSetup setup;
  NullView view(setup.frame.get(), nullptr);
  stLoadProgress progress;
  progress.nStep = 5;
  progress.nTotal = 100;
  progress.pBoard = nullptr;  // the loading view
  setup.frame->SetLoadingView(&view);
  SendsFromWorker(state, setup.frame->Handle(), QE_MSG_LOAD_PROGRESS, reinterpret_cast<uintptr_t>(&progress));
  if (view.m_progressRange.load() != 100) state.SkipWithError("progress did not reach the view");
  setup.frame->SetLoadingView(nullptr);
}
BENCHMARK(BM_ProgressSends)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same sends to a window whose handler does nothing.
void BM_BareSends(benchmark::State& state) {
  plat::ResetWindowSystem();
  plat::SetUiThread();
  plat::WindowDesc desc;
  desc.className = "Null";
  desc.handler = [](plat::WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; };
  plat::WindowHandle window = plat::CreateWindow(desc);
  SendsFromWorker(state, window, QE_MSG_LOAD_PROGRESS, 0);
}
BENCHMARK(BM_BareSends)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
