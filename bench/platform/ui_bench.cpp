// The UI kit's hot paths: an idle update pass over 600 ribbon and status
// elements, 100,000 sends from a worker and 1,000,000 posts, each served
// by the user-interface thread. GLib's main context does the same sends
// and posts beside it (a send there is an invoke the worker waits for).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/ui/frame.h"
#include "platform/ui/panes.h"
#include "platform/ui/ribbon.h"
#include "platform/window.h"

#ifdef NORVANE_HAVE_GLIB
#include <glib.h>
#endif

using namespace qeLibrary::plat;
using namespace qeLibrary::plat::ui;

namespace {

// Times message traffic and idle updates on the thread that calls SetUiThread. The kit benchmarks
// reset the kit, build their widgets in an inner block and reset it again once those are gone. For
// sends and posts a new worker thread per iteration produces the messages while the benchmark's
// own thread dispatches them, so thread start and join are part of the time. The GLib benchmarks
// repeat this pattern on a private main context, with a mutex and condition standing in for the
// reply.
constexpr int kSends = 100000;
constexpr int kPosts = 1000000;

void BM_IdleUpdatePass600(benchmark::State& state) {
  ResetKit();
  SetUiThread();
  {
    Application app;
    MainFrame frame("bench");
    app.SetMainFrame(&frame);
    Ribbon* ribbon = frame.CreateRibbon();
    StatusBar* bar = frame.CreateStatusBar();
    int32_t id = 1000;
    bool flag = false;
    // 10 categories x 5 panels x 11 elements + 50 status elements = 600.
    for (int c = 0; c < 10; ++c) {
      int32_t cat = ribbon->AddCategory("Category " + IntText(c));
      for (int p = 0; p < 5; ++p) {
        int32_t panel = ribbon->AddPanel(cat, "Panel");
        for (int e = 0; e < 11; ++e, ++id) {
          // Of the 11 elements, e = 0, 3, 6 and 9 are check boxes and the other seven are buttons.
          ribbon->AddElement(cat, panel, RibbonElement::Make(id, e % 3 ? ElementKind::Button : ElementKind::Check, "Command"));
          frame.OnCommand(id, [] {});
          // Only odd ids get an update handler: 275 of the 550 ribbon elements, which with the 50
          // status elements makes 325 handlers for 600 elements.
          if (id % 2) frame.OnUpdate(id, [&flag](CmdUI& ui) { ui.SetCheck(flag ? 1 : 0); ui.Enable(!flag); });
        }
      }
    }
    for (int s = 0; s < 50; ++s, ++id) {
      bar->AddElement(id, "status");
      frame.OnUpdate(id, [&flag](CmdUI& ui) { ui.SetText(flag ? "on" : "off"); });
    }
    for (auto _ : state) {
      flag = !flag;  // every pass changes half the elements
      app.UpdatePass();
    }
    state.SetItemsProcessed(state.iterations() * 600);
  }
  ResetKit();
}
BENCHMARK(BM_IdleUpdatePass600);

void BM_KitSends(benchmark::State& state) {
  ResetKit();
  SetUiThread();
  {
    int64_t sum = 0;
    Widget target("Target", nullptr);
    // The handler runs on the dispatching thread, so sum needs no lock although the worker causes
    // the additions.
    SetWindowHandler(target.Handle(), [&sum](WindowHandle, uint32_t, uintptr_t wp, intptr_t) -> intptr_t {
      sum += static_cast<int64_t>(wp);
      return 1;
    });
    for (auto _ : state) {
      std::atomic<bool> done{false};
      std::thread worker([&] {
        for (int i = 0; i < kSends; ++i) SendWindowMessage(target.Handle(), kMsgUser, 1);
        // Set before the post, so that the loop woken by it finds done already true.
        done = true;
        PostWindowMessage(target.Handle(), kMsgUser + 1);  // wakes the last wait
      });
      while (!done) {
        if (!DispatchOneMessage()) WaitForMessage(-1);
      }
      // The loop can end on done while the wake-up post is still queued; what has arrived is taken
      // out before the next iteration.
      PumpMessages();
      worker.join();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSends);
  }
  ResetKit();
}
BENCHMARK(BM_KitSends)->Unit(benchmark::kMillisecond);

void BM_KitPosts(benchmark::State& state) {
  ResetKit();
  SetUiThread();
  {
    int64_t seen = 0;
    Widget target("Target", nullptr);
    SetWindowHandler(target.Handle(), [&seen](WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t {
      ++seen;
      return 0;
    });
    for (auto _ : state) {
      seen = 0;
      std::thread worker([&] {
        for (int i = 0; i < kPosts; ++i) PostWindowMessage(target.Handle(), kMsgUser, i);
      });
      // The count itself ends the loop, so no wake-up post is needed: the last message is the one
      // that brings seen to kPosts.
      while (seen < kPosts) {
        if (!DispatchOneMessage()) WaitForMessage(-1);
      }
      worker.join();
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
  }
  ResetKit();
}
BENCHMARK(BM_KitPosts)->Unit(benchmark::kMillisecond);

#ifdef NORVANE_HAVE_GLIB

// Lives on the worker's stack and serves all its sends in turn. The mutex guards done; sum points
// to the benchmark's total.
struct GlibSend {
  GMutex mutex;
  GCond cond;
  bool done = false;
  int64_t* sum;
};

gboolean ServeSend(gpointer data) {
  auto* s = static_cast<GlibSend*>(data);
  *s->sum += 1;
  g_mutex_lock(&s->mutex);
  // Once done is visible the worker may reuse the struct for its next send, so the sum is updated
  // before this.
  s->done = true;
  g_cond_signal(&s->cond);
  g_mutex_unlock(&s->mutex);
  // Removing the source makes each invoke run once; kept, it would be called again.
  return G_SOURCE_REMOVE;
}

void BM_GlibSends(benchmark::State& state) {
  GMainContext* context = g_main_context_new();
  int64_t sum = 0;
  for (auto _ : state) {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      GlibSend s;
      g_mutex_init(&s.mutex);
      g_cond_init(&s.cond);
      s.sum = &sum;
      for (int i = 0; i < kSends; ++i) {
        // Cleared before the invoke: cleared after it, a reply already given could be lost and the
        // wait would never end.
        s.done = false;
        g_main_context_invoke(context, ServeSend, &s);
        // The flag is tested under the lock, so a reply that came before the wait is noticed and a
        // spurious wake-up just waits again.
        g_mutex_lock(&s.mutex);
        while (!s.done) g_cond_wait(&s.cond, &s.mutex);
        g_mutex_unlock(&s.mutex);
      }
      g_mutex_clear(&s.mutex);
      g_cond_clear(&s.cond);
      finished = true;
      // The loop may be blocked in an iteration with nothing left to serve; this makes it return
      // and test finished.
      g_main_context_wakeup(context);
    });
    while (!finished) g_main_context_iteration(context, TRUE);
    worker.join();
    // With the worker joined nothing new is queued, so non-blocking iterations run until none
    // dispatches anything.
    while (g_main_context_iteration(context, FALSE)) {
    }
  }
  benchmark::DoNotOptimize(sum);
  g_main_context_unref(context);
  state.SetItemsProcessed(state.iterations() * kSends);
}
BENCHMARK(BM_GlibSends)->Unit(benchmark::kMillisecond);

gboolean ServePost(gpointer data) {
  // Needs no atomic: the callback runs on the thread that iterates the context, which also tests
  // the count.
  ++*static_cast<int64_t*>(data);
  return G_SOURCE_REMOVE;
}

void BM_GlibPosts(benchmark::State& state) {
  GMainContext* context = g_main_context_new();
  int64_t seen = 0;
  for (auto _ : state) {
    seen = 0;
    std::thread worker([&] {
      for (int i = 0; i < kPosts; ++i) g_main_context_invoke(context, ServePost, &seen);
    });
    // Worker-thread invokes are queued as idle sources on the context.
    while (seen < kPosts) g_main_context_iteration(context, TRUE);
    worker.join();
  }
  g_main_context_unref(context);
  state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_GlibPosts)->Unit(benchmark::kMillisecond);

#else

// Without GLib both names stay registered and report an error in place of a time.
void BM_GlibSends(benchmark::State& state) { state.SkipWithError("GLib not installed"); }
BENCHMARK(BM_GlibSends);
void BM_GlibPosts(benchmark::State& state) { state.SkipWithError("GLib not installed"); }
BENCHMARK(BM_GlibPosts);

#endif

}  // namespace
