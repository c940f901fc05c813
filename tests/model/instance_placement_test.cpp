// Placed instances and components: the placement transform of each source
// format, angles, layers, linking, moving and the component records.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "library_fixtures.h"
#include "model/qeLibBoard.h"
#include "model/qeLibTie.h"
#include "model_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// A board with one footprint "SO8" (a 10 x 10 mil pad at its origin) and a
// component placed from it.
struct Placed {
  // Sets up the footprint and puts it into the board's library before the component is created
  // from it. The component then joins the board, because a placement transform needs both a
  // library item and an owner. Board and footprint share the design kind, while the library unit
  // can be chosen apart from the board's.
  explicit Placed(int32_t designKind, int32_t libUnit = QE_UNIT_MIL) : board(designKind) {
    footprint = new qeLibComp();
    footprint->SetName("SO8");
    footprint->SetUnit(libUnit);
    footprint->SetDesignKind(designKind);
    // Ten units wide and centred on the origin, which the box checks of later tests count on.
    footprint->SetBoundBox(qeRect(-5, -5, 5, 5));
    board.library->AddComp(footprint);
    comp = static_cast<qeInstComp*>(footprint->CreateInstance(0, 0, 0, false, false));
    comp->SetRefDes("U1");
    board.AddChild(comp);
  }
  // Where the library point (x, y) lands on the board.
  qePoint Map(double x, double y) const {
    qeTransform t;
    // A failure is recorded but doesn't stop the test, so a point is returned in any case.
    EXPECT_TRUE(comp->BuildPlacementTransform(t));
    return t.GetTransformedPoint(qePoint(x, y));
  }

  TestBoard board;
  // Both pointers are only handles: the footprint was given to the library and the component to
  // the board, and nothing is freed here.
  qeLibComp* footprint = nullptr;
  qeInstComp* comp = nullptr;
};

