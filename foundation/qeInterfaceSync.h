// Common base of the library's containers.
//
// Every container derives from qeInterfaceSync so that containers share one
// polymorphic root and are released through a virtual destructor. The class
// carries no lock and no kernel object: no container operation ever locked
// anything, so a per-container mutex would only cost a system call on every
// construction and destruction. A container is used by one thread at a time;
// owners that share one across threads serialise access with their own lock.
#pragma once

namespace qeLibrary {

class qeInterfaceSync {
 public:
  qeInterfaceSync() noexcept = default;
  qeInterfaceSync(const qeInterfaceSync&) noexcept = default;
  qeInterfaceSync& operator=(const qeInterfaceSync&) noexcept = default;
  virtual ~qeInterfaceSync() = default;
};

}  // namespace qeLibrary
