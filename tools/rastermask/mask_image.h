// Writing a raster mask as a grey-scale image: binary PGM, or PNG with
// stored (uncompressed) deflate blocks so that no library is needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeLibrary {
class qeRasterMask;
}

namespace rastermask {

// The grid's row 0 is the image's bottom row; each cell becomes a square of
// zoom x zoom pixels. `labels` lists the regions' labels in painting order
// (each gets its own grey). Returns an error text, empty on success.
std::string WriteMaskImage(const qeLibrary::qeRasterMask& mask, const std::vector<uint8_t>& labels,
                           int zoom, const std::string& path);

}  // namespace rastermask
