#include "platform/window.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace qeLibrary::plat {

namespace {

// State that the window's description does not carry. ShowWindow never leaves minimized and
// maximized both set, and a minimized window may still count as visible.
struct WindowEntry {
  WindowDesc desc;
  bool minimized = false;
  bool maximized = false;
  bool hung = false;  // a fake of another program that stopped answering
};

// Window 0 addresses the thread itself rather than a window; of those messages only kMsgQuit has
// an effect.
struct PostedMessage {
  WindowHandle window;
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
};

// Shared between the blocked sender and the thread that answers. Result and done are written under
// the system's lock, and result stays 0 if the window goes before the message is taken from the
// queue.
struct SentMessage {
  WindowHandle window;
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
  intptr_t result = 0;
  bool done = false;
};

// Due is an absolute time on the platform clock in milliseconds. SetTimer keeps at most one timer
// for each pair of window and id.
struct Timer {
  WindowHandle window;
  uint32_t id;
  int64_t period;
  int64_t due;
  uint64_t sequence;
  bool once;
};

// The mutex guards every field and is not recursive, so code holding it must not call a function
// here that locks again, nor a handler or the hook.
struct WindowSystem {
  std::mutex mutex;
  std::condition_variable cv;
  std::map<WindowHandle, WindowEntry> windows;
  std::vector<WindowHandle> zOrder;  // top-level windows, topmost first
  // ResetWindowSystem leaves this counter running, so a handle kept from before a reset does not
  // name a window made after it.
  WindowHandle nextHandle = 0x10;
  WindowHandle foreground = 0;
  std::deque<PostedMessage> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  uint64_t timerSequence = 0;
  bool quit = false;
  int32_t quitCode = 0;
  bool uiSet = false;
  std::thread::id ui;
  std::vector<WindowRect> monitors{{0, 0, 1920, 1080}};
  // Shared so that a thread can copy the pointer under the lock and run the hook after unlocking,
  // even if another thread replaces the hook meanwhile.
  std::shared_ptr<const std::function<void()>> queuedHook;
};

WindowSystem& Sys() {
  static WindowSystem sys;
  return sys;
}

// Caller holds the lock.
void ClaimUiIfUnset(WindowSystem& s) {
  // The first thread to create a window, send a message or dispatch becomes the user-interface
  // thread unless SetUiThread named one before. Posting and setting timers do not claim the role.
  if (!s.uiSet) {
    s.uiSet = true;
    s.ui = std::this_thread::get_id();
  }
}

bool OnUiThread(WindowSystem& s) { return s.uiSet && s.ui == std::this_thread::get_id(); }

// The pointer holds only while the lock is held; once it is released another thread may erase the
// entry.
WindowEntry* Find(WindowSystem& s, WindowHandle w) {
  auto it = s.windows.find(w);
  return it == s.windows.end() ? nullptr : &it->second;
}

// Returns a copy, so the handler can run unlocked even if it replaces itself or destroys its own
// window while running. A missing window gives an empty handler, which the callers answer with 0.
MessageHandler HandlerOf(WindowSystem& s, WindowHandle w) {
  WindowEntry* e = Find(s, w);
  return e ? e->desc.handler : MessageHandler();
}

// A depth rather than a flag, because a handler may send further messages before it returns. Each
// thread counts its own.
thread_local int t_inSend = 0;

// Runs a handler as the receiver of a sent message (InSendMessage).
intptr_t CallSent(const MessageHandler& h, WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  ++t_inSend;
  const intptr_t r = h ? h(w, m, wp, lp) : 0;
  --t_inSend;
  return r;
}

// CreateWindow replaces a process id of 0 with our own, so only a window described with a
// different id is foreign.
bool IsForeign(const WindowEntry& e) { return e.desc.processId != static_cast<int32_t>(getpid()); }

intptr_t Call(const MessageHandler& h, WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return h ? h(w, m, wp, lp) : 0;
}

// Earliest due timer; caller holds the lock. Null when there is none.
Timer* NextTimer(WindowSystem& s) {
  // Ties go to the timer set first: with two timers due at 500, the one with sequence 3 beats the
  // one with sequence 7.
  Timer* best = nullptr;
  for (Timer& t : s.timers)
    if (!best || t.due < best->due || (t.due == best->due && t.sequence < best->sequence))
      best = &t;
  return best;
}

// True when there is a sent message, a posted one or a due timer, the same three sources
// DispatchOneMessage draws from. Caller holds the lock.
bool Waiting(WindowSystem& s, int64_t now) {
  if (!s.sent.empty() || !s.posted.empty()) return true;
  Timer* t = NextTimer(s);
  return t && t->due <= now;
}

// Removes one window's entry and everything queued for it; caller holds the lock.
void Forget(WindowSystem& s, WindowHandle w) {
  s.windows.erase(w);
  s.zOrder.erase(std::remove(s.zOrder.begin(), s.zOrder.end(), w), s.zOrder.end());
  if (s.foreground == w) s.foreground = 0;
  std::erase_if(s.timers, [w](const Timer& t) { return t.window == w; });
  std::erase_if(s.posted, [w](const PostedMessage& p) { return p.window == w; });
  // Senders blocked on this window hold their own reference to the message; marking it done before
  // it leaves the queue lets them wake and return 0 instead of waiting for an answer nobody will
  // give.
  for (auto& m : s.sent)
    if (m->window == w) m->done = true;
  std::erase_if(s.sent, [w](const std::shared_ptr<SentMessage>& m) { return m->window == w; });
  s.cv.notify_all();
}

}  // namespace