TEST(InstancePlacement, MirrorOrderFollowsTheSourceFormat) {
  // A mirrored component at 90 degrees: formats that mirror first put the
  // library point (1, 0) below the x axis, the others above it.
  const struct {
    const char* name;
    int32_t kind;
    double y;
  } cases[] = {
      {"Allegro", KIND_ALLEGRO, -1},   {"Xpedition", KIND_XPEDITION, -1},
      {"GDSII", KIND_GDS, -1},         {"PADS", KIND_PADS, 1},
      {"BoardStation", KIND_BOARDSTATION, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Placed p(c.kind);
    // Mirroring first takes (1, 0) to (-1, 0), and the quarter turn then gives (0, -1). Turning
    // first gives (0, 1), which a mirror across the y axis leaves where it is.
    p.comp->SetAngle(90);
    p.comp->SetMirror(true);
    const qePoint at = p.Map(1, 0);
    EXPECT_NEAR(at.x, 0, 1e-12);
    EXPECT_NEAR(at.y, c.y, 1e-12);
  }
}

TEST(InstancePlacement, UnitsScaleAndPositionEnterThePlacement) {
  Placed p(KIND_PADS);
  // The footprint stays in mil, so the placement has to convert by 0.0254.
  p.board.SetUnit(QE_UNIT_MM);
  // No update is called before the box is checked below, so these setters have to keep it in step.
  // Its width becomes 10 * 0.0254 * 2 = 0.508.
  p.comp->SetScale(2);
  p.comp->SetX(3);
  p.comp->SetY(4);
  const qePoint at = p.Map(1000, 0);  // 1000 mil = 25.4 mm, doubled
  EXPECT_NEAR(at.x, 3 + 50.8, 1e-9);
  EXPECT_NEAR(at.y, 4, 1e-9);
  // The box is the footprint's box placed the same way.
  EXPECT_NEAR(p.comp->GetBoundBox().GetWidth(), 10 * 0.0254 * 2, 1e-9);

  qeTransform plain;
  ASSERT_TRUE(p.comp->BuildPlacementTransformNoUnits(plain));
  // Scale and position still apply without the unit factor: 1 * 2 + 3 = 5.
  EXPECT_NEAR(plain.GetTransformedPoint(qePoint(1, 0)).x, 3 + 2, 1e-12);
}

TEST(InstancePlacement, NoTransformWithoutItemOrOwner) {
  qeInstComp loose;
  qeTransform t;
  // This component has neither a library item nor an owner, so there is no placement to build.
  EXPECT_FALSE(loose.BuildPlacementTransform(t));
  loose.SetBoundBox(qeRect(1, 1, 2, 2));
  loose.SetX(50);  // the box stays as it was
  EXPECT_DOUBLE_EQ(loose.GetBoundBox().x1, 1);
}

// Owners are taken for library items by their type code: every library
// class, the one with a second base too, comes back at the address its
// class gives; an object whose code lies beside theirs without being one,
// and any other object, is none.
TEST(InstancePlacement, LibraryItemOfAnOwner) {
  qeLibComp comp;
  qeLibBoard board;
  qeLibStack stack;
  qeLibPad pad;
  qeLibHole hole;
  // Storing the items as base pointers drops their static class, so the lookup has only the type
  // code to go by.
  const qeObject* items[] = {&comp, &board, &stack, &pad, &hole};
  for (const qeObject* item : items) {
    SCOPED_TRACE(item->GetTypeCode());
    ASSERT_NE(dynamic_cast<const qePcbLib*>(item), nullptr);
    // Comparing the addresses also catches a result that is not null but points at the wrong base
    // within the object.
    EXPECT_EQ(qeAsPcbLib(item), dynamic_cast<const qePcbLib*>(item));
  }
  // The hole is checked once more against the address the compiler itself works out for this base.
  EXPECT_EQ(qeAsPcbLib(&hole), static_cast<const qePcbLib*>(&hole));
  qeLibTie tie;
  qeInstComp placed;
  // These two are no library items although they are valid objects, so a null result is the right
  // answer, just as for a null input.
  EXPECT_EQ(qeAsPcbLib(&tie), nullptr);
  EXPECT_EQ(qeAsPcbLib(&placed), nullptr);
  EXPECT_EQ(qeAsPcbLib(nullptr), nullptr);
}

TEST(InstancePlacement, AnglesNormaliseWithTheTolerance) {
  // A value a little over a turn keeps its remainder, and one just below zero stays as it is where
  // a strict wrap would give nearly 360. 725 loses two turns and leaves 5.
  const struct {
    double in;
    double out;
  } cases[] = {{360, 0}, {-90, 270}, {360.000003, 0.000003}, {-0.000001, -0.000001},
               {725, 5},  {0, 0}};
  for (const auto& c : cases) {
    qeInstVia via;
    via.SetAngle(c.in);
    via.NormalizeAngle();
    // The tolerance is far smaller than the 0.000003 in the table, so rounding that value to zero
    // would fail.
    EXPECT_NEAR(via.GetAngle(), c.out, 1e-9) << c.in;
  }
}

TEST(InstancePlacement, ComponentNormalisesItsPinsToo) {
  qeInstComp comp;
  comp.SetAngle(-90);
  auto* pin = new qeInstPin();
  pin->SetAngle(360);
  comp.AddPin(pin);
  // One call on the component is enough: its own -90 becomes 270, and the pin's 360 becomes 0.
  comp.NormalizeAngle();
  EXPECT_DOUBLE_EQ(comp.GetAngle(), 270);
  EXPECT_DOUBLE_EQ(pin->GetAngle(), 0);
}

TEST(InstancePlacement, ComponentLayerFallsBackToItsSide) {
  qeInstComp comp;
  // With no layer set, the side decides: 1 when not mirrored and 4094 when mirrored.
  EXPECT_EQ(comp.GetLayer(), 1);
  comp.SetMirror(true);
  EXPECT_EQ(comp.GetLayer(), 4094);
  // A layer that has been set wins over the side, even while the component is mirrored.
  comp.SetLayer(3);
  EXPECT_EQ(comp.GetLayer(), 3);
  // Pins always answer their side.
  qeInstPin pin;
  // The same setter has no effect on what a pin answers.
  pin.SetLayer(3);
  EXPECT_EQ(pin.GetLayer(), 1);
}

TEST(InstancePlacement, LinkLibraryTriesTheLinkNameThenTheGeometryName) {
  qeMgrPcbLib library;
  auto* stack = new qeLibStack();
  // The case differs from the name the via uses below, so the lookup must ignore case.
  stack->SetName("Via20");
  library.AddStack(stack);

  qeInstVia via;
  via.SetGeometryName("VIA20");
  EXPECT_EQ(via.GetLinkName(), "VIA20");  // an empty link name follows
  via.LinkLibrary(&library);
  EXPECT_EQ(via.GetLibItem(), stack);

  // This name leads nowhere, which forces the second try with the geometry name.
  via.SetLinkName("NOT_THERE");
  // Clearing the item makes sure that the check below sees the result of a new lookup and not the
  // old one.
  via.SetLibItem(nullptr);
  via.LinkLibrary(&library);
  EXPECT_EQ(via.GetLibItem(), stack);

  via.LinkLibrary(nullptr);  // no manager: nothing changes
  EXPECT_EQ(via.GetLibItem(), stack);

  via.SetGeometryName("OTHER");
  via.LinkLibrary(&library);
  // With a manager present and both names unknown, the old item is dropped. That differs from the
  // call without a manager, which keeps it.
  EXPECT_EQ(via.GetLibItem(), nullptr);

  // A component looks among components only.
  qeInstComp comp;
  // Only a padstack has this name in the library, and a component must not take it as its
  // footprint.
  comp.SetGeometryName("via20");
  comp.LinkLibrary(&library);
  EXPECT_EQ(comp.GetLibItem(), nullptr);
}

TEST(InstancePlacement, MoveRotateFlipCarriesThePins) {
  Placed p(KIND_PADS);
  auto* pin = new qeInstPin();
  pin->SetPosition(qePoint(10, 0));
  p.comp->AddPin(pin);

  // The turn about (0, 0) comes before the shift. The pin goes from (10, 0) to (0, 10) and then to
  // (5, 10), while the component only shifts to (5, 0).
  p.comp->MoveRotateFlip(false, &p.board, false, 0, 0, 5, 0, 90);
  EXPECT_NEAR(p.comp->GetOrigin().x, 5, 1e-9);
  EXPECT_DOUBLE_EQ(p.comp->GetAngle(), 90);
  EXPECT_NEAR(pin->GetOrigin().x, 5, 1e-9);
  EXPECT_NEAR(pin->GetOrigin().y, 10, 1e-9);
  EXPECT_DOUBLE_EQ(pin->GetAngle(), 90);

  // A flip mirrors everything across the vertical through the reference.
  p.comp->MoveRotateFlip(true, &p.board, false, 0, 0, 0, 0, 0);
  EXPECT_TRUE(p.comp->IsMirrored());
  EXPECT_TRUE(pin->IsMirrored());
  // The axis runs through the reference at x = 0, so 5 becomes -5 and the height of 10 stays.
  EXPECT_NEAR(p.comp->GetOrigin().x, -5, 1e-9);
  EXPECT_NEAR(pin->GetOrigin().x, -5, 1e-9);
  EXPECT_NEAR(pin->GetOrigin().y, 10, 1e-9);
}

TEST(InstancePlacement, FlipNegatesTheAngleOnAllegroBoards) {
  Placed allegro(KIND_ALLEGRO);
  allegro.comp->SetAngle(30);
  allegro.comp->MoveRotateFlip(true, &allegro.board, false, 0, 0, 0, 0, 0);
  // On this kind of board a flip turns 30 into -30, normalised to 330; the PADS board below keeps
  // 30.
  EXPECT_DOUBLE_EQ(allegro.comp->GetAngle(), 330);

  Placed pads(KIND_PADS);
  pads.comp->SetAngle(30);
  pads.comp->MoveRotateFlip(true, &pads.board, false, 0, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(pads.comp->GetAngle(), 30);
}

TEST(InstancePlacement, FixedComponentDoesNotMove) {
  Placed p(KIND_PADS);
  auto* pin = new qeInstPin();
  pin->SetPosition(qePoint(10, 0));
  p.comp->AddPin(pin);
  // The flag has to hold back both ways of moving, and the pins along with the component.
  p.comp->SetFixed(true);
  p.comp->MoveRotateFlip(true, &p.board, false, 0, 0, 7, 7, 45);
  p.comp->MoveTo(100, 100, 90, true, &p.board);
  EXPECT_DOUBLE_EQ(p.comp->GetOrigin().x, 0);
  EXPECT_DOUBLE_EQ(p.comp->GetAngle(), 0);
  EXPECT_FALSE(p.comp->IsMirrored());
  EXPECT_DOUBLE_EQ(pin->GetOrigin().x, 10);
  EXPECT_FALSE(pin->IsMirrored());
}

TEST(InstancePlacement, MoveToPlacesAtTheGivenPlacement) {
  Placed p(KIND_PADS);
  // The values are the final placement and not an offset: the flip must neither mirror the
  // position nor change the angle of 180.
  p.comp->MoveTo(20, 30, 180, true, &p.board);
  EXPECT_NEAR(p.comp->GetOrigin().x, 20, 1e-9);
  EXPECT_NEAR(p.comp->GetOrigin().y, 30, 1e-9);
  EXPECT_DOUBLE_EQ(p.comp->GetAngle(), 180);
  EXPECT_TRUE(p.comp->IsMirrored());
}

TEST(InstancePlacement, ReplaceAndRestoreTexts) {
  qeInstComp comp;
  comp.SetRefDes("U1");
  comp.SetGeometryName("SO8");
  comp.SetPartName("7400");
  comp.SetValue("10k");
  comp.GetAttributes().SetProperty("Vendor", "ACME");
  stCompTexts saved;

  // With all bytes zero, every text checked below is masked except the reference designator.
  const uint8_t all[7] = {0, 0, 0, 0, 0, 0, 0};
  comp.ReplaceTexts("x", all, &saved);
  EXPECT_EQ(comp.GetRefDes(), "U1");  // kept without option byte 1
  EXPECT_EQ(comp.GetGeometryName(), "x");
  // The link name was empty and followed the geometry name. Masking has to store the real name
  // there first, or the footprint could no longer be found.
  EXPECT_EQ(comp.GetLinkName(), "SO8");  // still finds its footprint
  EXPECT_EQ(comp.GetValue(), "x");
  EXPECT_EQ(comp.GetAttributeValue("Vendor"), "x");

  // The same record is used again below, so the first masking is undone before the next one fills
  // it.
  comp.RestoreTexts(&saved);
  EXPECT_EQ(comp.GetGeometryName(), "SO8");
  EXPECT_EQ(comp.GetPartName(), "7400");
  EXPECT_EQ(comp.GetAttributeValue("Vendor"), "ACME");

  // Now the reference designator is masked while the part name stays.
  const uint8_t refOnly[7] = {0, 1, 1, 0, 0, 0, 0};
  comp.ReplaceTexts("x", refOnly, &saved);
  EXPECT_EQ(comp.GetRefDes(), "x");
  EXPECT_EQ(comp.GetPartName(), "7400");
  comp.ReplaceTexts("x", refOnly, nullptr);  // no record: nothing happens
}

TEST(InstancePlacement, LinkResolvesFootprintAndPart) {
  Placed p(KIND_PADS);
  auto* part = new qeCadPart();
  part->SetName("7400");
  p.board.parts->AddPart(part);
  // Creating the component from the footprint had already set the item. Clearing it proves that
  // linking finds it again by name.
  p.comp->SetLibItem(nullptr);
  p.comp->SetPartName("7400");
  p.comp->Link(&p.board);
  EXPECT_EQ(p.comp->GetLibItem(), p.footprint);
  EXPECT_EQ(p.comp->GetPart(), part);
  // An unknown part name clears the earlier part, so no stale pointer is left behind.
  p.comp->SetPartName("nothing");
  p.comp->Link(&p.board);
  EXPECT_EQ(p.comp->GetPart(), nullptr);
}

TEST(InstanceRecord, ComponentRoundTripKeepsEveryField) {
  // Registers a probe class for the label type code, so that the reader can create the component's
  // labels without the real class.
  ScopedClass<GfxProbe<QE_TYPE_PCBLABEL>> labels(QE_TYPE_PCBLABEL);
  qeInstComp comp;
  comp.SetFlags(8);
  comp.SetLayer(4094);
  comp.SetGeometryName("SO8");
  comp.SetLinkName("SO8_LINK");
  // Odd values in each coordinate, the third one too, show up a swapped or dropped number.
  comp.SetPosition(qePoint(1.5, -2.25, 0.5, 0));
  comp.SetAngle(33.25);
  comp.SetMirror(true);
  comp.SetFixed(true);
  comp.SetExtraValue(7);
  comp.SetValue("10k");
  comp.SetSourcePartName("SRC");
  comp.SetPartName("7400");
  comp.SetRefDes("U7");
  comp.SetExtraNumber(0.125);
  comp.SetScale(2.5);
  comp.SetEdited(true);
  auto* pin = new qeInstPin();
  pin->SetPinNumber("3");
  pin->SetQualifiedName("U7.3");
  pin->SetAlternateName("A3");
  pin->SetPinIndex(4);
  pin->SetNetName("GND");
  pin->SetSpanIndex(1);
  comp.AddPin(pin);
  auto* label = new GfxProbe<QE_TYPE_PCBLABEL>();
  // A payload that only the probe's own record carries, so finding it again shows that the label
  // was read and not just created.
  label->value = 42;
  comp.AddLabel(label);

  auto back = RoundTrip(comp);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetFlags(), 8u);
  EXPECT_EQ(back->GetLayer(), 4094);
  EXPECT_EQ(back->GetGeometryName(), "SO8");
  EXPECT_EQ(back->GetLinkName(), "SO8_LINK");
  EXPECT_EQ(back->GetOrigin(), qePoint(1.5, -2.25, 0.5, 0));
  EXPECT_DOUBLE_EQ(back->GetAngle(), 33.25);
  EXPECT_TRUE(back->IsMirrored());
  EXPECT_TRUE(back->IsFixed());
  EXPECT_EQ(back->GetExtraValue(), 7);
  EXPECT_EQ(back->GetValue(), "10k");
  EXPECT_EQ(back->GetSourcePartName(), "SRC");
  EXPECT_EQ(back->GetPartName(), "7400");
  EXPECT_EQ(back->GetRefDes(), "U7");
  EXPECT_DOUBLE_EQ(back->GetExtraNumber(), 0.125);
  EXPECT_DOUBLE_EQ(back->GetScale(), 2.5);
  // Nothing above sets this one; a new component counts as placed, and the record keeps that.
  EXPECT_TRUE(back->IsPlaced());
  EXPECT_TRUE(back->IsEdited());
  ASSERT_EQ(back->GetPins().GetCount(), 1);
  const qeInstPin* p = back->FindPin("3");
  ASSERT_NE(p, nullptr);
  // Owners aren't taken from the written object: the pin has to point at the component that was
  // read.
  EXPECT_EQ(p->GetOwner(), back.get());
  EXPECT_EQ(p->GetQualifiedName(), "U7.3");
  EXPECT_EQ(back->FindPinByAlternateName("A3"), p);
  EXPECT_EQ(p->GetPinIndex(), 4);
  EXPECT_EQ(p->GetNetName(), "GND");
  EXPECT_EQ(p->GetSpanIndex(), 1);
  ASSERT_EQ(back->GetLabels().GetCount(), 1);
  // The plain cast relies on the probe registered at the top being the class the reader creates
  // for this code.
  EXPECT_EQ(static_cast<GfxProbe<QE_TYPE_PCBLABEL>*>(back->GetLabels().GetAt(0))->value, 42);
  EXPECT_EQ(back->GetLabels().GetAt(0)->GetOwner(), back.get());
}

TEST(InstanceRecord, LabelsWithoutAClassStopTheRead) {
  // The class is needed while the record is written; it is taken away only for the read.
  ScopedClass<GfxProbe<QE_TYPE_PCBLABEL>> labels(QE_TYPE_PCBLABEL);
  qeInstComp comp;
  comp.AddLabel(new GfxProbe<QE_TYPE_PCBLABEL>());
  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  WriteOptionalObject(out, &comp);
  // Putting in an empty entry hands back the one in force, which is kept so that it can be
  // restored.
  const qeTypedClass before = qeRegisterTypedClass(QE_TYPE_PCBLABEL, qeTypedClass());
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeCadPcb* slot = nullptr;
  ReadTypedObject(in, slot);
  // The reader can't tell how long an unknown label is, so it has to fail rather than guess where
  // the next field starts.
  EXPECT_TRUE(in.HasFailed());
  // Whatever the failed read left in the slot is freed here; deleting a null pointer does nothing.
  delete slot;
  // The entry goes back before the scoped registration ends, so that it finds the table as it left
  // it.
  qeRegisterTypedClass(QE_TYPE_PCBLABEL, before);
}

TEST(InstanceRecord, OldComponentTakesItsPartNameFromTheSource) {
  // Version 20180801: the old object base (attributes, flags, float box,
  // no extra attributes), the old instance order and float numbers.
  Bytes b;
  // The type code leads the record and tells the reader which class to create.
  b.u32(QE_TYPE_INSTCOMP);
  b.i32(0).i32(0);                        // attribute maps
  b.u32(0).f32(0).f32(0).f32(0).f32(0);  // flags, box
  b.u32(0);                               // no extra attributes
  b.i32(0);                               // layer id
  b.str("LINK");                          // link name
  // The geometry name is followed by four floats for the position, beginning with 1 and 2, and
  // then by the angle of 90.
  b.str("SO8").f32(1).f32(2).f32(0).f32(0).f32(90).u8(1).u8(0);
  b.i32(0).str("").str("SRC7400").str("").str("U1").str("LINK");
  b.f32(0).f32(1).u8(1).u8(0);
  // Three zero counts end the record, so no child objects follow.
  b.i32(0).i32(0).i32(0);  // pins, labels, dimensions
  qeArchiveString in;
  LoadInto(in, b.data, 20180801);
  qeCadPcb* slot = nullptr;
  ReadTypedObject(in, slot);
  // Ownership is taken before the first assertion, since a failing one leaves the test at once and
  // would leak the object.
  std::unique_ptr<qeCadPcb> owned(slot);
  ASSERT_FALSE(in.HasFailed());
  // An exact end shows that every field was read in its old order and size.
  EXPECT_EQ(in.GetRemaining(), 0);
  auto* comp = dynamic_cast<qeInstComp*>(slot);
  ASSERT_NE(comp, nullptr);
  // This text was written as the source part name; at this version the read makes it the part name
  // as well.
  EXPECT_EQ(comp->GetPartName(), "SRC7400");
  EXPECT_EQ(comp->GetGeometryName(), "SO8");
  EXPECT_DOUBLE_EQ(comp->GetOrigin().y, 2);
  EXPECT_DOUBLE_EQ(comp->GetAngle(), 90);
  EXPECT_TRUE(comp->IsMirrored());
}

TEST(InstanceRecord, ViaPadAndHoleRoundTrip) {
  qeInstVia via;
  via.SetGeometryName("VIA20");
  via.SetSpanIndex(3);
  // The net name and span index are fields of the via on top of the common instance data, so they
  // are checked apart.
  via.SetNetName("VCC");
  via.SetPosition(qePoint(7, 8));
  auto viaBack = RoundTrip(via);
  ASSERT_NE(viaBack, nullptr);
  EXPECT_EQ(viaBack->GetSpanIndex(), 3);
  EXPECT_EQ(viaBack->GetNetName(), "VCC");
  EXPECT_EQ(viaBack->GetOrigin(), qePoint(7, 8));

  qeInstPad pad;
  pad.SetLayer(0x10009001);
  pad.SetGeometryName("Circle");
  auto padBack = RoundTrip(pad);
  ASSERT_NE(padBack, nullptr);
  EXPECT_EQ(padBack->GetLayer(), 0x10009001);
  EXPECT_EQ(padBack->GetGeometryName(), "Circle");

  qeInstHole hole;
  hole.SetAngle(45);
  auto holeBack = RoundTrip(hole);
  ASSERT_NE(holeBack, nullptr);
  // The object must come back knowing that it is a hole, not just with the right angle.
  EXPECT_TRUE(holeBack->IsHole());
  EXPECT_DOUBLE_EQ(holeBack->GetAngle(), 45);
}

TEST(InstanceGds, ArrayWidensTheBox) {
  Placed p(KIND_GDS);
  auto* gds = new qeInstCompGDS();
  gds->SetLibItem(p.footprint);
  // Three columns have two steps between them: 2 * -2 = -4 moves the left edge from -5 to -9. The
  // right edge stays at 5, where the first column ends.
  gds->SetArray(3, 1, -2, 0);
  p.board.AddChild(gds);
  // The footprint's box is 10 wide about the origin; 3 columns of pitch -2
  // reach 4 further to the left.
  EXPECT_NEAR(gds->GetBoundBox().GetMinX(), -9, 1e-9);
  EXPECT_NEAR(gds->GetBoundBox().GetMaxX(), 5, 1e-9);
  gds->SetArray(1, 2, 0, 3);
  // The box is worked out again after the array has changed. Two rows of pitch 3 raise the top
  // from 5 to 5 + 3 = 8.
  gds->XUpdateBoundBox();
  EXPECT_NEAR(gds->GetBoundBox().GetMaxY(), 8, 1e-9);
}

TEST(InstanceGds, ComponentsKeepTheirArrayThroughSaveAndReload) {
  qeLibComp holder;
  auto* gds = new qeInstCompGDS();
  gds->SetRefDes("S1");
  gds->SetArray(4, 3, 2.5, -0.1);
  auto* pin = new qeInstPin();
  pin->SetPinNumber("1");
  gds->AddPin(pin);
  // The component is written as a child of a footprint, so it takes the path on which children are
  // told apart by type code.
  holder.AddChild(gds);
  holder.AddChild(new qeInstComp());  // a plain one stays plain

  auto back = RoundTrip(holder);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetChildren().GetCount(), 2);
  auto* read = dynamic_cast<qeInstCompGDS*>(back->GetChildren().GetAt(0));
  ASSERT_NE(read, nullptr);
  // The code is the same as for a plain component, so the code alone can't tell the two apart
  // after a read.
  EXPECT_EQ(read->GetTypeCode(), QE_TYPE_INSTCOMP);
  EXPECT_EQ(read->GetColumns(), 4);
  EXPECT_EQ(read->GetRows(), 3);
  EXPECT_DOUBLE_EQ(read->GetColumnPitch(), 2.5);
  // -0.1 has no exact float form, so a pitch stored with less precision would fail here.
  EXPECT_DOUBLE_EQ(read->GetRowPitch(), -0.1);
  EXPECT_EQ(read->GetOwner(), back.get());
  EXPECT_EQ(read->GetRefDes(), "S1");
  ASSERT_EQ(read->GetPins().GetCount(), 1);
  // The pin must belong to the object now in the list, not to some other component made on the
  // way.
  EXPECT_EQ(read->GetPins().GetAt(0)->GetOwner(), read);
  // An exact type comparison is needed, because a cast to the base would accept a GDS component
  // too.
  EXPECT_EQ(typeid(*back->GetChildren().GetAt(1)), typeid(qeInstComp));

  // A clone keeps the array as well.
  std::unique_ptr<qeInstCompGDS> copy(read->Clone());
  EXPECT_EQ(copy->GetColumns(), 4);
  EXPECT_DOUBLE_EQ(copy->GetRowPitch(), -0.1);
}

