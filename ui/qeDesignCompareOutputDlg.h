// qeDesignCompareOutputDlg: the "Compare" page of the output pane. It owns
// the compare job and lists its differences, one row per difference (pair
// number, layer name, position, area), steps through them with Prev and
// Next (Shift+Enter and Enter), and shows the current one in both compared
// views: only the pair's layer visible in each, both zoomed to it. Save
// writes the list as tab-delimited text, Copy puts it on the clipboard.
//
// Showing a difference changes the compared views' display settings; the
// page keeps a copy of each compared view's settings from before the first
// difference it showed, and puts them back when the page hides, so the
// user's colours and visible layers survive a look at the results.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeComparePCBJob.h"

namespace qeLibrary {

class qeDisplayDB;
class qePCBView;

// What the page needs of the main frame.
class qeCompareOutputHost {
 public:
  virtual ~qeCompareOutputHost() = default;
  virtual qePCBView* GetActiveView() { return nullptr; }
  // The cross-probe flag that links the two compared views (0x04).
  virtual void SetCompareLink(bool on) { (void)on; }
  // The report pages' shared "Fit Selected" switch.
  virtual int GetReportFitSelected() const { return 1; }
  virtual void SetReportFitSelected(int on) { (void)on; }
  virtual void UpdateDisplayPanes(int bits) { (void)bits; }
  // Every open board view.
  virtual std::vector<qePCBView*> GetOpenBoardViews() { return {}; }
  // The setup page's error-view-style list follows this page's.
  virtual void SetSetupStyle(int32_t index) { (void)index; }
  virtual void ShowSavedFile(const std::string& text, const std::string& path) {
    (void)text;
    (void)path;
  }
  // Closing the page hides the output pane's Compare tab.
  virtual void HideCompareTab() {}
};

class qeDesignCompareOutputDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 460;
  static constexpr int32_t IDC_GRID = 1000, IDC_SAVE = 1810, IDC_COPY = 1807, IDC_EXECUTE = 1809, IDC_PREV = 1811,
                           IDC_NEXT = 1812, IDC_FIT = 1806, IDC_OVERLAP = 1808, IDC_ERRORS = 1295, IDC_STYLE = 1440;
  // The error-drawing class of the views' object filter.
  static constexpr uint32_t kErrorClass = 0x01020207;
  // The smallest side a difference is zoomed to, in millimetres.
  static constexpr double kMinZoomMm = 5.08;

  qeDesignCompareOutputDlg();
  ~qeDesignCompareOutputDlg() override;

  void SetHost(qeCompareOutputHost* host) { m_host = host; }
  qeComparePCBJob& Job() { return m_job; }
  const qeComparePCBJob& Job() const { return m_job; }
  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }

  // Empties the grid and clears the job (a compared view is closing).
  void ClearResults();
  // Rebuilds the grid from the job: at most the job's maximum of rows,
  // counted over all pairs in order.
  void FillResults();
  void SelectPrevious();
  void SelectNext();
  void ShowSelectedDifference();
  // Only the pair's layer visible in each compared view (the reference
  // layer in the reference view, the comparison layer in the other); the
  // views' settings from before are kept for the page's hiding.
  void ShowPairLayers(const qeComparePCBItem& item);
  // The current row's pair and difference; both untouched without one.
  void GetSelectedDifference(qeComparePCBItem*& item, qeComparePCBResult*& result) const;
  // The display row index of the current row, -1 when none.
  int32_t CurrentIndex() const;
  void CopyToClipboard();
  // Columns 0 to 4 with their titles, tab-delimited, CR LF line ends.
  std::string ReportText() const;
  // False (reported through the message catalogue) when the file cannot
  // be written; an older file then stays whole.
  bool WriteReport(const std::string& path) const;
  void OnSave();
  void OnFitSelected();
  void OnShowErrors();
  void OnStyleChanged();
  // The setup page's style list changed: this one follows, without
  // telling the setup page back.
  void SetStyleIndex(int32_t index);
  int32_t StyleIndex() const;
  // Esc: no current row; both views redrawn.
  void ClearGridSelection();
  void OnShowWindow(bool shown) override;
  // The page went out of sight (its tab or the whole pane hidden): the
  // views are no longer linked, no row is current, and the compared views
  // get back the display settings they had before the first difference
  // was shown.
  void OnHidden();
  void SetFonts(const plat::ui::Font& font);

  // The zoom rectangle of a difference's bounds with the smallest side
  // `minSize`: a side below it is widened about its centre; when neither
  // side was, the box grows by 200 per cent of its size on every side.
  static qeRect ZoomRect(const qeRect& bounds, double minSize);

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  bool OnIdle(int32_t count) override;
  void OnSize(int32_t width, int32_t height) override;
  // Closing the page (its Cancel) hides the Compare tab.
  void OnCancel() override;

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  void XInitGrid();
  // The reference view, then the comparison view when it is another.
  std::vector<qePCBView*> XComparedViews() const;
  void XMoveTo(int32_t index);
  void XSaveDisplay(qePCBView* view);
  void XRestoreDisplays();
  bool XIsFitSelected() const;
  void XUpdateShowErrors();

  qeCompareOutputHost m_noHost;
  qeCompareOutputHost* m_host = &m_noHost;
  qeComparePCBJob m_job;
  qeCBCGPGridCtrl* m_grid = nullptr;
  // Grid row id to (pair, difference).
  std::vector<std::pair<qeComparePCBItem*, qeComparePCBResult*>> m_rowData;
  std::vector<int32_t> m_rowIds;
  // The compared views' settings from before the first difference shown.
  struct Saved {
    qePCBView* view;
    std::unique_ptr<qeDisplayDB> display;
  };
  std::vector<Saved> m_saved;
  bool m_shown = false;
};

}  // namespace qeLibrary
