// GDSII structures: the 10-pixel cull of structures and objects (which
// mark their centre pixel instead), what the walk skips, and hostile hierarchies (a structure referencing itself, a
// cycle of two, a 30000 x 30000 array mostly off the bitmap) that end and
// draw the rest.
#include <gtest/gtest.h>

#include <string>

#include "board_scene.h"
#include "model/qeNetFill.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kGds = 0x70000;
constexpr int32_t kSize = 200;

struct GdsScene : qeTest::BoardScene {
  GdsScene() : qeTest::BoardScene({1, 4094}, 2, kSize, kSize) {
    board.SetDesignKind(kGds);
    board.SetBoundBox(qeRect(0, 0, 1, 1));
  }
  // A structure holding one filled w x h box at (x, y).
  qeLibComp* Structure(double x, double y, double w, double h) {
    qeLibComp* s = Footprint();
    s->AddChild(qeTest::FilledBox(1, x, y, x + w, y + h));
    return s;
  }
  qeInstCompGDS* Reference(qeLibComp* parent, qeLibComp* target, double x, double y, int32_t columns = 1,
                           int32_t rows = 1, double pitchX = 0, double pitchY = 0, double angle = 0) {
    auto* ref = new qeInstCompGDS();
    ref->SetLibItem(target);
    ref->SetPosition(qePoint(x, y));
    ref->SetAngle(angle);
    ref->SetArray(columns, rows, pitchX, pitchY);
    parent->AddChild(ref);
    return ref;
  }
  std::string Draw() {
    Ready();
    Display().SetColor(1, QE_CLASS_LAYER, qeColor(255, 255, 255));
    Display().SetOption(QE_OPT_OBJECT_STYLE, 2);
    Begin();
    state.GetPainter()->SetAlpha(255);
    EXPECT_TRUE(state.IsStructure());
    state.DrawMainPass();
    return qeTest::Picture(*state.GetPainter());
  }
  int Painted() const { return qeTest::CountPainted(*state.GetPainter()); }
  bool At(double x, double y) const {
    return state.GetPainter()->GetPixel(static_cast<int32_t>(x), kSize - 1 - static_cast<int32_t>(y)) != 0;
  }
};

}  // namespace

TEST(Structures, TheTenPixelCullAndWhatIsSkipped) {
  {
    // 100 x 100 elements of 9 x 9 pixels each mark only the pixel at their
    // centre: the 16 x 16 of them whose centres fall on the bitmap.
    GdsScene scene;
    scene.Reference(&scene.board, scene.Structure(0, 0, 9, 9), 5, 5, 100, 100, 12, 12);
    scene.Draw();
    EXPECT_EQ(scene.Painted(), 16 * 16);
    EXPECT_TRUE(scene.At(9.5, 9.5));
    EXPECT_FALSE(scene.At(6, 6));
  }
  {
    // 9 wide and 12 high is drawn; 9 x 9 only marks its centre, as a
    // single object too, and so does a lone structure of that size.
    GdsScene scene;
    scene.board.AddChild(qeTest::FilledBox(1, 20, 20, 29, 32));
    scene.board.AddChild(qeTest::FilledBox(1, 100, 100, 109, 109));
    scene.Reference(&scene.board, scene.Structure(0, 0, 5, 5), 150, 40);
    scene.Draw();
    EXPECT_TRUE(scene.At(24, 26));
    EXPECT_TRUE(scene.At(104.5, 104.5));
    EXPECT_FALSE(scene.At(101, 101));
    EXPECT_TRUE(scene.At(152.5, 42.5));
    EXPECT_FALSE(scene.At(150.5, 40.5));
  }
  {
    // Elements under a pixel apart cover their span: 1000 x 1000 of them,
    // 0.05 pixels each at a pitch of 0.1, fill a 100 x 100 pixel square.
    GdsScene scene;
    scene.Reference(&scene.board, scene.Structure(0, 0, 0.05, 0.05), 50, 50, 1000, 1000, 0.1, 0.1);
    scene.Draw();
    EXPECT_TRUE(scene.At(60, 60));
    EXPECT_TRUE(scene.At(140, 140));
    EXPECT_FALSE(scene.At(160, 160));
    EXPECT_NEAR(scene.Painted(), 100 * 100, 2 * 101);
  }
  {
    // A reference to what is not a library component is skipped with what
    // it holds; net objects inside structures are not drawn.
    GdsScene scene;
    qeLibStack* stack = scene.Stack({{1, scene.Pad(40, 40)}});
    auto* odd = new qeInstCompGDS();
    odd->SetLibItem(stack);
    odd->SetPosition(qePoint(50, 50));
    scene.board.AddChild(odd);
    odd->SetBoundBox(qeRect(30, 30, 70, 70));
    qeLibComp* s = scene.Structure(0, 0, 20, 20);
    auto* fill = new qeNetFill();
    fill->SetLayer(1);
    fill->SetOutline(qeTest::RectOutline(30, 0, 60, 30));
    fill->filled = true;
    s->AddChild(fill);
    fill->SetBoundBox(qeRect(30, 0, 60, 30));
    scene.Reference(&scene.board, s, 120, 120);
    scene.Draw();
    EXPECT_FALSE(scene.At(50, 50));
    EXPECT_TRUE(scene.At(130, 130));
    EXPECT_FALSE(scene.At(165, 135));
  }
}

