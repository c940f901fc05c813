// A held automation object and the calls made on it.
//
// The driver owns one reference to its object (when auto-release is set):
// attaching releases the previous object, a copy adds a reference of its
// own, detaching hands the reference to the caller, and destruction
// releases it. A call on an empty driver does nothing and gives an empty
// value; a failing call raises plat::AutomationException.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation.h"

namespace qeLibrary {

class qeDispatchDriver {
 public:
  qeDispatchDriver() = default;
  // Takes over the caller's reference on `object`.
  explicit qeDispatchDriver(plat::AutoObject* object, bool autoRelease = true);
  qeDispatchDriver(const qeDispatchDriver& other);
  qeDispatchDriver& operator=(const qeDispatchDriver& other);
  ~qeDispatchDriver();

  // Releases the held object, then takes over the caller's reference.
  void AttachDispatch(plat::AutoObject* object, bool autoRelease = true);
  // Hands the held reference to the caller; the driver holds nothing after.
  plat::AutoObject* DetachDispatch();
  void ReleaseDispatch();

  plat::AutoObject* GetDispatch() const { return m_object; }
  bool IsEmpty() const { return m_object == nullptr; }

  plat::AutoValue Invoke(int32_t id, plat::CallKind kind, const std::vector<plat::AutoValue>& args = {}) const;
  plat::AutoValue GetProperty(int32_t id, const std::vector<plat::AutoValue>& index = {}) const;
  // `index` arguments first, then the value.
  void SetProperty(int32_t id, const plat::AutoValue& value, const std::vector<plat::AutoValue>& index = {}) const;
  plat::AutoValue CallMethod(int32_t id, const std::vector<plat::AutoValue>& args = {}) const;

  // Typed shorthands of GetProperty.
  int32_t GetInt(int32_t id) const { return GetProperty(id).AsInt(); }
  bool GetBool(int32_t id) const { return GetProperty(id).AsBool(); }
  std::string GetText(int32_t id) const { return GetProperty(id).AsText(); }
  // An object property in a driver of its own (empty when null).
  qeDispatchDriver GetObject(int32_t id, const std::vector<plat::AutoValue>& index = {}) const;

 private:
  plat::AutoObject* m_object = nullptr;
  bool m_autoRelease = true;
};

// Takes the object out of a call's result into a driver.
qeDispatchDriver qeDriverFromValue(plat::AutoValue value);

}  // namespace qeLibrary
