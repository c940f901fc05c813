// Pictures from encoded bytes (PNG) for the kit's bitmap, read with cairo.
//
// The bytes may come from outside (a logo a received package carries), so
// the size the header declares is checked before anything is decoded: a
// picture beyond the caller's pixel bound is refused without a large
// allocation.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

// The size a PNG's header declares; false when the bytes are no PNG.
bool PngDeclaredSize(const std::string& bytes, int64_t& width, int64_t& height);

enum class PictureDecode { Decoded, NotPng, TooLarge, Broken };

// Decodes PNG bytes declaring at most `maxPixels` pixels into `out`, its
// transparent parts laid over `background` (0x00RRGGBB). `out` is emptied
// unless the answer is Decoded.
PictureDecode DecodePng(const std::string& bytes, int64_t maxPixels, uint32_t background, Bitmap& out);

}  // namespace qeLibrary::plat::ui
