// The package start of the frame: the password of a locked package, the
// logo, the packaged designs opened one after the other, and the
// command-line package build ("-sharepkg").
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/CSplashWnd.h"
#include "app/qeExtractorPackageAccess.h"
#include "app/qeMainFramePackageHost.h"
#include "foundation/qeMsg.h"
#include "model/qeArchiveFileHeader.h"
#include "platform/files.h"
#include "platform/ui/picture.h"
#include "platform/window.h"
#include "ui/qeSharePackagePasswordDlg.h"
#include "ui/qeSharePackageGeneralDlg.h"
#include "ui/qeSharePackageSetupDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

bool HasExtension(const std::string& name, const char* extension) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return ::strcasecmp(name.c_str() + dot + 1, extension) == 0;
}

// The path with its extension replaced by `extension` (added when none).
std::string WithExtension(const std::string& path, const char* extension) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasDot ? path.substr(0, dot) : path) + "." + extension;
}

// Two paths name the same file: the same inode when both exist, else the
// same text once the folder part is resolved.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  auto canonical = [](const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) return path;
    return std::string(resolved) + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
  };
  return canonical(a) == canonical(b);
}

enum class PictureRead { Read, NoFileOrTooLong, Unreadable, TooManyPixels };

// Reads a picture file within the logo bounds: a regular file of at most
// kMaxLogoBytes bytes that, when it is a PNG, declares at most
// kMaxLogoPixels pixels (its declared size comes back either way).
PictureRead ReadBoundedPicture(const std::string& path, std::string& bytes, int64_t& width, int64_t& height) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > CMainFrame::kMaxLogoBytes)
    return PictureRead::NoFileOrTooLong;
  if (!plat::ReadWholeFile(path, bytes)) return PictureRead::Unreadable;
  if (plat::ui::PngDeclaredSize(bytes, width, height) && (width <= 0 || height <= 0 || width * height > CMainFrame::kMaxLogoPixels))
    return PictureRead::TooManyPixels;
  return PictureRead::Read;
}

}  // namespace

bool CMainFrame::IsBuildingPackage() const {
  CEditorApp* app = App();
  return app != nullptr && app->m_args.GetMode() == qeArgsEditor::MODE_SHAREPKG;
}

qeMainFramePackageHost& CMainFrame::PackageHost() {
  if (!m_packageHost) m_packageHost = std::make_unique<qeMainFramePackageHost>(*this);
  return *m_packageHost;
}

qeSharePackageSetupDlg& CMainFrame::PackageBuilder() {
  if (!m_packageBuilder) {
    m_packageBuilder = std::make_unique<qeSharePackageSetupDlg>(PackageHost(), this, &m_font);
    // The stub is the running program's own file, which tests name.
    CEditorApp* app = App();
    if (app != nullptr && !app->GetProgramPath().IsEmpty())
      m_packageBuilder->SetProgramPath(static_cast<const char*>(app->GetProgramPath()));
  }
  return *m_packageBuilder;
}

bool CMainFrame::RunPackageBuilder(const qeSharePackageGeneral& general, bool keepSettings, int visible) {
  qeSharePackageSetupDlg& builder = PackageBuilder();
  // The build reads the dialog's pages, set as a person would set them.
  builder.Create();
  builder.SetPackageSettings(m_packageSettings.get());
  const qeFrameView* view = m_activeView;
  builder.SetDesignPath(view != nullptr ? static_cast<const char*>(view->GetInputPath()) : "");
  builder.ResetForShow();
  qeSharePackageGeneralDlg& page = builder.GeneralPage();
  page.SetPackageName(general.packageName);
  page.SetCompressed(general.compressed);
  page.SelectPreset(qeEnvironmentINI::KIND_PCB, general.presetPcb);
  page.SelectPreset(qeEnvironmentINI::KIND_SCH, general.presetSch);
  page.SelectPreset(qeEnvironmentINI::KIND_GRB, general.presetGbr);
  builder.SetKeepSettings(keepSettings);
  builder.SetVisible(visible);
  builder.RunCreate(0);
  builder.SetKeepSettings(false);
  return builder.GetLastResult() == QE_PKG_DONE;
}

