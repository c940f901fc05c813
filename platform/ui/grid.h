// Grid control: columns, rows with sub-rows and groups, typed cells,
// merged cells, selection ranges, in-place editing with events, a filter
// bar, sorting and text export of a range.
//
// The screen reads cells and rows from the model: the grid publishes its
// columns, a "rows" version that moves when the shown rows changed and a
// "cells" version that moves when any cell changed, not every row or cell
// (a list of a hundred thousand ids written out after every batch of a
// fill cost more than the fill).
//
// Rows are named by stable ids (from 1). Ranges, merges and exports count
// rows in display order (sub-rows of expanded rows after their parent,
// filtered rows left out).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

enum class CellType { Text, Integer, Number, Check, Colour, Options };

struct GridCell {
  CellType type = CellType::Text;
  std::string text;   // Text, and the chosen entry of Options
  int64_t integer = 0;
  double number = 0;
  bool check = false;
  uint32_t colour = 0;  // 0x00RRGGBB
  std::vector<std::string> options;
  bool freeText = false;  // Options: any text may be typed
  bool readOnly = false;
  // The colours of the cell's box and of its text (0x00RRGGBB); -1 leaves
  // the grid's own.
  int64_t backColour = -1;
  int64_t textColour = -1;
  // A picture drawn in the cell in place of its text (an index into the
  // grid's image strip, see Grid::SetImageStrip); -1 none.
  int32_t image = -1;

  static GridCell Text(const std::string& t);
  static GridCell Integer(int64_t v);
  static GridCell Number(double v);
  static GridCell Check(bool on);
  static GridCell Colour(uint32_t rgb);
  static GridCell Options(const std::vector<std::string>& options, const std::string& chosen);
  // The text a screen shows (numbers printed without the locale).
  std::string Display() const;
  // Takes typed text; false (unchanged) when it does not fit the type.
  bool Parse(const std::string& typed);
};

struct GridRange {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // columns and display rows, inclusive
  bool Contains(int32_t row, int32_t col) const {
    return row >= top && row <= bottom && col >= left && col <= right;
  }
  bool Overlaps(const GridRange& o) const {
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
};

class Grid : public Widget {
 public:
  Grid(Widget* parent, int32_t id);

  int32_t AddColumn(const std::string& title, int32_t width);
  // Removes every column with every row and filter (a list that changes
  // its columns on refresh).
  void RemoveColumns();
  int32_t ColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  std::string ColumnTitle(int32_t col) const;
  // A new header text (a total shown in the header, say); false for a
  // column that does not exist.
  bool SetColumnTitle(int32_t col, const std::string& title);
  int32_t ColumnWidth(int32_t col) const;
  bool SetColumnWidth(int32_t col, int32_t width);
  // The width a column of that title is given: at least the title's.
  int32_t TitledWidth(const std::string& title, int32_t width) const;
  // How a column's cells place their text; false for a column that does
  // not exist.
  enum class Align { Left, Centre, Right };
  bool SetColumnAlign(int32_t col, Align align);
  Align ColumnAlign(int32_t col) const;

  // The header row with the column titles; hidden, the rows start at the
  // top (HeaderHeight 0).
  void ShowHeader(bool on);
  bool HeaderShown() const { return header_; }
  // A row header: a column of this width left of the cells showing each
  // shown row's number from 1 (0: none).
  void SetRowHeaderWidth(int32_t pixels);
  int32_t RowHeaderWidth() const { return rowHeader_; }
  // A click on a column title sorts by that column, ascending, and again
  // descending; off unless set.
  void SetHeaderSort(bool on);
  bool HeaderSort() const { return headerSort_; }
  // A click on the title of column `col` (the screen's header or the
  // kit's input); false when it sorted nothing.
  bool ClickHeader(int32_t col);
  // The column sorted by a header click and its direction (-1: none).
  int32_t SortColumn() const { return sortCol_; }
  bool SortAscending() const { return sortAscending_; }

