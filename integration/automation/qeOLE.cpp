/*
 * Turns a ProgID into an automation object in one of three ways: starting a new server, binding to
 * a file with a new server as fallback, or asking for the registered active object. Each way
 * returns null on failure, and on success passes one reference to the caller and sets m_attached.
 * StartInto and RunningInto build on the first and last way: they turn exceptions from getting the
 * object into false and move the reference into the derived class's driver.
 */
#include "integration/automation/qeOLE.h"

#include <string>

#include "foundation/qeMsg.h"

namespace qeLibrary {

namespace {

void Log(uint32_t level, const char* key, const qeString& shortName) {
  qeMsgReport(level, key, static_cast<const char*>(shortName));
}

// The class behind a ProgID; false after the "not installed" warning.
bool ResolveClass(const qeString& progId, plat::ClassId* cls) {
  if (plat::AutoSucceeded(plat::GetAutomationHost().ClassFromProgId(std::string(progId), cls))) return true;
  Log(QE_LEVEL_WARNING, "QEMSG_OLE_NOTINSTALL_S", qeOLE::ShortName(progId));
  return false;
}

}  // namespace

qeOLE::qeOLE() = default;
qeOLE::~qeOLE() = default;

qeString qeOLE::ShortName(const qeString& progId) {
  const std::string text(progId);
  // Without a dot find gives npos, and substr then returns the whole text.
  return qeString(text.substr(0, text.find('.')).c_str());
}

plat::AutoObject* qeOLE::CreateAppObject(const qeString& progId) {
  plat::ClassId cls;
  if (progId.IsEmpty() || !ResolveClass(progId, &cls)) {
    m_attached = false;
    return nullptr;
  }
  Log(QE_LEVEL_MESSAGE, "QEMSG_OLE_RUNAPP_S", ShortName(progId));
  plat::AutoObject* object = nullptr;
  int32_t processId = 0;
  const plat::AutoResult code =
      plat::GetAutomationHost().CreateLocalServer(cls, plat::kIidDispatch, &object, &processId);
  // On a failing code the out pointer is not relied on, whatever it holds.
  if (!plat::AutoSucceeded(code)) object = nullptr;
  if (object != nullptr) {
    m_attached = true;
    m_serverProcessId = processId;
  }
  return object;
}

plat::AutoObject* qeOLE::BindFileObject(const qeString& progId, const char* path) {
  if (progId.IsEmpty()) return nullptr;
  plat::ClassId cls;
  if (!ResolveClass(progId, &cls)) return nullptr;
  plat::AutomationHost& host = plat::GetAutomationHost();
  plat::AutoObject* object = nullptr;
  plat::AutoObject* bound = nullptr;
  // A bind that succeeds but yields no object also falls through to starting a new server. A bound
  // object that refuses the dispatch interface does not: the result is then null.
  if (plat::AutoSucceeded(host.BindFile(path != nullptr ? path : "", &bound)) && bound != nullptr) {
    Log(QE_LEVEL_MESSAGE, "QEMSG_OLE_GETAPP_S", ShortName(progId));
    if (!plat::AutoSucceeded(bound->QueryInterface(plat::kIidDispatch, &object))) object = nullptr;
    bound->Release();
  } else {
    Log(QE_LEVEL_MESSAGE, "QEMSG_OLE_RUNAPP_S", ShortName(progId));
    int32_t processId = 0;
    if (!plat::AutoSucceeded(host.CreateLocalServer(cls, plat::kIidDispatch, &object, &processId)))
      object = nullptr;
    if (object != nullptr) m_serverProcessId = processId;
  }
  // Set from the final pointer, so both branches leave the flag in step with what is returned.
  m_attached = object != nullptr;
  return object;
}

plat::AutoObject* qeOLE::GetRunningAppObject(const qeString& progId) {
  // Cleared first, so every early return below leaves the wrapper detached.
  m_attached = false;
  if (progId.IsEmpty()) return nullptr;
  plat::ClassId cls;
  if (!ResolveClass(progId, &cls)) return nullptr;
  plat::AutoObject* active = nullptr;
  if (!plat::AutoSucceeded(plat::GetAutomationHost().GetActiveObject(cls, &active)) || active == nullptr)
    return nullptr;
  plat::AutoObject* object = nullptr;
  const plat::AutoResult code = active->QueryInterface(plat::kIidDispatch, &object);
  // The first reference is dropped before the result is checked, so no path leaks it.
  active->Release();
  if (!plat::AutoSucceeded(code) || object == nullptr) return nullptr;
  Log(QE_LEVEL_MESSAGE, "QEMSG_OLE_GETAPP_S", ShortName(progId));
  m_attached = true;
  return object;
}

bool qeOLE::StartInto(const char* progId, qeDispatchDriver& app, int32_t visibleId, bool visible) {
  plat::AutoObject* object = nullptr;
  try {
    object = CreateAppObject(progId);
  } catch (const plat::AutomationException&) {
    object = nullptr;
  }
  if (object == nullptr) {
    // CreateAppObject leaves the flag as it was when the server start itself fails, so it is
    // cleared here.
    m_attached = false;
    return false;
  }
  m_attached = true;
  app.AttachDispatch(object);
  // Outside the try: a failure here raises to the caller, with the object already owned by app and
  // the flag set.
  app.SetProperty(visibleId, visible);
  return true;
}

bool qeOLE::RunningInto(const char* progId, qeDispatchDriver& app) {
  plat::AutoObject* object = nullptr;
  try {
    object = GetRunningAppObject(progId);
  } catch (const plat::AutomationException&) {
    return false;
  }
  if (object == nullptr || !m_attached) {
    // No driver has taken this reference yet, so it must be given back here.
    if (object != nullptr) object->Release();
    return false;
  }
  app.AttachDispatch(object);
  return true;
}

}  // namespace qeLibrary
