/*
 * Shows a board's reviews and their replies as pairs of grid rows and keeps the grid's choice in
 * step with the view's current review. Fill walks the board through the view's filter and makes
 * one entry per accepted review; m_entries owns these entries, while m_current and m_pressCurrent
 * only point into it. Input reaches OnInput first, which passes it to the key, click, menu or edit
 * handlers. Changes go into the review itself, are stamped by TouchCurrent and are then shown
 * again from the review. While m_filling is set, selection changes made by the code are ignored.
 */
#include "ui/qeReviewGrid.h"

#include <algorithm>
#include <cstdio>

#include "foundation/qeClipboard.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"
#include "render/qeDisplayDB.h"
#include "ui/qeReviewPage.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

using plat::ui::GridCell;
using plat::ui::InputEvent;

namespace {

// A null text becomes an empty string, because std::string must not be built from a null pointer.
std::string Str(const qeString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

// The type code is tested before the cast, so an owner that is not a review, such as the board,
// gives null.
qePcbReview* OwnerReview(const qePcbReview* reply) {
  qeObject* owner = reply != nullptr ? reply->GetOwner() : nullptr;
  return owner != nullptr && owner->GetTypeCode() == QE_TYPE_PCBREVIEW ? static_cast<qePcbReview*>(owner) : nullptr;
}

bool IsReply(const qePcbReview* review) { return review->flagState == qeGfxReview::FLAG_REPLY; }

// A comment row's width in pixels per line of the count.
constexpr int32_t kLineWidthPixels = 275;
constexpr int32_t kKeyF4Code = 0x73;

}  // namespace

int32_t qeReviewHost::TrackMenu(plat::ui::Menu& menu, int32_t x, int32_t y, plat::ui::Widget* owner) {
  return plat::ui::TrackPopupPlain(menu, x, y, owner);
}

// ------------------------------------------------------------------ flag cell

int32_t CFlagItem::ImageOf(int32_t state) {
  // States outside the three named ones, a reply's among them, get the reply picture.
  switch (state) {
    case qeGfxReview::FLAG_FOLLOW_UP: return kImageFollowUp;
    case qeGfxReview::FLAG_COMPLETE: return kImageComplete;
    case qeGfxReview::FLAG_CLEARED: return kImageNoFlag;
    default: return kImageReply;
  }
}

GridCell CFlagItem::Make(int32_t state) {
  GridCell cell = GridCell::Integer(state);
  cell.image = ImageOf(state);
  cell.readOnly = true;
  return cell;
}

// ------------------------------------------------------------------ the grid

qeReviewGrid::qeReviewGrid(plat::ui::Widget* parent, int32_t id) : qeCBCGPGridCtrl(parent, id) {}

qeReviewGrid::~qeReviewGrid() = default;

void qeReviewGrid::OnCreate() {
  // The columns are added once, in the order of the COL_ values, which serve as their indexes. The
  // first and the last have no width; the last carries the review's id.
  if (ColumnCount() == 0) {
    AddColumn("Dummy", 0);
    AddColumn("Icon", 20);
    AddColumn("Name", 127);
    AddColumn("Time", 150);  // a whole date and time in the desktop font
    AddColumn("Review ID", 0);
  }
  SetSingleSelection(true);
  // A character typed on the chosen entry goes into its comment (or the
  // reviewer's name on the header row), never on to the view's key-in.
  SetTypingEdits(true);
  SetImageStrip("flags", 16);
  // The grid's own Esc handling would run the frame's cancel: the grid
  // answers its keys itself.
  m_bHandleKeys = false;
}

// Null without a host or without an active view, so callers test it before each use.
qePCBView* qeReviewGrid::View() const { return m_host != nullptr ? m_host->GetReviewView() : nullptr; }

void qeReviewGrid::Clear() {
  // Both pointers refer to objects owned by m_entries, so they are reset before the entries are
  // freed. Any qeGridRow pointer held from before this call is invalid afterwards.
  m_current = nullptr;
  m_pressCurrent = nullptr;
  m_entries.clear();
  UnmergeAll();
  DeleteAll();
}

// Each width adds the extra lines it wraps to. Ten lines, one of them 600 pixels wide, give 10 +
// 600 / 275 = 12, less 12 / 6 = 2, so 10. Integer division takes nothing off counts below 6, so
// the result is never under 2.
int32_t qeReviewGrid::CommentLineCount(const std::vector<int32_t>& lineWidths) {
  int32_t count = static_cast<int32_t>(lineWidths.size());
  for (int32_t width : lineWidths) count += std::max(0, width) / kLineWidthPixels;
  count = std::max(count, 2);
  return count - count / 6;
}

// Splits at LF and drops a CR before it, so both line endings count alike. Empty text still yields
// one line of width 0, and a closing LF adds an empty last line.
int32_t qeReviewGrid::CommentLineCount(const qeString& comment) const {
  const std::string text = Str(comment);
  std::vector<int32_t> widths;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    widths.push_back(line.empty() ? 0 : plat::ui::MeasureTextWidth(GetFont().face, GetFont().height, line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return CommentLineCount(widths);
}

// The placeholder exists only in the cell and is never written to the review, so code that needs
// the real comment must ask the review, not the cell.
GridCell qeReviewGrid::CommentCell(const qePcbReview& review) const {
  const std::string comment = Str(review.GetComment());
  GridCell cell = GridCell::Text(comment.empty() ? kEmptyComment : comment);
  if (comment.empty()) cell.textColour = kPlaceholderColour;
  return cell;
}

// Text and row height are set together so that they cannot drift apart. The height comes from the
// review's own comment; an empty one gets the minimum of two lines.
void qeReviewGrid::XSetCommentRow(qeGridRow& entry) {
  SetCell(entry.comment, COL_ICON, CommentCell(*entry.review));
  SetRowLines(entry.comment, CommentLineCount(entry.review->GetComment()));
}

// Makes the header row first and the comment row as its child; a reply's header goes under its
// parent's header in the same way. A null review is refused, so the entries in m_entries have a
// review that was not null when added.
qeGridRow* qeReviewGrid::AddEntry(qePcbReview* review, qeGridRow* parent) {
  if (review == nullptr) return nullptr;
  if (parent != nullptr && parent->header == 0) return nullptr;
  const int32_t header = AddRow(parent != nullptr ? parent->header : 0);
  if (header == 0) return nullptr;
  const GridCell id = GridCell::Integer(review->GetObjectId());
  GridCell none = GridCell::Text("");
  none.readOnly = true;
  SetCell(header, COL_DUMMY, none);
  SetCell(header, COL_ICON, CFlagItem::Make(review->flagState));
  SetCell(header, COL_NAME, GridCell::Text(Str(review->GetReviewer())));
  GridCell time = GridCell::Text(Str(review->GetTimeStamp()));
  time.readOnly = true;
  SetCell(header, COL_TIME, time);
  GridCell hiddenId = id;
  hiddenId.readOnly = true;
  SetCell(header, COL_ID, hiddenId);
  const int32_t comment = AddRow(header);
  SetCell(comment, COL_DUMMY, none);
  SetCell(comment, COL_NAME, none);
  SetCell(comment, COL_TIME, none);
  // Both rows carry the id, since EntryOfRow checks it for whichever row it is given.
  SetCell(comment, COL_ID, hiddenId);
  auto entry = std::make_unique<qeGridRow>();
  entry->review = review;
  entry->header = header;
  entry->comment = comment;
  XSetCommentRow(*entry);
  // The open or closed state lives in the review, so it survives a rebuild that throws the rows
  // away.
  Expand(header, review->expanded != 0);
  m_entries.push_back(std::move(entry));
  // The entry is a separate heap object, so this pointer stays valid while the vector grows, until
  // Clear. Fill relies on that when it adds replies under their parent.
  return m_entries.back().get();
}

// Rewrites the cells in place and leaves the row ids, the id cells and the expanded state alone,
// so entry pointers and the choice stay valid.
void qeReviewGrid::RefreshEntry(qeGridRow& entry) {
  if (!entry.Complete()) return;
  const qePcbReview& review = *entry.review;
  SetCell(entry.header, COL_ICON, CFlagItem::Make(review.flagState));
  GridCell name = GridCell::Text(Str(review.GetReviewer()));
  SetCell(entry.header, COL_NAME, name);
  GridCell time = GridCell::Text(Str(review.GetTimeStamp()));
  time.readOnly = true;
  SetCell(entry.header, COL_TIME, time);
  XSetCommentRow(entry);
}

void qeReviewGrid::XMergeCommentRows() {
  // Merges name display rows: they are made again whenever rows show or
  // hide.
  UnmergeAll();
  for (const auto& entry : m_entries) {
    // A comment row hidden under a collapsed header has a negative display index and gets no merge
    // until it shows again.
    const int32_t at = DisplayIndex(entry->comment);
    if (at >= 0) Merge(COL_ICON, at, COL_TIME, at);
  }
}

void qeReviewGrid::Fill(qeLibBoard* board, bool rebuild) {
  qePCBView* view = View();
  if (view == nullptr || board == nullptr) return;
  // Deleting and adding rows can move the grid's selection. The flag makes OnChangeSelection
  // ignore that, so that filling neither chooses nor zooms to anything.
  m_filling = true;
  BeginUpdate();
  if (!rebuild) {
    for (auto& entry : m_entries) RefreshEntry(*entry);
  } else {
    // From here on the old entries are gone; the choice is found again at the end through
    // view->m_currentReview, which Clear leaves untouched.
    Clear();
    const qeReviewFilter& filter = view->m_reviewFilter;
    const qeContainerVector<qeCadPcb*>& children = board->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBREVIEW) continue;
      auto* review = static_cast<qePcbReview*>(child);
      // A refused review leaves entry null, and AddEntry then places its accepted replies at the
      // top level.
      qeGridRow* entry = filter.Accept(review) ? AddEntry(review, nullptr) : nullptr;
      const qeContainerVector<qePcbReview*>& replies = review->GetReplies();
      for (int32_t r = 0; r < replies.GetCount(); ++r) {
        qePcbReview* reply = replies.GetAt(r);
        // A reply that passes while its review does not stands on its own.
        if (reply != nullptr && filter.Accept(reply)) AddEntry(reply, entry);
      }
    }
  }
  EndUpdate();
  // Merges need the final display positions, so they come after the update has ended.
  XMergeCommentRows();
  m_filling = false;
  if (rebuild) {
    // The choice is restored without zooming, so a rebuild does not move the view. If the filter
    // now leaves that review out, no entry is current.
    if (qeGridRow* current = EntryOf(view->m_currentReview)) SelectEntry(current, false);
  }
  Invalidate();
}

// Accepts either row of an entry. The row id and the object id must both match; row 0, which
// stands for no row, gives null.
qeGridRow* qeReviewGrid::EntryOfRow(int32_t row) const {
  if (row == 0) return nullptr;
  // The hidden id column names the review; the entries find it.
  const GridCell* id = Cell(row, COL_ID);
  if (id == nullptr) return nullptr;
  for (const auto& entry : m_entries)
    if ((entry->header == row || entry->comment == row) && entry->review != nullptr &&
        static_cast<int64_t>(entry->review->GetObjectId()) == id->integer)
      return entry.get();
  return nullptr;
}

// Finds nothing for a review the filter left out, so callers must expect null.
qeGridRow* qeReviewGrid::EntryOf(const qePcbReview* review) const {
  if (review == nullptr) return nullptr;
  for (const auto& entry : m_entries)
    if (entry->review == review) return entry.get();
  return nullptr;
}

// ------------------------------------------------------------------ choosing

void qeReviewGrid::SelectEntry(qeGridRow* entry, bool zoom) {
  // Without a board the call does nothing, not even clear the choice.
  qePCBView* view = View();
  qeLibBoard* board = view != nullptr ? view->GetBoardPtr() : nullptr;
  if (board == nullptr) return;
  if (entry == nullptr) {
    ClearChoice();
    return;
  }
  if (!entry->Complete()) return;
  m_current = entry;
  // SetCurrent can report back through OnChangeSelection, which would choose again with zooming
  // on. The former value is put back instead of false, so a caller that had set the flag keeps it.
  const bool wasFilling = m_filling;
  m_filling = true;
  // The comment row is preferred when it is showing. Otherwise the header is taken, unless one of
  // the entry's two rows is current already.
  if (CurrentRow() != entry->comment && Expanded(entry->header) && DisplayIndex(entry->comment) >= 0)
    SetCurrent(entry->comment, COL_ICON);
  else if (CurrentRow() != entry->header && CurrentRow() != entry->comment)
    SetCurrent(entry->header, COL_NAME);
  m_filling = wasFilling;
  board->GetSelectionManager().ClearSelection();
  view->m_currentReview = entry->review;
  if (zoom) {
    // A reply is shown by the bounding box and stored display of the review that owns it.
    const qePcbReview* target = IsReply(entry->review) && OwnerReview(entry->review) != nullptr
                                    ? OwnerReview(entry->review)
                                    : entry->review;
    const qeRect box = target->GetBoundBox();
    if (box.GetArea() > 0) {
      // A fifth of the size is added on each side: a box 10 wide gets 2 left and right and is
      // shown 14 wide.
      const double dx = box.GetWidth() * 0.2, dy = box.GetHeight() * 0.2;
      // The stored display replaces the view's own before the zoom. Without a stored one, neither
      // the display nor the zoom changes.
      if (qeDisplayDB* stored = view->FindReviewDisplay(target->GetReviewId())) {
        view->m_displayDB.CopyFrom(stored);
        if (view->GetFrame() != nullptr) view->GetFrame()->UpdateDisplayPanes(-1);
        view->ZoomToRect(box.GetMinX() - dx, box.GetMinY() - dy, box.GetMaxX() + dx, box.GetMaxY() + dy);
      }
    }
  }
  view->Redraw();
}

// Drops the choice in the grid and in the view. A display or zoom that SelectEntry applied earlier
// stays as it is.
void qeReviewGrid::ClearChoice() {
  const bool wasFilling = m_filling;
  m_filling = true;
  ClearSelection();
  m_filling = wasFilling;
  m_current = nullptr;
  if (qePCBView* view = View()) {
    view->m_currentReview = nullptr;
    view->Redraw();
  }
}

// Steps through m_entries, where accepted replies follow their review, including entries hidden
// under a collapsed header. After the last comes the first: with three entries, index 2 leads to
// (2 + 1) % 3 = 0.
void qeReviewGrid::SelectNext() {
  if (m_entries.size() < 2 || m_current == nullptr) return;
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].get() == m_current) {
      SelectEntry(m_entries[(i + 1) % m_entries.size()].get(), true);
      return;
    }
}

