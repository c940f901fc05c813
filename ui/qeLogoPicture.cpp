/*
 * Loads a signature's logo from a PNG file and paints it into a window. The reader empties the
 * caller's bitmap first, checks the file's size before it reads the bytes, and answers with a code
 * for each way it can end. The view keeps a reference to the decoded bitmap, so that bitmap has to
 * outlive the view.
 */
#include "ui/qeLogoPicture.h"

#include <sys/stat.h>

#include "foundation/qeMsg.h"
#include "platform/files.h"
#include "platform/ui/picture.h"
#include "ui/qeControlPicture.h"
#include "ui/qeSharePackageSetupDlg.h"

namespace qeLibrary {

qeLogoRead qeReadLogoPicture(const std::string& path, uint32_t background, plat::ui::Bitmap& out) {
  out = plat::ui::Bitmap{};
  if (path.empty()) return qeLogoRead::NoPath;
  struct stat st;
  std::string bytes;
  // The conditions stop at the first hit, so a directory or an oversized file is turned down
  // before ReadWholeFile loads it.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > QE_LOGO_MAX_BYTES ||
      !plat::ReadWholeFile(path, bytes)) {
    qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat("The logo %s cannot be read.", path.c_str()));
    return qeLogoRead::Unreadable;
  }
  switch (plat::ui::DecodePng(bytes, QE_LOGO_MAX_PIXELS, background, out)) {
    case plat::ui::PictureDecode::Decoded:
      return qeLogoRead::Read;
    case plat::ui::PictureDecode::TooLarge:
      qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat("The logo %s is too large to show.", path.c_str()));
      return qeLogoRead::TooLarge;
    default:
      qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat("The logo %s is no readable PNG picture.", path.c_str()));
      return qeLogoRead::NotPicture;
  }
}

qeLogoView::qeLogoView(plat::ui::Widget* parent, int32_t id, const plat::ui::Bitmap& picture)
    : Widget("View", parent, id), m_picture(picture) {
  SetProp("control", "logo");
}

void qeLogoView::OnPaint() {
  const plat::WindowRect r = Rect();
  plat::ui::Bitmap shown = qeMakePicture(r.right - r.left, r.bottom - r.top, kFaceColour);
  for (int32_t y = 0; y < shown.height && y < m_picture.height; ++y)
    for (int32_t x = 0; x < shown.width && x < m_picture.width; ++x) {
      const uint32_t rgb = m_picture.Pixel(x, y);
      // Rows lie bottom up and bytes run blue, green, red: in a picture 10 high, y 0 lands in row
      // 9.
      uint8_t* p = shown.pixels.data() + (static_cast<size_t>(shown.height - 1 - y) * shown.width + x) * 4;
      p[0] = rgb & 0xFF;
      p[1] = (rgb >> 8) & 0xFF;
      p[2] = (rgb >> 16) & 0xFF;
    }
  if (plat::ui::Presenter* presenter = plat::ui::GetPresenter()) presenter->OnPresent(Handle(), shown);
}

}  // namespace qeLibrary
