/*
 * Builds and runs one page of a larger dialog, on which the user picks an output path, a preset
 * per document kind, encryption, a password and the properties to hide. Control handlers
 * registered in the constructor keep the page's members current and show or hide dependent
 * controls, while the owning dialog supplies the font, the host and the settings record. The owner
 * gives the design path first and then calls Reset, because Reset derives the default path only
 * when a design path is set. State finally gathers members and check states into one record.
 */
#include "ui/qeSharePackageGeneralDlg.h"

#include <strings.h>

#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeSharePackageINI.h"
#include "foundation/qeString.h"
#include "platform/files.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;
using plat::WindowRect;

// Left, top, width and height as a rectangle.
WindowRect At(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Turns a size into right and bottom edges: At(26, 47, 410, 21) gives {26, 47, 436, 68}.
  return {left, top, left + width, top + height};
}

// Ties a control id to its rectangle. MakeTemplate, BuildItems and Layout all look positions up in
// this one table, so a control is moved by changing its entry here.
struct Place {
  int32_t id;
  WindowRect rect;
};

// The page's fixed layout, applied on every size change. Labels, lists and
// the wider captions have the room the screen's font needs; check boxes
// and radio buttons the height GTK draws them in.
const Place kLayout[] = {
    {qeSharePackageGeneralDlg::kShareFileLabelId, At(10, 10, 120, 19)},
    {qeSharePackageGeneralDlg::kNameLabelId, At(26, 29, 120, 18)},
    {qeSharePackageGeneralDlg::kNameId, At(26, 47, 410, 21)},
    {qeSharePackageGeneralDlg::kTypeLabelId, At(445, 29, 67, 18)},
    {qeSharePackageGeneralDlg::kTypeId, At(445, 47, 77, 28)},
    {qeSharePackageGeneralDlg::kBrowseId, At(530, 47, 80, 21)},
    {qeSharePackageGeneralDlg::kHotkeysLabelId, At(10, 83, 120, 19)},
    {qeSharePackageGeneralDlg::kSchLabelId, At(26, 102, 130, 18)},
    {qeSharePackageGeneralDlg::kPcbLabelId, At(172, 102, 130, 18)},
    {qeSharePackageGeneralDlg::kGbrLabelId, At(318, 102, 130, 18)},
    {qeSharePackageGeneralDlg::kSchListId, At(26, 121, 142, 28)},
    {qeSharePackageGeneralDlg::kPcbListId, At(172, 121, 142, 28)},
    {qeSharePackageGeneralDlg::kGbrListId, At(318, 121, 142, 28)},
    {qeSharePackageGeneralDlg::kCompressId, At(10, 154, 192, 20)},
    {qeSharePackageGeneralDlg::kDisablePrintId, At(206, 154, 270, 20)},
    {qeSharePackageGeneralDlg::kEncryptId, At(10, 177, 120, 20)},
    {qeSharePackageGeneralDlg::kEncryptPropsId, At(380, 198, 160, 22)},
    {qeSharePackageGeneralDlg::kHiddenPropsId, At(396, 220, 160, 22)},
    {qeSharePackageGeneralDlg::kUserSettingId, At(396, 242, 160, 22)},
    {qeSharePackageGeneralDlg::kGridId, At(412, 264, 203, 110)},
    {qeSharePackageGeneralDlg::kPasswordCheckId, At(26, 271, 130, 20)},
    {qeSharePackageGeneralDlg::kPasswordId, At(160, 270, 200, 22)},
    {qeSharePackageGeneralDlg::kConfirmLabelId, At(26, 304, 130, 20)},
    {qeSharePackageGeneralDlg::kConfirmId, At(160, 302, 200, 21)},
    {qeSharePackageGeneralDlg::kClearTextId, At(160, 327, 230, 20)},
};

// Any id other than the schematic and Gerber lists counts as the PCB list. ListOf below is the
// inverse and has the same PCB fallback, so the two must be changed together.
int ListKind(int32_t id) {
  return id == qeSharePackageGeneralDlg::kSchListId   ? qeEnvironmentINI::KIND_SCH
         : id == qeSharePackageGeneralDlg::kGbrListId ? qeEnvironmentINI::KIND_GRB
                                                      : qeEnvironmentINI::KIND_PCB;
}

