// qeReviewGrid: the list of review comments of the review page. Each review
// of the active view's board that passes the view's review filter is a
// header row (flag, reviewer, time) with its comment on a row below it and
// its replies nested under it. Choosing an entry makes its review the
// view's current review, restores the display settings stored with it and
// zooms to it; the reviewer and the comment are edited in place; a click on
// the flag cycles it; entries expand and collapse, step, copy and open a
// context menu.
//
// The grid never owns a review. Its hidden column 4 holds the review's
// stable object id (never its address): a row is mapped back to its review
// through the entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeString.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "ui/qeCBCGPGridCtrl.h"

namespace qeLibrary {

class qeLibBoard;
class qePCBView;
class qePcbReview;
class qeQReviewDlg;

// What the review page and its grid need of the main frame.
class qeReviewHost {
 public:
  virtual ~qeReviewHost() = default;
  // The active design view (null when none).
  virtual qePCBView* GetReviewView() = 0;
  // The main frame's selection panes follow the board's selection.
  virtual void UpdateSelectionInfo() {}
  // Opens a popup menu at a screen point; answers the command chosen (0:
  // none). The default tracks it through the kit.
  virtual int32_t TrackMenu(plat::ui::Menu& menu, int32_t x, int32_t y, plat::ui::Widget* owner);
};

// The flag cell: an image cell of the flag state, not editable.
class CFlagItem {
 public:
  // Images of the grid's strip: 0 follow up, 1 no flag, 2 a reply, 3
  // complete.
  static constexpr int32_t kImageFollowUp = 0, kImageNoFlag = 1, kImageReply = 2, kImageComplete = 3;
  static int32_t ImageOf(int32_t state);
  static plat::ui::GridCell Make(int32_t state);
};

// One shown review or reply: its header row and its comment row (kit row
// ids; 0 when missing).
struct qeGridRow {
  qePcbReview* review = nullptr;
  int32_t header = 0;
  int32_t comment = 0;
  bool Complete() const { return review != nullptr && header != 0 && comment != 0; }
};

class qeReviewGrid : public qeCBCGPGridCtrl {
 public:
  enum { COL_DUMMY = 0, COL_ICON = 1, COL_NAME = 2, COL_TIME = 3, COL_ID = 4 };
  // The comment placeholder and its colour.
  static constexpr const char* kEmptyComment = "Comment..";
  static constexpr uint32_t kPlaceholderColour = 0x7F7F7F;
  // Context menu commands.
  static constexpr int32_t ID_CANCEL = 32933, ID_COPY = 33046, ID_FOLLOW_UP = 32922, ID_COMPLETE = 32923,
                           ID_CLEAR_FLAG = 32924, ID_REPLY = 32925, ID_DELETE = 32926, ID_EXPAND_ALL = 32928,
                           ID_EXPAND_SELECTED = 32929, ID_COLLAPSE_ALL = 32931, ID_COLLAPSE_SELECTED = 32932;

  qeReviewGrid(plat::ui::Widget* parent, int32_t id);
  ~qeReviewGrid() override;

  void SetHost(qeReviewHost* host) { m_host = host; }
  void SetPage(qeQReviewDlg* page) { m_page = page; }
  // The columns, the callbacks and the flag pictures.
  void OnCreate();

  // Without rebuild every entry's cells are rewritten from its review; with
  // rebuild all rows are made anew. Nothing without a board.
  void Fill(qeLibBoard* board, bool rebuild);
  // Empties the grid and forgets the entries.
  void Clear();
  // The entry's rows for a review (or reply) under an optional parent
  // entry; null when the parent has no header row.
  qeGridRow* AddEntry(qePcbReview* review, qeGridRow* parent);
  void RefreshEntry(qeGridRow& entry);

  // Chooses an entry (null clears the choice), zooming to it with `zoom`.
  void SelectEntry(qeGridRow* entry, bool zoom);
  void ClearChoice();
  void SelectNext();
  void SelectPrevious();
  // The current review touched: time stamp, the view's settings stored with
  // it, the page refreshed, the Time cell renewed.
  void TouchCurrent();
  // Flag cycling by a click (2 -> 0 -> 1 -> 2; replies never change), and a
  // state set from the menu.
  void ClickFlag();
  void SetFlagState(int32_t state);
  void ExpandEntry(qeGridRow& entry, bool expanded);
  void ExpandAll();
  void CollapseAll();
  // "%s: %s\n%s" of the current review onto the clipboard.
  void CopyCurrent();
  std::string CurrentText() const;
  // The context menu as it opens now, and running one of its commands.
  plat::ui::Menu BuildContextMenu() const;
  void RunMenuCommand(int32_t id);
  void ShowContextMenu(int32_t x, int32_t y);

  // In-place edits: the text an editor starts with, and the end of an edit
  // with the typed text (null: cancelled).
  std::string EditStartText(int32_t row, int32_t col) const;
  bool BeginCellEdit(int32_t row, int32_t col);
  void EndCellEdit(int32_t row, int32_t col, const std::string* typed);
  // Keys of the comment editor: Enter with Shift or Alt breaks the line;
  // Enter, Esc and F4 end the edit. True when the key ends the edit.
  static bool CommentEditorEnds(int32_t key, uint32_t modifiers);

  // A comment's row height in lines: lines at LF plus each line's pixel
  // width / 275, at least 2, less a sixth of it.
  int32_t CommentLineCount(const qeString& comment) const;
  static int32_t CommentLineCount(const std::vector<int32_t>& lineWidths);

  // Mouse and keys as the grid hears them.
  void OnRowClicked(int32_t row, int32_t col, bool onExpandButton);
  bool OnKey(int32_t key, uint32_t modifiers);
  bool OnInput(const plat::ui::InputEvent& event) override;

  const std::vector<std::unique_ptr<qeGridRow>>& Entries() const { return m_entries; }
  qeGridRow* CurrentEntry() const { return m_current; }
  qeGridRow* EntryOfRow(int32_t row) const;
  qeGridRow* EntryOf(const qePcbReview* review) const;
  qePCBView* View() const;

 protected:
  void OnChangeSelection(int32_t newRow, int32_t oldRow) override;
  void OnEndInplaceEdit(int32_t row, int32_t col) override;
  // Typing on an entry's comment or reviewer name edits it.
  bool CanEditCell(int32_t row, int32_t col) const override;
  bool BeginTypedEdit(int32_t row, int32_t col) override { return BeginCellEdit(row, col); }

 private:
  plat::ui::GridCell CommentCell(const qePcbReview& review) const;
  // The column of a cell of the comment row, merged across Icon, Name and
  // Time, is the comment's (Icon).
  int32_t EditColumn(int32_t row, int32_t col) const;
  void XMergeCommentRows();
  void XSetCommentRow(qeGridRow& entry);
  qeReviewHost* m_host = nullptr;
  qeQReviewDlg* m_page = nullptr;
  std::vector<std::unique_ptr<qeGridRow>> m_entries;
  qeGridRow* m_current = nullptr;
  // The entry that was current when the mouse was pressed.
  qeGridRow* m_pressCurrent = nullptr;
  bool m_filling = false;
  int32_t m_editRow = 0, m_editCol = -1;
};

}  // namespace qeLibrary
