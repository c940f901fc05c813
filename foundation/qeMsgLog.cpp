// The log: routes every report to the log file, the console and the report
// windows, and raises errors.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/qeMsg.h"
#include "foundation/qeMsgWindow.h"
#include "foundation/qeString.h"
#include "foundation/qeTime.h"

namespace qeLibrary {
namespace {

const char kDefaultCaption[] = "Norvane Editor";
const int kStopIconOnly = 16;
const int kPlaces = 3;

// The elapsed time of lines logged before qeMsgInit counts from process start.
const int64_t kProcessStartMs = qeTime::MonotonicMs();

struct LogState {
  std::recursive_mutex lock;  // held for the whole routing of one report
  std::atomic<uint32_t> mask{QE_MSG_MASK_BEFORE_INIT};
  std::atomic<bool> boxes{true};
  std::string logPath;  // empty: no log file
  std::unique_ptr<qeTime> clock;
  std::FILE* console = nullptr;
  qeMsgClockFn clockFn = nullptr;
  qeMsgObserverFn observer = nullptr;
  void* observerContext = nullptr;
};

LogState& Log() {
  static LogState* state = new LogState;  // reports may come from static destructors
  return *state;
}

int64_t NowMs(const LogState& s) { return s.clockFn ? s.clockFn() : qeTime::MonotonicMs(); }

// One record waiting for the thread that owns its window.
struct Pending {
  enum Kind { kOutput, kBox, kRaise } kind = kOutput;
  qeMsgReportWindow* window = nullptr;
  std::thread::id owner;
  stMsgOutput output;
  stMsgBox box;
  bool done = false;
};
using PendingPtr = std::shared_ptr<Pending>;

struct Delivery {
  std::mutex lock;  // taken after the log lock, never the other way round
  std::condition_variable doneSignal;
  std::deque<PendingPtr> queue;
  qeMsgReportWindow* windows[kPlaces] = {nullptr, nullptr, nullptr};
  std::thread::id owners[kPlaces];
};

Delivery& TheDelivery() {
  static Delivery* delivery = new Delivery;
  return *delivery;
}

// Caller holds the delivery lock.
PendingPtr Enqueue(Delivery& d, int place, Pending::Kind kind) {
  auto p = std::make_shared<Pending>();
  p->kind = kind;
  p->window = d.windows[place];
  p->owner = d.owners[place];
  d.queue.push_back(p);
  return p;
}

void Deliver(Pending& p) {
  switch (p.kind) {
    case Pending::kOutput: p.window->OnMsgOutput(p.output); break;
    case Pending::kBox: p.window->OnMsgErrorBox(p.box); break;
    case Pending::kRaise: p.window->OnMsgRaise(); break;
  }
}

// Runs after the log lock is released: records of windows this thread owns
// are delivered now (earlier ones first); for the others the owner is told
// and this thread waits until they have been handled.
void HandOff(const std::vector<PendingPtr>& mine) {
  if (mine.empty()) return;
  const std::thread::id self = std::this_thread::get_id();
  std::vector<qeMsgReportWindow*> toNotify;
  bool ownsSome = false;
  for (const PendingPtr& p : mine) {
    if (p->owner == self) ownsSome = true;
    else if (std::find(toNotify.begin(), toNotify.end(), p->window) == toNotify.end())
      toNotify.push_back(p->window);
  }
  if (ownsSome) qeMsgDeliverPending();
  for (qeMsgReportWindow* w : toNotify) w->NotifyPending();
  if (toNotify.empty()) return;
  Delivery& d = TheDelivery();
  std::unique_lock<std::mutex> hold(d.lock);
  d.doneSignal.wait(hold, [&] {
    return std::all_of(mine.begin(), mine.end(), [](const PendingPtr& p) { return p->done; });
  });
}

const char* SeverityLetter(uint32_t severity) {
  switch (severity) {
    case 0x01: return "E";
    case 0x02: return "W";
    case 0x04: return "M";
    case 0x08: return "I";
    case 0x10: return "D";
    default: return "";
  }
}

// The built-in progress texts end with the two-byte ellipsis of code page
// 949, which the table keeps as stored; log files and the console are UTF-8,
// so they get the same ellipsis in UTF-8 rather than two stray bytes.
std::string LogText(const char* message) {
  std::string out(message);
  size_t after = std::string::npos;  // the end of the last ellipsis replaced
  for (size_t at = 0; (at = out.find("\xA1\xA6", at)) != std::string::npos;) {
    // After another non-ASCII byte the pair may be part of a UTF-8 character.
    if (at > 0 && at != after && static_cast<unsigned char>(out[at - 1]) >= 0x80) {
      at += 2;
      continue;
    }
    out.replace(at, 2, "\xE2\x80\xA6");
    after = at += 3;
  }
  return out;
}

// One line per open-append-close, so that every line is on disk at once and
// survives a crash. A file that cannot be opened loses this line only.
void WriteLogLine(const std::string& path, const qeTime& t, const char* letter,
                  const char* message) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (f == nullptr) return;
  std::fprintf(f, "[%02d:%02d:%03d]", t.minute, t.second, t.millisecond);
  std::fprintf(f, "[%s] : %s\n", letter, LogText(message).c_str());
  std::fclose(f);
}

void WriteConsoleLine(std::FILE* console, const qeTime& t, const char* letter,
                      const char* message) {
  std::FILE* out = console ? console : stdout;
  std::fprintf(out, "[%02d:%02d:%03d]", t.minute, t.second, t.millisecond);
  std::fprintf(out, "[%s] : %s\n", letter, LogText(message).c_str());
  std::fflush(out);
}

stMsgBox MakeBox(int style, const char* message, const char* source) {
  stMsgBox box;
  box.style = style;
  box.caption = (source != nullptr && *source != '\0') ? source : kDefaultCaption;
  box.text = message;
  if (style == kStopIconOnly) {
    box.text += "\n\n";
    box.text += qeMsgBuiltInText("QEMSG_PLEASENOTIFY_TOSUPPORT");
  }
  return box;
}

// Queues the box and report-place records of one report; caller holds the
// log lock, so the queue keeps the order of the log lines.
void QueueRecords(uint32_t level, const char* message, const char* source,
                  std::vector<PendingPtr>* mine) {
  LogState& s = Log();
  Delivery& d = TheDelivery();
  const int style = static_cast<int>(level & 0xFFFF);
  const uint32_t place = level >> 24;
  std::lock_guard<std::mutex> hold(d.lock);
  if (s.boxes && style != 0 && d.windows[0] != nullptr && d.windows[0]->IsVisible()) {
    PendingPtr p = Enqueue(d, 0, Pending::kBox);
    p->box = MakeBox(style, message, source);
    mine->push_back(p);
  }
  // The table has three places; a larger index reaches none of them. Place 0
  // shows nothing, so its record is not handed over (a worker would wait for
  // the window's thread for nothing).
  if (place > 0 && place < kPlaces && d.windows[place] != nullptr) {
    PendingPtr p = Enqueue(d, static_cast<int>(place), Pending::kOutput);
    p->output.index = static_cast<int>(place);
    p->output.source = source ? source : "";
    p->output.message = message;
    mine->push_back(p);
  }
}

void DropQueuedFor(Delivery& d, qeMsgReportWindow* window) {
  for (qeMsgReportWindow* w : d.windows)
    if (w == window) return;
  for (auto it = d.queue.begin(); it != d.queue.end();) {
    if ((*it)->window == window) {
      (*it)->done = true;
      it = d.queue.erase(it);
    } else {
      ++it;
    }
  }
  d.doneSignal.notify_all();
}

}  // namespace

