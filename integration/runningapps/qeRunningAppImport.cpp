/*
 * Produces the path that the viewer opens for a running application's design. ExtractDesign picks
 * the route by the kind's family: some designs open from their own file, while BoardStation,
 * Capture and PADS Layout are first asked to write or export something. The PADS route needs a
 * place for its ASCII file, so MakeImportFolder creates a new folder under the work base, with
 * plainer places to fall back on. A PADS export that fails or comes out empty is removed again
 * through DropExport. Results go back through the path and the source record, whose kind and PADS
 * design the caller reads afterwards.
 */
#include "integration/runningapps/qeRunningAppImport.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "formats/boardstation/qePcbTransUtilMBS.h"
#include "foundation/qeMsg.h"
#include "foundation/qeProcess.h"
#include "integration/automation/qePowerPCB.h"
#include "model/qeSchTransUtilCapture.h"
#include "platform/files.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"

namespace qeLibrary {

namespace {

// Suffixes tried for a stamp folder that is taken before giving up on it.
constexpr int kMaxFolderTries = 1000;

// Keeps a lone "/" as it is: "/a//" becomes "/a", and an empty path stays empty.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsNonEmptyFile(const std::string& path) {
  // With an error code file_size does not throw but returns the largest value on failure, which
  // would pass as non-empty; hence the test of error after it.
  std::error_code error;
  return plat::IsRegularFile(path) && std::filesystem::file_size(path, error) > 0 && !error;
}

// A folder that MakeImportFolder made for this import alone (a stamp
// folder, never the import folder or the temporary folder).
bool IsStampFolder(const std::string& folder) {
  // The prefix ends in a slash and the folder must be longer, so "<base>/import/" itself does not
  // match but "<base>/import/<stamp>-board/" does.
  const std::string import = WithoutTrailingSlash(qeRunningAppImport::WorkBase()) + "/import/";
  return folder.size() > import.size() && folder.compare(0, import.size(), import) == 0;
}

// In a fallback folder only the file goes, since other files may lie beside it.
void DropExport(const std::string& folder, const std::string& file) {
  plat::DeleteFile(file);
  if (IsStampFolder(folder)) plat::RemoveTree(folder);
}

}  // namespace

std::string qeRunningAppImport::WorkBase() { return qePowerPCB::WorkBase(); }

// Makes one path component of any name: "a/b..c" becomes "a_b__c", while an empty name or "."
// becomes "design".
qeString qeRunningAppImport::PlainFileName(const qeString& name) {
  std::string plain = static_cast<const char*>(name);
  for (char& c : plain) {
    // Unsigned, because as a signed char a byte from 0x80 up would be negative and be taken for a
    // control character.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
  }
  for (size_t at = plain.find(".."); at != std::string::npos; at = plain.find("..", at)) plain.replace(at, 2, "__");
  if (plain.find_first_not_of('.') == std::string::npos) plain = "design";
  return qeString(plain.c_str());
}

void qeRunningAppImport::MakeImportFolder(qeString& folder, const qeString& name) {
  qeTime now;
  now.SetToLocalNow();
  MakeImportFolder(folder, name, now);
}

