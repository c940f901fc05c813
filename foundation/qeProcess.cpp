/*
 * Attaches to another running program by window or by process id, then looks for a file it holds
 * open or types into its window. Both attach calls store the id first and open the process from
 * it, and the file search works only while that handle exists. A found path goes through the host
 * path mapping, which may rewrite it onto a drive letter, and then into the caller's file object.
 * Typing uses the stored window and not the process handle.
 */
#include "foundation/qeProcess.h"

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace qeLibrary {

namespace {

std::string Std(const qeString& s) { return std::string(static_cast<const char*>(s)); }

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// `upperName` must already be in capitals, since only the path's tail is converted here. With
// "A.BRD", the path "/work/a.brd" matches, and so does "/work/data.brd", because the match need
// not start at a separator.
bool EndsWithNoCase(const std::string& path, const std::string& upperName) {
  if (path.size() < upperName.size()) return false;
  return Upper(path.substr(path.size() - upperName.size())) == upperName;
}

// The open-file scan of one process.
bool ScanOpenFiles(int32_t pid, const std::string& upperName, std::string& found) {
  for (const std::string& f : plat::OpenFilesOf(pid)) {
    if (EndsWithNoCase(f, upperName)) {
      found = f;
      return true;
    }
  }
  return false;
}

bool OneLetterDrive(const qeString* drive) { return drive && drive->GetLength() == 1; }

}  // namespace

qeProcess::qeProcess() = default;
qeProcess::~qeProcess() = default;

// Drops the earlier handle first, so after a failed attach m_process is null and does not still
// refer to the previous process. Ids of 0 or below are not tried.
void qeProcess::IOpenProcess() {
  m_process.reset();
  auto p = std::make_unique<plat::Process>();
  if (m_processId > 0 && p->Attach(m_processId)) m_process = std::move(p);
}

void qeProcess::AttachWindow(qeWindowHandle window) {
  m_window = window;
  m_processId = window ? plat::GetWindowProcessId(window) : 0;
  IOpenProcess();
  qeGetWindowTitle(window, m_title);
  if (m_process) qeGetProcessImagePath(m_processId, m_modulePath);
}

void qeProcess::AttachId(int32_t processId) {
  m_processId = processId;
  IOpenProcess();
  m_window = qeFindMainWindow(processId);
  qeGetWindowTitle(m_window, m_title);
  if (m_process) qeGetProcessImagePath(m_processId, m_modulePath);
}

bool qeProcess::FindOpenFile(const qeString& name, qeString& path, bool threaded) {
  if (!m_process) return false;
  const std::string upperName = Upper(Std(name));
  std::string found;
  bool ok = false;
  if (threaded) {
    // Reading a process's open-file links never blocks here, so the worker
    // is simply waited for.
    plat::Thread worker;
    const int32_t pid = m_processId;
    // The lambda writes `ok` and `found` by reference; both are read only after Join, so no lock
    // is needed.
    worker.Start([&](const plat::StopToken&) {
      ok = ScanOpenFiles(pid, upperName, found);
      return 0u;
    });
    worker.Join(-1);
  } else {
    ok = ScanOpenFiles(m_processId, upperName, found);
  }
  if (ok) path = found.c_str();
  return ok;
}

// Tries the forms in a fixed order: the two shared-folder markers, the given drive, then the
// listed drives. The marker branches return true even when nothing exists at the mapped place and
// then hand back the found path unchanged. The drive branches succeed only with a path that
// exists, and on false `path` is left as it was.
bool qeResolveHostPath(const qeString& found, const qeString* drive, qeString& path) {
  const std::string f = Std(found);
  static const std::string kVmware = "\\vmware-host\\Shared Folders\\";
  static const std::string kVbox = "\\vboxsrv\\";
  auto pick = [&](const std::string& candidate) {
    path = plat::PathExists(candidate) ? candidate.c_str() : f.c_str();
    return true;
  };
  if (size_t at = f.find(kVmware); at != std::string::npos) {
    if (!OneLetterDrive(drive)) return pick(f);
    // For a path that begins with the marker, what follows it is kept: with drive Z, "dir\a.brd"
    // after the marker becomes "Z:\dir\a.brd".
    std::string rest = f.size() > kVmware.size() ? f.substr(kVmware.size()) : std::string();
    return pick(Std(*drive) + ":\\" + rest);
  }
  if (f.find(kVbox) != std::string::npos) {
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
      size_t sep = f.find('\\', pos);
      parts.push_back(f.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos));
      if (sep == std::string::npos) break;
      pos = sep + 1;
    }
    if (!OneLetterDrive(drive) || parts.size() < 4) return pick(f);
    std::string candidate = Std(*drive) + ":";
    // "\vboxsrv\share\dir\a.brd" splits into "", "vboxsrv", "share", "dir" and "a.brd"; joining
    // from index 3 with drive Z gives "Z:\dir\a.brd".
    for (size_t i = 3; i < parts.size(); ++i) candidate += "\\" + parts[i];
    return pick(candidate);
  }
  if (OneLetterDrive(drive)) {
    std::string candidate = Std(*drive) + ":" + f;
    if (plat::PathExists(candidate)) {
      path = candidate.c_str();
      return true;
    }
  }
  for (const std::string& prefix : plat::LogicalDrives()) {
    // An empty prefix tries the found path as it stands, without a drive letter.
    std::string candidate = prefix.empty() ? f : prefix + ":" + f;
    if (plat::PathExists(candidate)) {
      path = candidate.c_str();
      return true;
    }
  }
  return false;
}

