// boardpng: draws a whole board into a PNG, as the design view paints it
// (the layer image on 2 x 2 tiles, four draw states on four threads) and,
// on request, the overlay of one selected net.
//
//   boardpng [options] <board file>...   read as boardinfo reads it
//   boardpng [options] --synthetic N     the render benchmark's board of
//                                        about N objects
// Options:
//   -o out.png        where the picture goes (board.png)
//   --size WxH        frame size in pixels (1920x1080)
//   --zoom Z          magnification about the board's centre (1: fit)
//   --net NAME        select the net and draw its overlay
//   --tiles 1|4       one state on this thread, or four on four (4)
//   --window-inch X,Y,W,H --dpi D
//                     draw the W x H inch window whose lower left corner
//                     is (X, Y) inches at D dots per inch (the size follows)
//   --bounds-inch     print the board's box in inches ("x1 y1 x2 y2") and
//                     draw nothing
//   --fit-inch        print, as --bounds-inch, what a design view fits when
//                     it opens the board: its outline's box, else its box
//   --layer ID        draw only the layer of this id, filled, one state
//                     on this thread, as a mask: white where anything is
//                     drawn, black elsewhere (what the design compare sees)
//   --layers ID,...   show only the layers of these ids (hex with 0x), in
//                     their colours: the layers a design view shows
//   --board-fill      fill the board's outline under the layers, as the
//                     design view does with its gradient background on
//   --style 0|1|2     design object style: outline, centre line or filled
//                     (2; a GDSII design's view starts with outlines)
//
// The readers' errors and warnings go to the standard error stream.
//
// Exit code 0 on success, 1 for a usage error, 2 when the board could not
// be read or the picture not written.

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board_read.h"
#include "board_view.h"
#include "fonts/qeFontTextStroker.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "foundation/qeMsg.h"
#include "foundation/qeSanitized.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeMgrPart.h"
#include "platform/heap.h"
#include "png_image.h"

using namespace qeLibrary;

