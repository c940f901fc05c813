// The windows the frame's export, running-application and pair-PCB commands
// open: the translator dialogs (PADS, Allegro, BoardStation), the
// running-application dialog and the dialog that sets up a synchronisation
// with Xpedition. The frame decides whether and with what they open; what
// each then does is its own. Every slot does nothing (or answers Cancel)
// until its window is built.
#pragma once

#include <cstdint>

#include "platform/ui/widget.h"

namespace qeLibrary {

class qeLibBoard;

class qeIntegrationDialogs {
 public:
  virtual ~qeIntegrationDialogs() = default;

  // The modal translator dialogs, each given the board and its full type
  // word; the dialog's own answer.
  virtual intptr_t RunPadsTranslator(qeLibBoard& board, int32_t typeWord) {
    (void)board;
    (void)typeWord;
    return 0;
  }
  virtual intptr_t RunAllegroTranslator(qeLibBoard& board, int32_t typeWord) {
    (void)board;
    (void)typeWord;
    return 0;
  }
  virtual intptr_t RunBoardStationTranslator(qeLibBoard& board, int32_t typeWord) {
    (void)board;
    (void)typeWord;
    return 0;
  }
  // The running-application dialog takes the board (null for a schematic)
  // and the direction (2: export), looks for the running tools and shows
  // itself modelessly.
  virtual void ShowRunningApplications(qeLibBoard* board, int32_t direction) {
    (void)board;
    (void)direction;
  }
  // The synchronisation dialog, modal in `font`; true on OK with the
  // user's choice in `choice`.
  virtual bool RunPairSyncDialog(const plat::ui::Font& font, int32_t& choice) {
    (void)font;
    (void)choice;
    return false;
  }
};

}  // namespace qeLibrary
