// Every board reader keeps what a file gives as a coordinate or size within
// the physical range of a design (1 km from the origin) and says so: a
// number beyond it once reached the board's boxes, casts and sums as it was
// (bounds of 1e+308, or infinite ones). Each row is one reader's smallest
// file with one such number, read as opening a design reads it; the view
// is the one layer that knows every reader.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "formats/allegro/qePcbParserBRD.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/gds/qePcbParserGDS.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "formats/pads/qePcbParserPAD.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/zuken/qePcbParserZKN.h"
#include "geometry/qePhysicalRange.h"
#include "platform/files.h"
#include "tests/formats/gds/gds_stream.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

enum class Reader { Pads, Allegro, Qea, Zuken, BoardStation, Odb, Gds, Gerber };

// A private folder that is also the temporary folder of the readers that
// work in one (Allegro, ODB++) while it lives.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/norvane-range-XXXXXX";
    root_ = ::mkdtemp(pattern);
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) oldTmp_ = old;
    hadTmp_ = old != nullptr;
    ::setenv("TMPDIR", root_.c_str(), 1);
  }
  ~Folder() {
    if (hadTmp_)
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    plat::RemoveTree(root_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    const std::string path = Path(relative);
    plat::MakeFolder(path.substr(0, path.rfind('/')), true);
    ASSERT_TRUE(plat::WriteWholeFile(path, bytes)) << path;
  }

 private:
  std::string root_, oldTmp_;
  bool hadTmp_ = false;
};

template <class R>
bool ReadWith(const std::string& path, qeManagedBoard& document) {
  try {
    R reader{qeFile(path.c_str())};
    reader.Parse(&document.board);  // deleting the reader ends the read
  } catch (uint32_t) {
    return false;
  }
  return true;
}

bool Read(Reader kind, const std::string& path, qeManagedBoard& document) {
  switch (kind) {
    case Reader::Pads: return ReadWith<qePcbParserPAD>(path, document);
    case Reader::Allegro: return ReadWith<qePcbParserBRD>(path, document);
    case Reader::Qea: return ReadWith<qePcbParserMXE>(path, document);
    case Reader::Zuken: return ReadWith<qePcbParserZKN>(path, document);
    case Reader::BoardStation: return ReadWith<qePcbParserMBS>(path, document);
    case Reader::Odb: return ReadWith<qePcbParserODBView>(path, document);
    case Reader::Gds: return ReadWith<qePcbParserGDS>(path, document);
    case Reader::Gerber: {
      qeContainerVector<qeString> files;
      files.Add(qeString(path.c_str()));
      try {
        qePcbParserGBR reader(qeFile(path.c_str()), &files, nullptr);
        reader.Parse(&document.board);
      } catch (uint32_t) {
        return false;
      }
      return true;
    }
  }
  return false;
}

std::string GdsBeyondRange() {
  // One database unit of a millimetre: 2e9 units lie 2,000 km out.
  qeTest::GdsStream s;
  s.Begin(0.001, 1e-3).Structure("TOP");
  s.Boundary(1, 0, {0, 0, 2000000000, 0, 2000000000, 10, 0, 10, 0, 0});
  return s.EndStructure().End().Bytes();
}

const char* const kAllegroHeader =
    "J!/b.brd!Mon Jan 06 10:00:00 2025!0!0!100!100!1!mils!BOARD!62 mil!1!OUT OF DATE!\n";

const char* const kMbsAttr = "attribute_file 1 0\nversion 1 1 current\nobject Pcb_%s %s pcb/%s 1 0 0 0 0\n";

std::string MbsAttr(const std::string& kind) {
  char text[256];
  std::snprintf(text, sizeof text, kMbsAttr, kind.c_str(), kind.c_str(), kind.c_str());
  return text;
}

struct Case {
  const char* name;
  Reader reader;
  // Written into the folder; the first is opened (a path ending in "/" is
  // the folder it names).
  std::vector<std::pair<std::string, std::string>> files;
  // Kept at the edge of the range (else read as absent), and the warning.
  bool keptAtEdge;
  const char* said;
};

}  // namespace