void SetUiThread() {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.uiSet = true;
  s.ui = std::this_thread::get_id();
}

bool IsUiThread() {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  return OnUiThread(s);
}

WindowHandle CreateWindow(const WindowDesc& desc) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  ClaimUiIfUnset(s);
  // A parent must already exist, or creation fails with 0. The owner is stored unchecked.
  if (desc.parent && !Find(s, desc.parent)) return 0;
  // Handles only grow, so the map's order is creation order; ChildWindows and WindowFromPoint rely
  // on that.
  WindowHandle h = s.nextHandle++;
  WindowEntry e;
  e.desc = desc;
  if (e.desc.processId == 0) e.desc.processId = static_cast<int32_t>(getpid());
  s.windows.emplace(h, std::move(e));
  // Only top-level windows enter the z-order, and a new one starts on top.
  if (desc.parent == 0) s.zOrder.insert(s.zOrder.begin(), h);
  return h;
}

bool DestroyWindow(WindowHandle window) {
  WindowSystem& s = Sys();
  // Children are collected first and destroyed after the lock is released, since each destruction
  // runs handlers and erases from the map being walked.
  std::vector<WindowHandle> children;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!Find(s, window)) return false;
    for (auto& [h, e] : s.windows)
      if (e.desc.parent == window) children.push_back(h);
  }
  for (WindowHandle c : children) DestroyWindow(c);
  // The window is still in the table while its handler gets kMsgDestroy, so the handler can read
  // its title or rectangle. Its children collected above are already gone by then.
  SendWindowMessage(window, kMsgDestroy);
  std::lock_guard<std::mutex> lock(s.mutex);
  // The handler may itself have destroyed the window; Forget does no harm when the entry is
  // already missing.
  Forget(s, window);
  return true;
}

bool IsWindow(WindowHandle window) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  return Find(s, window) != nullptr;
}

void SetWindowHandler(WindowHandle window, MessageHandler handler) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A call already under way keeps its own copy of the old handler; later messages, including
  // those already queued, reach the new one.
  if (WindowEntry* e = Find(s, window)) e->desc.handler = std::move(handler);
}

