/*
 * Supplies the variant of the translator dialog whose target is a single ".brd" file. A proposed
 * path is written into the location box when the window is shown, Browse may replace it, and
 * OnTranslate reads it back as the only record of the choice. OnTranslate then clears an earlier
 * result, makes the folder and hands a job to the base class, whose worker runs qeRunAllegroJob.
 * Each step asks the frame for the source again and gives up quietly when there is no board.
 */
#include "integration/translators/qeTranslatorBrdDlg.h"

#include <filesystem>

#include "integration/translators/qeTranslatorRules.h"
#include "platform/files.h"
#include "platform/ui/controls.h"

namespace qeLibrary {

namespace fs = std::filesystem;
using D = qeTranslatorBrdDlg;

plat::ui::DialogTemplate qeTranslatorBrdDlg::MakeTemplate() {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = IDD;
  t.caption = "Translate to Allegro PCB Designer";
  t.rect = {0, 0, 500, 220};
  t.items = {
      {IDC_LOCATION_LABEL, ItemKind::Static, "Location :", {10, 10, 160, 25}, 0},
      {IDC_LOCATION, ItemKind::Edit, "", {10, 29, 390, 51}, 0},
      {IDC_BROWSE, ItemKind::Button, "Browse...", {410, 29, 490, 51}, 0},
      {IDC_OPTIONS_LABEL, ItemKind::Static, "Options :", {10, 64, 160, 79}, 0},
      {IDC_OVERWRITE, ItemKind::Check, "Overwrte existing files", {10, 85, 210, 100}, 0},
      {IDC_VOID_DATA, ItemKind::Check, "Include void data of Fill objects", {10, 105, 210, 120},
       plat::ui::kItemDisabled},
      {IDC_SEPARATOR, ItemKind::Static, "", {10, 142, 490, 143}, 0},
      {IDC_TRANSLATE, ItemKind::Button, "Translate", {230, 157, 310, 179}, plat::ui::kItemDefault},
      {IDC_CANCEL, ItemKind::Button, "Cancel", {320, 157, 400, 179}, 0},
      {IDC_HELP, ItemKind::Button, "Help", {410, 157, 490, 179}, plat::ui::kItemDisabled},
  };
  return t;
}

// The rows use the column order that the base class's OnSize applies: id, x, from right, y, width,
// from dialog width, height. The void-data row pushes the separator and buttons down, hence the
// height of 220, while the window's top still sits 100 above the frame's centre. The argument is
// not read.
qeTranslatorBrdDlg::qeTranslatorBrdDlg(int32_t)
    : qeTranslatorDlgBase(MakeTemplate(), {IDC_LOCATION, IDC_BROWSE, IDC_OVERWRITE, IDC_TRANSLATE, IDC_CANCEL, IDC_HELP},
                          {{IDC_LOCATION_LABEL, 10, false, 8, 150, false, 18},
                           {IDC_LOCATION, 10, false, 29, 110, true, 22},
                           {IDC_BROWSE, 90, true, 29, 80, false, 22},
                           {IDC_OPTIONS_LABEL, 10, false, 62, 150, false, 18},
                           {IDC_OVERWRITE, 10, false, 83, 230, false, 20},
                           {IDC_VOID_DATA, 10, false, 105, 230, false, 20},
                           {IDC_SEPARATOR, 10, false, 142, 20, true, 1},
                           {IDC_TRANSLATE, 270, true, 157, 80, false, 22},
                           {IDC_CANCEL, 180, true, 157, 80, false, 22},
                           {IDC_HELP, 90, true, 157, 80, false, 22}},
                          500, 220, 100) {}

bool qeTranslatorBrdDlg::OnInitDialog() {
  qeTranslatorDlgBase::OnInitDialog();
  // The void-data box is ticked but stays disabled: nothing reads it.
  if (auto* box = ItemAs<plat::ui::CheckBox>(IDC_VOID_DATA)) box->SetCheck(1);
  return true;
}

// The name comes from the design name, then from the input path, then from "New Design", and is
// made a valid file name before ".brd" is added. With folder "/work" and the name "main", already
// valid, the result is "/work/main.brd". The board itself need not exist, but its folder must.
std::string qeTranslatorBrdDlg::DefaultBoardPath(const stTranslatorSource& source) {
  if (source.inputPath.empty()) return {};
  std::string name = source.designName;
  if (name.empty())
    name = source.designKind == 0x20000 ? qeFileNameOf(source.inputPath) : qeBaseNameOf(source.inputPath);
  if (name.empty()) name = "New Design";
  const std::string folder = qeDirectoryOf(source.inputPath);
  if (!plat::IsFolder(folder)) return {};
  return folder + "/" + qeMakeValidFileName(name) + ".brd";
}

// Runs each time the window is shown, so a proposal that can be made replaces whatever the
// location held before. When none can be made the text stays.
void qeTranslatorBrdDlg::OnShowWindow(bool shown) {
  if (!shown || m_frame == nullptr) return;
  stTranslatorSource source;
  if (!m_frame->GetTranslatorSource(source) || source.board == nullptr) return;
  const std::string path = DefaultBoardPath(source);
  if (!path.empty()) SetLocation(path);
}

void qeTranslatorBrdDlg::OnBrowse() {
  stTranslatorSource source;
  if (m_frame == nullptr || !m_frame->GetTranslatorSource(source) || source.board == nullptr ||
      source.inputPath.empty())
    return;
  std::string name = source.designName;
  // Uses the same fallbacks as DefaultBoardPath, but without the special case for design kind
  // 0x20000.
  if (name.empty()) name = qeBaseNameOf(source.inputPath);
  if (name.empty()) name = "New Design";
  plat::ui::FileDialogOptions options;
  options.save = true;
  options.title = "Save As";
  options.folder = qeDirectoryOf(source.inputPath);
  options.fileName = qeMakeValidFileName(name);
  options.filters = {{"Allegro PCB Editor Files (*.brd)", "*.brd"}};
  std::string path;
  // Asks again, without a message, while the base name is empty or holds a rejected character; one
  // bad character is enough, since usable can't turn true again within a round. Cancelling keeps
  // the old location.
  for (;;) {
    if (!plat::ui::ChooseFile(m_frame->GetOwnerWidget(), options, path)) return;
    const std::string base = qeBaseNameOf(path);
    bool usable = !base.empty();
    for (char c : base) usable = usable && !qeIsRejectedNameChar(static_cast<unsigned char>(c));
    if (usable) break;
  }
  // A path whose folder does not exist clears the location, which disables Translate in the update
  // that follows.
  SetLocation(plat::IsFolder(qeDirectoryOf(path)) ? path : std::string());
  OnUpdateTranslate();
}

void qeTranslatorBrdDlg::OnTranslate() {
  // A second press while a job runs ends here, before any file is touched; StartWorker's own check
  // would come too late for the removals below.
  if (IsBusy() || m_frame == nullptr) return;
  stTranslatorSource source;
  if (!m_frame->GetTranslatorSource(source) || source.board == nullptr) return;
  const std::string output = GetLocation();
  if (output.empty()) return;
  const std::string folder = qeDirectoryOf(output);
  std::error_code ec;
  // The removals depend on the board file alone: if it is absent, a qed2pcb folder or qed2pcb.bat
  // beside it is left for the job to deal with.
  if (fs::exists(output, ec)) {
    // The question appears only when the box is unticked and a user interface is visible. Without
    // one the replacement goes ahead unasked, whereas the folder-based dialog stops in that case.
    if (!IsOverwriteTicked() && VisibleUI()) {
      const std::string question = output + " already exists.\nDo you want to replace it?";
      if (plat::ui::MessageBox(Window(), question, "Norvane Editor", plat::ui::BoxButtons::OkCancel,
                               plat::ui::BoxIcon::Question) != plat::ui::kIdOk)
        return;
    }
    fs::remove(output, ec);
    fs::remove_all(folder + "/qed2pcb", ec);
    fs::remove(folder + "/qed2pcb.bat", ec);
  }
  // A bare file name has no folder part and nothing to create. Otherwise at most one missing level
  // is made, since create_directory does not build parents.
  if (!folder.empty()) fs::create_directory(folder, ec);
  // The job takes the source fetched at the start of this call, so it belongs to the board that
  // was current when Translate was pressed.
  auto job = MakeJob(source);
  job->output = output;
  StartWorker(std::move(job), &qeRunAllegroJob);
}

}  // namespace qeLibrary
