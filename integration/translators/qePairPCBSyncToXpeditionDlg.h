// qePairPCBSyncToXpeditionDlg: asks, before the frame synchronises a paired
// board with Xpedition, whether the synchronisation also creates the board.
// OK, Enter and stroke 6 store the check box in GetCreateBoard() and end
// with OK; Cancel, Escape and stroke 7 end with Cancel.
#pragma once

#include <cstdint>

#include "integration/translators/qeTranslatorFrame.h"
#include "platform/ui/dialog.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qePairPCBSyncToXpeditionDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 494;
  static constexpr int32_t IDC_CREATE_BOARD = 1295, IDC_GROUP = 1846;

  // `frame` (may be null) gives the centre and the stroke settings; the
  // dialog is centred on the primary monitor without a frame or without an
  // active view.
  explicit qePairPCBSyncToXpeditionDlg(qeTranslatorFrame* frame = nullptr);
  ~qePairPCBSyncToXpeditionDlg() override;

  // The caller's font (not owned; null: the template's).
  void SetFont(const plat::ui::Font* font) { m_font = font; }
  int32_t GetCreateBoard() const { return m_createBoard; }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnSize(int32_t cx, int32_t cy) override;

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  qeTranslatorFrame* m_frame;
  const plat::ui::Font* m_font = nullptr;
  int32_t m_createBoard = 0;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
