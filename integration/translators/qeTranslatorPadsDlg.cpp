/*
 * Sets up the dialog that exports the active design for PADS Layout and answers its controls.
 * Opening it fills the output path and the three lists from the frame's current source; the chosen
 * list texts are turned back into codes when the export starts. A change of format rewrites the
 * ending of the output path. Translate asks the frame for its source afresh, settles the overwrite
 * question and hands a filled job to the base class, which runs it on the worker.
 */
#include "integration/translators/qeTranslatorPadsDlg.h"

#include <cctype>
#include <filesystem>

#include "integration/translators/qeTranslatorRules.h"
#include "platform/files.h"
#include "platform/ui/controls.h"

namespace qeLibrary {

namespace fs = std::filesystem;

namespace {

// Without such a combo box the text is empty, and the lookups take their fallbacks: version
// 0x40006, copper width 0 and a format that is not ASCII.
std::string ComboText(const plat::ui::Dialog& dialog, int32_t id) {
  const auto* combo = dialog.ItemAs<plat::ui::ComboBox>(id);
  return combo != nullptr ? combo->Value() : std::string();
}

}  // namespace

// Rectangles hold left, top, right and bottom, so Browse at {410, 29, 490, 51} is 80 wide and 22
// high. The constructor's layout table places the same controls again on a resize, so a new
// control needs a row in both.
plat::ui::DialogTemplate qeTranslatorPadsDlg::MakeTemplate() {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = IDD;
  t.caption = "Translate to PADS Layout";
  t.rect = {0, 0, 500, 308};
  t.items = {
      {IDC_OUTPUT_LABEL, ItemKind::Static, "Output File :", {10, 10, 160, 25}, 0},
      {IDC_OUTPUT, ItemKind::Edit, "", {10, 29, 390, 51}, 0},
      {IDC_BROWSE, ItemKind::Button, "Browse...", {410, 29, 490, 51}, 0},
      {IDC_OPTIONS_LABEL, ItemKind::Static, "Options :", {10, 64, 160, 79}, 0},
      {IDC_OVERWRITE, ItemKind::Check, "Overwrte existing files", {10, 85, 210, 100}, 0},
      {IDC_VERSION_LABEL, ItemKind::Static, "Output data version :", {12, 113, 125, 128}, 0},
      {IDC_VERSION, ItemKind::Combo, "", {128, 110, 268, 132}, 0},
      {IDC_FORMAT_LABEL, ItemKind::Static, "Output data format :", {12, 140, 120, 155}, 0},
      {IDC_FORMAT, ItemKind::Combo, "", {128, 137, 268, 159}, 0},
      {IDC_WIDTH_LABEL, ItemKind::Static, "Copper line width :", {12, 167, 120, 182}, 0},
      {IDC_WIDTH, ItemKind::Combo, "", {128, 164, 268, 186}, 0},
      {IDC_WIDTH_UNIT, ItemKind::Static, "", {275, 167, 383, 182}, 0},
      {IDC_NOTE1, ItemKind::Static, "If a Self-Intersection Polygon error occurs during loading in the",
       {127, 192, 427, 207}, 0},
      {IDC_NOTE2, ItemKind::Static, "PADS Layout, change the width to a smaller value.", {127, 209, 427, 224}, 0},
      {IDC_NOTE_ICON, ItemKind::Static, "", {385, 209, 401, 225}, 0},
      {IDC_SEPARATOR, ItemKind::Static, "", {10, 232, 490, 233}, 0},
      {IDC_TRANSLATE, ItemKind::Button, "Translate", {230, 247, 310, 269}, plat::ui::kItemDefault},
      {IDC_CANCEL, ItemKind::Button, "Cancel", {320, 247, 400, 269}, 0},
      {IDC_HELP, ItemKind::Button, "Help", {410, 247, 490, 269}, plat::ui::kItemDisabled},
  };
  return t;
}

// For cx = 500 Browse stands at 500 - 90 = 410 and the output box is 500 - 110 = 390 wide, ending
// at 400. For cx = 600 they become 510 and 490, which keeps the gap of 10 pixels.
qeTranslatorPadsDlg::qeTranslatorPadsDlg(int32_t)
    : qeTranslatorDlgBase(MakeTemplate(), {IDC_OUTPUT, IDC_BROWSE, IDC_OVERWRITE, IDC_TRANSLATE, IDC_CANCEL, IDC_HELP},
                          {{IDC_OUTPUT_LABEL, 10, false, 8, 150, false, 18},
                           {IDC_OUTPUT, 10, false, 29, 110, true, 22},
                           {IDC_BROWSE, 90, true, 29, 80, false, 22},
                           {IDC_OPTIONS_LABEL, 10, false, 62, 150, false, 18},
                           {IDC_OVERWRITE, 10, false, 83, 230, false, 20},
                           {IDC_VERSION_LABEL, 12, false, 112, 144, false, 18},
                           {IDC_VERSION, 158, false, 108, 200, false, 26},
                           {IDC_FORMAT_LABEL, 12, false, 139, 144, false, 18},
                           {IDC_FORMAT, 158, false, 135, 200, false, 26},
                           {IDC_WIDTH_LABEL, 12, false, 166, 144, false, 18},
                           {IDC_WIDTH, 158, false, 162, 200, false, 26},
                           {IDC_WIDTH_UNIT, 365, false, 166, 108, false, 18},
                           {IDC_NOTE1, 12, false, 190, 476, false, 18},
                           {IDC_NOTE2, 12, false, 208, 440, false, 18},
                           {IDC_NOTE_ICON, 470, false, 209, 16, false, 16},
                           {IDC_SEPARATOR, 10, false, 232, 20, true, 1},
                           {IDC_TRANSLATE, 270, true, 247, 80, false, 22},
                           {IDC_CANCEL, 180, true, 247, 80, false, 22},
                           {IDC_HELP, 90, true, 247, 80, false, 22}},
                          500, 308, 140) {
  // Assigned in the body because a base class member cannot stand in this class's initialiser
  // list.
  m_busyIds = {IDC_VERSION, IDC_FORMAT, IDC_WIDTH};
}

// The design name, when there is one, replaces the input file's name: "/work/a.brd" with the name
// "main" gives "/work/main.asc". The result is empty without an input file or when the folder does
// not exist, and OnInitDialog then leaves the location alone.
std::string qeTranslatorPadsDlg::DefaultOutput(const stTranslatorSource& source) {
  if (source.inputPath.empty()) return {};
  std::string path = qeReplaceExtension(source.inputPath, "asc");
  if (!source.designName.empty()) {
    const std::string folder = qeDirectoryOf(path);
    path = (folder.empty() ? std::string() : folder + "/") + source.designName + ".asc";
  }
  return plat::IsFolder(qeDirectoryOf(path)) ? path : std::string();
}

bool qeTranslatorPadsDlg::OnInitDialog() {
  qeTranslatorDlgBase::OnInitDialog();
  // Without a frame the defaults stay: design kind 0 leads to the two-version list and unit 0 to
  // mils.
  stTranslatorSource source;
  const bool haveSource = m_frame != nullptr && m_frame->GetTranslatorSource(source);
  if (haveSource) {
    const std::string output = DefaultOutput(source);
    if (!output.empty()) SetLocation(output);
  }
  if (auto* version = ItemAs<plat::ui::ComboBox>(IDC_VERSION)) {
    // A PADS design keeps its own version.
    if (((source.designKind >> 16) & 0xFF) == 4) {
      // A kind of 0x40005 has 4 in bits 16 to 23, so the list holds just "PADS Layout V2005.2" and
      // is locked. OnTranslate maps that text back to 0x40005.
      version->AddString(qePadsVersionText(source.designKind & 0xFFFFFF));
      version->Enable(false);
    } else {
      version->AddString("PADS Layout V2007");
      version->AddString("PADS Layout V2005.2");
      version->Enable(true);
    }
    version->SetCurSel(0);
  }
  if (auto* format = ItemAs<plat::ui::ComboBox>(IDC_FORMAT)) {
    format->AddString("ASCII File (.asc)");
    format->AddString("PADS Layout File (.pcb)");
    format->SetCurSel(0);
  }
  if (auto* width = ItemAs<plat::ui::ComboBox>(IDC_WIDTH)) {
    std::string label;
    for (const std::string& entry : qePadsWidthEntries(source.unit, label)) width->AddString(entry);
    // Index 3 is "2" in mils or "0.05" in mm, which OnTranslate turns into 76200 or 75000 basic
    // units. A change to either list's order changes this default.
    width->SetCurSel(3);
    if (plat::ui::Widget* unit = Item(IDC_WIDTH_UNIT)) unit->SetText(label);
  }
  // The note on the width carries its warning sign.
  if (auto* icon = ItemAs<plat::ui::Static>(IDC_NOTE_ICON)) icon->SetBitmap(kNoteIconBitmap);
  return true;
}

bool qeTranslatorPadsDlg::IsAsciiFormat() const {
  const std::string text = ComboText(*this, IDC_FORMAT);
  const std::string ascii = "ASCII File (.asc)";
  // Equal lengths let the loop index both strings with one counter.
  if (text.size() != ascii.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(ascii[i])))
      return false;
  return true;
}

