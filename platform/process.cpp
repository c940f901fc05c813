#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/files.h"

extern char** environ;

namespace qeLibrary::plat {

namespace fs = std::filesystem;

namespace {

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Signals through the process descriptor when there is one, so a process
// id that was reused by another program is never hit.
int Signal(pid_t pid, int pidfd, int sig) {
#ifdef SYS_pidfd_send_signal
  if (pidfd >= 0) return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
#endif
  (void)pidfd;
  return ::kill(pid, sig);
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// True once the child's new program is mapped, or once it has ended (then
// there is nothing more to wait for). posix_spawn returns as soon as the
// child has left our memory, which is before the kernel has mapped the new
// image: /proc/<pid>/maps can still be empty at that point, and callers that
// look the child up by its modules right after starting it would miss it.
bool ImageMapped(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
      info.si_pid == pid)
    return true;
  const std::string base = "/proc/" + std::to_string(pid);
  std::error_code ec;
  const std::string exe = fs::read_symlink(base + "/exe", ec).string();
  if (ec || exe.empty()) return false;
  std::string maps;
  if (!ReadWholeFile(base + "/maps", maps)) return true;  // gone: nothing to wait for
  // The image's own mapping names its path; for a script it is the
  // interpreter, which is also what exe names.
  const std::string tail = " " + exe + "\n";
  return maps.find(tail) != std::string::npos;
}

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

Process::~Process() { Reset(); }

Process::Process(Process&& o) noexcept { *this = std::move(o); }

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    Reset();
    pid_ = o.pid_;
    pidfd_ = o.pidfd_;
    child_ = o.child_;
    exited_ = o.exited_;
    exitCode_ = o.exitCode_;
    error_ = std::move(o.error_);
    o.pid_ = -1;
    o.pidfd_ = -1;
    o.child_ = false;
  }
  return *this;
}

void Process::Reset() {
  if (child_ && !exited_ && !Reap(false)) {
    // Nobody waits for this child any more: reap it when it ends so that it
    // leaves no zombie behind.
    std::thread([pid = pid_] { ::waitpid(pid, nullptr, 0); }).detach();
  }
  if (pidfd_ >= 0) ::close(pidfd_);
  pid_ = -1;
  pidfd_ = -1;
  child_ = false;
  exited_ = false;
  exitCode_ = -1;
}

bool Process::Start(const std::string& program, const std::vector<std::string>& arguments,
                    const StartOptions& options) {
  Reset();
  error_.clear();
  if (program.empty()) {
    error_ = "no program";
    return false;
  }
  std::vector<std::string> args;
  args.push_back(program);
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.workFolder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workFolder.c_str());
  if (options.quiet) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  int rc = program.find('/') == std::string::npos
               ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
               : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error_ = std::strerror(rc);
    return false;
  }
  pid_ = pid;
  child_ = true;
  pidfd_ = OpenPidFd(pid);
  // Bounded: a loaded machine maps a program in microseconds to a few
  // milliseconds; past the bound the child is returned as it is.
  const int64_t until = NowMs() + 5000;
  for (int round = 0; !ImageMapped(pid) && NowMs() < until; ++round) {
    if (round < 100)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

bool Process::Attach(pid_t pid) {
  Reset();
  error_.clear();
  if (pid <= 0 || ::kill(pid, 0) != 0) {
    error_ = "no such process";
    return false;
  }
  pid_ = pid;
  child_ = false;
  pidfd_ = OpenPidFd(pid);
  return true;
}

bool Process::Reap(bool block) {
  if (exited_) return true;
  if (!child_) return false;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (r == pid_) {
    exited_ = true;
    exitCode_ = DecodeStatus(status);
    return true;
  }
  return false;
}

WaitResult Process::Wait(int64_t timeoutMs) {
  if (pid_ <= 0) return WaitResult::Failed;
  if (exited_) return WaitResult::Exited;
  const int64_t start = NowMs();
  for (;;) {
    if (child_) {
      if (Reap(false)) return WaitResult::Exited;
    } else if (pidfd_ >= 0) {
      // Readable once the process has ended, even before its parent reaps it.
      struct pollfd p = {pidfd_, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) {
        exited_ = true;
        return WaitResult::Exited;
      }
    } else if (::kill(pid_, 0) != 0 && errno == ESRCH) {
      exited_ = true;
      return WaitResult::Exited;
    }
    int64_t left = timeoutMs < 0 ? 1000 : timeoutMs - (NowMs() - start);
    if (left <= 0) return WaitResult::TimedOut;
    if (pidfd_ >= 0) {
      // The descriptor becomes readable when the process ends.
      struct pollfd p = {pidfd_, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, 5)));
    }
  }
}

