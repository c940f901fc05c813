/*
 * Supplies the folder-based variant of the translator dialog: its controls, the folder it
 * proposes, and the checks made before a job starts. The chosen folder lives only in the location
 * edit box, which OnInitDialog and OnBrowse fill and OnTranslate reads. OnTranslate asks the frame
 * for a fresh source, checks the folder, settles overwriting, and passes a job to the base class,
 * whose worker runs qeRunBoardStationJob.
 */
#include "integration/translators/qeTranslatorBSDlg.h"

#include <filesystem>

#include "integration/translators/qeTranslatorRules.h"
#include "platform/files.h"
#include "platform/ui/controls.h"

namespace qeLibrary {

namespace fs = std::filesystem;

plat::ui::DialogTemplate qeTranslatorBSDlg::MakeTemplate() {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = IDD;
  t.caption = "Translate to Board Station Layout";
  t.rect = {0, 0, 500, 200};
  t.items = {
      {IDC_LOCATION_LABEL, ItemKind::Static, "Location :", {10, 10, 160, 25}, 0},
      {IDC_LOCATION, ItemKind::Edit, "", {10, 29, 390, 51}, 0},
      {IDC_BROWSE, ItemKind::Button, "Browse...", {410, 29, 490, 51}, 0},
      {IDC_OPTIONS_LABEL, ItemKind::Static, "Options :", {10, 64, 160, 79}, 0},
      {IDC_OVERWRITE, ItemKind::Check, "Overwrte existing files", {10, 85, 210, 100}, 0},
      {IDC_SEPARATOR, ItemKind::Static, "", {10, 122, 490, 123}, 0},
      {IDC_TRANSLATE, ItemKind::Button, "Translate", {230, 137, 310, 159}, plat::ui::kItemDefault},
      {IDC_CANCEL, ItemKind::Button, "Cancel", {320, 137, 400, 159}, 0},
      {IDC_HELP, ItemKind::Button, "Help", {410, 137, 490, 159}, plat::ui::kItemDisabled},
  };
  return t;
}

// Each layout row reads: id, x, x from the right edge, y, width, width taken off the dialog width,
// height. At width 500 the location box is 500 - 110 = 390 wide and Browse starts at 500 - 90 =
// 410. The argument is ignored.
qeTranslatorBSDlg::qeTranslatorBSDlg(int32_t)
    : qeTranslatorDlgBase(MakeTemplate(), {IDC_LOCATION, IDC_BROWSE, IDC_OVERWRITE, IDC_TRANSLATE, IDC_CANCEL, IDC_HELP},
                          {{IDC_LOCATION_LABEL, 10, false, 8, 150, false, 18},
                           {IDC_LOCATION, 10, false, 29, 110, true, 22},
                           {IDC_BROWSE, 90, true, 29, 80, false, 22},
                           {IDC_OPTIONS_LABEL, 10, false, 62, 150, false, 18},
                           {IDC_OVERWRITE, 10, false, 83, 230, false, 20},
                           {IDC_SEPARATOR, 10, false, 122, 20, true, 1},
                           {IDC_TRANSLATE, 270, true, 137, 80, false, 22},
                           {IDC_CANCEL, 180, true, 137, 80, false, 22},
                           {IDC_HELP, 90, true, 137, 80, false, 22}},
                          500, 200, 100) {}

// Proposes a folder named after the design beside the input: with input folder "/work" and design
// name "board.." the trailing dots go and "/work/board" results. Only the parent has to exist,
// since OnTranslate creates the last level.
std::string qeTranslatorBSDlg::DefaultFolder(const stTranslatorSource& source) {
  if (source.inputPath.empty()) return {};
  const std::string folder = qeDirectoryOf(source.inputPath);
  std::string name = source.designName.empty() ? qeBaseNameOf(source.inputPath) : source.designName;
  std::string result = (folder.empty() ? std::string() : folder + "/") + name;
  while (!result.empty() && result.back() == '.') result.pop_back();
  return plat::IsFolder(qeDirectoryOf(result)) ? result : std::string();
}

bool qeTranslatorBSDlg::OnInitDialog() {
  // The base call comes first: it places the window and ticks the overwrite box before the
  // location is filled in.
  qeTranslatorDlgBase::OnInitDialog();
  stTranslatorSource source;
  if (m_frame != nullptr && m_frame->GetTranslatorSource(source)) {
    const std::string folder = DefaultFolder(source);
    if (!folder.empty()) SetLocation(folder);
  }
  return true;
}

void qeTranslatorBSDlg::OnBrowse() {
  stTranslatorSource source;
  if (m_frame == nullptr || !m_frame->GetTranslatorSource(source) || source.board == nullptr) return;
  std::string folder;
  // Repeats until the folder passes the rule or the user cancels; a cancel leaves the location as
  // it was. Each round starts again from the input's folder, not from the rejected one.
  for (;;) {
    folder = qeDirectoryOf(source.inputPath);
    if (!plat::ui::ChooseFolder(m_frame->GetOwnerWidget(), "Save As", folder)) return;
    const qeFolderRule rule = qeCheckFolderRule(folder);
    if (rule == qeFolderRule::Ok) break;
    plat::ui::MessageBox(Window(), qeFolderRuleText(rule), "Norvane Editor", plat::ui::BoxButtons::Ok,
                         plat::ui::BoxIcon::Warning);
  }
  // A choice that is no existing folder empties the location, and the update right after it then
  // disables Translate.
  SetLocation(plat::IsFolder(folder) ? folder : std::string());
  OnUpdateTranslate();
}

void qeTranslatorBSDlg::OnTranslate() {
  if (IsBusy() || m_frame == nullptr) return;
  stTranslatorSource source;
  if (!m_frame->GetTranslatorSource(source) || source.board == nullptr) return;
  const std::string folder = GetLocation();
  if (folder.empty()) return;
  // The location can also be typed, which bypasses the check in OnBrowse, so the rule is applied
  // again. After browsing, the method returns, and the user has to press Translate once more.
  if (qeCheckFolderRule(folder) != qeFolderRule::Ok) {
    plat::ui::MessageBox(Window(),
                         "Can not open selected folder contains fllowing characters.\n' ', '(', ')', 2Byte\nplease "
                         "select another folder",
                         "Norvane Editor", plat::ui::BoxButtons::Ok, plat::ui::BoxIcon::Warning);
    OnBrowse();
    return;
  }
  // Without the tick an existing folder needs a confirmation. When no user interface is visible
  // nobody can answer, so the translation is dropped instead of replacing anything.
  if (plat::IsFolder(folder) && !IsOverwriteTicked()) {
    if (!VisibleUI()) return;
    const std::string question = folder + " already exists.\nDo you want to replace it?";
    if (plat::ui::MessageBox(Window(), question, "Norvane Editor", plat::ui::BoxButtons::OkCancel,
                             plat::ui::BoxIcon::Question) != plat::ui::kIdOk)
      return;
  }
  std::error_code ec;
  // Creates just the last level and accepts a folder that already exists. With the error_code form
  // a failure does not throw.
  fs::create_directory(folder, ec);
  auto job = MakeJob(source);
  // The output has to be set before StartWorker, because the job may be running on another thread
  // as soon as that call starts it.
  job->output = folder;
  StartWorker(std::move(job), &qeRunBoardStationJob);
}

}  // namespace qeLibrary
