// Placing one dialog control next to another: below it or to its right,
// at the fixed gaps the program's dialogs use. Each does nothing unless all
// three windows exist; positions are taken in the parent's client
// coordinates, so the reference may sit deeper than the moved control.
#pragma once

#include <cstdint>

#include "platform/ui/widget.h"

namespace qeLibrary {

// left = control left + 16, top = control bottom + 13.
void qeLayoutBelowControl(plat::ui::Widget* parent, plat::ui::Widget* control, plat::ui::Widget* moved,
                          int32_t width, int32_t height);
// left = control left + xOffset, top = control bottom + 10.
void qeLayoutBelowControlAt(plat::ui::Widget* parent, plat::ui::Widget* control, plat::ui::Widget* moved,
                            int32_t width, int32_t height, int32_t xOffset);
// left = control right + xOffset + 10; the moved control centred on the
// control's height, moved by yOffset.
void qeLayoutRightOfControl(plat::ui::Widget* parent, plat::ui::Widget* control, plat::ui::Widget* moved,
                            int32_t width, int32_t height, int32_t xOffset, int32_t yOffset);

// Shows the file in its folder through the desktop's file manager; false
// when that could not be started.
bool qeSelectFileInExplorer(const char* path);

}  // namespace qeLibrary
