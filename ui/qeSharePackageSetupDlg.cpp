/*
 * Turns the open design into a self-extracting share package and runs the dialog that asks for its
 * settings. OnBtnCreate checks the hiding choice, RunCreate collects the signature and password
 * and swaps in the chosen presets, and BuildPackage copies the stub, saves the design, adds the
 * logo and has m_extractor write the result. The builder reads the page state through m_host, not
 * from the pages directly. The extractor's directory is shared by these steps: CopyStub and
 * AddOpenDocuments clear it, so the stub comes first, then the design, then the logo.
 * RemoveBuildFiles walks the same directory to delete the work files.
 */
#include "ui/qeSharePackageSetupDlg.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/qeMsg.h"
#include "foundation/qeZipSingleFile.h"
#include "platform/files.h"
#include "ui/qeSharePackageGeneralDlg.h"
#include "ui/qeSharePackageSignatureDlg.h"

namespace qeLibrary {

namespace {

// The path with its extension (after the last '.' of the file name)
// replaced, or added when it has none.
std::string WithExtension(const std::string& path, const char* extension) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot counts only behind the last slash: "/a.b/pack" has no extension and becomes
  // "/a.b/pack.exe", while "/a/pack.zip" becomes "/a/pack.exe".
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasDot ? path.substr(0, dot) : path) + "." + extension;
}

// Returns the extension without its dot: "/a/logo.png" gives "png", and "/a.b/logo" gives an empty
// text.
std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return path.substr(dot + 1);
}

// Copies the first `limit` bytes (all when negative) of `source` to a new
// file `target`, keeping the source's mode bits. Only a complete copy stays.
bool CopyNewFile(const std::string& source, const std::string& target, int64_t limit) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // Only a regular file has a size that can serve as the number of bytes to expect.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // O_EXCL makes the open fail when the name is taken, so no existing file is overwritten, and the
  // unlink at the end can only hit a file made by this call.
  int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   st.st_mode & 0777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  const int64_t want = limit < 0 ? int64_t(st.st_size) : limit;
  char buffer[65536];
  int64_t copied = 0;
  bool ok = true;
  while (ok && copied < want) {
    // Never asks for more than is still wanted: with a limit of 70000 the first read takes at most
    // 65536 bytes, and after a full one the next takes at most 4464.
    ssize_t n = ::read(in, buffer, size_t(std::min<int64_t>(sizeof buffer, want - copied)));
    if (n < 0 && errno == EINTR) continue;
    // End of file before `want` bytes is not an error here; the comparison of `copied` with `want`
    // below turns it into a failure.
    if (n <= 0) break;
    // A write may take only part of the buffer, so the rest is offered again from `done` on.
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(out, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      done += w > 0 ? w : 0;
    }
    copied += n;
  }
  // The mode passed to open is reduced by the process umask, so the source's bits are set again
  // here. The call stands before `&& ok` so that it runs even after a failed copy.
  ok = ::fchmod(out, st.st_mode & 0777) == 0 && ok;
  // close comes first in the condition because it must run in every case, and because it can still
  // report a write error.
  ok = ::close(out) == 0 && ok && copied == want;
  ::close(in);
  if (!ok) ::unlink(target.c_str());
  return ok;
}

}  // namespace

void qeWipeText(std::string& text) {
  if (text.capacity() > 0) sodium_memzero(text.data(), text.capacity());
  text.clear();
}

qeSharePackageGeneral::~qeSharePackageGeneral() {
  qeWipeText(password);
  qeWipeText(confirmation);
}

// m_stubSource is initialised from m_programPath, so m_programPath must stay declared before it in
// the class.
qeSharePackageSetupDlg::qeSharePackageSetupDlg(qeSharePackageHost& host, plat::ui::Widget* owner,
                                               const plat::ui::Font* font)
    : Dialog(MakeTemplate(font), owner),
      m_host(host),
      m_programPath(plat::ExecutablePath()),
      m_stubSource(m_programPath) {
  // Both pages receive this dialog while it is still being constructed; their windows are made
  // later, in InitPages.
  m_general = std::make_unique<qeSharePackageGeneralDlg>(*this);
  m_signature = std::make_unique<qeSharePackageSignatureDlg>(*this);
  OnCommand(kCreateId, [this] { OnBtnCreate(); });
}