// Falls back step by step: the temporary folder without a usable base or import folder, and the
// import folder itself when no stamp folder can be made.
void qeRunningAppImport::MakeImportFolder(qeString& folder, const qeString& name, const qeTime& now) {
  const std::string base = WithoutTrailingSlash(WorkBase());
  if (base.empty() || !plat::IsFolder(base)) {
    folder = plat::TempFolder().c_str();
    return;
  }
  plat::SetHidden(base);
  const std::string import = base + "/import";
  // The result of mkdir is not needed: the folder test below also catches a plain file of that
  // name.
  if (!plat::PathExists(import)) ::mkdir(import.c_str(), 0700);
  if (!plat::IsFolder(import)) {
    folder = plat::TempFolder().c_str();
    return;
  }
  qeString stamp;
  stamp.Format("%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute, now.second);
  const std::string stem = import + "/" + static_cast<const char*>(stamp) + "-" +
                           static_cast<const char*>(PlainFileName(name));
  // A new folder each time: a second import in the same second must not
  // write over the file the first one is still loading.
  for (int n = 1; n <= kMaxFolderTries; ++n) {
    const std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
    // mkdir tests and creates in one step, so two imports cannot both get the same name. The names
    // tried are the stem, then stem-2, stem-3 and so on up to stem-1000.
    if (::mkdir(candidate.c_str(), 0700) == 0) {
      folder = (candidate + "/").c_str();
      return;
    }
    // Another suffix helps only against a name that is taken, not against a missing right or a
    // full disk.
    if (errno != EEXIST) break;
  }
  folder = (import + "/").c_str();
}

bool qeRunningAppImport::ExtractDesign(stRunningAppSource& source, qeString& path) {
  if (source.file == nullptr) return false;
  const int32_t family = source.kind & kKindFamily;
  bool ok = false;
  switch (family) {
    case kAllegro:
    case kXpedition:
    case kZuken:
      path = source.file->GetNativePath().c_str();
      return true;
    case kBoardStation:
      qeMsgReport(QE_REPORT_STATUS | QE_LEVEL_MESSAGE, "QEMSG_PCBPARSER_EXTRACT");
      ok = ExtractBoardStation(source);
      // Read after the request, which is handed the file itself, so that any change to it counts.
      path = source.file->GetNativePath().c_str();
      return ok;
    case kPads:
      qeMsgReport(QE_REPORT_STATUS | QE_LEVEL_MESSAGE, "QEMSG_PCBPARSER_EXTRACT");
      return ExtractPads(source, path);
    case kSchematic:
      if (source.kind == kCapture) {
        // The path goes in as the design's own and comes back from the export as the one to open.
        path = source.file->GetNativePath().c_str();
        qeMsgReport(QE_REPORT_STATUS | QE_LEVEL_MESSAGE, "QEMSG_PCBPARSER_EXTRACT");
        ok = ExtractCapture(source, path);
      } else if (source.kind == kZukenSystem || source.kind == kDesignArchitect || source.kind == kViewDraw) {
        path = source.file->GetNativePath().c_str();
        ok = true;
      }
      // Every schematic opens as the generic schematic kind.
      source.kind = kSchematic;
      return ok;
    default:
      return false;
  }
}

bool qeRunningAppImport::ExtractBoardStation(stRunningAppSource& source) {
  if (source.process == nullptr || source.file == nullptr) return false;
  // A session whose window has closed answers nothing: its folder holds no
  // fresh design to open.
  if (!plat::IsWindow(source.process->GetWindow())) return false;
  qePcbTransUtilMBS session;
  session.SetSession(source.process);
  return session.RequestGeometry(*source.file);
}

bool qeRunningAppImport::ExtractCapture(stRunningAppSource& source, qeString& path) {
  if (source.process == nullptr) return false;
  qeSchTransUtilCapture capture(source.process, qeSchTransUtilCapture::kOption32On64);
  return capture.ExportDesign(path);
}

// Gets a PADS design as an ASCII file, either from the running program or by opening the design,
// and reports the original design in padsDesign.
bool qeRunningAppImport::ExtractPads(stRunningAppSource& source, qeString& path) {
  if (source.file == nullptr) return false;
  qeFile& file = *source.file;
  // Changes the caller's file, so the dialog's row gets the extension too.
  if (file.GetExtension().IsEmpty()) file.SetExtension("pcb");
  const std::string design = file.GetNativePath();
  qePowerPCB pads;
  // Declared outside the try block so that the handler below can see what has been made so far.
  std::string folder, ascii;
  try {
    if (source.useRunningPads) {
      // The row's path is not handed over here, so the high-bit check applies only to the other
      // branch.
      pads.GetActiveApp();
    } else if (qeString(design.c_str()).HasHighBit()) {
      plat::ui::MessageBox(source.owner, design + "\nThe path name contains invalid characters.", "Norvane Editor");
      return false;
    } else {
      pads.OpenDesign(design.c_str());
    }
    // Comes before MakeImportFolder, so a failed attachment leaves no empty folder behind.
    if (!pads.IsAttached() || pads.GetApplication().IsEmpty()) return false;
    const qeString name = file.GetBaseName();
    qeString made;
    MakeImportFolder(made, name);
    folder = static_cast<const char*>(made);
    ascii = folder + static_cast<const char*>(PlainFileName(name)) + ".asc";
    pads.ExportAscii(qeFile(ascii.c_str()));
  } catch (const plat::AutomationException& error) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_PADSCALLFAILED_S", error.what());
    // An empty ascii means that the exception came before the export, with no file to remove.
    if (!ascii.empty()) DropExport(folder, ascii);
    return false;
  }
  // PADS Layout answers nothing about the export itself: only the file
  // tells whether there is a design to open.
  if (!IsNonEmptyFile(ascii)) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_PADSNOASCII_S", ascii.c_str());
    DropExport(folder, ascii);
    return false;
  }
  // Set only on success; the caller keeps its earlier design otherwise.
  source.padsDesign = design.c_str();
  path = ascii.c_str();
  return true;
}

}  // namespace qeLibrary
