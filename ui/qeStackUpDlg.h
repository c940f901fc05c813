// qeStackUpDlg: the modeless "Stackup" dialog. One grid row per conductor
// layer of a view's stack-up: switch layers on and off (the view hides a
// layer at once), edit thickness, dielectric constant and material, or set
// every material at once from the Material menu. OK renumbers the enabled
// layers and refreshes the layer panes; Cancel only hides the dialog (the
// edits stay, as they are made in the board's layers directly).
//
// The frame builds the dialog once and opens it with Open (the ribbon's
// Stackup command and the layer page of the quick menu). The dialog keeps
// the stack-up of the view that was active when it opened; the frame tells
// it when a view goes away (OnViewDestroyed), and it lets go of that
// view's stack-up then.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeLayerStackupDB;
class qePCBView;
class qeViewFrame;

class qeStackUpDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 325;
  // The OK button holds id 1, so the grid takes one of its own.
  static constexpr int32_t kGridId = 1000;
  static constexpr int32_t kAddLayerId = 1298, kDeleteLayerId = 1295, kMoveUpId = 1494, kMoveDownId = 1495,
                           kMaterialId = 1496;
  // Entries of the Add Layer and Material menus.
  static constexpr int32_t kAddBeforeId = 32902, kAddAfterId = 32903, kAddLastId = 32904;
  static constexpr int32_t kMaterialDefaultId = 32905, kMaterialResetId = 32906;
  enum Column { kColEnable, kColOrder, kColLayer, kColType, kColMaterial, kColThickness, kColDielectric };
  // Pixel size the dialog opens at, centred on the main window.
  static constexpr int32_t kShowWidth = 750, kShowHeight = 628;

  explicit qeStackUpDlg(qeViewFrame* frame, plat::ui::Widget* owner = nullptr);
  ~qeStackUpDlg() override;

  // The frame's Stackup command: without an active view nothing happens;
  // otherwise the dialog takes the active view's stack-up, refills, and
  // either takes the focus (already shown) or opens kShowWidth x
  // kShowHeight centred on `mainWindow`. False when nothing was opened.
  bool Open(const plat::WindowRect& mainWindow);
  // Binds a stack-up and the view it belongs to (null: none).
  void SetStackup(qeLayerStackupDB* stackup, qePCBView* view);
  qeLayerStackupDB* GetStackup() const { return m_pStackup; }
  qePCBView* GetStackupView() const { return m_pView; }
  // The view goes away: when it is the one shown, the dialog hides and
  // forgets its stack-up.
  void OnViewDestroyed(const qePCBView& view);

  // Rebuilds the rows from the stack list, keeping the current cell when
  // its row still exists.
  void FillGrid();
  // The header of the Thickness column: "Thickness: <total>mm".
  static std::string ThicknessHeader(double total);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void SetControlsFont(const plat::ui::Font& font);
  // Places the grid and the button row for a client area of w x h pixels.
  void Layout(int32_t width, int32_t height);

  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }
  // The stack list's position of a grid row (its display index).
  int32_t PositionOf(int32_t row) const;
  const qeStroke& GetStroke() const { return m_stroke; }

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  void InitGrid();
  void EnableButtons(bool enable);
  void OnEnableClicked();
  void OnEndEdit(int32_t row, int32_t col);
  void OnMaterial();
  void OnGridButtonDown(bool left);
  void OnGridKeyUp(uint32_t key);
  void XUpdateThicknessHeader();
  // Widens a column whose title does not fit its width in the grid's font.
  void XFitColumns();
  void XHide();

  qeViewFrame* m_frame;
  // The client width the columns take as the screen draws their titles (0
  // where the screen does not tell): the dialog opens at least this wide.
  int32_t m_columnsWidth = 0;
  qeCBCGPGridCtrl* m_grid = nullptr;
  qeLayerStackupDB* m_pStackup = nullptr;
  qePCBView* m_pView = nullptr;
  int32_t m_nEditColumn = -1, m_nEditRow = -1;
  std::string m_strEditText;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