  // A row under `parent` (0: top level, or a group); answers its id, 0 when
  // the parent does not exist.
  int32_t AddRow(int32_t parent = 0);
  // The same with the row's first `count` cells moved in from `cells`
  // (the others empty): a fill of many rows writes each row once.
  int32_t AddRow(int32_t parent, GridCell* cells, size_t count);
  // A group row with a caption; rows added under it belong to the group.
  int32_t AddGroup(const std::string& caption);
  bool DeleteRow(int32_t row);
  // Removes every row at once (cost linear in the rows).
  void DeleteAll();
  // A fill bracket: between BeginUpdate and the matching EndUpdate the row
  // list is published once, at the end, instead of after every added,
  // deleted or filtered row (brackets nest). The screen's updates of the
  // grid are held for as long.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return updateDepth_ > 0; }
  bool IsGroup(int32_t row) const;
  // The row's parent (0: top level) and whether its sub-rows show.
  int32_t ParentOf(int32_t row) const;
  bool Expanded(int32_t row) const;
  bool Expand(int32_t row, bool expanded);
  // Text lines a row shows: its height is that many normal row heights
  // (1 unless set; a multi-line row's cells wrap their text).
  bool SetRowLines(int32_t row, int32_t lines);
  int32_t RowLines(int32_t row) const;
  bool HasMultiLineRows() const { return multiLineRows_ > 0; }
  // The pictures image cells draw: a strip name the screen knows (its own
  // drawings; empty: none) and the size of one picture.
  void SetImageStrip(const std::string& name, int32_t size);
  bool SetCell(int32_t row, int32_t col, const GridCell& cell);
  bool SetCell(int32_t row, int32_t col, GridCell&& cell);
  const GridCell* Cell(int32_t row, int32_t col) const;
  // Rows as shown, top to bottom (kept until the rows change).
  const std::vector<int32_t>& DisplayRows() const { return ShownRows(); }
  int32_t DisplayIndex(int32_t row) const;  // -1 when not shown

  // The current cell; the change handler gets the new and the previous row.
  bool SetCurrent(int32_t row, int32_t col);
  int32_t CurrentRow() const { return currentRow_; }
  int32_t CurrentColumn() const { return currentCol_; }
  void ClearSelection();
  // In single-selection mode a range never spans more than one row and
  // Shift does not widen it.
  void AddSelectionRange(const GridRange& range);
  void SetSingleSelection(bool on);
  bool SingleSelection() const { return single_; }
  const std::vector<GridRange>& SelectionRanges() const { return ranges_; }

  // Merges a rectangle of cells (corners in any order). Refused when a
  // coordinate is negative or beyond the grid, when it is one cell, or when
  // it overlaps a merged range.
  bool Merge(int32_t left, int32_t top, int32_t right, int32_t bottom);
  const std::vector<GridRange>& Merged() const { return merged_; }
  // Drops every merge (a list that merges by display rows does it again
  // after rows were expanded or collapsed).
  void UnmergeAll() { ClearMerged(); }
  const GridRange* MergedAt(int32_t displayRow, int32_t col) const;

  // In-place editing of one cell at a time: refused for read-only cells and
  // group rows. A check cell toggles with a click instead.
  bool BeginEdit(int32_t row, int32_t col);
  // Ends the edit with typed text (null cancels). Text that does not fit
  // the cell keeps the edit open and answers false.
  bool EndEdit(const std::string* typed);
  bool Editing() const { return editRow_ != 0; }
  // Typing into a cell. With typing edits on, a printable character (no
  // Ctrl or Alt) on the current cell, when it may be edited, starts its
  // in-place edit with the character as the text (it replaces what the
  // cell held, as it replaces the text an editor shows selected).
  // Characters that reach the grid during an edit came before the screen
  // showed the editor: they are its text too. "edit.text" is the text the
  // editor is to show, absent until a character was typed.
  void SetTypingEdits(bool on) { typingEdits_ = on; }
  // Whether a printable character typed now goes into a cell.
  bool TakesTyping() const;
  // A click on a check cell's box: toggles it unless the cell or the grid
  // is read-only.
  bool ClickCheck(int32_t row, int32_t col);
  // The whole grid read-only: no in-place edit starts and no check cell
  // flips, whatever the cells say.
  void SetReadOnly(bool on);
  bool ReadOnly() const { return readOnly_; }

