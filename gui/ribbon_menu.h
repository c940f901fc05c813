// A ribbon drop-down's menu of element entries as a wx menu: each entry's
// own command, text, tick and enabling as the model has them now, lines
// for separators and sub menus for nested entries.
#pragma once

#include <vector>

#include "platform/ui/ribbon.h"

class wxMenu;

namespace qeLibrary::gui {

// Appends `entries` to `menu`. A chosen item's id is the entry's command.
void FillEntryMenu(wxMenu& menu, const std::vector<plat::ui::RibbonElement>& entries);

}  // namespace qeLibrary::gui