void qeTranslatorPadsDlg::OnFormatChanged() { SetLocation(qePadsOutputForFormat(GetLocation(), IsAsciiFormat())); }

bool qeTranslatorPadsDlg::HandleControl(int32_t id, uint16_t code) {
  if (id == IDC_FORMAT && code == plat::ui::kNotifySelChange) {
    OnFormatChanged();
    return true;
  }
  return qeTranslatorDlgBase::HandleControl(id, code);
}

void qeTranslatorPadsDlg::OnBrowse() {
  stTranslatorSource source;
  if (m_frame == nullptr || !m_frame->GetTranslatorSource(source) || source.board == nullptr ||
      source.inputPath.empty())
    return;
  plat::ui::FileDialogOptions options;
  options.save = true;
  options.title = "Save As";
  options.folder = qeDirectoryOf(source.inputPath);
  options.fileName = !source.designName.empty() ? source.designName : qeBaseNameOf(source.inputPath);
  // An input file such as "/work/.brd" has an empty base name, so the name can still be empty
  // here.
  if (options.fileName.empty()) options.fileName = "New Design";
  if (IsAsciiFormat())
    options.filters = {{"ASCII Files (*.asc)", "*.asc"}};
  else
    options.filters = {{"PADS Layout Files (*.pcb)", "*.pcb"}};
  std::string path;
  if (!plat::ui::ChooseFile(m_frame->GetOwnerWidget(), options, path)) return;
  // A path in a folder that does not exist empties the box, and OnTranslate does nothing while the
  // box is empty.
  SetLocation(plat::IsFolder(qeDirectoryOf(path)) ? path : std::string());
  OnUpdateTranslate();
}