int32_t ListOf(int kind) {
  return kind == qeEnvironmentINI::KIND_SCH   ? qeSharePackageGeneralDlg::kSchListId
         : kind == qeEnvironmentINI::KIND_GRB ? qeSharePackageGeneralDlg::kGbrListId
                                              : qeSharePackageGeneralDlg::kPcbListId;
}

// Replaces the text with as many zero bytes as it held, then empties the edit: an 8-byte text
// becomes eight zeros first. A null or no longer living edit is left alone, so callers may pass
// the result of a failed lookup.
void WipeEdit(plat::ui::Edit* edit) {
  if (edit == nullptr || !edit->Alive()) return;
  const size_t length = edit->Text().size();
  if (length > 0) edit->SetText(std::string(length, '\0'));
  edit->SetText(std::string());
}

// The length test keeps the pointer arithmetic inside the string for paths shorter than four
// characters. Case is ignored, so "Board.EXE" counts as well.
bool EndsWithExe(const std::string& path) {
  return path.size() >= 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".exe") == 0;
}

// The folder (without its last slash) and the name without extension.
void SplitPath(const std::string& path, std::string& folder, std::string& title) {
  // "/work/board.v2.exe" gives the folder "/work" and the title "board.v2", as only the last
  // extension goes. Without a slash the folder is empty and the whole path is the title.
  const size_t slash = path.find_last_of('/');
  folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  title = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = title.find_last_of('.');
  // A dot in first place is part of the name, so ".board" stays whole instead of becoming empty.
  if (dot != std::string::npos && dot > 0) title.resize(dot);
}

}  // namespace

// Maps a list position to a preset number. FillPresetLists, SelectPreset, GetPreset and
// OnPresetChanged all rely on this order, so an entry's place must not change between filling a
// list and reading it. The same number can sit at different places: preset 7 is at index 6 for
// schematics but at index 5 for the other two kinds. The vectors are static, so the returned
// reference stays valid.
const std::vector<int32_t>& qeSharePackageGeneralDlg::PresetNumbers(int kind) {
  static const std::vector<int32_t> sch = {5, 0, 1, 2, 3, 6, 7};
  static const std::vector<int32_t> pcb = {5, 0, 1, 2, 3, 7};
  static const std::vector<int32_t> grb = {5, 0, 1, 2, 3, 7, 6};
  return kind == qeEnvironmentINI::KIND_SCH ? sch : kind == qeEnvironmentINI::KIND_GRB ? grb : pcb;
}

// The base class is constructed before m_owner is set, so the template has to be made from the
// parameter. An owner font without a face name is passed as null, which makes MakeTemplate use its
// own font.
qeSharePackageGeneralDlg::qeSharePackageGeneralDlg(qeSharePackageSetupDlg& owner)
    : Dialog(MakeTemplate(owner.Template().font.face.empty() ? nullptr : &owner.Template().font), nullptr),
      m_owner(owner) {
  OnCommand(kBrowseId, [this] { OnBrowse(); });
  OnCommand(kEncryptId, [this] { UpdateEncryptState(); });
  OnCommand(kPasswordCheckId, [this] { OnPasswordCheck(); });
  OnCommand(kClearTextId, [this] { OnClearText(); });
  OnCommand(kEncryptPropsId, [this] { OnEncryptProperties(); });
  OnCommand(kHiddenPropsId, [this] { OnEncryptProperties(); });
  OnCommand(kUserSettingId, [this] { OnEncryptProperties(); });
  // The id is captured by value because the loop variable is gone by the time a notification
  // arrives.
  for (int32_t id : {kSchListId, kPcbListId, kGbrListId})
    OnNotify(id, plat::ui::kNotifySelChange, [this, id] { OnPresetChanged(ListKind(id)); });
  OnNotify(kTypeId, plat::ui::kNotifySelChange, [this] { OnTypeChanged(); });
  // The old characters are wiped before the new text is assigned, since an assignment alone may
  // release a buffer that still holds them. The confirmation below is handled the same way.
  OnNotify(kPasswordId, plat::ui::kNotifyChange, [this] {
    qeWipeText(m_password);
    if (auto* edit = ItemAs<plat::ui::Edit>(kPasswordId)) m_password = edit->Text();
  });
  OnNotify(kConfirmId, plat::ui::kNotifyChange, [this] {
    qeWipeText(m_confirmation);
    if (auto* edit = ItemAs<plat::ui::Edit>(kConfirmId)) m_confirmation = edit->Text();
  });
}

