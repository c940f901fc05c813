// qeCBCGPGridCtrl: the grid control of every tabular dialog and pane, and
// qeBCGPGridCheckItem, its check-box cell.
//
// The control is the kit grid with what the dialogs need on top of it: an
// owner that receives a fixed set of optional callbacks (each called with
// the owner first, and only while an owner is set), a keyboard switch with
// the memory of the cell a key left, a filter test with two special
// columns (alternatives in column 2, a number comparison in column 3),
// fixed row heights, copying of column ranges to the clipboard, and Esc
// wired to the main frame's cancel command. A press on a check cell flips
// it (a click on its box), and the double click of two quick clicks flips
// it again, so two quick clicks leave it as two slow ones do.
//
// Mouse callbacks get MFC-style key flags (kGridMouseLeft ...), client
// coordinates of the grid and a phase: 0 before the kit handled the event,
// 1 after it. Rows are the kit's row ids (0: none).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/ui/grid.h"

namespace qeLibrary {

// Key flags of the mouse callbacks.
constexpr uint32_t kGridMouseLeft = 0x0001, kGridMouseRight = 0x0002, kGridMouseShift = 0x0004,
                   kGridMouseControl = 0x0008;
// Export flags of GetColumnsText: cell texts, and a first line of the
// column titles.
constexpr uint32_t kGridExportText = 0x0001, kGridExportTitles = 0x0002;
// Report text, the form of saved and copied lists: lines separated by CR LF
// with no break after the last, and design texts made safe for the tab-
// delimited file (see ReportCellText).
constexpr uint32_t kGridExportReport = 0x0004;

class qeCBCGPGridCtrl;

class qeBCGPGridCheckItem {
 public:
  explicit qeBCGPGridCheckItem(bool checked) : m_bInitial(checked) {}
  virtual ~qeBCGPGridCheckItem() = default;

  // The box's state (the initial one until the item is placed in a grid).
  bool GetValue() const;
  // A double click on the cell: while m_bDblClkToggles it counts as one
  // more click on the box (so two quick clicks toggle twice, like two slow
  // ones). Answers whether the box flipped.
  virtual bool OnDblClk(int32_t x, int32_t y);

  bool m_bDblClkToggles = true;

 private:
  friend class qeCBCGPGridCtrl;
  qeCBCGPGridCtrl* m_pGrid = nullptr;
  int32_t m_nRow = 0;
  int32_t m_nColumn = -1;
  bool m_bInitial;
};

class qeCBCGPGridCtrl : public plat::ui::Grid {
 public:
  qeCBCGPGridCtrl(plat::ui::Widget* parent, int32_t id);
  ~qeCBCGPGridCtrl() override;

