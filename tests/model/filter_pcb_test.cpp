// The board filter's pad tests: pins by their pad shapes, vias by their pad
// circles, on the enabled layers their spans reach, and design nets through
// the board objects of their name.
#include <gtest/gtest.h>

#include "library_fixtures.h"
#include "model/qeCadPart.h"
#include "model/qePcbFilter.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Tests which pins, vias and design nets a board filter hits at a point on its enabled layers. The
// fixture builds a two-layer board with one round pad of size 10, used by a stack on layers 1 and
// 4094 and by a stack on layer 1 alone. Place puts instances of these at (100, 100) under a net
// name, and each test gives a filter its layer flags and points before asking for hits.
class PadBoard : public ::testing::Test {
 protected:
  PadBoard() {
    board.SetConductorLayers(2);
    qeLibPad* pad = MakePad("Round", QE_SHAPE_CIRCLE, 10, 10);
    board.library->AddPad(pad);
    through = MakeStack("Through", pad, {1, 4094});
    top = MakeStack("Top", pad, {1});
    board.library->AddStack(through);
    board.library->AddStack(top);
  }
  qeInstVia* Place(qeLibStack* stack, bool pin, const char* net) {
    auto* via = static_cast<qeInstVia*>(stack->CreateInstance(100, 100, 0, false, false));
    // The pin is a separate object copied from the via, so the via is deleted here and only the
    // copy joins the board.
    if (pin) {
      qeInstVia* copy = via->CreatePinCopy();
      delete via;
      via = copy;
    }
    via->SetNetName(net);
    board.AddChild(via);
    return via;
  }

  TestBoard board;
  qeLibStack* through = nullptr;
  qeLibStack* top = nullptr;
};

}  // namespace

TEST_F(PadBoard, PinsAndViasOnEnabledLayers) {
  qeInstVia* pin = Place(through, true, "VCC");
  qeInstVia* via = Place(through, false, "VCC");
  qeInstVia* topVia = Place(top, false, "VCC");
  struct Case {
    double x;
    int32_t layer;
    bool pinHit, viaHit, topHit;
  } cases[] = {
      {103, 1, true, true, true},
      {106, 1, false, false, false},
      {103, 4094, true, true, false},  // the top-only via does not reach 4094
  };
  // The pad's radius is 5 about x = 100, so 103 is inside and 106 outside. A new filter per case
  // keeps flags and points from adding up.
  for (const Case& c : cases) {
    qePcbFilter f;
    f.SetLayerFlag(c.layer, true);
    f.points.Add(qePoint(c.x, 100));
    qeContainerVector<qePoint> scratch;
    EXPECT_EQ(f.HitPin(pin, &scratch), c.pinHit) << c.x << " " << c.layer;
    EXPECT_EQ(f.HitVia(via), c.viaHit) << c.x << " " << c.layer;
    EXPECT_EQ(f.HitVia(topVia), c.topHit) << c.x << " " << c.layer;
  }
  qePcbFilter f;
  f.SetLayerFlag(1, true);
  f.points.Add(qePoint(100, 100));
  EXPECT_FALSE(f.HitVia(nullptr));
  f.SetLayerFlag(1, false);  // present but off
  EXPECT_FALSE(f.HitVia(via));
  f.SetLayerFlag(1, true);
  // Layer 1 is on again and the point is the pad's centre, so the hidden flag alone causes these
  // misses.
  pin->SetFlags(qeObjCad::FLAG_HIDDEN);
  via->SetFlags(qeObjCad::FLAG_HIDDEN);
  EXPECT_FALSE(f.HitPin(pin, nullptr));
  EXPECT_FALSE(f.HitVia(via));
}

TEST_F(PadBoard, DesignNetHitThroughItsObjects) {
  Place(through, true, "VCC");
  qeCadNet vcc;
  // The pin's net is "VCC", so the hit below also needs names to match whatever their case.
  vcc.SetNetName("vcc");
  qeCadNet gnd;
  gnd.SetNetName("GND");
  qePcbFilter f;
  f.SetLayerFlag(1, true);
  f.points.Add(qePoint(101, 100));
  EXPECT_TRUE(f.HitDesignNet(&vcc, &board, nullptr));
  EXPECT_TRUE(f.HitObject(&vcc, &board, nullptr));
  EXPECT_FALSE(f.HitDesignNet(&gnd, &board, nullptr));
  EXPECT_FALSE(f.HitDesignNet(&vcc, nullptr, nullptr));
}
