/*
 * Wraps an automation object pointer and sends its property and method calls through one gate,
 * Invoke, which answers an empty driver with an empty value. The constructors, assignment and
 * attach and release methods keep the object's reference count balanced around that pointer.
 * GetObject chains two steps: it reads a property, then qeDriverFromValue detaches the object from
 * the result, so a nested object arrives in a driver that releases it.
 */
#include "integration/automation/qeDispatchDriver.h"

#include <utility>

namespace qeLibrary {

qeDispatchDriver::qeDispatchDriver(plat::AutoObject* object, bool autoRelease)
    : m_object(object), m_autoRelease(autoRelease) {}

// The copy has taken a reference of its own, so it must release it even when the source driver was
// set not to.
qeDispatchDriver::qeDispatchDriver(const qeDispatchDriver& other) : m_object(other.m_object), m_autoRelease(true) {
  if (m_object != nullptr) m_object->AddRef();
}

qeDispatchDriver& qeDispatchDriver::operator=(const qeDispatchDriver& other) {
  if (this != &other && m_object != other.m_object) {
    // Reference first: releasing ours may end the object the other holds.
    if (other.m_object != nullptr) other.m_object->AddRef();
    ReleaseDispatch();
    m_object = other.m_object;
    m_autoRelease = true;
  }
  return *this;
}

qeDispatchDriver::~qeDispatchDriver() { ReleaseDispatch(); }

void qeDispatchDriver::AttachDispatch(plat::AutoObject* object, bool autoRelease) {
  ReleaseDispatch();
  m_object = object;
  m_autoRelease = autoRelease;
}

plat::AutoObject* qeDispatchDriver::DetachDispatch() {
  // No AddRef here: the reference itself moves, and with m_object null a later ReleaseDispatch has
  // nothing to release.
  plat::AutoObject* object = m_object;
  m_object = nullptr;
  return object;
}

void qeDispatchDriver::ReleaseDispatch() {
  plat::AutoObject* object = m_object;
  // Cleared before Release, so a repeated or nested call finds null and cannot release twice.
  m_object = nullptr;
  if (object != nullptr && m_autoRelease) object->Release();
}

plat::AutoValue qeDispatchDriver::Invoke(int32_t id, plat::CallKind kind,
                                         const std::vector<plat::AutoValue>& args) const {
  if (m_object == nullptr) return {};
  return plat::AutoCall(m_object, id, kind, args);
}

plat::AutoValue qeDispatchDriver::GetProperty(int32_t id, const std::vector<plat::AutoValue>& index) const {
  return Invoke(id, plat::CallKind::Get, index);
}

void qeDispatchDriver::SetProperty(int32_t id, const plat::AutoValue& value,
                                   const std::vector<plat::AutoValue>& index) const {
  std::vector<plat::AutoValue> args(index);
  // The value goes last: index {"DRC"} with value 1 is sent as {"DRC", 1}.
  args.push_back(value);
  Invoke(id, plat::CallKind::Put, args);
}

plat::AutoValue qeDispatchDriver::CallMethod(int32_t id, const std::vector<plat::AutoValue>& args) const {
  return Invoke(id, plat::CallKind::Method, args);
}

qeDispatchDriver qeDispatchDriver::GetObject(int32_t id, const std::vector<plat::AutoValue>& index) const {
  return qeDriverFromValue(GetProperty(id, index));
}

qeDispatchDriver qeDriverFromValue(plat::AutoValue value) {
  return qeDispatchDriver(value.DetachObject());
}

}  // namespace qeLibrary
