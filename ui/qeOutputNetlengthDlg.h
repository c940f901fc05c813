// qeOutputNetlengthDlg: the "Net Length" page of the output pane. A tool
// strip (Save, Copy, Preference, Refresh, the mode list, "Real Time" and
// "Fit Selected") over a grid that lists the net-length engine's results,
// one row per result item, grouped by connection or net. Selecting rows
// selects the measured segments, pins and vias in the active view; Save
// writes the grid as tab-delimited text, Copy puts it on the clipboard.
//
// The page reads the engine but never runs it itself: runs go through the
// host (the main frame), which then calls Refresh. The hidden column 0
// holds the item's index in its group; it is never saved or copied.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/qeContainerMap.h"
#include "foundation/qeString.h"
#include "platform/ui/dialog.h"
#include "ui/qeCBCGPGridCtrl.h"

namespace qeLibrary {

class qeEnvironmentINI;
class qeLibBoard;
class qeNetLength;
class qeNetLengthResultItem;
class qePCBView;

// What the net-length page and its preference dialog need of the main
// frame.
class qeNetLengthHost {
 public:
  virtual ~qeNetLengthHost() = default;
  // The active design view (null when none).
  virtual qePCBView* GetNetLengthView() = 0;
  // A new run of the engine on the active board, then a refill of the page.
  virtual void RunNetLength() {}
  // The report preference dialog.
  virtual void ShowNetLengthPreferences() {}
  // The properties pane.
  virtual void ShowProperties() {}
  // The report pages' shared "Fit Selected" switch.
  virtual int GetReportFitSelected() const { return 1; }
  virtual void SetReportFitSelected(int on) { (void)on; }
  // The saved-file notice (message, path).
  virtual void ShowSavedFile(const std::string& text, const std::string& path) {
    (void)text;
    (void)path;
  }
  // The mouse settings strokes are recognised with (null: none).
  virtual const qeEnvironmentINI* GetStrokeSettings() { return nullptr; }
  // Where modal boxes of the page belong (may be null).
  virtual plat::ui::Widget* DialogOwner() { return nullptr; }
};

// The lengths of one result item: routed per layer number (4094 as given),
// unrouted (guides) and their total.
struct stNetLengthItemLengths {
  std::map<int32_t, double> routed;
  double unrouted = 0;
  double Total() const;
};

class qeOutputNetlengthDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 371;
  static constexpr int32_t IDC_SAVE = 1044, IDC_COPY = 1045, IDC_PREFERENCE = 1046, IDC_REFRESH = 1635,
                           IDC_REALTIME = 1634, IDC_FIT = 1295, IDC_MODE = 1440, IDC_GRID = 1000;
  // Commands of the row menu.
  static constexpr int32_t ID_COPY = 33006, ID_PROPERTIES = 33007, ID_GRAYSCALE = 33021, ID_FIT = 33022;
  // Background of the rows of every other group, starting with the first.
  static constexpr uint32_t kFirstGroupColour = 0xF5F5F5, kSecondGroupColour = 0xFFFFFF;

  qeOutputNetlengthDlg();
  ~qeOutputNetlengthDlg() override;

  void SetHost(qeNetLengthHost* host) { m_host = host; }
  void SetEngine(qeNetLength* engine) { m_engine = engine; }
  qeNetLength* GetEngine() const { return m_engine; }

  // Empties the grid and refills it from the engine's results of `board`
  // (null: no layer columns).
  void Refresh(qeLibBoard* board);
  // The objects of the selected rows become the board's selection.
  void SelectRowObjects();
  // The grid (columns 1 to the last) to the clipboard; nothing with two or
  // more selection ranges.
  void CopyToClipboard();
  // The report text that Save writes: columns 1 to the last, titles first.
  std::string ReportText() const;
  // Writes the report to `path`; false, reported through the message
  // catalogue, when the file cannot be written (an old file then stays).
  bool WriteReport(const std::string& path) const;
  // Asks for a file and saves the report into it.
  void OnBtnSave();
  void OnRealTime();
  void OnFitSelected();
  void OnModeChanged();
  void OnGridClick(int32_t x, int32_t y);
  void OnGridKeyUp(uint32_t key, bool ctrl);
  // The row menu at a grid point; answers the command chosen (0 none).
  int32_t ShowContextMenu(int32_t x, int32_t y);

  // Whether the item gets a row under the engine's options.
  bool ShowsItem(const qeNetLengthResultItem& item) const;
  // The connection text of an item: start pin, the pins and series parts
  // passed, end pin, joined by " >".
  std::string ConnectionText(const qeNetLengthResultItem& item) const;
  static stNetLengthItemLengths MeasureItem(const qeNetLengthResultItem& item);

  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }
  // Layer number (4094 as the conductor count) to grid column.
  const std::map<int32_t, int32_t>& GetLayerColumns() const { return m_layerColumns; }
  void LayoutControls(int32_t width, int32_t height);

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  bool OnIdle(int32_t count) override;
  void OnSize(int32_t width, int32_t height) override { LayoutControls(width, height); }

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  void XFillRows(qeLibBoard* board);
  void XScanItemLayers(const qeNetLengthResultItem& item, int32_t conductors);
  void XBuildColumns(qeLibBoard* board);
  void XAddItemRow(const qeNetLengthResultItem& item, int32_t index, int32_t conductors, uint32_t colour);
  bool XFitSelected() const;
  void XPickCellUnder(int32_t x, int32_t y);

  qeNetLengthHost* m_host = nullptr;
  qeNetLength* m_engine = nullptr;
  qeCBCGPGridCtrl* m_grid = nullptr;
  std::map<int32_t, int32_t> m_layerColumns;
  qeContainerMap<int32_t, bool>* m_layersInUse = nullptr;
  bool m_ctrlHeld = false;
  bool m_refilling = false;
};

}  // namespace qeLibrary
