// boardinfo: reads a board file into a board, runs the post-read steps and
// prints what the board holds (objects per kind, library, nets, bounds and
// layers), so the format readers can be tried by hand.
//
//   boardinfo <file.qea>
//   boardinfo <file.asc>                                   (PADS ASCII)
//   boardinfo --netlist <file>   also lists the placed parts by reference
//                                designator, each net with its pins
//                                ("REF-PIN", sorted) and the via count
//   boardinfo <ODB++ job folder or job.tgz>
//   boardinfo <BoardStation design folder>
//   boardinfo <file.ftf|.pcf|.prf|.dsgf|.cdf|.pcb|.dsgn>   (Zuken keyword files)
//   boardinfo <board.extracta>   (Allegro extract text, the other outputs beside it)
//   boardinfo <gerber or drill file>...
//   boardinfo <stream.gds>       (GDSII; a line per structure adds its
//                                boundaries, paths, texts, references and box,
//                                and a line per layer the shapes and texts of
//                                the top structures flattened)
//   boardinfo --pads-out <out.asc> [--pads-version V9.5] [--pads-width <basic units>] <any of the above>
//                                also writes the board read as a PADS ASCII
//                                file (version V4.0 .. V10.0, V2007.0 when
//                                not given; the copper line width in PADS
//                                basic units, 0 when not given)
//   boardinfo --errors-only ...  leaves the readers' warnings out
//
// The readers' errors and warnings (what they refused, clamped or left
// out) go to the standard error stream, one line each; the standard output
// holds only the summary.
//
// Gerber and Excellon files are imported together, one layer each, and a
// line per layer adds its flashes, draws, arc paths and regions.
//
// Exit code 0 on success, 1 for a usage error, 2 when the file could not be
// read, 3 when the PADS file could not be written.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board_read.h"
#include "fonts/qeFontTextStroker.h"
#include "formats/framework/qeBoardSummary.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbWriterPAD.h"
#include "foundation/qeMsg.h"
#include "foundation/qeSanitized.h"
#include "model/qeGbrPolygon.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qeStructurePlacements.h"
#include "model/qeTypeCodes.h"
#include "platform/heap.h"

using namespace qeLibrary;

namespace {

struct GerberCounts {
  int32_t flashes = 0, draws = 0, arcPaths = 0, regions = 0;
};

void PrintGerberLayers(const qeManagedBoard& document) {
  std::map<int32_t, GerberCounts> layers;
  const auto& children = document.board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    GerberCounts& counts = layers[child->GetLayer()];
    switch (child->GetTypeCode()) {
      case QE_TYPE_GBRSHAPE: ++counts.flashes; break;
      case QE_TYPE_GBRLINE: ++counts.draws; break;
      case QE_TYPE_GBRPOLYGON:
        ++(static_cast<const qeGbrPolygon*>(child)->filled != 0 ? counts.regions : counts.arcPaths);
        break;
      default: break;
    }
  }
  for (const auto& [id, counts] : layers)
    std::printf("gerber layer %d: flashes %d draws %d arcs %d regions %d\n", id, counts.flashes,
                counts.draws, counts.arcPaths, counts.regions);
}