  // No cell current, no range, no last selected cell, then an immediate
  // redraw; nothing at all when no row is current.
  void ClearSelection();
  // Merges a rectangle of cells (display rows; corners in any order).
  // False when a coordinate is negative or the kit refuses.
  bool MergeCells(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // False only when the current cell is the last selected one and at most
  // one range is selected.
  bool HasMultiSelection() const;
  // The kit's export of the columns first..last over all rows, with LF
  // line ends.
  virtual void GetColumnsText(std::string& text, uint32_t flags, int32_t first, int32_t last) const;
  // The first selection range narrowed to the columns (CR LF line ends),
  // or without a selection every row of them (LF), as clipboard text.
  // False when there is nothing to copy or the clipboard refused.
  virtual bool CopyColumnsToClipboard(int32_t first, int32_t last, bool useGridFlags);
  // A cell as report text. Numbers and other typed cells print as shown. A
  // text that a spreadsheet would run as a formula (it begins with =, +, -
  // or @ and holds "(", "|" or "!") gets a leading apostrophe, so +3V3 and
  // -12V stay as they are; a text holding a tab, CR, LF or double quote is
  // put in double quotes with inner quotes doubled, so it cannot break the
  // rows and columns. Any other text is written unchanged.
  static std::string ReportCellText(const plat::ui::GridCell& cell);
  // The report text of a range (display rows), the visible column titles
  // first when asked.
  std::string ReportText(const plat::ui::GridRange& range, bool titles) const;
  // Empties the grid, check items included.
  void DeleteAll();

  // Places a check item in a cell (the cell becomes a check cell).
  bool ReplaceItem(int32_t row, int32_t col, std::unique_ptr<qeBCGPGridCheckItem> item);
  qeBCGPGridCheckItem* CheckItemAt(int32_t row, int32_t col) const;

  // Applies the fixed heights while m_bFixedRowHeight, else the font's.
  void SetRowHeight();
  // The separator and the grid's own flags that the clipboard copy uses.
  void SetClipboardSeparator(const std::string& separator) { m_strSeparator = separator; }
  void SetClipboardFlags(uint32_t flags) { m_nClipboardFlags = flags; }

  bool IsCellFilteredOut(int32_t row, int32_t col, const std::string& filter) const override;
  bool OnInput(const plat::ui::InputEvent& event) override;
  void OnInplaceCombo(ComboNotify code) override;

  void* m_pOwner = nullptr;
  bool m_bHandleKeys = true;
  int32_t m_nPrevKeyRow = -1;
  int32_t m_nPrevKeyColumn = -1;
  bool m_bFixedRowHeight = false;
  int32_t m_nFixedRowHeight = 16;
  int32_t m_nFixedLargeRowHeight = 16;

  std::function<void(void*, int32_t newRow, int32_t oldRow)> m_pfnOnChangeSelection;
  std::function<void(void*, int32_t code, int32_t pos, plat::ui::Widget* bar)> m_pfnOnVScroll;
  std::function<void(void*, int32_t code, int32_t pos, plat::ui::Widget* bar)> m_pfnOnHScroll;
  std::function<void(void*, uint32_t flags, int32_t x, int32_t y, int32_t phase)> m_pfnOnLButtonUp;
  std::function<void(void*, uint32_t flags, int32_t x, int32_t y, int32_t phase)> m_pfnOnLButtonDown;
  std::function<void(void*, uint32_t flags, int32_t x, int32_t y)> m_pfnOnLButtonDblClk;
  std::function<void(void*, uint32_t flags, int32_t x, int32_t y, int32_t phase)> m_pfnOnRButtonUp;
  std::function<void(void*, uint32_t flags, int32_t x, int32_t y, int32_t phase)> m_pfnOnRButtonDown;
  std::function<void(void*, uint32_t key, uint32_t repeat, uint32_t flags)> m_pfnOnKeyUp;
  std::function<void(void*, uint32_t key, uint32_t repeat, uint32_t flags)> m_pfnOnKeyDown;
  std::function<void(void*)> m_pfnOnInplaceComboSelEndOk;
  std::function<void(void*)> m_pfnOnInplaceComboCloseUp;
  std::function<void(void*)> m_pfnOnInplaceComboKillFocus;
  std::function<void(void*, int32_t row, int32_t col)> m_pfnOnBeginInplaceEdit;
  std::function<void(void*, int32_t row, int32_t col)> m_pfnOnEndInplaceEdit;

 protected:
  virtual void OnChangeSelection(int32_t newRow, int32_t oldRow);
  virtual void OnBeginInplaceEdit(int32_t row, int32_t col);
  virtual void OnEndInplaceEdit(int32_t row, int32_t col);

 private:
  template <typename F, typename... A>
  void Call(const F& fn, A... args) {
    if (fn && m_pOwner) fn(m_pOwner, args...);
  }
  bool OnMouse(const plat::ui::InputEvent& event);
  bool OnKey(const plat::ui::InputEvent& event);

  std::map<std::pair<int32_t, int32_t>, std::unique_ptr<qeBCGPGridCheckItem>> m_checkItems;
  std::string m_strSeparator = "\t";
  uint32_t m_nClipboardFlags = 0;
};

}  // namespace qeLibrary