bool Process::Running() {
  if (pid_ <= 0 || exited_) return false;
  return Wait(0) == WaitResult::TimedOut;
}

bool Process::Terminate(int64_t graceMs) {
  if (pid_ <= 0) return false;
  if (exited_) return true;
  Signal(pid_, pidfd_, SIGTERM);
  if (Wait(graceMs) == WaitResult::Exited) return true;
  Signal(pid_, pidfd_, SIGKILL);
  return Wait(5000) == WaitResult::Exited;
}

pid_t CurrentProcessId() { return ::getpid(); }

std::string ProcessImagePath(pid_t pid) {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  return ec ? std::string() : p.string();
}

bool GetProcessInfo(pid_t pid, ProcessInfo& info) {
  std::string base = "/proc/" + std::to_string(pid);
  std::string cmdline;
  if (!ReadWholeFile(base + "/cmdline", cmdline)) return false;
  info = ProcessInfo();
  info.pid = pid;
  info.imagePath = ProcessImagePath(pid);
  size_t pos = 0;
  while (pos < cmdline.size()) {
    size_t end = cmdline.find('\0', pos);
    if (end == std::string::npos) end = cmdline.size();
    info.arguments.push_back(cmdline.substr(pos, end - pos));
    pos = end + 1;
  }
  for (size_t i = 0; i < info.arguments.size(); ++i) {
    if (i) info.commandLine += ' ';
    info.commandLine += info.arguments[i];
  }
  if (!info.imagePath.empty()) {
    info.imageName = fs::path(info.imagePath).filename().string();
  } else {
    std::string comm;
    if (ReadWholeFile(base + "/comm", comm)) {
      while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
      info.imageName = comm;
    }
  }
  return true;
}

std::vector<ProcessInfo> ListProcesses() {
  std::vector<ProcessInfo> out;
  for (const FolderEntry& e : ListFolder("/proc")) {
    if (!e.folder || e.name.empty() || e.name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    pid_t pid = 0;
    std::from_chars(e.name.data(), e.name.data() + e.name.size(), pid);
    ProcessInfo info;
    if (pid > 0 && GetProcessInfo(pid, info)) out.push_back(std::move(info));
  }
  return out;
}

bool ProcessModules(pid_t pid, std::vector<std::string>& names) {
  names.clear();
  std::string maps;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/maps", maps) || maps.empty()) return false;
  size_t pos = 0;
  while (pos < maps.size()) {
    size_t end = maps.find('\n', pos);
    if (end == std::string::npos) end = maps.size();
    // The mapped file's path is the last field and starts with '/'.
    size_t slash = maps.find('/', pos);
    if (slash < end) {
      std::string path = maps.substr(slash, end - slash);
      const std::string deleted = " (deleted)";
      if (path.size() > deleted.size() &&
          path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
      std::string name = fs::path(path).filename().string();
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    pos = end + 1;
  }
  return true;
}

std::vector<std::string> OpenFilesOf(pid_t pid) {
  std::vector<std::string> out;
  std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
  for (const FolderEntry& e : ListFolder(fdDir)) {
    std::error_code ec;
    fs::path target = fs::read_symlink(fdDir + "/" + e.name, ec);
    if (ec) continue;
    std::string t = target.string();
    // Sockets, pipes and anonymous objects read as "socket:[...]" and the like.
    if (t.empty() || t[0] != '/') continue;
    struct stat st;
    if (::stat(t.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back(t);
  }
  return out;
}

}  // namespace qeLibrary::plat
