#include "formats/allegro/qePcbParserBRD.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "foundation/qeMsg.h"
#include "foundation/qeSystem.h"
#include "platform/files.h"
#include "platform/process.h"

namespace qeLibrary {

namespace {

// How often a waiting extract run looks for a stop request.
constexpr int64_t kPollMs = 20;

const char* const kExtensions[] = {"lay", "pad", "pin", "cmp", "extracta", "tra", "fil", "shp"};

// The outputs of each view, in the order its blocks (and the program's
// output arguments) come.
std::vector<eBrdOutput> ViewOutputs(eBrdView view) {
  switch (view) {
    case eBrdView::Board:
      return {eBrdOutput::Layer, eBrdOutput::Padstack, eBrdOutput::Component, eBrdOutput::Pin,
              eBrdOutput::Geometry};
    case eBrdView::Shape: return {eBrdOutput::ShapePad};
    case eBrdView::Trace: return {eBrdOutput::Trace};
    case eBrdView::Fill: return {eBrdOutput::Fill};
    default: return {};
  }
}

const char* ExtractStepName(eBrdView view) {
  switch (view) {
    case eBrdView::Board: return "Extract Geometry";
    case eBrdView::Shape: return "Extract ShapePad";
    case eBrdView::Trace: return "Extract Trace";
    case eBrdView::Fill: return "Extract Fill";
    default: return "";
  }
}

const char* ParseStepName(eBrdOutput output) {
  static const char* const names[] = {"Parsing Layer",     "Parsing Padstack", "Parsing Pin",
                                      "Parsing Component", "Parsing Geometry", "Parsing Trace",
                                      "Parsing Fill",      "Parsing ShapePad"};
  return names[static_cast<int>(output)];
}

// The extract run an output waits for.
eBrdView SourceView(eBrdOutput output) {
  switch (output) {
    case eBrdOutput::Trace: return eBrdView::Trace;
    case eBrdOutput::Fill: return eBrdView::Fill;
    case eBrdOutput::ShapePad: return eBrdView::Shape;
    default: return eBrdView::Board;
  }
}

void Transcript(const char* key, const char* text) {
  qeMsgReport(QE_REPORT_TRANSCRIPT, key, text);
}

std::string Std(const qeString& s) { return std::string(static_cast<const char*>(s)); }

// A whole output in one read into a buffer of its size: outputs run to tens
// of megabytes, and a buffer grown piece by piece copies them over and over.
bool ReadOutputFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

}  // namespace

const char* qeAllegroOutputExtension(eBrdOutput output) {
  const int i = static_cast<int>(output);
  return i >= 0 && i < static_cast<int>(eBrdOutput::Count) ? kExtensions[i] : "";
}

// -------------------------------------------------------------------- latch

void qePcbParserBRD::Latch::Close() {
  std::lock_guard<std::mutex> hold(lock);
  open = false;
}

void qePcbParserBRD::Latch::Open() {
  {
    std::lock_guard<std::mutex> hold(lock);
    open = true;
  }
  done.notify_all();
}

bool qePcbParserBRD::Latch::Wait(int64_t ms) {
  std::unique_lock<std::mutex> hold(lock);
  if (ms < 0) {
    done.wait(hold, [this] { return open; });
    return true;
  }
  // The extract program runs in real time, so its probe is measured so.
  return done.wait_for(hold, std::chrono::milliseconds(ms), [this] { return open; });
}

// ------------------------------------------------------------ construction

qePcbParserBRD::qePcbParserBRD(const qeFile& file) : qePcbParser(QE_KIND_ALLEGRO, file) {
  nTotalStep = nPostStep + 21;
}

qePcbParserBRD::~qePcbParserBRD() {
  // Parse joins everything it starts; this only covers a reader destroyed
  // while a Parse on another thread is still unwinding.
  StopAndJoinAll();
  // What a binding left unplaced (a Bind cut short, or steps run alone).
  ReleaseBindingTables();
}

void qePcbParserBRD::RequestStop() {
  bStop = true;
  for (Latch& l : latchExtract) l.done.notify_all();
}

std::string qePcbParserBRD::GetOutputPath(eBrdOutput output) const {
  return strOutputFolder + "/" + strBaseName + "." + qeAllegroOutputExtension(output);
}

std::string qePcbParserBRD::GetViewPath(eBrdView view) const {
  return strWorkFolder + "/" + qeAllegroViewFileName(view);
}

void qePcbParserBRD::Raise(const char* key, const char* argument) const {
  const qeString text = qeMsgLookup(key);
  if (argument == nullptr) qeMsgThrow(QE_BRD_RAISE, text);
  qeMsgThrow(QE_BRD_RAISE, qeMsgFormat(static_cast<const char*>(text), argument));
}

// -------------------------------------------------------------------- parse

void qePcbParserBRD::Parse(qeLibBoard* board) {
  StepProgress();
  if (board == nullptr) return;
  AttachBoard(board);
  if (!fileInput.Exists()) Raise("QEMSG_FILE_RNOTFOUND_S", fileInput.GetPath());
  bDebug = plat::IsFolder(plat::WorkSubfolder("debug"));
  // Exact: "board.EXTRACTA" is a board name, not ready extract output.
  bExtracta = Std(fileInput.GetExtension()) == "extracta";
  if (!bExtracta) nTotalStep = nPostStep + 25;
  StepProgress();

  // The work folder goes whatever happens, unless debugging.
  struct FolderGuard {
    qePcbParserBRD* reader;
    ~FolderGuard() {
      if (!reader->bDebug && !reader->strWorkFolder.empty()) plat::RemoveTree(reader->strWorkFolder);
    }
  } guard{this};
  try {
    PrepareExtract();
    RunParseThreads();
  } catch (...) {
    StopAndJoinAll();
    throw;
  }
  Bind();
}

void qePcbParserBRD::PrepareExtract() {
  const std::string cdsRoot = Std(qeGetEnv("CDSROOT"));
  const std::string sigrity = Std(qeGetEnv("SIGRITY_EDA_DIR"));
  PrepareWorkFolder();
  WriteExtractViews();
  if (bExtracta) {
    Transcript("QEMSG_COMMON_INFORMATION_S", "extracta mode");
    return;
  }
  bool fromCds = false;
  if (!cdsRoot.empty()) {
    SetToolPaths(cdsRoot, "\\tools\\pcb\\bin\\");
    fromCds = true;
    Transcript("QEMSG_COMMON_INFORMATION_S", "Set CDSROOT mode");
  } else if (!sigrity.empty()) {
    SetToolPaths(sigrity, "\\tools\\bin\\");
    Transcript("QEMSG_COMMON_INFORMATION_S", "Set Sigrity mode");
  } else {
    Raise("QEMSG_QED_OPEN_FAILED_BRD");
  }
  if (!ProbeRun()) {
    // An empty SIGRITY_EDA_DIR is no installation, never "/tools/bin".
    if (!fromCds || sigrity.empty()) Raise("QEMSG_QED_OPEN_FAILED_BRD");
    SetToolPaths(sigrity, "\\tools\\bin\\");
    Transcript("QEMSG_COMMON_INFORMATION_S", "Change Sigrity mode");
    const bool working = plat::IsRegularFile(strProgram) && ProbeRun();
    if (!working) Raise("QEMSG_PCBPARSERBRD_ERREXTRACT");
  }
  if (bStop) Raise("QEMSG_PCBPARSERBRD_ERREXTRACT");
  StartExtract(eBrdView::Shape);
  StartExtract(eBrdView::Trace);
  StartExtract(eBrdView::Fill);
}

// Starts the board view's run and tells whether the program works: it is
// still running when the probe time is up, or it has written the layer
// output.
bool qePcbParserBRD::ProbeRun() {
  const int board = static_cast<int>(eBrdView::Board);
  threadExtract[board].Join(-1);  // an earlier probe's run has ended
  StartExtract(eBrdView::Board);
  if (!latchExtract[board].Wait(nProbeMs)) return true;
  return LayerOutputExists();
}

bool qePcbParserBRD::LayerOutputExists() const {
  return plat::IsRegularFile(GetOutputPath(eBrdOutput::Layer));
}

void qePcbParserBRD::SetToolPaths(const std::string& root, const char* subfolder) {
  std::string path = root;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  path += subfolder;
  for (char& c : path)
    if (c == '\\') c = '/';
  strProgram = path + "extracta.exe";
}

void qePcbParserBRD::PrepareWorkFolder() {
  const std::string base = plat::WorkSubfolder(bDebug ? "debug" : "import");
  plat::MakeFolder(base, true);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  strBaseName = Std(fileInput.GetBaseName());
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d-", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // A folder of its own: no other import, and no other user, writes there.
  std::string prefix(stamp);
  prefix += strBaseName;
  prefix += '-';
  strWorkFolder = plat::MakePrivateFolder(base, prefix);
  if (strWorkFolder.empty()) Raise("QEMSG_PCBPARSERBRD_ERREXTRACT");
  if (bExtracta) {
    // The folder of the input: "." without one, "/" for the root.
    const std::string input = Std(fileInput.GetPath());
    const size_t slash = input.rfind('/');
    strOutputFolder.assign(slash == std::string::npos ? "." : input.substr(0, slash == 0 ? 1 : slash));
  } else {
    strOutputFolder = strWorkFolder;
  }
}

void qePcbParserBRD::WriteExtractViews() {
  for (int v = 0; v < static_cast<int>(eBrdView::Count); ++v) {
    const eBrdView view = static_cast<eBrdView>(v);
    if (!plat::WriteWholeFile(GetViewPath(view), qeAllegroViewText(view)))
      Raise("QEMSG_PCBPARSERBRD_ERREXTRACT");
  }
}

std::vector<std::string> qePcbParserBRD::ExtractArguments(eBrdView view) const {
  std::vector<std::string> args = {"-c", "-q", Std(fileInput.GetPath()), GetViewPath(view)};
  // Bare names: the program writes them into its working folder.
  for (eBrdOutput output : ViewOutputs(view))
    args.push_back(strBaseName + "." + qeAllegroOutputExtension(output));
  return args;
}

void qePcbParserBRD::StartExtract(eBrdView view) {
  const int i = static_cast<int>(view);
  latchExtract[i].Close();
  if (!threadExtract[i].Start([this, view](const plat::StopToken&) { return RunExtract(view); }))
    latchExtract[i].Open();  // no run: its readers find no output
}

uint32_t qePcbParserBRD::RunExtract(eBrdView view) {
  const char* step = ExtractStepName(view);
  Transcript("QEMSG_COMMON_PROCESSSTART_S", step);
  std::vector<qeString> args;
  for (const std::string& a : ExtractArguments(view)) args.emplace_back(a.c_str());
  qeProcessHandle process = qeRunCommand(qeString(strProgram.c_str()), args, QE_SHOW_HIDDEN, false,
                                         false, -1, qeString(strWorkFolder.c_str()));
  while (process != nullptr && process->Wait(kPollMs) == plat::WaitResult::TimedOut) {
    if (bStop) {
      process->Terminate();
      break;
    }
  }
  if (view != eBrdView::Board) {
    // The board view's end line comes from the layer reader.
    Transcript("QEMSG_COMMON_PROCESSEND_S", step);
    StepProgress();
  }
  latchExtract[static_cast<int>(view)].Open();
  return 0;
}

// ----------------------------------------------------------- parse threads

void qePcbParserBRD::RunParseThreads() {
  StartParse(eBrdOutput::ShapePad);
  StartParse(eBrdOutput::Layer);
  threadParse[static_cast<int>(eBrdOutput::Layer)].Join(-1);
  // The others look up the conductor numbers the layer reader has entered.
  const bool layersRead = errorParse[static_cast<int>(eBrdOutput::Layer)] == nullptr && !bStop;
  if (layersRead) {
    for (eBrdOutput o : {eBrdOutput::Padstack, eBrdOutput::Component, eBrdOutput::Pin,
                         eBrdOutput::Geometry, eBrdOutput::Trace, eBrdOutput::Fill})
      StartParse(o);
  } else {
    // The import has failed: the runs still going are of no use.
    RequestStop();
  }
  for (plat::Thread& t : threadParse) t.Join(-1);
  for (plat::Thread& t : threadExtract) t.Join(-1);
  RaiseFirstError();
  if (bStop) Raise("QEMSG_PCBPARSERBRD_ERREXTRACT");
}

void qePcbParserBRD::StartParse(eBrdOutput output) {
  const int i = static_cast<int>(output);
  errorParse[i] = nullptr;
  if (!threadParse[i].Start([this, output](const plat::StopToken&) { return ParseThread(output); })) {
    errorParse[i] = std::make_exception_ptr(QE_BRD_RAISE);
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBPARSERBRD_ERREXTRACT");
  }
}

uint32_t qePcbParserBRD::ParseThread(eBrdOutput output) {
  try {
    latchExtract[static_cast<int>(SourceView(output))].Wait(-1);
    if (bStop) return 0;
    if (output == eBrdOutput::Layer) {
      Transcript("QEMSG_COMMON_PROCESSEND_S", ExtractStepName(eBrdView::Board));
      StepProgress();
    } else {
      Transcript("QEMSG_COMMON_PROCESSSTART_S", ParseStepName(output));
    }
    ReadOutput(output);
    Transcript("QEMSG_COMMON_PROCESSEND_S", ParseStepName(output));
    StepProgress();
  } catch (...) {
    // Raised on the caller's thread once every thread has been joined.
    errorParse[static_cast<int>(output)] = std::current_exception();
  }
  return 0;
}

void qePcbParserBRD::StopAndJoinAll() {
  RequestStop();
  for (plat::Thread& t : threadParse) t.Join(-1);
  for (plat::Thread& t : threadExtract) t.Join(-1);
}

void qePcbParserBRD::RaiseFirstError() {
  for (std::exception_ptr& e : errorParse) {
    if (e == nullptr) continue;
    std::exception_ptr first = e;
    for (std::exception_ptr& other : errorParse) other = nullptr;
    try {
      std::rethrow_exception(first);
    } catch (const stBrdFailure& failure) {
      Raise(failure.key);
    }
  }
}

void qePcbParserBRD::ReadOutput(eBrdOutput output) {
  const std::string path = GetOutputPath(output);
  const qeString name(path.c_str());
  std::string bytes;
  if (!ReadOutputFile(path, bytes)) {
    // Without a header and conductor layers there is no board to speak of;
    // other outputs that are missing are named and read as empty.
    if (output == eBrdOutput::Layer) {
      qeMsgReport(QE_LEVEL_ERROR, "QEMSG_FILE_RNOTFOUND_S", path.c_str());
      throw stBrdFailure{"QEMSG_PCBPARSERBRD_ERREXTRACT"};
    }
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_FILE_RNOTFOUND_S", path.c_str());
    return;
  }
  ReadText(output, bytes, name);
}

}  // namespace qeLibrary
