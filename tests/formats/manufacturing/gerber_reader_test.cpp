// The RS-274X interpreter and the reader's driver: format, units, modes,
// regions, arcs, polarity and the layer ids of an import.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/manufacturing/qeGbrText.h"
#include "geometry/qeUnits.h"
#include "gerber_support.h"
#include "model/qeGbrApertureShape.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbLayer.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::GerberBoard;
using qeTest::GerberRun;
using qeTest::Vertices;

TEST(GerberReader, FormatUnitsAndModes) {
  struct Case {
    const char* name;
    int32_t boardUnit;
    const char* text;
    double x, y;
    int32_t unitAfter;
  };
  const Case cases[] = {
      {"FSLA 2.4", QE_UNIT_MIL, "%FSLAX24Y24*%\nX10000Y20000D03*\nM02*", 1.0, 2.0, QE_UNIT_MIL},
      {"FSDA 3.6", QE_UNIT_MIL, "%FSDAX36Y36*%\nX1000000Y2000000D03*\nM02*", 1.0, 2.0, QE_UNIT_MIL},
      {"no format statement", QE_UNIT_MIL, "X100Y200D03*\nM02*", 100, 200, QE_UNIT_MIL},
      {"MOMM on an inch board", QE_UNIT_INCH, "%MOMM*%\nX254Y508D03*\nM02*", 10, 20, QE_UNIT_INCH},
      {"MOMM on a mil board", QE_UNIT_MIL, "%MOMM*%\nX254Y508D03*\nM02*", 254, 508, QE_UNIT_MM},
      {"G70 on a millimetre board", QE_UNIT_MM, "G70*\nX1Y2D03*\nM02*", 25.4, 50.8, QE_UNIT_MM},
      {"unit after format in one command is ignored", QE_UNIT_INCH, "%FSLAX24Y24*MOMM*%\nX10000Y0D03*\nM02*", 1, 0, QE_UNIT_INCH},
      {"CRLF line ends", QE_UNIT_MIL, "%FSLAX24Y24*%\r\nX10000Y20000D03*\r\nM02*\r\n", 1.0, 2.0, QE_UNIT_MIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GerberBoard b;
    b.board.SetUnit(c.boardUnit);
    {
      GerberRun run(b);
      run.Gerber(c.text);
    }
    const auto flashes = b.Flashes();
    ASSERT_EQ(flashes.size(), 1u);
    const auto v = Vertices(flashes[0]->GetOutline());
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(v[0].x, c.x, 1e-9);
    EXPECT_NEAR(v[0].y, c.y, 1e-9);
    EXPECT_EQ(b.board.GetUnit(), c.unitAfter);
  }
}

TEST(GerberReader, DrawsFlashesAndApertureSelection) {
  GerberBoard b;
  {
    GerberRun run(b);
    run.Gerber(
        "%ADD10C,0.5*%\n%ADD11R,0.2X0.4*%\n"
        "X10Y20D02*\nG91*\nX100Y50D01*\n"   // incremental draw from (10, 20)
        "G90*\nG54D11*\nX0Y0D03*\n"          // G54 selects D11
        "D10*\nX1Y1D03*\n"                   // a bare D10 selects D10 too
        "G54D11*\nX5Y5D03*\nX6Y6*\n"        // after a flash the mode is draw
        "G04 Any text with X and D*\n"
        "M00*\nX9Y9D03*\nM02*");
  }
  const auto draws = b.Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_DOUBLE_EQ(draws[0]->start.x, 10);
  EXPECT_DOUBLE_EQ(draws[0]->start.y, 20);
  EXPECT_DOUBLE_EQ(draws[0]->end.x, 110);
  EXPECT_DOUBLE_EQ(draws[0]->end.y, 70);
  EXPECT_DOUBLE_EQ(draws[1]->start.x, 5);
  EXPECT_DOUBLE_EQ(draws[1]->end.x, 6);
  const auto flashes = b.Flashes();
  ASSERT_EQ(flashes.size(), 3u);  // nothing after M00
  const int32_t want[] = {11, 10, 11};
  for (size_t i = 0; i < flashes.size(); ++i) {
    EXPECT_EQ(flashes[i]->GetApertureNumber(), want[i]);
    ASSERT_NE(flashes[i]->GetAperture(), nullptr);
    EXPECT_EQ(flashes[i]->GetAperture()->kind,
              want[i] == 11 ? qeGbrAperture::KIND_RECTANGLE : qeGbrAperture::KIND_CIRCLE);
  }
  EXPECT_DOUBLE_EQ(draws[1]->width, 0.2);  // drawn with D11
}

// The flashes of one circle, rectangle or obround aperture hold one copy of
// it, which outlives any of them; a macro flash keeps its own copy, its
// shapes moved to where it stands. Each flash's box and hit test are its own.
TEST(GerberReader, FlashesShareCopiesOfSimpleApertures) {
  GerberBoard b;
  {
    GerberRun run(b);
    run.Gerber(
        "%FSLAX24Y24*%\n%MOIN*%\n%AMBOX*21,1,$1,$2,0,0,0*%\n"
        "%ADD10R,0.06X0.04*%\n%ADD11C,0.1*%\n%ADD12BOX,0.05X0.02*%\n%ADD13O,0.08X0.04*%\n"
        "D10*X0Y0D03*X10000Y0D03*D11*X0Y10000D03*X10000Y10000D03*\n"
        "D12*X0Y20000D03*X10000Y20000D03*D13*X0Y30000D03*X10000Y30000D03*M02*");
  }
  const auto flashes = b.Flashes();
  ASSERT_EQ(flashes.size(), 8u);
  for (size_t i = 0; i < flashes.size(); ++i) ASSERT_NE(flashes[i]->GetAperture(), nullptr) << i;
  const qeGbrAperture* board10 = b.layers.FindAperture(1, 10);
  EXPECT_EQ(flashes[0]->GetAperture(), flashes[1]->GetAperture());
  EXPECT_NE(flashes[0]->GetAperture(), board10);
  EXPECT_EQ(flashes[2]->GetAperture(), flashes[3]->GetAperture());
  EXPECT_NE(flashes[0]->GetAperture(), flashes[2]->GetAperture());
  EXPECT_EQ(flashes[6]->GetAperture(), flashes[7]->GetAperture());
  EXPECT_NE(flashes[4]->GetAperture(), flashes[5]->GetAperture());
  for (int k : {4, 5}) {
    const qeGbrApertureShape* shape = flashes[k]->GetAperture()->shapes.GetAt(0);
    ASSERT_NE(shape, nullptr);
    const qeRect box = shape->GetOutline()->GetBounds();
    EXPECT_NEAR((box.GetMinX() + box.GetMaxX()) / 2, k == 4 ? 0 : 1, 1e-9);
  }
  // Boxes: the position grown by half the sizes.
  const struct {
    size_t flash;
    double x, y, hx, hy;
  } boxes[] = {{0, 0, 0, 0.03, 0.02}, {1, 1, 0, 0.03, 0.02}, {3, 1, 1, 0.05, 0.05}, {7, 1, 3, 0.04, 0.02}};
  for (const auto& c : boxes) {
    SCOPED_TRACE(c.flash);
    const qeRect& box = flashes[c.flash]->GetBoundBox();
    EXPECT_NEAR(box.GetMinX(), c.x - c.hx, 1e-9);
    EXPECT_NEAR(box.GetMaxX(), c.x + c.hx, 1e-9);
    EXPECT_NEAR(box.GetMinY(), c.y - c.hy, 1e-9);
    EXPECT_NEAR(box.GetMaxY(), c.y + c.hy, 1e-9);
  }
  EXPECT_TRUE(flashes[1]->HitTestPoint(qePoint(1.02, 0.01), 1));
  EXPECT_FALSE(flashes[1]->HitTestPoint(qePoint(0.02, 0.01), 1));
  // A clone takes a copy of its own; the flashes that share one keep it
  // whichever of them goes first.
  std::unique_ptr<qeGbrShape> clone(flashes[0]->Clone());
  EXPECT_NE(clone->GetAperture(), flashes[0]->GetAperture());
  EXPECT_DOUBLE_EQ(clone->GetAperture()->sizeY, 0.04);
  for (size_t k : {size_t{0}, size_t{2}, size_t{6}}) ASSERT_TRUE(b.board.RemoveChild(flashes[k]));
  EXPECT_DOUBLE_EQ(flashes[1]->GetAperture()->sizeY, 0.04);
  EXPECT_DOUBLE_EQ(flashes[3]->GetAperture()->sizeX, 0.1);
  EXPECT_DOUBLE_EQ(flashes[7]->GetAperture()->sizeX, 0.08);
  flashes[1]->Reset();
  EXPECT_EQ(flashes[1]->GetAperture(), nullptr);
  EXPECT_DOUBLE_EQ(clone->GetAperture()->sizeX, 0.06);
}

TEST(GerberReader, RegionsAndArcs) {
  GerberBoard b;
  {
    GerberRun run(b);
    run.Gerber(
        "G36*\nX0Y0D02*\nX10Y0D01*\nX10Y10D01*\nX0Y0D01*\nG37*\n"
        "G75*\nG03*\nX10Y0D02*\nX0Y10I-10J0D01*\n"
        "G74*\nG02*\nX20Y0D02*\nX30Y10I10J0D01*\nM02*");
  }
  const auto polygons = b.Polygons();
  ASSERT_EQ(polygons.size(), 3u);
  const auto region = Vertices(polygons[0]->GetOutline());
  EXPECT_EQ(polygons[0]->filled, 1);
  ASSERT_EQ(region.size(), 4u);
  EXPECT_DOUBLE_EQ(region[2].x, 10);
  EXPECT_DOUBLE_EQ(region[2].y, 10);

  // Multi quadrant: the centre is start + (I, J).
  const auto arc = Vertices(polygons[1]->GetOutline());
  EXPECT_EQ(polygons[1]->filled, 0);
  ASSERT_EQ(arc.size(), 3u);
  EXPECT_DOUBLE_EQ(arc[0].x, 10);
  EXPECT_DOUBLE_EQ(arc[1].x, 0);
  EXPECT_DOUBLE_EQ(arc[1].y, 0);
  EXPECT_DOUBLE_EQ(arc[1].r, 10);
  EXPECT_DOUBLE_EQ(arc[2].y, 10);

  // Single quadrant, clockwise: the centre right of the chord, radius |IJ|.
  const auto cw = Vertices(polygons[2]->GetOutline());
  ASSERT_EQ(cw.size(), 3u);
  EXPECT_NEAR(cw[1].x, 30, 1e-9);
  EXPECT_NEAR(cw[1].y, 0, 1e-9);
  EXPECT_DOUBLE_EQ(cw[1].r, -10);
}

TEST(GerberReader, PolarityKeywordsMustOpenTheBlock) {
  struct Case {
    const char* name;
    const char* command;
    int32_t polarity;
    double factor;
  };
  const Case cases[] = {
      {"LPC", "%LPC*%", 8, 1},
      {"net attribute naming LPC", "%TO.N,LPC_CLK*%", 7, 1},
      {"net attribute naming MOMM", "%TO.N,X_MOMM*%", 7, 1},
      {"MOMM", "%MOMM*%", 7, 1 / 25.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GerberBoard b;
    b.board.SetUnit(QE_UNIT_INCH);
    GerberRun run(b);
    run.Gerber(std::string(c.command) + "\nM02*", 1, true);
    EXPECT_EQ(run.Reader().GetPolarity(), c.polarity);
    EXPECT_DOUBLE_EQ(run.Reader().GetUnitFactor(), c.factor);
    run.Reader().EndText();
  }
}

TEST(GerberReader, ClearRegionsLeaveTheBoard) {
  GerberBoard b;
  {
    GerberRun run(b);
    run.Gerber("%LPC*%\nG36*\nX0Y0D02*\nX10Y0D01*\nX10Y10D01*\nG37*\n%ADD10C,1*%\nG54D10*\nX1Y1D03*\nM02*");
  }
  EXPECT_TRUE(b.Polygons().empty());
  EXPECT_TRUE(b.Flashes().empty());  // a clear flash over nothing leaves nothing
}

// Clear regions go with their file once they have cut their voids: none of
// them keeps a slot in the pool the board's regions come from (thousands of
// them would hold blocks of it for the rest of the run), in a positive
// image or a negative one, and the dark regions are cut as before.
TEST(GerberReader, ClearRegionsTakeNoRoomBesideTheDarkOnes) {
  const char* dark = "G36*\nX0Y0D02*\nX10000Y0D01*\nX10000Y10000D01*\nX0Y10000D01*\nX0Y0D01*\nG37*\n";
  std::string clear = "%LPC*%\n";
  constexpr int32_t kClear = 3000;
  for (int32_t i = 0; i < kClear; ++i) {
    const std::string x = std::to_string(100 + (i % 60) * 150), y = std::to_string(100 + (i / 60) * 150);
    const std::string x2 = std::to_string(150 + (i % 60) * 150), y2 = std::to_string(150 + (i / 60) * 150);
    clear += "G36*\nX" + x + "Y" + y + "D02*\nX" + x2 + "Y" + y + "D01*\nX" + x2 + "Y" + y2 + "D01*\nX" + x + "Y" +
             y + "D01*\nG37*\n";
  }
  clear += "%LPD*%\n";
  struct Case {
    const char* name;
    std::string text;
    size_t regions;  // on the board
    int32_t voids;   // of the first
  };
  const Case cases[] = {
      {"thousands of clear regions in a dark one", std::string(dark) + clear + "M02*", 1, kClear},
      {"a negative image: every region clears", std::string("%IPNEG*%\n") + dark + "M02*", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t live = qeGbrPolygon::GetPool().GetLive();
    const size_t blocks = qeGbrPolygon::GetPool().GetBlockCount();
    GerberBoard b;
    {
      GerberRun run(b);
      run.Gerber(c.text);
    }
    const auto regions = b.Polygons();
    ASSERT_EQ(regions.size(), c.regions);
    EXPECT_EQ(regions[0]->GetVoids().GetCount(), c.voids);
    EXPECT_EQ(qeGbrPolygon::GetPool().GetLive() - live, c.regions);
    EXPECT_LE(qeGbrPolygon::GetPool().GetBlockCount(), blocks + 1);
  }
}

TEST(GerberReader, WarningsOncePerFile) {
  qeTest::MsgCapture capture;
  GerberBoard b;
  {
    GerberRun run(b);
    run.Gerber("%XXFOO*%\n%XXBAR*%\n%FSTAX24Y24*%\n%IPPOS*%\n%TF.Part,Single*%\nX1Y1D03*\nM02*");
  }
  int unknown = 0;
  for (const auto& r : capture.reports())
    if (r.message.find("extended command XX") != std::string::npos) ++unknown;
  EXPECT_EQ(unknown, 1);
  EXPECT_FALSE(capture.Contains("omits trailing zeros"));  // read, not warned about
  EXPECT_FALSE(capture.Contains("command IP"));
  EXPECT_FALSE(capture.Contains("command TF"));
}

namespace {

// Files in a folder of their own: tests run side by side in separate
// processes and write files of the same names (the names become layer
// names, so they cannot differ).
struct TempFiles {
  std::string folder;
  std::vector<std::string> paths;
  TempFiles() {
    std::string pattern = ::testing::TempDir() + "gb1_XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) folder = pattern + "/";
  }
  std::string Add(const std::string& name, const std::string& text) {
    const std::string path = folder + "gb1_" + name;
    std::ofstream(path, std::ios::binary) << text;
    paths.push_back(path);
    return path;
  }
  ~TempFiles() {
    for (const auto& p : paths) std::remove(p.c_str());
    if (!folder.empty()) ::rmdir(folder.c_str());
  }
};

const char* kGerber = "%FSLAX24Y24*%\n%ADD10C,0.1*%\nG54D10*\nX0Y0D03*\nM02*\n";
const char* kDrill = "M48\nINCH\nT1C0.02\n%\nT1\nX1.0Y1.0\nM30\n";

}  // namespace

TEST(GerberReader, LayerIdsByFileOrder) {
  struct Case {
    const char* name;
    std::vector<char> kinds;  // g Gerber, d drill, e empty, x no marker
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {"one Gerber file", {'g'}, {1}},
      {"three Gerber files: the last is the bottom", {'g', 'g', 'g'}, {1, 2, 4094}},
      {"drill files are read after Gerber files", {'d', 'g', 'g'}, {1, 2, 4094}},
      {"a lone drill file", {'d'}, {1}},
      {"skipped files take no id", {'g', 'e', 'x', 'g'}, {1, 4094}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFiles files;
    qeContainerVector<qeString> paths;
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      const std::string name = "f" + std::to_string(i) + (c.kinds[i] == 'd' ? ".drl" : ".gbr");
      const char* text = c.kinds[i] == 'g' ? kGerber
                         : c.kinds[i] == 'd' ? kDrill
                         : c.kinds[i] == 'e' ? ""
                                             : "G04 nothing*\n";
      paths.Add(qeString(files.Add(name, text).c_str()));
    }
    qeTest::MsgCapture capture;
    GerberBoard b;
    {
      qePcbParserGBR reader(qeFile(""), &paths, nullptr);
      reader.Parse(&b.board);
    }
    std::vector<int32_t> ids;
    for (auto it = b.layers.GetLayerIterator(); it.GetNode() != nullptr; it++)
      ids.push_back(static_cast<int32_t>(it.GetNode()->key));
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(b.board.GetDesignKind(), QE_KIND_GERBER);
    const int skipped = static_cast<int>(c.kinds.size() - c.ids.size());
    int reported = 0;
    for (const auto& r : capture.reports())
      if (r.message.find("is not imported") != std::string::npos) ++reported;
    EXPECT_EQ(reported, skipped);
  }
}

// The post-read steps after an import: on a board of Gerber objects alone
// they run without walking the children, yet leave what the full steps
// leave; a board that held other objects before gets the full steps.
TEST(GerberReader, PostReadStepsAfterAnImport) {
  for (const bool withLabel : {false, true}) {
    SCOPED_TRACE(withLabel ? "a label on the board before" : "an empty board");
    TempFiles files;
    qeContainerVector<qeString> paths;
    paths.Add(qeString(files.Add("top.gtl", kGerber).c_str()));
    paths.Add(qeString(files.Add("holes.drl", kDrill).c_str()));
    GerberBoard b;
    qePcbLabel* label = nullptr;
    if (withLabel) {
      label = new qePcbLabel();
      label->SetLayer(1);
      label->angle = -90;
      ASSERT_TRUE(b.board.AddChild(label));
    }
    qeTest::MsgCapture capture;
    {
      qePcbParserGBR reader(qeFile(""), &paths, nullptr);
      reader.Parse(&b.board);
    }
    for (const char* step : {"Validate Minus Angle", "UpdatePowerNetNames", "Create Trace", "Create Guide",
                             "Link CadNet", "Update CQCadPcb", "Add Using Attributes"})
      EXPECT_EQ(capture.Count(step), 2) << step;
    if (label != nullptr) {
      EXPECT_DOUBLE_EQ(label->angle, 270);
    }
    EXPECT_EQ(b.board.GetConnectionManager().GetLayerCount(), b.board.GetConductorLayerCount());
    EXPECT_EQ(b.board.GetConnectionManager().GetPositionCount(), 0);
    // The quadtree holds every child.
    qeContainerVector<qeCadPcb*> found;
    int32_t count = 0;
    b.board.GetQuadTree().Query(b.board.GetBoundBox(), &found, count, 3);
    EXPECT_EQ(count, b.board.GetChildren().GetCount());
    EXPECT_GT(count, 1);
  }
}

// Grouping the draws that share end points is the last step of an import
// unless the reader is told the board is never picked; either way the
// objects and their boxes are the same.
TEST(GerberReader, GroupingCanBeLeftOut) {
  const char* text =
      "%FSLAX24Y24*%\n%ADD10C,0.01*%\nG54D10*\nX0Y0D02*\nX10000Y0D01*\nX10000Y10000D01*\n"
      "X30000Y0D02*\nX40000Y0D01*\nM02*\n";
  for (const bool group : {true, false}) {
    SCOPED_TRACE(group ? "grouped" : "not grouped");
    TempFiles files;
    qeContainerVector<qeString> paths;
    paths.Add(qeString(files.Add("top.gtl", text).c_str()));
    GerberBoard b;
    {
      qePcbParserGBR reader(qeFile(""), &paths, nullptr);
      if (!group) reader.SetGroupObjects(false);
      reader.Parse(&b.board);
    }
    const auto& children = b.board.GetChildren();
    ASSERT_EQ(children.GetCount(), 3);
    EXPECT_EQ(b.board.GetGerberGroups().GetCount(), group ? 2 : 0);
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      ASSERT_EQ(children.GetAt(i)->GetTypeCode(), QE_TYPE_GBRLINE);
      const auto* line = static_cast<const qeGbrLine*>(children.GetAt(i));
      EXPECT_EQ(line->GetGroup() != nullptr, group) << i;
    }
    if (group) {
      EXPECT_EQ(static_cast<const qeGbrLine*>(children.GetAt(0))->GetGroup(),
                static_cast<const qeGbrLine*>(children.GetAt(1))->GetGroup());
      EXPECT_NE(static_cast<const qeGbrLine*>(children.GetAt(0))->GetGroup(),
                static_cast<const qeGbrLine*>(children.GetAt(2))->GetGroup());
    }
    const qeRect box = b.board.GetBoundBox();
    EXPECT_NEAR(box.x1, -0.005, 1e-9);
    EXPECT_NEAR(box.x2, 4.005, 1e-9);
    EXPECT_NEAR(box.y2, 1.005, 1e-9);
  }
}

TEST(GerberReader, LayerNameFileNameAndDrillMark) {
  TempFiles files;
  qeContainerVector<qeString> paths;
  paths.Add(qeString(files.Add("top.gtl", kGerber).c_str()));
  paths.Add(qeString(files.Add("holes.drl", kDrill).c_str()));
  GerberBoard b;
  {
    qePcbParserGBR reader(qeFile(""), &paths, nullptr);
    reader.Parse(&b.board);
  }
  ASSERT_NE(b.layers.FindLayer(1), nullptr);
  EXPECT_EQ(std::string(b.layers.FindLayer(1)->GetName()), "gb1_top");
  ASSERT_NE(b.layers.GetLayerTexts(), nullptr);
  EXPECT_EQ(std::string(b.layers.GetLayerTexts()->Lookup(4094)), "gb1_holes.drl");
  EXPECT_TRUE(b.board.GetDrillLayers().Lookup(4094));
  EXPECT_EQ(b.Flashes(4094).size(), 1u);
  ASSERT_NE(b.layers.GetApertureMacros(1), nullptr);
  EXPECT_EQ(std::string(b.layers.GetApertureMacros(1)->GetHead()->value->name), "DEFAULT");
}

TEST(GerberReader, ClassificationFindsMarkersAcrossBlocks) {
  struct Case {
    const char* name;
    size_t filler;  // bytes before the marker; blocks are 1 MiB
    const char* marker;
    int32_t kind;
  };
  const size_t block = size_t{1} << 20;
  const Case cases[] = {
      {"M02* split across blocks", block - 2, "M02*\n", 1},
      {"M48 CR LF split across blocks", block - 3, "M48\r\nT1C0.1\n", 2},
      {"M48 without a line break", block - 3, "M48", 0},
      {"no marker", block + 10, "G04*\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFiles files;
    const std::string path = files.Add("big.txt", std::string(c.filler, ' ') + c.marker);
    qePcbParserGBR reader(qeFile(""), nullptr, nullptr);
    EXPECT_EQ(reader.XClassifyFile(qeString(path.c_str())), c.kind);
  }
}

// Coordinate digits read as a whole number: the same double, to the bit, as
// the general parse gives, on both sides of the 15 digits that are summed
// as an integer, with signs, leading zeros and text after the digits.
TEST(GerberReader, WholeNumbersMatchTheGeneralParse) {
  const char* cases[] = {"0", "-0", "+7", "0000123", "386200", "-806150D01", "999999999999999",
                         "-999999999999999", "1000000000000000", "9007199254740993", "12345678901234567890123",
                         "000000000000000000042"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::string_view digits(text);
    const bool negative = digits[0] == '-';
    if (digits[0] == '-' || digits[0] == '+') digits.remove_prefix(1);
    size_t n = 0;
    while (n < digits.size() && digits[n] >= '0' && digits[n] <= '9') ++n;
    double expected = 0;
    std::from_chars(digits.data(), digits.data() + n, expected);
    if (negative) expected = -expected;
    bool overflow = false;
    const double read = qeGbrLeadingWhole(text, &overflow);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << read << " " << expected;
  }
}