namespace {

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [-o out.png] [--size WxH] [--zoom Z] [--net NAME] [--tiles 1|4] "
               "[--window-inch X,Y,W,H --dpi D] [--bounds-inch] [--fit-inch] [--layer ID] [--layers ID,...] "
               "[--board-fill] [--style 0|1|2] "
               "(<board file>... | --synthetic N)\n",
               program);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output = "board.png", net;
  int32_t width = 1920, height = 1080, tiles = 4, synthetic = 0;
  double zoom = 1.0, dpi = 0;
  double window[4] = {0, 0, 0, 0};
  bool windowGiven = false, boundsOnly = false, fitOnly = false, boardFill = false;
  long layerOnly = -1, style = 2;
  std::vector<uint32_t> shownLayers;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "-o" && hasValue) {
      output = argv[++i];
    } else if (arg == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 || width > 16384 ||
          height > 16384)
        return Usage(argv[0]);
    } else if (arg == "--zoom" && hasValue) {
      zoom = std::strtod(argv[++i], nullptr);
      if (!(zoom > 0)) return Usage(argv[0]);
    } else if (arg == "--net" && hasValue) {
      net = argv[++i];
    } else if (arg == "--tiles" && hasValue) {
      tiles = std::atoi(argv[++i]);
      if (tiles != 1 && tiles != 4) return Usage(argv[0]);
    } else if (arg == "--window-inch" && hasValue) {
      if (std::sscanf(argv[++i], "%lf,%lf,%lf,%lf", &window[0], &window[1], &window[2], &window[3]) != 4 ||
          !(window[2] > 0) || !(window[3] > 0))
        return Usage(argv[0]);
      windowGiven = true;
    } else if (arg == "--dpi" && hasValue) {
      dpi = std::strtod(argv[++i], nullptr);
      if (!(dpi > 0) || dpi > 1e9) return Usage(argv[0]);
    } else if (arg == "--layer" && hasValue) {
      layerOnly = std::strtol(argv[++i], nullptr, 0);
      if (layerOnly <= 0) return Usage(argv[0]);
    } else if (arg == "--layers" && hasValue) {
      for (const char* at = argv[++i]; *at != '\0';) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(at, &end, 0);
        if (end == at || id > 0xFFFFFFFFul || (*end != ',' && *end != '\0')) return Usage(argv[0]);
        shownLayers.push_back(static_cast<uint32_t>(id));
        at = *end == ',' ? end + 1 : end;
      }
      if (shownLayers.empty()) return Usage(argv[0]);
    } else if (arg == "--style" && hasValue) {
      style = std::strtol(argv[++i], nullptr, 10);
      if (style < 0 || style > 2) return Usage(argv[0]);
    } else if (arg == "--board-fill") {
      boardFill = true;
    } else if (arg == "--bounds-inch") {
      boundsOnly = true;
    } else if (arg == "--fit-inch") {
      fitOnly = true;
    } else if (arg == "--synthetic" && hasValue) {
      synthetic = std::atoi(argv[++i]);
      if (synthetic <= 0) return Usage(argv[0]);
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(argv[0]);
    } else {
      files.push_back(arg);
    }
  }
  if ((synthetic > 0) == !files.empty() || windowGiven != (dpi > 0)) return Usage(argv[0]);
  if (windowGiven) {
    const double w = window[2] * dpi, h = window[3] * dpi;
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return Usage(argv[0]);
    width = static_cast<int32_t>(std::lround(w));
    height = static_cast<int32_t>(std::lround(h));
  }
  // Still on one thread: the heap is set up for the input before anything
  // is read.
  if (!files.empty() && tools::ChooseBoardSource(files) == tools::BoardSource::Odb) {
    // An ODB++ job is hundreds of thousands of small objects read from a
    // few megabytes: on fresh 4 KiB pages their faults were a third of the
    // run (40,000 of them for a job of 813 parts), in huge pages a few
    // hundred, as boardinfo and the program have them.
    qeLibrary::plat::UseLargePagesForTheHeap();
  } else {
    // Blocks of 256 KB and more are mapped on their own and go back to the
    // system when freed. Left to itself the allocator raises that line to
    // the size of each large block freed (up to 32 MB): a reader's and the
    // display list's arrays, grown by doubling, lift it early, and the
    // blocks of up to that size asked for after come from the heap, whose
    // room stays with the process once they are freed (about 19 MB at the
    // 100 MB Gerber file's peak). The heap in huge pages saves most page
    // faults but raised that file's peak from 1.20 to 1.31 GB, past half
    // as much again as gerbv's 0.81 GB for the same picture; a one-flash
    // picture is well within gerbv's time without it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  }
  // The readers' errors and warnings (what they refused, clamped or left
  // out) on the standard error stream, as boardinfo shows them; the
  // standard output keeps only what was asked for (--bounds-inch).
  qeMsgSetMask(0x3);
  qeMsgSetConsole(stderr);
  qeRegisterFontTextStroker();

  std::unique_ptr<tools::SyntheticBoard> made;
  std::unique_ptr<qeManagedBoard> document;
  qeLibBoard* board = nullptr;
  if (synthetic > 0) {
    made = std::make_unique<tools::SyntheticBoard>(synthetic);
    board = &made->board;
  } else {
    document = std::make_unique<qeManagedBoard>();
    if (!tools::ReadBoardFiles(files, tools::ChooseBoardSource(files), *document, true)) return 2;
    board = &document->board;
  }

  // Board units per inch. A Gerber import keeps an inch file's numbers on a
  // board whose unit stays mil, so there a board unit is an inch.
  const bool gerberInches = board->GetDesignKind() == QE_KIND_GERBER && board->GetUnit() == QE_UNIT_MIL;
  const double perInch = gerberInches ? 1.0 : qeGetUnitFactor(QE_UNIT_INCH, board->GetUnit());
  if (boundsOnly || fitOnly) {
    qeRect box = board->GetBoundBox();
    if (fitOnly) {
      qeRect outline;
      if (board->GetBoardOutlineRect(outline)) box = outline;
    }
    std::printf("%.9g %.9g %.9g %.9g\n", box.x1 / perInch, box.y1 / perInch, box.x2 / perInch, box.y2 / perInch);
    return 0;
  }
  tools::BoardView view(board);
  if (boardFill) qeCollectBoardOutlineShapes(board, view.outlines);
  view.display.SetOption(QE_OPT_OBJECT_STYLE, static_cast<uint32_t>(style));
  if (!shownLayers.empty()) {
    view.display.SetAutoUpdate(false);
    view.display.SetAllLayersVisible(false);
    for (uint32_t id : shownLayers) view.display.SetLayerVisible(id, true);
    view.display.SetAutoUpdate(true);
    view.display.UpdateVisibleObjects();
  }
  if (layerOnly > 0) {
    view.display.SetAutoUpdate(false);
    view.display.SetAllLayersVisible(false);
    view.display.SetLayerVisible(static_cast<uint32_t>(layerOnly), true);
    view.display.SetActiveLayer(static_cast<int32_t>(layerOnly));
    view.display.SetAutoUpdate(true);
    view.display.UpdateVisibleObjects();
    // One state: a line clipped at a tile edge is drawn as the whole line.
    tiles = 1;
  }
  const qeTransform T = windowGiven
                            ? view.Window(width, height,
                                          qeRect(window[0] * perInch, window[1] * perInch,
                                                 (window[0] + window[2]) * perInch, (window[1] + window[3]) * perInch))
                            : view.Fit(width, height, zoom);
  tools::TiledFrame frame(width, height, tiles);
  frame.DrawMain(board, view, T);
  if (!net.empty()) {
    qeCadNet* selected = nullptr;
    if (made != nullptr && net == "BIG") selected = &made->bigNet;
    if (selected == nullptr && document != nullptr) selected = document->nets.FindNet(qeString(net.c_str()));
    if (selected == nullptr) {
      std::fprintf(stderr, "no net named %s\n", net.c_str());
      return 2;
    }
    board->GetSelectionManager().SetObjectMode(selected, true, 1);
    frame.DrawOverlay(board, view, T);
    board->GetSelectionManager().ClearSelection();
  }
  // The packages and the index of a large board are hundreds of megabytes
  // the picture no longer needs: gone before the picture's own buffers are
  // taken, they do not add to the run's peak.
  frame.ReleaseDrawing();
  // The frame's words turned into red, green and blue a row at a time as
  // the PNG is packed, at zlib's fastest level: a board picture is mostly
  // runs of few colours, which the fastest level packs nearly as small, in
  // a fraction of the time (for one flash the default level was most of
  // the run).
  const std::vector<uint8_t> png = tools::EncodePngRows(
      width, height, 3,
      [&frame, width, layerOnly](int32_t y, uint8_t* out) {
        const uint32_t* from = frame.Frame().data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
          uint32_t p = from[x];
          if (layerOnly > 0 && (p & 0xFFFFFFu) != 0) p = 0xFFFFFFu;
          out[3 * x] = static_cast<uint8_t>(p >> 16);
          out[3 * x + 1] = static_cast<uint8_t>(p >> 8);
          out[3 * x + 2] = static_cast<uint8_t>(p);
        }
      },
      1);
  if (png.empty() || !tools::WriteFileBytes(output, png)) {
    std::fprintf(stderr, "cannot write %s\n", output.c_str());
    return 2;
  }
  if (!kSanitizedBuild) {
    // The picture is written and nothing else is: freeing millions of board
    // objects, display packages and quadtree nodes one by one (and the heap
    // merging them) is a sizable share of a large board's run, for memory
    // the process gives back as it ends anyway. Sanitized builds take the
    // board apart, so that the leak check still sees every object freed.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}