// Repeats the wipe of OnWindowDestroyed, so the two strings are also overwritten when the page
// object ends without that call. The edits are not touched here.
qeSharePackageGeneralDlg::~qeSharePackageGeneralDlg() {
  qeWipeText(m_password);
  qeWipeText(m_confirmation);
}

plat::ui::DialogTemplate qeSharePackageGeneralDlg::MakeTemplate(const plat::ui::Font* font) {
  plat::ui::DialogTemplate tmpl;
  tmpl.id = kTemplateId;
  tmpl.rect = {0, 0, 632, 340};
  tmpl.font = font != nullptr ? *font : plat::ui::Font{"MS Shell Dlg", 8, false};
  // The path edit takes no typing, so the path changes only through SetPackageName, and the edit
  // merely displays m_packagePath.
  const uint32_t readOnly = plat::ui::kItemReadOnly | plat::ui::kItemDisabled;
  tmpl.items = {
      DialogItem{kShareFileLabelId, ItemKind::Static, "Share File", {}, 0},
      DialogItem{kNameLabelId, ItemKind::Static, "Name :", {}, 0},
      DialogItem{kNameId, ItemKind::Edit, "", {}, readOnly},
      DialogItem{kTypeLabelId, ItemKind::Static, "Type :", {}, 0},
      DialogItem{kTypeId, ItemKind::Combo, "", {}, 0},
      DialogItem{kBrowseId, ItemKind::Button, "Browse...", {}, 0},
      DialogItem{kHotkeysLabelId, ItemKind::Static, "Hotkeys", {}, 0},
      DialogItem{kSchLabelId, ItemKind::Static, "Schematic :", {}, 0},
      DialogItem{kPcbLabelId, ItemKind::Static, "PCB :", {}, 0},
      DialogItem{kGbrLabelId, ItemKind::Static, "Gerber :", {}, 0},
      DialogItem{kSchListId, ItemKind::Combo, "", {}, 0},
      DialogItem{kPcbListId, ItemKind::Combo, "", {}, 0},
      DialogItem{kGbrListId, ItemKind::Combo, "", {}, 0},
      DialogItem{kCompressId, ItemKind::Check, "Compressed(zipped) File", {}, 0},
      DialogItem{kDisablePrintId, ItemKind::Check, "Disable printing and screen capture", {}, plat::ui::kItemDisabled},
      DialogItem{kEncryptId, ItemKind::Check, "Encrypt", {}, 0},
      DialogItem{kEncryptPropsId, ItemKind::Check, "Encrypt properties", {}, 0},
      DialogItem{kHiddenPropsId, ItemKind::Radio, "Hidden properties", {}, plat::ui::kItemGroup},
      DialogItem{kUserSettingId, ItemKind::Radio, "User setting", {}, 0},
      DialogItem{kPasswordCheckId, ItemKind::Check, "Password :", {}, 0},
      DialogItem{kPasswordId, ItemKind::Edit, "", {}, plat::ui::kItemPassword},
      DialogItem{kConfirmLabelId, ItemKind::Static, "Confirm Password :", {}, 0},
      DialogItem{kConfirmId, ItemKind::Edit, "", {}, plat::ui::kItemPassword},
      DialogItem{kClearTextId, ItemKind::Check, "Show password in clear text", {}, 0},
  };
  // The items above have empty rectangles and get their places here. The grid's entry in the table
  // matches no item, because BuildItems adds the grid separately.
  for (DialogItem& item : tmpl.items)
    for (const Place& place : kLayout)
      if (place.id == item.id) item.rect = place.rect;
  return tmpl;
}

// The grid is no template item, so it is added after the base class has built the others, and it
// takes its font and rectangle by hand.
void qeSharePackageGeneralDlg::BuildItems(plat::ui::Widget& window) {
  Dialog::BuildItems(window);
  auto* grid = window.Add<plat::ui::Grid>(&window, kGridId);
  grid->SetFont(Template().font);
  for (const Place& place : kLayout)
    if (place.id == kGridId) grid->SetRect(place.rect);
  // Five rows and the header fit the grid's 110 pixels.
  grid->SetFixedRowHeights(18, 36);
  grid->AddColumn("Encrypt", 16);
  grid->AddColumn("Properties", 200);
  // These captions must stay in the order of GridRow, because m_rows is indexed with that enum
  // when the checks are read back.
  static const char* const kRows[ROW_COUNT] = {"Ref.Des", "Part", "Symbol", "Geometry", "Attributes"};
  for (int row = 0; row < ROW_COUNT; ++row) {
    m_rows[row] = grid->AddRow();
    grid->SetCell(m_rows[row], 0, plat::ui::GridCell::Check(false));
    plat::ui::GridCell name = plat::ui::GridCell::Text(kRows[row]);
    name.readOnly = true;
    grid->SetCell(m_rows[row], 1, name);
  }
  // Attached only after the rows are filled, so the SetCell calls above cannot reach
  // OnGridCellChanged.
  grid->onCellChanged = [this](int32_t row, int32_t col) { OnGridCellChanged(row, col); };
}

