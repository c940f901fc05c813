#include "app/CEditorApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "platform/clock.h"
#include "app/CAboutDlg.h"
#include "app/qeSingleInstance.h"
#include "fonts/qeFontTextStroker.h"
#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"
#include "integration/automation/qePowerPCB.h"
#include "platform/files.h"
#include "platform/window.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int ReadDigits(const char* text, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return value;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Days from 1970-01-01 of a proleptic Gregorian date. Stamps are compared as
// local times without daylight saving, so plain calendar arithmetic is exact
// and does not depend on the machine's time zone.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int64_t Seconds(const qeTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// This user's own folder, not a link, entered by nobody else.
bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

std::string Slash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

bool qeParseTimeStamp(const char* text, qeTime& time) {
  if (text == nullptr || std::strlen(text) < 14) return false;
  time = qeTime();
  time.year = ReadDigits(text, 4);
  time.month = ReadDigits(text + 4, 2);
  time.day = ReadDigits(text + 6, 2);
  time.hour = ReadDigits(text + 8, 2);
  time.minute = ReadDigits(text + 10, 2);
  time.second = ReadDigits(text + 12, 2);
  return true;
}

int qeTimeStampDifference(const char* unit, const char* first, const char* second) {
  qeTime a, b;
  if (!qeParseTimeStamp(first, a) || !qeParseTimeStamp(second, b)) return 0;
  const int64_t d = Seconds(b) - Seconds(a);
  const qeString u(unit);
  int64_t result = d / 86400;
  if (u.IsEqual("h", true)) result = d / 3600;
  else if (u.IsEqual("m", true)) result = d / 60;
  else if (u.IsEqual("s", true)) result = d;
  return static_cast<int>(result);
}

