/*
 * Runs the review page: button clicks, menu choices and typed searches become changes on the
 * active view, most of them followed by a refill of the grid. The view is fetched through the host
 * on each call and may be missing, so the commands test it first. The filter and the current
 * review belong to the view, while the page holds only the grid, the timer window and the pending
 * flag. BuildItems creates the grid and the timer window before OnInitDialog wires them up. Clicks
 * arrive through HandleControl, typing through a one-shot timer, and Esc or Enter in the search
 * box through PreTranslate.
 */
#include "ui/qeReviewPage.h"

#include <algorithm>
#include <string>

#include "model/qeLibBoard.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/controls.h"
#include "platform/window.h"
#include "view/qePCBView.h"
#include "view/qeReviewFilter.h"
#include "view/qeReviewItemProc.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// The item rectangles are left empty here because LayoutControls places the visible controls from
// the real window size.
plat::ui::DialogTemplate PageTemplate() {
  using plat::ui::ItemKind;
  using D = qeQReviewDlg;
  plat::ui::DialogTemplate t;
  t.id = D::IDD;
  t.caption = "Review";
  t.rect = {0, 0, 300, 500};
  t.items.push_back({D::IDC_NEW, ItemKind::Button, "New", {}, 0});
  t.items.push_back({D::IDC_REPLY, ItemKind::Button, "Reply", {}, 0});
  t.items.push_back({D::IDC_DELETE, ItemKind::Button, "Delete", {}, 0});
  t.items.push_back({D::IDC_PREVIOUS, ItemKind::Button, "Previous", {}, 0});
  t.items.push_back({D::IDC_NEXT, ItemKind::Button, "Next", {}, 0});
  t.items.push_back({D::IDC_LINE, ItemKind::Static, "", {}, 0});
  t.items.push_back({D::IDC_SEARCH, ItemKind::Edit, "", {}, 0});
  t.items.push_back({D::IDC_FILTER, ItemKind::Button, "", {}, 0});
  t.items.push_back({D::IDC_VIEW, ItemKind::Button, "", {}, 0});
  // The page never closes on Enter or Esc.
  t.items.push_back({plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemHidden | plat::ui::kItemDisabled});
  t.items.push_back(
      {plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, plat::ui::kItemHidden | plat::ui::kItemDisabled});
  return t;
}

plat::ui::MenuItem* Item(plat::ui::Menu& menu, int32_t id) { return menu.Find(id); }

// An id the menu lacks is ignored. Both states are written, so leaving out the last argument also
// clears an existing check mark.
void Set(plat::ui::Menu& menu, int32_t id, bool enabled, bool checked = false) {
  if (plat::ui::MenuItem* item = Item(menu, id)) {
    item->enabled = enabled;
    item->checked = checked ? 1 : 0;
  }
}

// Every entry (popups and their entries too) disabled.
void DisableAll(std::vector<plat::ui::MenuItem>& items) {
  // The recursion ends at entries whose sub list is empty.
  for (plat::ui::MenuItem& item : items) {
    item.enabled = false;
    DisableAll(item.sub);
  }
}

// The Filter and View menus show the same two texts under different ids, so the caller passes the
// ids in.
plat::ui::Menu ExpandCollapse(int32_t all, int32_t selected) {
  plat::ui::Menu menu;
  menu.Append(all, "All");
  menu.Append(selected, "Selected");
  return menu;
}

}  // namespace

// The window that hears the search timer (dialogs pass no timer messages).
class qeQReviewDlg::TimerWindow : public plat::ui::Widget {
 public:
  // Keeps a reference to the page, so the page must outlive any timer message this window can
  // still receive.
  TimerWindow(plat::ui::Widget* parent, qeQReviewDlg& page) : Widget("ReviewTimer", parent), m_page(page) {}
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    // Every timer message is consumed here, whatever its id; OnTimer sorts out the ones that are
    // not the search timer.
    if (message == plat::kMsgTimer) {
      m_page.OnTimer(static_cast<uint32_t>(wparam));
      return 0;
    }
    return Widget::OnMessage(message, wparam, lparam);
  }

 private:
  qeQReviewDlg& m_page;
};

