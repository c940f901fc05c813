// The finders of the running-application list: each looks at one tool
// family by the evidence it leaves (window titles, image names, the files a
// process holds open, the running-object table, the schematic process
// query) and appends a row per design it recognises. A record examined but
// not listed is deleted before the finder moves on.
//
// Titles, command lines and open-file paths are other programs' texts:
// only processes and windows of this user are looked at, titles come
// bounded by qeGetWindowTitle, over-long command lines are passed over, and
// a path taken from them is used only after the checks each finder makes.
#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "foundation/qeWMIQuery.h"
#include "integration/automation/qeDxDesigner.h"
#include "integration/automation/qeXpedition.h"
#include "integration/runningapps/qeRunningAppActions.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "integration/runningapps/qeViewDrawTitle.h"
#include "model/qeSchParser.h"
#include "model/qeSchTransUtilCapture.h"
#include "platform/automation.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/process_owner.h"
#include "platform/window.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kLogMessage = 0x40000;
// Longer command lines than the platform that runs these tools allows are
// not read.
constexpr size_t kMaxCommandLine = 32767;

std::string Std(const qeString& s) { return std::string(static_cast<const char*>(s)); }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWithNoCase(const std::string& text, const std::string& upperEnd) {
  return text.size() >= upperEnd.size() && Upper(text.substr(text.size() - upperEnd.size())) == upperEnd;
}

std::string Trim(const std::string& s, const char* set = " ") {
  const size_t first = s.find_first_not_of(set);
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(set) - first + 1);
}

void Info(const std::string& text) { qeMsgReport(kLogMessage, "QEMSG_COMMON_INFORMATION_S", text.c_str()); }

template <typename... A>
std::string Format(const char* format, A... args) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

bool OwnProcess(int32_t pid) { return pid > 0 && plat::IsProcessOfCurrentUser(pid); }

// The top-level windows of this user whose title contains `text`, in the
// order the title search meets them.
std::vector<qeWindowHandle> WindowsTitled(const char* text) {
  std::vector<qeWindowHandle> found;
  for (qeWindowHandle w = qeFindWindowByTitle(0, text); w != 0; w = qeFindWindowByTitle(w, text))
    if (OwnProcess(qeGetWindowProcessId(w))) found.push_back(w);
  return found;
}

// The processes of this user in `table` whose image name is one of
// `upperNames`.
std::vector<plat::ProcessInfo> ProcessesNamed(std::vector<plat::ProcessInfo> table,
                                              std::initializer_list<const char*> upperNames) {
  std::vector<plat::ProcessInfo> found;
  for (plat::ProcessInfo& p : table) {
    const std::string name = Upper(p.imageName);
    for (const char* wanted : upperNames)
      if (name == wanted && OwnProcess(static_cast<int32_t>(p.pid))) {
        found.push_back(std::move(p));
        break;
      }
  }
  return found;
}

qeFile FileOf(const std::string& path) {
  qeFile file;
  if (!path.empty()) file.SetPath(path.c_str());
  return file;
}

// A design folder the way a BoardStation session names it: absolute,
// either rooted or on a drive, and existing.
bool IsAbsoluteFolder(const std::string& path) {
  const bool rooted = !path.empty() && (path[0] == '/' || path[0] == '\\');
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                     (path[2] == '/' || path[2] == '\\');
  return (rooted || drive) && plat::IsFolder(FileOf(path).GetNativePath());
}

struct ZukenFolderHook {
  std::function<qeString()> get;
  std::function<void(const qeString&)> set;
  qeString own;  // without a hook
};

ZukenFolderHook& ZukenFolder() {
  static ZukenFolderHook hook;
  return hook;
}

}  // namespace

void qeTranslatorOpenAppDlg::SetZukenFolderHook(std::function<qeString()> get,
                                                std::function<void(const qeString&)> set) {
  ZukenFolder().get = std::move(get);
  ZukenFolder().set = std::move(set);
  ZukenFolder().own = qeString();
}

