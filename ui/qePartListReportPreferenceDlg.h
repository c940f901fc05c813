// The part-list report's column set and the dialogs that edit it.
//
// qePartListReportItem is one column of the report (or one entry of the
// catalogue of addable properties): a header (the column's title, and the
// key under which the report places it), a name (a built-in column name or
// a component attribute name), flags (kOutput: in the report; kBuiltIn: the
// name is a built-in column) and an order (0 first; -1 for catalogue
// entries).
//
// qePartListReportPreferenceDlg is the modeless "Report Part List" dialog:
// the frame makes it once, hidden, and shows it for the "Part List..."
// command; its OK runs the report. Every show prunes the columns and the
// catalogue against the attributes the active board's components use, and
// the first attribute holding DESC, VALUE or SPEC becomes a description
// column. The column set lives for the program's run only.
//
// qePartListAddPropertyDlg and qePartListEditPropertyDlg are its modal Add
// and Edit dialogs; they change the records in place.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "platform/ui/dialog.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeLibBoard;
class qeViewFrame;

class qePartListReportItem {
 public:
  static constexpr uint32_t kOutput = 0x100, kBuiltIn = 0x1000;
  virtual ~qePartListReportItem() = default;

  qeString header;
  qeString name;
  uint32_t flags = 0;
  int32_t order = -1;
};

using qePartListColumns = qeContainerVector<qePartListReportItem*>;

// Text helpers shared by the part-list code: case-insensitive equality and
// substring test (ASCII letters), and the first record of `items` whose name
// equals `name` in that sense (null when none).
bool qePartListSameName(const std::string& a, const std::string& b);
bool qePartListNameHolds(const std::string& text, const char* needle);
qePartListReportItem* qePartListFind(const qePartListColumns& items, const std::string& name);
// False for the columns that describe one placed component ("Placement
// Side", "PositionX", "PositionY", "Rotation", any case): the grouped
// report leaves them out.
bool qePartListGroupedColumn(const std::string& name);
// Sorts the records in place by order, ascending (stable).
void qePartListSortByOrder(qePartListColumns& items);
// The ten built-in column names in their default order.
extern const char* const kPartListBuiltInNames[10];

class qePartListReportPreferenceDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 381;
  static constexpr int32_t IDC_MOVE_UP = 1044, IDC_MOVE_DOWN = 1045, IDC_ADD = 1046, IDC_DELETE = 1157,
                           IDC_SEPARATE = 1295, IDC_SEPARATOR = 1641, IDC_EDIT = 1649, IDC_GRID = 1000;
  enum Column { kColHidden, kColOutput, kColHeader };

  // `frame` gives the active board and the gesture settings (may be null);
  // `runReport` is the frame's report run, called by OK.
  explicit qePartListReportPreferenceDlg(qeViewFrame* frame, plat::ui::Widget* owner = nullptr);
  ~qePartListReportPreferenceDlg() override;

  static plat::ui::DialogTemplate MakeTemplate();
  void SetRunReport(std::function<void()> run) { m_runReport = std::move(run); }
  void SetFonts(const plat::ui::Font* font);
  const plat::ui::Font* GetFont() const { return font; }

  // The default columns and catalogue, the grid, the mode box ticked.
  void InitDefaults();
  // Prunes and extends the columns and catalogue from the board's used
  // component attributes; nothing for a null board or one without any.
  void RefreshFromBoard(const qeLibBoard* board);
  void RefreshGrid();
  void UpdateButtons();
  // Moves the current row's column up or down one shown row.
  void MoveColumn(bool up);
  void OnBtnAdd();
  void OnBtnDelete();
  void OnBtnEdit();
  void OnSeparateLines();
  // Reads the current row's Output box into its record.
  void ApplyOutputBox();
  // The dialog shows: refresh from the active board, refill, buttons.
  void OnShowWindow();

  bool IsSeparateLines() const;
  void SetSeparateLines(bool on);
  qePartListReportItem* FindColumn(const std::string& name) const { return qePartListFind(columns, name); }
  qePartListReportItem* FindCatalogItem(const std::string& name) const { return qePartListFind(catalogue, name); }
  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }
  // Places the controls for a client area of cx x cy pixels.
  void Layout(int32_t cx, int32_t cy);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  bool HandleControl(int32_t id, uint16_t code) override;
  void OnSize(int32_t width, int32_t height) override { Layout(width, height); }

  // Runs the Add and Edit dialogs; tests replace them to drive the dialogs
  // without a modal loop.
  std::function<void(class qePartListAddPropertyDlg&)> runAddDialog;
  std::function<void(class qePartListEditPropertyDlg&)> runEditDialog;

  const plat::ui::Font* font = nullptr;
  qePartListColumns columns;
  qePartListColumns catalogue;
  qeString descriptionColumn;
  qeString keyAttributeA;
  qeString keyAttributeB;

 private:
  void InitGrid();
  void XHide();
  std::string RowName(int32_t displayIndex) const;
  int32_t CurrentIndex() const;
  void SetCurrentIndex(int32_t index, int32_t column);
  static void XDeleteAll(qePartListColumns& items);

  qeViewFrame* m_frame;
  qeCBCGPGridCtrl* m_grid = nullptr;
  std::function<void()> m_runReport;
  qeStroke m_stroke;
};

class qePartListAddPropertyDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 383;
  static constexpr int32_t IDC_LABEL = 1641, IDC_HEADER = 1324, IDC_GRID = 1000;
  enum Column { kColAdd, kColProperty };

  explicit qePartListAddPropertyDlg(qeViewFrame* frame = nullptr);
  static plat::ui::DialogTemplate MakeTemplate();

  // Marks the current row as the only ticked one and shows its header.
  void ChooseCurrentRow();
  void OnChangeHeader();
  void FillGrid();
  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }
  void Layout(int32_t cx, int32_t cy);

  bool OnInitDialog() override;
  void OnOK() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  bool HandleControl(int32_t id, uint16_t code) override;
  void OnSize(int32_t width, int32_t height) override { Layout(width, height); }

  qePartListColumns* columns = nullptr;
  qePartListColumns* catalogue = nullptr;
  const plat::ui::Font* font = nullptr;
  int32_t insertAfter = -1;

 private:
  void SetHeaderText(const std::string& text);
  qeViewFrame* m_frame;
  qeCBCGPGridCtrl* m_grid = nullptr;
  bool m_settingHeader = false;
  qeStroke m_stroke;
};

class qePartListEditPropertyDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 389;
  static constexpr int32_t IDC_LABEL = 1641, IDC_HEADER = 1324;

  explicit qePartListEditPropertyDlg(qeViewFrame* frame = nullptr);
  static plat::ui::DialogTemplate MakeTemplate();
  void Layout(int32_t cx, int32_t cy);

  bool OnInitDialog() override;
  void OnOK() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnSize(int32_t width, int32_t height) override { Layout(width, height); }

  const plat::ui::Font* font = nullptr;
  qePartListReportItem* item = nullptr;

 private:
  qeViewFrame* m_frame;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