qeSharePackageSetupDlg::~qeSharePackageSetupDlg() {
  qeWipeText(m_password);
  qeWipeText(m_confirmation);
}

plat::ui::DialogTemplate qeSharePackageSetupDlg::MakeTemplate(const plat::ui::Font* font) {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate tmpl;
  tmpl.id = kTemplateId;
  tmpl.caption = kCaption;
  tmpl.rect = {0, 0, kShowWidth, kShowHeight};
  tmpl.font = font != nullptr ? *font : plat::ui::Font{"MS Shell Dlg", 8, false};
  // Create and Close have empty rectangles because OnSize places them. The hidden OK button is
  // never shown; OnOK leads to OnBtnCreate.
  tmpl.items = {
      DialogItem{kTabId, ItemKind::Tab, "", {0, 0, kShowWidth, kShowHeight - 40}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {0, 0, 1, 1}, plat::ui::kItemHidden | plat::ui::kItemDisabled},
      DialogItem{kCreateId, ItemKind::Button, "Create", {}, plat::ui::kItemDisabled},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Close", {}, plat::ui::kItemDefault},
  };
  return tmpl;
}

// ------------------------------------------------------------- the window

bool qeSharePackageSetupDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  InitPages();
  InitProgressAndStub();
  // The buttons, the pages and the progress bar have no final place until OnSize has run, so it is
  // called here, after all of them have been created.
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeSharePackageSetupDlg::InitPages() {
  auto* tabs = ItemAs<plat::ui::TabControl>(kTabId);
  if (tabs == nullptr) return;
  m_general->CreateAsChild(Window());
  m_signature->CreateAsChild(Window());
  // The order of the tabs matters: OnTabChanged takes index 1 for the Signature page.
  tabs->AddTab("General");
  tabs->AddTab("Signature");
  tabs->SetCurSel(0);
  if (m_general->Window()) m_general->Window()->Show(true);
  if (m_signature->Window()) m_signature->Window()->Show(false);
  // The dialog's font on every control of both pages.
  for (plat::ui::Dialog* page : {static_cast<plat::ui::Dialog*>(m_general.get()),
                                 static_cast<plat::ui::Dialog*>(m_signature.get())})
    if (page->Window())
      for (plat::ui::Widget* control : page->Window()->Children()) control->SetFont(Template().font);
}

void qeSharePackageSetupDlg::InitProgressAndStub() {
  // The bar is not part of the template. The test for an existing one keeps a repeated call from
  // adding a second bar.
  if (Item(kProgressId) == nullptr && Window() != nullptr) {
    auto* progress = Window()->Add<plat::ui::ProgressBar>(Window(), kProgressId);
    progress->SetFont(Template().font);
    progress->SetRange(0, 100);
    progress->Show(false);
  }
  InitStubSource();
  UpdateCreateButton();
}

// Leaves m_packagePath alone; InitStubSource derives it anew from the program path.
void qeSharePackageSetupDlg::SetProgramPath(const std::string& path) {
  m_programPath = path;
  m_stubSource = path;
}

void qeSharePackageSetupDlg::InitStubSource() {
  m_stubSource = m_programPath;
  // The moved file stands in for a running file that is gone only while
  // the package is being made from the backstage's Share Package page.
  const std::string moved = m_host.GetMovedProgramPath();
  if (!plat::PathExists(m_stubSource) && m_host.HasSharePackagePage() && !moved.empty()) m_stubSource = moved;
  const size_t slash = m_stubSource.find_last_of('/');
  // Holds a folder at this point: "/opt/qe/app" gives "/opt/qe", and a path without a slash gives
  // an empty text. BuildPackage later replaces it with the full path of the package file.
  m_packagePath = slash == std::string::npos ? std::string() : m_stubSource.substr(0, slash);
  m_general->SetPackageName(std::string());
  UpdateCreateButton();
}

void qeSharePackageSetupDlg::UpdateCreateButton() {
  const std::string& name = m_general->GetPackageName();
  const size_t slash = name.find_last_of('/');
  // The root keeps its slash: "/pack" gives "/", while "/home/u/pack" gives "/home/u".
  const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash == 0 ? 1 : slash);
  if (plat::ui::Widget* create = Item(kCreateId)) create->Enable(!name.empty() && plat::IsFolder(folder));
}

