// printview: prints a design's pages to a PDF file, as the view prints
// them from the backstage's Print page (one page per visible layer of a
// board, or all of them on one page), through the PDF printer.
//
//   printview [options] <design file>   a ".qea", PADS ".asc" or GDSII file
//   printview [options] --synthetic N   the benchmarks' board of about N
//                                       objects
// Options:
//   -o out.pdf         where the document goes (print.pdf)
//   --paper A4|A3|letter   page size (A4), portrait unless --landscape
//   --landscape
//   --dpi D            printer resolution (300)
//   --actual           Actual Size instead of Fit
//   --color 0|1|2      colour, grayscale or black and white (0)
//   --merge            all visible layers on one page
//   --header           print the date/time and page name header
//   --pages N          only the first N pages
//
// Exit code 0 on success, 1 for a usage error, 2 when the design could not
// be read or the document not printed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fonts/qeFontTextStroker.h"
#include "formats/framework/qePcbParser.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeSyntheticBoard.h"
#include "platform/ui/pdf_print.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"
#include "view/qePrintJob.h"
#include "view/qeQuietViewFrame.h"

using namespace qeLibrary;

namespace {

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [-o out.pdf] [--paper A4|A3|letter] [--landscape] [--dpi D] [--actual] [--color 0|1|2] "
               "[--merge] [--header] [--pages N] (<design file> | --synthetic N)\n",
               program);
  return 1;
}

bool EndsWith(const std::string& text, const char* tail) {
  const std::string t(tail);
  if (text.size() < t.size()) return false;
  for (size_t i = 0; i < t.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - t.size() + i])) != t[i]) return false;
  return true;
}

int32_t KindOf(const std::string& path) {
  if (EndsWith(path, ".qea")) return QE_VIEW_KIND_QEA;
  if (EndsWith(path, ".asc")) return QE_VIEW_KIND_PADS;
  if (EndsWith(path, ".gds") || EndsWith(path, ".gdsii")) return QE_VIEW_KIND_GDS;
  return 0;
}

constexpr int32_t kSyntheticKind = 0x7E0000;

}  // namespace

int main(int argc, char** argv) {
  std::string output = "print.pdf", paper = "A4", file;
  int32_t dpi = 300, color = 0, synthetic = 0, maxPages = 0;
  bool landscape = false, actual = false, merge = false, header = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "-o" && hasValue) {
      output = argv[++i];
    } else if (arg == "--paper" && hasValue) {
      paper = argv[++i];
      if (paper != "A4" && paper != "A3" && paper != "letter") return Usage(argv[0]);
    } else if (arg == "--landscape") {
      landscape = true;
    } else if (arg == "--dpi" && hasValue) {
      dpi = std::atoi(argv[++i]);
      if (dpi < 10 || dpi > 2400) return Usage(argv[0]);
    } else if (arg == "--actual") {
      actual = true;
    } else if (arg == "--color" && hasValue) {
      color = std::atoi(argv[++i]);
      if (color < 0 || color > 2) return Usage(argv[0]);
    } else if (arg == "--merge") {
      merge = true;
    } else if (arg == "--pages" && hasValue) {
      maxPages = std::atoi(argv[++i]);
      if (maxPages < 1) return Usage(argv[0]);
    } else if (arg == "--header") {
      header = true;
    } else if (arg == "--synthetic" && hasValue) {
      synthetic = std::atoi(argv[++i]);
      if (synthetic <= 0) return Usage(argv[0]);
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(argv[0]);
    } else if (file.empty()) {
      file = arg;
    } else {
      return Usage(argv[0]);
    }
  }
  if ((synthetic > 0) == !file.empty()) return Usage(argv[0]);
  const int32_t kind = synthetic > 0 ? kSyntheticKind : KindOf(file);
  if (kind == 0) {
    std::fprintf(stderr, "%s: not a design file printview reads\n", file.c_str());
    return 1;
  }
  qeMsgSetMask(0x1);  // errors only, on the console
  qeRegisterFontTextStroker();
  qeRegisterStandardReaders();
  if (synthetic > 0) {
    qeRegisterDesignReader(kSyntheticKind, [synthetic](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
      struct Reader : qePcbParser {
        Reader(const qeFile& f, int32_t n) : qePcbParser(kSyntheticKind, f), objects(n) {}
        void Parse(qeLibBoard* board) override { qeFillSyntheticBoard(*board, objects); }
        bool Bind() override { return true; }
        int32_t objects;
      };
      return std::make_unique<Reader>(*input.file, synthetic);
    });
  }

  qeQuietViewFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  view.OnSize(1024, 768);
  view.SetInput(synthetic > 0 ? "synthetic.brd" : file.c_str(), kind);
  if (view.RunLoader(false) != 1 || !view.HasBoard()) {
    std::fprintf(stderr, "%s: the design could not be read\n", file.c_str());
    return 2;
  }

  // Paper sizes in millimetres, the printable size as a driver gives it.
  double mmW = 210, mmH = 297;
  if (paper == "A3") mmW = 297, mmH = 420;
  if (paper == "letter") mmW = 215.9, mmH = 279.4;
  if (landscape) std::swap(mmW, mmH);
  qePrintJob job;
  job.resolution = dpi;
  job.pageWidth = job.areaWidth = static_cast<int32_t>(mmW * dpi / 25.4);
  job.pageHeight = job.areaHeight = static_cast<int32_t>(mmH * dpi / 25.4);
  job.actualSize = actual ? 1 : 0;
  job.colorMode = color;
  job.printDateTime = job.printPageName = header ? 1 : 0;
  // One page per visible layer that holds anything, or one for all.
  qeLibBoard* board = view.GetBoardPtr();
  const qeMgrLayer* layers = board->GetLayerManager();
  int32_t page = 0;
  for (auto it = view.GetDisplay().GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++) {
    const uint32_t layer = it.GetKey();
    qeRect extent;
    if (!view.GetDisplay().IsLayerVisible(layer) ||
        !board->GetLayerExtent(static_cast<int32_t>(layer), extent, qeTransform(), false))
      continue;
    if (maxPages > 0 && !merge && page == maxPages) break;
    page = merge ? 1 : page + 1;
    job.AddToPage(page, layer);
    job.pageNames.Add(layers != nullptr ? layers->GetLayerName(layer) : qeString(std::to_string(layer).c_str()));
  }
  job.pageCount = page;
  if (page == 0) {
    std::fprintf(stderr, "nothing to print: no visible layer holds anything\n");
    return 2;
  }

  plat::ui::PdfPrintDevice pdf(output, plat::ui::PrinterInfo{"PDF", dpi, job.pageWidth, job.pageHeight});
  if (!pdf.StartDoc(file.empty() ? "synthetic" : file)) {
    std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
    return 2;
  }
  if (!view.PrintJob(&job, &pdf)) {
    pdf.Abort();
    std::fprintf(stderr, "printing failed\n");
    return 2;
  }
  if (!pdf.EndDoc()) {
    std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
    return 2;
  }
  std::printf("%d pages\n", page);
  return 0;
}