// One line per GDSII structure, comparable with another reader's cells.
void PrintStructures(const qeManagedBoard& document) {
  std::printf("unit %d\n", document.board.GetUnit());
  const auto& comps = document.library.GetComps();
  for (int32_t i = 0; i < comps.GetCount(); ++i) {
    const auto* structure = dynamic_cast<const qeLibComp*>(comps.GetAt(i));
    if (structure == nullptr) continue;
    int32_t boundaries = 0, paths = 0, texts = 0;
    int64_t references = 0;
    const auto& children = structure->GetChildren();
    for (int32_t k = 0; k < children.GetCount(); ++k) {
      const qeCadPcb* child = children.GetAt(k);
      if (child == nullptr) continue;
      switch (child->GetTypeCode()) {
        case QE_TYPE_PCBSHAPE:
          ++(static_cast<const qePcbShape*>(child)->filled != 0 ? boundaries : paths);
          break;
        case QE_TYPE_PCBLABEL:
          ++texts;
          break;
        case QE_TYPE_INSTCOMP: {
          // Every element an array reference places counts: the reader
          // splits an array whose steps leave the axes into several
          // references, so only the placements are the file's own count.
          references += qeReferenceElements(child);
          break;
        }
        default:
          break;
      }
    }
    const qeRect box = structure->GetBoundBox();
    std::printf("structure %s boundaries %d paths %d texts %d placements %lld box %.17g %.17g %.17g %.17g\n",
                static_cast<const char*>(structure->GetName()), boundaries, paths, texts,
                static_cast<long long>(references), box.x1, box.y1,
                box.x2, box.y2);
  }
}

// One line per layer of the design as drawn: the top structures placed on
// the board, flattened ("flat LAYERNAME shapes N texts N"). Each structure's
// own shapes count as many times as the hierarchy places it, every element
// of an array counted; a count too large for 64 bits stays at the largest
// one.
void PrintFlattened(const qeManagedBoard& document) {
  std::map<int32_t, int64_t> shapes, texts;
  for (const auto& [structure, times] : qeCountStructurePlacements(document.board)) {
    const auto& children = structure->GetChildren();
    for (int32_t k = 0; k < children.GetCount(); ++k) {
      const qeCadPcb* child = children.GetAt(k);
      if (child == nullptr) continue;
      const uint32_t type = child->GetTypeCode();
      if (type != QE_TYPE_PCBSHAPE && type != QE_TYPE_PCBLABEL) continue;
      int64_t& n = (type == QE_TYPE_PCBSHAPE ? shapes : texts)[child->GetLayer()];
      n = qeSaturatingAdd(n, times);
    }
  }
  std::set<int32_t> layers;
  for (const auto& [id, n] : shapes) layers.insert(id);
  for (const auto& [id, n] : texts) layers.insert(id);
  for (int32_t id : layers) {
    const qePcbLayer* layer = document.layers.FindLayer(static_cast<uint32_t>(id));
    std::printf("flat %s shapes %lld texts %lld\n",
                layer != nullptr ? static_cast<const char*>(layer->GetName()) : std::to_string(id).c_str(),
                static_cast<long long>(shapes[id]), static_cast<long long>(texts[id]));
  }
}

// Lines comparable with another tool's view of the same design.
void PrintNetlist(const qeManagedBoard& document) {
  std::set<std::string> parts;
  std::map<std::string, std::set<std::string>> nets;
  int32_t vias = 0;
  const auto& children = document.board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_INSTVIA) ++vias;
    if (child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto* comp = static_cast<const qeInstComp*>(child);
    const std::string ref = static_cast<const char*>(comp->GetRefDes());
    parts.insert(ref);
    for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k) {
      const qeInstPin* pin = comp->GetPins().GetAt(k);
      if (pin == nullptr || pin->GetNetName().IsEmpty()) continue;
      nets[static_cast<const char*>(pin->GetNetName())].insert(ref + "-" +
                                                               static_cast<const char*>(pin->GetPinNumber()));
    }
  }
  for (const std::string& part : parts) std::printf("part %s\n", part.c_str());
  for (const auto& [name, pins] : nets) {
    std::printf("net %s:", name.c_str());
    for (const std::string& pin : pins) std::printf(" %s", pin.c_str());
    std::printf("\n");
  }
  std::printf("vias %d\n", vias);
}

// The version code of a PADS version word ("V9.5", any case); 0 for none.
int32_t PadsVersionCode(const std::string& word) {
  for (int32_t code = QE_PADS_V4_0; code <= QE_PADS_V10_0; ++code) {
    const std::string known = qePcbTransUtilPAD::VersionWord(code);
    if (known.size() != word.size()) continue;
    bool same = true;
    for (size_t i = 0; i < word.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(word[i])) == known[i];
    if (same) return code;
  }
  return 0;
}