  // Notifications of the in-place drop-down list of an options cell: the
  // user chose an entry, the list closed, the editor lost the focus. The
  // screen reports them while an options cell is edited; the kit itself
  // only passes them on (override to act).
  enum class ComboNotify { SelEndOk, CloseUp, KillFocus };
  void InplaceComboNotify(ComboNotify code);
  virtual void OnInplaceCombo(ComboNotify code);
  // The filter bar: a row hides when any column's filter rejects its cell.
  void EnableFilterBar(bool on);
  bool FilterBar() const { return filterBar_; }
  void SetFilter(int32_t col, const std::string& text);
  // The grey text an empty filter field shows.
  void SetFilterPrompt(const std::string& prompt);
  std::string FilterPrompt() const { return Prop("filter.prompt"); }
  // The test of one cell; the default hides cells whose text does not
  // contain the filter (ignoring ASCII case).
  virtual bool IsCellFilteredOut(int32_t row, int32_t col, const std::string& filter) const;

  // Geometry: a header row, then rows of RowHeight() pixels (times the
  // row's lines); columns by their widths from x = 0. Heights follow the
  // font unless fixed.
  int32_t HeaderHeight() const { return header_ ? RowHeight() : 0; }
  int32_t RowHeight() const { return fixedRow_ > 0 ? fixedRow_ : GetFont().height + 5; }
  int32_t LargeRowHeight() const { return fixedLarge_ > 0 ? fixedLarge_ : 2 * (GetFont().height + 5); }
  // Fixes the heights (0: back to the font's).
  void SetFixedRowHeights(int32_t normal, int32_t large);
  // The column under client x (-1: none) and the display row under client
  // y (-1: the header or below the last row), both counted from the
  // scrolled origin.
  int32_t HitTestColumn(int32_t x) const;
  int32_t HitTestRow(int32_t y) const;
  // The last cell a click or key selected (row id, column); -1 row: none.
  std::pair<int32_t, int32_t> LastSelected() const { return {lastRow_, lastCol_}; }
  // The zoom (scale) and its range.
  void SetZoomRange(double low, double high);
  bool SetZoom(double scale);
  double Zoom() const { return zoom_; }
  // The scroll offsets in pixels, set by VScroll and HScroll input.
  int32_t ScrollX() const { return scrollX_; }
  int32_t ScrollY() const { return scrollY_; }

  // Mouse and keys: a click makes the cell current (Shift widens the
  // selection range from the current cell); moving with the button held
  // (a drag) stretches the press's range to the cell under the pointer,
  // the current cell staying where the press was; a double click on a
  // check cell toggles it; arrows move the current cell; F2 edits.
  bool OnInput(const InputEvent& event) override;

 protected:
  // Whether the cell's in-place edit may start (read-only cells and grids,
  // group rows and check cells: no).
  virtual bool CanEditCell(int32_t row, int32_t col) const;
  // Starts the edit a typed character asks for (the plain BeginEdit).
  virtual bool BeginTypedEdit(int32_t row, int32_t col) { return BeginEdit(row, col); }

 public:

  // Sorts the rows of every level by a column (stable).
  void Sort(int32_t col, bool ascending);

  // Text of a range: cells separated by `separator`, lines ended by CR LF,
  // the column titles first when asked. A merged range's text stands in
  // its top-left cell.
  std::string ExportText(const GridRange& range, bool titles, const std::string& separator = "\t") const;

  std::function<void(int32_t newRow, int32_t oldRow)> onChangeSelection;
  std::function<void(int32_t row, int32_t col)> onBeginEdit;
  std::function<void(int32_t row, int32_t col)> onEndEdit;
  std::function<void(int32_t row, int32_t col)> onCellChanged;

