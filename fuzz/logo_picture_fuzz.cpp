// Logo pictures as a received package carries them: the PNG header's size
// check and the cairo decode behind it, with the bound the package dialog
// uses, so a hostile header allocates nothing large.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/ui/picture.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  int64_t width = 0, height = 0;
  plat::ui::PngDeclaredSize(bytes, width, height);
  plat::ui::Bitmap picture;
  if (plat::ui::DecodePng(bytes, 4096ll * 4096ll, 0xF0F0F0, picture) == plat::ui::PictureDecode::Decoded &&
      picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4)
    __builtin_trap();
  return 0;
}