// The base class goes first, as the later steps look up the page's items. UpdateEncryptState also
// resizes the owning dialog, so the owner must be ready for that when the page is initialised.
bool qeSharePackageGeneralDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  FillPresetLists();
  Layout();
  UpdateEncryptState();
  return true;
}

void qeSharePackageGeneralDlg::OnSize(int32_t, int32_t) { Layout(); }

void qeSharePackageGeneralDlg::Layout() {
  for (const Place& place : kLayout)
    if (plat::ui::Widget* item = Item(place.id)) item->SetRect(place.rect);
}

// Enter, Escape and strokes belong to the whole dialog.
bool qeSharePackageGeneralDlg::PreTranslate(const plat::ui::InputEvent& event) {
  return m_owner.PreTranslate(event);
}

void qeSharePackageGeneralDlg::OnWindowDestroyed() {
  qeWipeText(m_password);
  qeWipeText(m_confirmation);
}

// Serves radio buttons and check boxes alike. A missing control reads as off, and so does a check
// box in any state other than 1.
bool qeSharePackageGeneralDlg::Checked(int32_t id) const {
  if (auto* radio = ItemAs<plat::ui::RadioButton>(id)) return radio->Checked();
  auto* box = ItemAs<plat::ui::CheckBox>(id);
  return box != nullptr && box->Check() == 1;
}

void qeSharePackageGeneralDlg::SetChecked(int32_t id, bool on) {
  if (auto* radio = ItemAs<plat::ui::RadioButton>(id))
    radio->SetChecked(on);
  else if (auto* box = ItemAs<plat::ui::CheckBox>(id))
    box->SetCheck(on ? 1 : 0);
}

void qeSharePackageGeneralDlg::ShowItem(int32_t id, bool on) {
  if (plat::ui::Widget* item = Item(id)) item->Show(on);
}

// Adds the texts in PresetNumbers order, so that a list index can be turned back into a preset
// number. The old content is dropped first, because both OnInitDialog and Reset call this and the
// entries would otherwise double. The selection has to be set afterwards.
void qeSharePackageGeneralDlg::FillPresetLists() {
  for (int kind : {qeEnvironmentINI::KIND_SCH, qeEnvironmentINI::KIND_PCB, qeEnvironmentINI::KIND_GRB}) {
    auto* list = ItemAs<plat::ui::ComboBox>(ListOf(kind));
    if (list == nullptr) continue;
    list->ResetContent();
    for (int32_t preset : PresetNumbers(kind)) list->AddString(qeSharePackageINI::GetPresetName(kind, preset));
  }
}

// Preset 7 selects index 6 in the schematic list. Preset 6 is absent from the PCB numbers, so
// there the index stays 0, the first entry.
void qeSharePackageGeneralDlg::SelectPreset(int kind, int32_t preset) {
  auto* list = ItemAs<plat::ui::ComboBox>(ListOf(kind));
  if (list == nullptr) return;
  const std::vector<int32_t>& numbers = PresetNumbers(kind);
  int32_t index = 0;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] == preset) index = static_cast<int32_t>(i);
  list->SetCurSel(index);
}

// The reverse of SelectPreset: index 5 in the PCB list gives preset 7. A missing list, no
// selection or an index beyond the numbers gives PRESET_CURRENT.
int32_t qeSharePackageGeneralDlg::GetPreset(int kind) const {
  auto* list = ItemAs<plat::ui::ComboBox>(ListOf(kind));
  const std::vector<int32_t>& numbers = PresetNumbers(kind);
  if (list == nullptr || list->CurSel() < 0 || list->CurSel() >= static_cast<int32_t>(numbers.size()))
    return qeSharePackageINI::PRESET_CURRENT;
  return numbers[static_cast<size_t>(list->CurSel())];
}

