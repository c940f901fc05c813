// qeDisplayControlVisibilityDlg: the "Visibility" page of the display-
// control dialog. Two grids and an option column for the active view:
//
// - the layer grid (left): the board's physical layers in id order, then
//   its display layers sorted so that a TOP name comes before and a BOTTOM
//   name after the others of its stem; a schematic lists its instance items
//   (border, component, net, pin and their properties) instead;
// - the object grid (middle): the object classes of a board or a Gerber
//   board, or a schematic's shapes, texts and properties;
// - the option column (right): grid, active-layer modes, labels, drawing
//   styles, grey-scale, mirroring and the gradient background with its
//   brightness, shown by document kind.
//
// Every change goes into the view's display settings at once and repaints
// the view; the host dialog keeps the copy that Cancel restores. Both grids
// are read-only: only the page's toggles change a check cell (a click
// released inside the clicked cell, Space, a drag over rows, a Shift
// selection, Anything and Nothing).
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeDisplayDB;
class qeLibBoard;
class qePCBView;
class qeViewFrame;

// Object classes the object grid switches (type codes of the design
// objects; a sub-kind of -1 stands for every sub-kind).
constexpr uint32_t QE_OBJ_LABEL = 0x01020104, QE_OBJ_PIN = 0x01020202, QE_OBJ_DRILL = 0x01020205,
                   QE_OBJ_GUIDE = 0x01020422, QE_OBJ_SEGMENT = 0x01020421, QE_OBJ_ARC_SEGMENT = 0x01020424,
                   QE_OBJ_TEARDROP = 0x01020414, QE_OBJ_FILL = 0x01020411, QE_OBJ_VIA = 0x01020203,
                   QE_OBJ_DIMENSION = 0x01020101, QE_OBJ_SHAPE = 0x01020103, QE_OBJ_ERROR = 0x01020207,
                   QE_OBJ_COMPONENT = 0x01020201, QE_OBJ_REVIEW = 0x01020102;

class qeDisplayControlVisibilityDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 342;
  // The grids get ids of their own (the template's OK holds 1).
  static constexpr int32_t kLayerGridId = 1001, kObjectGridId = 1002;
  static constexpr int32_t kLayersLabelId = 1384, kObjectsLabelId = 1383;
  static constexpr int32_t kLayersAllId = 1388, kLayersNoneId = 1389, kObjectsAllId = 1072, kObjectsNoneId = 1073;
  static constexpr int32_t kGeneralLabelId = 1390, kGeneralLineId = 1397, kGridId = 1295, kGridStyleId = 1408,
                           kActiveOnlyId = 1391, kActiveFrontId = 1392, kUsedOnlyId = 1526, kInputShapeId = 1527,
                           kCompLabelId = 1394, kCompFieldId = 1398, kPinLabelId = 1395, kPinFieldId = 1369,
                           kNetLabelId = 1396, kNetFieldId = 1399, kLabelSizeLabelId = 1411, kLabelSizeId = 1412,
                           kStyleLabelId = 1400, kStyleLineId = 1406, kObjectStyleLabelId = 1405,
                           kObjectStyleId = 1402, kTextStyleLabelId = 1404, kTextStyleId = 1403, kGrayId = 1401,
                           kMirrorId = 1413, kGradientId = 1407, kBrightnessLabelId = 1409, kBrightnessId = 1466,
                           kBrightnessValueId = 1410;
  // Layer grid: key, check, name. Object grid: type code, sub-kind (both
  // hidden), check, name.
  enum LayerColumn { kLayerKey, kLayerCheck, kLayerName };
  enum ObjectColumn { kObjType, kObjKind, kObjCheck, kObjName };

  explicit qeDisplayControlVisibilityDlg(qeViewFrame* frame);
  ~qeDisplayControlVisibilityDlg() override;

  // What Enter, Esc and the strokes 6 and 7 do: the host's OK and Cancel.
  void SetHostActions(std::function<void()> ok, std::function<void()> cancel);

  // The view's display settings (null: none); the frame's active view is
  // taken with them.
  void Attach(qeDisplayDB* display);
  // Shows the option rows that the active view's kind of document uses.
  void SetupForDocKind();
  // Options from the display settings, then both grids refilled.
  void Refresh();
  void FillLayerGrid();
  void FillObjectGrid();
  // Anything (true) and Nothing (false) of each grid.
  void SetAllLayers(bool visible);
  void SetAllObjects(bool visible);
  // A release of the left button at a grid's client point, and a Space
  // released in it: the grid's click operation.
  void OnGridLButtonUp(qeCBCGPGridCtrl& grid, int32_t x, int32_t y);
  void OnGridKeyUp(qeCBCGPGridCtrl& grid, uint32_t key);

  // The display-layer order: TOP (any case) becomes "!", or, without TOP,
  // BOTTOM becomes "~", and keys compare byte by byte.
  static std::string SortKey(const std::string& name);

  qeCBCGPGridCtrl* GetLayerGrid() const { return m_layerGrid; }
  qeCBCGPGridCtrl* GetObjectGrid() const { return m_objectGrid; }
  qeDisplayDB* GetDisplay() const { return m_pDisplayDB; }
  int32_t GetSliderPos() const { return m_nSliderPos; }

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnSize(int32_t width, int32_t height) override;
  void SetChildFont(const plat::ui::Font& font);

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  struct ObjectRow {
    const char* name;
    uint32_t type;
    int32_t kind;
  };
  static const std::vector<ObjectRow>& BoardRows();
  static const std::vector<ObjectRow>& GerberRows();

  void InitGrid(qeCBCGPGridCtrl*& grid, int32_t id, bool objects);
  void ClickGrid(qeCBCGPGridCtrl& grid, bool mouse, int32_t x, int32_t y);
  void ToggleLayerRows(qeCBCGPGridCtrl& grid);
  void ToggleObjectRows(qeCBCGPGridCtrl& grid);
  // One object row's state in a board's display settings; `linked` passes
  // the error markers on to the linked views.
  void ApplyObjectRow(qeDisplayDB& display, uint32_t type, int32_t kind, bool visible, bool linked);
  bool ObjectRowVisible(const qeDisplayDB& display, uint32_t type, int32_t kind) const;
  // The other view while the compare dialog shows, when it shows the same
  // kind of board.
  qePCBView* ComparedView() const;
  void MirrorObjectsToCompared();
  void EndFill(qeCBCGPGridCtrl& grid);
  bool IsBoard() const;
  bool IsGerber() const;
  bool IsSchematic() const;
  // The grid style's kind of document: 0 board, 1 schematic, 2 Gerber.
  int32_t DocKind() const;
  void RepaintView();
  void ClearGridSelections();
  void ShowItems(std::initializer_list<int32_t> ids, bool show);
  void SetCheck(int32_t id, bool on);
  bool IsChecked(int32_t id) const;
  void SelectText(int32_t id, int32_t index);
  void ShowBrightness(bool show);
  void OnLabelCheck(int32_t checkId, int32_t fieldId, uint32_t fieldOption, uint32_t shownOption);
  void OnLabelField(int32_t fieldId, uint32_t fieldOption);
  void OnOption(int32_t id);

  qeViewFrame* m_frame;
  qeDisplayDB* m_pDisplayDB = nullptr;
  qePCBView* m_pView = nullptr;
  qeLibBoard* m_pBoard = nullptr;
  qeCBCGPGridCtrl* m_layerGrid = nullptr;
  qeCBCGPGridCtrl* m_objectGrid = nullptr;
  bool m_bFilling = false;
  int32_t m_nSliderPos = 50;
  qeStroke m_stroke;
  std::function<void()> m_onOk, m_onCancel;
};

}  // namespace qeLibrary