void qeReviewGrid::SelectPrevious() {
  if (m_entries.size() < 2 || m_current == nullptr) return;
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].get() == m_current) {
      // The size is added before 1 is taken off, which keeps the unsigned index from wrapping
      // below zero: with three entries, index 0 leads to (0 + 3 - 1) % 3 = 2.
      SelectEntry(m_entries[(i + m_entries.size() - 1) % m_entries.size()].get(), true);
      return;
    }
}

void qeReviewGrid::OnChangeSelection(int32_t newRow, int32_t oldRow) {
  qeCBCGPGridCtrl::OnChangeSelection(newRow, oldRow);
  if (m_filling) return;
  qeGridRow* entry = EntryOfRow(newRow);
  // Moving between the header and comment rows of the current entry is no new choice, so the view
  // is not zoomed again.
  if (entry != nullptr && entry != m_current) SelectEntry(entry, true);
}

// ------------------------------------------------------------------ changes

void qeReviewGrid::TouchCurrent() {
  if (m_current == nullptr || m_current->review == nullptr) return;
  qePCBView* view = View();
  // Storing, never restoring: the review takes the view's present look.
  if (view != nullptr) {
    view->StoreReviewSettings(m_current->review);
  } else {
    m_current->review->SetTimeStamp();
  }
  // A rebuild while the settings are stored would reset m_current, so it is tested again before
  // its rows are used.
  if (m_current != nullptr && m_current->Complete()) {
    GridCell time = GridCell::Text(Str(m_current->review->GetTimeStamp()));
    time.readOnly = true;
    SetCell(m_current->header, COL_TIME, time);
  }
}

