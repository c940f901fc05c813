// qeDesignCompareSetupDlg: the "Graphical Compare" page of the Compare
// Design dialog. The user picks a reference and a comparison board among
// the open board views, pairs their layers in a grid (Compare box,
// reference layer, comparison layer chosen from a list), and sets the
// smallest difference square and the most differences reported.
//
// The page follows the open designs: every showing refills both design
// lists and the grid (views closed since drop out, views opened since come
// in, the chosen views stay chosen), and a closing board view leaves the
// lists at once (OnViewClosing), so the lists never hold a view that is
// gone. A successful Execute hands the choice over as one plain record
// (stDesignCompareSetup), with the edits read as numbers without the
// locale.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "foundation/qeString.h"
#include "platform/ui/dialog.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeCompareLayerPairing.h"

namespace qeLibrary {

class qePCBView;
class qeViewFrame;

// What the comparison is asked to do: the two boards' views, the ticked
// layer pairs in grid order, the side of the smallest difference square
// (mm) and its area (mm^2), the most differences reported, the error view
// style (0 rectangles, 1 mesh) and whether only visible objects count.
struct stDesignCompareSetup {
  qePCBView* reference = nullptr;
  qePCBView* comparison = nullptr;
  std::vector<stCompareLayerPair> pairs;
  double side = 0;
  double ignoreArea = 0;
  int32_t maxErrors = 0;
  int32_t viewStyle = 1;
  bool visibleOnly = false;
};

class qeDesignCompareSetupDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 458;
  static constexpr int32_t kGridId = 1000;
  static constexpr int32_t kDesignTitleId = 1795, kDesignLineId = 1439, kReferenceLabelId = 1796,
                           kReferenceListId = 1440, kComparisonLabelId = 1797, kComparisonListId = 1798,
                           kLayersTitleId = 1799, kLayersLineId = 1800, kAnythingId = 1044, kNothingId = 1045,
                           kSortLabelId = 1801, kByNumberId = 1046, kByNameId = 1658, kOptionsTitleId = 1432,
                           kOptionsLineId = 1802, kIgnoreLabelId = 1813, kSideId = 1324, kTimesId = 1806,
                           kSideCopyId = 1325, kEqualsId = 1807, kAreaId = 1326, kUnitId = 1804, kSquareId = 1805,
                           kMaxErrorsLabelId = 1811, kMaxErrorsId = 1812, kStyleLabelId = 1814, kStyleListId = 1441,
                           kVisibleOnlyId = 1295, kDisplayPrefsId = 1860;
  static constexpr int32_t kMaxErrorsChars = 6;
  static constexpr int32_t kDisplayPrefsIcon = 409;
  enum Column { kColCompare, kColReference, kColName, kColNumber, kColComparison, kColId };

  explicit qeDesignCompareSetupDlg(qeViewFrame* frame);
  ~qeDesignCompareSetupDlg() override;

  // How the page hides the dialog that hosts it (a successful Execute).
  void SetHideHost(std::function<void()> hide) { m_hideHost = std::move(hide); }

  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;
  void SetFonts(const plat::ui::Font& font);
  // Enter, Esc and the strokes belong to the hosting dialog, which sees
  // the page's input after it.
  bool PreTranslate(const plat::ui::InputEvent& event) override {
    (void)event;
    return false;
  }

  // ---- Designs -------------------------------------------------------------
  // Both lists again from the open board views (a view with a board), the
  // views chosen before chosen again while they are still open, else the
  // first view as reference and the last as comparison. `leaving` is left
  // out (a view that is going).
  void RefillDesigns(const qePCBView* leaving = nullptr);
  // A showing of the dialog: both lists and the grid.
  void RefreshForShow();
  qePCBView* ReferenceView() const;
  qePCBView* ComparisonView() const;
  const std::vector<qePCBView*>& Designs() const { return m_designs; }
  // A board view is going: true when the compare results must be cleared
  // (they were current and the view is one of the chosen two, or they
  // were stale already). The view leaves both lists either way.
  bool OnViewClosing(qePCBView* view);
  bool ResultsStale() const { return m_resultsStale; }

  // ---- Layer pairs -----------------------------------------------------------
  // Rows for the chosen reference board's layers, paired with the
  // comparison board's in the current mode, Compare boxes set by class.
  void FillLayerPairs();
  // The Comparison column again in the current mode.
  void PairLayers();
  void UpdateCompareChecks();
  int32_t GetCheckedCount() const;
  bool PairsByNumber() const { return m_byNumber; }
  // Comparison label -> comparison layer id of the last fill.
  const qeContainerMap<qeString, uint32_t>& LabelMap() const { return m_labelMap; }
  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }

  void OnCheckPaired();
  void OnUncheckAll();
  void OnPairByNumber();
  void OnPairByName();
  void OnComparisonCellEdited(int32_t row, int32_t col);
  void OnGridMouseDown(int32_t x, int32_t y);
  void OnGridMouseUp(int32_t x, int32_t y);

  // ---- Options ---------------------------------------------------------------
  void OnIgnoreSizeChanged();
  void OnMaxErrorsChanged();
  void OnErrorStyleChanged();
  // The output page's style list changed: this one follows (index 0
  // Rectangle, 1 Mesh) without telling the page back.
  void SetErrorStyle(int32_t index);
  // Told the new index when the user changes this page's style list.
  std::function<void(int32_t)> onErrorStyleChanged;
  void OnVisibleOnlyChanged();
  void OnDisplayPreferences();
  // The side edit's text cut at the first character that cannot continue a
  // positive decimal number (a second '.', a '-', anything but a digit).
  static std::string FilterNumberText(const std::string& text);
  // The area of a square of the given side, "%.6f" with trailing zeros
  // (and a bare point) dropped; empty when the side is not a number or
  // the area prints as "0".
  static std::string SquareText(const std::string& side);

  // Validation and acceptance: false (with a message for a missing choice,
  // count or area, or boards in different units) or true after hiding the
  // host, the results then current.
  bool Execute();
  // The choice as a plain record (numbers read without the locale).
  stDesignCompareSetup GetSetup() const;

  static plat::ui::DialogTemplate MakeTemplate();

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  void InitControls();
  void InitLayerGrid();
  void OnDesignChanged(bool reference);
  // The view chosen in a design list (null without a choice).
  qePCBView* ChosenView(int32_t listId) const;
  void SetCheck(int32_t row, bool on);
  bool IsChecked(int32_t row) const;
  std::string CellText(int32_t row, int32_t col) const;
  uint32_t CellNumber(int32_t row, int32_t col) const;
  void ShowMessage(const char* key, plat::ui::BoxIcon icon);
  void SetEditText(int32_t id, const std::string& text, bool caretToEnd);
  std::string ItemText(int32_t id) const;
  std::vector<stCompareLayer> ComparisonLayers() const;

  qeViewFrame* m_frame;
  std::function<void()> m_hideHost;
  qeCBCGPGridCtrl* m_grid = nullptr;
  std::vector<qePCBView*> m_designs;  // the entries of both lists
  qeContainerMap<qeString, uint32_t> m_labelMap;
  int32_t m_lastReference = -1;
  int32_t m_lastComparison = -1;
  bool m_resultsStale = true;
  bool m_byNumber = false;
  bool m_headerPress = false;
  int32_t m_viewStyle = 1;
};

}  // namespace qeLibrary
