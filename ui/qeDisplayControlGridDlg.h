// qeDisplayControlGridDlg: the "Grid" page of the display-control dialog.
// For the active view's kind of document (0 board, 1 schematic, 2 Gerber)
// it edits the routing grid (the X:Y step the view snaps to, with the list
// of recent steps, current first), snapping, and the display grid's
// interval (1-10) and style. Every value lives in the frame's settings
// object and is written there as soon as a control changes; the host's
// Cancel copies the whole settings object back.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/dialog.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeEnvironmentINI;
class qeViewFrame;

class qeDisplayControlGridDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 324;
  static constexpr int32_t kSnapId = 1308, kIntervalId = 1024, kGridBoxId = 1383, kStyleBoxId = 1382,
                           kRoutingLabelId = 1330, kGridLabelId = 1325, kDisplayLabelId = 1331,
                           kIntervalLabelId = 1327, kStyleLabelId = 1076, kRoutingLineId = 1336,
                           kDisplayLineId = 1337;
  static constexpr int32_t kIntervalMin = 1, kIntervalMax = 10;

  explicit qeDisplayControlGridDlg(qeViewFrame* frame);
  ~qeDisplayControlGridDlg() override;

  // What Enter, Esc and the strokes 6 and 7 do: the host's OK and Cancel.
  void SetHostActions(std::function<void()> ok, std::function<void()> cancel);
  // The settings object (null: every handler does nothing) and the kind.
  void SetSettings(qeEnvironmentINI* settings) { m_pSettings = settings; }
  void SetDocKind(int32_t kind) { m_nDocKind = kind; }
  int32_t GetDocKind() const { return m_nDocKind; }
  // The unit a typed step is checked in: the active design's.
  void SetUnit(int32_t unit) { m_nUnit = unit; }

  // Shows the kind's values.
  void Refresh();
  // The grid box's text becomes the kind's current grid. A text that does
  // not parse, or a step not above 0, changes nothing; a step no design
  // can hold or too fine to keep changes nothing either, and a message box
  // says why once the box shows the kept grid again.
  void Apply();
  void SetChildFont(const plat::ui::Font& font);

  void OnSnapToGrid();
  void OnGridStyleChange();
  void OnIntervalChange();
  void OnGridSelChange();
  void OnGridKillFocus();

  bool OnInitDialog() override;
  void DoDataExchange(plat::ui::DataExchange& dx) override;
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  void LayoutControls();
  void UpdateGridIndicators();
  // Adds the text as the kind's current grid; a refusal the user is told
  // of shows the kept grid, then the message box.
  void XAddGrid(const std::string& text);

  qeViewFrame* m_frame;
  qeEnvironmentINI* m_pSettings = nullptr;
  int32_t m_nDocKind = 0;
  int32_t m_nUnit = 0;  // mils until the host sets it
  // Set while a refusal's message box is up: the box's losing the focus to
  // it applies nothing again.
  bool m_bApplying = false;
  int32_t m_nSnap = 0;
  int32_t m_nInterval = 1;
  int32_t m_nStyle = 0;
  // The input filter that reports the grid box losing the focus.
  int32_t m_focusFilter = -1;
  qeStroke m_stroke;
  std::function<void()> m_onOk, m_onCancel;
};

}  // namespace qeLibrary