void qeMsgLog(uint32_t level, const char* message, const char* source) {
  if (message == nullptr) message = "";
  LogState& s = Log();
  std::vector<PendingPtr> mine;
  {
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (s.observer != nullptr) s.observer(s.observerContext, level, message, source);
    const uint32_t mask = s.mask;
    if (mask == 0) return;
    if (!s.clock) {
      s.clock = std::make_unique<qeTime>();
      s.clock->Start(kProcessStartMs);
    }
    s.clock->Update(NowMs(s));
    const uint32_t severity = (level >> 16) & 0xFF;
    if (severity != 0) {
      const char* letter = SeverityLetter(severity);
      if (mask & severity) WriteConsoleLine(s.console, *s.clock, letter, message);
      if ((mask & (severity << 8)) && !s.logPath.empty())
        WriteLogLine(s.logPath, *s.clock, letter, message);
    }
    QueueRecords(level, message, source, &mine);
  }
  HandOff(mine);
}

void qeMsgLog(uint32_t level, const qeString& message, const char* source) {
  qeMsgLog(level, message.GetText(), source);
}

void qeMsgThrow(uint32_t level, const char* message) {
  std::vector<PendingPtr> mine;
  {
    LogState& s = Log();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    Delivery& d = TheDelivery();
    const uint32_t place = level >> 24;
    std::lock_guard<std::mutex> holdQueue(d.lock);
    if (s.mask != 0 && place < kPlaces && d.windows[place] != nullptr)
      mine.push_back(Enqueue(d, static_cast<int>(place), Pending::kRaise));
  }
  HandOff(mine);
  qeMsgLog(level, message, nullptr);
  throw static_cast<uint32_t>(level);
}