// GDS components among plain components and vias come back as GDS
// components at their own places, each with its own array, the others as
// they were; the holder's box read back is its children's boxes merged, an
// all-zero box first among them.
TEST(InstanceGds, ComponentsComeBackAtTheirPlacesAmongOthers) {
  enum Kind { kPlain, kGds, kVia };
  // Single and neighbouring GDS components, one of them last, are mixed with the others, so a slip
  // by one place puts an array on the wrong child.
  const Kind kinds[] = {kPlain, kGds, kPlain, kGds, kGds, kVia, kPlain, kGds};
  qeLibComp holder;
  int32_t columns = 1;
  for (const Kind kind : kinds) {
    qeCadPcb* child = nullptr;
    if (kind == kVia) {
      child = new qeInstVia();
    } else if (kind == kGds) {
      auto* gds = new qeInstCompGDS();
      // The column counts run 2, 3, 4, 5, so each array can be recognised by its number.
      gds->SetArray(++columns, 2, 1, 1);
      child = gds;
    } else {
      child = new qeInstComp();
    }
    holder.AddChild(child);
    // The child is already added, so the count less one is its own index.
    const double i = holder.GetChildren().GetCount() - 1;
    // Child 0 keeps its all-zero box. The others have x1 to the right of x2, so merging must order
    // the corners: child 7 reaches left to -14, and child 1 reaches up to 5 - 1 = 4.
    if (i > 0) child->SetBoundBox(qeRect(i, 5 - i, -2 * i, 3));
  }
  auto back = RoundTrip(holder);
  ASSERT_NE(back, nullptr);
  // Copied before the update below overwrites the box that came from the read.
  const qeRect read = back->GetBoundBox();
  back->XUpdateBoundBox();
  const qeRect merged = back->GetBoundBox();
  // The bytes must match, which is stricter than comparing numbers: even 0 and -0 would differ.
  EXPECT_EQ(std::memcmp(&read, &merged, sizeof read), 0);
  EXPECT_DOUBLE_EQ(read.GetMinX(), -14);
  EXPECT_DOUBLE_EQ(read.GetMaxY(), 4);
  ASSERT_EQ(back->GetChildren().GetCount(), static_cast<int32_t>(std::size(kinds)));
  // The counter starts again so that it runs through the same numbers as when writing.
  columns = 1;
  for (int32_t i = 0; i < back->GetChildren().GetCount(); ++i) {
    const qeCadPcb* child = back->GetChildren().GetAt(i);
    ASSERT_NE(child, nullptr) << i;
    if (kinds[i] == kGds) {
      const auto* gds = dynamic_cast<const qeInstCompGDS*>(child);
      ASSERT_NE(gds, nullptr) << i;
      EXPECT_EQ(gds->GetColumns(), ++columns) << i;
      EXPECT_EQ(gds->GetOwner(), back.get()) << i;
    } else {
      // The exact type is compared, so a GDS component in the place of a plain one fails.
      EXPECT_EQ(typeid(*child), kinds[i] == kVia ? typeid(qeInstVia) : typeid(qeInstComp)) << i;
    }
  }
}

