// Other programs and their windows: attaching to a process, finding its main
// window or a window by title, reading its executable path, finding the
// file it holds open, and typing into its window.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "platform/window.h"

namespace qeLibrary {

namespace plat {
class Process;
}

using qeWindowHandle = plat::WindowHandle;  // 0: no window

class qeProcess {
 public:
  qeProcess();
  // Releases the process handle when one is open.
  virtual ~qeProcess();
  qeProcess(const qeProcess&) = delete;
  qeProcess& operator=(const qeProcess&) = delete;

  // Attaches to the process that owns the window; the window, id, title and
  // (when the process could be opened) executable path are stored. Failed
  // steps leave their fields null or empty; nothing is reported.
  void AttachWindow(qeWindowHandle window);
  // Attaches to a process by id and finds its main window.
  void AttachId(int32_t processId);

  // Finds a file the attached process holds open whose path ends with
  // `name` (ASCII case ignored; an empty name matches any file) and stores
  // its full path. The threaded mode runs the scan on a worker thread and
  // looks at the same process as the direct mode.
  bool FindOpenFile(const qeString& name, qeString& path, bool threaded);
  // FindOpenFile, then gives the file object the full path, mapping a path
  // seen through a virtual machine's shared folder onto `drive` when that
  // names an existing file. On failure the file object is reset.
  bool ResolveSharedFolderPath(const qeString& name, qeFile& file, bool threaded,
                               const qeString* drive);
  // Types the text into the process's window, then Enter. Returns 0.
  int SendKeys(const qeString& text);

  qeWindowHandle GetWindow() const { return m_window; }
  bool HasProcessHandle() const { return m_process != nullptr; }
  int32_t GetProcessId() const { return m_processId; }
  const qeString& GetTitle() const { return m_title; }
  const qeString& GetModulePath() const { return m_modulePath; }
  // Which tool the record stands for (a design-kind code such as 0x40000
  // for PADS Layout); the record's owner sets it, 0 until then.
  int32_t GetKind() const { return m_kind; }
  void SetKind(int32_t kind) { m_kind = kind; }

 private:
  void IOpenProcess();

  qeWindowHandle m_window = 0;
  std::unique_ptr<plat::Process> m_process;
  int32_t m_processId = 0;
  qeString m_title;
  qeString m_modulePath;
  int32_t m_kind = 0;
};

// The shared-folder mapping of ResolveSharedFolderPath on a found path.
bool qeResolveHostPath(const qeString& found, const qeString* drive, qeString& path);

// Releases every key of scan codes 1 to 83, one event at a time.
void qeReleaseAllKeys();
// The first visible top-level window without owner of the process; 0 for id 0.
qeWindowHandle qeFindMainWindow(int32_t processId);
// The first top-level window after `after` (after the topmost one when 0)
// whose title contains `text`, ignoring case; 0 when none.
qeWindowHandle qeFindWindowByTitle(qeWindowHandle after, const qeString& text);
int32_t qeGetWindowProcessId(qeWindowHandle window);
// The title when it is shorter than 511 characters, else empty.
void qeGetWindowTitle(qeWindowHandle window, qeString& title);
void qeGetProcessImagePath(int32_t processId, qeString& path);
// A process that has a module (its executable or a shared library) of that
// file name, ignoring case; 0 when none or for an empty name.
int32_t qeFindProcessByModule(const qeString& module);

}  // namespace qeLibrary
