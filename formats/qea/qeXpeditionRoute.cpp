// PrepareInput: loads the ".qea" lines, first having Xpedition export a
// ".pcb" design through its automation server.
//
// Each export runs in a new private folder under "Norvane/import" in the
// temporary folder: script, handle file, status file and export folder all
// live there, so two loads never share a file and a status file left by an
// interrupted export is never read by a later one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/qeFileINI.h"
#include "foundation/qeMsg.h"
#include "foundation/qeTime.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qeXpeditionRoute.h"
#include "formats/qea/qeQeaScan.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kRaise = 0x30;  // a warning box when boxes are shown

[[noreturn]] void Raise(const char* key, const qeString* argument = nullptr) {
  const qeString text = qeMsgLookup(key);
  if (argument != nullptr)
    qeMsgThrow(kRaise, qeMsgFormat(static_cast<const char*>(text), static_cast<const char*>(*argument)));
  qeMsgThrow(kRaise, text);
}

bool SameNoCase(const qeString& a, const qeString& b) {
  qeString x(a), y(b);
  x.MakeLower();
  y.MakeLower();
  return x == y;
}

// Removes the route's private folder when the route ends, unless the
// developer marker asks to keep it.
struct FolderCleanup {
  std::string folder;
  bool keep = false;
  ~FolderCleanup() {
    if (!folder.empty() && !keep) plat::RemoveTree(folder);
  }
};

int CountSectionLines(qeFile& input) {
  qeContainerVector<qeString> lines;
  input.LoadLines(&lines);
  int count = 0;
  for (int32_t i = 0; i < lines.GetCount(); ++i) {
    const qeString& line = lines.GetAt(i);
    if (line == "SECTION Integration" || line == "SECTION DesignData" || line == "SECTION Planes") ++count;
  }
  return count;
}

// Reads and deletes the script's status file; raises for codes 1 to 3.
void CheckStatusFile(const std::string& path) {
  if (!plat::PathExists(path)) return;
  std::string bytes;
  plat::ReadWholeFile(path, bytes);
  plat::DeleteFile(path);
  const qeString first(bytes.substr(0, bytes.find_first_of("\r\n")).c_str());
  switch (first.ToInt()) {
    case 1: Raise("QEMSG_PCBPARSERMXE_ERRNOSCRIPT");
    case 2: Raise("QEMSG_PCBPARSERMXE_ERRNOTOPENED");
    case 3: Raise("QEMSG_PCBPARSERMXE_ERRNOLICENSE");
    default: break;
  }
}

