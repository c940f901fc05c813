/*
 * Records sent keys and cursor moves, and tracks the cursor and Caps Lock, in one process-wide
 * state. The functions that touch this state each hold its mutex for the whole call, and the
 * readers hand back copies that stay valid after later changes. KeyForCharacter stands apart: it
 * only searches a constant table.
 */
#include "platform/input.h"
#include "platform/pointer.h"

#include <mutex>

namespace qeLibrary::plat {

namespace {

struct InputState {
  std::mutex mutex;
  // Both this and moves grow until ClearSentKeys empties them.
  std::vector<std::vector<KeyEvent>> batches;
  std::vector<CursorPoint> moves;
  CursorPoint cursor;
  bool capsLock = false;
};

InputState& State() {
  // Built on first use, which C++ makes thread-safe, so callers do not depend on static
  // initialisation order.
  static InputState s;
  return s;
}

// US keyboard: the characters of each key, unshifted and shifted, by scan code.
struct KeyRow {
  uint16_t scan;
  char plain;
  // 0 marks a key without a separate shifted character.
  char shifted;
};
constexpr KeyRow kKeys[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'},  {0x05, '4', '$'},  {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'},  {0x0A, '9', '('},  {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x0F, '\t', 0},   {0x10, 'q', 'Q'},  {0x11, 'w', 'W'},
    {0x12, 'e', 'E'}, {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'},  {0x16, 'u', 'U'},
    {0x17, 'i', 'I'}, {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'},  {0x1B, ']', '}'},
    {0x1C, '\r', 0},  {0x1E, 'a', 'A'}, {0x1F, 's', 'S'},  {0x20, 'd', 'D'},  {0x21, 'f', 'F'},
    {0x22, 'g', 'G'}, {0x23, 'h', 'H'}, {0x24, 'j', 'J'},  {0x25, 'k', 'K'},  {0x26, 'l', 'L'},
    {0x27, ';', ':'}, {0x28, '\'', '"'}, {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'},
    {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'}, {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'},
    {0x32, 'm', 'M'}, {0x33, ',', '<'}, {0x34, '.', '>'},  {0x35, '/', '?'},  {0x39, ' ', 0},
};

}  // namespace

KeyPosition KeyForCharacter(char c) {
  // A line feed is typed with Enter, whose row holds '\r'.
  if (c == '\n') c = '\r';
  for (const KeyRow& k : kKeys) {
    if (k.plain == c) return {true, k.scan, false};
    // 'A' gives scan 0x1E with shift. The zero test keeps a NUL character from matching rows that
    // have no shifted one. Caps Lock is not considered here.
    if (k.shifted != 0 && k.shifted == c) return {true, k.scan, true};
  }
  return {};
}

int SendKeyEvents(const std::vector<KeyEvent>& events) {
  InputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // An empty batch is recorded too.
  s.batches.push_back(events);
  for (const KeyEvent& e : events)
    if (e.scanCode == kScanCapsLock && !e.keyUp) s.capsLock = !s.capsLock;
  return static_cast<int>(events.size());
}

std::vector<std::vector<KeyEvent>> SentKeyBatches() {
  InputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.batches;
}

void ClearSentKeys() {
  InputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The cursor position and Caps Lock are kept.
  s.batches.clear();
  s.moves.clear();
}

bool CapsLockOn() {
  InputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.capsLock;
}

void SetCapsLock(bool on) {
  InputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capsLock = on;
}

CursorPoint GetCursorPosition() {
  InputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.cursor;
}

void SetCursorPosition(CursorPoint p) {
  InputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.cursor = p;
  // Logged even when the position is unchanged.
  s.moves.push_back(p);
}

void NoteCursorPosition(CursorPoint p) {
  InputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.cursor = p;
}

std::vector<CursorPoint> CursorMoves() {
  InputState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.moves;
}

}  // namespace qeLibrary::plat