namespace {
// Looks one value up under the lock and returns it by value, or the fallback when the window does
// not exist. The getter runs locked, so it must not call another function of this table.
template <typename T, typename F>
T Read(WindowHandle window, T fallback, F get) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  const WindowEntry* e = Find(s, window);
  return e ? get(*e) : fallback;
}

// The writing counterpart of Read, with the same limit on what the callback may call; false means
// there is no such window.
template <typename F>
bool Change(WindowHandle window, F set) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  WindowEntry* e = Find(s, window);
  if (!e) return false;
  set(*e);
  return true;
}
}  // namespace

std::string GetWindowTitle(WindowHandle window) {
  return Read<std::string>(window, "", [](const WindowEntry& e) { return e.desc.title; });
}
bool SetWindowTitle(WindowHandle window, const std::string& title) {
  return Change(window, [&](WindowEntry& e) { e.desc.title = title; });
}
std::string GetWindowClassName(WindowHandle window) {
  return Read<std::string>(window, "", [](const WindowEntry& e) { return e.desc.className; });
}
WindowHandle GetParentWindow(WindowHandle window) {
  return Read<WindowHandle>(window, 0, [](const WindowEntry& e) { return e.desc.parent; });
}
WindowHandle GetOwnerWindow(WindowHandle window) {
  return Read<WindowHandle>(window, 0, [](const WindowEntry& e) { return e.desc.owner; });
}
int32_t GetWindowProcessId(WindowHandle window) {
  return Read<int32_t>(window, 0, [](const WindowEntry& e) { return e.desc.processId; });
}
bool IsWindowVisible(WindowHandle window) {
  return Read<bool>(window, false, [](const WindowEntry& e) { return e.desc.visible; });
}
bool IsWindowMinimized(WindowHandle window) {
  return Read<bool>(window, false, [](const WindowEntry& e) { return e.minimized; });
}
bool IsWindowMaximized(WindowHandle window) {
  return Read<bool>(window, false, [](const WindowEntry& e) { return e.maximized; });
}
WindowRect GetWindowRect(WindowHandle window) {
  return Read<WindowRect>(window, WindowRect{}, [](const WindowEntry& e) { return e.desc.rect; });
}
bool SetWindowRect(WindowHandle window, const WindowRect& rect) {
  // Only the stored rectangle changes; no size message is sent from here.
  return Change(window, [&](WindowEntry& e) { e.desc.rect = rect; });
}

bool ShowWindow(WindowHandle window, ShowMode mode) {
  // Hide and Show leave the minimized and maximized flags alone, and Minimize leaves visibility
  // alone. Minimizing clears maximized, so Maximize, Minimize, Restore ends at the normal size,
  // not maximized.
  return Change(window, [mode](WindowEntry& e) {
    switch (mode) {
      case ShowMode::Hide: e.desc.visible = false; break;
      case ShowMode::Show: e.desc.visible = true; break;
      case ShowMode::Restore:
        e.desc.visible = true;
        e.minimized = e.maximized = false;
        break;
      case ShowMode::Minimize:
        e.minimized = true;
        e.maximized = false;
        break;
      case ShowMode::Maximize:
        e.desc.visible = true;
        e.maximized = true;
        e.minimized = false;
        break;
    }
  });
}

std::vector<WindowHandle> TopLevelWindows() {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.zOrder;
}

WindowHandle GetTopWindow() {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.zOrder.empty() ? 0 : s.zOrder.front();
}

WindowHandle GetNextWindow(WindowHandle window) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = std::find(s.zOrder.begin(), s.zOrder.end(), window);
  // Steps one place down the z-order. The bottom window, a child or an unknown handle gives 0.
  if (it == s.zOrder.end() || ++it == s.zOrder.end()) return 0;
  return *it;
}