// The whole file in one read into a buffer sized from the file's length (a
// large exchange file is read tens of times faster than by growing chunks).
bool ReadFileInOnePiece(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (ok && done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

qeString qeXpeditionStampFolder(const qeTime& t, const qeString& designBaseName) {
  qeString name;
  name.Format("%04d%02d%02d%02d%02d%02d_%s", t.year, t.month, t.day, t.hour, t.minute, t.second,
              static_cast<const char*>(designBaseName));
  return name;
}

int qeAwaitOrTerminate(qeXpeditionProcess& process) {
  int polls = 0;
  bool ended = false;
  while (polls < QE_XPEDITION_QUIT_POLLS) {
    ++polls;
    uint32_t code = 0;
    if (!process.GetExitCode(&code)) break;
    if (code != QE_STILL_ACTIVE) {
      ended = true;
      break;
    }
  }
  if (!ended) process.Terminate(0);
  return polls;
}

bool qePcbParserMXE::PrepareInput() {
  if (!(fileInput.GetExtension() == "pcb")) {
    fileQEA = fileInput;
    LoadQeaLines(false);
    return true;
  }

  const qeString fileName = fileInput.GetFileName();
  if (CountSectionLines(fileInput) != 3) Raise("QEMSG_PCBPARSERMXE_NOTEEASCII_S", &fileName);

  qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSSTART_S", "Export Ascii");
  const std::string importFolder = plat::TempFolder() + "Norvane/import";
  plat::MakeFolder(importFolder, true);
  FolderCleanup cleanup;
  cleanup.keep = bDebug;
  cleanup.folder = plat::MakePrivateFolder(importFolder, "xpcb2qea_");
  if (cleanup.folder.empty()) Raise("QEMSG_PCBPARSERMXE_ERRNOSCRIPT");
  const std::string work = cleanup.folder;
  const std::string script = work + "/xpcb2qea.vbs";
  if (!plat::ExtractResourceToFile(QE_XPEDITION_SCRIPT_ID, "File", script, 0600))
    Raise("QEMSG_PCBPARSERMXE_ERRNOSCRIPT");

  // The script names the export folder from its own modification time and
  // the design's name, exactly as here.
  qeTime stamp;
  qeFile(script.c_str()).GetModifiedTime(&stamp);
  qeString exportFolder(work.c_str());
  exportFolder += "/";
  exportFolder += qeXpeditionStampFolder(stamp, fileInput.GetBaseName());
  qeString qeaName(fileInput.GetBaseName());
  qeaName += ".qea";
  fileQEA.SetPath(exportFolder, qeaName);

  std::vector<std::unique_ptr<qeXpeditionApp>> running;
  if (pXpedition != nullptr) running = pXpedition->FindRunning();
  const qeString inputPath = fileInput.GetPath();
  qeXpeditionApp* match = nullptr;
  for (auto& app : running) {
    if (app != nullptr && SameNoCase(app->GetDocumentPath(), inputPath)) {
      match = app.get();
      break;
    }
  }

  if (match != nullptr) {
    match->RunScript(qeString(script.c_str()));
  } else {
    std::unique_ptr<qeXpeditionProcess> process;
    std::unique_ptr<qeXpeditionApp> app;
    if (pXpedition != nullptr) app = pXpedition->Start(false, &process);
    if (app == nullptr) {
      qeMsgThrow(kRaise, qeMsgFormat(static_cast<const char*>(qeMsgLookup("QEMSG_PCBPARSERMXE_ERRMXEEXEC")),
                                     static_cast<const char*>(fileName)));
    }
    const plat::WindowHandle window = app->GetGuiHandle();
    qeString key;
    key.Format("%d", static_cast<int>(window));
    qeWriteProfileString((work + "/xpcb2qea.ini").c_str(), "Layout", key, inputPath);
    app->RunScript(qeString(script.c_str()));
    app->Quit();
    // Only the process this route started is ever ended: a window handle may
    // be 0 or already belong to another program.
    if (process != nullptr) qeAwaitOrTerminate(*process);
  }
  plat::DeleteFile(script);
  qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSEND_S", "Export Ascii");

  CheckStatusFile(work + "/xpcb2qea.log");
  if (!fileQEA.Exists()) Raise("QEMSG_PCBPARSERMXE_ERREXTRACT");
  LoadQeaLines(true);
  return true;
}

void qePcbParserMXE::LoadQeaLines(bool exported) {
  const qeString path = fileQEA.GetPath();
  nLineCount = 0;
  bytesQEA.clear();
  if (!ReadFileInOnePiece(fileQEA.GetNativePath(), bytesQEA)) {
    const char* key = plat::PathExists(fileQEA.GetNativePath()) ? "QEMSG_FILE_RPERMISSION_S"
                                                                  : "QEMSG_FILE_RNOTFOUND_S";
    if (exported) Raise("QEMSG_PCBPARSERMXE_ERREXTRACT");
    qeMsgThrow(QE_LEVEL_ERROR | 0x10, qeMsgFormat(static_cast<const char*>(qeMsgLookup(key)),
                                                   static_cast<const char*>(path)));
  }
  // The lines are read from the buffer by the record loop; their count
  // bounds the counts the file announces.
  qeQeaForEachLine(bytesQEA.data(), bytesQEA.size(), [this](std::string_view) { ++nLineCount; });
  if (nLineCount == 0) {
    // An empty file holds no board; loading it must not look like success.
    qeMsgThrow(QE_LEVEL_ERROR | 0x10, qeMsgLookup("QEMSG_PCBPARSER_INVALIDFORMAT"));
  }
}

}  // namespace qeLibrary