qeQReviewDlg::qeQReviewDlg(plat::ui::Widget* owner) : Dialog(PageTemplate(), owner) {}

qeQReviewDlg::~qeQReviewDlg() {
  // A timer left running could call back into a destroyed page through the reference the timer
  // window holds. The handle is used only while that window is alive.
  if (m_timer != nullptr && m_timer->Alive()) plat::KillTimer(m_timer->Handle(), TIMER_SEARCH);
}

void qeQReviewDlg::SetHost(qeReviewHost* host) {
  // Works before and after the window is built: without a grid the host is only remembered, and
  // OnInitDialog hands it on later.
  m_host = host;
  if (m_grid != nullptr) m_grid->SetHost(host);
}

void qeQReviewDlg::BuildItems(plat::ui::Widget& window) {
  // The base class creates the template's items first. The grid and the timer window are not in
  // the template, so they are added by hand.
  Dialog::BuildItems(window);
  m_grid = window.Add<qeReviewGrid>(&window, IDC_GRID);
  m_timer = window.Add<TimerWindow>(&window, *this);
}

bool qeQReviewDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Host and page are set before OnCreate, so both are in place when the grid sets itself up.
  m_grid->SetHost(m_host);
  m_grid->SetPage(this);
  m_grid->OnCreate();
  m_grid->SetProp("border", "1");
  m_grid->Show(true);
  static const struct {
    int32_t id, image;
    const char* tip;
  } kButtons[] = {{IDC_NEW, 295, "New"},         {IDC_REPLY, 315, "Reply"}, {IDC_DELETE, 296, "Delete"},
                  {IDC_PREVIOUS, 298, "Previous"}, {IDC_NEXT, 297, "Next"},   {IDC_FILTER, 299, "Filter"},
                  {IDC_VIEW, 300, "View"}};
  for (const auto& b : kButtons)
    if (auto* button = ItemAs<plat::ui::Button>(b.id)) {
      button->SetImage(b.image);
      button->SetProp("tip", b.tip);
      // Filter and View have empty texts in the template, so they show the picture alone; the five
      // captioned buttons put it above their text.
      if (!button->Text().empty()) button->SetProp("image.above", "1");
    }
  if (auto* line = Item(IDC_LINE)) line->SetProp("etched", "1");
  if (auto* search = ItemAs<plat::ui::Edit>(IDC_SEARCH)) search->SetSearchMode(true, "Search");
  // Text changes reach OnSearchChange through this callback, since HandleControl itself acts on
  // clicks only.
  OnNotify(IDC_SEARCH, plat::ui::kNotifyChange, [this] { OnSearchChange(); });
  // The first layout takes its size from the window, so the controls are placed without waiting
  // for a size event.
  const plat::WindowRect r = Window()->Rect();
  LayoutControls(r.right - r.left, r.bottom - r.top);
  UpdateControls();
  return true;
}

