// Windows, the user-interface thread's message queue and window timers.
//
// One thread of the process is the user-interface thread; it owns every
// window and is the only one that runs message handlers. A window is a
// table entry named by a handle (a stable number, never an address) with a
// class name, a title, a parent, an owner, a visible flag and a handler.
//
// SendWindowMessage is synchronous: on the user-interface thread it calls the
// handler; from any other thread it queues the message and blocks until the
// user-interface thread has handled it while pumping. PostWindowMessage
// queues and returns. Pumping serves sent messages first, then posted ones in
// their order, then due timers.
//
// Windows of other programs do not exist here: tests enter fakes into the
// same table with a foreign process id, and window enumeration, search by
// title and bringing to the front work on that table.
// Messages sent or posted to such a fake go straight to its handler, in
// order, as that program would take them from its own queue: never into our
// user-interface queue, so a caller that pauses needs not pump for them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qeLibrary::plat {

using WindowHandle = uint32_t;  // 0: no window

// Message numbers the platform itself produces or acts on.
constexpr uint32_t kMsgDestroy = 0x0002;
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgQuit = 0x0012;
constexpr uint32_t kMsgTimer = 0x0113;  // wparam: the timer id
constexpr uint32_t kMsgUser = 0x0400;   // first private message

using MessageHandler =
    std::function<intptr_t(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)>;

struct WindowRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowDesc {
  std::string className;
  std::string title;
  WindowHandle parent = 0;  // 0: a top-level window
  WindowHandle owner = 0;
  bool visible = false;
  WindowRect rect;
  MessageHandler handler;   // may be empty: messages then answer 0
  int32_t processId = 0;    // 0: this process; a fake of another program otherwise
};

enum class ShowMode { Hide, Show, Restore, Minimize, Maximize };

// --- The user-interface thread ---------------------------------------------

// Makes the calling thread the user-interface thread. The first thread that
// creates a window or pumps becomes it when none was set.
void SetUiThread();
bool IsUiThread();

// --- Windows ---------------------------------------------------------------

// Enters a window into the table at the top of the z-order.
WindowHandle CreateWindow(const WindowDesc& desc);
// Removes the window and its children, its timers and the posted messages
// that wait for it; senders waiting for it get 0. Runs kMsgDestroy first.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
void SetWindowHandler(WindowHandle window, MessageHandler handler);

std::string GetWindowTitle(WindowHandle window);
bool SetWindowTitle(WindowHandle window, const std::string& title);
std::string GetWindowClassName(WindowHandle window);
WindowHandle GetParentWindow(WindowHandle window);
WindowHandle GetOwnerWindow(WindowHandle window);
int32_t GetWindowProcessId(WindowHandle window);  // 0 for no window
bool IsWindowVisible(WindowHandle window);
bool IsWindowMinimized(WindowHandle window);
bool IsWindowMaximized(WindowHandle window);
bool ShowWindow(WindowHandle window, ShowMode mode);
WindowRect GetWindowRect(WindowHandle window);
bool SetWindowRect(WindowHandle window, const WindowRect& rect);

// Top-level windows (no parent) in z-order, the topmost first.
std::vector<WindowHandle> TopLevelWindows();
WindowHandle GetTopWindow();
// The top-level window below `window` in z-order; 0 at the bottom.
WindowHandle GetNextWindow(WindowHandle window);
// Moves a top-level window to the top of the z-order.
bool BringWindowToTop(WindowHandle window);
bool SetForegroundWindow(WindowHandle window);
WindowHandle GetForegroundWindow();

// --- Messages --------------------------------------------------------------

intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam = 0,
                           intptr_t lparam = 0);
// False when the window does not exist. Window 0 queues a thread message.
bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam = 0,
                       intptr_t lparam = 0);
// Queues kMsgQuit for the loop.
void PostQuit(int32_t exitCode);
// True once kMsgQuit has been taken from the queue; the code it carried.
bool QuitReceived(int32_t* exitCode = nullptr);
void ClearQuit();

