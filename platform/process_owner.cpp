/*
 * Answers which user id a process runs as, asking the source set through SetProcessOwnerSource or
 * else the process's status file in /proc, and compares that id with this program's own.
 */
#include "platform/process_owner.h"

#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace qeLibrary::plat {

namespace {

std::mutex g_mutex;
ProcessOwnerSource g_source;

int64_t OwnerFromProc(int32_t pid) {
  if (pid <= 0) return -1;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Uid:", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    // The real id comes first: "Uid: 1000 0 0 0" gives 1000.
    int64_t real = -1;
    if (fields >> real) return real;
    return -1;
  }
  return -1;
}

}  // namespace

int64_t ProcessOwner(int32_t pid) {
  ProcessOwnerSource source;
  {
    // The source is copied so that it runs without the lock; it may then call
    // SetProcessOwnerSource itself without a deadlock.
    std::lock_guard<std::mutex> lock(g_mutex);
    source = g_source;
  }
  return source ? source(pid) : OwnerFromProc(pid);
}

int64_t CurrentUserId() { return static_cast<int64_t>(getuid()); }

bool IsProcessOfCurrentUser(int32_t pid) {
  const int64_t owner = ProcessOwner(pid);
  return owner >= 0 && owner == CurrentUserId();
}

void SetProcessOwnerSource(ProcessOwnerSource source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_source = std::move(source);
}

}  // namespace qeLibrary::plat