void qeQReviewDlg::LayoutControls(int32_t width, int32_t height) {
  // A size can arrive before the window exists; then there is nothing to place.
  if (Window() == nullptr) return;
  const int32_t buttons[] = {IDC_NEW, IDC_REPLY, IDC_DELETE, IDC_PREVIOUS, IDC_NEXT};
  // Neighbours touch without covering each other's edge; wide enough for
  // "Previous" in the desktop's font.
  constexpr int32_t kWide = 60;
  // Each button starts where the one before it ends: Previous, at i = 3, spans 190 to 250 and Next
  // starts at 250.
  for (int32_t i = 0; i < 5; ++i)
    if (plat::ui::Widget* b = Item(buttons[i])) b->SetRect({10 + kWide * i, 10, 10 + kWide * i + kWide, 70});
  // The right edge never falls left of 10, so a page narrower than 20 gets an empty line instead
  // of a reversed rectangle.
  if (plat::ui::Widget* line = Item(IDC_LINE)) line->SetRect({10, 80, std::max(10, width - 10), 81});
  // The search box takes the width the two menu buttons leave; they show
  // only their pictures and need the room of a desktop button around them
  // (narrower, the desktop shows a sliver of the picture).
  constexpr int32_t kMenuWide = 36, kMenuHigh = 34, kSearchMin = 120;
  // This is the left edge of the Filter button and the right edge of the search box. At width 300
  // it is 300 - 10 - 72 = 218, so Filter spans 218 to 254 and View 254 to 290. Below width 212 it
  // stays at 130 to keep the search box 120 wide, and View then ends at 202 even if the page is
  // narrower.
  const int32_t menus = std::max(10 + kSearchMin, width - 10 - 2 * kMenuWide);
  // The box is 24 high and the menu buttons are 34, and both are centred on y = 105.
  if (plat::ui::Widget* search = Item(IDC_SEARCH)) search->SetRect({10, 93, menus, 117});
  if (plat::ui::Widget* filter = Item(IDC_FILTER)) filter->SetRect({menus, 88, menus + kMenuWide, 88 + kMenuHigh});
  if (plat::ui::Widget* view = Item(IDC_VIEW))
    view->SetRect({menus + kMenuWide, 88, menus + 2 * kMenuWide, 88 + kMenuHigh});
  constexpr int32_t kGridTop = 128;
  // On a page shorter than 128 the bottom is held at the grid's top, giving a grid of zero height,
  // not a negative one.
  if (m_grid != nullptr) m_grid->SetRect({0, kGridTop, std::max(0, width), std::max(kGridTop, height)});
}

void qeQReviewDlg::OnSize(int32_t width, int32_t height) { LayoutControls(width, height); }

void qeQReviewDlg::SetPageFont(const plat::ui::Font& font) {
  // Has no effect before the window exists, so the font must be set after the page is created.
  // Only direct children are visited here.
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (plat::ui::Widget* child : Window()->Children()) child->SetFont(font);
}

// ------------------------------------------------------------------ state

qePCBView* qeQReviewDlg::View() const { return m_host != nullptr ? m_host->GetReviewView() : nullptr; }

// Null without a host, without a view, or when the view has no board, so callers must test the
// result.
qeLibBoard* qeQReviewDlg::Board() const {
  qePCBView* view = View();
  return view != nullptr ? view->GetBoardPtr() : nullptr;
}

// Looks only at the board's direct children and stops at the first review. A reply is owned by its
// review, so it need not be searched for.
bool qeQReviewDlg::HasReviews() const {
  const qeLibBoard* board = Board();
  if (board == nullptr) return false;
  const qeContainerVector<qeCadPcb*>& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == QE_TYPE_PCBREVIEW) return true;
  return false;
}

bool qeQReviewDlg::IsCommandEnabled(int32_t id) const {
  qePCBView* view = View();
  // A schematic without a board also counts as loaded, so New, Filter, View and the search box are
  // enabled for it.
  const bool loaded = view != nullptr && (view->GetBoardPtr() != nullptr || view->GetSchematic() != nullptr);
  const bool current = m_grid != nullptr && m_grid->CurrentEntry() != nullptr;
  switch (id) {
    case IDC_NEW:
    case IDC_FILTER:
    case IDC_VIEW:
    case IDC_SEARCH: return loaded;
    case IDC_REPLY:
    case IDC_DELETE: return current;
    case IDC_PREVIOUS:
    // With a single entry there is nothing to step to.
    case IDC_NEXT: return current && m_grid->Entries().size() > 1;
    // Ids not listed here count as enabled.
    default: return true;
  }
}

// The enabled states are polled whenever the program is idle, so code that changes the selection
// or the view need not update the controls itself.
bool qeQReviewDlg::OnIdle(int32_t count) {
  for (int32_t id : {IDC_NEW, IDC_REPLY, IDC_DELETE, IDC_PREVIOUS, IDC_NEXT, IDC_FILTER, IDC_VIEW, IDC_SEARCH})
    if (plat::ui::Widget* control = Item(id); control != nullptr) {
      const bool on = IsCommandEnabled(id);
      // Enable is called only on a real change, so an idle pass that finds nothing new leaves the
      // controls alone.
      if (control->Enabled() != on) control->Enable(on);
    }
  return Dialog::OnIdle(count);
}

