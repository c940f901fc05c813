// The exchange with a running PADS Layout: component placement and
// reference-designator labels written into its design, its view zoomed to
// what the viewer shows and the viewer's visibility copied into it.
//
// Every operation makes its own qePowerPCB and lets it go at its end. PADS
// Layout is reached either as the running instance (the running-application
// list found exactly one, or could not find the design file on disk) or as
// the instance that holds the design file.
//
// All coordinates sent to PADS Layout are basic units (1/38,100,000 inch)
// plus the offset the PADS document reports.
//
// A failing automation call ends only the operation it happened in: it is
// logged, PADS Layout's "DRC" and "Nudge" preferences are put back and the
// caller goes on.
#pragma once

#include <cstdint>

#include "foundation/qeString.h"

namespace qeLibrary {

class qeDispatchDriver;
class qeInstComp;
class qeLibBoard;
class qePCBView;
class qePowerPCB;

class qePadsLayoutExchange {
 public:
  // A component is moved when x or y differ by more than this many basic
  // units, turned when the angles differ by more than this many degrees; a
  // label value is sent when it differs by more than kLabelTolerance.
  static constexpr double kMoveTolerance = 1.1;
  static constexpr double kTurnTolerance = 1.1;
  static constexpr double kLabelTolerance = 10.0;

  // `board` (not owned) is the design written into PADS Layout; null logs
  // an invalid board on every update. `useRunning` attaches to the running
  // instance instead of the one that holds the design path.
  qePadsLayoutExchange(qeLibBoard* board, bool useRunning) : m_board(board), m_useRunning(useRunning) {}

  // Attaches `pads` to PADS Layout for `path`. False, with a warning, only
  // when the path is refused (a byte above 0x7F and no running instance to
  // use); otherwise the caller tests pads.IsAttached().
  static bool Connect(qePowerPCB& pads, const qeString& path, bool useRunning);

  // Moves, turns and flips the PADS components whose viewer component is
  // placed and sits elsewhere. Answers how many components were changed;
  // -1 when the update stopped before the first component.
  int32_t UpdateComponents(const qeString& path);
  // Sends position, width, angle, mirror and justification of the viewer's
  // reference-designator labels to the matching PADS labels. Answers how
  // many labels were changed; -1 when it stopped before the first one.
  int32_t UpdateLabels(const qeString& path);

  // Shows in PADS Layout the area `view` shows. False when the link is
  // empty, refused or PADS Layout cannot be reached (the caller drops the
  // link then); true when there is nothing to show (no view, a loading
  // view, no board) or it was shown.
  static bool CrossProbeToPads(const qeString& link, bool useRunning, qePCBView* view);
  // Copies the visibility of `view` into PADS Layout; results as above.
  static bool SendDisplayToPads(const qeString& link, bool useRunning, qePCBView* view);

  // `degrees` in [0, 360); not-a-number and infinities stay what they are.
  static double FoldAngle(double degrees);

 private:
  struct stUpdate;
  // One step on a PADS component whose viewer component is placed.
  using ComponentStep = void (qePadsLayoutExchange::*)(stUpdate& update, const qeDispatchDriver& item,
                                                       const qeString& refDes, const qeInstComp& comp);
  // Connects, brackets the steps with the preferences and runs `step` on
  // every PADS component; the number of changes, -1 when it stopped early.
  int32_t XRunUpdate(const qeString& path, const char* startText, const char* endFormat, ComponentStep step);
  void XUpdateComponent(stUpdate& update, const qeDispatchDriver& item, const qeString& refDes,
                        const qeInstComp& comp);
  void XUpdateLabels(stUpdate& update, const qeDispatchDriver& item, const qeString& refDes, const qeInstComp& comp);

  qeLibBoard* m_board;
  bool m_useRunning;
};

}  // namespace qeLibrary