// A saved reference names its structure; read back, linking finds the
// structure in the board's library again (else nothing of it is drawn), and
// the box covers the placed structure.
TEST(InstanceGds, AReferenceReadBackFindsItsStructureWhenLinked) {
  TestBoard board(0x70000);  // a GDSII stream's board
  auto* cell = new qeLibComp();
  cell->SetName("CELL");
  cell->SetBoundBox(qeRect(0, 0, 2, 1));
  // The library must accept the structure, or the lookup by name below would have nothing to find.
  ASSERT_TRUE(board.library->AddComp(cell));
  qeLibComp holder;
  auto* gds = new qeInstCompGDS();
  // This name is what leads back to the structure after the read.
  gds->SetGeometryName("CELL");
  gds->SetLibItem(cell);
  gds->SetX(10);
  gds->SetY(20);
  holder.AddChild(gds);

  auto back = RoundTrip(holder);
  ASSERT_NE(back, nullptr);
  auto* read = dynamic_cast<qeInstCompGDS*>(back->GetChildren().GetAt(0));
  ASSERT_NE(read, nullptr);
  // The reference is linked straight to the board, although its owner is the footprint that was
  // read.
  read->Link(&board);
  // Linking must give the very structure in the library, not a copy of it.
  EXPECT_EQ(read->GetLibItem(), cell);
  // No update is called here, so linking itself has to refresh the box. The structure's box from
  // (0, 0) to (2, 1), shifted by (10, 20), ends at (12, 21).
  const qeRect box = read->GetBoundBox();
  EXPECT_DOUBLE_EQ(box.x1, 10);
  EXPECT_DOUBLE_EQ(box.y1, 20);
  EXPECT_DOUBLE_EQ(box.x2, 12);
  EXPECT_DOUBLE_EQ(box.y2, 21);
}

}  // namespace