void qeQReviewDlg::RefreshReviews() {
  if (m_grid == nullptr) return;
  qeLibBoard* board = Board();
  if (board == nullptr) {
    m_grid->Clear();
  } else {
    m_grid->Fill(board, true);
  }
  // Counts emptying the grid as a rebuild too, but not a call made before the grid exists.
  ++m_rebuilds;
}

void qeQReviewDlg::XRebuildNow() { RefreshReviews(); }

// The grid pointer can be set while its window is gone, hence the second test.
void qeQReviewDlg::XFocusGrid() {
  if (m_grid != nullptr && m_grid->Alive()) m_grid->SetFocus();
}

// ------------------------------------------------------------------ buttons

void qeQReviewDlg::OnNew() {
  qePCBView* view = View();
  if (view == nullptr) return;
  qePcbReview* review = view->m_reviewProc.CreateReview(view);
  // Without a new review nothing has changed, so the current review and the grid are left as they
  // are.
  if (review == nullptr) return;
  // The old current review is dropped before the commit, so it no longer counts as current while
  // the new one is added.
  view->m_currentReview = nullptr;
  view->m_reviewProc.CommitReview(view, review);
  XRebuildNow();
  XFocusGrid();
}

void qeQReviewDlg::OnReply() {
  qePCBView* view = View();
  if (view == nullptr || view->GetBoardPtr() == nullptr || view->m_currentReview == nullptr) return;
  qePcbReview* review = view->m_currentReview;
  // Answering a reply answers the review that owns it. If B is a reply to A, replying to B adds a
  // sibling of B under A. The type code is checked before the cast, and a reply whose owner is not
  // a review is left unanswered.
  if (review->flagState == qeGfxReview::FLAG_REPLY) {
    qeObject* owner = review->GetOwner();
    if (owner == nullptr || owner->GetTypeCode() != QE_TYPE_PCBREVIEW) return;
    review = static_cast<qePcbReview*>(owner);
  }
  if (view->m_reviewProc.ReplyToReview(view, review) == nullptr) return;
  XRebuildNow();
  // The row is looked up after the rebuild, because a row found earlier may not survive the
  // refill. Expanding it brings the new reply into view.
  if (qeGridRow* entry = m_grid->EntryOf(review)) m_grid->ExpandEntry(*entry, true);
  XFocusGrid();
}

void qeQReviewDlg::OnDelete() {
  qePCBView* view = View();
  if (view == nullptr || view->GetBoardPtr() == nullptr || view->m_currentReview == nullptr) return;
  // A failed deletion leaves both the selection info and the grid untouched.
  if (!view->m_reviewProc.DeleteReview(view, view->m_currentReview)) return;
  if (m_host != nullptr) m_host->UpdateSelectionInfo();
  // The refill keeps the grid from showing a row for the review just deleted.
  XRebuildNow();
  XFocusGrid();
}

void qeQReviewDlg::OnPrevious() {
  // Only the selection moves, so no rebuild is needed; the focus then returns from the button to
  // the grid.
  if (m_grid != nullptr) m_grid->SelectPrevious();
  XFocusGrid();
}

void qeQReviewDlg::OnNext() {
  if (m_grid != nullptr) m_grid->SelectNext();
  XFocusGrid();
}

bool qeQReviewDlg::HandleControl(int32_t id, uint16_t code) {
  // Notifications other than clicks go to the base class.
  if (code != plat::ui::kNotifyClicked) return Dialog::HandleControl(id, code);
  switch (id) {
    case IDC_NEW: OnNew(); return true;
    case IDC_REPLY: OnReply(); return true;
    case IDC_DELETE: OnDelete(); return true;
    case IDC_PREVIOUS: OnPrevious(); return true;
    case IDC_NEXT: OnNext(); return true;
    case IDC_FILTER: OnFilterMenu(); return true;
    case IDC_VIEW: OnViewMenu(); return true;
    case plat::ui::kIdOk:
    case plat::ui::kIdCancel: return true;  // the page never closes
    default: return Dialog::HandleControl(id, code);
  }
}

