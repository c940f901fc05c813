// Getting a design out of a running ECAD program so the viewer can open it:
// the file the program holds open, or what the program is made to write
// (BoardStation's design files, PADS Layout's PADS ASCII export, OrCAD
// Capture's EDIF export).
//
// Files the viewer has PADS Layout write go into a fresh folder inside the
// application's private work base ("import/<stamp>-<name>/"), the folder
// the frame later deletes again once the design is open.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "foundation/qeTime.h"

namespace qeLibrary {

class qeProcess;

namespace plat::ui {
class Widget;
}

// What one extraction works on: the row's program and design file, and how
// PADS Layout is reached.
struct stRunningAppSource {
  qeProcess* process = nullptr;  // not owned
  qeFile* file = nullptr;        // the row's design file; may be changed
  int32_t kind = 0;              // the row's design kind; 0x6xxxx become 0x60000
  // PADS Layout: attach to the running instance instead of the design file.
  bool useRunningPads = false;
  // Where a box about the row is shown (may be null).
  plat::ui::Widget* owner = nullptr;
  // PADS Layout: the design the written ASCII file stands for (set on
  // success).
  qeString padsDesign;
};

class qeRunningAppImport {
 public:
  // Design kinds of the rows.
  static constexpr int32_t kKindFamily = 0xFF0000;
  static constexpr int32_t kAllegro = 0x10000, kBoardStation = 0x20000, kXpedition = 0x30000, kPads = 0x40000,
                           kZuken = 0x50000, kSchematic = 0x60000, kCapture = 0x60002, kZukenSystem = 0x60007,
                           kDesignArchitect = 0x60008, kViewDraw = 0x600FF;

  // The application's private work base, the one PADS Layout's macro files
  // go to (qePowerPCB::SetWorkBaseSource); without one the import folder
  // falls back as below.
  static std::string WorkBase();

  // A fresh folder for the files written for one import of `name`:
  // "<work base>/import/<yyyymmddhhmmss>-<name>[-n]/", with a trailing '/'.
  // `name` is reduced to a plain file name first. A folder that is taken
  // (by an earlier import in the same second, or by a file) is never
  // reused: a suffix -2, -3, ... is added. When the import folder cannot be
  // made the work base's import folder, or else the temporary folder, is
  // given instead.
  static void MakeImportFolder(qeString& folder, const qeString& name);
  static void MakeImportFolder(qeString& folder, const qeString& name, const qeTime& now);
  // `name` as one plain file name: separators, control characters and ".."
  // become '_'; an empty name or one of dots only becomes "design".
  static qeString PlainFileName(const qeString& name);

  // The path the viewer is to open for the row, by its kind. False when
  // the kind cannot be opened or the program did not deliver the design.
  static bool ExtractDesign(stRunningAppSource& source, qeString& path);
  // BoardStation writes its design files; the row's file then names the
  // design folder.
  static bool ExtractBoardStation(stRunningAppSource& source);
  // PADS Layout writes its design as PADS ASCII into a fresh import folder.
  // True only when that file exists and is not empty; `path` is the file.
  static bool ExtractPads(stRunningAppSource& source, qeString& path);
  // OrCAD Capture exports its design; `path` receives the project path.
  static bool ExtractCapture(stRunningAppSource& source, qeString& path);
};

}  // namespace qeLibrary
