// The Parts and Nets lists of the browser page: qeBrowserRightTabDlg is
// one list page (the same class serves both), qeBrowserRightDlg the tab
// window that holds the two.
//
// Both pages list the active design of the main frame, sorted by name;
// clicking rows selects their objects in the design view (zooming when
// "Fit Selected" is on) and in the other open view. The Nets page also
// colours and highlights nets. A row keeps the object it shows (not owned;
// every refresh drops all rows).
//
// The main frame reaches the pages through qeBrowserHost, which the frame
// side implements; the pages never hold the frame itself.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeString.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "ui/qeBrowseNetColorDlg.h"
#include "ui/qeCBCGPGridCtrl.h"

namespace qeLibrary {

class qeObjCad;
class qePCBView;

// What the browser pages need of the main frame.
class qeBrowserHost {
 public:
  virtual ~qeBrowserHost() = default;
  // The active design view (null when none).
  virtual qePCBView* GetBrowserView() = 0;
  virtual int32_t CountOpenViews() { return 1; }
  // The report pages' shared "Fit Selected" switch.
  virtual int GetReportFitSelected() const { return 1; }
  virtual void SetReportFitSelected(int on) { (void)on; }
  // Button commands: the properties pane, the display control (a page),
  // the tab view.
  virtual void ToggleProperties() {}
  virtual void ShowDisplayControl(int page) { (void)page; }
  virtual void ToggleTabView() {}
  // The display panes follow changed colours (bit 0x01: display control).
  virtual void UpdateDisplayPanes(uint32_t bits) { (void)bits; }
  virtual bool IsSelectionHighlighted() { return false; }
  virtual void ReportNetLength() {}
  // The saved-file notice (message, path).
  virtual void ShowSavedFile(const std::string& text, const std::string& path) {
    (void)text;
    (void)path;
  }
  // The mouse settings the pages' dialogs take their strokes from (null:
  // no strokes).
  virtual const qeEnvironmentINI* GetStrokeSettings() { return nullptr; }
  // Where modal boxes of the pages belong (may be null).
  virtual plat::ui::Widget* DialogOwner() { return nullptr; }
};

class qeBrowserRightTabDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 1386;
  static constexpr int32_t IDC_SAVE = 1044, IDC_COPY = 1045, IDC_PROPERTIES = 1046, IDC_DISPLAY = 1649,
                           IDC_TABVIEW = 1658, IDC_FIT = 1295, IDC_GRID = 1000;
  enum { PAGE_PARTS = 0, PAGE_NETS = 1 };
  // Columns of the Parts page.
  enum { PART_REFDES = 0, PART_PROPERTY = 1, PART_PINS = 2, PART_LAYER = 3 };
  // Columns of the Nets page (a schematic's page has only name, pins and
  // sheet: NetColumn gives the index in the grid, -1 when not shown).
  enum { NET_NAME = 0, NET_PINS = 1, NET_VIAS = 2, NET_GUIDES = 3, NET_COLOR = 4, NET_SHEET = 5 };

  qeBrowserRightTabDlg();
  ~qeBrowserRightTabDlg() override;

  void SetHost(qeBrowserHost* host) { m_host = host; }
  qeBrowserHost* GetHost() const { return m_host; }
  void SetPageKind(int32_t kind) { m_pageKind = kind; }
  int32_t GetPageKind() const { return m_pageKind; }
  // While off, Refresh only clears the grid's selection.
  void SetRefreshEnabled(bool on) { m_refresh = on ? 1 : 0; }
  // A schematic lists its current sheet only (on) or every sheet.
  void SetActiveSheetOnly(bool on) { m_activeSheetOnly = on ? 1 : 0; }
  bool GetActiveSheetOnly() const { return m_activeSheetOnly != 0; }
  void SetPageFont(const plat::ui::Font* font);

  // Rebuilds the page from the active design.
  void Refresh();
  bool FillPartList();
  bool FillNetList();
  void SetupPartColumns(bool boardLayout);
  void SetupNetColumns(bool boardLayout);
  int32_t NetColumn(int32_t column) const;
  // 0 no component or instance has the attribute, 1 one has, 255 no view.
  int32_t HasAttributeNamed(const qeString& name) const;