void qeSharePackageSetupDlg::ResetForShow() {
  if (auto* tabs = ItemAs<plat::ui::TabControl>(kTabId)) tabs->SetCurSel(0);
  if (m_general->Window()) m_general->Window()->Show(true);
  if (m_signature->Window()) m_signature->Window()->Show(false);
  if (plat::ui::Widget* create = Item(kCreateId)) create->Enable(false);
  m_general->Reset();
  m_signature->LoadSignature();
  // Runs last because it decides from the package name that Reset has left.
  UpdateCreateButton();
}

void qeSharePackageSetupDlg::SetDesignPath(const std::string& path) { m_general->SetDesignPath(path); }

void qeSharePackageSetupDlg::OnSize(int32_t width, int32_t height) {
  // For a window of 632 by 410, Create spans 452 to 532 across, Close 542 to 622, and the progress
  // bar fills 10 to 442 to their left.
  const std::pair<int32_t, plat::WindowRect> places[] = {
      {kTabId, {0, 0, width, height - 40}},
      {kCreateId, {width - 180, height - 32, width - 100, height - 10}},
      {plat::ui::kIdCancel, {width - 90, height - 32, width - 10, height - 10}},
      {kProgressId, {10, height - 31, width - 190, height - 10}},
  };
  for (const auto& [id, rect] : places)
    if (plat::ui::Widget* item = Item(id)) item->SetRect(rect);
  // The pages lie over the tab control's page area.
  const plat::WindowRect page{2, kPageTop, width - 2, std::max(kPageTop, height - 42)};
  for (plat::ui::Dialog* p : {static_cast<plat::ui::Dialog*>(m_general.get()),
                              static_cast<plat::ui::Dialog*>(m_signature.get())})
    if (p->Window() != nullptr && p->Window()->Alive()) p->Window()->SetRect(page);
}

void qeSharePackageSetupDlg::ResizeKeepingCorner(int32_t width, int32_t height) {
  if (Window() == nullptr) return;
  const plat::WindowRect r = Window()->Rect();
  if (r.right - r.left == width && r.bottom - r.top == height) return;
  Window()->SetRect({r.left, r.top, r.left + width, r.top + height});
}

void qeSharePackageSetupDlg::OnTabChanged() {
  auto* tabs = ItemAs<plat::ui::TabControl>(kTabId);
  if (tabs == nullptr) return;
  const bool signature = tabs->CurSel() == 1;
  if (m_general->Window()) m_general->Window()->Show(!signature);
  if (m_signature->Window()) m_signature->Window()->Show(signature);
  if (signature) {
    // ResizeKeepingCorner does nothing when the size already fits, so in that case the page is
    // redrawn explicitly. Switching back to General keeps the current size.
    const plat::WindowRect r = Window()->Rect();
    if (r.right - r.left == kSignatureWidth && r.bottom - r.top == kSignatureHeight)
      m_signature->Window()->Invalidate();
    else
      ResizeKeepingCorner(kSignatureWidth, kSignatureHeight);
  } else {
    m_general->UpdateEncryptState();
  }
}

bool qeSharePackageSetupDlg::HandleControl(int32_t id, uint16_t code) {
  if (id == kTabId && code == plat::ui::kNotifySelChange) {
    OnTabChanged();
    return true;
  }
  return Dialog::HandleControl(id, code);
}

bool qeSharePackageSetupDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // Esc in the middle of a stroke takes the stroke back, not the window.
  if (m_stroke.EndStrokeOnEscape(event)) return true;
  // Close is the template's default button, so Enter is caught here, ahead of the base class, to
  // mean Create. Only keys without modifiers count.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && event.modifiers == 0) {
    if (event.key == plat::ui::kKeyReturn) {
      OnBtnCreate();
      return true;
    }
    if (event.key == plat::ui::kKeyEscape) {
      OnBtnClose();
      return true;
    }
  }
  // Strokes are tracked only when there are user settings to pass to the tracker; Enter and Escape
  // work without them.
  if (const qeEnvironmentINI* settings = m_host.GetUserSettings()) {
    const int32_t stroke = m_stroke.TrackDialogMessage(*this, event, *settings);
    if (stroke == 6) {
      OnBtnCreate();
      return true;
    }
    if (stroke == 7) {
      OnBtnClose();
      return true;
    }
  }
  return Dialog::PreTranslate(event);
}