void qeReviewGrid::ClickFlag() {
  if (m_current == nullptr || m_current->review == nullptr) return;
  qePcbReview* review = m_current->review;
  switch (review->flagState) {
    case qeGfxReview::FLAG_CLEARED: review->flagState = qeGfxReview::FLAG_FOLLOW_UP; break;
    case qeGfxReview::FLAG_FOLLOW_UP: review->flagState = qeGfxReview::FLAG_COMPLETE; break;
    case qeGfxReview::FLAG_COMPLETE: review->flagState = qeGfxReview::FLAG_CLEARED; break;
    default: return;  // a reply carries no flag of its own
  }
  // The stamp must come before the rebuild below, which frees the entry m_current points to.
  TouchCurrent();
  qePCBView* view = View();
  // A full rebuild puts each review through the filter again with its new flag. Callers must not
  // use an entry pointer obtained before this.
  if (view != nullptr) Fill(view->GetBoardPtr(), true);
}

// Unlike ClickFlag this calls no Fill itself: it rewrites the flag cell and stamps the review.
// Replies are left alone because their flag state is what marks them as replies.
void qeReviewGrid::SetFlagState(int32_t state) {
  if (m_current == nullptr || !m_current->Complete() || IsReply(m_current->review)) return;
  m_current->review->flagState = state;
  SetCell(m_current->header, COL_ICON, CFlagItem::Make(state));
  TouchCurrent();
}

