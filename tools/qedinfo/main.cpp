// qedinfo: opens a ".qed" document without windows and prints what it
// holds: the trailer, the document header and a summary per design; with
// --save it writes the document again to another path.
//
//   qedinfo <document.qed>
//   qedinfo --save <out.qed> <document.qed>
//
// Every design of the document (at most one per window of the program) is
// read into a view of its own, and a re-save writes them all back with the
// package settings, the user settings and the attached files it read. A
// document older than the record layouts the writers produce is re-saved at
// this program's own version, as the program saves; a newer one keeps its
// version.
//
// The reader's errors and warnings go to the standard error stream: a
// damaged document's record is named there, and what a readable one had
// left out. Exit code 0 on success, 1 for a usage error, 2 when the
// document could not be read, 3 when it could not be written.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/framework/qeBoardSummary.h"
#include "foundation/CSelfExtractor.h"
#include "foundation/qeArchive.h"
#include "foundation/qeMsg.h"
#include "model/qeArchiveFileHeader.h"
#include "model/qeLibBoard.h"
#include "model/qeSchematic.h"
#include "tools/qedinfo/qeInfoFrame.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

void PrintTrailer(const std::string& path) {
  qePackageTrailer trailer;
  CSelfExtractor::ReadTrailer(path, trailer);
  if (trailer.packedLength.empty() && trailer.unpackedLength.empty()) {
    std::printf("trailer: none (plain archive)\n");
    return;
  }
  std::printf("trailer: date %s, Length_Packed %s, Length_UnPacked %s\n", trailer.date.c_str(),
              trailer.packedLength.c_str(), trailer.unpackedLength.c_str());
}

void PrintHeader(const qeCadFileHeader& header) {
  std::printf("header: Version %s, Binary Version %u\n", static_cast<const char*>(header.GetVersion()),
              header.GetBinaryVersion());
}

void PrintSchematic(const qeSchematic& schematic) {
  const qeContainerVector<qeSchSheet*>& sheets = schematic.GetSheets();
  int32_t instances = 0, labels = 0, shapes = 0;
  for (int32_t s = 0; s < sheets.GetCount(); ++s) {
    const qeSchSheet* sheet = sheets.GetAt(s);
    if (sheet == nullptr) continue;
    instances += sheet->GetInstances().GetCount();
    labels += sheet->GetLabels().GetCount();
    shapes += sheet->GetShapes().GetCount();
  }
  std::printf("sheets: %d\ninstances: %d\nlabels: %d\nshapes: %d\n", sheets.GetCount(), instances, labels, shapes);
}

}  // namespace

int main(int argc, char** argv) {
  std::string savePath, path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--save" && i + 1 < argc) {
      savePath = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && path.empty()) {
      path = arg;
    } else {
      path.clear();
      break;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: qedinfo [--save <out.qed>] <document.qed>\n");
    return 1;
  }
  // The reader's errors and warnings (a record it could not read, what it
  // left out), on stderr beside the program's own lines.
  qeMsgSetMask(0x3);
  qeMsgSetConsole(stderr);
  qeRegisterStandardReaders();

  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::fprintf(stderr, "qedinfo: %s: no such document\n", path.c_str());
    return 2;
  }
  // Packaged attachments are unpacked here before a re-save.
  std::string temp = (std::filesystem::temp_directory_path(ec) / "qedinfoXXXXXX").string();
  if (::mkdtemp(temp.data()) == nullptr) temp.clear();

  int result = 0;
  {
    qeInfoFrame frame;
    frame.temp = temp;
    qePCBView opening;
    opening.SetFrame(&frame);
    opening.SetInput(path.c_str(), QE_VIEW_KIND_QED);
    opening.RunLoader(false);
    if (!frame.recordRead || opening.GetHeader() == nullptr) {
      std::fprintf(stderr, "qedinfo: %s: not a readable document\n", path.c_str());
      result = 2;
    } else {
      PrintTrailer(path);
      PrintHeader(*opening.GetHeader());
      std::printf("designs: %zu\n", frame.views.size());
      for (size_t i = 0; i < frame.views.size(); ++i) {
        const qePCBView& v = *frame.views[i];
        std::printf("design %zu: %s \"%s\"\n", i + 1,
                    v.GetBoardPtr() != nullptr    ? "board"
                    : v.GetSchematic() != nullptr ? "schematic"
                                                  : "empty",
                    static_cast<const char*>(v.GetDesignName()));
        if (v.GetBoardPtr() != nullptr)
          std::fputs(qeFormatBoardSummary(qeSummariseBoard(*v.GetBoardPtr())).c_str(), stdout);
        if (v.GetSchematic() != nullptr) PrintSchematic(*v.GetSchematic());
      }
      std::printf("attachments: %zu\n", frame.GetAttachments().size());
      if (!savePath.empty()) {
        // A document in the current layouts is written at the version it was
        // read with, so a re-save gives the same bytes; an older one at this
        // program's own version.
        const qeCadFileHeader& header = *opening.GetHeader();
        if (header.GetBinaryVersion() >= kOldestRewritableVersion)
          qePCBView::SetBuildInputs(header.GetBinaryVersion(), qePCBView::GetBuildStamp());
        opening.SetInput(savePath.c_str(), QE_VIEW_KIND_QED);
        if (opening.WritePackedDocument()) {
          std::printf("saved: %s\n", savePath.c_str());
        } else {
          std::fprintf(stderr, "qedinfo: %s: not written\n", savePath.c_str());
          result = 3;
        }
      }
    }
  }
  if (!temp.empty()) std::filesystem::remove_all(temp, ec);
  qeMsgSetConsole(nullptr);
  return result;
}
