// Writes a 32-bit painter bitmap (bottom-up rows of blue, green, red,
// reserved) as an 8-bit RGB PNG, deflated with zlib.
#pragma once

#include <cstdint>
#include <string>

namespace sampler {

bool WritePng(const std::string& path, const uint8_t* bits, int32_t width, int32_t height);

}  // namespace sampler