// ------------------------------------------------------------------ search

void qeQReviewDlg::OnSearchChange() {
  qePCBView* view = View();
  if (view == nullptr) return;
  const auto* search = ItemAs<plat::ui::Edit>(IDC_SEARCH);
  // The filter takes the new text at once; only the refill of the grid waits for the timer.
  view->m_reviewFilter.SetSearchText(qeString(search != nullptr ? search->Text().c_str() : ""));
  // Typing rebuilds once, a moment after the last key.
  if (m_timer == nullptr) return;
  // Stopping the running timer restarts the wait. With keys at 0, 100 and 250 ms the deadline
  // moves from 200 to 300 to 450 ms, and the grid is rebuilt once.
  if (m_timerPending) plat::KillTimer(m_timer->Handle(), TIMER_SEARCH);
  // The flag takes the result of SetTimer, so a timer that could not be started is not taken for a
  // pending one.
  m_timerPending = plat::SetTimer(m_timer->Handle(), TIMER_SEARCH, kSearchDelayMs, plat::TimerKind::OneShot);
}

void qeQReviewDlg::OnTimer(uint32_t id) {
  // The timer window forwards every timer id, so others are dropped here.
  if (id != TIMER_SEARCH) return;
  if (m_timer != nullptr) plat::KillTimer(m_timer->Handle(), TIMER_SEARCH);
  // Cleared before the rebuild, so the page no longer reports a pending search while the grid is
  // refilled.
  m_timerPending = false;
  XRebuildNow();
}

void qeQReviewDlg::OnSearchKey(int32_t key) {
  if (key != plat::ui::kKeyEscape && key != plat::ui::kKeyReturn) return;
  // Cancels the delayed rebuild, which would otherwise repeat the one done below.
  if (m_timerPending && m_timer != nullptr) plat::KillTimer(m_timer->Handle(), TIMER_SEARCH);
  m_timerPending = false;
  if (key == plat::ui::kKeyEscape) {
    // The filter is emptied directly, without relying on the edit to report the change. Enter
    // needs no such step, because OnSearchChange has already stored the text.
    if (qePCBView* view = View()) view->m_reviewFilter.SetSearchText(qeString(""));
    if (auto* search = ItemAs<plat::ui::Edit>(IDC_SEARCH)) search->SetText("");
  }
  XRebuildNow();
}

// Esc and Enter are taken here before the dialog sees them, but only while the search box has the
// focus. Returning true marks the key as handled.
bool qeQReviewDlg::PreTranslate(const plat::ui::InputEvent& event) {
  const plat::ui::Widget* search = Item(IDC_SEARCH);
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && search != nullptr && search->HasFocus() &&
      (event.key == plat::ui::kKeyEscape || event.key == plat::ui::kKeyReturn)) {
    OnSearchKey(event.key);
    return true;
  }
  return Dialog::PreTranslate(event);
}

// ------------------------------------------------------------------ menus

plat::ui::Menu qeQReviewDlg::BuildFilterMenu() {
  plat::ui::Menu menu;
  menu.Append(ID_FILTER_ANYTHING, "Anything");
  menu.Append(ID_FILTER_NOTHING, "Nothing");
  menu.AppendSeparator();
  menu.Append(ID_FILTER_REVIEWERS, "Reviewers");
  menu.Append(ID_FILTER_COMMENTS, "Comments");
  menu.AppendSeparator();
  menu.AppendPopup("Expand", ExpandCollapse(ID_FILTER_EXPAND_ALL, ID_FILTER_EXPAND_SELECTED));
  menu.AppendPopup("Collapse", ExpandCollapse(ID_FILTER_COLLAPSE_ALL, ID_FILTER_COLLAPSE_SELECTED));
  // The check marks mirror the view's filter, so they are set only when there is a board.
  if (qePCBView* view = View(); view != nullptr && view->GetBoardPtr() != nullptr) {
    Set(menu, ID_FILTER_REVIEWERS, true, view->m_reviewFilter.m_searchReviewers != 0);
    Set(menu, ID_FILTER_COMMENTS, true, view->m_reviewFilter.m_searchComments != 0);
  }
  // This must come last, because Set enables the entries it touches.
  if (!HasReviews()) DisableAll(menu.Items());
  return menu;
}

