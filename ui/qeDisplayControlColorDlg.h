// qeDisplayControlColorDlg: the "Colors" page of the display-control
// dialog. Three grids side by side, each row a name and a colour cell, with
// a colour picker above them:
//
// - the layer grid: a board's conductor layers in id order, then its
//   display layers by sort key (TOP first, BOTTOM last of their stem); a
//   schematic's instance items instead;
// - the object grid: the board items (six on a Gerber board), or a
//   schematic's general items;
// - the net grid (boards only): every net with its colour and its state
//   letter, "C" coloured or "H" hidden.
//
// A click on a swatch (palette, recent colour or preview) or a colour from
// "More..." goes to every selected row of the three grids and into the
// view's display settings at once; the host dialog keeps the copy that
// Cancel restores. Colours here are display colours: red in the low byte,
// then green, blue and the alpha in the high byte.
//
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/qeString.h"
#include "platform/ui/dialog.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeBCGPStatic;
class qeDisplayDB;
class qeLibBoard;
class qePCBView;
class qeViewFrame;

class qeDisplayControlColorDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 341;
  static constexpr int32_t kLayerGridId = 1001, kObjectGridId = 1002, kNetGridId = 1003;
  static constexpr int32_t kLayersLabelId = 1384, kObjectsLabelId = 1383, kNetsLabelId = 1385,
                           kLayersLineId = 1386, kObjectsLineId = 1387, kNetsLineId = 1388, kColorLabelId = 1415,
                           kMoreId = 1465, kNoColorId = 1466, kHideNetId = 1467, kExportId = 1468,
                           kImportId = 1469, kSchemeLabelId = 1470, kPreviewId = 1450;
  static constexpr int32_t kSwatchCount = 51, kPaletteCount = 32, kPreviewIndex = 32, kRecentFirst = 33,
                           kRecentCount = 16, kNoColorIndex = 49, kHideNetIndex = 50;
  // Display colours' own alpha: the current colour starts with it, so the
  // first palette pick stores an opaque-enough colour, not alpha 0.
  static constexpr uint32_t kDisplayAlpha = 0xCC000000;
  static constexpr uint32_t kWhite = 0x00FFFFFF;
  // All three grids: key (hidden), name, colour.
  enum Column { kKeyColumn, kNameColumn, kColorColumn };

  explicit qeDisplayControlColorDlg(qeViewFrame* frame);
  ~qeDisplayControlColorDlg() override;

  // What Enter, Esc and the strokes 6 and 7 do: the host's OK and Cancel.
  void SetHostActions(std::function<void()> ok, std::function<void()> cancel);

  // The view's display settings (null: none); the frame's active view, its
  // board and schematic are taken again with them.
  void Attach(qeDisplayDB* display);
  // Labels, scheme captions and the net grid by kind of document.
  void SetupForDocKind();
  void RefreshAll();
  void FillLayerGrid();
  void FillObjectGrid();
  void FillNetGrid();

  // A click on swatch `index` (0-48): its colour is chosen.
  void OnColorButton(int32_t index);
  void OnMore();
  void OnNoColorShowNet();
  void OnHideNet();
  // The scheme buttons: a board's Export and Import of ".qec" files, a
  // schematic's Black and White. 1 when something ran, else 0.
  int32_t OnExportScheme();
  int32_t OnImportScheme();
  // Makes `colour` the current one (keeping the current alpha for a plain
  // colour), the most recent one, and applies it to every selected row.
  void SetCurrentColor(uint32_t colour);
  void PushRecentColor(uint32_t colour);

  // The grids' callbacks: a released left button at a client point, a
  // released key, a right press (phase 1, after the grid handled it).
  void OnGridLeftButtonUp(qeCBCGPGridCtrl& grid, int32_t x, int32_t y);
  void OnGridKeyUp(qeCBCGPGridCtrl& grid, uint32_t key);
  void OnGridRightButtonDown(qeCBCGPGridCtrl& grid, int32_t x, int32_t y);

  // The net order: a name with "$" sorts as "ZZZ" and the name, byte by
  // byte.
  static std::string NetSortKey(const std::string& name);
  // White (0x00FFFFFF) over a dark colour, black over a light one.
  static uint32_t LetterColor(uint32_t colour);
  // Display colour (red low) to the kit's 0x00RRGGBB and back (alpha 0).
  static uint32_t ToRgb(uint32_t colour);
  static uint32_t FromRgb(uint32_t rgb);
  // The fixed palette, swatches 0-31, as display colours with alpha 0.
  static const std::array<uint32_t, kPaletteCount>& Palette();
  static int32_t SwatchId(int32_t index);

  qeCBCGPGridCtrl* GetLayerGrid() const { return m_layerGrid; }
  qeCBCGPGridCtrl* GetObjectGrid() const { return m_objectGrid; }
  qeCBCGPGridCtrl* GetNetGrid() const { return m_netGrid; }
  qeBCGPStatic* GetSwatch(int32_t index) const { return m_swatches.at(static_cast<size_t>(index)); }
  uint32_t GetCurrentColor() const { return m_currentColor; }
  uint32_t GetRecentColor(int32_t slot) const { return m_recent.at(static_cast<size_t>(slot)); }
  qeDisplayDB* GetDisplay() const { return m_pDisplayDB; }
  // The folder the scheme file boxes open in (empty: the kit's choice).
  void SetSchemeFolder(const std::string& folder) { m_schemeFolder = folder; }

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnSize(int32_t width, int32_t height) override;
  void SetChildFont(const plat::ui::Font& font);

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  void InitGrid(qeCBCGPGridCtrl*& grid, int32_t id, int32_t nameWidth, int32_t colorWidth);
  void InitColorButtons();
  void SelectInGrid(qeCBCGPGridCtrl& grid, bool mouse, int32_t x, int32_t y);
  void ApplyToObjects();
  void ApplyToLayers();
  void ApplyToNets();
  // Shows (state 0) or hides (state 2) the selected nets.
  void SetNetRowsState(uint32_t state);
  void ShowNetButtons(bool show);
  void SetColorCell(qeCBCGPGridCtrl& grid, int32_t row, uint32_t colour, const std::string& letter = {});
  void SetPreview(uint32_t colour);
  void ShowRecentColors();
  void RepaintView();
  void RefreshBrowser();
  bool IsBoard() const;
  bool IsGerber() const;
  bool IsSchematic() const;

  qeViewFrame* m_frame;
  qePCBView* m_pView = nullptr;
  qeLibBoard* m_pBoard = nullptr;
  qeDisplayDB* m_pDisplayDB = nullptr;
  uint32_t m_currentColor = kDisplayAlpha;
  std::array<uint32_t, kRecentCount> m_recent{};
  bool m_bFilling = false;
  qeCBCGPGridCtrl* m_layerGrid = nullptr;
  qeCBCGPGridCtrl* m_objectGrid = nullptr;
  qeCBCGPGridCtrl* m_netGrid = nullptr;
  std::array<qeBCGPStatic*, kSwatchCount> m_swatches{};
  std::string m_schemeFolder;
  qeStroke m_stroke;
  std::function<void()> m_onOk, m_onCancel;
};

}  // namespace qeLibrary