void qeSharePackageSetupDlg::OnBtnClose() {
  plat::ui::Widget* close = Item(plat::ui::kIdCancel);
  // Escape and stroke 7 arrive here without a click on the button, so its state is tested. While
  // EnableButtons(false) is in force, this keeps the dialog from ending in the middle of a build,
  // which pumps messages.
  if (close != nullptr && !close->Enabled()) return;
  m_stroke.ReleaseDialogCapture();
  EndDialog(plat::ui::kIdCancel);
}

void qeSharePackageSetupDlg::OnWindowDestroyed() {
  m_stroke.ReleaseDialogCapture();
  qeWipeText(m_password);
  qeWipeText(m_confirmation);
}

qeSharePackageGeneral qeSharePackageSetupDlg::GeneralState() const { return m_general->State(); }

qeSharePackageSignature qeSharePackageSetupDlg::SignatureState() const { return m_signature->State(); }

void qeSharePackageSetupDlg::EnableButtons(bool enable) {
  for (int32_t id : {kCreateId, int32_t(plat::ui::kIdCancel)})
    if (plat::ui::Widget* button = Item(id)) button->Enable(enable);
  // The loop has enabled Create unconditionally; this takes it back when the name or its folder
  // does not allow it.
  if (enable) UpdateCreateButton();
}

void qeSharePackageSetupDlg::ShowProgress(bool show) {
  if (plat::ui::Widget* progress = Item(kProgressId)) progress->Show(show);
}

bool qeSharePackageSetupDlg::IsProgressShown() const {
  const plat::ui::Widget* progress = Item(kProgressId);
  return progress != nullptr && progress->Visible();
}

void qeSharePackageSetupDlg::SetProgress(int32_t percent) {
  if (auto* progress = ItemAs<plat::ui::ProgressBar>(kProgressId)) progress->SetPos(percent);
}

// ------------------------------------------------------------ the builder

void qeSharePackageSetupDlg::OnBtnCreate() {
  const qeSharePackageGeneral general = m_host.GetGeneralPage();
  using G = qeSharePackageGeneral;
  // Selective hiding with nothing selected is refused: HIDE_ON and HIDE_SELECTIVE set with the
  // other five bytes at 0. With HIDE_SELECTIVE at 0 the five are not looked at.
  if (general.hiding[G::HIDE_ON] && general.hiding[G::HIDE_SELECTIVE] &&
      !general.hiding[G::HIDE_REFDES] && !general.hiding[G::HIDE_PART] &&
      !general.hiding[G::HIDE_SYMBOL] && !general.hiding[G::HIDE_GEOMETRY] &&
      !general.hiding[G::HIDE_ATTRIBUTES]) {
    qeMsgLog(m_visible ? QE_PKG_LEVEL_INPUT : QE_PKG_LEVEL_QUIET,
             qeMsgLookup("QEMSG_QED_EMPTY_USERENCPROP"));
    m_host.FocusPropertyGrid();
    return;
  }
  // The build dispatches window messages, so the buttons are disabled around it to keep a second
  // click from starting or closing anything.
  m_host.EnableButtons(false);
  const bool built = RunCreate(1);
  m_host.EnableButtons(true);
  if (built && m_host.HasDesignView()) {
    m_host.SaveSignaturePage();
    if (m_packageSettings) m_packageSettings->SaveHotkeys();
    m_host.Close();
  }
}