qeString qeTranslatorOpenAppDlg::GetZukenFolder() {
  return ZukenFolder().get ? ZukenFolder().get() : ZukenFolder().own;
}

std::vector<plat::ProcessInfo> qeTranslatorOpenAppDlg::ProcessTable() const {
  return m_pProcessTable != nullptr ? *m_pProcessTable : plat::ListProcesses();
}

void qeTranslatorOpenAppDlg::RunFinders() {
  // One reading of the process table serves every finder of the refresh:
  // the refresh blocks the user-interface thread.
  const std::vector<plat::ProcessInfo> table = plat::ListProcesses();
  m_pProcessTable = &table;
  struct Forget {
    const std::vector<plat::ProcessInfo>*& table;
    ~Forget() { table = nullptr; }
  } forget{m_pProcessTable};
  if (m_nMode == MODE_IMPORT) {
    FindAllegro("Allegro PCB");
    FindAllegro("OrCAD PCB");
    FindBoardStation("Layout -");
    FindXpedition();
    FindCapture("OrCaptureFrame");
    FindDesignArchitect();
    if (FindDxDesigner() == 0) FindViewDrawByProcess();
    FindZuken();
    FindSystemDesigner();
  }
  // Export and cross-probing act on PADS Layout rows only, so those modes
  // list them too; import lists them last.
  if (m_nMode == MODE_IMPORT || m_nMode == MODE_EXPORT || m_nMode == MODE_CROSS_PROBE) {
    const int32_t pads = FindPadsByProcess();
    if (pads > 0) {
      m_bAttachRunning = pads == 1;
    } else {
      FindPadsByTitle("- PADS Layout");
      FindPadsByTitle("POWERPCB");
    }
  }
}

// ---------------------------------------------------------------- Allegro

int32_t qeTranslatorOpenAppDlg::FindAllegro(const char* title) {
  int32_t listed = 0;
  for (qeWindowHandle w : WindowsTitled(title)) {
    auto process = std::make_unique<qeProcess>();
    process->AttachWindow(w);
    // "<tool>: <board> Project: <drive>:<folder>" (the folder may hold
    // further ':' of its own).
    std::vector<std::string> tokens;
    const std::string text = Std(process->GetTitle());
    for (size_t from = 0;;) {
      const size_t colon = text.find(':', from);
      tokens.push_back(Trim(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from)));
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
    if (tokens.size() < 4 || tokens[2].size() != 1) continue;
    std::string folder = tokens[2] + ":";
    for (size_t i = 3; i < tokens.size(); ++i) folder += tokens[i];
    const std::string& board = tokens[1];
    const std::string name = Trim(board.size() > 8 ? board.substr(0, board.size() - 8) : std::string());
    // A new board has no file yet; a title without a name names only the
    // folder, which is no board to open.
    if (name.empty() || name == "unnamed.brd" || name == "unnamed.mcm") continue;
    qeFile file;
    file.SetPath(qeString(folder.c_str()), name.c_str());
    file.UseBackslashes();
    const qeString rowText = file.GetPath();
    if (!file.Exists()) {
      // A board opened from a shared folder of a virtual machine shows the
      // guest's drive: its journal, open in the tool, tells the folder.
      qeFile journal;
      const qeString drive(tokens[2].c_str());
      if (!process->ResolveSharedFolderPath("allegro.jrl", journal, false, &drive) || !journal.Exists()) continue;
      file = journal;
    }
    file.SetPath(file.GetDirectory(), name.c_str());
    process->SetKind(kAppKindAllegro);
    AddRow(process.release(), file, rowText);
    ++listed;
  }
  return listed;
}

// ---------------------------------------------------------------- BoardStation

