// Other programs: starting them with an argument vector, waiting with a
// timeout, ending them, and the process table in /proc (image names,
// command lines, executable paths and the files a process holds open).
//
// No shell ever runs: the program gets exactly the arguments given, so
// nothing in them is interpreted. Waits on processes measure real time,
// since the processes run in real time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qeLibrary::plat {

enum class WaitResult { Exited, TimedOut, Failed };

struct StartOptions {
  std::string workFolder;  // empty: the caller's
  bool quiet = false;      // standard input, output and error to /dev/null
};

class Process {
 public:
  Process() = default;
  // Releases its handle; a running program keeps running. A finished
  // program started here is reaped so that it leaves no zombie.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;

  // Starts `program` (a path, or a name looked up in PATH) with `arguments`
  // after the program name. False when it could not be started; the
  // reason is in Error(). Returns once the child runs the new program (its
  // image is mapped, so the process table shows it) or has already ended.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const StartOptions& options = {});
  // Takes hold of a running process by id (one this system started
  // earlier, such as the instance that launched this one).
  bool Attach(pid_t pid);

  // Waits until the process ends or `timeoutMs` pass (< 0: no limit).
  WaitResult Wait(int64_t timeoutMs);
  bool Running();
  // Exit code after Exited; 128 + signal when a signal ended it; -1 when
  // unknown (an attached process that is not a child).
  int ExitCode() const { return exitCode_; }
  // Ends the process: a request to terminate, then a kill when it is still
  // there after `graceMs`. True when it has ended.
  bool Terminate(int64_t graceMs = 1000);

  pid_t Id() const { return pid_; }
  bool Valid() const { return pid_ > 0; }
  const std::string& Error() const { return error_; }

 private:
  void Reset();
  bool Reap(bool block);

  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool child_ = false;
  bool exited_ = false;
  int exitCode_ = -1;
  std::string error_;
};

struct ProcessInfo {
  pid_t pid = 0;
  std::string imageName;    // file name of the executable (else the kernel's short name)
  std::string imagePath;    // full path of the executable; empty when not readable
  std::string commandLine;  // arguments joined by single blanks
  std::vector<std::string> arguments;
};

std::vector<ProcessInfo> ListProcesses();
bool GetProcessInfo(pid_t pid, ProcessInfo& info);
// Full path of a process's executable; empty when it cannot be read.
std::string ProcessImagePath(pid_t pid);
// File names of the modules (the executable and its shared libraries) the
// process has mapped, each once, in map order. False when its map cannot be
// read (a process of another user).
bool ProcessModules(pid_t pid, std::vector<std::string>& names);
// Paths of the files (not sockets, pipes or devices) the process holds open.
std::vector<std::string> OpenFilesOf(pid_t pid);
pid_t CurrentProcessId();

}  // namespace qeLibrary::plat
