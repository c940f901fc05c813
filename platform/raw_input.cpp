/*
 * Keeps the list of windows registered for desktop mouse or keyboard events and hands injected
 * events to them. An injected event goes through Deliver, which stores its record as the current
 * one under a fresh handle and sends kMsgInput to the matching windows; while that runs, their
 * handlers can read the record with GetRawInputData. One mutex guards the shared state, and it is
 * not held during the sends.
 */
#include "platform/raw_input.h"

#include <algorithm>
#include <mutex>

#include "platform/input.h"

namespace qeLibrary::plat {

namespace {

struct RawInputState {
  std::mutex mutex;
  std::vector<RawInputDevice> registered;
  uint32_t failCode = 0;
  uint32_t lastError = 0;
  // Handles count up from 1, so 0 can mean that no event is being delivered.
  intptr_t nextHandle = 1;
  intptr_t current = 0;
  RawInputRecord record;
};

RawInputState& State() {
  static RawInputState state;
  return state;
}

constexpr uint32_t kErrorInvalidParameter = 87;

int Deliver(uint16_t usage, const RawInputRecord& record) {
  RawInputState& s = State();
  std::vector<WindowHandle> sinks;
  intptr_t handle = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const RawInputDevice& d : s.registered)
      if (d.usagePage == kUsagePageDesktop && d.usage == usage &&
          std::find(sinks.begin(), sinks.end(), d.target) == sinks.end())
        sinks.push_back(d.target);
    handle = s.nextHandle++;
    s.current = handle;
    s.record = record;
  }
  int reached = 0;
  // Sent without the lock, since a handler that calls GetRawInputData takes the same mutex and
  // would deadlock. The targets were copied beforehand, so one may be gone by now and is then not
  // counted.
  for (WindowHandle w : sinks) {
    if (!IsWindow(w)) continue;
    SendWindowMessage(w, kMsgInput, 1 /* RIM_INPUTSINK */, handle);
    ++reached;
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  // A handler may have injected another event; its newer handle is then left alone.
  if (s.current == handle) s.current = 0;
  return reached;
}

}  // namespace

bool RegisterRawInputDevices(const std::vector<RawInputDevice>& devices) {
  RawInputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.failCode != 0) {
    s.lastError = s.failCode;
    return false;
  }
  // The whole list is checked before the first change, so one bad target leaves the registrations
  // as they were.
  for (const RawInputDevice& d : devices)
    if (d.target == 0 || !IsWindow(d.target)) {
      s.lastError = kErrorInvalidParameter;
      return false;
    }
  for (const RawInputDevice& d : devices) {
    // One registration per device and window; a later one replaces it.
    std::erase_if(s.registered, [&d](const RawInputDevice& r) {
      return r.target == d.target && r.usagePage == d.usagePage && r.usage == d.usage;
    });
    s.registered.push_back(d);
  }
  s.lastError = 0;
  return true;
}

uint32_t LastRawInputError() {
  RawInputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.lastError;
}

void UnregisterRawInput(WindowHandle window) {
  RawInputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::erase_if(s.registered, [window](const RawInputDevice& r) { return r.target == window; });
}

std::vector<RawInputDevice> RawInputRegistrations(WindowHandle window) {
  RawInputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<RawInputDevice> out;
  for (const RawInputDevice& d : s.registered)
    if (d.target == window) out.push_back(d);
  return out;
}

bool GetRawInputData(intptr_t handle, RawInputRecord& record) {
  RawInputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (handle == 0 || handle != s.current) return false;
  record = s.record;
  return true;
}

void FailRawInputRegistration(uint32_t code) {
  RawInputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.failCode = code;
}

int InjectRawMouse(int32_t x, int32_t y, uint16_t buttonFlags, uint16_t buttonData) {
  SetCursorPosition({x, y});
  RawInputRecord r;
  r.type = RawInputType::Mouse;
  r.buttonFlags = buttonFlags;
  r.buttonData = buttonData;
  return Deliver(kUsageMouse, r);
}

int InjectRawKey(uint16_t key, bool keyUp) {
  RawInputRecord r;
  r.type = RawInputType::Keyboard;
  r.key = key;
  r.keyUp = keyUp;
  return Deliver(kUsageKeyboard, r);
}

void ResetRawInput() {
  RawInputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.registered.clear();
  s.failCode = 0;
  s.lastError = 0;
  // nextHandle keeps counting, so a handle from before the reset does not match a later event.
  s.current = 0;
}

}  // namespace qeLibrary::plat
