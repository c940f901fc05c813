// Pictures of the controls that draw themselves (dialog header, font
// static): a kit bitmap filled, framed and written on with a text engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text.h"
#include "platform/ui/widget.h"
#include "platform/window.h"

namespace qeLibrary {

// Colours are 0x00RRGGBB.
constexpr uint32_t kFaceColour = 0xF0F0F0;       // dialog and button face
constexpr uint32_t kHighlightColour = 0xFFFFFF;  // lit edge of a 3-D frame
constexpr uint32_t kShadowColour = 0xA0A0A0;     // shaded edge of a 3-D frame

plat::ui::Bitmap qeMakePicture(int32_t width, int32_t height, uint32_t rgb);
// Fills [left, right) x [top, bottom), clipped to the picture.
void qeFillPicture(plat::ui::Bitmap& picture, const plat::WindowRect& rect, uint32_t rgb);
// One-pixel frame: top and left in `light`, bottom and right in `dark`.
void qeFramePicture(plat::ui::Bitmap& picture, const plat::WindowRect& rect, uint32_t light, uint32_t dark);
// Copies `source` scaled (nearest pixel) into the rectangle.
void qeStretchPicture(plat::ui::Bitmap& picture, const plat::ui::Bitmap& source, const plat::WindowRect& rect);
// Draws one line of text with the top-left of its box at (x, top), clipped
// to `clip`.
void qeDrawTextLine(plat::ui::Bitmap& picture, plat::TextEngine& engine, int32_t x, int32_t top,
                    const std::string& text, uint32_t rgb, const plat::WindowRect& clip);
// The text cut with "..." so that it fits `width` in the selected font.
std::string qeEllipsis(plat::TextEngine& engine, const std::string& text, int32_t width);

// The engine for a weight and slant: DejaVu Sans (bold, oblique when asked)
// through FreeType, or the fixed-metrics engine when FreeType cannot be used.
std::unique_ptr<plat::TextEngine> qeMakeFaceEngine(bool bold, bool italic = false);

}  // namespace qeLibrary