bool BringWindowToTop(WindowHandle window) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = std::find(s.zOrder.begin(), s.zOrder.end(), window);
  // Children are not in the z-order, so this fails for them, and SetForegroundWindow fails with
  // it.
  if (it == s.zOrder.end()) return false;
  s.zOrder.erase(it);
  s.zOrder.insert(s.zOrder.begin(), window);
  return true;
}

bool SetForegroundWindow(WindowHandle window) {
  // Must come before the lock below, because BringWindowToTop takes the same mutex itself.
  if (!BringWindowToTop(window)) return false;
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.foreground = window;
  return true;
}

WindowHandle GetForegroundWindow() {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.foreground;
}

intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam,
                           intptr_t lparam) {
  WindowSystem& s = Sys();
  std::unique_lock<std::mutex> lock(s.mutex);
  ClaimUiIfUnset(s);
  const WindowEntry* target = Find(s, window);
  if (!target) return 0;
  if (IsForeign(*target)) {
    // Another program's window: that program answers, never our queue.
    if (target->hung) return 0;
    // Copied before unlocking, because target may dangle as soon as the lock is released.
    MessageHandler h = target->desc.handler;
    lock.unlock();
    return CallSent(h, window, message, wparam, lparam);
  }
  // The user-interface thread calls the handler directly; if it queued the message it would wait
  // for itself forever.
  if (OnUiThread(s)) {
    MessageHandler h = HandlerOf(s, window);
    lock.unlock();
    return CallSent(h, window, message, wparam, lparam);
  }
  auto m = std::make_shared<SentMessage>(SentMessage{window, message, wparam, lparam});
  s.sent.push_back(m);
  s.cv.notify_all();
  // The hook runs unlocked so it may call back into this table. The message may be answered before
  // the lock is retaken; the wait below tests done first, so that answer is not missed.
  if (auto hook = s.queuedHook) {
    lock.unlock();
    (*hook)();
    lock.lock();
  }
  // Ends when DispatchOneMessage has stored an answer, or when Forget or ResetWindowSystem gives
  // the message up, which leaves the result at 0.
  s.cv.wait(lock, [&] { return m->done; });
  return m->result;
}

bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  WindowSystem& s = Sys();
  std::shared_ptr<const std::function<void()>> hook;
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    // Window 0 is accepted without a lookup, which is how PostQuit reaches the thread rather than
    // a window.
    const WindowEntry* target = window != 0 ? Find(s, window) : nullptr;
    if (window != 0 && !target) return false;
    if (target && IsForeign(*target)) {
      // Handled by that program in posting order, not by our loop; a hung
      // program takes nothing in.
      if (target->hung) return true;
      MessageHandler h = target->desc.handler;
      lock.unlock();
      // A posted message, even when posted from a handler of a sent one.
      const int outerSend = t_inSend;
      // Cleared so that InSendMessage answers false inside this handler, then put back for the
      // sent message that may still be running around it.
      t_inSend = 0;
      Call(h, window, message, wparam, lparam);
      t_inSend = outerSend;
      return true;
    }
    s.posted.push_back({window, message, wparam, lparam});
    s.cv.notify_all();
    // Copied under the lock and run after the block closes, so the hook may take the lock itself.
    hook = s.queuedHook;
  }
  if (hook) (*hook)();
  return true;
}

void SetMessageQueuedHook(std::function<void()> hook) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  // An empty function is stored as null, so callers need to test only the pointer.
  s.queuedHook = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

void PostQuit(int32_t exitCode) {
  // The code passes through 32 unsigned bits and back: -1 travels as 0xFFFFFFFF and
  // DispatchOneMessage restores -1. As an ordinary posted message, quit waits its turn behind
  // those posted earlier.
  PostWindowMessage(0, kMsgQuit, static_cast<uintptr_t>(static_cast<uint32_t>(exitCode)), 0);
}

bool QuitReceived(int32_t* exitCode) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Reading does not clear the quit state, which lasts until ClearQuit or ResetWindowSystem. The
  // code is written even when the answer is false.
  if (exitCode) *exitCode = s.quitCode;
  return s.quit;
}