// ----------------------------------------------------------- package start

bool CMainFrame::UnlockSharePackage() {
  if (!m_extractor.NeedsUnlock()) return true;
  CSplashWnd::Hide();
  qeSharePackagePasswordDlg dialog(qeSharePackagePasswordDlg::UnlockCheck(m_extractor), this, &m_font);
  if (dialog.DoModal() != plat::ui::kIdOk) return false;
  // Only the derived key stays, for a re-save of the package in place.
  PackageBuilder().SetResaveKey(m_extractor.GetUnlockKey());
  return true;
}

std::vector<std::string> CMainFrame::PackagedDocumentPaths() const {
  std::vector<std::string> paths;
  for (int i = 0; i < m_extractor.GetEntryCount(); ++i) {
    const std::string name = m_extractor.GetEntryName(i);
    if (CSelfExtractor::IsSafeEntryName(name) && HasExtension(name, "qed")) paths.push_back(m_shareWorkFolder + name);
  }
  return paths;
}

void CMainFrame::DeleteExtractedEntries() {
  if (m_shareWorkFolder.empty()) return;
  for (int i = 0; i < m_extractor.GetEntryCount(); ++i) {
    const std::string name = m_extractor.GetEntryName(i);
    if (CSelfExtractor::IsSafeEntryName(name) && plat::IsRegularFile(m_shareWorkFolder + name))
      plat::DeleteFile(m_shareWorkFolder + name);
  }
}

// The logo file is outside input: its bytes are taken now, within a bound,
// and the file goes at once.
bool CMainFrame::ReadLogoEntry() {
  m_logoBytes.clear();
  std::string name;
  if (m_extractor.FindLogoEntry(name) < 0 || !CSelfExtractor::IsSafeEntryName(name)) return false;
  const std::string path = m_shareWorkFolder + name;
  std::string bytes;
  int64_t width = 0, height = 0;
  switch (ReadBoundedPicture(path, bytes, width, height)) {
    case PictureRead::Read:
      m_logoBytes.assign(bytes.begin(), bytes.end());
      break;
    case PictureRead::NoFileOrTooLong:
      qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat("The package logo %s is too large to show.", name.c_str()));
      break;
    case PictureRead::TooManyPixels:
      qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat("The package logo %s is too large to show (%lld x %lld pixels).",
                                               name.c_str(), static_cast<long long>(width),
                                               static_cast<long long>(height)));
      break;
    case PictureRead::Unreadable:
      break;
  }
  plat::DeleteFile(path);
  return !m_logoBytes.empty();
}

bool CMainFrame::OpenSharePackage() {
  ReadLogoEntry();
  if (!m_packageSettings) m_packageSettings = std::make_unique<qeSharePackageINI>();
  // A locked package proved its password before anything was extracted.
  if (m_extractor.IsLocked()) return true;
  const std::vector<std::string> documents = PackagedDocumentPaths();
  if (documents.empty()) return true;
  qeExtractorPackageAccess access;
  qeCadFileHeader header;
  qeSharePackageSettings record;
  if (!qeReadPackageHeaderAndSettings(&header, &record, documents.front().c_str(), access)) return true;
  if (!record.Get().HasPassword()) return true;
  CSplashWnd::Hide();
  qeSharePackagePasswordDlg dialog(qeSharePackagePasswordDlg::RecordCheck(record.Get()), this, &m_font);
  if (dialog.DoModal() == plat::ui::kIdOk) return true;
  m_logoBytes.clear();
  DeleteExtractedEntries();
  return false;
}

void CMainFrame::WaitForDocumentLoad() {
  WaitWhileLoading();
  JoinLoader();
  // The loaded message and a failed load's close were posted by the worker.
  plat::PumpMessages();
}

