// The 8-bit code page that design texts are stored in (Windows-1252).
//
// One table serves every place that turns such a text into Unicode: the
// text output of schematics and the character references of the SVG
// clipboard document.
#pragma once

#include <cstdint>

namespace qeLibrary::plat {

// The Unicode code point of one byte; 0 for the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). Bytes below 0x80 are
// ASCII.
uint32_t Cp1252ToUnicode(uint8_t byte);

}  // namespace qeLibrary::plat
