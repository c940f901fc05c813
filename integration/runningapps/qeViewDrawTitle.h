// The project a ViewDraw or DxDesigner main window names in its title
// ("ViewDraw - C:\work\board.prj - [top.1]"). Both the running-application
// list and the ViewDraw cross-probe channel read it.
#pragma once

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

// The text after the first " - " up to and including the last ".PRJ" (case
// ignored) that is followed by " -", else up to the end when the title holds
// ".PRJ" at all. A title with " - " but no ".PRJ" anywhere is appended
// unchanged to `unresolved` (when given): the tool cut the path short, and the
// list tells the user so. Empty when no path is found.
qeString GetViewDrawProjectPath(const qeString& title, qeContainerVector<qeString>* unresolved);

}  // namespace qeLibrary