// Opening an entry also opens the rows of its listed replies, so their comments show at once. That
// is done in the grid only: the replies' own expanded values are not changed. The merges follow
// last, because the display rows have moved.
void qeReviewGrid::ExpandEntry(qeGridRow& entry, bool expanded) {
  if (entry.header == 0 || entry.review == nullptr) return;
  Expand(entry.header, expanded);
  entry.review->expanded = expanded ? 1 : 0;
  if (expanded) {
    const qeContainerVector<qePcbReview*>& replies = entry.review->GetReplies();
    for (int32_t r = 0; r < replies.GetCount(); ++r)
      if (qeGridRow* reply = EntryOf(replies.GetAt(r)); reply != nullptr && reply->header != 0)
        Expand(reply->header, true);
  }
  XMergeCommentRows();
}

// The state is also written to each review, so a later rebuild opens the same rows. Bracketing the
// loop in one update leaves the merges to be made once, at the end.
void qeReviewGrid::ExpandAll() {
  BeginUpdate();
  for (auto& entry : m_entries) {
    Expand(entry->header, true);
    entry->review->expanded = 1;
  }
  EndUpdate();
  XMergeCommentRows();
}

void qeReviewGrid::CollapseAll() {
  BeginUpdate();
  for (auto& entry : m_entries) {
    Expand(entry->header, false);
    entry->review->expanded = 0;
  }
  EndUpdate();
  XMergeCommentRows();
}