void ClearQuit() {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.quit = false;
  s.quitCode = 0;
}

// Handles at most one item: sent messages first, since a thread is blocked on each, then posted
// ones, then the earliest due timer. False means nothing was ready, or that the caller is not the
// user-interface thread.
bool DispatchOneMessage() {
  WindowSystem& s = Sys();
  std::unique_lock<std::mutex> lock(s.mutex);
  ClaimUiIfUnset(s);
  if (!OnUiThread(s)) return false;
  if (!s.sent.empty()) {
    std::shared_ptr<SentMessage> m = s.sent.front();
    // Taken off the queue before the handler runs, so a handler that pumps messages itself moves
    // on to the next one instead of repeating this one.
    s.sent.pop_front();
    MessageHandler h = HandlerOf(s, m->window);
    lock.unlock();
    intptr_t r = Call(h, m->window, m->message, m->wparam, m->lparam);
    lock.lock();
    // The result is stored before done is set, both under the lock, so the woken sender reads a
    // finished answer.
    m->result = r;
    m->done = true;
    s.cv.notify_all();
    return true;
  }
  if (!s.posted.empty()) {
    PostedMessage p = s.posted.front();
    s.posted.pop_front();
    // A thread message is used up here and counts as handled even when it is not quit.
    if (p.window == 0) {
      if (p.message == kMsgQuit) {
        s.quit = true;
        s.quitCode = static_cast<int32_t>(static_cast<uint32_t>(p.wparam));
      }
      return true;
    }
    MessageHandler h = HandlerOf(s, p.window);
    lock.unlock();
    Call(h, p.window, p.message, p.wparam, p.lparam);
    return true;
  }
  int64_t now = GetClock().NowMs();
  Timer* t = NextTimer(s);
  if (!t || t->due > now) return false;
  // Window and id are copied because erasing from the vector below invalidates t.
  WindowHandle w = t->window;
  uint32_t id = t->id;
  // The timer is removed or moved on before its handler runs, so the handler may set the same id
  // again without losing it. A repeating 100 ms timer due at 1000 but handled at 1350 is next due
  // at 1450; the missed periods are dropped.
  if (t->once) {
    std::erase_if(s.timers, [w, id](const Timer& x) { return x.window == w && x.id == id; });
  } else {
    // One message per period however late the pump is, as a window timer does.
    t->due = now + t->period;
  }
  MessageHandler h = HandlerOf(s, w);
  lock.unlock();
  Call(h, w, kMsgTimer, id, 0);
  return true;
}

// Also handles whatever the handlers post meanwhile. A quit message counts as one more handled
// message and does not end the loop.
int PumpMessages() {
  int n = 0;
  while (DispatchOneMessage()) ++n;
  return n;
}

void WaitForMessage(int64_t ms) {
  WindowSystem& s = Sys();
  Clock& clock = GetClock();
  std::unique_lock<std::mutex> lock(s.mutex);
  // Other threads have no queue here, so for them the wait is a plain sleep.
  if (s.uiSet && !OnUiThread(s)) {
    lock.unlock();
    clock.SleepMs(ms);
    return;
  }
  int64_t now = clock.NowMs();
  // Shortens the wait to the next timer: with 40 ms left until it is due, a wait of 100 ms or
  // without limit (negative) becomes 40, and an overdue timer makes it 0.
  if (Timer* t = NextTimer(s)) {
    int64_t untilDue = std::max<int64_t>(0, t->due - now);
    if (ms < 0 || untilDue < ms) ms = untilDue;
  }
  // The clock is read again at each check, so a timer that falls due during the wait also ends it.
  clock.WaitFor(s.cv, lock, ms, [&] { return Waiting(s, clock.NowMs()); });
}

