// What the output pane's report pages (net length, part list) share: the
// report text of a grid without its hidden first column, and saving it as a
// tab-delimited file the user chooses in the documents folder.
#pragma once

#include <string>

#include "platform/ui/widget.h"
#include "ui/qeCBCGPGridCtrl.h"

namespace qeLibrary {

// Titles and rows of columns 1 to the last, tab-delimited, as a report.
std::string qeGridReportText(qeCBCGPGridCtrl* grid);
// Writes `text` beside `path` and renames it over it when complete (a failed
// write leaves an older report whole and is reported); false on failure.
bool qeWriteReportFile(const std::string& path, const std::string& text);
// Asks for the report file (".txt" added to a name without a dot); false
// when the user cancelled.
bool qeChooseReportFile(plat::ui::Widget* owner, std::string& path);

}  // namespace qeLibrary
