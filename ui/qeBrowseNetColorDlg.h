// qeBrowseNetColorDlg: "Nets Color & Visibility", the palette from which the
// Nets list of the browser takes the display colour of its selected nets:
// 32 fixed colours, 16 recently used ones, the current choice, "More..."
// for any colour and a white swatch that stands for no colour.
//
// Colours are Windows colour values (red in the low byte); every change
// keeps the colour's top byte. The owner keeps one dialog for its whole
// life, so the choice and the recent colours carry over between showings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeBrowseNetColorDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 395;
  static constexpr int32_t IDC_CURRENT = 1450, IDC_NOCOLOR = 1466, IDC_HIDE = 1467, IDC_LABEL = 1368,
                           IDC_MORE = 1465;
  static constexpr int kFixed = 32, kRecent = 16;
  // Control ids of the palette, row by row (8 a row): 32 fixed, 16 recent.
  static const std::array<int32_t, kFixed + kRecent>& SwatchIds();
  // The fixed colours in palette order.
  static const std::array<uint32_t, kFixed>& FixedColors();

  explicit qeBrowseNetColorDlg(plat::ui::Widget* owner = nullptr);

  // The choice becomes `value` (low 24 bits), the no-colour flag clears and
  // the value moves to the front of the recent colours without repeating.
  void PickColor(uint32_t value);
  // The white no-colour swatch: white, flag set, recent colours kept.
  void PickNoColor();
  // "More...": the platform's colour dialog, starting from the choice.
  void ChooseMore();
  uint32_t GetColor() const { return m_color; }
  bool IsNoColor() const { return m_noColor != 0; }
  uint32_t GetRecent(int index) const { return m_recent[static_cast<size_t>(index)]; }
  void SetDialogFont(const plat::ui::Font* font) { m_font = font; }
  // The mouse settings whose stroke button draws the OK (6) and Cancel (7)
  // strokes over the palette; none turns strokes off.
  void SetStrokeSettings(const qeEnvironmentINI* settings) { m_strokeSettings = settings; }

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnOK() override;
  void OnCancel() override;
  // A click on a swatch picks its colour; a double click then closes
  // with OK.
  void OnSwatchClick(int32_t id);
  void OnSwatchDoubleClick(int32_t id);
  void Layout(int32_t width, int32_t height);

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  class Swatch;
  void XPaintSwatches();
  void SetFonts();
  uint32_t XSwatchColor(int32_t id) const;

  uint32_t m_color = 0;
  uint8_t m_noColor = 1;
  std::array<uint32_t, kRecent> m_recent;
  const plat::ui::Font* m_font = nullptr;
  const qeEnvironmentINI* m_strokeSettings = nullptr;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
