// The 8-bit code page that design texts are stored in (Windows-1252).
//
// One table serves every place that turns such a text into Unicode: the
// text output of schematics and the character references of the SVG
// clipboard document.
#pragma once

#include <cstdint>
#include <string>

namespace qeLibrary::plat {

// The Unicode code point of one byte; 0 for the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). Bytes below 0x80 are
// ASCII.
uint32_t Cp1252ToUnicode(uint8_t byte);

// A Windows-1252 text as UTF-8 (what screens and cairo take); the undefined
// bytes become '?'.
std::string Cp1252ToUtf8(const std::string& text);

}  // namespace qeLibrary::plat
