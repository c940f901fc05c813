// Synthesised keyboard input and the cursor position.
//
// There is no desktop to type into: key events are recorded in the order
// they were sent, so tests can read back what would have been typed. The
// keyboard layout is the US layout; the Caps Lock state is kept here and a
// Caps Lock press toggles it.
#pragma once

#include <cstdint>
#include <vector>

namespace qeLibrary::plat {

constexpr uint16_t kScanEscape = 0x01;
constexpr uint16_t kScanEnter = 0x1C;
constexpr uint16_t kScanLeftShift = 0x2A;
constexpr uint16_t kScanCapsLock = 0x3A;

struct KeyEvent {
  uint16_t scanCode = 0;
  bool keyUp = false;
  bool operator==(const KeyEvent&) const = default;
};

// Where a character sits on the keyboard.
struct KeyPosition {
  bool found = false;
  uint16_t scanCode = 0;
  bool shift = false;
};
KeyPosition KeyForCharacter(char c);

// Sends the events as one batch; answers how many were sent.
int SendKeyEvents(const std::vector<KeyEvent>& events);
// Every batch sent since the last ClearSentKeys, oldest first.
std::vector<std::vector<KeyEvent>> SentKeyBatches();
void ClearSentKeys();

bool CapsLockOn();
void SetCapsLock(bool on);

struct CursorPoint {
  int32_t x = 0, y = 0;
  bool operator==(const CursorPoint&) const = default;
};
CursorPoint GetCursorPosition();
void SetCursorPosition(CursorPoint p);
// Every position the cursor was moved to since the last ClearSentKeys.
std::vector<CursorPoint> CursorMoves();

}  // namespace qeLibrary::plat