void qeMsgThrow(uint32_t level, const qeString& message) { qeMsgThrow(level, message.GetText()); }

void qeMsgReportV(uint32_t level, const char* key, va_list args) {
  const qeString text = qeMsgLookup(key);
  // An absent key gives the fixed text whatever the arguments.
  const qeString message = qeMsgFormatV(text.HasBuffer() ? text.GetText() : nullptr, args);
  qeMsgLog(level, message);
}

void qeMsgReport(uint32_t level, const char* key, ...) {
  va_list args;
  va_start(args, key);
  qeMsgReportV(level, key, args);
  va_end(args);
}

void qeMsgInit(const char* logPath) {
  LogState& s = Log();
  {
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    s.logPath.clear();
    if (logPath != nullptr && *logPath != '\0') {
      // Every run starts a new log.
      std::remove(logPath);
      s.logPath = logPath;
    }
    s.mask = QE_MSG_MASK_DEFAULT;
    s.boxes = true;
    s.clock = std::make_unique<qeTime>();
    s.clock->Start(NowMs(s));
  }
  qeMsgLoad();
}

void qeMsgExit() {
  for (int i = 0; i < kPlaces; ++i) qeMsgSetReportWindow(i, nullptr);
  LogState& s = Log();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  s.logPath.clear();
  s.clock.reset();
  s.mask = QE_MSG_MASK_BEFORE_INIT;
  s.boxes = true;
}

uint32_t qeMsgGetMask() { return Log().mask; }
void qeMsgSetMask(uint32_t mask) { Log().mask = mask; }
bool qeMsgBoxesEnabled() { return Log().boxes; }
void qeMsgEnableBoxes(bool enabled) { Log().boxes = enabled; }

void qeMsgSetConsole(std::FILE* stream) {
  LogState& s = Log();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  s.console = stream;
}

void qeMsgSetClock(qeMsgClockFn clock) {
  LogState& s = Log();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  s.clockFn = clock;
}

std::string qeMsgGetLogPath() {
  LogState& s = Log();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  return s.logPath;
}

void qeMsgSetObserver(qeMsgObserverFn fn, void* context) {
  LogState& s = Log();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  s.observer = fn;
  s.observerContext = context;
}

void qeMsgSetReportWindow(int index, qeMsgReportWindow* window) {
  if (index < 0 || index >= kPlaces) return;
  Delivery& d = TheDelivery();
  std::lock_guard<std::mutex> hold(d.lock);
  qeMsgReportWindow* old = d.windows[index];
  d.windows[index] = window;
  d.owners[index] = std::this_thread::get_id();
  if (old != nullptr && old != window) DropQueuedFor(d, old);
}

void qeMsgSetReportWindows(qeMsgReportWindow* window) {
  for (int i = 0; i < kPlaces; ++i) qeMsgSetReportWindow(i, window);
}

qeMsgReportWindow* qeMsgGetReportWindow(int index) {
  if (index < 0 || index >= kPlaces) return nullptr;
  Delivery& d = TheDelivery();
  std::lock_guard<std::mutex> hold(d.lock);
  return d.windows[index];
}

int qeMsgDeliverPending() {
  Delivery& d = TheDelivery();
  const std::thread::id self = std::this_thread::get_id();
  int delivered = 0;
  for (;;) {
    PendingPtr p;
    {
      std::lock_guard<std::mutex> hold(d.lock);
      auto it = std::find_if(d.queue.begin(), d.queue.end(),
                             [&](const PendingPtr& q) { return q->owner == self; });
      if (it == d.queue.end()) break;
      p = *it;
      d.queue.erase(it);
    }
    // No lock is held while the window handles the record: it may report,
    // and a box may stay open for a long time.
    Deliver(*p);
    {
      std::lock_guard<std::mutex> hold(d.lock);
      p->done = true;
    }
    d.doneSignal.notify_all();
    ++delivered;
  }
  return delivered;
}

}  // namespace qeLibrary
