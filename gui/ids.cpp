// Key codes and command ids between wx and the kit: the kit and the views
// speak virtual keys and 32-bit command ids, wx speaks its own key codes and
// menu ids that must stay below 0x7FFF.
#include <map>
#include <vector>

#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

uint32_t Modifiers(const wxKeyboardState& k) {
  return (k.ShiftDown() ? ui::kModShift : 0) | (k.ControlDown() ? ui::kModControl : 0) |
         (k.AltDown() ? ui::kModAlt : 0);
}

namespace {

struct KeyPair {
  int wx;
  int32_t vk;
};

// wx key codes that are not their own virtual key. Punctuation takes the
// key's virtual key whether or not Shift is held ("=" and "+" are one key),
// so the view's zoom keys work on both the main keys and the keypad.
constexpr KeyPair kKeys[] = {
    {WXK_BACK, ui::kKeyBack},
    {WXK_TAB, ui::kKeyTab},
    {WXK_RETURN, ui::kKeyReturn},
    {WXK_NUMPAD_ENTER, ui::kKeyReturn},
    {WXK_ESCAPE, ui::kKeyEscape},
    {WXK_SPACE, ui::kKeySpace},
    {WXK_NUMPAD_SPACE, ui::kKeySpace},
    {WXK_NUMPAD_TAB, ui::kKeyTab},
    {WXK_LEFT, ui::kKeyLeft},
    {WXK_UP, ui::kKeyUp},
    {WXK_RIGHT, ui::kKeyRight},
    {WXK_DOWN, ui::kKeyDown},
    {WXK_NUMPAD_LEFT, ui::kKeyLeft},
    {WXK_NUMPAD_UP, ui::kKeyUp},
    {WXK_NUMPAD_RIGHT, ui::kKeyRight},
    {WXK_NUMPAD_DOWN, ui::kKeyDown},
    {WXK_DELETE, ui::kKeyDelete},
    {WXK_NUMPAD_DELETE, ui::kKeyDelete},
    {WXK_SHIFT, 0x10},
    {WXK_CONTROL, 0x11},
    {WXK_ALT, 0x12},
    {WXK_PAUSE, 0x13},
    {WXK_CAPITAL, 0x14},
    {WXK_PAGEUP, 0x21},
    {WXK_NUMPAD_PAGEUP, 0x21},
    {WXK_PAGEDOWN, 0x22},
    {WXK_NUMPAD_PAGEDOWN, 0x22},
    {WXK_END, 0x23},
    {WXK_NUMPAD_END, 0x23},
    {WXK_HOME, 0x24},
    {WXK_NUMPAD_HOME, 0x24},
    {WXK_INSERT, 0x2D},
    {WXK_NUMPAD_INSERT, 0x2D},
    {WXK_NUMPAD_MULTIPLY, 0x6A},
    {WXK_NUMPAD_ADD, 0x6B},
    {WXK_NUMPAD_SUBTRACT, 0x6D},
    {WXK_NUMPAD_DECIMAL, 0x6E},
    {WXK_NUMPAD_DIVIDE, 0x6F},
    {WXK_NUMLOCK, 0x90},
    {WXK_SCROLL, 0x91},
    {';', 0xBA},
    {':', 0xBA},
    {'=', 0xBB},
    {'+', 0xBB},
    {',', 0xBC},
    {'<', 0xBC},
    {'-', 0xBD},
    {'_', 0xBD},
    {'.', 0xBE},
    {'>', 0xBE},
    {'/', 0xBF},
    {'?', 0xBF},
    {'`', 0xC0},
    {'~', 0xC0},
    {'[', 0xDB},
    {'{', 0xDB},
    {'\\', 0xDC},
    {'|', 0xDC},
    {']', 0xDD},
    {'}', 0xDD},
    {'\'', 0xDE},
    {'"', 0xDE},
};

}  // namespace

int32_t VirtualKey(int code) {
  for (const KeyPair& k : kKeys)
    if (k.wx == code) return k.vk;
  if (code >= WXK_F1 && code <= WXK_F24) return 0x70 + (code - WXK_F1);
  if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) return 0x60 + (code - WXK_NUMPAD0);
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
  return 0;
}

// --- Command ids -------------------------------------------------------------

namespace {

// Kit ids get wx ids from a block above wx's own stock ids, handed out on
// first use and kept for the process, so a menu, a ribbon button and the
// answer they give all name the same kit command. The wx ids run on without
// gaps, so the way back is the kit id at the wx id's place in the block.
constexpr int kFirstWxId = wxID_HIGHEST + 1;
struct IdTable {
  std::map<int32_t, int> toWx;
  std::vector<int32_t> toKit;  // [wx id - kFirstWxId]
};
IdTable& Ids() {
  static IdTable table;
  return table;
}

}  // namespace

int WxId(int32_t kitId) {
  IdTable& t = Ids();
  if (auto it = t.toWx.find(kitId); it != t.toWx.end()) return it->second;
  const int wx = kFirstWxId + static_cast<int>(t.toKit.size());
  if (wx >= 0x7FFF) return wxID_ANY;  // more commands than wx can name: the entry carries none
  t.toWx.emplace(kitId, wx);
  t.toKit.push_back(kitId);
  return wx;
}

int32_t KitId(int wxId) {
  const IdTable& t = Ids();
  const int at = wxId - kFirstWxId;
  return at >= 0 && at < static_cast<int>(t.toKit.size()) ? t.toKit[static_cast<size_t>(at)] : 0;
}

}  // namespace qeLibrary::gui
