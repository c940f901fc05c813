/*
 * Wraps the platform layer for running programs and threads, reading the environment, walking
 * folders and unpacking built-in resources. Text goes in as qeString and is turned into
 * std::string for the plat calls. A resource meant to be run goes through a pair of calls: one
 * unpacks it into a folder of its own, the other recognises that folder by its name prefix and
 * removes it.
 */
#include "foundation/qeSystem.h"

#include <fnmatch.h>

#include <cstdlib>
#include <string>

#include "foundation/qeMsg.h"
#include "foundation/qeProcess.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/resources.h"

namespace qeLibrary {

namespace {

std::string Std(const qeString& s) { return std::string(static_cast<const char*>(s)); }

// Refuses both kinds of separator and the two dot names, so a name joined to a folder path stays
// directly inside that folder.
bool PlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

// "/a/b" gives "/a", "/a" gives "/", and "a" gives an empty string, which qeExtractResource takes
// as no folder to make.
std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

qeProcessHandle qeRunCommand(const qeString& file, const std::vector<qeString>& arguments,
                             int showMode, bool wait, bool bringToTop, int64_t timeoutMs,
                             const qeString& workFolder) {
  std::vector<std::string> args;
  // Serves the log only; the program gets args, where an argument such as "b c" stays one entry.
  qeString joined("");
  for (const qeString& a : arguments) {
    args.push_back(Std(a));
    if (!joined.IsEmpty()) joined += " ";
    joined += a;
  }
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_SYSTEM_COMMAND_S", static_cast<const char*>(file));
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_SYSTEM_COMMAND_S", static_cast<const char*>(joined));

  auto process = std::make_shared<plat::Process>();
  plat::StartOptions options;
  options.quiet = showMode == QE_SHOW_HIDDEN;
  options.workFolder = Std(workFolder);
  if (!process->Start(Std(file), args, options)) return nullptr;
  if (bringToTop) {
    if (qeWindowHandle w = qeFindMainWindow(process->Id())) plat::BringWindowToTop(w);
  }
  // The handle is returned after a timeout too, so a non-null result does not mean that the
  // program ended by itself.
  if (wait && process->Wait(timeoutMs) == plat::WaitResult::TimedOut) {
    // A program that hangs must not hang the caller: it is given up.
    process->Terminate();
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_SYSTEM_COMMANDTIMEOUT_SD", static_cast<const char*>(file),
                static_cast<int>(timeoutMs));
  }
  return process;
}

qeString qeGetEnv(const char* name) {
  const char* v = name ? std::getenv(name) : nullptr;
  return qeString(v ? v : "");
}

qeString qeGetEnv(const qeString& name) { return qeGetEnv(name.GetText()); }

qeContainerVector<qeFile>* qeFindFiles(const qeFile& folder, const qeString& pattern, int flags,
                                       qeContainerVector<qeFile>* list) {
  const std::string path = Std(folder.GetPath());
  const std::string native = folder.GetNativePath();
  if (!plat::IsFolder(native)) return list;
  // Made before the recursion, so that the nested calls append to this same list and their results
  // can be ignored.
  if (!list) list = new qeContainerVector<qeFile>();
  // The entries are read once and the folder released before going deeper.
  const std::vector<plat::FolderEntry> entries = plat::ListFolder(native);
  if (flags & QE_FINDFILES_RECURSIVE) {
    for (const plat::FolderEntry& e : entries)
      if (e.folder) qeFindFiles(qeFile((path + "/" + e.name).c_str()), pattern, flags, list);
  }
  std::string pat = Std(pattern);
  // fnmatch would demand a dot for "*.*" and miss a name such as "Makefile".
  if (pat == "*.*") pat = "*";
  for (const plat::FolderEntry& e : entries) {
    if (!e.folder && fnmatch(pat.c_str(), e.name.c_str(), FNM_CASEFOLD) == 0)
      list->Add(qeFile((path + "/" + e.name).c_str()));
  }
  return list;
}

qeThread::qeThread() = default;
// The join runs before the members are destroyed, so a procedure still using the lock finds it
// intact.
qeThread::~qeThread() { m_thread.Join(-1); }

plat::Thread* qeThread::Start(void* argument) {
  if (!m_procedure) return nullptr;
  // Copied into the lambda, so a later SetProcedure does not affect a thread already started.
  qeThreadProc proc = m_procedure;
  if (!m_thread.Start([proc, argument](const plat::StopToken&) { return proc(argument); }))
    return nullptr;
  m_id = m_thread.Id();
  return &m_thread;
}

bool qeThread::Wait(int64_t timeoutMs) { return m_thread.Join(timeoutMs); }

bool qeExtractResource(uint16_t id, const qeString& type, qeFile& file) {
  const std::string p = file.GetNativePath();
  std::string_view bytes;
  // The lookup comes first so that an unknown id creates no folders.
  if (p.empty() || !plat::FindResource(id, Std(type), bytes)) return false;
  const std::string parent = ParentOf(p);
  if (!parent.empty() && !plat::MakeFolder(parent, true)) return false;
  return plat::ExtractResourceToFile(id, Std(type), p);
}

bool qeExtractProgramResource(uint16_t id, const qeString& type, const qeString& name,
                              qeString& path) {
  const std::string n = Std(name);
  std::string_view bytes;
  if (!PlainFileName(n) || !plat::FindResource(id, Std(type), bytes)) return false;
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "norvane-run-");
  if (folder.empty()) return false;
  const std::string file = folder + "/" + n;
  // On failure the new folder goes again and path keeps its old value.
  if (!plat::ExtractResourceToFile(id, Std(type), file, 0700)) {
    plat::RemoveTree(folder);
    return false;
  }
  path = file.c_str();
  return true;
}

bool qeRemoveProgramResource(const qeString& path) {
  const std::string p = Std(path);
  const std::string folder = ParentOf(p);
  // Only a folder this system made for one program is removed with it.
  const std::string base = folder.substr(folder.rfind('/') + 1);
  // Searching backwards from position 0 is a starts-with test: "/tmp/norvane-run-x/tool" has the
  // base "norvane-run-x" and loses its whole folder, while for another base just the file is
  // deleted. The prefix must stay equal to the one given to MakePrivateFolder.
  if (p.empty() || base.rfind("norvane-run-", 0) != 0) return plat::DeleteFile(p);
  return plat::RemoveTree(folder);
}

}  // namespace qeLibrary