void qeTranslatorPadsDlg::OnTranslate() {
  // The base class still holds the running worker's job, so a second start must not replace it.
  if (IsBusy() || m_frame == nullptr) return;
  stTranslatorSource source;
  if (!m_frame->GetTranslatorSource(source) || source.board == nullptr) return;
  const std::string output = GetLocation();
  if (output.empty()) return;
  // With an error code, exists() returns false on a failed check instead of throwing, and the
  // export goes on without the question.
  std::error_code ec;
  // Asked whether or not the user interface shows (a hidden one answers
  // Cancel at once).
  if (!IsOverwriteTicked() && fs::exists(output, ec)) {
    const std::string question = qeFileNameOf(output) + " already exists.\nDo you want to replace it?";
    if (plat::ui::MessageBox(Window(), question, "Confirm Save As", plat::ui::BoxButtons::OkCancel,
                             plat::ui::BoxIcon::Question) != plat::ui::kIdOk)
      return;
  }
  // The controls are read into the job before the worker starts. The format is not set on its own
  // here; it goes along as the ending of the output path.
  auto job = MakeJob(source);
  job->output = output;
  job->padsVersion = qePadsVersionCode(ComboText(*this, IDC_VERSION));
  job->copperWidth = qePadsCopperWidth(ComboText(*this, IDC_WIDTH));
  StartWorker(std::move(job), &qeRunPadsJob);
}

}  // namespace qeLibrary
