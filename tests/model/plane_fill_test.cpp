/*
 * Checks how plane shapes and net fills on a board become the fills handed to an export. The Board
 * fixture builds shapes and fills in memory, passes them to qeCollectExportFills and keeps the
 * result in out, where the tests expect the fills made from planes ahead of the fills passed on as
 * they are. Objects have to be added before Collect runs. The last two tests go through
 * qeLibBoard, which supplies its own children, layers and unit, and check the grid size by itself.
 */
#include "model/qePlaneFill.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeNetFill.h"
#include "model/qePcbLayer.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {
namespace {

// A closed outline through the points.
qePolygon* Outline(std::initializer_list<std::pair<double, double>> pts) {
  auto* p = new qePolygon();
  for (auto [x, y] : pts) p->AddPointXY(x, y, true);
  p->Close();
  return p;
}
qePolygon* Box(double x1, double y1, double x2, double y2) {
  return Outline({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

qeNetShape* Piece(qePolygon* outline) {
  auto* s = new qeNetShape();
  s->SetOutline(outline);
  s->XUpdateBoundBox();
  return s;
}

// The board's children, owned here.
struct Board {
  // owned and children hold the same pointers: owned frees them, children is the plain list the
  // collector reads.
  std::vector<std::unique_ptr<qeCadPcb>> owned;
  qeContainerVector<qeCadPcb*> children;
  qeContainerVector<qeNetFill*> out;
  // The collected fills are freed here and the board's own through owned, so a collector that
  // returned one of the board's fills would cause a double delete.
  ~Board() {
    for (int32_t i = 0; i < out.GetCount(); ++i) delete out.GetAt(i);
  }
  // Callers pass 0x60004000 plus a layer number; 0x60004000 + 2 is expected to come out as a fill
  // on layer 2.
  void Plane(int32_t layer, qePolygon* outline) {
    auto* s = new qePcbShape();
    s->SetLayer(layer);
    s->SetOutline(outline);
    s->filled = 1;
    s->XUpdateBoundBox();
    Add(s);
  }
  // The outline is the same wide box for each fill, so the tests differ only in where the pieces
  // lie.
  qeNetFill* Fill(const char* net, int32_t layer, std::initializer_list<qePolygon*> pieces) {
    auto* f = new qeNetFill();
    f->SetNetName(net);
    f->SetLayer(layer);
    f->SetOutline(Box(-1000, -1000, 1000, 1000));
    for (qePolygon* p : pieces) f->AddShape(Piece(p));
    Add(f);
    return f;
  }
  void Add(qeCadPcb* c) {
    owned.emplace_back(c);
    children.Add(c);
  }
  void Collect() { qeCollectExportFills(children, 4, QE_UNIT_MM, out); }
};

TEST(PlaneFill, GroundPlaneTakesTheNetAndPiecesInside) {
  Board b;
  b.Plane(0x60004000 + 2, Box(0, 0, 100, 100));
  qeNetFill* gnd = b.Fill("GND", 2, {Box(10, 10, 20, 20), Box(50, 50, 60, 70)});
  b.Fill("SIG", 2, {Box(200, 200, 210, 210)});
  // This piece and the next lie within the plane's box, but their layers 0 and 4 keep them out of
  // both the plane and the export. That leaves three results: the plane, SIG and BOT.
  b.Fill("OFF", 0, {Box(30, 30, 40, 40)});
  b.Fill("HIGH", 4, {Box(30, 30, 40, 40)});  // at the conductor-layer count
  b.Fill("BOT", 4094, {Box(300, 300, 310, 310), Box(320, 300, 330, 310)});
  b.Collect();
  ASSERT_EQ(b.out.GetCount(), 3);
  qeNetFill* plane = b.out.GetAt(0);
  EXPECT_EQ(plane->GetLayer(), 2);
  EXPECT_EQ(std::string(plane->GetNetName().GetText()), "GND");
  ASSERT_EQ(plane->GetShapes().GetCount(), 2);
  EXPECT_EQ(plane->GetShapes().GetAt(0)->GetOwner(), plane);
  // The plane holds copies, so the board's fill keeps its own pieces.
  EXPECT_NE(plane->GetShapes().GetAt(0), gnd->GetShapes().GetAt(0));
  EXPECT_EQ(std::string(b.out.GetAt(1)->GetNetName().GetText()), "SIG");
  EXPECT_EQ(b.out.GetAt(1)->GetMode(), 1);
  EXPECT_EQ(std::string(b.out.GetAt(2)->GetNetName().GetText()), "BOT");
  EXPECT_EQ(b.out.GetAt(2)->GetMode(), 1);
  // The board's pieces carry no mark afterwards.
  for (int32_t k = 0; k < gnd->GetShapes().GetCount(); ++k)
    EXPECT_EQ(gnd->GetShapes().GetAt(k)->GetFlags() & QE_FLAG_PIECE_TAKEN, 0u);
}

// Each net has one piece inside the plane, so the piece count cannot decide. VCC's outline has
// seven points against four for GND, and VCC takes the plane.
TEST(PlaneFill, MixedNetsGoToTheMajorityByOutlineVertices) {
  Board b;
  b.Plane(0x60004000 + 1, Box(0, 0, 100, 100));
  b.Fill("GND", 1, {Box(10, 10, 20, 20)});
  b.Fill("VCC", 1, {Outline({{50, 50}, {60, 50}, {65, 55}, {60, 60}, {55, 62}, {50, 60}, {48, 55}})});
  b.Collect();
  ASSERT_EQ(b.out.GetCount(), 2);
  EXPECT_EQ(std::string(b.out.GetAt(0)->GetNetName().GetText()), "VCC");
  EXPECT_EQ(b.out.GetAt(0)->GetShapes().GetCount(), 1);
  // GND's piece was not taken, so its fill is exported as it is.
  EXPECT_EQ(std::string(b.out.GetAt(1)->GetNetName().GetText()), "GND");
}

TEST(PlaneFill, PlaneWithoutCopperIsDropped) {
  Board b;
  b.Plane(0x60004000 + 2, Box(0, 0, 100, 100));
  b.Plane(0x60004000 + 2, Box(0, 0, 0.001, 0.001));  // narrower than a cell
  b.Fill("GND", 2, {Box(500, 500, 510, 510)});
  b.Collect();
  ASSERT_EQ(b.out.GetCount(), 1);
  EXPECT_EQ(std::string(b.out.GetAt(0)->GetNetName().GetText()), "GND");

  // A lone plane narrower than one cell still gets a grid.
  Board thin;
  // The plane is 0.004 mm wide, which is 0.4 of a cell at 100 cells per mm, so the side has to be
  // raised to 1. With no fill on the board, nothing is exported.
  thin.Plane(0x60004000 + 3, Box(5, 5, 5.004, 5.004));
  thin.Collect();
  EXPECT_EQ(thin.out.GetCount(), 0);
}

TEST(PlaneFill, BoardCollectsFromItsChildrenLayersAndUnit) {
  // Declared before the board so that it outlives the board that is given its address.
  qeMgrLayer layers;
  for (int32_t id : {1, 2, 3, 4094}) {
    auto* layer = new qePcbLayer();
    layer->SetLayer(id);
    layers.AddLayer(layer);
  }
  qeLibBoard board;
  board.SetLayerManager(&layers);
  board.SetUnit(QE_UNIT_MIL);
  auto* plane = new qePcbShape();
  plane->SetLayer(0x60004000 + 2);
  plane->SetOutline(Box(0, 0, 1000, 1000));
  plane->filled = 1;
  board.AddChild(plane);
  auto addFill = [&](const char* net, int32_t layer, qePolygon* piece) {
    auto* f = new qeNetFill();
    f->SetNetName(net);
    f->SetLayer(layer);
    f->SetOutline(Box(-5000, -5000, 5000, 5000));
    f->AddShape(Piece(piece));
    board.AddChild(f);
  };
  addFill("GND", 2, Box(100, 100, 200, 200));
  addFill("SIG", 3, Box(2000, 2000, 2100, 2100));  // layer 3 exists only through the board's layers

  qeContainerVector<qeNetFill*> out;
  board.CollectExportFills(out);
  // Ownership is taken before the first ASSERT, which returns on failure and would otherwise leak
  // the fills.
  std::vector<std::unique_ptr<qeNetFill>> owned;
  for (int32_t i = 0; i < out.GetCount(); ++i) owned.emplace_back(out.GetAt(i));
  ASSERT_EQ(out.GetCount(), 2);
  EXPECT_EQ(std::string(out.GetAt(0)->GetNetName().GetText()), "GND");
  EXPECT_EQ(out.GetAt(0)->GetLayer(), 2);
  EXPECT_EQ(out.GetAt(0)->GetShapes().GetCount(), 1);
  EXPECT_EQ(std::string(out.GetAt(1)->GetNetName().GetText()), "SIG");
  EXPECT_EQ(board.GetChildren().GetCount(), 3);  // the board keeps its own objects
}

// The side is 100 cells per mm, held between 1 and 4096. For example, 100 mil is 2.54 mm and gives
// 254, 100 mm would give 10000 and is cut to 4096, and a width of -1 counts by its size.
TEST(PlaneFill, RasterSideIsBoundedAndNeverZero) {
  const struct {
    double width;
    int32_t unit, side;
  } cases[] = {{0, QE_UNIT_MM, 1},      {0.005, QE_UNIT_MM, 1}, {1, QE_UNIT_MM, 100},
               {40.96, QE_UNIT_MM, 4096}, {100, QE_UNIT_MM, 4096}, {1e9, QE_UNIT_MM, 4096},
               {100, QE_UNIT_MIL, 254},  {-1, QE_UNIT_MM, 100}};
  for (const auto& c : cases) EXPECT_EQ(qePlaneRasterSide(c.width, c.unit), c.side) << c.width;
}

}  // namespace
}  // namespace qeLibrary
