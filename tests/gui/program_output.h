// Running a desktop program from a gui test: its standard output, and the
// desktop clipboard as xclip reads it while the test's loop serves it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gui/presenter.h"

namespace qeLibrary::gui {

// Runs a program with an argument vector and answers what it wrote.
inline std::string Output(std::vector<std::string> args) {
  // The argument vector is made before the fork: the child of a process
  // with other threads may only make async-signal-safe calls until it
  // execs, and an allocation there can wait forever on a lock another
  // thread held at the fork (the sanitizer's allocator did, and the test
  // hung).
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return "<no pipe>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof(buf))) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return text;
}

// xclip reads the desktop clipboard while our loop serves the selection.
inline std::string ReadBack(WxPresenter& p, const std::string& type) {
  std::string got;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    got = Output({"xclip", "-selection", "clipboard", "-t", type, "-o"});
    done = true;
  });
  p.ProcessUntil([&] { return done.load(); });
  reader.join();
  return got;
}

}  // namespace qeLibrary::gui