// Empty fields are replaced as on screen: with neither name nor comment the text is "Reviewer: ",
// the time, a line break and "Comment..".
std::string qeReviewGrid::CurrentText() const {
  if (m_current == nullptr || m_current->review == nullptr) return {};
  const qePcbReview& review = *m_current->review;
  std::string reviewer = Str(review.GetReviewer());
  std::string comment = Str(review.GetComment());
  if (reviewer.empty()) reviewer = "Reviewer";
  if (comment.empty()) comment = kEmptyComment;
  return reviewer + ": " + Str(review.GetTimeStamp()) + "\n" + comment;
}

void qeReviewGrid::CopyCurrent() {
  if (m_current == nullptr) return;
  const std::string text = CurrentText();
  CopyTextToClipboard(text.c_str());
}

// ------------------------------------------------------------------ menu

plat::ui::Menu qeReviewGrid::BuildContextMenu() const {
  const bool current = m_current != nullptr;
  const bool review = current && m_current->review != nullptr && !IsReply(m_current->review);
  // With -1 none of the three flag commands is checked; that is the case for a reply or when
  // nothing is chosen.
  const int32_t state = review ? m_current->review->flagState : -1;
  plat::ui::Menu menu;
  auto add = [&menu](int32_t id, const char* text, bool enabled, bool checked = false) {
    menu.Append(id, text);
    plat::ui::MenuItem* item = menu.Find(id);
    item->enabled = enabled;
    item->checked = checked ? 1 : 0;
  };
  add(ID_CANCEL, "Cancel", current);
  add(ID_COPY, "Copy", current);
  menu.AppendSeparator();
  add(ID_FOLLOW_UP, "Follow Up", review, state == qeGfxReview::FLAG_FOLLOW_UP);
  add(ID_COMPLETE, "Mark Complete", review, state == qeGfxReview::FLAG_COMPLETE);
  add(ID_CLEAR_FLAG, "Clear Flag", review, state == qeGfxReview::FLAG_CLEARED);
  menu.AppendSeparator();
  add(ID_REPLY, "Reply To Review", current);
  add(ID_DELETE, "Delete Review", current);
  menu.AppendSeparator();
  plat::ui::Menu expand, collapse;
  expand.Append(ID_EXPAND_ALL, "All");
  expand.Append(ID_EXPAND_SELECTED, "Selected");
  expand.Find(ID_EXPAND_SELECTED)->enabled = current;
  collapse.Append(ID_COLLAPSE_ALL, "All");
  collapse.Append(ID_COLLAPSE_SELECTED, "Selected");
  collapse.Find(ID_COLLAPSE_SELECTED)->enabled = current;
  menu.AppendPopup("Expand", expand);
  menu.AppendPopup("Collapse", collapse);
  return menu;
}

