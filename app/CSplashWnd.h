// The picture shown while the program starts and while the package opens.
// At most one exists; it goes away when hidden or after 30 seconds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/widget.h"

namespace qeLibrary {

class CSplashWnd : public plat::ui::Widget {
 public:
  static constexpr uint32_t TIMER_ID = 1;
  static constexpr int64_t TIMEOUT_MS = 30000;
  static constexpr int32_t WIDTH = 460, HEIGHT = 260;
  // The text's box on the picture.
  static constexpr plat::WindowRect TEXT_RECT{15, 220, 215, 240};

  // Whether Show may show a splash at all (the application's switch).
  static void SetEnabled(bool on);
  // Shows the splash over `parent` (null: centred on the screen) with the
  // application's splash text; false when it is off or one exists.
  static bool Show(plat::ui::Widget* parent, const std::string& text);
  static void Hide();
  static CSplashWnd* Current();

  // The picture as painted last, and the text as it fits the text box.
  const plat::ui::Bitmap& Picture() const { return m_picture; }
  const std::string& ShownText() const { return m_shownText; }
  // Cuts `text` with an ellipsis so that it fits `width` in the splash font.
  static std::string FitText(const std::string& text, int32_t width);

  void OnPaint() override;
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void OnDestroyed() override;

 public:
  ~CSplashWnd() override;

 private:
  CSplashWnd(plat::ui::Widget* parent, const std::string& text);
  void MakePicture();

  std::string m_text, m_shownText;
  plat::ui::Bitmap m_picture;
};

}  // namespace qeLibrary