plat::ui::Menu qeQReviewDlg::BuildViewMenu() {
  qePCBView* view = View();
  qeReviewFilter* filter = view != nullptr ? &view->m_reviewFilter : nullptr;
  // The reviewer list is brought up to date first, since the entries below are numbered by
  // position in it.
  if (filter != nullptr) filter->RebuildReviewers(view->GetBoardPtr());
  plat::ui::Menu menu;
  menu.Append(ID_VIEW_SHOW_ALL, "Show All Reviews");
  plat::ui::Menu reviewers;
  reviewers.Append(ID_VIEW_REVIEWER_ALL, "All");
  reviewers.AppendSeparator();
  int32_t index = 0;
  if (filter != nullptr)
    for (auto it = filter->GetReviewerIterator(); it.GetNode() != nullptr; it++, ++index) {
      const char* name = it.GetKey().GetText();
      // The id encodes the position: the third reviewer gets 50100 + 2 = 50102. RunViewCommand
      // walks the same list to turn the id back into a reviewer, so the list must not change in
      // between.
      reviewers.Append(ID_VIEW_REVIEWER_FIRST + index, name != nullptr ? name : "");
      Set(reviewers, ID_VIEW_REVIEWER_FIRST + index, true, it.GetNode()->value);
    }
  menu.AppendPopup("Reviewer", reviewers);
  plat::ui::Menu flags;
  flags.Append(ID_VIEW_FLAG_ALL, "All");
  flags.Append(ID_VIEW_FOLLOW_UP, "FollowUp");
  flags.Append(ID_VIEW_COMPLETE, "Mark Complete");
  flags.Append(ID_VIEW_NO_FLAG, "Clear Flag");
  if (filter != nullptr) {
    Set(flags, ID_VIEW_FOLLOW_UP, true, filter->m_showFollowUp != 0);
    Set(flags, ID_VIEW_COMPLETE, true, filter->m_showComplete != 0);
    Set(flags, ID_VIEW_NO_FLAG, true, filter->m_showNoFlag != 0);
  }
  menu.AppendPopup("Flag", flags);
  menu.AppendSeparator();
  menu.AppendPopup("Expand", ExpandCollapse(ID_VIEW_EXPAND_ALL, ID_VIEW_EXPAND_SELECTED));
  menu.AppendPopup("Collapse", ExpandCollapse(ID_VIEW_COLLAPSE_ALL, ID_VIEW_COLLAPSE_SELECTED));
  // Greyed out when the filter already shows everything, or when there is no view.
  Set(menu, ID_VIEW_SHOW_ALL, filter != nullptr && !filter->IsShowingAll());
  if (!HasReviews()) DisableAll(menu.Items());
  return menu;
}

void qeQReviewDlg::RunFilterCommand(int32_t id) {
  qePCBView* view = View();
  if (id == 0 || view == nullptr || m_grid == nullptr) return;
  qeReviewFilter& filter = view->m_reviewFilter;
  qeGridRow* current = m_grid->CurrentEntry();
  switch (id) {
    case ID_FILTER_ANYTHING: filter.m_searchReviewers = filter.m_searchComments = 1; break;
    case ID_FILTER_NOTHING: filter.m_searchReviewers = filter.m_searchComments = 0; break;
    case ID_FILTER_REVIEWERS: filter.m_searchReviewers = filter.m_searchReviewers != 0 ? 0 : 1; break;
    case ID_FILTER_COMMENTS: filter.m_searchComments = filter.m_searchComments != 0 ? 0 : 1; break;
    // Expanding and collapsing only change how the rows are shown, so these cases return without
    // the rebuild at the end.
    case ID_FILTER_EXPAND_ALL: m_grid->ExpandAll(); return;
    case ID_FILTER_COLLAPSE_ALL: m_grid->CollapseAll(); return;
    case ID_FILTER_EXPAND_SELECTED:
    case ID_FILTER_COLLAPSE_SELECTED:
      if (current != nullptr) m_grid->ExpandEntry(*current, id == ID_FILTER_EXPAND_SELECTED);
      return;
    default: return;
  }
  XRebuildNow();
}

