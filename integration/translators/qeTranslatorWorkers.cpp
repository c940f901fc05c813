/*
 * Carries out the three translator jobs. Each job exports the board through its format's writer,
 * and only a good export goes on to look for the installed tool. If the tool can't be used, the
 * Allegro and BoardStation jobs pack their files into an archive, while the PADS job leaves its
 * ASCII file as the result. Outcomes are recorded in the job record as they happen, and the
 * dialog's done message comes last. Old logs are removed before a tool starts, and loose files
 * only after the archive holding them is written.
 */
#include "integration/translators/qeTranslatorWorkers.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "formats/boardstation/qePcbWriterMBS.h"
#include "formats/pads/qePcbWriterPAD.h"
#include "formats/qea/qePcbWriterBRD.h"
#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"
#include "integration/translators/qeTranslatorArchive.h"
#include "integration/translators/qeTranslatorFrame.h"
#include "integration/translators/qeTranslatorRules.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/ui/shell.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace fs = std::filesystem;

namespace {

// The error_code overload turns a missing path or an access error into false instead of an
// exception.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// A failed removal is ignored, and a file that isn't there doesn't count as a failure.
void RemoveFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Takes everything below the folder with it, so callers pass the qed2pcb subfolder and not the
// output folder itself.
void RemoveFolder(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// The stream is closed before it is tested, because buffered text may fail to reach the disk only
// at that point. A failed open also ends as false, and binary mode keeps each "\n" as one byte.
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

void ReportWriteFailure(const std::string& path) {
  qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_WRITEFAILED_S", path.c_str());
}

// Only the address of the text travels in the posted message, so it must stay valid after this
// call returns; string literals do.
void PostStatus(const stTranslatorJob& job, const char* text) {
  if (job.statusWindow != 0)
    plat::PostWindowMessage(job.statusWindow, QE_MSG_TRANSLATOR_STATUS, reinterpret_cast<uintptr_t>(text), 0);
}

void PostBusy(const stTranslatorJob& job, int32_t state, const char* text) {
  if (job.viewWindow != 0) qePCBView::PostBusyText(job.viewWindow, state, text);
}

void EndWork(const stTranslatorJob& job) {
  PostBusy(job, 0, "Ready");
  if (job.doneWindow != 0) plat::PostWindowMessage(job.doneWindow, QE_MSG_TRANSLATOR_DONE, 0, 0);
}

// The root "/" is kept, and "/work/b//" becomes "/work/b". The BoardStation job names its archive
// after the last part of this path.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// ---------------------------------------------------------------- export steps

bool qeExportAllegro(qeLibBoard& board, const std::string& brdPath) {
  qePcbWriterBRD writer(&board);
  qeFile target(brdPath.c_str());
  return writer.Export(&target);
}

bool qeExportBoardStation(qeLibBoard& board, const std::string& folder) {
  // Whatever script an earlier export left must not run if this one fails.
  RemoveFile(folder + "/qed2pcb.sh");
  qePcbWriterMBS writer(&board);
  qeFile script(qeString(folder.c_str()), "qed2pcb.sh");
  // The writer's own success isn't enough: the script must also exist on disk, since the job runs
  // or packs it next.
  return writer.Export(&script) && IsFile(folder + "/qed2pcb.sh");
}

bool qeExportPadsAscii(qeLibBoard& board, const std::string& ascPath, int32_t version, double copperWidth,
                       bool& raiseLayers) {
  qePcbWriterPAD writer(&board);
  writer.tuPad.nVersion = version;
  writer.tuPad.dGrid = copperWidth;
  qeFile file(ascPath.c_str());
  const bool ok = writer.Export(&file) && IsFile(ascPath);
  // The answer is taken from the writer after Export has run, and it is handed back even when the
  // export failed.
  raiseLayers = writer.tuPad.b250L != 0;
  return ok;
}

// ---------------------------------------------------------------- Allegro

void qeRunAllegroJob(stTranslatorJob& job) {
  if (job.board == nullptr) return;
  const std::string folder = qeDirectoryOf(job.output);
  const std::string batch = folder + "/qed2pcb.bat";
  job.exported = qeExportAllegro(*job.board, job.output);
  if (!job.exported) {
    ReportWriteFailure(job.output);
    EndWork(job);
    return;
  }
  // The first hit wins: CDSROOT goes before SIGRITY_EDA_DIR, and tools/bin before tools/pcb/bin.
  // The loops run on after a hit, so the empty() test is what keeps a later folder from replacing
  // it.
  std::string allegroFolder;
  for (const char* variable : {"CDSROOT", "SIGRITY_EDA_DIR"}) {
    const std::string root = static_cast<const char*>(qeGetEnv(variable));
    if (root.empty()) continue;
    for (const char* sub : {"/tools/bin", "/tools/pcb/bin"}) {
      if (allegroFolder.empty() && IsFile(root + sub + "/allegro.exe")) allegroFolder = root + sub;
    }
  }
  if (!allegroFolder.empty()) {
    PostStatus(job, "Please wait a few seconds while invoking Allegro PCB Editor...(4/4)");
    RemoveFile(folder + "/qed2pcb.log");
    // The job ends here whatever the start returns; the result is left in job.started and no
    // archive is made.
    job.started = qeRunCommand(qeString((allegroFolder + "/allegro.exe").c_str()), {}, QE_SHOW_NORMAL, false, true,
                               -1, qeString(folder.c_str()));
    EndWork(job);
    return;
  }
  const std::string text =
      "Allegro not installed or no license existing.\nIt was created as zip file that can be generated "
      "automatically.\n";
  const std::string archive = qeArchivePathFor(qeReplaceExtension(job.output, "zip"));
  const std::string readme = folder + "/readme.txt";
  const std::string work = folder + "/qed2pcb";
  // The readme quotes the archive's file name, so the archive path has to be settled first.
  bool ok = WriteText(readme, qeAllegroReadme(qeFileNameOf(archive)));
  std::vector<qeArchiveEntry> entries = {{"qed2pcb.bat", batch}, {"readme.txt", readme}, {"qed2pcb", ""}};
  for (const char* name : {"qed2pcb.eil", "qed2pcb.qea", "qed2pcb.scr", "qed2pcb.tcl"})
    entries.push_back({std::string("qed2pcb/") + name, work + "/" + name});
  // A readme that couldn't be written skips the packing, and both failures share the branch below.
  ok = ok && qeWriteZipArchive(archive, entries);
  if (!ok) {
    // The exported files stay where they are: nothing is lost.
    ReportWriteFailure(archive);
    RemoveFile(readme);
    EndWork(job);
    return;
  }
  job.archive = archive;
  // From here on the archive holds these files, so the loose ones can go. Moving this above the
  // check would lose the export when packing fails.
  RemoveFile(batch);
  RemoveFile(readme);
  RemoveFolder(work);
  qeShowSavedMessage(text, archive);
  EndWork(job);
}

// ---------------------------------------------------------------- BoardStation

void qeRunBoardStationJob(stTranslatorJob& job) {
  if (job.board == nullptr) return;
  const std::string folder = WithoutTrailingSlashes(job.output);
  const std::string script = folder + "/qed2pcb.sh";
  job.exported = qeExportBoardStation(*job.board, folder);
  if (!job.exported) {
    ReportWriteFailure(folder);
    EndWork(job);
    return;
  }
  std::string home = static_cast<const char*>(qeGetEnv("MGC_HOME"));
  // The second variable is read only when the first is empty; a first one naming a missing folder
  // isn't replaced by it.
  if (home.empty()) home = static_cast<const char*>(qeGetEnv("MGC_HOMEBS"));
  std::error_code ec;
  if (!home.empty() && fs::exists(home, ec)) {
    const std::string log = folder + "/qed2pcb/qed2pcb.log";
    // The log's appearance is the sign that the design loaded, so one left by an earlier run would
    // end the wait at the first poll.
    RemoveFile(log);
    // The script is the one argument of the shell: its path is never read
    // as shell words.
    job.started = qeRunCommand(qeString("/bin/sh"), {qeString(script.c_str())}, QE_SHOW_NORMAL, false, true, -1,
                               qeString(folder.c_str()));
    if (job.started) {
      // The log is tested before each sleep: with 500 polls that makes at most 501 tests and 500
      // sleeps of 50 ms, about 25 seconds.
      for (int32_t polls = 0;;) {
        if (IsFile(log)) {
          job.loaded = true;
          break;
        }
        if (++polls > QE_BOARDSTATION_POLLS) break;
        plat::GetClock().SleepMs(QE_BOARDSTATION_POLL_MS);
      }
    }
    // A script that started but produced no log in time falls through to the packing, so
    // job.started and job.archive can both be set.
    if (job.loaded) {
      EndWork(job);
      return;
    }
  }
  const std::string text =
      "BSXE not installed or no license existing.\nIt was created as tar file that can be generated "
      "automatically.\n";
  const std::string name = qeFileNameOf(folder);
  const std::string parent = qeDirectoryOf(folder);
  // The archive goes beside the output folder: "/work/b" asks for "/work/b.tar". A parent of "/"
  // is dropped to avoid "//b.tar".
  const std::string archive = qeArchivePathFor((parent == "/" ? std::string() : parent) + "/" + name + ".tar");
  const std::string readme = folder + "/readme.txt";
  bool ok = WriteText(readme, qeBoardStationReadme(qeFileNameOf(archive)));
  // Every entry begins with the folder's name, so unpacking yields one folder laid out like the
  // export.
  std::vector<qeArchiveEntry> entries = {{name + "/qed2pcb.sh", script}, {name + "/readme.txt", readme}};
  for (const char* file : {"qed2pcb.comps", "qed2pcb.dofile", "qed2pcb.geoms_ascii", "qed2pcb.layers", "qed2pcb.nets",
                           "qed2pcb.tech", "qed2pcb.traces"})
    entries.push_back({name + "/qed2pcb/" + file, folder + "/qed2pcb/" + file});
  ok = ok && qeWriteTarArchive(archive, entries);
  if (!ok) {
    ReportWriteFailure(archive);
    RemoveFile(readme);
    EndWork(job);
    return;
  }
  job.archive = archive;
  RemoveFile(readme);
  RemoveFile(script);
  RemoveFolder(folder + "/qed2pcb");
  qeShowSavedMessage(text, archive);
  EndWork(job);
}

// ---------------------------------------------------------------- PADS

void qeRunPadsJob(stTranslatorJob& job) {
  if (job.board == nullptr) return;
  // The extension test is exact: "b.PCB" takes the ASCII route.
  const std::string fileName = qeFileNameOf(job.output);
  const size_t dot = fileName.find_last_of('.');
  // A name without a dot also takes the ASCII route. For "b.pcb" the export still goes to "b.asc"
  // first, and the layout tool turns that into the design.
  const bool layoutRoute = dot != std::string::npos && fileName.substr(dot + 1) == "pcb";
  const std::string ascii = qeReplaceExtension(job.output, "asc");
  if (!layoutRoute) {
    PostBusy(job, 1, "Exporting...");
    job.exported = qeExportPadsAscii(*job.board, ascii, job.padsVersion, job.copperWidth, job.raiseLayers);
    // Ready is posted before the message box, which holds this worker until it is answered; the
    // view would otherwise stay busy all that time.
    PostBusy(job, 0, "Ready");
    if (job.exported)
      qeShowSavedMessage("The export has been completed.\n", ascii);
    else
      ReportWriteFailure(ascii);
    // EndWork isn't used here because it would post Ready a second time.
    if (job.doneWindow != 0) plat::PostWindowMessage(job.doneWindow, QE_MSG_TRANSLATOR_DONE, 0, 0);
    return;
  }
  PostBusy(job, 1, "Exporting...(1/2)");
  job.exported = qeExportPadsAscii(*job.board, ascii, job.padsVersion, job.copperWidth, job.raiseLayers);
  if (!job.exported) {
    ReportWriteFailure(ascii);
    EndWork(job);
    return;
  }
  PostStatus(job, "Please wait a few seconds while invoking PADS Layout...(2/2)");
  const qeTranslatorServices services = qeGetTranslatorServices();
  std::unique_ptr<qePadsLayoutLink> link;
  bool attached = false;
  // An exception while creating or attaching the link counts as a missing tool. If it escaped, the
  // done message below would not be sent.
  try {
    if (services.padsLayout) link = services.padsLayout();
    attached = link != nullptr && link->CreateApp(true);
  } catch (...) {
    attached = false;
  }
  PostBusy(job, 0, "Ready");
  if (attached) {
    const std::string pcb = qeReplaceExtension(ascii, "pcb");
    try {
      // The save is tried only after a good import, which needs the raise-layers answer from the
      // export.
      job.savedDesign =
          link->ImportAscii(qeString(ascii.c_str()), job.raiseLayers) && link->SaveDocumentAs(qeString(pcb.c_str()));
    } catch (...) {
      job.savedDesign = false;
    }
    // Developer mode keeps the ASCII file after a successful save; when that service isn't set,
    // the file is removed.
    const bool keep = services.developerMode && services.developerMode();
    if (!job.savedDesign)
      ReportWriteFailure(pcb);  // the ASCII file stays for a manual import
    else if (!keep)
      RemoveFile(ascii);
  } else {
    qeShowSavedMessage(
        "PADS Layout not installed or no license existing.\nIt was created as PADS Layout ASCII File.\n", ascii);
  }
  // The link is released before the done message, so it no longer exists when the dialog hears
  // that the work is over.
  link.reset();
  if (job.doneWindow != 0) plat::PostWindowMessage(job.doneWindow, QE_MSG_TRANSLATOR_DONE, 0, 0);
}

// ---------------------------------------------------------------- saved-file box

void qeShowSavedMessage(const std::string& text, const std::string& file) {
  const qeTranslatorServices services = qeGetTranslatorServices();
  // A missing visibleUI service counts as a visible interface.
  if (services.visibleUI && !services.visibleUI()) return;
  if (qeDirectoryOf(file).empty()) return;
  const std::string message = text + file;
  // The lambda captures locals by reference, which relies on this call waiting until the box is
  // closed.
  qeRunOnTranslatorUiThread([&] {
    const plat::ui::Font* font = services.dialogFont ? services.dialogFont() : nullptr;
    const intptr_t answer = services.savedFileBox ? services.savedFileBox(message, font) : 1;
    if (answer == 0) plat::ui::ShowInFolder(file);
  });
}

}  // namespace qeLibrary