 private:
  struct Row {
    int32_t parent = 0;
    bool group = false;
    bool expanded = true;
    int32_t lines = 1;
    std::vector<GridCell> cells;
    std::vector<int32_t> children;
  };
  // A typed character (Char input): starts or feeds an in-place edit.
  bool TypeCharacter(const InputEvent& e);
  void PublishCell(int32_t row, int32_t col);
  // Moves the "cells" version (at the end of a fill bracket).
  void PublishCellsVersion();
  // Moves the "rows" version (at the end of a fill bracket); `reshape`
  // false when the kept shown rows are already up to date.
  void PublishRows(bool reshape = true);
  bool ShowsLast(int32_t id) const;
  bool FilteredOut(int32_t id) const;
  // The shown rows, kept until the next structural change.
  const std::vector<int32_t>& ShownRows() const;
  const GridRange* MergedNear(const GridRange& r) const;
  void ClearMerged();
  std::vector<std::pair<std::string, int32_t>> columns_;
  std::vector<Align> aligns_;
  bool header_ = true;
  int32_t rowHeader_ = 0;
  bool headerSort_ = false;
  int32_t sortCol_ = -1;
  bool sortAscending_ = true;
  // A drag from a press: the pressed cell (display row, column) while the
  // left button is held; row -1 when none.
  int32_t dragRow_ = -1, dragCol_ = -1;
  int64_t selectionVersion_ = 0;
  // Rows by id. Ids only grow, and every id since the last DeleteAll has a
  // slot (a deleted row's is empty), so a row is found by its offset: no
  // allocation or search per row in a fill of a hundred thousand.
  Row* FindRow(int32_t id) {
    const int64_t at = static_cast<int64_t>(id) - rowBase_;
    return at >= 0 && at < static_cast<int64_t>(rowSlots_.size()) && rowLive_[at] ? &rowSlots_[at] : nullptr;
  }
  const Row* FindRow(int32_t id) const { return const_cast<Grid*>(this)->FindRow(id); }
  Row& RowAt(int32_t id) { return *FindRow(id); }
  const Row& RowAt(int32_t id) const { return *FindRow(id); }
  std::vector<Row> rowSlots_;
  std::vector<uint8_t> rowLive_;
  // The cell lists of rows removed by DeleteAll inside a fill bracket, for
  // the rows the same bracket adds: a refill of a hundred thousand rows
  // then asks the allocator for no row storage. Freed when the bracket
  // ends.
  std::vector<std::vector<GridCell>> spareCells_;
  int32_t rowBase_ = 1;
  int32_t rowCount_ = 0;
  std::vector<int32_t> roots_;
  std::map<int32_t, std::string> filters_;
  std::vector<GridRange> merged_, ranges_;
  std::multimap<int32_t, size_t> mergedByTop_;
  int32_t mergedSpan_ = 0;
  mutable std::vector<int32_t> shown_;
  mutable bool shownValid_ = false;
  // The place of each shown row by its slot (-1: not shown); empty until a
  // look-up asks, dropped with the shown rows.
  mutable std::vector<int32_t> shownIndex_;
  int32_t updateDepth_ = 0;
  int32_t multiLineRows_ = 0;
  bool rowsStale_ = false;
  bool cellsStale_ = false;
  int64_t cellsVersion_ = 0;
  int64_t rowsVersion_ = 0;
  bool readOnly_ = false;
  bool single_ = false;
  int32_t scrollX_ = 0, scrollY_ = 0;
  int32_t next_ = 1;
  int32_t currentRow_ = 0, currentCol_ = -1;
  int32_t editRow_ = 0, editCol_ = -1;
  bool typingEdits_ = false;
  std::string editText_;  // what was typed into the open edit ("edit.text")
  bool filterBar_ = false;
  int32_t fixedRow_ = 0, fixedLarge_ = 0;
  int32_t lastRow_ = -1, lastCol_ = -1;
  double zoom_ = 1.0, zoomLow_ = 1.0, zoomHigh_ = 1.0;
};

}  // namespace qeLibrary::plat::ui
