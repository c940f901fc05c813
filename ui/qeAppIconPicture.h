// The program's own small picture for banners that show the application's
// icon (the tip window's header): a board with two pads joined by a trace.
#pragma once

#include "platform/ui/widget.h"

namespace qeLibrary {

// 32 x 32 pixels, drawn here (no picture file to lose).
plat::ui::Bitmap qeAppIconPicture();

// Its colours, for callers that check what was drawn.
constexpr uint32_t kAppIconBoard = 0x1E6B3A;
constexpr uint32_t kAppIconPad = 0xE0A830;
constexpr uint32_t kAppIconEdge = 0xFFFFFF;

}  // namespace qeLibrary