// Returns false without a main frame, without a design view or when the two passwords differ. True
// says only that the build ran; m_lastResult tells how it ended.
bool qeSharePackageSetupDlg::RunCreate(uint8_t fromDialog) {
  if (!m_host.HasMainFrame()) return false;
  m_host.CloseBackstage();
  const qeSharePackageSignature signature = m_host.GetSignaturePage();
  m_company = signature.company;
  m_author = signature.author;
  m_email = signature.email;
  m_phone = signature.phone;
  m_website = signature.website;
  if (!m_host.HasDesignView()) return false;
  qeSharePackageGeneral general = m_host.GetGeneralPage();
  m_password.clear();
  m_confirmation.clear();
  // The password counts only when both boxes are set. A mismatch returns here, before the wait
  // cursor, the package record or the user settings have been touched.
  if (general.encrypt && general.usePassword) {
    m_password = general.password;
    m_confirmation = general.confirmation;
    if (m_password != m_confirmation) {
      qeMsgLog(m_visible ? QE_PKG_LEVEL_INPUT : QE_PKG_LEVEL_QUIET,
               qeMsgLookup("QEMSG_QED_INCORRECT_PASSWORD"));
      return false;
    }
  }
  // `general` is still needed for its presets below, so its passwords are overwritten now rather
  // than at the end of the function. The build works from m_password.
  sodium_memzero(general.password.data(), general.password.size());
  sodium_memzero(general.confirmation.data(), general.confirmation.size());

  m_host.SetWaitCursor(true);
  if (fromDialog) m_host.SetLoadBusy(2);
  // Must run after the signature members and m_password are filled, and before the password is
  // wiped, because it copies them into the record.
  FillPackageSettings();
  // The package's presets steer the saved settings for the build only.
  qeEnvironmentINI* user = m_host.GetUserSettings();
  qeEnvironmentINI saved;
  if (user) {
    saved.CopyFrom(*user);
    const std::pair<int, int32_t> presets[] = {{qeEnvironmentINI::KIND_SCH, general.presetSch},
                                               {qeEnvironmentINI::KIND_PCB, general.presetPcb},
                                               {qeEnvironmentINI::KIND_GRB, general.presetGbr}};
    // PRESET_CURRENT leaves that kind's settings as the user has them.
    for (const auto& [kind, preset] : presets)
      if (preset != qeSharePackageINI::PRESET_CURRENT) user->ApplyPreset(preset, kind);
  }
  BuildPackage();
  // Puts the user's own settings back. Nothing between the two CopyFrom calls may return early, or
  // the presets would stay in force.
  if (user) user->CopyFrom(saved);
  if (m_host.IsProgressShown()) m_host.ShowProgress(false);
  if (fromDialog) m_host.SetLoadBusy(0);
  m_host.SetWaitCursor(false);
  // The typed password is needed only while the package is sealed.
  sodium_memzero(m_password.data(), m_password.size());
  sodium_memzero(m_confirmation.data(), m_confirmation.size());
  m_password.clear();
  m_confirmation.clear();
  // Nor does the page keep it once the package is written.
  m_general->WipePasswords();
  return true;
}

void qeSharePackageSetupDlg::FillPackageSettings() {
  // With m_keepSettings the record goes into the build exactly as it is.
  if (m_keepSettings || !m_packageSettings) return;
  qeSharePackageINI& record = *m_packageSettings;
  // The origin is read before Reset and written back afterwards, so it survives from one package
  // to the next.
  const qeString origin = record.GetOrigin();
  const qeSharePackageGeneral general = m_host.GetGeneralPage();
  record.Reset();
  record.SetCompanyName(m_company.c_str());
  record.SetAuthor(m_author.c_str());
  record.SetEMail(m_email.c_str());
  record.SetPhoneNumber(m_phone.c_str());
  record.SetWebsite(m_website.c_str());
  record.SetPreset(qeEnvironmentINI::KIND_PCB, general.presetPcb);
  record.SetPreset(qeEnvironmentINI::KIND_SCH, general.presetSch);
  record.SetPreset(qeEnvironmentINI::KIND_GRB, general.presetGbr);
  record.m_secondFlag = general.disablePrinting ? 1 : 0;
  // Without both boxes set no password is entered, and the record keeps what Reset left.
  if (general.encrypt && general.usePassword) record.SetPassword(m_password.c_str());
  record.SetOrigin(origin);
  record.SetBuildDate();
}

// The stub copy takes a name no file has yet, so no user's file is ever
// replaced or deleted for it.
std::string qeSharePackageSetupDlg::MakeStubCopyPath() const {
  // m_packagePath already ends in ".exe" here, so for "/d/pack.exe" the tries are
  // "/d/pack.exe.exe", then "/d/pack.exe_1.exe" and so on up to "_9999". When all are taken the
  // result is empty, CopyStub returns false, and BuildPackage uses the stub source directly.
  std::string path = m_packagePath + ".exe";
  for (int i = 1; plat::PathExists(path) && i < 10000; ++i)
    path = m_packagePath + "_" + std::to_string(i) + ".exe";
  return plat::PathExists(path) ? std::string() : path;
}