// Writes the choice into the owner's settings at once, for this kind only. Unlike GetPreset, an
// invalid selection has no fallback here and leaves the settings as they are, as does a missing
// record.
void qeSharePackageGeneralDlg::OnPresetChanged(int kind) {
  auto* list = ItemAs<plat::ui::ComboBox>(ListOf(kind));
  const std::vector<int32_t>& numbers = PresetNumbers(kind);
  if (list == nullptr || list->CurSel() < 0 || list->CurSel() >= static_cast<int32_t>(numbers.size())) return;
  if (qeSharePackageINI* record = m_owner.GetPackageSettings())
    record->GetSettings().ApplyPreset(numbers[static_cast<size_t>(list->CurSel())], kind);
}

void qeSharePackageGeneralDlg::OnTypeChanged() {
  if (m_packagePath.empty()) return;
  const size_t slash = m_packagePath.find_last_of('/');
  const size_t dot = m_packagePath.find_last_of('.');
  // A dot counts only after the last slash, so a dot in a folder name is not taken for an
  // extension: "/a.b/board" becomes "/a.b/board.exe", and "/a.b/board.old" gives the same.
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  SetPackageName((hasDot ? m_packagePath.substr(0, dot) : m_packagePath) + ".exe");
}

// Keeps the member and the displayed text in step. It does not refresh the owner's create button;
// OnBrowse does that itself after calling this.
void qeSharePackageGeneralDlg::SetPackageName(const std::string& path) {
  m_packagePath = path;
  if (plat::ui::Widget* name = Item(kNameId)) name->SetText(path);
}

// A design name from the host, if there is a design view, is used as it stands. Otherwise the name
// comes from the program path, and numbering applies to that case only.
std::string qeSharePackageGeneralDlg::DefaultPackageName() const {
  std::string folder, title;
  SplitPath(m_owner.GetProgramPath(), folder, title);
  const std::string design = m_owner.Host().HasDesignView() ? m_owner.Host().GetDesignName() : std::string();
  if (!design.empty()) return folder + "/" + design + ".exe";
  if (title.empty()) return std::string();
  qeString name(title.c_str());
  if (plat::PathExists(m_owner.GetProgramPath())) {
    // The suffix is raised once before the first test, so the program's own name is not proposed.
    // The loop then goes on until a name is free, and the bound ends it after 10000 further steps
    // even if none is.
    name.IncrementSuffix();
    for (int tries = 0; tries < 10000 && plat::PathExists(folder + "/" + static_cast<const char*>(name) + ".exe");
         ++tries)
      name.IncrementSuffix();
  }
  return folder + "/" + static_cast<const char*>(name) + ".exe";
}

// The order matters: the lists are refilled before a preset is selected in them, and
// UpdateEncryptState comes last because it reads the checks set here. The compression check is not
// changed; SetCompressed sets it.
void qeSharePackageGeneralDlg::Reset() {
  m_packagePath.clear();
  WipePasswords();
  if (plat::ui::Widget* name = Item(kNameId)) {
    name->SetText(std::string());
    name->Enable(false);
  }
  for (int32_t id : {kPasswordCheckId, kEncryptPropsId, kUserSettingId, kEncryptId}) SetChecked(id, false);
  SetChecked(kHiddenPropsId, true);
  for (int32_t id : {kPasswordId, kConfirmId, kClearTextId})
    if (plat::ui::Widget* item = Item(id)) item->Enable(false);
  if (plat::ui::Widget* print = Item(kDisablePrintId)) print->Enable(false);
  if (auto* box = ItemAs<plat::ui::CheckBox>(kClearTextId)) box->SetCheck(0);
  // Masks both edits again, as OnClearText may have left them readable in an earlier showing.
  for (int32_t id : {kPasswordId, kConfirmId})
    if (auto* edit = ItemAs<plat::ui::Edit>(id)) edit->SetPassword(true);
  if (plat::ui::Grid* grid = PropertyGrid())
    for (int32_t row : m_rows) grid->SetCell(row, 0, plat::ui::GridCell::Check(false));

  if (!m_designPath.empty()) SetPackageName(DefaultPackageName());

  if (auto* type = ItemAs<plat::ui::ComboBox>(kTypeId)) {
    type->ResetContent();
    type->AddString("exe");
    type->SetCurSel(0);
  }
  FillPresetLists();
  const qeSharePackageINI* record = m_owner.GetPackageSettings();
  for (int kind : {qeEnvironmentINI::KIND_SCH, qeEnvironmentINI::KIND_PCB, qeEnvironmentINI::KIND_GRB})
    SelectPreset(kind, record != nullptr ? record->GetPreset(kind) : qeSharePackageINI::PRESET_CURRENT);

  const uint32_t kinds = m_owner.Host().GetOpenDesignKinds();
  const std::pair<int32_t, uint32_t> lists[] = {{kSchListId, qeSharePackageHost::OPEN_SCHEMATIC},
                                                {kPcbListId, qeSharePackageHost::OPEN_BOARD},
                                                {kGbrListId, qeSharePackageHost::OPEN_GERBER}};
  // A list can be used only while a document of its kind is open, as told by its bit in the host's
  // mask. The selection made above stays in a disabled list.
  for (const auto& [id, bit] : lists)
    if (plat::ui::Widget* list = Item(id)) list->Enable((kinds & bit) != 0);
  UpdateEncryptState();
}

