/*
 * Runs a procedure on a std::thread and reports its end through a State block that the Thread
 * object and the running lambda both hold. Result and done flag are set together under the block's
 * mutex before waiters are notified. Join waits on that flag first, because std::thread's own join
 * has no timeout.
 */
#include "platform/thread.h"

#include <condition_variable>
#include <mutex>

#include "platform/clock.h"

namespace qeLibrary::plat {

struct Thread::State {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  uint32_t exitCode = 0;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  uint64_t id = 0;
};

namespace {
std::atomic<uint64_t> g_nextThreadId{1};
thread_local uint64_t t_threadId = 0;
}  // namespace

uint64_t CurrentThreadId() {
  if (t_threadId == 0) t_threadId = g_nextThreadId++;
  return t_threadId;
}

Thread::~Thread() {
  RequestStop();
  // Waits without limit, so a procedure that ignores its stop token blocks destruction here.
  Join(-1);
}

bool Thread::Start(Procedure procedure) {
  if (!procedure) return false;
  if (state_) {
    // Releases a finished run so the object can start again; one still running makes Start fail.
    if (!Join(0)) return false;
  }
  auto state = std::make_shared<State>();
  state->id = g_nextThreadId++;
  try {
    thread_ = std::thread([state, proc = std::move(procedure)]() {
      // Set before the procedure runs, so CurrentThreadId there returns the number drawn in Start.
      t_threadId = state->id;
      uint32_t code = proc(StopToken(state->stop));
      std::lock_guard<std::mutex> lock(state->mutex);
      state->exitCode = code;
      state->done = true;
      state->cv.notify_all();
    });
  } catch (const std::system_error&) {
    return false;
  }
  state_ = std::move(state);
  id_ = state_->id;
  return true;
}

void Thread::RequestStop() {
  if (state_) state_->stop->store(true);
}

bool Thread::Join(int64_t timeoutMs) {
  if (!state_) return true;
  {
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (!GetClock().WaitFor(state_->cv, lock, timeoutMs, [this] { return state_->done; }))
      return false;
  }
  if (thread_.joinable()) thread_.join();
  return true;
}

bool Thread::IsRunning() const {
  if (!state_) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  return !state_->done;
}

uint32_t Thread::ExitCode() const {
  if (!state_) return 0;
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->done ? state_->exitCode : 0;
}

}  // namespace qeLibrary::plat