bool qeSharePackageSetupDlg::CopyStub(const std::string& target) {
  if (target.empty()) return false;
  m_extractor.SetPackagePath(m_stubSource);
  const std::string source = m_extractor.OpenablePath(m_stubSource);
  // A package as stub gives only its program: the bytes before its first entry.
  int64_t limit = -1;
  // If the first entry starts at offset 5000, exactly the first 5000 bytes are copied. When the
  // source has no readable directory the limit stays -1 and the whole file is taken.
  if (m_extractor.ReadTOC(m_stubSource) == QE_PKG_DONE)
    limit = m_extractor.GetFirstEntry().offset;
  // ReadTOC has filled the directory with the source's own entries; they must not end up in the
  // new package. The offset has to be read before this.
  m_extractor.ClearDirectory();
  if (!CopyNewFile(source, target, limit)) return false;
  plat::SetHidden(target);
  return true;
}

std::string qeSharePackageSetupDlg::CopyLogo() {
  const qeSharePackageSignature signature = m_host.GetSignaturePage();
  if (signature.logoPath.empty()) return std::string();
  // "logo.png" becomes "SHARELOGOFILE.png" in the share folder, so the name of the user's file
  // does not go into the package.
  const std::string copy = m_host.GetShareFolder() + "SHARELOGOFILE." + ExtensionOf(signature.logoPath);
  if (!plat::PathExists(copy)) CopyNewFile(signature.logoPath, copy, -1);
  // Only a copy that exists becomes an entry. The path is returned either way, for
  // RemoveBuildFiles to delete.
  if (plat::PathExists(copy)) m_extractor.AddFile(copy);
  return copy;
}

void qeSharePackageSetupDlg::BuildPackage() {
  m_lastResult = 0;
  const qeSharePackageGeneral general = m_host.GetGeneralPage();
  // Returns with m_lastResult at 0 and reports nothing.
  if (!m_host.HasMainFrame() || general.packageName.empty()) return;
  // From here on m_packagePath is the package file, not a folder. The name always gets ".exe",
  // even when a zip is asked for; ZipPackage derives the ".zip" name from it.
  m_packagePath = WithExtension(general.packageName, "exe");
  m_host.SetProgress(0);
  m_host.ShowProgress(true);
  m_host.UpdateControls();
  // Stays the result when no stub source is set, and is reported as such below.
  int result = QE_PKG_NO_STUB;
  if (!m_stubSource.empty()) {
    // The program file may have been moved since InitStubSource ran, so its presence is tested
    // again just before the copy.
    const std::string moved = m_host.GetMovedProgramPath();
    if (!plat::PathExists(m_extractor.OpenablePath(m_stubSource)) && !moved.empty())
      m_stubSource = moved;
    const std::string stubCopy = MakeStubCopyPath();
    const bool copied = CopyStub(stubCopy);
    AddOpenDocuments();
    const std::string logoCopy = CopyLogo();
    m_host.WaitPumping(200);
    // A new password seals the package with a key of its own; otherwise the key of an opened
    // locked package is passed on.
    if (general.encrypt && general.usePassword && !m_password.empty())
      m_extractor.SetLockPassword(m_password);
    else
      m_extractor.SetLockKey(m_resaveKey);
    result = m_extractor.CreatePackage(copied ? stubCopy : m_stubSource, m_packagePath,
                                       &qeSharePackageSetupDlg::BuildProgress, this);
    // The extractor is a member and outlives the build, so this build's key is replaced as soon as
    // the package is written.
    m_extractor.SetLockKey(qePackageKey());
    // Zipping is tried only on a finished package, so an earlier error code is not covered by
    // QE_PKG_ZIP_FAILED.
    if (result == QE_PKG_DONE && general.compressed && !ZipPackage()) result = QE_PKG_ZIP_FAILED;
    // When the copy failed an empty path is passed, never m_stubSource: that may be the program
    // itself, and this call deletes what it is given.
    RemoveBuildFiles(copied ? stubCopy : std::string(), logoCopy);
  }
  m_lastResult = result;
  ReportResult(result);
}

void qeSharePackageSetupDlg::RemoveBuildFiles(const std::string& stubCopy, const std::string& logoCopy) {
  if (!stubCopy.empty()) plat::DeleteFile(stubCopy);
  if (!logoCopy.empty()) plat::DeleteFile(logoCopy);
  const std::string folder = m_host.GetShareFolder();
  while (m_extractor.GetEntryCount() > 0) {
    const std::string name = m_extractor.GetEntryName(0);
    // The name is appended to the folder, so it must pass the name test and belong to a regular
    // file before anything is deleted.
    if (CSelfExtractor::IsSafeEntryName(name) && plat::IsRegularFile(folder + name))
      plat::DeleteFile(folder + name);
    // Removed whether or not a file was deleted, since the loop ends only when the directory is
    // empty.
    m_extractor.RemoveEntry(0);
  }
  m_host.UpdateControls();
}