int32_t qeTranslatorOpenAppDlg::FindBoardStation(const char* title) {
  int32_t listed = 0;
  for (qeWindowHandle w : WindowsTitled(title)) {
    auto process = std::make_unique<qeProcess>();
    process->AttachWindow(w);
    // "Layout - <design folder>"
    const std::string text = Std(process->GetTitle());
    if (text.size() <= 9) continue;
    const std::string path = text.substr(9);
    // The folder is where the exchange with the session writes its files.
    if (!IsAbsoluteFolder(path)) continue;
    qeFile file = FileOf(path);
    file.UseBackslashes();
    std::string rowText = path;
    if (rowText[0] >= 'a' && rowText[0] <= 'z') rowText[0] = static_cast<char>(rowText[0] - 'a' + 'A');
    process->SetKind(kAppKindBoardStation);
    AddRow(process.release(), file, qeString(rowText.c_str()));
    ++listed;
  }
  return listed;
}

// ---------------------------------------------------------------- automation servers

int32_t qeTranslatorOpenAppDlg::FindXpedition() {
  qeContainerVector<qeXpedition*> found;
  const int32_t count = qeXpedition::OpenApp(found);
  for (int32_t i = 0; i < found.GetCount(); ++i) {
    qeXpedition* app = found.GetAt(i);
    app->SetKind(kAppKindXpedition);
    qeString path;
    try {
      path = app->GetDocumentPath();
    } catch (const plat::AutomationException&) {
      path = qeString();
    }
    // The row keeps the wrapper as its process record only: the import
    // reaches the instance again through the design path.
    app->GetDocument().ReleaseDispatch();
    app->GetApplication().ReleaseDispatch();
    AddRow(app, FileOf(Std(path)), path);
  }
  return count;
}

int32_t qeTranslatorOpenAppDlg::FindDxDesigner() {
  qeContainerVector<qeDxDesigner*> found;
  const int32_t count = qeDxDesigner::OpenApp(found);
  std::set<std::string> seen;
  for (int32_t i = 0; i < found.GetCount(); ++i) {
    qeDxDesigner* app = found.GetAt(i);
    app->SetKind(kAppKindDxDesigner);
    qeString path;
    try {
      path = app->GetDocumentPath();
    } catch (const plat::AutomationException&) {
      path = qeString();
    }
    if (!seen.insert(Std(path)).second) {
      delete app;
      continue;
    }
    AddRow(app, FileOf(Std(path)), path);
  }
  return count;
}

// ---------------------------------------------------------------- Capture

int32_t qeTranslatorOpenAppDlg::FindCapture(const char* windowClass) {
  qeWindowHandle main = 0;
  for (qeWindowHandle w : plat::TopLevelWindows())
    if (plat::GetWindowClassName(w) == windowClass) {
      main = w;
      break;
    }
  if (main == 0 || !OwnProcess(qeGetWindowProcessId(main))) return 0;
  auto process = std::make_unique<qeProcess>();
  process->AttachWindow(main);
  qeSchTransUtilCapture capture(process.get(), qeSchTransUtilCapture::kOption32On64);
  if (capture.Connect() != 0) return 0;
  qeString path;
  capture.GetDesignName(path);
  process->SetKind(kAppKindCapture);
  AddRow(process.release(), FileOf(Std(path)), path);
  return 1;
}

// ---------------------------------------------------------------- Design Architect

int32_t qeTranslatorOpenAppDlg::FindDesignArchitect() {
  qeWMIQuery query;
  qeContainerVector<qeWMIObject*> objects;
  const bool ok = query.QuerySchematicProcesses(objects);
  struct Found {
    int32_t pid;
    std::string commandLine;
  };
  std::vector<Found> results;
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    const qeWMIObject* object = objects.GetAt(i);
    results.push_back({query.GetProcessId(object), Std(query.GetCommandLine(object))});
    delete object;
  }
  if (!ok) return 0;
  int32_t listed = 0;
  std::set<std::string> seen;
  for (const Found& r : results) {
    if (!OwnProcess(r.pid)) continue;
    const std::string folder = SchematicFolderOf(r.commandLine);
    if (folder.empty() || !seen.insert(Upper(folder)).second) continue;
    qeFile file = FileOf(folder + "/schematic.mgc_schematic.attr");
    file.UseBackslashes();
    auto process = std::make_unique<qeProcess>();
    process->AttachId(r.pid);
    process->SetKind(kAppKindDesignArchitect);
    const qeString rowText = file.GetDirectory();
    AddRow(process.release(), file, rowText);
    ++listed;
  }
  return listed;
}

