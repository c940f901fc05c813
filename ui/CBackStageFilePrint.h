// CBackStageFilePrint: the backstage's Print page.
//
// Prints the design of one open design view on the chosen printer: a set
// of board layers or schematic sheets picked in the page grid, one per
// sheet of paper or all merged onto one, or what the view shows now. The
// page keeps its printer settings (printer, paper, orientation, copies) for
// its own life; choosing a printer changes nothing outside the program. A
// print builds a qePrintJob from the grid and runs it through the progress
// dialog, which prints on a thread of its own.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/print.h"

namespace qeLibrary {

class CBackStageFilePrint;
class qeCBCGPGridCtrl;
class qeIconComboBox;
class qePCBView;
class qePrintJob;

// What the page asks of the main frame.
class qePrintPageHost {
 public:
  virtual ~qePrintPageHost() = default;
  // The open design views, in the order of their documents.
  virtual std::vector<qePCBView*> DesignViews() const = 0;
  virtual qePCBView* ActiveDesignView() const = 0;
  // Makes the view the active one and refreshes every pane.
  virtual void ActivateDesignView(qePCBView* view) = 0;
  // The open print page (null when it goes away).
  virtual void SetPrintPage(CBackStageFilePrint* page) = 0;
  // Closes the backstage (after a print that did not ask to stay).
  virtual void CloseBackstage() = 0;
};

// A text with every run of digits widened to five with leading zeros, so
// that names compare by their numbers: L2 gives L00002, SIG12A SIG00012A.
std::string qePadDigitRuns(const std::string& text);

// The document list's entries: the listed views and their texts (views
// without a name are left out). The Print and the Share Package pages both
// list the open designs this way.
struct qeDocumentListEntry {
  qePCBView* view = nullptr;
  std::string text;  // UTF-8
};
std::vector<qeDocumentListEntry> qeListDesignViews(const std::vector<qePCBView*>& views);

class CBackStageFilePrint : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 317;
  static constexpr int32_t kTitleId = 1516, kDocumentId = 1511, kRangeCaptionId = 1744, kCurrentViewId = 1742,
                           kPagesId = 1741, kMergeId = 1778, kGridId = 1779, kAnythingId = 1046, kNothingId = 1045,
                           kLineId = 1751, kPrintCaptionId = 1731, kPrintId = 1044, kCopiesCaptionId = 1732,
                           kCopiesId = 1324, kCopiesSpinId = 1739, kSizingCaptionId = 1753, kSizingId = 1752,
                           kKeepOpenId = 1780, kPrinterCaptionId = 1733, kPrinterId = 1440,
                           kSettingsCaptionId = 1734, kOrientationId = 1735, kPaperId = 1736, kColourId = 1743,
                           kInfoCaptionId = 1754, kDateTimeId = 1295, kPageNameId = 1526;
  // Grid columns.
  static constexpr int32_t kColId = 0, kColAll = 1, kColPrint = 2, kColName = 3;

  static constexpr const char* kErrorPrefix = "The following error occurred:\n";
  static constexpr const char* kLandscape = "  Landscape Orientation";
  static constexpr const char* kPortrait = "  Portrait Orientation";

  explicit CBackStageFilePrint(qePrintPageHost* host, plat::ui::Widget* owner = nullptr);
  ~CBackStageFilePrint() override;

  bool OnInitDialog() override;
  void OnWindowDestroyed() override;

  // The 119 paper names (index = paper code; entry 0 a placeholder), as
  // the screen shows them (UTF-8).
  static const std::vector<std::string>& PaperNames();

  // Notifications (public so that the backstage and tests can drive them).
  void OnPrint();
  // Builds and runs one job; true after a successful print, else false with
  // the message set (empty after a cancel).
  bool DoPrint(std::string& message);
  // The job of the page's settings and grid: its range, options, pages and
  // page names (the sizes come from the printer). False with the message
  // when there is nothing to print.
  bool BuildJob(qePrintJob& job, std::string& message);
  // The job's sizes from the device: the printable size in whole
  // millimetres, back in device pixels at each axis' resolution.
  static void SizeJob(qePrintJob& job, const plat::ui::PrinterDC& dc);
  void OnDocumentChange();
  void OnPrinterChange();
  void OnOrientationChange();
  void OnPaperChange();
  void OnColorModeChange();
  void OnPageSizingChange();
  void OnPagesRange();
  void OnCurrentViewRange();
  void OnMergeCheck();
  void OnNothing();
  void OnAnything();
  // The grid's press and release of the left button (grid coordinates);
  // a check change of one row goes to every selected row.
  void OnGridPress(int32_t x, int32_t y);
  void OnGridRelease(int32_t x, int32_t y);

  qeCBCGPGridCtrl* Grid() const { return m_grid; }
  // Rows of the grid that are not groups, in display order.
  std::vector<int32_t> DataRows() const;
  bool RowChecked(int32_t row, int32_t col) const;
  void SetRowChecked(int32_t row, int32_t col, bool on);
  std::string RowName(int32_t row) const;

  const std::string& CurrentPrinter() const { return m_currentPrinter; }
  const plat::ui::PrinterSettings& Settings() const { return m_settings; }
  int32_t Range() const { return m_range; }
  int32_t ColorMode() const { return m_colorMode; }
  int32_t ActualSize() const { return m_actualSize; }
  int32_t Copies() const { return m_copies; }
  bool HasPrinters() const { return !m_printers.empty(); }

 private:
  static plat::ui::DialogTemplate MakeTemplate();
  void InitPage();
  void FillDocumentList();
  bool EnumeratePrinters();
  void FillPrinterList();
  void ChangePrinter();
  void FillPageSizingList();
  void FillOrientationList();
  void FillPaperList();
  void FillColorModeList();
  void CreatePageGrid();
  void FillPageGrid();
  void ShowPageColumns();
  void SetCheckColumnWidth(int32_t col, int32_t width);
  void ShowMergedColumns();
  void PresetAllColumn();
  void MirrorViewVisibility();
  void UpdateMergeCheck();
  void DisableAll();
  void SetGridEnabled(bool on);
  int32_t AddGroupRow(int32_t& group, const std::string& caption);
  void AddLayerRow(int32_t parent, uint32_t id, const std::string& name);
  void ApplyCheckToSelection(int32_t row, int32_t col, bool value);
  void Layout();
  const plat::ui::PrinterInfo* FindPrinter(const std::string& name) const;
  bool Checked(int32_t id) const;
  void SetChecked(int32_t id, bool on);
  void EnableItem(int32_t id, bool on);
  qePCBView* ActiveView() const;
  void ShowMessage(const std::string& text);

  qePrintPageHost* m_host;
  std::vector<qePCBView*> m_views;
  std::vector<plat::ui::PrinterInfo> m_printers;
  plat::ui::PrinterSettings m_settings;
  std::string m_currentPrinter;
  int32_t m_copies = 1;
  int32_t m_range = 0;
  int32_t m_colorMode = 0;
  int32_t m_actualSize = 0;
  bool m_printDateTime = false, m_printPageName = false, m_keepOpen = false;
  bool m_pressInHeader = false;
  int32_t m_pressRow = 0, m_pressCol = -1;
  bool m_pressValue = false;
  qeCBCGPGridCtrl* m_grid = nullptr;
  std::map<int32_t, std::string> m_rowNames;  // grid row -> the name as the design holds it
  qeIconComboBox* m_orientation = nullptr;
  qeIconComboBox* m_paper = nullptr;
  qeIconComboBox* m_colour = nullptr;
};

}  // namespace qeLibrary
