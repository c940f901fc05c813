// What the import from running programs needs of the main frame. The frame
// lives in the application layer above this one; it implements this
// interface and hands it to the running-application actions.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/qeString.h"

namespace qeLibrary {

// One design the frame is to open: the file, the design kind after
// extraction and, for a PADS ASCII file written by PADS Layout, the PADS
// Layout design it stands for (the opened view takes that name and the
// frame deletes the written file).
struct stRunningAppImportPath {
  qeString strPath;
  qeString strPadsDesign;
  int32_t nKind = 0;
};

class qeRunningAppImportFrame {
 public:
  // The tool mode while the popup import runs, and while a document loads.
  static constexpr int kModeImporting = 9;
  static constexpr int kModeLoading = 8;

  virtual ~qeRunningAppImportFrame() = default;
  // The main window exists (nothing is imported without it).
  virtual bool HasMainWindow() = 0;
  virtual int GetToolMode() = 0;
  virtual void SetToolMode(int mode) = 0;
  // Bracket every change of the tool mode.
  virtual void EndToolMode() = 0;
  virtual void BeginToolMode() = 0;
  // While set, the frame shows no busy window between the opens of a batch.
  virtual void SetBatchOpen(bool on) = 0;
  // Starts opening `path` as `kind`; `padsDesign` as in the entries above
  // (empty for other files).
  virtual void OpenDocument(const qeString& path, int32_t kind, const qeString& padsDesign) = 0;
  // Hands the list to the frame, which opens the entries one after the
  // other once the current handler has returned.
  virtual void PostOpenList(std::vector<stRunningAppImportPath> list) = 0;
  // Serves messages while a document loads (the tool mode is 8 or the
  // active view is loading).
  virtual void WaitWhileLoading() = 0;
};

}  // namespace qeLibrary
