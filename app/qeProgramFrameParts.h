// The program's own parts of the main frame: what the frame leaves to
// other subsystems, filled here as they are built.
#pragma once

#include <string>

#include "app/CMainFrame.h"

namespace qeLibrary {

class qeProgramFrameParts : public qeFrameParts {
 public:
  explicit qeProgramFrameParts(CMainFrame& frame) : m_frame(frame) {}

  // The re-save of the running package: the frame's builder writes the
  // current design with the package record it was opened with, locked with
  // the key it was unlocked with, over `destination`.
  bool BuildPackage(qeFrameView& view, const std::string& documentPath, const std::string& destination) override;
  // The properties pane shows one object (null or the design itself:
  // nothing), or counts a selection.
  void ShowPropertiesOf(const void* object) override;
  void ShowPropertiesOfList(const std::vector<const qeObjCad*>& list) override;

 private:
  CMainFrame& m_frame;
};

}  // namespace qeLibrary