// Keeps handling messages for ms milliseconds, sleeping at most roundMs at a time, and returns how
// many rounds it began; 0 when ms is not positive.
int WaitPumpingMessages(double ms, int64_t roundMs) {
  Clock& clock = GetClock();
  const int64_t start = clock.NowMs();
  auto elapsed = [&] { return static_cast<double>(clock.NowMs() - start); };
  int rounds = 0;
  while (elapsed() < ms) {
    ++rounds;
    // Time is checked before each message, so a steady stream of messages cannot hold the loop
    // past its limit; a single long handler still can.
    while (elapsed() < ms && DispatchOneMessage()) {
    }
    double left = ms - elapsed();
    if (left <= 0) break;
    int64_t rest = static_cast<int64_t>(left);
    // Rounds a fraction up: 0.4 ms left would truncate to a wait of 0 and make the loop spin, so
    // it waits 1.
    if (static_cast<double>(rest) < left) ++rest;
    WaitForMessage(std::min(roundMs, rest));
  }
  return rounds;
}

int32_t RunMessageLoop(const IdleHandler& onIdle) {
  int32_t code = 0;
  int32_t idleCount = 0;
  while (!QuitReceived(&code)) {
    if (DispatchOneMessage()) {
      idleCount = 0;
      continue;
    }
    // The idle handler gets 1, 2, 3 and so on for as long as it returns true and no message
    // arrives. If it returns true for 1 and false for 2, the loop then waits, and counting starts
    // over at 1 after the wait.
    if (onIdle && idleCount >= 0 && onIdle(++idleCount)) continue;
    idleCount = -1;  // idle work is done until the next message
    WaitForMessage(-1);
    if (QuitReceived(&code)) break;
    idleCount = 0;
  }
  return code;
}

int64_t MsUntilNextTimer() {
  WindowSystem& s = Sys();
  int64_t now = GetClock().NowMs();
  std::lock_guard<std::mutex> lock(s.mutex);
  Timer* t = NextTimer(s);
  // An overdue timer gives 0, so -1 is left to mean that no timer exists.
  return t ? std::max<int64_t>(0, t->due - now) : -1;
}

int PendingSentMessages() {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Counts only messages still queued; one whose handler is running has already been taken off.
  return static_cast<int>(s.sent.size());
}

bool SetTimer(WindowHandle window, uint32_t id, int64_t periodMs, TimerKind kind) {
  WindowSystem& s = Sys();
  int64_t now = GetClock().NowMs();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Find(s, window)) return false;
  // Setting an existing id replaces that timer and starts its period afresh.
  std::erase_if(s.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
  // A period of 0 would be due again as soon as it was handled, and PumpMessages would never run
  // out of work.
  periodMs = std::max<int64_t>(periodMs, 1);
  s.timers.push_back({window, id, periodMs, now + periodMs, s.timerSequence++,
                      kind == TimerKind::OneShot});
  s.cv.notify_all();
  return true;
}

bool KillTimer(WindowHandle window, uint32_t id) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Timer messages are made at dispatch and never queued, so once the timer is removed no late one
  // follows.
  return std::erase_if(s.timers, [&](const Timer& t) { return t.window == window && t.id == id; }) >
         0;
}

bool HasTimer(WindowHandle window, uint32_t id) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  return std::any_of(s.timers.begin(), s.timers.end(),
                     [&](const Timer& t) { return t.window == window && t.id == id; });
}

std::vector<WindowRect> MonitorRects() {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.monitors;
}

void SetMonitorRects(const std::vector<WindowRect>& monitors) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.monitors = monitors;
}

void ResetWindowSystem() {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Releases every sender still blocked in the queue, with the answer 0. The windows then go
  // without kMsgDestroy, and the next thread to create, send or dispatch becomes the
  // user-interface thread.
  for (auto& m : s.sent) m->done = true;
  s.sent.clear();
  s.posted.clear();
  s.timers.clear();
  s.windows.clear();
  s.zOrder.clear();
  s.foreground = 0;
  s.quit = false;
  s.quitCode = 0;
  s.uiSet = false;
  s.monitors = {{0, 0, 1920, 1080}};
  s.queuedHook = nullptr;
  s.cv.notify_all();
}

