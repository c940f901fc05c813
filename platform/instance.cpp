#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/files.h"

namespace qeLibrary::plat {

std::string InstanceLock::KeyFor(const std::string& executablePath) {
  std::string key = executablePath;
  for (char& c : key)
    if (c == '\\') c = '/';
  return key;
}

std::string InstanceLock::LockFileFor(const std::string& executablePath) {
  // FNV-1a of the key names the file: the key itself may be longer than a
  // file name and holds separators.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : KeyFor(executablePath)) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static const char* hex = "0123456789abcdef";
  std::string name = "norvane-instance-";
  for (int i = 60; i >= 0; i -= 4) name += hex[(h >> i) & 0xF];
  // A folder of this user only: in a shared one another user could take the
  // name first and keep every instance from starting.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime && *runtime ? std::string(runtime) : UserConfigFolder() + "/norvane";
  return folder + "/" + name + ".lock";
}

bool InstanceLock::TryAcquire(const std::string& executablePath) {
  if (fd_ >= 0) return true;
  const std::string file = LockFileFor(executablePath);
  MakeFolder(file.substr(0, file.rfind('/')), true);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // flock conflicts between separate opens even inside one process, which
  // makes a second holder in the same process see the lock as taken too.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace qeLibrary::plat