// Every placement of a small structure marks its pixel in the colour found
// for the structure; the next pass finds it again with the layers shown
// then.
TEST(Structures, SmallPlacementsMarkWithTheLayersOfTheirPass) {
  GdsScene scene;
  qeLibComp* s = scene.Structure(0, 0, 5, 5);
  scene.Reference(&scene.board, s, 40, 40);
  scene.Reference(&scene.board, s, 100, 100);
  scene.Draw();
  EXPECT_TRUE(scene.At(42.5, 42.5));
  EXPECT_TRUE(scene.At(102.5, 102.5));
  EXPECT_EQ(scene.Painted(), 2);

  scene.Display().SetLayerVisible(1, false);
  scene.Update();
  scene.Begin();
  scene.state.GetPainter()->SetAlpha(255);
  scene.state.DrawMainPass();
  EXPECT_EQ(scene.Painted(), 0);
}

TEST(Structures, HostileHierarchiesEndAndDrawTheRest) {
  {
    // A structure that references itself at full size.
    GdsScene scene;
    qeLibComp* s = scene.Structure(0, 0, 30, 30);
    scene.Reference(s, s, 40, 0);
    scene.Reference(&scene.board, s, 10, 10);
    scene.board.AddChild(qeTest::FilledBox(1, 150, 150, 170, 170));
    scene.Draw();
    EXPECT_TRUE(scene.At(20, 20));
    EXPECT_FALSE(scene.At(60, 20));  // the copy inside itself is not entered
    EXPECT_TRUE(scene.At(160, 160));
  }
  {
    // Two structures that reference each other.
    GdsScene scene;
    qeLibComp* a = scene.Structure(0, 0, 20, 20);
    qeLibComp* b = scene.Structure(0, 0, 20, 20);
    scene.Reference(a, b, 30, 0);
    scene.Reference(b, a, 0, 30);
    scene.Reference(&scene.board, a, 10, 10);
    scene.Draw();
    EXPECT_TRUE(scene.At(15, 15));   // A
    EXPECT_TRUE(scene.At(45, 15));   // B in A
    EXPECT_FALSE(scene.At(45, 45));  // A in B in A: A is on the path
  }
}