std::vector<WindowHandle> ChildWindows(WindowHandle parent) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<WindowHandle> out;
  // Handle 0 never names an entry, so asking for its children gives an empty list, not the
  // top-level windows.
  if (!Find(s, parent)) return out;
  for (const auto& [h, e] : s.windows)  // handles grow with creation
    if (e.desc.parent == parent) out.push_back(h);
  return out;
}

WindowHandle WindowFromPoint(int32_t x, int32_t y) {
  WindowSystem& s = Sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Right and bottom edges lie outside: a rectangle from 10 to 50 holds 10 through 49. The offset
  // moves a child's rectangle, kept relative to its parent, onto the screen.
  auto holds = [x, y](const WindowRect& r, int32_t dx, int32_t dy) {
    return x >= r.left + dx && x < r.right + dx && y >= r.top + dy && y < r.bottom + dy;
  };
  for (WindowHandle top : s.zOrder) {
    const WindowEntry* e = Find(s, top);
    if (!e || !e->desc.visible || e->minimized || !holds(e->desc.rect, 0, 0)) continue;
    // Down through the visible children: the last made lies on top.
    WindowHandle hit = top;
    // Screen origin of the window hit so far. With a top-level window at 100 and a child at 10
    // inside it, the origin moves to 110 for the grandchildren.
    int32_t ox = e->desc.rect.left, oy = e->desc.rect.top;
    for (bool deeper = true; deeper;) {
      deeper = false;
      for (auto it = s.windows.rbegin(); it != s.windows.rend(); ++it) {
        const WindowEntry& c = it->second;
        // Only direct children of the current hit are tried, so a hidden child also keeps
        // everything inside it from being found.
        if (c.desc.parent != hit || !c.desc.visible || !holds(c.desc.rect, ox, oy)) continue;
        hit = it->first;
        ox += c.desc.rect.left;
        oy += c.desc.rect.top;
        deeper = true;
        // The scan starts again from the newest window, now looking for children of the new hit.
        break;
      }
    }
    // The topmost window that holds the point settles the search; windows beneath it are not
    // tried.
    return hit;
  }
  return 0;
}

bool InSendMessage() { return t_inSend > 0; }

bool SetOwnerWindow(WindowHandle window, WindowHandle owner) {
  // The owner is not checked against the table, and DestroyWindow follows parents only, so owned
  // windows outlive their owner.
  return Change(window, [owner](WindowEntry& e) { e.desc.owner = owner; });
}

bool SetWindowAnswering(WindowHandle window, bool answering) {
  // Plain sends and posts look at this mark for foreign windows only, while
  // SendWindowMessageTimeout honours it for any window.
  return Change(window, [answering](WindowEntry& e) { e.hung = !answering; });
}

bool IsWindowAnswering(WindowHandle window) {
  return Read<bool>(window, false, [](const WindowEntry& e) { return !e.hung; });
}

bool SendWindowMessageTimeout(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                              SendTimeout mode, int64_t timeoutMs, intptr_t* result) {
  // Cleared first, so the caller reads 0 on each path that returns false.
  if (result) *result = 0;
  if (!IsWindow(window)) return false;
  if (!IsWindowAnswering(window)) {
    // An aborting send gives up on a hung window at once; a normal one
    // waits out its time on the platform clock.
    if (mode == SendTimeout::Normal && timeoutMs > 0) GetClock().SleepMs(timeoutMs);
    return false;
  }
  // The timeout applies only to a window marked hung; here the call returns when the handler has
  // answered.
  const intptr_t r = SendWindowMessage(window, message, wparam, lparam);
  if (result) *result = r;
  return true;
}

}  // namespace qeLibrary::plat