// Handles one waiting message (sent, then posted, then a due timer).
// False when nothing was waiting. Only the user-interface thread pumps.
bool DispatchOneMessage();
// Handles every waiting message; answers how many.
int PumpMessages();
// Sleeps on the platform clock until a message arrives or `ms` pass (< 0:
// until a message arrives). Another thread has no queue: it sleeps `ms`.
void WaitForMessage(int64_t ms);
// Waits `ms` milliseconds on the platform clock while handling messages, in
// rounds: every waiting message is handled (stopping as soon as the time is
// up), then the thread rests up to `roundMs` or until a message arrives.
// Answers how many rounds ran.
int WaitPumpingMessages(double ms, int64_t roundMs = 50);
// Called by the loop when no message waits, with the number of the idle
// call since the last message (1 for the first); answering true asks for
// another idle call before the loop sleeps.
using IdleHandler = std::function<bool(int32_t count)>;
// Runs until kMsgQuit; answers its exit code.
int32_t RunMessageLoop(const IdleHandler& onIdle = IdleHandler());
// Number of sent messages waiting for the user-interface thread.
int PendingSentMessages();
// Milliseconds on the platform clock until the next window timer is due (0
// when one is due now), or -1 when no timer is armed. A presenter that waits
// in an event loop of its own arms its wake-up from this.
int64_t MsUntilNextTimer();
// Called on the queuing thread, outside the table's lock, whenever a message
// is queued for the user-interface thread (a send from another thread, a
// post). A presenter whose wait is not WaitForMessage installs one to be
// woken. Empty: none.
void SetMessageQueuedHook(std::function<void()> hook);

// --- Timers ----------------------------------------------------------------

enum class TimerKind { Repeating, OneShot };
// Arms (or re-arms) timer `id` of the window: kMsgTimer with wparam `id`
// arrives `periodMs` after now and, for a repeating timer, every `periodMs`
// after it was handled. Timers due together arrive in order of their due
// time, then of arming.
bool SetTimer(WindowHandle window, uint32_t id, int64_t periodMs,
              TimerKind kind = TimerKind::Repeating);
bool KillTimer(WindowHandle window, uint32_t id);
bool HasTimer(WindowHandle window, uint32_t id);

// The rectangles of the monitors that windows may take (each screen's work
// area: without the desktop's panels), the first one the primary. One
// 1920 x 1080 monitor unless set otherwise; the real windows' back end sets
// the display's own.
std::vector<WindowRect> MonitorRects();
void SetMonitorRects(const std::vector<WindowRect>& monitors);

// Drops every window, message and timer and forgets the user-interface
// thread (tests begin from a clean table).
void ResetWindowSystem();

// --- Window inspection and sends with a time-out -------------------------------

// The children of `parent` in the order they were made (first child first).
std::vector<WindowHandle> ChildWindows(WindowHandle parent);
// The window under a screen point: the topmost visible top-level window
// whose rectangle holds it, then down through its visible children (a
// child's rectangle lies in its parent's coordinates; of overlapping
// siblings the last made is on top). 0 when none.
WindowHandle WindowFromPoint(int32_t x, int32_t y);
// True while the calling handler runs for a message sent to it (not posted).
bool InSendMessage();
// Sets the owner of a window (a hidden helper window owned by the frame).
bool SetOwnerWindow(WindowHandle window, WindowHandle owner);
// Marks a fake window of another program as not answering: sends to it
// time out and it takes no message in.
bool SetWindowAnswering(WindowHandle window, bool answering);
bool IsWindowAnswering(WindowHandle window);

// SMTO_ABORTIFHUNG and SMTO_NORMAL: a send to a window that does not answer
// fails at once with AbortIfHung and after `timeoutMs` on the platform clock
// with Normal. True when the window answered (its result in `result`).
enum class SendTimeout { AbortIfHung, Normal };
bool SendWindowMessageTimeout(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                              SendTimeout mode, int64_t timeoutMs, intptr_t* result = nullptr);

}  // namespace qeLibrary::plat
