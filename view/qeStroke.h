// qeStroke: the mouse-stroke recogniser.
//
// The user drags with a mouse button held; the recorded path is reduced to
// the cells of a 3 x 3 grid laid over the path's own bounding box
// (numbered like a telephone keypad) and the cell string is looked up in
// the built-in table of strokes. The caller decides what the stroke id
// does: 6 (left to right) and 7 (right to left) are the dialogs' OK and
// Cancel, 1 is a click without movement, 0 matched nothing.
//
// The design view holds one and drives it from its mouse handlers; dialogs
// hold one each and feed it from their pre-translation through
// TrackDialogMessage.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "platform/ui/dialog.h"

namespace qeLibrary {

class qeEnvironmentINI;

class qeStroke {
 public:
  qeStroke();
  virtual ~qeStroke();
  qeStroke(const qeStroke&) = delete;
  qeStroke& operator=(const qeStroke&) = delete;

  // Appends a point (window pixels) and widens the bounds to include it;
  // the first point of a stroke sets the bounds, wherever it lies.
  void AddPoint(const qePoint& point);
  // Empties the point list and sets the bounds to zero (the cell string
  // stays as the last recognition left it).
  void Clear();
  // The stroke id of the recorded path, 0 when nothing matched or no point
  // is recorded.
  int32_t Recognize();
  // A copy of recorded point `index` (0 is the first point of the stroke).
  qePoint GetPoint(int32_t index) const;
  int32_t GetPointCount() const { return m_points.GetCount(); }
  qeRect GetBoundingBox() const { return m_bounds; }
  const qeString& GetCellString() const { return m_cells; }
  int32_t GetResult() const { return m_result; }

  // The id whose table holds the digit string `cells`, 0 when none does.
  int32_t Match(const qeString& cells) const;
  // The keypad cell ('1'..'9') of a point in the given bounds.
  static char CellOf(const qePoint& point, const qeRect& bounds);

  // Drives the recogniser from a dialog's input: the stroke button (the
  // middle one when the document kind's MDRAG is 1, "Stroke"; else the
  // right one when RDRAG is 1) starts a stroke with the mouse captured for
  // the dialog, moves add points, its release answers the stroke id. -1
  // for everything else, and always when neither button strokes. A stroke
  // whose dialog was closed or hidden meanwhile gives its capture back at
  // the next event (and when the recogniser goes); one whose dialog lost
  // the mouse (CaptureLost) or saw Esc ends there without a result.
  int32_t TrackDialogMessage(plat::ui::Dialog& dialog, const plat::ui::InputEvent& event,
                             const qeEnvironmentINI& settings);
  // The same operation under the name the message box uses.
  int32_t FilterDialogMessage(plat::ui::Dialog& dialog, const plat::ui::InputEvent& event,
                              const qeEnvironmentINI& settings) {
    return TrackDialogMessage(dialog, event, settings);
  }
  // A dialog's OK (stroke 6) and Cancel (stroke 7) gestures: tracks the
  // input and runs the matching action; true when one ran, or when the
  // input was an Esc that ended a stroke (and must go no further).
  static constexpr int32_t kDialogOkStroke = 6, kDialogCancelStroke = 7;
  bool RunDialogStrokes(plat::ui::Dialog& dialog, const plat::ui::InputEvent& event, const qeEnvironmentINI& settings,
                        const std::function<void()>& ok, const std::function<void()>& cancel);
  // Gives the mouse back when this recogniser captured it for a dialog
  // (a dialog closing in the middle of a stroke calls it).
  void ReleaseDialogCapture();
  // Esc while a dialog's stroke holds the mouse (this recogniser's, or
  // another dialog's: a page's Esc inside the dialog that holds the
  // stroke): the stroke ends with no result (its release is no stroke);
  // true when it did.
  bool EndStrokeOnEscape(const plat::ui::InputEvent& event);
  // A dialog's keys and strokes: Enter runs `ok` and Esc `cancel` when
  // `keys` allows (false while an in-place editor needs them), then the
  // strokes above when there are settings; true when one ran. Esc in the
  // middle of a stroke only ends the stroke (true, nothing runs).
  bool RunDialogKeys(plat::ui::Dialog& dialog, const plat::ui::InputEvent& event, const qeEnvironmentINI* settings,
                     bool keys, const std::function<void()>& ok, const std::function<void()>& cancel);

  // The settings kind of the main frame's active design view (2 Gerber
  // board, 1 schematic, 0 any other board or none). The frame registers it;
  // without one every dialog uses the board settings.
  static void SetDocumentKindSource(std::function<int()> source);
  static int GetDocumentKind();

 private:
  void XFillTable();
  void XBuildCells();

  qeContainerMap<uint32_t, qeContainerVector<uint32_t>> m_strokes;
  qeContainerMap<qeString, qeContainerVector<uint32_t>> m_names;
  qeContainerVector<qePoint> m_points;
  qeRect m_bounds;
  qeString m_cells;
  int32_t m_result = 0;
  // The dialog window this recogniser holds the mouse capture for.
  plat::ui::Widget* m_captureWindow = nullptr;
  // A dialog's stroke ended by Esc or a lost capture: the release of its
  // button that still comes gives no stroke.
  bool m_abandoned = false;
};

}  // namespace qeLibrary
