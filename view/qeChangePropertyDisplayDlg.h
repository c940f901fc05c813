// qeChangePropertyDisplayDlg: the modal "Display Property" dialog, in which
// the user picks the part property a list shows and, optionally, a second
// one shown beside it in brackets.
//
// Every design view owns one; the parts browser fills in the names it can
// offer (properties without and with a "." in the name), runs it and reads
// the two names back. The first and second property are also the browser's
// column header and cell texts, so they keep their values between runs.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qeContainerMap.h"
#include "foundation/qeString.h"
#include "platform/ui/dialog.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeViewFrame;

class qeChangePropertyDisplayDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 435;
  static constexpr int32_t kDisplayLabelId = 1688, kDisplayListId = 1440, kCombineCheckId = 1295,
                           kCombineListId = 1441, kLineId = 1641;
  // Pixel size the dialog opens at, under the cursor.
  static constexpr int32_t kWidth = 340, kHeight = 146;

  using NameMap = qeContainerMap<qeString, bool>;

  qeChangePropertyDisplayDlg();
  ~qeChangePropertyDisplayDlg() override;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnSize(int32_t width, int32_t height) override;

  // The dialog and its controls take m_pFont when one is set.
  void SetChildFont();
  // Places the dialog, fills both lists from the two name maps and selects
  // the current names; checks "Combine Property:" when a second name is set.
  void FillLists();
  void OnCombineClicked();

  // The entry a list selects for `text`: an exact match (case ignored)
  // first, else the first entry that begins with it, tried from entry 1 on
  // and entry 0 last; -1 when none does.
  static int32_t FindEntry(const plat::ui::ComboBox& list, const std::string& text);
  // Where the dialog opens for a cursor at (x, y) in a main window whose
  // right edge is `mainRight`: centred under the cursor, moved left so that
  // it does not pass that edge.
  static plat::WindowRect Placement(int32_t cursorX, int32_t cursorY, int32_t mainRight);

  static plat::ui::DialogTemplate MakeTemplate();

  // The property to display and the one combined with it (empty: none).
  qeString m_firstProperty;
  qeString m_secondProperty;
  // The names offered (the maps' keys); either may be null.
  const NameMap* m_pPropertyNames = nullptr;
  const NameMap* m_pAttributeNames = nullptr;
  const plat::ui::Font* m_pFont = nullptr;
  // The frame whose active view and stroke settings the dialog follows.
  qeViewFrame* m_pFrame = nullptr;

  const qeStroke& GetStroke() const { return m_stroke; }

 private:
  void XAppend(plat::ui::ComboBox& list, const NameMap& names, bool dropDescription);

  qeStroke m_stroke;
};

}  // namespace qeLibrary