std::string qeTranslatorOpenAppDlg::SchematicFolderOf(const std::string& commandLine) {
  if (commandLine.size() > kMaxCommandLine) return std::string();
  bool next = false;
  for (size_t from = 0; from <= commandLine.size();) {
    size_t blank = commandLine.find(' ', from);
    if (blank == std::string::npos) blank = commandLine.size();
    const std::string token = commandLine.substr(from, blank - from);
    if (next) return token;
    next = Upper(token).find("-SCHEMATIC") != std::string::npos;
    from = blank + 1;
  }
  return std::string();
}

// ---------------------------------------------------------------- ViewDraw

int32_t qeTranslatorOpenAppDlg::FindViewDrawByProcess() {
  int32_t listed = 0;
  for (const plat::ProcessInfo& p : ProcessesNamed(ProcessTable(), {"VIEWDRAW.EXE"})) {
    const int32_t pid = static_cast<int32_t>(p.pid);
    Info(Format("Found viewdraw.exe (%d)", pid));
    auto process = std::make_unique<qeProcess>();
    process->AttachId(pid);
    process->SetKind(kAppKindDxDesigner);
    const qeString path = GetViewDrawProjectPath(process->GetTitle(), &m_vecUnresolved);
    if (path.IsEmpty()) {
      Info(Format("Not found .prj path in windows title (pid:%d, %s)", pid,
                  static_cast<const char*>(process->GetTitle())));
      continue;
    }
    AddRow(process.release(), FileOf(Std(path)), path);
    ++listed;
  }
  return listed;
}

// ---------------------------------------------------------------- Zuken

int32_t qeTranslatorOpenAppDlg::FindZuken() {
  int32_t listed = 0;
  for (const plat::ProcessInfo& p : ProcessesNamed(ProcessTable(), {"BDSCHEME.EXE", "DFBOARDTOOL.EXE"})) {
    const int32_t pid = static_cast<int32_t>(p.pid);
    const bool designForce = Upper(p.imageName) == "DFBOARDTOOL.EXE";
    Info(designForce ? Format("Found DFBOARDTOOL.exe (%d)", pid) : Format("Found bdscheme.exe (%d)", pid));
    auto process = std::make_unique<qeProcess>();
    process->AttachId(pid);
    process->SetKind(kAppKindZuken);
    qeFile file;
    if (designForce && m_pFrame != nullptr) m_pFrame->BeginWaitCursor();
    const bool found = process->ResolveSharedFolderPath(designForce ? ".dsgn" : ".pcb", file, true, nullptr);
    if (designForce && m_pFrame != nullptr) m_pFrame->EndWaitCursor();
    if (!found) {
      Info(designForce ? Format("Not found .dsgn file (%d)", pid) : Format("Not found .pcb file (%d)", pid));
      continue;
    }
    const qeString path = file.GetPath();
    AddRow(process.release(), file, path);
    ++listed;
  }
  return listed;
}

