// Worker threads with a cooperative stop and a join with a timeout.
//
// A thread cannot be killed safely, so a caller that wants one to end asks
// it to stop; the procedure polls its stop token and returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace qeLibrary::plat {

// What a running procedure sees of its stop request.
class StopToken {
 public:
  StopToken() = default;
  explicit StopToken(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
  bool StopRequested() const { return flag_ && flag_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

class Thread {
 public:
  using Procedure = std::function<uint32_t(const StopToken&)>;

  Thread() = default;
  // Asks a running procedure to stop and waits for it to end.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts `procedure` on a new thread. False when this object already runs
  // one that has not been joined, or when no thread could be made.
  bool Start(Procedure procedure);
  void RequestStop();
  // Waits until the procedure has returned, at most `timeoutMs` on the
  // platform clock (< 0: without limit). True when it has ended (or none was
  // started); the thread is then released.
  bool Join(int64_t timeoutMs = -1);
  bool IsRunning() const;
  bool Started() const { return state_ != nullptr; }
  // The procedure's result once it has ended, else 0.
  uint32_t ExitCode() const;
  // Process-unique number of the thread, 0 before Start.
  uint64_t Id() const { return id_; }

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
  uint64_t id_ = 0;
};

// Process-unique number of the calling thread (never 0).
uint64_t CurrentThreadId();

}  // namespace qeLibrary::plat
