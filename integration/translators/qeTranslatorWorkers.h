// The work of the three translator dialogs, run on their worker threads:
// the export through the format's writer, then the hand-over to the ECAD
// tool or, when it is missing, the archive for another machine.
//
// Nothing is packed, started or imported unless the writer succeeded; a
// failed export is reported ("Could not write ...") and the work still ends
// with "Ready" to the view and message 103 to the dialog. Started programs
// get the output folder as their work folder (the process-wide current
// folder is never changed).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qeSystem.h"
#include "platform/window.h"

namespace qeLibrary {

class qeLibBoard;

// The dialog's message that ends its work.
constexpr uint32_t QE_MSG_TRANSLATOR_DONE = 103;
// The frame's status-text message (a string literal in wparam).
constexpr uint32_t QE_MSG_TRANSLATOR_STATUS = 0x00CB;

// The argument record of one run: what the dialog hands its worker, and
// what the worker did (read by the dialog and by tests after the run).
struct stTranslatorJob {
  qeLibBoard* board = nullptr;
  int32_t designKind = 0;
  // The ".brd" path (Allegro), the output folder (BoardStation) or the
  // output path (PADS).
  std::string output;
  plat::WindowHandle statusWindow = 0, viewWindow = 0, doneWindow = 0;
  // PADS: the ASCII version code and the copper line width (basic units).
  int32_t padsVersion = 0x40006;
  double copperWidth = 0;

  // ---- results
  bool exported = false;
  // The tool started (Allegro, the BoardStation script), or null.
  qeProcessHandle started;
  // BoardStation: the load log appeared.
  bool loaded = false;
  // The archive written, or empty.
  std::string archive;
  // PADS: the raise-layers answer, and whether the design was saved.
  bool raiseLayers = false;
  bool savedDesign = false;
};

// BoardStation polls for its load log this often, 50 ms apart on the
// platform clock.
constexpr int32_t QE_BOARDSTATION_POLLS = 500;
constexpr int64_t QE_BOARDSTATION_POLL_MS = 50;

void qeRunAllegroJob(stTranslatorJob& job);
void qeRunBoardStationJob(stTranslatorJob& job);
void qeRunPadsJob(stTranslatorJob& job);

// The export steps alone (the dialogs' workers call them first).
bool qeExportAllegro(qeLibBoard& board, const std::string& brdPath);
bool qeExportBoardStation(qeLibBoard& board, const std::string& folder);
// Writes the PADS ASCII file; `raiseLayers` gets the writer's answer.
bool qeExportPadsAscii(qeLibBoard& board, const std::string& ascPath, int32_t version, double copperWidth,
                       bool& raiseLayers);

// The saved-file box: names `file` after `text` and offers "Open Folder".
// Nothing without a visible user interface or when the file has no folder.
// From a worker it is shown on the user-interface thread while the worker
// waits.
void qeShowSavedMessage(const std::string& text, const std::string& file);

}  // namespace qeLibrary
