/*
 * Makes a running Capture export its open design by working its export dialog from outside.
 * ExportDesign runs the steps in order: find the main window and project tree, take the design
 * name, open the dialog, read the output path, set the configuration path, press OK and wait for
 * the log file. The window callbacks take only a handle, so they reach the driver through one
 * global pointer, which each working step sets and puts back. Later steps rely on the window
 * handles stored by earlier ones.
 */
#include "model/qeSchTransUtilCapture.h"

#include <fstream>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"

namespace qeLibrary {

namespace {

// Warning box, no report window.
constexpr uint32_t kWarnBox = 0x30;
constexpr const char* kCfgName = "cap2edi.cfg";
constexpr const char* kLogName = "cap2edi.log";
constexpr const char* kDialogClass = "#32770";
constexpr const char* kDialogTitle = "Export Design";
// Children are created after their parents, so their handles are higher;
// the table offers no child listing, so a bounded range is scanned.
constexpr qeWindowHandle kChildScan = 4096;

qeSchTransUtilCapture* g_pCurrent = nullptr;

// Registers the driver as the current one while it works.
class CurrentScope {
 public:
  // Keeping the previous driver lets scopes nest: ExportDesign holds one while Connect and
  // OpenExportDialog open their own.
  explicit CurrentScope(qeSchTransUtilCapture* d) : m_prev(g_pCurrent) { g_pCurrent = d; }
  ~CurrentScope() { g_pCurrent = m_prev; }
  CurrentScope(const CurrentScope&) = delete;
  CurrentScope& operator=(const CurrentScope&) = delete;

