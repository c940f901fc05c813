/*
 * Locates the data files of a BoardStation design folder, reads them on worker threads and binds
 * the records into a board. Parse attaches the board, settles the paths in dataPath through
 * IsDesignFolder, lets RunThreads fill the store, then runs Bind on its own thread. Workers signal
 * failure and progress through atomic members, and values meant for the board wait in plain
 * members until ApplyCollected passes them on after the join. BindBoard takes the same last steps
 * for text given to ReadText directly.
 */
#include "formats/boardstation/qePcbParserMBS.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "formats/boardstation/qeMbsText.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "platform/files.h"

namespace qeLibrary {
namespace {

constexpr uint32_t kReportParse = 0x2040000;  // Parse and Bind steps
// The design folder is depth 0, so folders down to depth 64 are listed and deeper ones are skipped
// without a report.
constexpr int kMaxFolderDepth = 64;

const char* ThreadName(eMbsFile kind) {
  switch (kind) {
    case eMbsFile::Tech: return "Parsing Tech File";
    case eMbsFile::Geom: return "Parsing Geom File";
    case eMbsFile::Comps: return "Parsing Comp File";
    case eMbsFile::Traces: return "Parsing Trace File";
    default: return "Parsing Net File";
  }
}

void Log(uint32_t level, const char* key, const char* text) { qeMsgReport(level, key, text); }

// Modification time in nanoseconds; 0 when the file cannot be asked.
int64_t ModifiedNs(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Up to `maxLines` lines from the start of a file; the probes read no more
// than a small head of a file that may be large.
std::vector<std::string> HeadLines(const std::string& path, int maxLines) {
  std::vector<std::string> lines;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return lines;
  std::string head(64 * 1024, '\0');
  // Shrinks the buffer to the bytes read. An empty file and one that cannot be opened both give no
  // lines, and a line crossing the 64 KB mark comes back cut.
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  mbstext::ForEachLine(head, [&](std::string_view line) {
    if (static_cast<int>(lines.size()) < maxLines) lines.emplace_back(line);
  });
  return lines;
}

bool Contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

// The pattern may stand anywhere in the name, so "x.comps_2" counts as a components file. This is
// only a first sieve; the content probes decide.
bool NameMatchesKind(std::string_view name, eMbsFile kind) {
  switch (kind) {
    case eMbsFile::Tech: return mbstext::ContainsNoCase(name, ".tech");
    case eMbsFile::Comps: return mbstext::ContainsNoCase(name, ".comp");
    case eMbsFile::Traces: return mbstext::ContainsNoCase(name, ".trace");
    case eMbsFile::Nets: return mbstext::ContainsNoCase(name, ".net");
    case eMbsFile::Geom: return mbstext::ContainsNoCase(name, "geom");
    default: return false;
  }
}

}  // namespace

// ------------------------------------------------------------ construction

qePcbParserMBS::qePcbParserMBS(const qeFile& folder)
    : qePcbParser(QE_KIND_BOARDSTATION, folder), keywords(qeBoardStationKeywords::Get()) {
  // Two steps of Parse, one per data file, eight of Bind.
  nTotalStep += 15;
}

qePcbParserMBS::~qePcbParserMBS() {
  // Parse joins what it starts; this covers a reader destroyed while a
  // Parse on another thread is still unwinding.
  bStop = true;
  // Runs before the members are destroyed, so a worker that is still reading finds the store and
  // the paths intact.
  for (plat::Thread& t : threads) t.Join(-1);
}

bool qePcbParserMBS::IsBoardStationDesign(const qeString& folder) {
  // A throwaway reader. Passing false makes a missing file an answer instead of a raise and turns
  // off the warnings about skipped links.
  qePcbParserMBS reader{qeFile(folder)};
  return reader.IsDesignFolder(false);
}

void qePcbParserMBS::RegisterFolderTest() { qePcbParser::SetBoardStationTest(&IsBoardStationDesign); }

void qePcbParserMBS::Raise(const char* key, const char* argument) const {
  const qeString text = qeMsgLookup(key);
  // Without an argument the looked-up text is raised as it stands; otherwise it serves as the
  // format. The function is declared noreturn, so qeMsgThrow must not come back.
  if (argument == nullptr) qeMsgThrow(QE_MBS_RAISE, text);
  qeMsgThrow(QE_MBS_RAISE, qeMsgFormat(static_cast<const char*>(text), argument));
}

// ------------------------------------------------------------ folder test

bool qePcbParserMBS::IsDesignFolder(bool mustExist) {
  bReportLinks = mustExist;
  const std::string root = static_cast<const char*>(fileInput.GetPath());
  // Stays empty when the design folder or its "pcb" subfolder is not there; the files are then
  // looked for by FindDataFile and FindGeometryFile.
  std::string pcb;
  if (plat::IsFolder(root)) {
    const std::string name = plat::FindNoCase(root, "pcb");
    if (!name.empty()) pcb = root + "/" + name;
  }
  struct stAttrFile {
    const char* name;
    qeFileBSAttr* reader;
    eMbsFile kind;
  };
  const stAttrFile attrs[] = {{"tech.Pcb_tech.attr", &techAttr, eMbsFile::Tech},
                              {"traces.Pcb_traces.attr", &tracesAttr, eMbsFile::Traces},
                              {"comps.Pcb_comps.attr", &compsAttr, eMbsFile::Comps},
                              {"Nets.Pcb_Nets.attr", &netsAttr, eMbsFile::Nets}};
  for (const stAttrFile& a : attrs) {
    std::string& path = dataPath[static_cast<int>(a.kind)];
    const std::string found = pcb.empty() ? std::string() : plat::FindNoCase(pcb, a.name);
    if (!found.empty()) {
      a.reader->SetPath(pcb + "/" + found);
      // A path resolved through the .attr file wins; the folder search runs only when that fails.
      if (a.reader->ResolveDataFile(path)) continue;
    }
    FindDataFile(a.kind, path);
  }
  std::string& geom = dataPath[static_cast<int>(eMbsFile::Geom)];
  const std::string geomName = pcb.empty() ? std::string() : plat::FindNoCase(pcb, "geoms_ascii");
  // A regular file of this name is accepted without a content probe; IsGeometryFile is asked only
  // during the search.
  if (!geomName.empty() && plat::IsRegularFile(pcb + "/" + geomName)) geom = pcb + "/" + geomName;
  else FindGeometryFile(geom);
  return CheckFiles(mustExist);
}

void qePcbParserMBS::WalkFolder(const std::string& folder, std::vector<std::string>& visited, int depth) {
  // A link may lead out of the design or back into a folder already
  // walked: only real folders inside the design, each once.
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return;
  const std::string canonical = real;
  std::free(real);
  // The first call comes with an empty list and records the real path of the design folder,
  // against which the deeper calls are measured.
  if (!visited.empty()) {
    const std::string& root = visited.front();
    // The character after the prefix must be a slash: with the root "/d/board", "/d/board/pcb" is
    // inside but "/d/board2" is not.
    const bool inside = canonical.size() > root.size() && canonical.compare(0, root.size(), root) == 0 &&
                        canonical[root.size()] == '/';
    if (!inside || std::find(visited.begin(), visited.end(), canonical) != visited.end()) {
      if (bReportLinks) Log(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBS_LINKSKIPPED_S", folder.c_str());
      return;
    }
  }
  if (depth > kMaxFolderDepth) return;
  // Recorded before descending, so a link pointing back to this folder or to a parent is
  // recognised further down.
  visited.push_back(canonical);
  std::vector<stFoundFile> own;
  for (const plat::FolderEntry& e : plat::ListFolder(folder)) {
    const std::string path = folder + "/" + e.name;
    if (e.folder) WalkFolder(path, visited, depth + 1);
    else own.push_back(stFoundFile{path, e.name});
  }
  // The files of the subfolders come before the folder's own.
  for (stFoundFile& f : own) folderFiles.push_back(std::move(f));
}

const std::vector<qePcbParserMBS::stFoundFile>& qePcbParserMBS::FolderFiles() {
  if (!bFolderListed) {
    // Set before the walk, so even an empty listing is final: the searches of one reader share it,
    // and files added later are not seen.
    bFolderListed = true;
    std::vector<std::string> visited;
    WalkFolder(static_cast<const char*>(fileInput.GetPath()), visited, 0);
  }
  return folderFiles;
}

// Returns whether a name matched, not whether a file was accepted: a match that is a backup or
// fails its probe still gives true. The accepted file is in `path`.
bool qePcbParserMBS::FindDataFile(eMbsFile kind, std::string& path) {
  if (kind == eMbsFile::Geom || kind == eMbsFile::Count) return false;
  bool any = false;
  int64_t best = 0;
  for (const stFoundFile& f : FolderFiles()) {
    if (!NameMatchesKind(f.name, kind)) continue;
    any = true;
    if (Contains(f.name, "bak")) continue;
    const bool fits = kind == eMbsFile::Tech   ? IsTechnologyFile(f.path)
                      : kind == eMbsFile::Nets ? IsNetsFile(f.path)
                                               : IsBoardStationFile(f.path);
    if (!fits) continue;
    const int64_t time = ModifiedNs(f.path);
    // The newest file wins: for times 100, 300 and 200 the second is kept. On equal times the
    // first one found stays. `best` starts at 0, so an existing path passed in gives way to the
    // first fitting candidate with a positive time.
    if (path.empty() || !plat::PathExists(path) || best < time) {
      path = f.path;
      best = time;
    }
  }
  return any;
}

void qePcbParserMBS::FindGeometryFile(std::string& path) {
  int64_t best = 0;
  for (const stFoundFile& f : FolderFiles()) {
    if (!NameMatchesKind(f.name, eMbsFile::Geom)) continue;
    const std::string& n = f.name;
    if (!Contains(n, "ascii") || Contains(n, ".attr") || Contains(n, "geoms.geoms_") || Contains(n, "iges") ||
        Contains(n, "bak") || Contains(n, ".qeo"))
      continue;
    if (!IsGeometryFile(f.path)) continue;
    const int64_t time = ModifiedNs(f.path);
    if (path.empty() || !plat::PathExists(path) || best < time) {
      path = f.path;
      best = time;
    }
  }
}

bool qePcbParserMBS::CheckFiles(bool mustExist) {
  // The order settles which file is named when several are missing, since Raise ends the call at
  // the first one.
  for (eMbsFile kind : {eMbsFile::Geom, eMbsFile::Tech, eMbsFile::Nets, eMbsFile::Traces, eMbsFile::Comps}) {
    const std::string& path = dataPath[static_cast<int>(kind)];
    if (!path.empty() && plat::IsRegularFile(path)) continue;
    if (!mustExist) return false;
    // A file never found is named by the place it was looked for.
    const std::string shown = path.empty() ? std::string(static_cast<const char*>(fileInput.GetPath())) + "/pcb/" +
                                                 (kind == eMbsFile::Geom     ? "geoms_ascii"
                                                  : kind == eMbsFile::Tech   ? "tech.Pcb_tech.attr"
                                                  : kind == eMbsFile::Nets   ? "Nets.Pcb_Nets.attr"
                                                  : kind == eMbsFile::Traces ? "traces.Pcb_traces.attr"
                                                                             : "comps.Pcb_comps.attr")
                                           : path;
    Raise("QEMSG_PCBPARSERBS_NOFILEEXISTS_S", shown.c_str());
  }
  return true;
}

bool qePcbParserMBS::IsGeometryFile(const std::string& path) {
  for (const std::string& line : HeadLines(path, 10))
    if (Contains(line, "$$create_")) return true;
  return false;
}

bool qePcbParserMBS::IsTechnologyFile(const std::string& path) {
  for (const std::string& line : HeadLines(path, 50))
    if (Contains(line, "$$define_physical_layer")) return true;
  return false;
}

bool qePcbParserMBS::IsBoardStationFile(const std::string& path) {
  for (const std::string& line : HeadLines(path, 10))
    if (Contains(line, "#") && Contains(line, "BOARD") && Contains(line, "STATION")) return true;
  return false;
}

bool qePcbParserMBS::IsNetsFile(const std::string& path) {
  const std::vector<std::string> lines = HeadLines(path, 10);
  // No lines means an empty or unreadable file; if it is a regular file, ".net" in its path is
  // then enough.
  if (lines.empty()) return plat::IsRegularFile(path) && mbstext::ContainsNoCase(path, ".net");
  for (const std::string& line : lines) {
    if (Contains(line, "#") && Contains(line, "BOARD") && Contains(line, "STATION")) return true;
    if (Contains(line, "NET '")) return true;
  }
  return false;
}

// -------------------------------------------------------------------- parse

void qePcbParserMBS::Parse(qeLibBoard* board) {
  StepProgress();
  if (board == nullptr) return;
  AttachBoard(board);
  GetBoardServices()->SetDesignKind(board, QE_KIND_BOARDSTATION);
  const std::string folder = static_cast<const char*>(fileInput.GetPath());
  if (!plat::IsFolder(folder)) Raise("QEMSG_PCBPARSERBS_NOFILEEXISTS_S", folder.c_str());
  // With true, CheckFiles raises on a missing file, so going on means that all five paths named
  // regular files at the check.
  if (!IsDesignFolder(true)) return;
  StepProgress();
  Log(kReportParse, "QEMSG_COMMON_PROCESSSTART_S", "Parsing Ascii File");
  RunThreads();
  Log(kReportParse, "QEMSG_COMMON_PROCESSEND_S", "Parsing Ascii File");
  Bind();
}

void qePcbParserMBS::RunThreads() {
  nThreadSteps = 0;
  StartThread(eMbsFile::Nets);
  // The nets file is read alone; the other readers start only once its thread has ended and if no
  // stop was asked.
  threads[static_cast<int>(eMbsFile::Nets)].Join(-1);
  if (!StopRequested()) {
    for (eMbsFile k : {eMbsFile::Tech, eMbsFile::Geom, eMbsFile::Comps, eMbsFile::Traces}) StartThread(k);
  }
  // Covers the nets thread a second time and, after a stop, threads that were never started, so
  // Join has to accept both.
  for (plat::Thread& t : threads) t.Join(-1);
  // The threads only counted their steps; reporting them is this thread's.
  for (int32_t i = nThreadSteps.exchange(0); i > 0; --i) StepProgress();
  // Must follow the join, because the workers write these members without a lock. It precedes the
  // checks below, so the board gets the collected values even when a raise follows.
  ApplyCollected();
  // Tested before the stop, because a failed worker also sets bStop and would otherwise be
  // reported as a requested stop.
  if (bAllocFailed) Raise("QEMSG_COMMON_MEMORYOVER");
  if (StopRequested()) Raise("QEMSG_PCBPARSERBS_STOPPED");
  if (!geometryGiven)
    Raise("QEMSG_PCBPARSERBS_NOGEOMETRY_S", dataPath[static_cast<int>(eMbsFile::Geom)].c_str());
}

void qePcbParserMBS::StartThread(eMbsFile kind) {
  // The thread's own stop token is ignored; workers are ended through bStop. The lambda holds
  // `this`, so the reader must not go away before the join.
  if (!threads[static_cast<int>(kind)].Start([this, kind](const plat::StopToken&) { return ThreadProc(kind); })) {
    // No thread: the reading cannot be complete.
    bAllocFailed = true;
    bStop = true;
  }
}

uint32_t qePcbParserMBS::ThreadProc(eMbsFile kind) {
  // The file may have gone since the folder test; the thread then ends without counting a step or
  // setting a flag.
  if (!plat::IsRegularFile(dataPath[static_cast<int>(kind)])) return static_cast<uint32_t>(-1);
  try {
    Log(QE_LEVEL_MESSAGE, "QEMSG_COMMON_PROCESSSTART_S", ThreadName(kind));
    ReadDataFile(kind);
    // A reader cut short by a stop has not done its step.
    if (StopRequested()) return 0;
    ++nThreadSteps;
    Log(QE_LEVEL_MESSAGE, "QEMSG_COMMON_PROCESSEND_S", ThreadName(kind));
  } catch (const std::bad_alloc&) {
    bAllocFailed = true;
    bStop = true;
  } catch (...) {
    // A report raised on a worker is kept for the caller's thread.
    bAllocFailed = true;
    bStop = true;
  }
  return 0;
}

void qePcbParserMBS::ReadDataFile(eMbsFile kind) {
  const std::string& path = dataPath[static_cast<int>(kind)];
  std::string bytes;
  if (!plat::ReadWholeFile(path, bytes)) {
    Log(QE_LEVEL_ERROR, "QEMSG_FILE_RNOTFOUND_S", path.c_str());
    return;
  }
  ReadText(kind, bytes, path);
}

void qePcbParserMBS::ApplyCollected() {
  if (pBoard == nullptr) return;
  qeCadAttr& attrs = pBoard->GetAttributes();
  // Comments are appended to what the board already has, so a second call would add them twice;
  // "ST" is overwritten instead.
  if (!compsComment.empty()) attrs.SetAttribute("COMPREM", (attrs.GetAttribute("COMPREM") + compsComment.c_str()));
  if (!tracesComment.empty())
    attrs.SetAttribute("TRACEREM", (attrs.GetAttribute("TRACEREM") + tracesComment.c_str()));
  if (!tracesStart.empty()) attrs.SetAttribute("ST", tracesStart.c_str());
  if (tracesUnitMm) GetBoardServices()->SetUnit(pBoard, 1);
}

void qePcbParserMBS::ReadText(eMbsFile kind, std::string_view text, const std::string& name) {
  // Each call has its own context, so the counters need no lock between threads.
  stMbsFileContext ctx;
  ctx.name = name;
  switch (kind) {
    case eMbsFile::Geom: ReadGeomText(text, ctx); break;
    case eMbsFile::Tech: ReadTechText(text, ctx); break;
    case eMbsFile::Nets: ReadNetsText(text, ctx); break;
    case eMbsFile::Comps: ReadCompsText(text, ctx); break;
    case eMbsFile::Traces: ReadTracesText(text, ctx); break;
    default: break;
  }
  ReportFile(ctx);
}

void qePcbParserMBS::ReportFile(const stMbsFileContext& ctx) const {
  if (ctx.skipped > 0) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBS_SKIPPEDLINES_DS", ctx.skipped, ctx.name.c_str());
  if (ctx.truncated > 0)
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBS_TRUNCATED_DS", ctx.truncated, ctx.name.c_str());
}

// With min 3 and max 0, two tokens fail, three pass, and five pass with a message. Both kinds of
// report share one counter, so at most 20 are given per context.
bool qePcbParserMBS::CheckTokenCount(stMbsFileContext& ctx, std::string_view line, size_t count, size_t min,
                                     size_t max) {
  // A damaged file can hold millions of such lines: the first ones are
  // named, the rest only counted.
  constexpr int32_t kNamedLines = 20;
  if (count < min) {
    if (ctx.countReports++ < kNamedLines) qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBPARSER_TOOLESSTOKEN");
    return false;
  }
  if (count > (max == 0 ? min : max)) {
    if (ctx.countReports++ < kNamedLines) {
      // The copy ends the text with a zero, which a view does not promise, and keeps a very long
      // line out of the report.
      const std::string shown(line.substr(0, 512));
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBPARSER_TOOMANYTOKEN_S", shown.c_str());
    }
  }
  return true;
}

// --------------------------------------------------------------------- bind

bool qePcbParserMBS::Bind() {
  struct stStep {
    const char* name;
    bool (qePcbParserMBS::*run)();
  };
  // The steps run in this order. The constructor counted one progress step for each, so a new
  // entry means raising nTotalStep as well.
  const stStep steps[] = {{"Binding Layer", &qePcbParserMBS::BindLayer},
                          {"Binding Geometry", &qePcbParserMBS::BindGeometry},
                          {"Binding Tech", &qePcbParserMBS::BindTech},
                          {"Binding Component", &qePcbParserMBS::BindComponent},
                          {"Binding Trace", &qePcbParserMBS::BindTrace},
                          {"Binding Via", &qePcbParserMBS::BindVia},
                          {"Binding Fill", &qePcbParserMBS::BindFill},
                          {"Binding Thermal Tie", &qePcbParserMBS::BindThermalTie}};
  // The later steps build on the board; without one only the layers bind.
  for (const stStep& s : steps) {
    Log(kReportParse, "QEMSG_COMMON_PROCESSSTART_S", s.name);
    // The results of the steps are not looked at, so one returning false does not hold back the
    // next. A step skipped for want of a board still counts as progress.
    if (pBoard != nullptr || s.run == &qePcbParserMBS::BindLayer) (this->*s.run)();
    Log(kReportParse, "QEMSG_COMMON_PROCESSEND_S", s.name);
    StepProgress();
  }
  return true;
}

bool qePcbParserMBS::BindBoard(qeLibBoard* board) {
  if (board == nullptr) return false;
  AttachBoard(board);
  GetBoardServices()->SetDesignKind(board, QE_KIND_BOARDSTATION);
  // As in Parse, the collected attributes and the unit reach the board before anything is bound.
  // Unlike RunThreads, this path does not raise when no geometry was read.
  ApplyCollected();
  return Bind();
}

}  // namespace qeLibrary
