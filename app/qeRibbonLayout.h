// The ribbon as data: every command the frame answers with its symbol,
// label and update rule, and the layout that places them (categories,
// panels, drop-down menus, the quick-access bar, the tab-row buttons and
// the backstage's File entries).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ribbon.h"

namespace qeLibrary {

// How a command's update handler enables it.
enum class qeRibbonRule : uint8_t {
  None,       // no update handler: enabled because a handler exists
  Design,     // an active view has finished loading a board or a schematic
  Board,      // an active view has finished loading a board
  Views,      // at least one document view is open
  Off,        // always disabled
  NoHandler,  // neither handler: disabled
  Special,    // a rule of its own (ticks, the selection, the loading state)
};

struct stRibbonCommand {
  int32_t id;
  const char* symbol;  // empty for commands only menus or run-time elements send
  const char* label;
  qeRibbonRule rule;
};

// Every command of the table, in table order.
const std::vector<stRibbonCommand>& qeRibbonCommands();
// The row of `id`; null when the table has none.
const stRibbonCommand* qeFindRibbonCommand(int32_t id);

// The categories in order; the second "Home" lacks Share Package, the last
// is the "Editing Mode" context category.
struct stRibbonCategoryInfo {
  const char* name;
  const char* context;
};
const std::vector<stRibbonCategoryInfo>& qeRibbonCategories();

// Where each category stands in the ribbon the layout builds; the frame
// hides, shows and activates categories by these positions.
enum qeRibbonCategoryIndex : int32_t {
  QE_RIBBON_HOME = 0,         // "Home" with Share Package
  QE_RIBBON_HOME_VIEWER = 1,  // "Home" without it: the tab a package opens on
  QE_RIBBON_EDIT = 2,
  QE_RIBBON_REPORT = 3,
  QE_RIBBON_TOOLS = 4,
  QE_RIBBON_REVIEW = 5,
  QE_RIBBON_VIEW = 6,
  QE_RIBBON_SETUP = 7,
  QE_RIBBON_HELP = 8,
  QE_RIBBON_PXR = 9,
  QE_RIBBON_EDITING_MODE = 10,
};

// Fills an empty ribbon: categories with their panels and elements, the
// quick-access bar, the Cross Probe and About buttons of the tab row and
// the backstage entries.
void qeBuildRibbonLayout(plat::ui::Ribbon& ribbon);

// The drop-down parent buttons whose main part shows an empty message box.
const std::vector<int32_t>& qeRibbonParentButtons();

}  // namespace qeLibrary