// Visibility is nested: the two radio buttons need "Encrypt" and "Encrypt properties", and the
// grid needs "User setting" too. Hiding a control leaves its check as it was, so turning "Encrypt"
// back on restores the former choices, and code that reads the checks must test the outer ones as
// well.
void qeSharePackageGeneralDlg::UpdateEncryptState() {
  const bool encrypt = Checked(kEncryptId);
  for (int32_t id : {kEncryptPropsId, kPasswordCheckId, kPasswordId, kConfirmId, kConfirmLabelId, kClearTextId})
    ShowItem(id, encrypt);
  const bool hiding = encrypt && Checked(kEncryptPropsId);
  ShowItem(kHiddenPropsId, hiding);
  ShowItem(kUserSettingId, hiding);
  ShowItem(kGridId, hiding && Checked(kUserSettingId));
  // The encryption controls lie in the lower part of the layout, so the dialog grows from 298 to
  // 477 in height to show them.
  m_owner.ResizeKeepingCorner(encrypt ? 639 : 632, encrypt ? 477 : 298);
  if (Window() != nullptr) Window()->Invalidate();
}

// Governs whether the password controls are enabled, while UpdateEncryptState governs whether they
// are visible. Switching the check off discards both texts, so switching it on again starts with
// empty edits.
void qeSharePackageGeneralDlg::OnPasswordCheck() {
  const bool on = Checked(kPasswordCheckId);
  for (int32_t id : {kPasswordId, kConfirmId, kClearTextId})
    if (plat::ui::Widget* item = Item(id)) item->Enable(on);
  if (!on) WipePasswords();
}

void qeSharePackageGeneralDlg::OnClearText() {
  const bool clear = Checked(kClearTextId);
  for (int32_t id : {kPasswordId, kConfirmId})
    if (auto* edit = ItemAs<plat::ui::Edit>(id)) edit->SetPassword(!clear);
  if (Window() != nullptr) Window()->Invalidate();
}

// Applies the same visibility rules as UpdateEncryptState but without resizing the owner, since
// these three controls do not change the dialog's size. A change to the rules has to be made in
// both places.
void qeSharePackageGeneralDlg::OnEncryptProperties() {
  const bool hiding = Checked(kEncryptId) && Checked(kEncryptPropsId);
  ShowItem(kHiddenPropsId, hiding);
  ShowItem(kUserSettingId, hiding);
  ShowItem(kGridId, hiding && Checked(kUserSettingId));
}

// One click on a check sets every selected row like the clicked one.
void qeSharePackageGeneralDlg::OnGridCellChanged(int32_t row, int32_t col) {
  plat::ui::Grid* grid = PropertyGrid();
  // Only the check column spreads. The flag makes a nested call return at once if the SetCell
  // calls below report their own changes.
  if (grid == nullptr || col != 0 || m_spreading) return;
  const plat::ui::GridCell* clicked = grid->Cell(row, 0);
  if (clicked == nullptr) return;
  // Copied before the loop, because SetCell may replace the very cell that the pointer refers to.
  const bool state = clicked->check;
  m_spreading = true;
  const std::vector<int32_t>& shown = grid->DisplayRows();
  // Selection ranges hold display positions, which DisplayRows turns into row ids. Positions are
  // clipped to the rows shown: a range from -1 to 2 covers positions 0, 1 and 2.
  for (const plat::ui::GridRange& range : grid->SelectionRanges())
    for (int32_t index = std::max(0, range.top); index <= range.bottom && index < static_cast<int32_t>(shown.size());
         ++index)
      grid->SetCell(shown[static_cast<size_t>(index)], 0, plat::ui::GridCell::Check(state));
  m_spreading = false;
}