// Commands that need a current entry test for it again here or in the method they call, since an
// id can be passed in without the menu that would have greyed it. Closing the menu without a
// choice clears the current entry, just as Cancel does.
void qeReviewGrid::RunMenuCommand(int32_t id) {
  switch (id) {
    case 0:  // closed without a choice
    case ID_CANCEL: ClearChoice(); break;
    case ID_COPY: CopyCurrent(); break;
    case ID_FOLLOW_UP: SetFlagState(qeGfxReview::FLAG_FOLLOW_UP); break;
    case ID_COMPLETE: SetFlagState(qeGfxReview::FLAG_COMPLETE); break;
    case ID_CLEAR_FLAG: SetFlagState(qeGfxReview::FLAG_CLEARED); break;
    case ID_REPLY:
      if (m_page != nullptr && m_current != nullptr) m_page->OnReply();
      break;
    case ID_DELETE:
      if (m_page != nullptr && m_current != nullptr) m_page->OnDelete();
      break;
    case ID_EXPAND_ALL: ExpandAll(); break;
    case ID_COLLAPSE_ALL: CollapseAll(); break;
    case ID_EXPAND_SELECTED:
    case ID_COLLAPSE_SELECTED:
      if (m_current != nullptr) ExpandEntry(*m_current, id == ID_EXPAND_SELECTED);
      break;
    default: break;
  }
}

// The point is relative to the grid and is moved to the screen: with the grid's left edge at 300,
// an x of 40 becomes 340. The command acts on the current entry, not on the row under the pointer.
void qeReviewGrid::ShowContextMenu(int32_t x, int32_t y) {
  plat::ui::Menu menu = BuildContextMenu();
  const plat::WindowRect screen = ScreenRect();
  const int32_t chosen = m_host != nullptr ? m_host->TrackMenu(menu, screen.left + x, screen.top + y, this)
                                           : plat::ui::TrackPopupPlain(menu, screen.left + x, screen.top + y, this);
  RunMenuCommand(chosen);
}

// ------------------------------------------------------------------ editing

std::string qeReviewGrid::EditStartText(int32_t row, int32_t col) const {
  // A comment is taken from its review, since its cell may be showing the placeholder.
  qeGridRow* entry = EntryOfRow(row);
  if (entry != nullptr && row == entry->comment && col == COL_ICON) return Str(entry->review->GetComment());
  const GridCell* cell = Cell(row, col);
  return cell != nullptr ? cell->Display() : std::string();
}

// On a comment row columns 1 to 3 all answer 1; any other cell keeps its own column.
int32_t qeReviewGrid::EditColumn(int32_t row, int32_t col) const {
  const qeGridRow* entry = EntryOfRow(row);
  return entry != nullptr && row == entry->comment && col >= COL_ICON && col <= COL_TIME ? COL_ICON : col;
}

