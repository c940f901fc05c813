// qeSetDraftingLayerDlg: the modal "Set Drafting Layer" dialog. It lists the
// active board's layers that a dimension may go on (conductor layers with
// their number, and the logical layers; no drafting-class or excluded
// layers) and marks the chosen one. OK stores the chosen layer as the
// view's drafting layer and starts the dimension tool unless it already
// runs; Cancel changes nothing.
//
// User-interface thread only; lives for one modal run.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qePCBView;
class qeViewFrame;

class qeSetDraftingLayerDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 392;
  static constexpr uint32_t kNoLayer = 0x60005000;
  // The frame's tool mode of the dimension tool and the command that
  // starts it.
  static constexpr int32_t kDimensionMode = 16, kAddDimensionCommand = 1264;
  enum : int32_t { COL_ID = 0, COL_ACTIVE = 1, COL_NUMBER = 2, COL_NAME = 3, COL_COLOR = 4 };

  explicit qeSetDraftingLayerDlg(qeViewFrame* frame, plat::ui::Widget* owner = nullptr);
  ~qeSetDraftingLayerDlg() override;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnSize(int32_t width, int32_t height) override;
  void SetDialogFont(const plat::ui::Font& font);
  void FillGrid();

  // Grid callbacks (also the tests' way in).
  void OnGridLButtonDown(int32_t x, int32_t y, int32_t phase);
  void OnGridKeyUp(uint32_t key);
  void OnGridDoubleClick();

  uint32_t GetChosenLayer() const { return m_nChosen; }
  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }

  // The font the dialog takes (the ribbon's); null keeps the template's.
  const plat::ui::Font* m_pFont = nullptr;

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  qePCBView* BoardView() const;
  void ChooseRow(bool byArrow, bool up);
  void ClearActiveChecks();

  qeViewFrame* m_frame;
  qeCBCGPGridCtrl* m_grid = nullptr;
  qeStroke m_stroke;
  uint32_t m_nChosen = kNoLayer;
};

}  // namespace qeLibrary