// The two menus reuse the same ids: 50003 is Comments in the Filter menu and FollowUp here. A
// choice must therefore go to the handler of the menu it came from.
void qeQReviewDlg::RunViewCommand(int32_t id) {
  qePCBView* view = View();
  if (id == 0 || view == nullptr || m_grid == nullptr) return;
  qeReviewFilter& filter = view->m_reviewFilter;
  qeGridRow* current = m_grid->CurrentEntry();
  switch (id) {
    case ID_VIEW_SHOW_ALL:
      filter.SetAllReviewers(true);
      filter.m_showFollowUp = filter.m_showComplete = filter.m_showNoFlag = 1;
      break;
    case ID_VIEW_REVIEWER_ALL: filter.ToggleAllReviewers(); break;
    case ID_VIEW_FLAG_ALL: {
      // Clears the three flags only if all are set; otherwise it sets them all. With FollowUp
      // alone set, the first choice sets all three and the second clears them.
      const bool all = filter.m_showFollowUp != 0 && filter.m_showComplete != 0 && filter.m_showNoFlag != 0;
      filter.m_showFollowUp = filter.m_showComplete = filter.m_showNoFlag = all ? 0 : 1;
      break;
    }
    case ID_VIEW_FOLLOW_UP: filter.m_showFollowUp = filter.m_showFollowUp != 0 ? 0 : 1; break;
    case ID_VIEW_COMPLETE: filter.m_showComplete = filter.m_showComplete != 0 ? 0 : 1; break;
    case ID_VIEW_NO_FLAG: filter.m_showNoFlag = filter.m_showNoFlag != 0 ? 0 : 1; break;
    case ID_VIEW_EXPAND_ALL: m_grid->ExpandAll(); break;
    case ID_VIEW_COLLAPSE_ALL: m_grid->CollapseAll(); break;
    case ID_VIEW_EXPAND_SELECTED:
    case ID_VIEW_COLLAPSE_SELECTED:
      if (current != nullptr) m_grid->ExpandEntry(*current, id == ID_VIEW_EXPAND_SELECTED);
      break;
    default:
      // Reverses the numbering of BuildViewMenu: 50102 means index 2, the third reviewer. An id
      // past the end of the list toggles nothing.
      if (id >= ID_VIEW_REVIEWER_FIRST) {
        int32_t index = 0;
        for (auto it = filter.GetReviewerIterator(); it.GetNode() != nullptr; it++, ++index)
          if (index == id - ID_VIEW_REVIEWER_FIRST) {
            filter.ToggleReviewer(it.GetKey());
            break;
          }
      }
      break;
  }
  XRebuildNow();
}

int32_t qeQReviewDlg::XTrackMenu(plat::ui::Menu& menu, int32_t controlId) {
  // The menu opens at the lower left corner of its button, or at 0, 0 if the button is missing.
  // The result is the chosen id, which the Run methods ignore when it is 0.
  plat::ui::Widget* control = Item(controlId);
  const plat::WindowRect at = control != nullptr ? control->ScreenRect() : plat::WindowRect{};
  if (m_host != nullptr) return m_host->TrackMenu(menu, at.left, at.bottom, Window());
  return plat::ui::TrackPopupPlain(menu, at.left, at.bottom, Window());
}

void qeQReviewDlg::OnFilterMenu() {
  // Built anew for each opening, so the check marks show the filter as it is now.
  plat::ui::Menu menu = BuildFilterMenu();
  RunFilterCommand(XTrackMenu(menu, IDC_FILTER));
  XFocusGrid();
}

void qeQReviewDlg::OnViewMenu() {
  plat::ui::Menu menu = BuildViewMenu();
  RunViewCommand(XTrackMenu(menu, IDC_VIEW));
  XFocusGrid();
}

}  // namespace qeLibrary