// Only the comment and the reviewer's name can be edited, and the base class may still refuse
// them.
bool qeReviewGrid::CanEditCell(int32_t row, int32_t col) const {
  const qeGridRow* entry = EntryOfRow(row);
  if (entry == nullptr) return false;
  col = EditColumn(row, col);
  const bool comment = row == entry->comment && col == COL_ICON;
  const bool name = row == entry->header && col == COL_NAME;
  return (comment || name) && qeCBCGPGridCtrl::CanEditCell(row, col);
}

bool qeReviewGrid::BeginCellEdit(int32_t row, int32_t col) {
  qeGridRow* entry = EntryOfRow(row);
  if (entry == nullptr) return false;
  col = EditColumn(row, col);
  const bool comment = row == entry->comment && col == COL_ICON;
  const bool name = row == entry->header && col == COL_NAME;
  if (!comment && !name) return false;
  if (comment) {
    // The editor starts from the comment itself, never from the placeholder.
    GridCell cell = GridCell::Text(Str(entry->review->GetComment()));
    // The fresh cell also drops the placeholder's grey, so typed text gets the normal colour.
    // OnEndInplaceEdit brings the placeholder back if the comment stays empty.
    SetCell(row, col, cell);
  }
  // OnInput reads the column to tell a comment editor, where Enter can break a line, from a name
  // editor. OnEndInplaceEdit resets both values.
  m_editRow = row;
  m_editCol = col;
  return BeginEdit(row, col);
}

// The edit that is open is the one ended, whatever cell is passed; with none open nothing happens.
void qeReviewGrid::EndCellEdit(int32_t row, int32_t col, const std::string* typed) {
  (void)row;
  (void)col;
  if (!Editing()) return;
  // A value the cell refuses closes the editor without it.
  if (!EndEdit(typed) && Editing()) EndEdit(nullptr);
}

// Only Shift and Alt keep Enter from ending the edit, so Ctrl+Enter ends it too.
bool qeReviewGrid::CommentEditorEnds(int32_t key, uint32_t modifiers) {
  if (key == plat::ui::kKeyReturn) return (modifiers & (plat::ui::kModShift | plat::ui::kModAlt)) == 0;
  return key == plat::ui::kKeyEscape || key == kKeyF4Code;
}

// Takes the finished text from the cell into the review. Only a text that differs from the
// review's counts as a change, so an edit that alters nothing leaves the time stamp alone.
void qeReviewGrid::OnEndInplaceEdit(int32_t row, int32_t col) {
  qeCBCGPGridCtrl::OnEndInplaceEdit(row, col);
  m_editRow = 0;
  m_editCol = -1;
  qeGridRow* entry = EntryOfRow(row);
  if (entry == nullptr || entry->review == nullptr) return;
  if (entry != m_current) {
    // Only the current entry takes edits; the cell shows its review again.
    RefreshEntry(*entry);
    return;
  }
  qePcbReview* review = entry->review;
  const GridCell* cell = Cell(row, col);
  const std::string text = cell != nullptr ? cell->text : std::string();
  bool changed = false;
  if (row == entry->header && col == COL_NAME && text != Str(review->GetReviewer())) {
    review->SetReviewer(qeString(text.c_str()));
    changed = true;
  } else if (row == entry->comment && col == COL_ICON && text != Str(review->GetComment())) {
    review->SetComment(qeString(text.c_str()));
    changed = true;
  }
  if (changed) {
    GridCell shown = *cell;
    // Clears any colour carried over from the cell, such as the placeholder's grey.
    shown.textColour = -1;
    SetCell(row, col, shown);
    TouchCurrent();
    // Refilling without a rebuild keeps the entries alive. It also sets the comment row's height
    // for the new text and shows the placeholder if the comment was emptied.
    if (qePCBView* view = View()) Fill(view->GetBoardPtr(), false);
  } else {
    XSetCommentRow(*entry);
  }
}

// ------------------------------------------------------------------ input