 private:
  qeSchTransUtilCapture* m_prev;
};

// Longer texts are cut to 259 bytes, and this holds for the output path read from the edit too.
std::string Text(qeWindowHandle w) {
  std::string t = plat::GetWindowTitle(w);
  if (t.size() > 259) t.resize(259);
  return t;
}

// Lets `ms` pass on the platform clock; the user-interface thread handles
// its messages meanwhile.
void IWait(int64_t ms) {
  if (plat::IsUiThread())
    plat::WaitPumpingMessages(static_cast<double>(ms), ms);
  else
    plat::GetClock().SleepMs(ms);
}

std::string IFolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool IEqualNoCase(const std::string& a, const char* b) {
  return qeString(a.c_str()).IsEqual(b, true);
}

qeWindowHandle IFindDialog() {
  for (qeWindowHandle w : plat::TopLevelWindows())
    if (plat::GetWindowClassName(w) == kDialogClass && plat::GetWindowTitle(w) == kDialogTitle) return w;
  return 0;
}

// True when `path` names a file inside the import work folder: no ".."
// part, and the folder itself a prefix of the path.
bool IInImportFolder(const std::string& path) {
  // Any ".." is refused, even inside a name such as "a..b".
  if (path.empty() || path.find("..") != std::string::npos) return false;
  std::string root = plat::WorkSubfolder("import");
  // With the slash in the prefix, a neighbour folder such as "import2" does not pass as the import
  // folder.
  root += '/';
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path.find('\\') == std::string::npos;
}

const char* const kDefaultCfg[] = {
    ";>------- Configuration parameters: -------<",
    ";>------Check CAP2EDIF.PDF for details ----<",
    "",
    "",
    "[OrCAD Reader]",
    "",
    "IniFilePath = \"\"",
    "MultipleLibraries = 1",
    "SuppressWarnings = 0",
    "FullLibraryNamePath = 0",
    "ConvertAll = 0",
    "UniquePins = 0",
    "PackagePinNumbersToDesignator = 0",
    "UnixPaths = 0",
    "OutputBackAnnotation = 0",
};

}  // namespace

qeSchTransUtilCapture* qeSchTransUtilCapture::GetCurrent() { return g_pCurrent; }
void qeSchTransUtilCapture::SetCurrent(qeSchTransUtilCapture* driver) { g_pCurrent = driver; }

std::vector<qeWindowHandle> qeChildWindows(qeWindowHandle parent) {
  std::vector<qeWindowHandle> out;
  if (parent == 0 || !plat::IsWindow(parent)) return out;
  // For parent 100 this checks handles 101 to 4196 in rising order. The test for 0 ends the scan
  // if the handle wraps around.
  for (qeWindowHandle h = parent + 1; h != 0 && h - parent <= kChildScan; ++h)
    if (plat::IsWindow(h) && plat::GetParentWindow(h) == parent) out.push_back(h);
  return out;
}

bool qeFindHierarchyView(qeWindowHandle window) {
  qeSchTransUtilCapture* d = qeSchTransUtilCapture::GetCurrent();
  if (d == nullptr) return false;
  // True means keep searching, so the caller's loop stops at the first match.
  if (!IEqualNoCase(Text(window), "HierarchyView")) return true;
  d->m_hHierarchy = window;
  return false;
}

// Fills the two edits in the order the windows come: the first match goes to m_hEdit1, the second
// to m_hEdit2 and ends the search. Both must be 0 beforehand, or a left-over first handle would
// make the first edit count as the second.
bool qeFindExportEdits(qeWindowHandle window) {
  qeSchTransUtilCapture* d = qeSchTransUtilCapture::GetCurrent();
  if (d == nullptr) return false;
  // A part of the class name is enough, so "RichEdit" matches as well.
  if (plat::GetWindowClassName(window).find("Edit") == std::string::npos) return true;
  if (d->m_hEdit1 == 0) {
    d->m_hEdit1 = window;
    return true;
  }
  d->m_hEdit2 = window;
  return false;
}

// Checks from the outside in, and the first check that fails decides the code: window, then
// program path, then the MDI client and the project tree inside it.
int qeSchTransUtilCapture::Connect() {
  CurrentScope scope(this);
  if (m_pCapture == nullptr) return 1;
  const qeWindowHandle main = m_pCapture->GetWindow();
  if (main == 0 || !plat::IsWindow(main)) return 1;
  m_pCapture->AttachWindow(main);
  m_strText = m_pCapture->GetModulePath();
  // Replaces the guess made from the constructor's options; OpenExportDialog picks its menu
  // command by this flag.
  m_b32On64 = qeIs32BitOn64Program(m_strText);
  if (m_strText.IsEmpty()) return 2;
  qeWindowHandle mdi = 0;
  for (qeWindowHandle w : qeChildWindows(main))
    if (plat::GetWindowClassName(w) == "MDIClient") {
      mdi = w;
      break;
    }
  if (mdi == 0) return 3;
  // Cleared first, so that a handle from an earlier call cannot pass for an open project tree.
  m_hHierarchy = 0;
  for (qeWindowHandle w : qeChildWindows(mdi))
    if (!qeFindHierarchyView(w)) break;
  return m_hHierarchy != 0 ? 0 : 3;
}

// Uses the main window's title when it contains ".opj", otherwise the title of the window three
// parents above the project tree. The name comes out empty when that chain ends early.
void qeSchTransUtilCapture::GetDesignName(qeString& name) {
  const std::string title = m_pCapture ? Text(m_pCapture->GetWindow()) : std::string();
  std::string result;
  if (title.find(".opj") != std::string::npos) {
    const size_t at = title.find("- [");
    // "Capture - [demo.opj]" gives "demo.opj]" here, and the next step drops the closing bracket.
    result = at == std::string::npos ? title : title.substr(at + 3);
    if (!result.empty()) result.pop_back();
  } else {
    qeWindowHandle frame = m_hHierarchy;
    for (int i = 0; i < 3 && frame != 0; ++i) frame = plat::GetParentWindow(frame);
    if (frame != 0) {
      plat::BringWindowToTop(frame);
      result = Text(frame);
    }
  }
  name = result.c_str();
}

qeWindowHandle qeSchTransUtilCapture::OpenExportDialog() {
  CurrentScope scope(this);
  const qeWindowHandle main = m_pCapture ? m_pCapture->GetWindow() : 0;
  // Capture idle for input: here, its window is there and nothing waits.
  if (main == 0 || !plat::IsWindow(main)) return 0;
  if (plat::IsUiThread()) plat::PumpMessages();
  // Posted, not sent: a sent message returns only once it is handled, while this function has to
  // go on and poll for the dialog.
  plat::PostWindowMessage(main, QE_MSG_COMMAND, m_b32On64 ? QE_CAPTURE_EXPORT_CMD_32ON64 : QE_CAPTURE_EXPORT_CMD);
  qeWindowHandle dialog = 0;
  // Up to 100 rounds of 50 ms, so about 5 s for the dialog to appear.
  for (int i = 0; i < 100 && dialog == 0; ++i) {
    IWait(50);
    dialog = IFindDialog();
  }
  if (dialog == 0) return 0;
  plat::ShowWindow(dialog, plat::ShowMode::Show);
  m_hEdit1 = m_hEdit2 = 0;
  for (qeWindowHandle w : qeChildWindows(dialog))
    if (!qeFindExportEdits(w)) break;
  plat::ShowWindow(dialog, plat::ShowMode::Hide);
  return m_hEdit1 != 0 && m_hEdit2 != 0 ? dialog : 0;
}

bool qeSchTransUtilCapture::ReadOutputPath(qeString& path) {
  const std::string out = Text(m_hEdit1);
  if (out.empty()) return false;
  if (IInImportFolder(out)) {
    if (plat::IsRegularFile(out)) plat::DeleteFile(out);
    // The old log has to go because qeWaitForCap2EdiLog takes the mere presence of that file as
    // its signal.
    const std::string log = IFolderOf(out) + "/" + kLogName;
    if (plat::IsRegularFile(log)) plat::DeleteFile(log);
  }
  path = out.c_str();
  return true;
}

void qeSchTransUtilCapture::SetConfigPath(const qeString& capturePath) {
  const std::string exe = capturePath.GetText() ? capturePath.GetText() : "";
  const std::string cfg = IFolderOf(exe) + "/" + kCfgName;
  // A configuration file that is already there is left as it is.
  if (!plat::PathExists(cfg)) qeWriteCap2EdiConfig(qeString(cfg.c_str()));
  // Sets the text again every 50 ms, at most 20 times, until the edit reads back as not empty.
  for (int i = 0; i < 20; ++i) {
    IWait(50);
    plat::SetWindowTitle(m_hEdit2, cfg);
    if (!plat::GetWindowTitle(m_hEdit2).empty()) break;
  }
}

bool qeSchTransUtilCapture::ExportDesign(qeString& name) {
  CurrentScope scope(this);
  static const char* const kConnectFailures[] = {"QEMSG_SCHPARSER_ORCADNOTRUNNING",
                                                 "QEMSG_SCHPARSER_ORCADNOTINSTALL",
                                                 "QEMSG_SCHPARSER_ORCADNOTOPENED"};
  const int state = Connect();
  if (state >= 1 && state <= 3) {
    // States 1 to 3 map to entries 0 to 2, so the table must keep the order of Connect's codes.
    qeMsgReport(kWarnBox, kConnectFailures[state - 1]);
    return false;
  }
  qeString design;
  GetDesignName(design);
  const qeWindowHandle dialog = OpenExportDialog();
  if (dialog == 0) return false;
  qeString output;
  if (!ReadOutputPath(output)) {
    // The dialog is open but hidden at this point, so it is closed before giving up.
    plat::SendWindowMessage(dialog, plat::kMsgClose);
    return false;
  }
  SetConfigPath(m_strText);
  qePressExportOK(dialog);
  qeWaitForCap2EdiLog(output);
  std::string n = design.GetText() ? design.GetText() : "";
  const std::string ro = " (Read Only)";
  // "amp.opj (Read Only)" has 19 characters and the suffix 12, which leaves "amp.opj". The suffix
  // is removed only at the very end of the name.
  if (n.size() >= ro.size() && n.compare(n.size() - ro.size(), ro.size(), ro) == 0) n.resize(n.size() - ro.size());
  name = n.c_str();
  return true;
}

// Makes up to six attempts and stops early when the dialog is gone or has no matching button. The
// button is looked up afresh in each round.
void qePressExportOK(qeWindowHandle dialog) {
  for (int i = 0; i < 6; ++i) {
    if (!plat::IsWindow(dialog)) break;
    qeWindowHandle ok = 0;
    for (qeWindowHandle w : qeChildWindows(dialog))
      if (plat::GetWindowClassName(w) == "Button" && plat::GetWindowTitle(w) == "OK") ok = w;
    // The second caption is tried only when no button reads "OK".
    if (ok == 0)
      for (qeWindowHandle w : qeChildWindows(dialog))
        if (plat::GetWindowClassName(w) == "Button" && plat::GetWindowTitle(w) == "\xED\x99\x95\xEC\x9D\xB8") ok = w;
    if (ok == 0) break;
    plat::PostWindowMessage(ok, QE_MSG_KEYDOWN, QE_KEY_SPACE);
    IWait(300);
    plat::PostWindowMessage(ok, QE_MSG_KEYUP, QE_KEY_SPACE);
    IWait(50);
  }
  // Searched by class and title again, not by the handle passed in.
  const qeWindowHandle still = IFindDialog();
  if (still != 0) {
    plat::PostWindowMessage(still, QE_MSG_KEYDOWN, QE_KEY_RETURN);
    IWait(300);
    plat::PostWindowMessage(still, QE_MSG_KEYUP, QE_KEY_RETURN);
  }
}

void qeWaitForCap2EdiLog(const qeString& outputPath) {
  const std::string log = IFolderOf(outputPath.GetText() ? outputPath.GetText() : "") + "/" + kLogName;
  // 201 rounds of 50 ms make about 10 s. The file is checked before each wait, so a log that is
  // already there costs no time.
  for (int i = 0; i < 201; ++i) {
    if (plat::PathExists(log)) return;
    IWait(50);
  }
}

bool qeWriteCap2EdiConfig(const qeString& path) {
  std::string text;
  for (const char* line : kDefaultCfg) {
    text += line;
    text += "\r\n";
  }
  // A null path gives false before anything is written.
  return path.GetText() != nullptr && plat::WriteWholeFile(path.GetText(), text);
}

bool qeIs32BitOn64Program(const qeString& path) {
  // A 32-bit build of this program answers false for every file.
  if (sizeof(void*) != 8 || path.IsEmpty()) return false;
  char head[5] = {};
  std::ifstream in(path.GetText(), std::ios::binary);
  if (!in.read(head, sizeof head)) return false;
  // The literal is split because "\x7fE" would be read as one longer hex escape, E being a hex
  // digit.
  return std::string(head, 4) == "\x7f" "ELF" && head[4] == 1;  // class 1: 32 bits
}

}  // namespace qeLibrary