TEST(Structures, AHugeArrayVisitsOnlyWhatReachesTheBitmap) {
  // 30000 x 30000 elements mostly off the bitmap draw the same picture as
  // single references to the elements around it, also turned and with
  // negative pitches.
  struct Case {
    double x, y, pitch, angle;
    int32_t firstColumn;
  } cases[] = {{5, 5, 20, 0, 0}, {190, 195, -20, 30, 0}, {-40000, 5, 20, 90, 1990}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    std::string pictures[2];
    for (int big = 0; big < 2; ++big) {
      GdsScene scene;
      qeLibComp* element = scene.Structure(0, 0, 12, 12);
      if (big) {
        scene.Reference(&scene.board, element, c.x, c.y, 30000, 30000, c.pitch, c.pitch, c.angle);
      } else {
        for (int32_t i = c.firstColumn; i < c.firstColumn + 24; ++i)
          for (int32_t j = 0; j < 14; ++j)
            scene.Reference(&scene.board, element, c.x + i * c.pitch, c.y + j * c.pitch, 1, 1, 0, 0, c.angle);
      }
      pictures[big] = scene.Draw();
      EXPECT_GT(scene.Painted(), 1000);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
  }
}

// GDSII paths 40 wide: a flush path ends at its end points; a path with
// round ends ends in half circles about its end points while its joins stay
// square, a path of one point is a dot, and a repeated end point takes its
// direction from the point before.
TEST(Structures, RoundEndedPathsEndInHalfCircles) {
  GdsScene scene;
  auto path = [&scene](std::initializer_list<qePoint> points, bool round) {
    auto* shape = new qePcbShape();
    auto* outline = new qePolygon();
    for (const qePoint& p : points) outline->AddPoint(p, true);
    outline->UpdateBounds();
    shape->SetOutline(outline);
    shape->filled = 0;
    shape->width = 40;
    shape->SetLayer(1);
    if (round) shape->SetRoundEnds();
    shape->XUpdateBoundBox();
    scene.board.AddChild(shape);
  };
  path({{40, 175}, {100, 175}}, false);
  path({{40, 125}, {100, 125}}, true);
  path({{40, 75}, {100, 75}, {100, 20}}, true);
  path({{165, 165}}, true);
  path({{150, 40}, {175, 65}, {175, 65}}, true);
  scene.Draw();
  // 15 beyond an end along the path is inside its cap; 17 beyond and 17
  // aside is inside a square end but outside a round one.
  struct Probe {
    double x, y;
    bool painted;
  } probes[] = {
      {25, 175, false}, {45, 175, true},  {95, 158, true},   {117, 158, false},  // flush ends
      {25, 125, true},  {23, 108, false}, {115, 125, true},  {117, 108, false},  // round ends
      {25, 75, true},   {23, 58, false},  {117, 92, true},                       // square join
      {100, 5, true},   {117, 3, false},  {83, 3, false},                        // round end
      {165, 165, true}, {178, 165, true}, {182, 182, false},                     // dot
      {139, 29, true},  {126, 40, false}, {185, 75, true},   {175, 89, false},   // slanted
  };
  for (const Probe& p : probes) EXPECT_EQ(scene.At(p.x, p.y), p.painted) << p.x << ", " << p.y;
}

// Hierarchies whose placements have no end in effect, all at one spot: 63
// structures each placing the next twice (2^62 placements of the box) and
// five nested arrays of 1000 x 1000 elements a thousandth of a pixel apart
// (10^30). The culls let every placement through, since each is as large
// as the box; the pass ends all the same, with the box drawn and what it
// did not enter outlined on the box's edge.
TEST(Structures, PlacementsWithoutEndAreDrawnWithinThePassBudget) {
  enum Kind { kFanOut, kArrays };
  for (Kind kind : {kFanOut, kArrays}) {
    SCOPED_TRACE(kind == kFanOut ? "fan-out" : "arrays");
    GdsScene scene;
    qeLibComp* below = scene.Structure(50, 50, 100, 100);
    for (int32_t level = 0; level < (kind == kFanOut ? 62 : 5); ++level) {
      qeLibComp* above = scene.Footprint();
      if (kind == kFanOut) {
        scene.Reference(above, below, 0, 0)->XUpdateBoundBox();
        scene.Reference(above, below, 0, 0)->XUpdateBoundBox();
      } else {
        scene.Reference(above, below, 0, 0, 1000, 1000, 0.001, 0.001)->XUpdateBoundBox();
      }
      above->XUpdateBoundBox();
      below = above;
    }
    scene.Reference(&scene.board, below, 0, 0)->XUpdateBoundBox();
    scene.board.XUpdateBoundBox();
    scene.Draw();
    EXPECT_TRUE(scene.At(100, 100));
    EXPECT_TRUE(scene.At(51, 51));
    EXPECT_FALSE(scene.At(45, 100));
    EXPECT_FALSE(scene.At(100, 155));
  }
}