qeString qeFormatTimeStamp(const qeTime& t) {
  qeString stamp;
  stamp.Format("%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return stamp;
}

void qeDeleteFolder(const char* folder, bool filesOnly) {
  const std::string base = Slash(folder ? folder : "");
  if (base.size() <= 1) return;  // never the root or an empty path
  for (const plat::FolderEntry& entry : plat::ListFolder(base)) {
    const std::string path = base + entry.name;
    if (entry.folder && !filesOnly) plat::RemoveTree(path);
    else if (!entry.folder) plat::DeleteFile(path);
  }
  if (!filesOnly) ::rmdir(folder);
}

void qeWaitPumpingMessages(double ms) { plat::WaitPumpingMessages(ms, 50); }

void qeWaitNextSecondPumpingMessages() {
  plat::Clock& clock = plat::GetClock();
  const int64_t start = clock.UnixTimeMs() / 1000;
  while (clock.UnixTimeMs() / 1000 <= start) plat::WaitPumpingMessages(100, 100);
}

CEditorApp::CEditorApp() {
  m_programPath = plat::ExecutablePath().c_str();
  m_tempFolder = plat::TempFolder().c_str();
  m_startTime.SetFromEpochSeconds(plat::GetClock().UnixTimeMs() / 1000);
  ReadDeveloperFlags();
  SetBuildTexts(NORVANE_BUILD_DATE, NORVANE_BUILD_TIME);
  m_notice = "Viewer for printed circuit board designs and schematics.";
  m_product = "Norvane Share 2018";
  OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
  m_recentFiles.Load();
}

void CEditorApp::SetTempFolder(const char* folder) {
  m_tempFolder = Slash(folder ? folder : "").c_str();
  m_workBase.Empty();
  m_ownWorkFolder.Empty();
}

void CEditorApp::SetBuildTexts(const char* date, const char* time) {
  qeString timeText(time);
  timeText.RemoveAll(':');
  qeContainerVector<qeString> parts;
  qeString(date).Split(' ', &parts, qeString::SPLIT_SKIP_EMPTY);
  if (parts.GetCount() == 3) {
    int month = 0;
    for (int i = 0; i < 12; ++i)
      if (parts.GetAt(0).IsEqual(kMonths[i], true)) month = i + 1;
    const int day = parts.GetAt(1).ToInt();
    const int year = parts.GetAt(2).ToInt();
    m_buildDateNumber = year * 10000 + month * 100 + day;
    m_buildNumber.Format("%02d%02d%02d%s", year % 100, month, day, static_cast<const char*>(timeText));
    // Documents the view saves carry this build's date and stamp.
    qePCBView::SetBuildInputs(static_cast<uint32_t>(m_buildDateNumber), static_cast<const char*>(m_buildNumber));
  }
  m_buildDate = date;
}

qeString CEditorApp::XWorkBase() {
  if (!m_workBase.IsEmpty()) return m_workBase;
  // A "norvane" entry in a shared temporary folder may belong to another
  // user or be a link planted there: only this user's real folder will do.
  const std::string shared = std::string(m_tempFolder) + "norvane";
  if (!plat::PathExists(shared)) ::mkdir(shared.c_str(), 0700);
  if (IsPrivateFolder(shared)) {
    m_workBase = shared.c_str();
  } else {
    const std::string own = plat::MakePrivateFolder(std::string(m_tempFolder), "norvane-");
    m_workBase = own.c_str();
  }
  return m_workBase;
}

void CEditorApp::ReadDeveloperFlags() {
  const std::string shared = std::string(m_tempFolder) + "norvane";
  const bool trusted = IsPrivateFolder(shared);
  m_member = trusted && plat::PathExists(shared + "/debug/_xmember");
  m_debug = trusted && plat::PathExists(shared + "/debug");
}

void CEditorApp::CreateWorkFolder(qeString& path) { XCreateWorkFolder(path, true); }

void CEditorApp::XCreateWorkFolder(qeString& path, bool settle) {
  const qeString stamp = qeFormatTimeStamp(m_startTime);
  const qeString base = XWorkBase();
  if (base.IsEmpty() || !plat::IsFolder(std::string(base))) {
    path = m_tempFolder;
    return;
  }
  plat::SetHidden(std::string(base));
  const std::string share = std::string(base) + "/share";
  if (!plat::PathExists(share)) {
    if (!plat::MakeFolder(share, false)) {
      path = Slash(std::string(base)).c_str();
      return;
    }
  } else if (plat::IsFolder(share)) {
    if (settle)
      RemoveStaleShareFolders(share.c_str());
    else
      XDeleteStaleShareFolders(share.c_str());
  }
  if (!plat::IsFolder(share)) {
    path = Slash(std::string(base)).c_str();
    return;
  }
  const std::string stamped = share + "/" + std::string(stamp);
  if (!plat::PathExists(stamped)) plat::MakeFolder(stamped, false);
  if (!plat::IsFolder(stamped)) {
    path = share.c_str();
    return;
  }
  m_ownWorkFolder = (stamped + "/").c_str();
  path = m_ownWorkFolder;
}

bool CEditorApp::IsOwnWorkFolder(const char* path) const {
  return !m_ownWorkFolder.IsEmpty() && Slash(path ? path : "") == std::string(m_ownWorkFolder);
}

void CEditorApp::RemoveStaleShareFolders(const char* share) {
  XDeleteStaleShareFolders(share);
  // A run this one starts after the sweep must get a later stamp than its
  // own. Waiting for the next second here held up every start that found a
  // "share" folder by up to a second before its window could show; the wait
  // is made where this run starts another (SettleBeforeStartingRun).
  m_settleSecond = plat::GetClock().UnixTimeMs() / 1000;
}

void CEditorApp::SettleBeforeStartingRun() {
  if (m_settleSecond < 0) return;
  plat::Clock& clock = plat::GetClock();
  while (clock.UnixTimeMs() / 1000 <= m_settleSecond) plat::WaitPumpingMessages(100, 100);
  m_settleSecond = -1;
}

void CEditorApp::XDeleteStaleShareFolders(const char* share) {
  const qeString now = qeFormatTimeStamp(m_startTime);
  const std::string base = Slash(share ? share : "");
  for (const plat::FolderEntry& entry : plat::ListFolder(base)) {
    if (!entry.folder || !qeString(entry.name.c_str()).IsNumber()) continue;
    if (qeTimeStampDifference("h", entry.name.c_str(), now) >= 24) plat::RemoveTree(base + entry.name);
  }
}

bool CEditorApp::LaunchExtractorRemover() {
  if (m_extractorCopyPath.IsEmpty() || m_extractorCopyPath.IsEqual(m_programPath, true)) return false;
  const std::string program(m_programPath);
  const size_t slash = program.find_last_of('/');
  SettleBeforeStartingRun();
  plat::StartOptions options;
  options.workFolder = slash == std::string::npos ? std::string() : program.substr(0, slash);
  options.quiet = true;
  const std::vector<std::string> arguments = {
      "-rmextractor", "-src", std::string(m_extractorCopyPath), "-pid",
      std::to_string(plat::CurrentProcessId())};
  return m_remover.Start(program, arguments, options);
}

int qeCleanUpTempFiles(const std::string& programPath, qePackageAccess& packages) {
  const size_t slash = programPath.find_last_of('/');
  if (slash == std::string::npos) return 0;
  const std::string folder = programPath.substr(0, slash);
  const qeString program(programPath.substr(slash + 1).c_str());
  int deleted = 0;
  for (const plat::FolderEntry& entry : plat::ListFolder(folder)) {
    const std::string path = folder + "/" + entry.name;
    if (entry.folder || !plat::IsRegularFile(path)) continue;
    const qeString name(entry.name.c_str());
    if (name.IsEqual(program, true)) continue;
    // Building a package leaves "<name>~<program>", saving into one leaves
    // "<program>~<n>": both are package copies.
    qeString lower(name), copyOf(program);
    lower.MakeLower();
    copyOf.MakeLower();
    const std::string l(lower), p(copyOf);
    const bool copy = l.ends_with("~" + p) || l.starts_with(p + "~");
    if (!copy) continue;
    std::vector<std::string> names;
    if (packages.ReadTOC(path, names) != qePackageAccess::TOC_OK) continue;
    if (plat::DeleteFile(path)) ++deleted;
  }
  return deleted;
}

bool qeReadPackageHeaderAndSettings(qeCadFileHeader* header, qePackageSettingsRecord* settings,
                                    const char* path, qePackageAccess& packages) {
  if (header == nullptr || settings == nullptr || path == nullptr || *path == 0) return false;
  qePackedTrailer trailer;
  if (!packages.ReadTrailer(path, trailer)) return false;
  return qeReadPackedDocumentHeader(path, trailer, *header, *settings) == qePackedHeaderResult::READ;
}

bool CEditorApp::DispatchCommandLineMode(int argc, char** argv) {
  m_args.Parse(argc, argv);
  switch (m_args.GetMode()) {
    case qeArgsEditor::MODE_RMEXTRACTOR:
      m_args.RemoveExtractorCopy(m_programPath);
      return false;
    case qeArgsEditor::MODE_EXTRACTQED:
      ExtractPackageDocument();
      return false;
    default:
      if (m_packages) qeCleanUpTempFiles(std::string(m_programPath), *m_packages);
      return true;
  }
}

void CEditorApp::ExtractPackageDocument() {
  const std::string target(m_args.GetExtractPath());
  if (target.empty()) return;
  if (plat::IsRegularFile(target)) plat::DeleteFile(target);
  if (m_packages == nullptr) return;
  const std::string program(m_programPath);
  std::vector<std::string> names;
  if (m_packages->ReadTOC(program, names) != qePackageAccess::TOC_OK || names.empty()) return;
  qeString folder;
  // The wait for the next second keeps the stamp of a run that this one
  // starts later apart from its own; this run starts none and removes its
  // folder before it ends, and the wait was most of its time (up to a
  // second spent idle for a document written in a fraction of one).
  XCreateWorkFolder(folder, false);
  for (size_t i = 0; i < names.size(); ++i) {
    if (!qeFile(names[i].c_str()).GetExtension().IsEqual("qed", true)) continue;
    // An entry name is outside input: it may only name a file in the folder.
    if (names[i].empty() || names[i].find('/') != std::string::npos ||
        names[i].find('\\') != std::string::npos || names[i] == "." || names[i] == "..")
      break;
    if (m_packages->ExtractEntry(program, static_cast<int>(i), std::string(folder)))
      std::rename((std::string(folder) + names[i]).c_str(), target.c_str());
    break;
  }
  // Only the stamped folder made for this run is removed, never a fallback
  // (which can be the temporary folder itself).
  if (IsOwnWorkFolder(folder)) plat::RemoveTree(std::string(folder));
}

bool CEditorApp::InitInstance(int argc, char** argv) {
  if (m_shell) m_shell->SetWaitCursor(true);
  // Texts are stroked by the font engine wherever a label is laid out: in
  // the view, on the printed page, and while a package is built, where a
  // label's extent goes into the board's box. Without it labels have no
  // strokes and no extent, and the window shows none of them.
  qeRegisterFontTextStroker();
  if (!DispatchCommandLineMode(argc, argv)) return false;
  if (qeCheckSingleInstance(m_programPath, m_instanceLock)) {
    // A second start normally just hands the running editor its turn. A
    // package build has no window to hand over to: a build refused this way
    // says so, or a script running two builds at once would find one
    // package missing with nothing on its terminal. The two cannot run side
    // by side, as they share the work folder of this program file.
    if (m_args.GetMode() == qeArgsEditor::MODE_SHAREPKG)
      qeMsgReport(QE_LEVEL_ERROR, "QEMSG_APP_SHAREPKGBUSY_S", static_cast<const char*>(m_args.m_dst));
    return false;
  }
  StartLog();
  // PADS Layout runs its macro files from this run's private work base
  // only; designs exported by running programs go there too.
  qePowerPCB::SetWorkBaseSource([this] { return std::string(XWorkBase()); });
  if (m_shell == nullptr) return false;
  m_shell->ShowSplash("Preparing...");
  if (!m_shell->CreateDocumentTemplate()) return false;
  m_shell->ResetWorkspaceState();
  PreLoadState();  // the frame's load looks its context menus up
  if (!m_shell->CreateMainFrame(DEFAULT_THEME)) return false;
  m_shell->SetWaitCursor(false);
  return true;
}

int CEditorApp::ExitInstance() {
  qePowerPCB::SetWorkBaseSource(nullptr);
  qeMsgExit();
  m_instanceLock.Release();
  return m_exitCode;
}

bool CEditorApp::OnIdle(int32_t count) {
  qeHoverView* view = count == 1 && m_shell != nullptr ? m_shell->GetActiveHoverView() : nullptr;
  if (view != nullptr) {
    const int drag = view->GetDragState();
    const int tool = view->GetToolMode();
    const bool dragging = drag >= 1 && drag <= 3;
    const bool hoverTool = tool == 0 || (tool == 5 && !view->IsMoveUnderWay());
    if (!dragging && hoverTool) {
      const plat::CursorPoint at = view->GetCursorInClient();
      const plat::WindowRect client = view->GetClientRect();
      const bool inside = at.x >= client.left && at.x <= client.right && at.y >= client.top &&
                          at.y <= client.bottom;
      if (inside && view->IsVisible() && !(at == view->GetHoverPosition())) {
        view->SetHoverPosition(at);
        view->ArmTimer(HOVER_TIMER_ID, HOVER_DELAY_MS);
      } else if (!inside) {
        view->CursorLeft();
      }
    }
  }
  return plat::ui::Application::OnIdle(count);
}

bool CEditorApp::PreTranslate(plat::ui::Widget& target, const plat::ui::InputEvent& event) {
  if (PreTranslateMessage(event)) return true;
  return plat::ui::Application::PreTranslate(target, event);
}

bool CEditorApp::PreTranslateMessage(const plat::ui::InputEvent& event) {
  if (event.kind != plat::ui::InputEvent::Kind::KeyDown || event.key != plat::ui::kKeyEscape) return false;
  plat::ui::Widget* tip = m_shell != nullptr ? m_shell->GetTipWindow() : nullptr;
  if (tip != nullptr && tip->Alive() && tip->Visible()) tip->Show(false);
  return false;  // Esc still reaches the kit and the focused window
}

void CEditorApp::OnAppAbout() {
  CAboutDlg about(GetMainFrame());
  const auto text = [](const qeString& s) { return std::string(s.GetText() ? s.GetText() : ""); };
  about.m_buildDate = text(m_buildDate);
  about.m_buildNumber = text(m_buildNumber);
  about.m_notice = text(m_notice);
  about.m_product = text(m_product);
  about.m_information = "For more information about Norvane Share applications,";
  about.DoModal();
}

void CEditorApp::PreLoadState() {
  m_contextMenus = {
      {"Context menu when Pcb view Normal state.", 279},
      {"Context menu when Review Grid Normal state.", 319},
      {"Context menu when Recent listbox normal state.", 324},
      {"Context menu when Browse Grid Normal state.", 396},
  };
}

int32_t CEditorApp::FindContextMenu(const char* name) const {
  for (const qeContextMenu& menu : m_contextMenus)
    if (name != nullptr && menu.name == name) return menu.menuId;
  return 0;
}

qeString CEditorApp::GetLogPath() {
  if (m_args.GetMode() == qeArgsEditor::MODE_SHAREPKG) {
    const std::string src(m_args.GetSrc());
    std::string folder;
    if (src.empty()) {
      const std::string program(m_programPath);
      folder = program.substr(0, program.find_last_of('/') == std::string::npos ? 0
                                                                               : program.find_last_of('/'));
    } else if (plat::IsFolder(src)) {
      folder = src;
    } else {
      const size_t slash = src.find_last_of('/');
      folder = slash == std::string::npos ? "." : src.substr(0, slash);
    }
    return qeString((folder + "/norvane.log").c_str());
  }
  const qeString base = XWorkBase();
  if (base.IsEmpty()) return qeString("");
  return qeString((std::string(base) + "/norvane.log").c_str());
}

void CEditorApp::StartLog() {
  const qeString path = GetLogPath();
  qeMsgInit(path.IsEmpty() ? nullptr : path.GetText());
  // A developer's run also logs the debug lines (the times of a start).
  if (m_debug) qeMsgSetMask(qeMsgGetMask() | (QE_LEVEL_DEBUG >> 16 << 8));
  if (m_args.GetMode() == qeArgsEditor::MODE_SHAREPKG && !path.IsEmpty()) {
    // The script that builds the package reads this log: it must hold this
    // run's lines only.
    plat::DeleteFile(std::string(path));
    plat::WriteWholeFile(std::string(path), std::string());
  }
}

}  // namespace qeLibrary