void qeSharePackageSetupDlg::AddOpenDocuments() {
  m_extractor.ClearDirectory();
  if (m_host.HasDesignView()) SaveDocumentForPackage();
}

void qeSharePackageSetupDlg::SaveDocumentForPackage() {
  const std::string folder = m_host.GetShareFolder();
  std::string name = m_host.GetDesignName();
  if (name.empty()) name = "Default";
  // The folder already ends in '/'. A design "Board" is saved as "Board.qed", or as "Board_1.qed"
  // when that name is taken, with numbers up to 99.
  std::string path = folder + name + ".qed";
  for (int i = 1; i <= 99 && plat::PathExists(path); ++i)
    path = folder + name + "_" + std::to_string(i) + ".qed";
  const qeSharePackageGeneral general = m_host.GetGeneralPage();
  m_host.SaveDesignForPackage(path, general.hiding);
  // A design that could not be saved leaves no file, and AddFile refuses it.
  m_extractor.AddFile(path);
}

bool qeSharePackageSetupDlg::ZipPackage() {
  const std::string zipPath = WithExtension(m_packagePath, "zip");
  // The result is kept before the ".exe" is deleted. That file is only a step towards the zip and
  // goes in both cases; on false the caller sets QE_PKG_ZIP_FAILED.
  const bool ok = qeZipSingleFile(zipPath, m_packagePath);
  plat::DeleteFile(m_packagePath);
  return ok;
}

// Static so that it can be passed to CreatePackage as a plain function. `dialog` is the `this`
// given there and must be exactly this class, because the cast from void* checks nothing.
void qeSharePackageSetupDlg::BuildProgress(int32_t code, void* data, void* dialog) {
  auto* self = static_cast<qeSharePackageSetupDlg*>(dialog);
  self->m_host.PumpMessages();
  // `data` is read only for QE_PKG_PROGRESS_PERCENT, where it must point to an int32_t; with other
  // codes it is left alone.
  if (code == QE_PKG_PROGRESS_BEGIN)
    self->m_host.UpdateControls();
  else if (code == QE_PKG_PROGRESS_PERCENT)
    self->m_host.SetProgress(*static_cast<int32_t*>(data));
}

void qeSharePackageSetupDlg::ReportResult(int result) {
  if (result == QE_PKG_DONE) return;
  // Start values for a code the switch does not list: the unknown-error text at the error level,
  // without a second line.
  const char* key = "QEMSG_QED_UNKNOWN_ERROR";
  uint32_t level = QE_PKG_LEVEL_ERROR;
  bool second = false;
  switch (result) {
    case QE_PKG_STUB_COPY: key = "QEMSG_QED_FAILED_COPY"; level = QE_PKG_LEVEL_ACCESS; second = true; break;
    case QE_PKG_NO_ENTRIES: key = "QEMSG_QED_NOTEXIST_SHAREPACK"; break;
    case QE_PKG_WRITE_FAILED: key = "QEMSG_QED_FAILED_WRITE"; level = QE_PKG_LEVEL_ACCESS; second = true; break;
    case QE_PKG_ZIP_FAILED: key = "QEMSG_QED_FAILED_SHAREPACK"; break;
    case QE_PKG_NO_STUB: key = "QEMSG_QED_EXTRACTORFILEERROR"; level = QE_PKG_LEVEL_ACCESS; second = true; break;
    default: break;
  }
  if (m_visible) {
    // A raised report shows its box and ends the reporting.
    try {
      qeMsgThrow(level, qeMsgLookup(key));
    } catch (uint32_t) {
    }
    return;
  }
  qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgLookup(key));
  // Only the quiet report adds this line, naming the package path. QE_PKG_WRITE_FAILED therefore
  // logs two lines and QE_PKG_NO_ENTRIES one.
  if (second) {
    const qeString text = qeMsgLookup("QEMSG_QED_ACCESS_DENIED_S");
    qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat(text, m_packagePath.c_str()));
  }
}

}  // namespace qeLibrary