struct PadsOptions {
  std::string path;
  int32_t version = QE_PADS_V2007_0;
  double width = 0;
};

// Takes the leading options; false for a bad one.
bool TakeOptions(int& argc, char**& argv, bool& netlist, bool& errorsOnly, PadsOptions& pads) {
  while (argc > 1 && std::string(argv[1]).rfind("--", 0) == 0) {
    const std::string option = argv[1];
    if (option == "--netlist" || option == "--errors-only") {
      (option == "--netlist" ? netlist : errorsOnly) = true;
      --argc;
      ++argv;
      continue;
    }
    if (argc < 3) return false;
    const std::string value = argv[2];
    if (option == "--pads-out") {
      pads.path = value;
    } else if (option == "--pads-version") {
      pads.version = PadsVersionCode(value);
      if (pads.version == 0) return false;
    } else if (option == "--pads-width") {
      const auto r = std::from_chars(value.data(), value.data() + value.size(), pads.width);
      if (r.ec != std::errc() || r.ptr != value.data() + value.size() || !(pads.width >= 0)) return false;
    } else {
      return false;
    }
    argc -= 2;
    argv += 2;
  }
  return true;
}

// Writes the board as PADS ASCII; false when the export failed.
bool WritePads(const qeLibBoard& board, const PadsOptions& options) {
  qePcbWriterPAD writer(&board);
  writer.tuPad.nVersion = options.version;
  writer.tuPad.dGrid = options.width;
  qeFile out(options.path.c_str());
  if (!writer.Export(&out)) return false;
  std::printf("pads: %s written as %s%s\n", options.path.c_str(), qePcbTransUtilPAD::VersionWord(options.version),
              writer.tuPad.b250L ? ", PADS Layout must raise its layer limit" : "");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A large job makes hundreds of thousands of objects: in huge pages they
  // take a fault per 2 MiB instead of one per 4 KiB.
  qeLibrary::plat::UseLargePagesForTheHeap();
  const char* program = argv[0];
  bool netlist = false, errorsOnly = false;
  PadsOptions padsOut;
  if (!TakeOptions(argc, argv, netlist, errorsOnly, padsOut) || argc < 2) {
    std::fprintf(stderr,
                 "usage: %s [--netlist] [--errors-only] [--pads-out <out.asc> [--pads-version V4.0..V10.0] "
                 "[--pads-width <basic units>]] <file.qea | file.asc | ODB++ job folder | job.tgz | Zuken keyword "
                 "file | board.extracta | stream.gds> | <gerber or drill file>...\n",
                 program);
    return 1;
  }
  // A value the reader clamped or an object it left out is a warning: shown
  // unless asked not to, beside the errors and apart from the summary.
  qeMsgSetMask(errorsOnly ? 0x1 : 0x3);
  qeMsgSetConsole(stderr);
  // Texts take their boxes from their strokes, so the bounds include them.
  qeRegisterFontTextStroker();
  qeManagedBoard document;
  const std::vector<std::string> files(argv + 1, argv + argc);
  const tools::BoardSource source = tools::ChooseBoardSource(files);
  if (!tools::ReadBoardFiles(files, source, document)) return 2;
  std::fputs(qeFormatBoardSummary(qeSummariseBoard(document.board)).c_str(), stdout);
  if (source == tools::BoardSource::Gerber) PrintGerberLayers(document);
  if (source == tools::BoardSource::Gds) {
    PrintStructures(document);
    PrintFlattened(document);
  }
  if (netlist) PrintNetlist(document);
  const int code = !padsOut.path.empty() && !WritePads(document.board, padsOut) ? 3 : 0;
  if (!kSanitizedBuild) {
    // Everything is printed and written: freeing the board's objects one by
    // one (and the heap merging them) is a sizable share of a large job's
    // run, for memory the process gives back as it ends anyway. Sanitized
    // builds take the board apart, so that the leak check still sees every
    // object freed.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
