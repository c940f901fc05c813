// Raw input from the whole desktop.
//
// A window registers as a sink for desktop mouse or keyboard events and
// then receives kMsgInput for each event, also while another program has
// the foreground; lparam is a handle whose record GetRawInputData reads.
// On a Linux desktop no other program's input reaches us, so nothing
// arrives: tests inject events at a cursor point, and can make the next
// registration fail with an error code.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace qeLibrary::plat {

constexpr uint32_t kMsgInput = 0x00FF;  // WM_INPUT

// Usage page 1 (generic desktop): usage 2 the mouse, 6 the keyboard.
constexpr uint16_t kUsagePageDesktop = 1;
constexpr uint16_t kUsageMouse = 2;
constexpr uint16_t kUsageKeyboard = 6;
constexpr uint32_t kRawInputSink = 0x00000100;  // RIDEV_INPUTSINK

// Mouse button words.
constexpr uint16_t kRawLeftButtonDown = 0x0001;
constexpr uint16_t kRawLeftButtonUp = 0x0002;
constexpr uint16_t kRawRightButtonDown = 0x0004;
constexpr uint16_t kRawRightButtonUp = 0x0008;

enum class RawInputType : uint32_t { Mouse = 0, Keyboard = 1 };

struct RawInputDevice {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  uint32_t flags = 0;
  WindowHandle target = 0;
};

// One event as GetRawInputData gives it (header and data).
struct RawInputRecord {
  RawInputType type = RawInputType::Mouse;
  uint16_t buttonFlags = 0;  // mouse
  uint16_t buttonData = 0;   // mouse wheel data
  uint16_t key = 0;          // keyboard: virtual key
  bool keyUp = false;
};

// Registers the devices; false with the error code in LastRawInputError.
bool RegisterRawInputDevices(const std::vector<RawInputDevice>& devices);
uint32_t LastRawInputError();
// Drops every registration of the window (it was destroyed).
void UnregisterRawInput(WindowHandle window);
// The devices a window is registered for.
std::vector<RawInputDevice> RawInputRegistrations(WindowHandle window);
// The record behind a kMsgInput handle; false when the handle is not the
// event being delivered.
bool GetRawInputData(intptr_t handle, RawInputRecord& record);

// --- Tests ---------------------------------------------------------------------
// The next registrations fail with `code` (0: they succeed again).
void FailRawInputRegistration(uint32_t code);
// Moves the cursor to (x, y) and delivers a mouse event to every window
// registered for the mouse; answers how many received it.
int InjectRawMouse(int32_t x, int32_t y, uint16_t buttonFlags, uint16_t buttonData = 0);
// Delivers a key event to every window registered for the keyboard.
int InjectRawKey(uint16_t key, bool keyUp);
// Forgets every registration and the failure code.
void ResetRawInput();

}  // namespace qeLibrary::plat