void CMainFrame::OpenPackagedDesigns() {
  const std::vector<std::string> documents = PackagedDocumentPaths();
  m_openingList = true;
  for (size_t i = 0; i < documents.size(); ++i) {
    if (i + 1 == documents.size()) m_openingList = false;
    const std::string& path = documents[i];
    if (!plat::IsRegularFile(path)) continue;
    // Another process may still hold the file; it is opened anyway after
    // about two seconds.
    for (int test = 0; test < 21 && ::access(path.c_str(), W_OK) != 0; ++test) plat::WaitPumpingMessages(100);
    OpenDocument(path.c_str(), QE_KIND_QED, qeString());
    WaitForDocumentLoad();
  }
  m_openingList = false;
  if (!m_logoBytes.empty() && Client()) Client()->SetBackgroundPictureData(std::move(m_logoBytes));
  m_logoBytes.clear();
  JoinLoader();
  DeleteExtractedEntries();
}

bool CMainFrame::ShowBackgroundPicture(const std::string& path) {
  if (!Client()) return false;
  if (path.empty()) {
    Client()->SetBackgroundPictureData({});
    return true;
  }
  std::string bytes;
  int64_t width = 0, height = 0;
  if (ReadBoundedPicture(path, bytes, width, height) != PictureRead::Read) {
    qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat("The picture %s cannot be shown.", path.c_str()));
    return false;
  }
  Client()->SetBackgroundPictureData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return true;
}

// --------------------------------------------------- command-line build

bool CMainFrame::BuildSharePackageFromCommandLine() {
  CEditorApp* app = App();
  if (app == nullptr) return false;
  const std::string source = static_cast<const char*>(app->m_args.m_src);
  const std::string destination = static_cast<const char*>(app->m_args.m_dst);
  const std::string program = static_cast<const char*>(app->GetProgramPath());
  if (source.empty() || destination.empty()) {
    qeMsgLog(QE_PKG_LEVEL_QUIET, "The package build needs both -src and -dst.");
    return false;
  }
  if (!plat::PathExists(source)) {
    qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat("The design %s does not exist.", source.c_str()));
    return false;
  }
  // The package goes to "-dst" with the extension "exe": it may replace
  // neither the design nor the running program.
  const std::string package = WithExtension(destination, "exe");
  for (const std::string& target : {destination, package})
    if (SameFile(target, source) || (!program.empty() && SameFile(target, program))) {
      qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat("The package %s would replace its own design or program.",
                                               target.c_str()));
      return false;
    }
  // A mark left by an earlier build must not tell of this one.
  const std::string mark = WithExtension(destination, "xend");
  plat::DeleteFile(mark);

  OpenDocument(source.c_str(), 0, qeString());
  WaitForDocumentLoad();
  qeFrameView* view = m_activeView;
  if (view == nullptr || !view->ShowsBoard() || view->m_loading.load() != qeFrameView::LOAD_IDLE) {
    qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat("The design %s did not open as a board.", source.c_str()));
    return false;
  }
  // The build shows no window, so the view never had a size to fit the
  // design into; the package opens with the view it was saved with, so the
  // view first takes the size of the frame it would show in.
  if (auto* board = dynamic_cast<qePCBView*>(view); board != nullptr && board->GetClientWidth() <= 0) {
    const plat::WindowRect r = Rect();
    const bool sized = r.right - r.left > 0 && r.bottom - r.top > 0;
    static_cast<plat::ui::View*>(board)->OnSize(sized ? r.right - r.left : 1280, sized ? r.bottom - r.top : 800);
  }
  EnsureShareWorkFolder();
  if (!m_packageSettings) m_packageSettings = std::make_unique<qeSharePackageINI>();
  // The dialog is placed and reset as the command does ("-visible 1" shows
  // it); the build then sets its General page.
  OnBtnSharePack();
  qeSharePackageGeneral general;
  general.packageName = destination;
  general.compressed = app->m_args.m_compress;
  general.presetPcb = app->m_args.m_mousePreset;
  if (!m_packageSettings) m_packageSettings = std::make_unique<qeSharePackageINI>();
  // The builder writes the package beside it and renames it over "-dst"
  // only when whole, so a failed build leaves an older package as it was.
  if (!RunPackageBuilder(general, false, 0)) return false;
  if (!plat::WriteWholeFile(mark, std::string())) return false;
  qeMsgLog(QE_PKG_LEVEL_QUIET, qeMsgFormat("The package %s was written.", PackageBuilder().GetPackagePath().c_str()));
  return true;
}

}  // namespace qeLibrary
