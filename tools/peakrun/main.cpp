// peakrun: runs one program and reports its own peak memory and wall time.
//
//   peakrun <report file> <program> [arguments...]
//
// A program started straight from a large process is charged that process's
// memory: the kernel keeps, at exec, the peak of the address space being
// replaced, and a spawned child runs on its parent's until then. Started
// from this small program instead, the child's peak is its own. The program
// inherits standard input and output; the report file receives one line,
// "<wait status> <peak kB> <seconds>". Exit code 0 when the program was
// started and waited for (whatever its own status), 3 when it could not be
// started, 2 on a usage or system error.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peakrun <report file> <program> [arguments...]\n");
    return 2;
  }
  // The pipe closes at a successful exec; a byte on it says the exec failed.
  int started[2];
  if (pipe2(started, O_CLOEXEC) != 0) return 2;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    const char failed = 1;
    (void)!write(started[1], &failed, 1);
    _exit(127);
  }
  close(started[1]);
  char failed = 0;
  const bool execFailed = read(started[0], &failed, 1) == 1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 2;
  if (execFailed) return 3;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) return 2;
  std::fprintf(report, "%d %ld %.6f\n", status, static_cast<long>(usage.ru_maxrss), seconds);
  return std::fclose(report) == 0 ? 0 : 2;
}
