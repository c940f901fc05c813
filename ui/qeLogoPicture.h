// The logo picture of a signature: a PNG file the user or a received
// package names, read within a bound on its bytes and on the pixels its
// header declares, so that a hostile or broken file costs no large
// allocation.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/widget.h"

namespace qeLibrary {

// The largest logo file read, and the most pixels its header may declare.
constexpr int64_t QE_LOGO_MAX_BYTES = 16ll << 20;
constexpr int64_t QE_LOGO_MAX_PIXELS = 4096ll * 4096ll;

enum class qeLogoRead { NoPath, Read, Unreadable, TooLarge, NotPicture };

// Decodes the PNG at `path` into `out`, transparent parts over `background`
// (0x00RRGGBB); `out` is empty unless the answer is Read. Unreadable: no
// regular file, or larger than QE_LOGO_MAX_BYTES; TooLarge: the header
// declares more than QE_LOGO_MAX_PIXELS; NotPicture: no PNG, or a cut one.
// Each failure is logged quietly with the path.
qeLogoRead qeReadLogoPicture(const std::string& path, uint32_t background, plat::ui::Bitmap& out);

// A window that shows a decoded logo like a view: the picture's top left
// corner at the window's, a larger picture cut, the rest in the face colour.
class qeLogoView : public plat::ui::Widget {
 public:
  qeLogoView(plat::ui::Widget* parent, int32_t id, const plat::ui::Bitmap& picture);
  void OnPaint() override;

 private:
  const plat::ui::Bitmap& m_picture;
};

}  // namespace qeLibrary
