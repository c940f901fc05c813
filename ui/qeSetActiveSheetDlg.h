// qeSetActiveSheetDlg: the modeless "Display Specific Sheet" picker of a
// schematic. One row per sheet (number and name); the row made current is
// the sheet shown, at once, and the arrows run round the list. OK (or a
// double click) keeps the sheet; Cancel puts back the display settings of
// the moment the picker was shown.
//
// The frame builds it once, binds it to the active view (Init) and shows
// and refills it; a closing view is let go (OnViewDestroyed).
// User-interface thread only.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"
#include "render/qeDisplayDB.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qePCBView;
class qeViewFrame;

class qeSetActiveSheetDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 1390;
  enum : int32_t { COL_SHEET = 0, COL_NAME = 1 };

  explicit qeSetActiveSheetDlg(qeViewFrame* frame, plat::ui::Widget* owner = nullptr);
  ~qeSetActiveSheetDlg() override;

  // Binds the display settings, takes the frame's active view and refills.
  void Init(qeDisplayDB* display);
  void FillGrid();
  void SetDialogFont(const plat::ui::Font& font);
  // The view goes away: when the picker is bound to it, it lets go and
  // hides.
  void OnViewDestroyed(const qePCBView& view);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnShowWindow(bool shown) override;
  void OnSize(int32_t width, int32_t height) override;

  // Grid callbacks.
  void OnSelectionChanged();
  void OnGridDoubleClick();

  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }
  qeDisplayDB* GetDisplay() const { return m_pDisplay; }
  qePCBView* GetView() const { return m_pView; }

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  bool IsBound() const;
  void SelectIndex(int32_t index);

  qeViewFrame* m_frame;
  qePCBView* m_pView = nullptr;
  qeDisplayDB* m_pDisplay = nullptr;
  qeDisplayDB m_backup;
  qeCBCGPGridCtrl* m_grid = nullptr;
  qeStroke m_stroke;
  bool m_refilling = false;
};

}  // namespace qeLibrary