  // The grid's selected rows and the list name the same nets.
  bool IsSameNetSelection(const qeContainerLinear<qeObjCad*>& objects) const;
  // The selected rows' objects become the view's selection (and the other
  // view's).
  void SelectRowsInView();
  // Nets page: Delete clears the selected nets' colours.
  void ClearNetColors();
  // Nets page of a board: the selected nets into (on) or out of the
  // highlight list.
  void HighlightRows(bool on);
  void UnhighlightAll();
  // Nets page: the colour dialog, then its colour on the selected nets.
  void ShowColorDialog();
  // Fit Selected from the check box or the row menu.
  void ToggleFitSelected(bool fromMenuChecked);
  void OnFitCheck();
  // Saves the whole list as tab-delimited text (asks for the file).
  void SaveList();
  // Writes the list to `path` through a file beside it; false (reported)
  // when it could not be written, the old file then untouched.
  bool WriteList(const std::string& path);
  // The list as it is saved: titles first, CR LF between lines.
  std::string ListText();
  // The selected block's rows (or all rows) to the clipboard; nothing with
  // two or more blocks.
  void CopyRows();

  // Grid events.
  void OnGridClick(int32_t x, int32_t y);
  void OnGridKeyUp(uint32_t key, bool ctrl);
  void OnGridLeftDown();
  // A right press on the grid: the row under it is chosen in the view when
  // it is the only block, then the row menu opens there.
  void OnGridRightDown(int32_t x, int32_t y);
  // The row menu at a point of the grid (nothing outside the rows);
  // answers the command chosen, 0 when none.
  int32_t ShowRowMenu(int32_t x, int32_t y);
  static constexpr int32_t ID_PART_COPY = 33006, ID_PART_PROPERTIES = 33007, ID_PART_GRAYSCALE = 33021,
                           ID_PART_FIT = 33022, ID_NET_PROPERTIES = 33015, ID_NET_COLOR = 33016,
                           ID_NET_LENGTH = 33017, ID_NET_FIT = 33023, ID_NET_GRAYSCALE = 33024, ID_NET_COPY = 33025,
                           ID_NET_HIGHLIGHT = 33026, ID_NET_UNHIGHLIGHT = 33027, ID_NET_UNHIGHLIGHT_ALL = 33028,
                           ID_PART_DISPLAY_PROPERTY = 33033;
  // The Parts page's header menu at a point of the grid's header ("Display
  // Property..."); answers the command chosen, 0 when none.
  int32_t ShowColumnMenu(int32_t x, int32_t y);
  // Offers the design's property and attribute names in the view's
  // property-display dialog and lists the parts again when the chosen
  // names changed.
  void ChooseDisplayProperties();

  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }
  qeBrowseNetColorDlg& GetColorDialog() { return m_colorDlg; }
  // The object a grid row shows (null when none).
  qeObjCad* RowObject(int32_t row) const;
  // The first-column texts of the selected rows, in row order.
  std::vector<std::string> SelectedNames() const;

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  bool OnIdle(int32_t count) override;
  void LayoutControls(int32_t width, int32_t height);

  // The text colour over a colour value (Windows order): black when its
  // luminance is above 127, else white.
  static uint32_t ContrastColor(uint32_t value);

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  class Page;
  qePCBView* XView() const;
  void XAddRow(qeObjCad* object, std::initializer_list<plat::ui::GridCell> cells);
  // The same with cells that are moved into the row.
  void XAddRow(qeObjCad* object, plat::ui::GridCell* cells, size_t count);
  void XKeepRowObject(int32_t row, qeObjCad* object);
  void XClearRows();
  void XPublishNetSelection();
  std::vector<int32_t> XSelectedRows() const;
  void XRefreshView(qePCBView& view);

  qeBrowserHost* m_host = nullptr;
  qeCBCGPGridCtrl* m_grid = nullptr;
  qeBrowseNetColorDlg m_colorDlg;
  const plat::ui::Font* m_font = nullptr;
  int32_t m_pageKind = -1;
  int32_t m_refresh = 1;
  uint8_t m_activeSheetOnly = 1;
  bool m_boardLayout = true;
  bool m_ctrlHeld = false;
  // The object of each row, by row id from m_firstRowId (the rows of one
  // fill have consecutive ids).
  std::vector<qeObjCad*> m_rowObjects;
  int32_t m_firstRowId = 0;
};

class qeBrowserRightDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 1389, IDC_TABS = 1390;
  qeBrowserRightDlg();
  ~qeBrowserRightDlg() override;

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  void SetHost(qeBrowserHost* host);
  // Makes the tab current and shows its page.
  void ShowTab(int32_t index);
  void SetPageFont(const plat::ui::Font* font);
  // The tab window fills the client area.
  void OnSize(int32_t width, int32_t height);
  // A tab is about to show: its grid loses the selection, its filter bar
  // comes back.
  void OnChangingTab(int32_t index);
  qeBrowserRightTabDlg& GetPage(int index) { return index == 0 ? m_parts : m_nets; }
  plat::ui::TabControl* GetTabs() const { return m_tabs; }

 private:
  plat::ui::TabControl* m_tabs = nullptr;
  qeBrowserRightTabDlg m_parts;
  qeBrowserRightTabDlg m_nets;
};

}  // namespace qeLibrary
