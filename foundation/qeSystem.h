// Small system services: running programs, environment variables, listing
// the files of a folder tree, starting threads and writing the resources
// the program carries to files.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace qeLibrary {

namespace plat {
class Process;
}

// A started program; null when nothing was started.
using qeProcessHandle = std::shared_ptr<plat::Process>;

constexpr int QE_SHOW_HIDDEN = 0;  // no window: the program's output is discarded
constexpr int QE_SHOW_NORMAL = 5;

// Runs `file` with `arguments` as its argument vector (no shell reads them).
// Logs QEMSG_SYSTEM_COMMAND_S with the file and then with the arguments.
// With `bringToTop` the program's main window is brought to the top. With
// `wait` the call waits for the program to end, at most `timeoutMs`
// (< 0: without limit); a program still running then is ended and
// QEMSG_SYSTEM_COMMANDTIMEOUT_SD is logged. Answers the process (its exit
// code is read from it after a wait), or null when it could not be started.
// A non-empty `workFolder` is the program's working folder (else it runs in
// the caller's).
qeProcessHandle qeRunCommand(const qeString& file, const std::vector<qeString>& arguments,
                             int showMode, bool wait, bool bringToTop, int64_t timeoutMs = -1,
                             const qeString& workFolder = qeString());

// The variable's value; empty when it is not set or the name is null.
qeString qeGetEnv(const char* name);
qeString qeGetEnv(const qeString& name);

constexpr int QE_FINDFILES_RECURSIVE = 0x10;
// Appends to `list` the files of `folder` (its full path) that match
// `pattern` ("*" and "?" wildcards, ASCII case ignored; "*.*" matches every
// name), each as a file whose path is the folder's path, '/' and its name.
// With QE_FINDFILES_RECURSIVE the subfolders are searched first, depth
// first. A null list is made when the folder exists (the caller deletes
// it); a folder that does not exist leaves it null.
qeContainerVector<qeFile>* qeFindFiles(const qeFile& folder, const qeString& pattern, int flags,
                                       qeContainerVector<qeFile>* list);

using qeThreadProc = uint32_t (*)(void* argument);

// A worker thread running a plain procedure. The destructor waits for a
// running procedure to return, so nothing it uses is left behind.
class qeThread {
 public:
  qeThread();
  virtual ~qeThread();
  qeThread(const qeThread&) = delete;
  qeThread& operator=(const qeThread&) = delete;

  void SetProcedure(qeThreadProc procedure) { m_procedure = procedure; }
  // Starts the procedure with the argument; null (and nothing started) when
  // no procedure is set or the thread could not be made.
  plat::Thread* Start(void* argument);
  // Waits at most `timeoutMs` (< 0: without limit); true when it has ended.
  bool Wait(int64_t timeoutMs = -1);
  plat::Thread* GetHandle() { return m_thread.Started() ? &m_thread : nullptr; }
  uint64_t GetId() const { return m_id; }
  plat::CriticalSection& GetLock() { return m_lock; }

 private:
  plat::CriticalSection m_lock;
  qeThreadProc m_procedure = nullptr;
  plat::Thread m_thread;
  uint64_t m_id = 0;
};

// Writes the resource `id` of `type` to the file, creating its folder with
// the folders above it when missing. False when there is no such resource
// or the file could not be written; no file is left behind then.
bool qeExtractResource(uint16_t id, const qeString& type, qeFile& file);
// Writes a resource that will be run (a helper program or script) as
// `name` into a new private folder (mode 0700, made for this call only) in
// the temporary folder, executable by the user alone. `name` must be a
// plain file name. Gives the file's path; false on any failure.
bool qeExtractProgramResource(uint16_t id, const qeString& type, const qeString& name,
                              qeString& path);
// Deletes a file written by qeExtractProgramResource and its private folder.
bool qeRemoveProgramResource(const qeString& path);

}  // namespace qeLibrary
