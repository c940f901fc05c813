// The hidden helper instance that removes a temporary copy of the program
// once the instance that made it has ended.
#include <string>

#include "app/qeArgsEditor.h"
#include "foundation/qeProcess.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"

namespace qeLibrary {

namespace {

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SamePath(const std::string& a, const std::string& b) {
  return !a.empty() && qeString(a.c_str()).IsEqual(b.c_str(), true);
}

// The copies the program makes of itself: "<program>~<n>" when a document is
// saved into the package, "<name>~<program>" when a package is built.
bool IsProgramCopyName(const std::string& name, const std::string& program) {
  if (program.empty() || name.size() <= program.size() + 1) return false;
  const qeString n(name.c_str());
  const std::string lower = std::string(qeString(n).MakeLower());
  const std::string p = std::string(qeString(program.c_str()).MakeLower());
  return lower.rfind(p + "~", 0) == 0 || (lower.size() > p.size() && lower.ends_with("~" + p));
}

}  // namespace

int qeArgsEditor::RemoveExtractorCopy(const char* programPath) {
  if (m_pid == 0 || m_src.IsEmpty()) return 0;
  const std::string program(programPath ? programPath : "");
  const std::string src(m_src);
  plat::Clock& clock = plat::GetClock();

  plat::Process process;
  if (process.Attach(m_pid)) {
    bool ended = false;
    for (int round = 0; round < 8 && !ended; ++round) {
      ended = !process.Running();
      if (!ended) clock.SleepMs(1000);
    }
    if (!ended) ended = !process.Running();
    // A pid can be reused by anything: end only a process that runs this
    // program or the copy itself.
    const std::string image = plat::ProcessImagePath(process.Id());
    if (!ended && (SamePath(image, program) || SamePath(image, src))) {
      const plat::WindowHandle window = qeFindMainWindow(m_pid);
      if (window != 0) {
        plat::PostWindowMessage(window, plat::kMsgClose);
        plat::PostWindowMessage(window, plat::kMsgQuit);
      }
      process.Terminate(1000);
    }
  }

  // Only the program's own temporary copy may go, never another file a
  // caller names.
  if (!IsProgramCopyName(FileName(src), FileName(program))) return 0;
  int rounds = 0;
  for (; rounds < 42; ++rounds) {
    clock.SleepMs(100);
    if (!plat::PathExists(src)) break;
    if (plat::IsRegularFile(src)) plat::DeleteFile(src);
  }
  return rounds;
}

}  // namespace qeLibrary
