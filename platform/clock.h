// Monotonic time for waits, timers and message loops.
//
// Everything in the platform layer that measures elapsed time asks the
// current clock. Tests install a VirtualClock so that timers, timeouts and
// "wait while pumping" loops run in virtual time and never sleep for real.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qeLibrary::plat {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale; only differences are meaningful.
  virtual int64_t NowMs() = 0;
  // Calendar time: milliseconds since 1970-01-01 UTC.
  virtual int64_t UnixTimeMs() = 0;
  // Lets `ms` milliseconds pass on this clock.
  virtual void SleepMs(int64_t ms) = 0;
  // Blocks on `cv` (whose mutex `lock` holds) until `ready` answers true or
  // `ms` milliseconds have passed on this clock; `ms` < 0 waits without limit.
  // Answers `ready()` at the end.
  virtual bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t ms,
                       const std::function<bool()>& ready) = 0;
};

// The real monotonic clock.
class SystemClock : public Clock {
 public:
  int64_t NowMs() override;
  int64_t UnixTimeMs() override;
  void SleepMs(int64_t ms) override;
  bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t ms,
               const std::function<bool()>& ready) override;
};

// Time that moves only when told to. A sleep advances it by the slept amount
// at once; a bounded wait whose condition is not met advances it to the
// deadline and gives up, so timeouts are deterministic. Unbounded waits
// still block until the condition holds. The calendar time moves with it
// from `unixStartMs`.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(int64_t start = 0, int64_t unixStartMs = 1577923200000)  // 2020-01-02
      : now_(start), unixBase_(unixStartMs - start) {}
  int64_t NowMs() override { return now_.load(); }
  int64_t UnixTimeMs() override { return unixBase_ + now_.load(); }
  void SleepMs(int64_t ms) override;
  bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t ms,
               const std::function<bool()>& ready) override;
  void Advance(int64_t ms) { now_ += ms; }

 private:
  std::atomic<int64_t> now_;
  const int64_t unixBase_;
};

// The clock in use; the system clock unless one was installed.
Clock& GetClock();
// Installs `clock` (not owned); nullptr returns to the system clock.
void SetClock(Clock* clock);

// Installs a clock for the lifetime of the object, then restores the previous.
class ScopedClock {
 public:
  explicit ScopedClock(Clock* clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace qeLibrary::plat