int32_t qeTranslatorOpenAppDlg::FindSystemDesigner() {
  int32_t listed = 0;
  for (const plat::ProcessInfo& p : ProcessesNamed(ProcessTable(), {"SYSDSNER.EXE", "DSSCHED.EXE"})) {
    const int32_t pid = static_cast<int32_t>(p.pid);
    Info(Format("Found sysdsner.exe or dssched.exe (%d)", pid));
    auto process = std::make_unique<qeProcess>();
    process->AttachId(pid);
    process->SetKind(kAppKindSystemDesigner);
    if (GetZukenFolder().IsEmpty()) {
      const qeString folder = qeFindZukenEdifWriter(process->GetModulePath());
      if (ZukenFolder().set)
        ZukenFolder().set(folder);
      else
        ZukenFolder().own = folder;
      Info(Format("Running Application Found Zuken install path. %s", static_cast<const char*>(folder)));
    }
    std::string title = Std(process->GetTitle());
    static const std::string kSystemDesigner = "System Designer : ", kDesignEditor = "Design Editor - ";
    if (title.compare(0, kSystemDesigner.size(), kSystemDesigner) == 0)
      title = title.substr(kSystemDesigner.size());
    else if (title.compare(0, kDesignEditor.size(), kDesignEditor) == 0)
      title = title.substr(kDesignEditor.size());
    if (title.empty() || !(EndsWithNoCase(title, ".SHT") || EndsWithNoCase(title, ".SDM"))) {
      Info(Format("Not found .sdm file (%d)", pid));
      continue;
    }
    AddRow(process.release(), FileOf(title), qeString(title.c_str()));
    ++listed;
  }
  return listed;
}

// ---------------------------------------------------------------- PADS Layout

int32_t qeTranslatorOpenAppDlg::FindPadsByProcess() {
  int32_t listed = 0;
  for (const plat::ProcessInfo& p : ProcessesNamed(ProcessTable(), {"POWERPCB.EXE"})) {
    const int32_t pid = static_cast<int32_t>(p.pid);
    Info(Format("Found powerpcb.exe (%d)", pid));
    auto process = std::make_unique<qeProcess>();
    process->AttachId(pid);
    process->SetKind(kAppKindPads);
    qeFile file;
    if (!process->ResolveSharedFolderPath(".pcb", file, false, nullptr)) {
      Info(Format("Not found .pcb file (%d)", pid));
      continue;
    }
    const qeString path = file.GetPath();
    AddRow(process.release(), file, path);
    ++listed;
  }
  return listed;
}

int32_t qeTranslatorOpenAppDlg::FindPadsByTitle(const char* title) {
  int32_t listed = 0;
  for (qeWindowHandle w : WindowsTitled(title)) {
    auto process = std::make_unique<qeProcess>();
    process->AttachWindow(w);
    const std::string text = Std(process->GetTitle());
    // The decal editor names a decal, not a design.
    if (text.compare(0, 6, "Decal:") == 0) continue;
    // "<design>[*] - PADS Layout": '*' marks unsaved changes.
    const size_t dash = text.rfind('-');
    std::string path = dash == std::string::npos ? text : text.substr(0, dash);
    const size_t first = path.find_first_not_of(' ');
    path = first == std::string::npos ? std::string() : path.substr(first);
    const size_t last = path.find_last_not_of("* ");
    path = last == std::string::npos ? std::string() : path.substr(0, last + 1);
    // PADS Layout's empty start design.
    if (path.find("PADS Projects/default.pcb") != std::string::npos ||
        path.find("PADS Projects\\default.pcb") != std::string::npos)
      continue;
    if (!EndsWithNoCase(path, ".PCB")) continue;
    qeFile file = FileOf(path);
    const qeString rowText = file.GetPath();
    if (!file.Exists()) {
      qeFile open;
      if (process->ResolveSharedFolderPath(".pcb", open, false, nullptr)) {
        file = open;
      } else if (m_bAttachRunning) {
        // The import attaches to the running PADS Layout instead.
        m_bDesignNotFound = true;
      } else {
        continue;
      }
    }
    process->SetKind(kAppKindPads);
    AddRow(process.release(), file, rowText);
    ++listed;
  }
  return listed;
}

}  // namespace qeLibrary