void qeReviewGrid::OnRowClicked(int32_t row, int32_t col, bool onExpandButton) {
  // A click below the rows, or one that leaves no row current, clears the choice.
  if (row == 0 || CurrentRow() == 0) {
    ClearChoice();
    return;
  }
  qeGridRow* entry = EntryOfRow(row);
  if (entry == nullptr) return;
  if (col == COL_ICON && row == entry->header) {
    // This works on m_current and may rebuild the rows, so entry must not be used after it.
    ClickFlag();
    return;
  }
  // The click that chose the entry only chooses it.
  if (onExpandButton || row != entry->header || entry != m_current || entry != m_pressCurrent) return;
  const bool collapse = Expanded(entry->header);
  ExpandEntry(*entry, !collapse);
  if (collapse) {
    // SelectEntry may have put the current row on the comment, which is now hidden. It moves to
    // the header under the flag, so this does not count as a new choice.
    const bool wasFilling = m_filling;
    m_filling = true;
    SetCurrent(entry->header, COL_NAME);
    m_filling = wasFilling;
  }
}

// Arrow, Delete and Esc keys count as used even when there is nothing to act on, so they do not go
// on to the base class.
bool qeReviewGrid::OnKey(int32_t key, uint32_t modifiers) {
  if ((modifiers & plat::ui::kModControl) != 0 && (key == 'C' || key == 'c')) {
    CopyCurrent();
    return true;
  }
  switch (key) {
    case plat::ui::kKeyLeft:
    case plat::ui::kKeyUp: SelectPrevious(); return true;
    case plat::ui::kKeyRight:
    case plat::ui::kKeyDown: SelectNext(); return true;
    case plat::ui::kKeyDelete:
      if (m_page != nullptr && m_current != nullptr) m_page->OnDelete();
      return true;
    case plat::ui::kKeyEscape: ClearChoice(); return true;
    default: return false;
  }
}

bool qeReviewGrid::OnInput(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::KeyDown) {
    // While an editor is open its keys go to the base class, so arrows, Delete and Esc serve the
    // text and not the list.
    if (Editing()) {
      if (m_editCol == COL_ICON && event.key == plat::ui::kKeyReturn &&
          (event.modifiers & (plat::ui::kModShift | plat::ui::kModAlt)) != 0)
        return true;  // the editor breaks the line
      return qeCBCGPGridCtrl::OnInput(event);
    }
    if (OnKey(event.key, event.modifiers)) return true;
    return qeCBCGPGridCtrl::OnInput(event);
  }
  const bool left = event.button == InputEvent::Button::Left;
  if (event.kind == InputEvent::Kind::DoubleClick && left) {
    const int32_t at = HitTestRow(event.y), col = HitTestColumn(event.x);
    // A point outside the shown rows gives row 0, which starts no edit.
    const int32_t row = at >= 0 && at < static_cast<int32_t>(DisplayRows().size()) ? DisplayRows()[at] : 0;
    if (row != 0 && BeginCellEdit(row, col)) return true;
    // Elsewhere it is one more click.
    InputEvent click = event;
    // The double click is replayed as a press and a release. Neither is a double click, so the
    // recursion ends after one level.
    click.kind = InputEvent::Kind::ButtonDown;
    OnInput(click);
    click.kind = InputEvent::Kind::ButtonUp;
    return OnInput(click);
  }
  // Presses of other buttons stop here, so they do not change the choice; the menu opens on
  // release.
  if (event.kind == InputEvent::Kind::ButtonDown && !left) return true;
  // Recorded before the base class sees the press, which may change m_current. On release
  // OnRowClicked compares the two, so a header toggles only if its entry was already chosen.
  if (event.kind == InputEvent::Kind::ButtonDown) m_pressCurrent = m_current;
  if (event.kind == InputEvent::Kind::ButtonUp && !left) {
    ShowContextMenu(event.x, event.y);
    return true;
  }
  // The base class goes first, so a selection change has reached OnChangeSelection before
  // OnRowClicked looks at m_current.
  const bool used = qeCBCGPGridCtrl::OnInput(event);
  if (event.kind == InputEvent::Kind::ButtonUp && left) {
    const int32_t at = HitTestRow(event.y);
    const int32_t row = at >= 0 && at < static_cast<int32_t>(DisplayRows().size()) ? DisplayRows()[at] : 0;
    OnRowClicked(row, HitTestColumn(event.x), false);
  }
  return used;
}

}  // namespace qeLibrary
