// The program's own message box: a caption of its own, up to four buttons
// with free texts (results 0 to 3), one of four icons and a width that follows
// the text. Long lines are broken so that no line is 600 pixels wide or more;
// the box is 300 pixels wide for short texts and at most 700.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/dialog.h"

namespace qeLibrary {

class qeEnvironmentINI;

// The mouse-stroke recogniser the box consults for every input event it sees
// (6 and 7 are the strokes that mean OK and Cancel); the design view's
// recogniser fills it, a box without one sees no strokes.
class qeStrokeExaminer {
 public:
  virtual ~qeStrokeExaminer() = default;
  virtual int Examine(const plat::ui::InputEvent& event, const qeEnvironmentINI* settings) = 0;
};

class qeMsgBox : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 362;
  static constexpr int32_t IDC_ICON = 1588, IDC_TEXT = 1589, IDC_BUTTON1 = 1585, IDC_BUTTON2 = 1591, IDC_BUTTON3 = 1044,
                           IDC_BUTTON4 = 1045, IDC_OPTION1 = 1587, IDC_OPTION2 = 1590, IDC_SEPARATOR = 1367;
  // Icon codes and the bitmaps that show them.
  static constexpr int ICON_ERROR = 1, ICON_WARNING = 2, ICON_QUESTION = 4;
  static int32_t IconBitmap(int icon);

  // Lines are broken below this width; boxes are never wider than MAX_WIDTH.
  static constexpr int32_t BREAK_WIDTH = 600, MIN_WIDTH = 300, MAX_WIDTH = 700, HEIGHT = 150;

  struct Layout {
    std::string text;    // the message with its inserted breaks
    int32_t widest = 0;  // the widest line measured
    int32_t width = 0;
    int32_t height = HEIGHT;
  };
  // Breaks the message's long lines in `font` (measured through the kit's
  // text engine) and sizes the box.
  static Layout ComputeLayout(const std::string& message, const plat::ui::Font& font);

  qeMsgBox(const std::string& message, const std::string& caption, const std::string& button1,
           const std::string& button2 = {}, const std::string& button3 = {}, const std::string& button4 = {},
           const std::string& option1 = {}, const std::string& option2 = {}, const plat::ui::Font* font = nullptr,
           int icon = 0, plat::ui::Widget* parent = nullptr);

  // Runs the box; 0-3 for the buttons, 1 for Escape, 2 for the close box.
  intptr_t Run() { return DoModal(); }

  void SetStrokeExaminer(qeStrokeExaminer* stroke, const qeEnvironmentINI* settings) {
    m_stroke = stroke;
    m_settings = settings;
  }
  // Places the controls for a client area of cx x cy.
  void OnSize(int32_t cx, int32_t cy);

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  const std::string& GetShownText() const { return m_shownText; }

  bool OnInitDialog() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  bool HandleControl(int32_t id, uint16_t code) override;
  void OnOK() override { EndDialog(0); }

 private:
  static plat::ui::DialogTemplate MakeTemplate();

  std::string m_message, m_caption;
  std::string m_buttons[4];
  std::string m_options[2];
  plat::ui::Font m_font;
  bool m_hasFont = false;
  int m_icon = 0;
  int m_focusButton = 1;
  int32_t m_width = MIN_WIDTH, m_height = HEIGHT;
  std::string m_shownText;
  qeStrokeExaminer* m_stroke = nullptr;
  const qeEnvironmentINI* m_settings = nullptr;
};

}  // namespace qeLibrary
