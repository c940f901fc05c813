// Key codes and modifiers from wx to the kit.
#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

// Turns wx keyboard input into the kit's terms, held modifiers as a mask of OR-ed bits and a key
// code as one virtual key number; the two functions share no state and can be called in any order.
uint32_t Modifiers(const wxKeyboardState& k) {
  return (k.ShiftDown() ? ui::kModShift : 0) | (k.ControlDown() ? ui::kModControl : 0) |
         (k.AltDown() ? ui::kModAlt : 0);
}

// wx key codes to the kit's virtual keys.
int32_t VirtualKey(int code) {
  switch (code) {
    case WXK_BACK:
      return ui::kKeyBack;
    case WXK_TAB:
      return ui::kKeyTab;
    case WXK_RETURN:
    // Both Enter keys give one result, so the kit cannot tell them apart.
    case WXK_NUMPAD_ENTER:
      return ui::kKeyReturn;
    case WXK_ESCAPE:
      return ui::kKeyEscape;
    case WXK_SPACE:
      return ui::kKeySpace;
    case WXK_LEFT:
      return ui::kKeyLeft;
    case WXK_UP:
      return ui::kKeyUp;
    case WXK_RIGHT:
      return ui::kKeyRight;
    case WXK_DOWN:
      return ui::kKeyDown;
    case WXK_DELETE:
      return ui::kKeyDelete;
    case WXK_SHIFT:
      return 0x10;
    case WXK_CONTROL:
      return 0x11;
    case WXK_ALT:
      return 0x12;
    case WXK_PAGEUP:
      return 0x21;
    case WXK_PAGEDOWN:
      return 0x22;
    case WXK_END:
      return 0x23;
    case WXK_HOME:
      return 0x24;
    case WXK_INSERT:
      return 0x2D;
    default:
      break;
  }
  // Works by offset from F1: F5 is four past it, giving 0x74.
  if (code >= WXK_F1 && code <= WXK_F24) return 0x70 + (code - WXK_F1);
  // Must come before the printable range below, which would return 'a' as 97 instead of 65.
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if (code >= 32 && code < 127) return code;
  // Zero means the code has no mapping here.
  return 0;
}

}  // namespace qeLibrary::gui