bool qeProcess::ResolveSharedFolderPath(const qeString& name, qeFile& file, bool threaded,
                                        const qeString* drive) {
  qeString found, path;
  if (FindOpenFile(name, found, threaded) && qeResolveHostPath(found, drive, path)) {
    file.SetPath(path.GetText());
    return true;
  }
  file.Reset();
  return false;
}

int qeProcess::SendKeys(const qeString& text) {
  using plat::KeyEvent;
  // A key still held down, such as Shift, would change what the scan codes sent below produce.
  qeReleaseAllKeys();
  std::vector<KeyEvent> events;
  auto tap = [&](uint16_t scan) {
    events.push_back({scan, false});
    events.push_back({scan, true});
  };
  // Shift is chosen per character further down, which gives the right letter case only with Caps
  // Lock off.
  if (plat::CapsLockOn()) tap(plat::kScanCapsLock);
  tap(plat::kScanEscape);
  for (const char* p = text; *p; ++p) {
    plat::KeyPosition k = plat::KeyForCharacter(*p);
    // A character without a key position is left out, and the rest of the text is still typed.
    if (!k.found) continue;
    if (k.shift) events.push_back({plat::kScanLeftShift, false});
    tap(k.scanCode);
    if (k.shift) events.push_back({plat::kScanLeftShift, true});
  }
  events.push_back({plat::kScanEnter, false});
  events.push_back({plat::kScanEnter, true});
  events.push_back({plat::kScanEnter, true});

  const plat::CursorPoint saved = plat::GetCursorPosition();
  const plat::WindowRect r = plat::GetWindowRect(m_window);
  // The key events name no window; the pointer is what ties them to this one. It goes 10 units in
  // from the right and bottom edges, so edges at 800 and 600 give (790, 590).
  plat::SetCursorPosition({r.right - 10, r.bottom - 10});
  plat::SendKeyEvents(events);
  // The pause happens only when the pointer goes back to a place inside the window; the right and
  // bottom edges count as outside.
  if (saved.x >= r.left && saved.x < r.right && saved.y >= r.top && saved.y < r.bottom)
    plat::GetClock().SleepMs(50);
  plat::SetCursorPosition(saved);
  return 0;
}

void qeReleaseAllKeys() {
  for (uint16_t scan = 1; scan <= 83; ++scan) plat::SendKeyEvents({{scan, true}});
}

qeWindowHandle qeFindMainWindow(int32_t processId) {
  if (processId == 0) return 0;
  for (qeWindowHandle w : plat::TopLevelWindows()) {
    if (plat::GetParentWindow(w) == 0 && plat::GetOwnerWindow(w) == 0 && plat::IsWindowVisible(w) &&
        plat::GetWindowProcessId(w) == processId)
      return w;
  }
  return 0;
}

qeWindowHandle qeFindWindowByTitle(qeWindowHandle after, const qeString& text) {
  // The search starts behind `after`, so passing the last hit back in continues with the next
  // match.
  qeWindowHandle w = plat::GetNextWindow(after ? after : plat::GetTopWindow());
  for (; w; w = plat::GetNextWindow(w)) {
    qeString title;
    qeGetWindowTitle(w, title);
    if (title.FindNoCase(text)) return w;
  }
  return 0;
}

int32_t qeGetWindowProcessId(qeWindowHandle window) {
  return window ? plat::GetWindowProcessId(window) : 0;
}

void qeGetWindowTitle(qeWindowHandle window, qeString& title) {
  std::string t = plat::GetWindowTitle(window);
  // The limit counts a closing NUL: 510 bytes are kept, while 511 give an empty title and not a
  // cut one.
  if (t.size() + 1 < 512)
    title = t.c_str();
  else
    title.Empty();
}

void qeGetProcessImagePath(int32_t processId, qeString& path) {
  path = plat::ProcessImagePath(processId).c_str();
}

int32_t qeFindProcessByModule(const qeString& module) {
  const std::string name = Std(module);
  if (name.empty()) return 0;
  for (const plat::ProcessInfo& p : plat::ListProcesses()) {
    std::vector<std::string> modules;
    // When the module list cannot be read, the executable's name is compared instead, so such a
    // process can still be found.
    if (!plat::ProcessModules(p.pid, modules)) {
      if (EqualNoCase(p.imageName, name)) return p.pid;
      continue;
    }
    for (const std::string& m : modules)
      if (EqualNoCase(m, name)) return p.pid;
  }
  return 0;
}

}  // namespace qeLibrary
