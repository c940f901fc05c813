// What the pages of the options frame share: a white page with a thin grey
// frame, the page icon and header at the top, section titles across the
// page, the template's own OK and Cancel hidden and disabled, and the keys
// and mouse gestures that confirm (Enter, stroke 6) or cancel (Esc, stroke
// 7) the whole options frame through the actions its host gives.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "ui/CFontStatic.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeViewFrame;

class qeOptionsPage : public plat::ui::Dialog {
 public:
  // The drawn page icons.
  enum class Icon { General, Signature, Hotkeys };
  struct Section {
    int32_t id;
    const char* text;
  };
  static constexpr uint32_t kFrameColour = 0xC6C6C6;

  qeOptionsPage(plat::ui::DialogTemplate tmpl, qeViewFrame* frame, Icon icon, int32_t headerId,
                const std::string& header, std::vector<Section> sections);
  ~qeOptionsPage() override;

  // What Enter and Esc (and the two gestures) run: the options frame's OK
  // and Cancel.
  void SetHostActions(std::function<void()> ok, std::function<void()> cancel);
  void SetHeaderText(const std::string& text);
  CFontStatic* Header() const { return m_header; }
  CFontStatic* SectionTitle(int32_t id) const;
  Icon GetIcon() const { return m_icon; }
  // Paints the ground, the header and the titles again (a page just shown).
  void Repaint();

  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnOK() override;
  void OnCancel() override;

  // Makes a template whose items are `items` plus the hidden, disabled OK
  // and Cancel.
  static plat::ui::DialogTemplate PageTemplate(int32_t id, std::vector<plat::ui::DialogItem> items);
  // Gives the controls the font; the header and the titles keep theirs.
  void SetPageFont(const plat::ui::Font& font);

 protected:
  void BuildItems(plat::ui::Widget& window) override;
  // Places the icon, the header (width less 14) and the ground; the page's
  // own layout follows.
  void PlaceTop(int32_t width, int32_t height);
  // A section title at height `y`, across the width less 28.
  void PlaceSection(int32_t id, int32_t y, int32_t width);
  void Place(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);

  qeViewFrame* m_frame;

 private:
  class Ground;
  Icon m_icon;
  int32_t m_headerId;
  std::string m_headerText;
  std::vector<Section> m_sections;
  CFontStatic* m_header = nullptr;
  std::vector<CFontStatic*> m_titles;
  Ground* m_ground = nullptr;
  std::function<void()> m_ok, m_cancel;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
