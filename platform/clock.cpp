/*
 * Supplies real and virtual time behind one process-wide clock pointer. Null in that pointer
 * stands for the system clock, which GetClock then returns. The pointer owns nothing, so an
 * installed clock must outlive its use.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace qeLibrary::plat {

namespace {
SystemClock g_systemClock;
std::atomic<Clock*> g_clock{nullptr};
}  // namespace

int64_t SystemClock::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::UnixTimeMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SystemClock::SleepMs(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool SystemClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          int64_t ms, const std::function<bool()>& ready) {
  if (ms < 0) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

void VirtualClock::SleepMs(int64_t ms) {
  if (ms > 0) now_ += ms;
  // Gives other threads a turn, since a loop of virtual sleeps never blocks.
  std::this_thread::yield();
}

bool VirtualClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                           int64_t ms, const std::function<bool()>& ready) {
  if (ms < 0) {
    cv.wait(lock, ready);
    return true;
  }
  if (ready()) return true;
  // From 100, an unmet wait of 50 moves time to 150. The condition is asked again because it may
  // depend on this clock.
  if (ms > 0) now_ += ms;
  return ready();
}

Clock& GetClock() {
  Clock* c = g_clock.load();
  return c ? *c : g_systemClock;
}

void SetClock(Clock* clock) { g_clock.store(clock); }

// The previous pointer is read before the new one is set; nested scopes must therefore end in
// reverse order.
ScopedClock::ScopedClock(Clock* clock) : previous_(g_clock.load()) { SetClock(clock); }
ScopedClock::~ScopedClock() { SetClock(previous_); }

}  // namespace qeLibrary::plat
