// qeSetActiveLayerDlg: the modeless "Set Active Layer" picker of a board.
// One row per conductor layer (layers switched off in the stack-up too)
// with its Active and Toggle checks; a click, Page Up/Down or an arrow
// makes a layer the active one, the Toggle column marks the layers the
// arrows stop on. Every change goes to the view's display settings at
// once; Cancel puts back the copy taken when the picker was shown.
//
// The frame builds it once, binds it to the active view (Init) and shows
// and refills it; a closing view is let go (OnViewDestroyed).
// User-interface thread only.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "platform/ui/dialog.h"
#include "render/qeDisplayDB.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qePCBView;
class qePcbLayer;
class qeViewFrame;

class qeSetActiveLayerDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 274;
  enum : int32_t { COL_ID = 0, COL_ACTIVE = 1, COL_TOGGLE = 2, COL_NUMBER = 3, COL_NAME = 4, COL_COLOR = 5 };
  using LayerTable = qeContainerMap<uint32_t, qePcbLayer*>;

  explicit qeSetActiveLayerDlg(qeViewFrame* frame, plat::ui::Widget* owner = nullptr);
  ~qeSetActiveLayerDlg() override;

  // Binds the display settings and the board's layer table (either may be
  // null), takes the frame's active view and refills.
  void Init(qeDisplayDB* display, const LayerTable* layers);
  void FillGrid();
  void SetDialogFont(const plat::ui::Font& font);
  // The view goes away: when the picker is bound to it, it lets go of the
  // view's settings and layers and hides.
  void OnViewDestroyed(const qePCBView& view);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnShowWindow(bool shown) override;
  void OnSize(int32_t width, int32_t height) override;

  // Grid callbacks (also the tests' way in).
  void OnGridLButtonDown(int32_t x, int32_t y, int32_t phase);
  void OnGridLButtonUp(int32_t x, int32_t y);
  void OnGridKeyUp(uint32_t key);

  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }
  qeDisplayDB* GetDisplay() const { return m_pDisplay; }
  qePCBView* GetView() const { return m_pView; }
  const qeDisplayDB& GetBackup() const { return m_backup; }
  bool IsClickOnDown() const { return m_clickOnDown != 0; }

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  void SetClickOnDown(int32_t flag);
  void MakeActiveRowCurrent();
  void ApplyToSelection();
  void ToggleSelectedLayers();
  // By mouse or page key the current row; by an arrow the search from the
  // row the key left (see the .cpp).
  void ActivateRow(bool byArrow, bool up);
  void ClearActiveChecks();
  void RepaintView();
  void Changed(int bits);

  qeViewFrame* m_frame;
  qePCBView* m_pView = nullptr;
  qeDisplayDB* m_pDisplay = nullptr;
  const LayerTable* m_pLayers = nullptr;
  qeDisplayDB m_backup;
  qeCBCGPGridCtrl* m_grid = nullptr;
  qeStroke m_stroke;
  int32_t m_clickOnDown = 0;
  bool m_refilling = false;
};

}  // namespace qeLibrary
