// qeOutputPartListDlg: the "Part List" page of the output pane.
//
// BuildRows turns the active board's components into the report's grid:
// one row per component, or one row per group of like components (same
// geometry, part and key attribute values) with the group's reference
// designators and quantity. The columns come from the preference dialog's
// records (qePartListReportItem), which the frame hands over before each
// run. Column 0 is hidden and holds the row's reference text; it is never
// saved or copied. Every row keeps its own components, so selecting a row
// selects exactly them in the view (a designator holding a comma included).
//
// The page also saves the report as a tab-delimited text file, copies it,
// and carries the reports' shared "Fit Selected" switch.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/qeString.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qePartListReportPreferenceDlg.h"

namespace qeLibrary {

class qeInstComp;
class qeLibBoard;
class qeViewFrame;

class qeOutputPartListDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 380;
  static constexpr int32_t IDC_SAVE = 1636, IDC_COPY = 1637, IDC_EXECUTE = 1644, IDC_FIT = 1648, IDC_GRID = 1000;
  // The context menu's commands.
  static constexpr int32_t ID_COPY = 33006, ID_GRAYSCALE = 33021, ID_FIT = 33022, ID_PROPERTIES = 33007;

  explicit qeOutputPartListDlg(qeViewFrame* frame = nullptr);
  static plat::ui::DialogTemplate MakeTemplate();

  // Rebuilds the grid from the board; a null board, or no column records,
  // empties it (no column, no row).
  void BuildRows(qeLibBoard* board);
  static bool IsGroupedColumn(const qeString& name);

  // Selects the components of the grid's selected rows in the active view.
  void SelectRowObjects();
  // Selects the rows' components after a click at (x, y) in the grid.
  void SelectAtPoint(int32_t x, int32_t y);
  void CopyToClipboard();
  // The saved form: the column titles first, then one line per row, the
  // hidden column left out (tab-delimited report text).
  std::string ReportText() const;
  // Writes the report; a failure is reported through the message catalogue.
  bool WriteReport(const std::string& path) const;
  void OnBtnSave();
  void OnFitSelected();
  void ShowContextMenu(int32_t x, int32_t y);
  void ClearGridSelection();
  void SetFonts(const plat::ui::Font* font);

  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }
  // The components a grid row stands for (empty for an unknown row).
  const std::vector<qeInstComp*>& RowComponents(int32_t row) const;
  bool IsFitSelected() const;
  void SetFitSelected(bool on);

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  void OnSize(int32_t width, int32_t height) override;

  // The frame's hooks: Execute (the part-list command), the saved-file
  // message, the shared fit-selected flag, the properties pane; each may be
  // empty.
  std::function<void()> onExecute;
  std::function<void(const std::string& text, const std::string& path)> onSaved;
  std::function<void(bool)> onFitSelected;
  std::function<void()> onProperties;
  // Picks a menu entry at a screen point; tests replace it.
  std::function<int32_t(plat::ui::Menu&, int32_t, int32_t)> trackMenu;

  int showSeparateLines = 1;
  qePartListColumns* columns = nullptr;
  qeString keyAttributeA;
  qeString keyAttributeB;

 private:
  void InitGrid();
  void XEmpty();

  qeViewFrame* m_frame;
  qeCBCGPGridCtrl* m_grid = nullptr;
  // The board the rows were built from, and each row's components.
  const qeLibBoard* m_board = nullptr;
  std::unordered_map<int32_t, std::vector<qeInstComp*>> m_rowComponents;
};

}  // namespace qeLibrary
