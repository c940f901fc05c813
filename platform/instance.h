// The single-instance rule: one running copy per executable path.
//
// The lock is keyed by the executable's full path with every '\' replaced by
// '/', so a copy of the program in another folder runs on its own. It is an
// advisory lock on a file in the user's runtime folder (XDG_RUNTIME_DIR,
// else the folder "norvane" of the configuration folder), held until
// Release or the end of the process.
#pragma once

#include <string>

namespace qeLibrary::plat {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // The lock's key for an executable path.
  static std::string KeyFor(const std::string& executablePath);
  // The file that carries the lock for an executable path.
  static std::string LockFileFor(const std::string& executablePath);

  // True when this object now holds the lock; false when another holder
  // (this process or another) has it, or the lock file cannot be made.
  bool TryAcquire(const std::string& executablePath);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace qeLibrary::plat
