// qeQReviewDlg: the "Review" page. A row of buttons (New, Reply, Delete,
// Previous, Next), a search box with the Filter and View menus, and the
// review grid below them. It creates, answers, deletes and steps through
// the review comments of the active view's board through the view's review
// procedure, and edits the view's review filter.
//
// Hosting: the page is a self-contained child window. A host (the quick
// menu's page pane, or the frame's quick items pane before that pane
// exists) builds it with CreateAsChild(parent), gives it a qeReviewHost
// (the active view), sizes its window and calls RefreshReviews whenever the
// active view or its reviews changed. Nothing else is needed: the page
// keeps no state of its own but a pending search timer.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/widget.h"
#include "ui/qeReviewGrid.h"

namespace qeLibrary {

class qeLibBoard;
class qePCBView;

class qeQReviewDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 242;
  static constexpr int32_t IDC_NEW = 1528, IDC_REPLY = 1532, IDC_DELETE = 1529, IDC_PREVIOUS = 1530, IDC_NEXT = 1047,
                           IDC_LINE = 1531, IDC_SEARCH = 1534, IDC_FILTER = 1048, IDC_VIEW = 1049, IDC_GRID = 1000;
  static constexpr uint32_t TIMER_SEARCH = 1005;
  static constexpr int64_t kSearchDelayMs = 200;
  // Filter menu.
  static constexpr int32_t ID_FILTER_ANYTHING = 50000, ID_FILTER_NOTHING = 50001, ID_FILTER_REVIEWERS = 50002,
                           ID_FILTER_COMMENTS = 50003, ID_FILTER_EXPAND_ALL = 50004,
                           ID_FILTER_EXPAND_SELECTED = 50005, ID_FILTER_COLLAPSE_ALL = 50006,
                           ID_FILTER_COLLAPSE_SELECTED = 50007;
  // View menu.
  static constexpr int32_t ID_VIEW_SHOW_ALL = 50000, ID_VIEW_REVIEWER_ALL = 50001, ID_VIEW_FLAG_ALL = 50002,
                           ID_VIEW_FOLLOW_UP = 50003, ID_VIEW_COMPLETE = 50004, ID_VIEW_NO_FLAG = 50005,
                           ID_VIEW_EXPAND_ALL = 50006, ID_VIEW_EXPAND_SELECTED = 50007, ID_VIEW_COLLAPSE_ALL = 50008,
                           ID_VIEW_COLLAPSE_SELECTED = 50009, ID_VIEW_REVIEWER_FIRST = 50100;

  explicit qeQReviewDlg(plat::ui::Widget* owner = nullptr);
  ~qeQReviewDlg() override;

  void SetHost(qeReviewHost* host);
  qeReviewHost* GetHost() const { return m_host; }
  qeReviewGrid* GetGrid() const { return m_grid; }

  // Rebuilds the grid from the active view's board; empties it without one.
  void RefreshReviews();
  void SetPageFont(const plat::ui::Font& font);

  // The buttons.
  void OnNew();
  void OnReply();
  void OnDelete();
  void OnPrevious();
  void OnNext();
  // Whether each command is enabled now.
  bool IsCommandEnabled(int32_t id) const;

  // The search box: every change restarts the 200 ms timer; the timer
  // rebuilds once. Esc empties the search and rebuilds at once, Enter
  // rebuilds at once.
  void OnSearchChange();
  void OnTimer(uint32_t id);
  void OnSearchKey(int32_t key);
  bool IsTimerPending() const { return m_timerPending; }
  int32_t RebuildCount() const { return m_rebuilds; }

  // The two menus as they open now, and running one of their choices (0:
  // closed without a choice).
  plat::ui::Menu BuildFilterMenu();
  plat::ui::Menu BuildViewMenu();
  void RunFilterCommand(int32_t id);
  void RunViewCommand(int32_t id);
  void OnFilterMenu();
  void OnViewMenu();

  void LayoutControls(int32_t width, int32_t height);

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnSize(int32_t width, int32_t height) override;
  bool OnIdle(int32_t count) override;

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  class TimerWindow;
  qePCBView* View() const;
  qeLibBoard* Board() const;
  bool HasReviews() const;
  void XRebuildNow();
  void XFocusGrid();
  int32_t XTrackMenu(plat::ui::Menu& menu, int32_t controlId);

  qeReviewHost* m_host = nullptr;
  qeReviewGrid* m_grid = nullptr;
  TimerWindow* m_timer = nullptr;
  bool m_timerPending = false;
  int32_t m_rebuilds = 0;
};

}  // namespace qeLibrary
