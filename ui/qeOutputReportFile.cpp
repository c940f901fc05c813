/*
 * Provides the steps for saving a report: choosing a path, taking the grid's text without column
 * 0, and replacing the file.
 */
#include "ui/qeOutputReportFile.h"

#include "foundation/qeMsg.h"
#include "platform/files.h"
#include "platform/ui/dialog.h"

namespace qeLibrary {

std::string qeGridReportText(qeCBCGPGridCtrl* grid) {
  std::string text;
  if (grid == nullptr || grid->ColumnCount() < 2) return text;
  grid->SetClipboardSeparator("\t");
  grid->GetColumnsText(text, kGridExportText | kGridExportTitles | kGridExportReport, 1, grid->ColumnCount() - 1);
  return text;
}

bool qeWriteReportFile(const std::string& path, const std::string& text) {
  // An empty path is reported like a failed write.
  if (path.empty() || !plat::ReplaceFileAtomically(path, text, 0644)) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_ARCHIVE_WRITEFAILED_S", path.c_str());
    return false;
  }
  return true;
}

bool qeChooseReportFile(plat::ui::Widget* owner, std::string& path) {
  plat::ui::FileDialogOptions options;
  options.save = true;
  options.title = "Save";
  std::string folder = plat::DocumentsFolder();
  if (folder.empty() || !plat::IsFolder(folder)) folder = "/";
  options.folder = folder;
  options.filters = {{"Text (Tab delimited) (*.txt)", "*.txt"}};
  if (!plat::ui::ChooseFile(owner, options, path)) return false;
  // The search starts after the last slash, so a dot in a folder name does not count: "/v1.2/list"
  // becomes "/v1.2/list.txt", while "list.csv" keeps its ending.
  if (path.find('.', path.find_last_of('/') + 1) == std::string::npos) path += ".txt";
  return true;
}

}  // namespace qeLibrary