void qeSharePackageGeneralDlg::GetHidingOptions(uint8_t hiding[qeSharePackageGeneral::HIDE_COUNT]) const {
  using G = qeSharePackageGeneral;
  // All bytes are cleared first, so each early return below leaves a complete result. "Hidden
  // properties" sets HIDE_ON alone; "User setting" with only "Part" checked sets HIDE_ON,
  // HIDE_SELECTIVE and HIDE_PART.
  for (int i = 0; i < G::HIDE_COUNT; ++i) hiding[i] = 0;
  // A hidden "Encrypt properties" (with "Encrypt" off) hides nothing.
  if (!Checked(kEncryptId) || !Checked(kEncryptPropsId)) return;
  hiding[G::HIDE_ON] = 1;
  if (!Checked(kUserSettingId)) return;
  hiding[G::HIDE_SELECTIVE] = 1;
  const plat::ui::Grid* grid = PropertyGrid();
  auto rowChecked = [&](GridRow row) -> uint8_t {
    const plat::ui::GridCell* cell = grid != nullptr ? grid->Cell(m_rows[row], 0) : nullptr;
    return cell != nullptr && cell->check ? 1 : 0;
  };
  // Rows and bytes are paired by name, as the grid lists Symbol before Geometry and need not
  // follow the order of the bytes.
  hiding[G::HIDE_REFDES] = rowChecked(ROW_REFDES);
  hiding[G::HIDE_PART] = rowChecked(ROW_PART);
  hiding[G::HIDE_GEOMETRY] = rowChecked(ROW_GEOMETRY);
  hiding[G::HIDE_SYMBOL] = rowChecked(ROW_SYMBOL);
  hiding[G::HIDE_ATTRIBUTES] = rowChecked(ROW_ATTRIBUTES);
}

void qeSharePackageGeneralDlg::OnBrowse() {
  plat::ui::FileDialogOptions options;
  options.save = true;
  options.title = "Select Location";
  options.filters = {{"Execute File (*.exe)", "*.exe"}};
  // The file chooser starts from the current package path, or from the design's path while no
  // package path is set.
  SplitPath(m_packagePath.empty() ? m_designPath : m_packagePath, options.folder, options.fileName);
  std::string chosen;
  // Cancelling or an empty result leaves the former path in place.
  if (!plat::ui::ChooseFile(Window(), options, chosen) || chosen.empty()) return;
  // A chosen "report" becomes "report.exe", while "Report.EXE" is kept unchanged.
  if (!EndsWithExe(chosen)) chosen += ".exe";
  SetPackageName(chosen);
  m_owner.UpdateCreateButton();
}

void qeSharePackageGeneralDlg::WipePasswords() {
  qeWipeText(m_password);
  qeWipeText(m_confirmation);
  WipeEdit(ItemAs<plat::ui::Edit>(kPasswordId));
  WipeEdit(ItemAs<plat::ui::Edit>(kConfirmId));
}

// The result is a snapshot with its own copies of the strings, so a later wipe or edit on the page
// does not alter it. The password check is reported as it stands even when "Encrypt" is off, so a
// reader must look at both flags; only the hiding bytes already take "Encrypt" into account.
qeSharePackageGeneral qeSharePackageGeneralDlg::State() const {
  qeSharePackageGeneral state;
  state.packageName = m_packagePath;
  state.compressed = Checked(kCompressId);
  state.encrypt = Checked(kEncryptId);
  state.usePassword = Checked(kPasswordCheckId);
  state.password = m_password;
  state.confirmation = m_confirmation;
  state.disablePrinting = Checked(kDisablePrintId);
  GetHidingOptions(state.hiding);
  state.presetPcb = GetPreset(qeEnvironmentINI::KIND_PCB);
  state.presetSch = GetPreset(qeEnvironmentINI::KIND_SCH);
  state.presetGbr = GetPreset(qeEnvironmentINI::KIND_GRB);
  return state;
}

}  // namespace qeLibrary
