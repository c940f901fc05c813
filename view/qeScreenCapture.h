// qeCapture: the snapshot tool's copy of a box of a design view to the
// clipboard as a bitmap, and qeSnapshotCompleteDlg, the notice that tells the
// user it is there.
//
// The main frame owns one capture for every view. The view hands it its
// window (the picture the screen shows) and the picture without the dynamic
// overlays (a board's base copy, a schematic's layer image), so the rubber
// band and hover marks drawn only on the window never reach the bitmap. The
// box is clamped to the window: pixels outside it are not the view's.
//
// Every outcome is logged at message level; nothing is shown in a box. The
// notice runs modally after a capture until the user ticks "Do not show this
// message again"; that choice is written to the settings file at once, so
// it holds after a restart.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/qeRect.h"
#include "platform/clipboard.h"
#include "platform/ui/dialog.h"

namespace qeLibrary {

class qeEnvironmentINI;
class qePainterDC;
namespace plat::ui {
class View;
struct Bitmap;
}  // namespace plat::ui

class qeSnapshotCompleteDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 246;
  static constexpr int32_t kMessageId = 1311, kCheckId = 1295, kPictureId = 249;

  explicit qeSnapshotCompleteDlg(plat::ui::Widget* owner = nullptr);

  // The main window's status-bar font goes to the dialog, the check box
  // and OK; the message goes into its static and the check box is cleared.
  bool OnInitDialog() override;
  void DoDataExchange(plat::ui::DataExchange& dx) override;
  // Reads the check box back before closing.
  void OnOK() override;
  void SetControlsFont(const plat::ui::Font& font);

  // "The selected area has been copied. WxH\n..." for a capture's size.
  static std::string MessageFor(int32_t width, int32_t height);
  static plat::ui::DialogTemplate MakeTemplate();

  std::string m_strMessage;
  int32_t m_bDoNotShowAgain = 0;
};

class qeCapture {
 public:
  qeCapture();
  virtual ~qeCapture();
  qeCapture(const qeCapture&) = delete;
  qeCapture& operator=(const qeCapture&) = delete;

  // Copies `box` (window pixels, corners in any order) of `window` to the
  // clipboard: the pixels come from `backBuffer` when one is given (it
  // shows the window without its overlays), else from the window's picture
  // as the screen shows it. True when the bitmap is on the clipboard. A
  // missing window, a box with less than one pixel inside the window, and a
  // clipboard that is held elsewhere or refuses the bitmap are reported and
  // leave the clipboard as it was.
  bool Capture(const plat::ui::View* window, const qePainterDC* backBuffer, const qeRect& box);

  // After a capture: runs the notice modally unless DONOTAGAINSNAPSHOT is
  // set; when the user leaves it ticked and confirms, sets the setting and
  // writes it to the settings file.
  void ShowCompleteNotice(qeEnvironmentINI& settings);

  qeSnapshotCompleteDlg& GetCompleteDlg() { return m_completeDlg; }
  // The box of the last capture that reached the clipboard, in window
  // pixels after clamping.
  int32_t GetLastLeft() const { return m_lastLeft; }
  int32_t GetLastTop() const { return m_lastTop; }
  int32_t GetLastWidth() const { return m_lastWidth; }
  int32_t GetLastHeight() const { return m_lastHeight; }

  // The pixels of the box (left, top, width, height) of a bottom-up 32-bit
  // picture as the clipboard's bitmap bytes (see plat::EncodeBitmap), rows
  // top first; the caller has clamped the box to the picture. Written
  // straight into the bytes: a full-screen picture is megabytes, and each
  // copy of it costs more than the capture itself.
  static std::string CopyRows(const uint8_t* bits, int32_t pictureWidth, int32_t pictureHeight, int32_t left,
                              int32_t top, int32_t width, int32_t height);

 private:
  qeSnapshotCompleteDlg m_completeDlg;
  int32_t m_lastLeft = 0, m_lastTop = 0, m_lastWidth = 0, m_lastHeight = 0;
};

}  // namespace qeLibrary
