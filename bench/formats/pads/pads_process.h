// Other programs run beside the in-process benchmarks: boardinfo and
// pcb-rnd loading the same board, timed as whole processes.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <string.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace qeBench {

struct stRun {
  bool ok = false;  // started and exited (with any status)
  double seconds = 0;
  double peakMb = 0;
  int status = 0;

  bool ExitedZero() const { return ok && WEXITSTATUS(status) == 0; }
};

// A developer program of the build folder the benchmark runs from
// (tools/<name>/<name> beside the benchmarks); empty when it is not built.
inline std::string BuildToolPath(const char* name) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return std::string();
  std::string folder(self, static_cast<size_t>(n));
  folder.resize(folder.find_last_of('/') + 1);
  const std::string tool = folder + "tools/" + name + "/" + name;
  return access(tool.c_str(), X_OK) == 0 ? tool : std::string();
}

inline const std::string& PeakRunPath() {
  static const std::string path = BuildToolPath("peakrun");
  return path;
}

// Runs the program with an argument vector (no shell), stdin and stdout
// from and to the given files, and measures its wall time and peak memory.
// The program starts through the small peakrun program: a child spawned
// straight from this benchmark would be charged the benchmark's own memory
// as its peak (the kernel keeps the peak of the address space an exec
// replaces, and a spawned child runs on ours until its exec). Without
// peakrun the peak is left at 0 rather than reported wrong.
inline stRun RunProcess(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
  using Clock = std::chrono::steady_clock;
  stRun run;
  std::vector<std::string> command;
  char report[] = "/tmp/norvane_peakXXXXXX";
  const bool measured = !PeakRunPath().empty();
  if (measured) {
    const int reportFd = mkstemp(report);
    if (reportFd < 0) return run;
    close(reportFd);
    command = {PeakRunPath(), report};
  }
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const auto t0 = Clock::now();
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (measured) unlink(report);
    return run;
  }
  rusage usage{};
  const bool waited = wait4(pid, &run.status, 0, &usage) == pid;
  run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (measured) {
    // peakrun's own status says only whether it could run the program; the
    // program's status, peak and time are in its report.
    std::ifstream reported(report);
    long peakKb = 0;
    const bool read = waited && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 &&
                      static_cast<bool>(reported >> run.status >> peakKb >> run.seconds);
    unlink(report);
    if (!read) return run;
    run.peakMb = static_cast<double>(peakKb) / 1024.0;
  } else if (!waited) {
    return run;
  }
  run.ok = WIFEXITED(run.status);
  return run;
}

// How a peer's run went wrong, naming the peer: "pcb-rnd died of signal 11
// (Segmentation fault)", "... exited with status 3", "... could not be
// started"; empty when it exited with status 0.
inline std::string PeerFailure(const std::string& name, const stRun& run) {
  if (run.ExitedZero()) return std::string();
  if (WIFSIGNALED(run.status))
    return name + " died of signal " + std::to_string(WTERMSIG(run.status)) + " (" + strsignal(WTERMSIG(run.status)) +
           ")";
  if (run.ok) return name + " exited with status " + std::to_string(WEXITSTATUS(run.status));
  return name + " could not be started";
}

// The row's time_ratio, ours over the peer's, as in every row beside a
// peer: below 1 where ours is faster. A peer that failed gives no ratio (a
// crash's time is no load's time); the row's label names it instead.
inline void SetTimeRatio(benchmark::State& state, double ours, const std::string& name, const stRun& peer,
                         const char* counter = "time_ratio") {
  const std::string failure = PeerFailure(name, peer);
  if (!failure.empty()) {
    state.SetLabel(failure);
    return;
  }
  if (peer.seconds > 0 && ours > 0) state.counters[counter] = ours / peer.seconds;
}

// Whether the file (a program's log) holds the text.
inline bool FileContains(const std::string& path, const char* text) {
  std::ifstream f(path);
  const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return all.find(text) != std::string::npos;
}

}  // namespace qeBench