TEST(ReaderRange, NumbersBeyondTheRangeOfADesignNeverReachTheBoardAndTheReadSaysSo) {
  const char* const moved = "lay beyond the range of a design (1 km from the origin) and were moved to its edge";
  const char* const absent = "numbers out of range were read as absent";
  const std::vector<Case> cases = {
      {"PADS, a part at -1e308, 1e308",
       Reader::Pads,
       {{"b.asc",
         "!PADS-POWERPCB-V9.5-MILS! DESIGN DATABASE ASCII FILE 1.0\n*PCB*\nUNITS 0\nMAXIMUMLAYER 2\n"
         "*PARTDECAL*\nD I 0 0 0 0 1 0 0\nOPEN 2 10 0 1\n0 0\n10 0\n"
         "*PARTTYPE*\nPT D UND 0 0 0 0\n*PART*\nU1 PT -1e308 1e308 0 U N 0\n*END*\n"}},
       true,
       moved},
      {"Allegro, a board outline line to 1e308",
       Reader::Allegro,
       {{"d/b.extracta",
         std::string("A!SYM_TYPE!CLASS!SUBCLASS!RECORD_TAG!GRAPHIC_DATA_NAME!GRAPHIC_DATA_NUMBER!\n") + kAllegroHeader +
             "S!!BOARD GEOMETRY!OUTLINE!10 1!LINE!0!0!0!1e308!0!0!!!!!!!!!!!!!!!\n"},
        {"d/b.lay", std::string("A!LAYER_SORT!\n") + kAllegroHeader + "S!000001!TOP!POSITIVE!YES!COPPER!1.4!CONDUCTOR!\n"}},
       true,
       moved},
      {"qea, a trace point at 1e300",
       Reader::Qea,
       {{"b.qea",
         "#\tVersion\t:\t20180803\nSTACKUP\teMXE\t1\nLAYER\t1\t\"TOP\"\t\"\"\t0.035\teConductor\tF\nEND\tSTACKUP\n"
         "LAYOUT\teMil\t0\t0\t100\t100\t0\t0\t0\t0\t1\tT\nNET\t\"N1\"\t1\t1\t1\t0\t0\nTRACE\t1\t8.0\t2\n"
         "POINT\t0\t0\nPOINT\t1e300\t-5\nEND\tTRACE\nEND\tNET\nEND\tLAYOUT\n"}},
       true,
       moved},
      {"Zuken, a wire corner at 1e308",
       Reader::Zuken,
       {{"b.pcf",
         "(pcf (header (unit MM)) (technologyContainer (nonConductiveLayer) (conductiveLayer\n"
         " (layer (layerNumber 1 (type POSI)))) (footprintLayer))\n"
         " (boardLayout (layer (conductive 1) (wire (net A) (geometry (line (vertex (pt 0 0 (width 0.2))\n"
         "  (pt 1e308 5 (width 0.2))))))))\n (components) (nets))\n"},
        {"b.ftf", "(ftf (header (unit MM)) (pads) (padstacks) (footprints))\n"},
        {"b.prf", "(prf)\n"}},
       true,
       moved},
      {"BoardStation, a component at 1e30 TN and an outline corner 1e30 mm out",
       Reader::BoardStation,
       {{"m/", ""},
        {"m/pcb/Nets.Pcb_Nets.attr", MbsAttr("Nets")},
        {"m/pcb/Nets.Nets_1", "NET 'a' U1-1\n"},
        {"m/pcb/traces.Pcb_traces.attr", MbsAttr("traces")},
        {"m/pcb/traces.traces_1", "UNITS TN\n"},
        {"m/pcb/comps.Pcb_comps.attr", MbsAttr("comps")},
        {"m/pcb/comps.comps_1", "UNITS TN\nU1 'P' 'S' 'G' 1e30 0 1 0\n"},
        {"m/pcb/tech.Pcb_tech.attr", MbsAttr("tech")},
        {"m/pcb/tech.tech_1", "$$define_physical_layer(1, \"SIGNAL_1\", \"PAD_1\", \"top side\");\n"},
        {"m/pcb/geoms_ascii",
         "$$create_board(\"b\");\n$$page(0.0, 0.0, 0.0, @mm, 1.0, 1.0, 0);\n"
         "$$path(\"BOARD_OUTLINE\", 0.1, , [0, 0, 0, 1e30]);\n"}},
       true,
       moved},
      {"ODB++, a line feature 5 km long",
       Reader::Odb,
       {{"j/", ""},
        {"j/misc/info", "UNITS=MM\nODB_VERSION_MAJOR=8\n"},
        {"j/matrix/matrix", "STEP {\nCOL=1\nNAME=pcb\n}\nLAYER {\nROW=1\nCONTEXT=BOARD\nTYPE=SIGNAL\nNAME=top\n}\n"},
        {"j/steps/pcb/profile", ""},
        {"j/steps/pcb/layers/top/features", "UNITS=MM\n$0 r100\n#\nL 0 0 5000000 0 0 P 0\n"}},
       true,
       moved},
      {"GDSII, a boundary 2,000 km out", Reader::Gds, {{"b.gds", GdsBeyondRange()}}, true, moved},
      {"Gerber, a draw 5 km out",
       Reader::Gerber,
       {{"b.gbr", "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX0Y0D02*\nX50000000000Y0D01*\nX10000Y0D01*\nM02*\n"}},
       false,
       absent},
      {"Excellon, a hit 5 km out",
       Reader::Gerber,
       {{"b.drl", "M48\nMETRIC\nT1C0.5\n%\nT1\nX5000000.0Y0.0\nX1.0Y1.0\nM30\n"}},
       false,
       absent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    for (const auto& [name, bytes] : c.files)
      if (name.back() != '/') folder.Write(name, bytes);
    std::string open = folder.Path(c.files.front().first);
    if (open.back() == '/') open.pop_back();
    qeTest::MsgCapture said;
    qeManagedBoard document;
    const bool read = Read(c.reader, open, document);
    std::string all;
    for (const qeTest::Report& r : said.reports()) all += r.message + "\n";
    ASSERT_TRUE(read) << all;
    EXPECT_EQ(said.Count(c.said), 1) << all;
    // The board's box is finite and within the range; a number kept at the
    // edge takes the box there, one read as absent leaves it small.
    const double edge = qePhysicalRange(document.board.GetUnit());
    const qeRect box = document.board.GetBoundBox();
    double farthest = 0;
    for (double v : {box.x1, box.y1, box.x2, box.y2}) {
      ASSERT_TRUE(std::isfinite(v));
      farthest = std::max(farthest, std::fabs(v));
    }
    EXPECT_LE(farthest, edge * 1.001);
    if (c.keptAtEdge)
      EXPECT_GE(farthest, edge * 0.999);
    else
      EXPECT_LT(farthest, edge / 1000);
  }
}
