// Other programs run beside the in-process benchmarks: boardinfo and
// pcb-rnd loading the same board, timed as whole processes.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Runs the program with an argument vector (no shell), stdin and stdout
// from and to the given files, and measures its wall time and peak memory.
inline stRun RunProcess(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
  using Clock = std::chrono::steady_clock;
  stRun run;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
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
  if (rc != 0) return run;
  rusage usage{};
  if (wait4(pid, &run.status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.ok = WIFEXITED(run.status);
  return run;
}

// Whether the file (a program's log) holds the text.
inline bool FileContains(const std::string& path, const char* text) {
  std::ifstream f(path);
  const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return all.find(text) != std::string::npos;
}

}  // namespace qeBench
