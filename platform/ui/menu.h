// Menus as data or built at run time, and tracked popup menus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

struct MenuItem {
  int32_t id = 0;  // 0 with no text: a separator; 0 with a sub menu: a popup entry
  std::string text;
  bool enabled = true;
  int32_t checked = 0;
  std::vector<MenuItem> sub;
  bool Separator() const { return id == 0 && text.empty() && sub.empty(); }
};

// One row of a menu written as data: its depth (0 top level), id and text.
struct MenuRow {
  int32_t depth = 0;
  int32_t id = 0;
  std::string text;
};

class Menu {
 public:
  Menu() = default;
  // A row at depth d + 1 belongs to the sub menu of the row at depth d above it.
  static Menu FromRows(const std::vector<MenuRow>& rows);

  Menu& Append(int32_t id, const std::string& text);
  Menu& AppendSeparator();
  // Appends a popup entry holding `sub`.
  Menu& AppendPopup(const std::string& text, const Menu& sub);
  // Removes every item with `id` (in sub menus too); answers how many.
  int32_t Remove(int32_t id);
  MenuItem* Find(int32_t id);
  // The sub menu of the top-level entry `index` (a popup); null if none.
  Menu SubMenu(size_t index) const;
  std::vector<MenuItem>& Items() { return items_; }
  const std::vector<MenuItem>& Items() const { return items_; }

 private:
  std::vector<MenuItem> items_;
};

// Runs the update handler of every command item through `chain` (what a
// menu does just before it opens).
void UpdateMenu(Menu& menu, const std::vector<CommandTarget*>& chain);

// Shows `menu` as a popup at (x, y) (screen coordinates) and answers the
// command chosen, 0 when it was dismissed or the choice was no enabled
// command of the menu. Update handlers run first, through the
// application's command chain. With `sendCommand` the choice is also sent
// to `owner` as a command.
int32_t TrackPopup(Menu& menu, int32_t x, int32_t y, Widget* owner, bool sendCommand = false);
// The same without update handlers: the entries stay as given (a menu
// button's own menu).
int32_t TrackPopupPlain(Menu& menu, int32_t x, int32_t y, Widget* owner);

}  // namespace qeLibrary::plat::ui
