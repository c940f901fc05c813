// The binding steps on small stores: geometries and labels, components,
// pins and vias, traces, fills and the route keepin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bind_support.h"
#include "model/qeMgrPart.h"

using namespace qeLibrary;
using qeTest::BrdBindRig;

namespace {

// Codes come from the reader's keyword table, so the records built here follow its values instead
// of repeating numbers.
uint32_t Code(eBrdTable table, const char* word) { return qeAllegroKeywords::Get().Lookup(table, word); }

// Sets only what a straight edge needs; the layer or subclass is left for the caller to fill in.
stEDGE_BRD Line(double x1, double y1, double x2, double y2, double width = 0) {
  stEDGE_BRD e;
  e.kind = brd::kKindLine;
  e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2, e.width = width;
  return e;
}

// The radius goes in unsigned and is not checked against the points; the turn is held by the flag
// alone. The bound objects carry it as a sign instead, negative for clockwise, which the routing
// tests look for.
stEDGE_BRD Arc(double x1, double y1, double x2, double y2, double cx, double cy, double r, bool ccw) {
  stEDGE_BRD e;
  e.kind = brd::kKindArc;
  e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
  e.centerX = cx, e.centerY = cy, e.radius = r, e.counterClockwise = ccw, e.arcWidth = 1;
  return e;
}

// The cast is unchecked, so T must be the class that belongs to the type code. The pointers are
// borrowed from the owner, and they keep its child order, which the tests use when they index the
// result.
template <class T>
std::vector<const T*> ChildrenOf(const qeLibComp& owner, uint32_t type) {
  std::vector<const T*> out;
  for (int32_t i = 0; i < owner.GetChildren().GetCount(); ++i)
    if (owner.GetChildren().GetAt(i)->GetTypeCode() == type)
      out.push_back(static_cast<const T*>(owner.GetChildren().GetAt(i)));
  return out;
}

stGEOM_BRD Geometry(const char* type, const char* name, const char* refDes, double x, double y, bool mirror) {
  stGEOM_BRD g;
  g.symType = Code(eBrdTable::SymbolType, type);
  g.symName = name, g.refDes = refDes, g.x = x, g.y = y, g.mirror = mirror;
  return g;
}

// edited marks a placement whose pins were changed. Such a placement gets a library component of
// its own instead of sharing one.
stCMP_BRD Component(const char* type, const char* name, const char* refDes, double x, double y,
                    double rotation, bool mirror, bool edited = false) {
  stCMP_BRD c;
  c.symType = Code(eBrdTable::SymbolType, type);
  c.symName = name, c.refDes = refDes, c.x = x, c.y = y, c.rotation = rotation, c.mirror = mirror;
  c.hasPinEdit = edited;
  return c;
}

// Copies the name, reference, origin and mirroring of its owner, which tie the pin to its
// placement. The owner may have an empty reference, and then the name and origin are what is left
// to tell it by. The padstack is P1, so a test has to call PadstackP1 before binding such pins.
stPIN_BRD Pin(const stCMP_BRD& owner, const char* number, double x, double y, double rotation,
              const char* net = "N1") {
  stPIN_BRD p;
  p.pinClass = brd::kClassPin;
  p.symName = owner.symName, p.refDes = owner.refDes, p.pinNumber = number, p.netName = net;
  p.padstackName = "P1";
  p.padstackType = Code(eBrdTable::PadstackType, "THROUGH");
  p.x = x, p.y = y, p.rotation = rotation;
  p.symX = owner.x, p.symY = owner.y, p.symMirror = owner.mirror;
  return p;
}

// A stack-up and one padstack "P1" for pins and vias.
void PadstackP1(BrdBindRig& rig) {
  // The layers come first because the pad below names TOP, and the record must be in the store
  // before BindPadstacks runs.
  rig.StackUp();
  stSTK_BRD stack;
  stack.name = "P1";
  stack.drillSize = 10, stack.holeShape = 0x100, stack.plating = 2;
  stPAD_BRD top;
  top.layerName = "TOP";
  top.regularShape = 0x100, top.regularWidth = top.regularHeight = 20;
  stack.pads.Add(top);
  rig.Records().padstacks.Add(stack);
  rig.reader->BindPadstacks();
}

// Runs the steps on records already in the rig, so anything added afterwards is not seen. Linking
// comes last: the library components receive copies of the pins, which must be bound to their
// components by then.
void BindParts(BrdBindRig& rig) {
  rig.reader->BindGeometries();
  rig.reader->BindComponents();
  rig.reader->BindPins();
  rig.reader->LinkComponentGeometries();
}

// Searches the board's direct children and returns the first match, or nullptr. The type code is
// tested before the cast, since traces, vias and labels are in the same list. The pointer stays
// the board's.
const qeInstComp* FindComp(const qeManagedBoard& doc, const char* refDes) {
  for (int32_t i = 0; i < doc.board.GetChildren().GetCount(); ++i) {
    const qeCadPcb* c = doc.board.GetChildren().GetAt(i);
    if (c->GetTypeCode() == QE_TYPE_INSTCOMP &&
        qeTest::Text(static_cast<const qeInstComp*>(c)->GetRefDes()) == refDes)
      return static_cast<const qeInstComp*>(c);
  }
  return nullptr;
}

// --------------------------------------------------------------- geometries

TEST(AllegroBindGeometry, LayersFillAndLabelsOfSymbolItems) {
  // One mirrored symbol carries a text, a reference label, two areas and a line on a user layer.
  // Its items are looked at in three places: on the board, in the library component and on the
  // placed component.
  BrdBindRig rig;
  rig.StackUp();
  const uint32_t pkg = Code(eBrdTable::Class, "PACKAGE GEOMETRY");
  stGEOM_BRD g = Geometry("PACKAGE", "SO8", "U1", 0, 0, true);
  stTEXT_BRD silk;
  silk.classCode = pkg, silk.subclassCode = Code(eBrdTable::Subclass, "SILKSCREEN_BOTTOM");
  silk.subclassName = "SILKSCREEN_BOTTOM", silk.text = "x";
  g.texts.Add(silk);
  stTEXT_BRD ref;
  ref.classCode = Code(eBrdTable::Class, "REF DES"),
  ref.subclassCode = Code(eBrdTable::Subclass, "SILKSCREEN_TOP");
  ref.subclassName = "SILKSCREEN_TOP", ref.text = "U1", ref.justification = 2;
  ref.blockValue1 = 40, ref.blockValue2 = 30;
  g.texts.Add(ref);
  stSHAPE_BRD bound;
  bound.classCode = pkg, bound.subclassCode = Code(eBrdTable::Subclass, "PLACE_BOUND_BOTTOM");
  bound.subclassName = "PLACE_BOUND_BOTTOM";
  bound.outline.Add(Line(0, 0, 1, 0));
  g.shapes.Add(bound);
  // A copy of the place bound with only its subclass changed, so any difference in the fill comes
  // from the layer and not from the outline.
  stSHAPE_BRD silkArea = bound;
  silkArea.subclassCode = Code(eBrdTable::Subclass, "SILKSCREEN_TOP"),
  silkArea.subclassName = "SILKSCREEN_TOP";
  g.shapes.Add(silkArea);
  // A user layer has no sides: counter 1 is not a top to swap.
  stPOLY_BRD notes;
  notes.classCode = 0x7777000, notes.subclassCode = 0x7777, notes.subclassName = "NOTES";
  notes.edges.Add(Line(0, 0, 1, 1));
  g.polys.Add(notes);
  rig.Records().geometries.Add(g);
  // The same text among the board's own graphics.
  stGEOM_BRD board = Geometry("None", "", "", 0, 0, false);
  // Reuses the record already given to the symbol. On the board it becomes label kind 1, in the
  // library component kind 2, so the kind depends on the owner and not on the text.
  board.texts.Add(ref);
  rig.Records().geometries.Add(board);
  rig.reader->BindGeometries();

  // The symbol's own two texts are not children of the board; only the one from the board's
  // graphics is.
  const auto labels = ChildrenOf<qePcbLabel>(rig.doc.board, QE_TYPE_PCBLABEL);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->GetLabelKind(), 1);
  EXPECT_EQ(qeTest::Text(labels[0]->name), "REF DES");

  // Place the symbol so that its library component survives.
  rig.Records().components.Add(Component("PACKAGE", "SO8", "U1", 0, 0, 0, true));
  rig.reader->BindComponents();
  rig.reader->LinkComponentGeometries();
  const qeLibComp* lib = rig.doc.library.FindComp(qeString("SO8"));
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->GetKind(), 0);
  const auto libLabels = ChildrenOf<qePcbLabel>(*lib, QE_TYPE_PCBLABEL);
  ASSERT_EQ(libLabels.size(), 2u);
  EXPECT_EQ(libLabels[0]->GetLayer(), 0x10002001);  // bottom silkscreen swapped to the top
  EXPECT_EQ(libLabels[0]->GetLabelKind(), 9);
  EXPECT_EQ(libLabels[1]->GetLabelKind(), 2);
  EXPECT_EQ(qeTest::Text(libLabels[1]->name), "REF DES");
  EXPECT_EQ(qeTest::Text(libLabels[1]->fontName), "ansifont");
  EXPECT_EQ(libLabels[1]->vJustify, 0x40);
  EXPECT_EQ(libLabels[1]->hJustify, 2);
  EXPECT_DOUBLE_EQ(libLabels[1]->charHeight, 40);
  const auto shapes = ChildrenOf<qePcbShape>(*lib, QE_TYPE_PCBSHAPE);
  // The poly comes first although it was added to the record last: polys are bound ahead of
  // shapes, and the shapes keep their own order.
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[0]->GetLayer(), 0x11000001);  // the user layer stays
  EXPECT_EQ(shapes[1]->GetLayer(), 0x1000D001);
  EXPECT_EQ(shapes[1]->filled, 0);  // a place bound is an outline
  // The mirrored symbol's top silkscreen ends up on the bottom layer, the reverse of the first
  // label's swap: codes ending in 001 and FFE trade places.
  EXPECT_EQ(shapes[2]->GetLayer(), 0x10002FFE);
  EXPECT_EQ(shapes[2]->filled, 1);
  // The component's own labels stay in board coordinates and unswapped.
  const qeInstComp* u1 = FindComp(rig.doc, "U1");
  ASSERT_NE(u1, nullptr);
  ASSERT_EQ(u1->GetLabels().GetCount(), 2);
  EXPECT_EQ(u1->GetLabels().GetAt(0)->GetLayer(), 0x10002FFE);
}

// The type word doubles as the symbol name. None of the placements has a reference, so the step of
// 100 in x keeps them apart, and geometry and component share the same x to be matched.
TEST(AllegroBindGeometry, SymbolTypesGiveLibraryKinds) {
  const std::pair<const char*, int32_t> kinds[] = {
      {"PACKAGE", 0}, {"MECHANICAL", 0x1000000}, {"FORMAT", 0x4000000}};
  BrdBindRig rig;
  rig.StackUp();
  double x = 0;
  for (const auto& [type, kind] : kinds) {
    rig.Records().geometries.Add(Geometry(type, type, "", x, 0, false));
    rig.Records().components.Add(Component(type, type, "", x, 0, 0, false));
    x += 100;
  }
  BindParts(rig);
  for (const auto& [type, kind] : kinds) {
    const qeLibComp* lib = rig.doc.library.FindComp(qeString(type));
    ASSERT_NE(lib, nullptr) << type;
    EXPECT_EQ(lib->GetKind(), kind) << type;
    EXPECT_EQ(lib->GetDesignKind(), QE_KIND_ALLEGRO);
  }
}

// --------------------------------------------------------------- components

TEST(AllegroBindComponents, SharedEditedAndGenericLibraryComponents) {
  BrdBindRig rig;
  PadstackP1(rig);
  // A template without edges; each instance copies it and adds a line around its own position.
  stPOLY_BRD line;
  line.classCode = Code(eBrdTable::Class, "PACKAGE GEOMETRY");
  line.subclassCode = Code(eBrdTable::Subclass, "SILKSCREEN_TOP");
  line.subclassName = "SILKSCREEN_TOP";
  struct Placed {
    const char* type;
    const char* name;
    const char* ref;
    double x;
    bool edited;
    bool geometry;
  };
  // Three pairs: two plain placements of one symbol, two whose pins were edited, and two for which
  // no geometry record exists.
  const Placed placed[] = {
      {"PACKAGE", "SO8", "U1", 100, false, true},  {"PACKAGE", "SO8", "U2", 200, false, true},
      {"PACKAGE", "CON2", "J1", 300, true, true},  {"PACKAGE", "CON2", "J2", 400, true, true},
      {"PACKAGE", "TP", "TP1", 500, false, false}, {"PACKAGE", "TP", "TP2", 600, false, false},
  };
  for (const Placed& p : placed) {
    if (p.geometry) {
      stGEOM_BRD g = Geometry(p.type, p.name, p.ref, p.x, 0, false);
      stPOLY_BRD own = line;
      // Drawn in board coordinates: U1 at x = 100 gets a line from 95 to 105, which must come out
      // as -5 to 5 in the library component.
      own.edges.Add(Line(p.x - 5, 0, p.x + 5, 0, 1));
      g.polys.Add(own);
      rig.Records().geometries.Add(g);
    }
    const stCMP_BRD c = Component(p.type, p.name, p.ref, p.x, 0, 0, false, p.edited);
    rig.Records().components.Add(c);
    rig.Records().pins.Add(Pin(c, "1", p.x + 10, 0, 0));
  }
  BindParts(rig);

  const qeInstComp* u1 = FindComp(rig.doc, "U1");
  const qeInstComp* u2 = FindComp(rig.doc, "U2");
  ASSERT_NE(u1, nullptr);
  ASSERT_NE(u2, nullptr);
  // One library component serves both unedited instances; the first
  // instance's geometry, moved to the symbol's origin, is the one kept.
  EXPECT_EQ(u1->GetLibItem(), u2->GetLibItem());
  // GetLibItem does not return the component type itself, so the cast is checked and a wrong kind
  // of item ends in nullptr, caught by the next line.
  const auto* so8 = dynamic_cast<const qeLibComp*>(u1->GetLibItem());
  ASSERT_NE(so8, nullptr);
  const auto so8Shapes = ChildrenOf<qePcbShape>(*so8, QE_TYPE_PCBSHAPE);
  ASSERT_EQ(so8Shapes.size(), 1u);
  EXPECT_EQ(qeTest::PolygonText(so8Shapes[0]->GetOutline()), "(-5.0000,0.0000) (5.0000,0.0000)");
  ASSERT_EQ(ChildrenOf<qeInstPin>(*so8, QE_TYPE_INSTPIN).size(), 1u);
  EXPECT_EQ(u2->GetPins().GetCount(), 1);  // each instance has its own pins

  // The number in the name counts the edited placements in order. The link name is unique to the
  // instance, while the geometry name keeps the plain symbol name.
  const std::pair<const char*, const char*> edited[] = {{"J1", "CON2_edit_1"}, {"J2", "CON2_edit_2"}};
  for (const auto& [ref, name] : edited) {
    const qeInstComp* j = FindComp(rig.doc, ref);
    ASSERT_NE(j, nullptr) << ref;
    EXPECT_EQ(qeTest::Text(j->GetLinkName()), name);
    EXPECT_EQ(qeTest::Text(j->GetGeometryName()), "CON2");
    EXPECT_EQ(j->GetLibItem(), rig.doc.library.FindComp(qeString(name)));
  }

  // Without geometry: one generic library component per name, holding only
  // copies of the first instance's pins.
  const qeInstComp* tp1 = FindComp(rig.doc, "TP1");
  const qeInstComp* tp2 = FindComp(rig.doc, "TP2");
  ASSERT_NE(tp1, nullptr);
  ASSERT_NE(tp2, nullptr);
  const qeLibComp* generic = rig.doc.library.FindComp(qeString("TP"));
  ASSERT_NE(generic, nullptr);
  // The placements are of type PACKAGE, yet the generic component has the kind that
  // SymbolTypesGiveLibraryKinds expects for MECHANICAL.
  EXPECT_EQ(generic->GetKind(), 0x1000000);
  EXPECT_EQ(tp1->GetLibItem(), generic);
  EXPECT_EQ(tp2->GetLibItem(), generic);
  EXPECT_EQ(generic->GetChildren().GetCount(), 1);
  EXPECT_EQ(generic->GetChildren().GetAt(0)->GetTypeCode(), QE_TYPE_INSTPIN);
  EXPECT_EQ(rig.doc.library.GetComps().GetCount(), 4);  // SO8, CON2_edit_1, CON2_edit_2, TP
  // Linking hands copies to the library; whatever is still a child of the board must name the
  // board as its owner.
  for (int32_t i = 0; i < rig.doc.board.GetChildren().GetCount(); ++i)
    EXPECT_EQ(rig.doc.board.GetChildren().GetAt(i)->GetOwner(), &rig.doc.board);
}

TEST(AllegroBindComponents, MechanicalNamesAndPinTexts) {
  BrdBindRig rig;
  PadstackP1(rig);
  // A mechanical symbol without reference, one with a reference, both with
  // geometry, and one without geometry; their pins have no numbers.
  const stCMP_BRD a = Component("MECHANICAL", "MTG", "", 100, 0, 0, false);
  const stCMP_BRD b = Component("MECHANICAL", "BRK", "H1", 200, 0, 0, false);
  const stCMP_BRD c = Component("MECHANICAL", "FID", "", 300, 0, 0, false);
  rig.Records().geometries.Add(Geometry("MECHANICAL", "MTG", "", 100, 0, false));
  rig.Records().geometries.Add(Geometry("MECHANICAL", "BRK", "H1", 200, 0, false));
  // Two pins each, told apart only by their y, so that the numbers made up for them can be seen to
  // count within a component.
  for (const stCMP_BRD* comp : {&a, &b, &c}) {
    rig.Records().components.Add(*comp);
    rig.Records().pins.Add(Pin(*comp, "", comp->x, 10, 0, ""));
    rig.Records().pins.Add(Pin(*comp, "", comp->x, 20, 0, ""));
  }
  // Pins of a placement no component names are dropped (and freed).
  stCMP_BRD ghost = Component("PACKAGE", "GHOST", "G9", 900, 0, 0, false);
  // No component record is added for this placement, so the pin has no owner to go to, and no
  // library component GHOST may appear either.
  rig.Records().pins.Add(Pin(ghost, "1", 900, 0, 0));
  BindParts(rig);

  struct Expect {
    const char* ref;
    const char* number;
    const char* reference;
  };
  // The reference a component gets first counts as its own for its pins.
  const Expect expects[] = {{"$MechaComp_1", "$MechaPin_2", "$MechaComp_1.$MechaPin_2"},
                            {"H1", "$MechaPin_2", "H1.$MechaPin_2"},
                            {"$MechaComp_2", "$MechaPin_2", "$MechaPin_2"}};
  for (const Expect& e : expects) {
    const qeInstComp* comp = FindComp(rig.doc, e.ref);
    ASSERT_NE(comp, nullptr) << e.ref;
    ASSERT_EQ(comp->GetPins().GetCount(), 2);
    // The second pin is checked because its number, 2, shows that the count starts again in each
    // component.
    const qeInstPin* second = comp->GetPins().GetAt(1);
    EXPECT_EQ(qeTest::Text(second->GetPinNumber()), e.number) << e.ref;
    EXPECT_EQ(qeTest::Text(second->GetAlternateName()), e.number) << e.ref;
    EXPECT_EQ(qeTest::Text(second->GetQualifiedName()), e.reference) << e.ref;
  }
  // The pins' empty net is one design net, made once.
  int32_t empty = 0;
  // The six pins of the three symbols have an empty net name, and they must share one net object
  // instead of making one each.
  for (int32_t i = 0; i < rig.doc.nets.GetNets().GetCount(); ++i)
    empty += rig.doc.nets.GetNets().GetAt(i)->GetNetName().IsEmpty() ? 1 : 0;
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(rig.doc.library.FindComp(qeString("GHOST")), nullptr);
}

TEST(AllegroBindComponents, PinAnglesInTheSymbolFrame) {
  struct Case {
    double compAngle;
    bool mirror;
    double pinAngle;
    double boardAngle;  // on the placed component
    double localAngle;  // in the library component
  };
  // The board angle is the pin's own, wrapped into 0 to 360: -90 gives 270 and 720 gives 0. The
  // local one takes off the component's angle, 350 - 90 = 260, and changes sign when mirrored. A
  // board angle of -1 marks a case where only the range is checked.
  const Case cases[] = {
      {90, false, 350, 350, 260}, {90, true, 350, 350, -260}, {0, false, -90, 270, 270},
      {0, false, 720, 0, 0},      {0, false, 1e300, -1, -1},  // huge: wrapped without a turn-by-turn loop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pinAngle);
    BrdBindRig rig;
    PadstackP1(rig);
    const stCMP_BRD comp = Component("PACKAGE", "SYM", "U1", 100, 50, c.compAngle, c.mirror);
    rig.Records().geometries.Add(Geometry("PACKAGE", "SYM", "U1", 100, 50, c.mirror));
    rig.Records().components.Add(comp);
    rig.Records().pins.Add(Pin(comp, "1", 100, 60, c.pinAngle));
    BindParts(rig);
    const qeInstComp* u1 = FindComp(rig.doc, "U1");
    ASSERT_NE(u1, nullptr);
    ASSERT_EQ(u1->GetPins().GetCount(), 1);
    const double angle = u1->GetPins().GetAt(0)->GetAngle();
    EXPECT_GE(angle, 0);
    EXPECT_LT(angle, 360);
    EXPECT_EQ(u1->GetPins().GetAt(0)->IsMirrored(), c.mirror);
    if (c.boardAngle < 0) continue;
    EXPECT_NEAR(angle, c.boardAngle, 1e-9);
    const auto pins = ChildrenOf<qeInstPin>(*u1->GetLibComp(), QE_TYPE_INSTPIN);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_NEAR(pins[0]->GetAngle(), c.localAngle, 1e-9);
    // The library component describes the symbol unplaced, so its pin is unmirrored and has no net
    // even when the placed pin has both.
    EXPECT_FALSE(pins[0]->IsMirrored());
    EXPECT_TRUE(pins[0]->GetNetName().IsEmpty());
    // (100, 60) about (100, 50): 10 above; turned back by the component's
    // angle and, mirrored, reflected in x.
    const qePoint local = pins[0]->GetOrigin();
    // At 90 degrees back is -90, its sine is -1, and the pin 10 above the origin lands at (10, 0),
    // or at (-10, 0) when mirrored. At 0 degrees it stays at (0, 10).
    const double back = -c.compAngle * M_PI / 180;
    const double lx = -10 * std::sin(back), ly = 10 * std::cos(back);
    EXPECT_NEAR(local.x, c.mirror ? -lx : lx, 1e-9);
    EXPECT_NEAR(local.y, ly, 1e-9);
  }
}

TEST(AllegroBindComponents, ViaSpansAndPadstackKindWords) {
  struct Case {
    const char* start;
    const char* end;
    const char* type;
    int32_t span;
    uint32_t kind;
  };
  // The span follows the layers and not the type word: TOP to SIG3 is of type THROUGH and still
  // gets span 1 and the low bits 2, just like the blind one. Only TOP to BOTTOM uses span 0.
  const Case cases[] = {
      {"TOP", "BOTTOM", "THROUGH", 0, 0x01000000u | 0},
      {"TOP", "SIG3", "THROUGH", 1, 0x01000000u | 2},
      {"GND", "BOTTOM", "BLIND/BURIED", 1, 0x01000000u | 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "-" + c.end);
    BrdBindRig rig;
    PadstackP1(rig);
    stPIN_BRD via;
    via.pinClass = brd::kClassVia;
    via.padstackName = "p1";  // found in any case
    via.padstackType = Code(eBrdTable::PadstackType, c.type);
    via.startLayer = c.start, via.endLayer = c.end, via.x = 5, via.y = 6, via.netName = "GND";
    rig.Records().pins.Add(via);
    rig.reader->BindPins();
    const qeLibStack* stack = rig.doc.library.FindStack(qeString("P1"));
    const auto vias = ChildrenOf<qeInstVia>(rig.doc.board, QE_TYPE_INSTVIA);
    ASSERT_EQ(vias.size(), 1u);
    EXPECT_EQ(vias[0]->GetSpanIndex(), c.span);
    EXPECT_EQ(vias[0]->GetLibItem(), stack);
    // The mask leaves out the third byte, which holds the padstack type and is compared with the
    // keyword's code on the next line.
    EXPECT_EQ(stack->GetKindFlags() & 0xFF00FFFFu, c.kind);
    EXPECT_EQ(stack->GetKindFlags() & 0xFF0000u, Code(eBrdTable::PadstackType, c.type) & 0xFF0000u);
    // The via's span index points into the padstack's list of build-ups, so the entry must name
    // the same first and last layers as the via record.
    const stBuildup span = stack->GetBuildups().GetAt(c.span);
    EXPECT_EQ(span.first, static_cast<int32_t>(rig.reader->LayerOfName(qeString(c.start))));
    EXPECT_EQ(span.last, static_cast<int32_t>(rig.reader->LayerOfName(qeString(c.end))));
  }
}

// ----------------------------------------------------------------- routing

TEST(AllegroBindRouting, TraceKinds) {
  BrdBindRig rig;
  rig.StackUp();
  stTRACE_BRD trace;
  trace.netName = "";
  // The same arc is given twice with only the turn changed, so the sign of the radius is the one
  // thing that may differ in the bound pair apart from the layer.
  stEDGE_BRD cw = Arc(0, 0, 1, 1, 0, 1, 0.5, false);
  cw.subclassName = "TOP";
  stEDGE_BRD ccw = Arc(0, 0, 1, 1, 0, 1, 0.5, true);
  ccw.subclassName = "SIG3";
  stEDGE_BRD wire = Line(0, 0, 5, 0, 2);
  wire.subclassCode = brd::kSubclassWire, wire.subclassName = "WIRE";
  wire.startLayer = "SIG3", wire.endLayer = "BOTTOM";
  // A wire subclass on an arc edge: the result is still an arc segment, since only straight wire
  // edges become bond wires.
  stEDGE_BRD wireArc = cw;
  wireArc.subclassCode = brd::kSubclassWire, wireArc.subclassName = "WIRE";
  stEDGE_BRD text = Line(0, 0, 1, 1);
  text.kind = brd::kKindText;
  for (const stEDGE_BRD& e : {cw, ccw, wire, wireArc, text}) trace.edges.Add(e);
  rig.Records().traces.Add(trace);
  rig.reader->BindTraces();

  const auto& kids = rig.doc.board.GetChildren();
  // Five edges go in and four children come out: the text edge makes none. The rest keep the order
  // of the record, which the indices below count on.
  ASSERT_EQ(kids.GetCount(), 4);
  EXPECT_EQ(kids.GetAt(0)->GetTypeCode(), QE_TYPE_NETSEGARC);
  EXPECT_EQ(static_cast<const qeNetSegArc*>(kids.GetAt(0))->GetCenter().r, -0.5);
  EXPECT_EQ(kids.GetAt(0)->GetLayer(), 1);
  EXPECT_EQ(static_cast<const qeNetSegArc*>(kids.GetAt(1))->GetCenter().r, 0.5);
  EXPECT_EQ(kids.GetAt(1)->GetLayer(), 3);
  ASSERT_EQ(kids.GetAt(2)->GetTypeCode(), QE_TYPE_NETSEGWIRE);
  const auto* bond = static_cast<const qeNetSegWire*>(kids.GetAt(2));
  EXPECT_EQ(bond->GetLayer(), 3);  // from its start layer, not layer 0
  EXPECT_EQ(bond->GetEndLayer(), 4094);
  EXPECT_EQ(bond->width, 2);
  EXPECT_EQ(kids.GetAt(3)->GetTypeCode(), QE_TYPE_NETSEGARC);
  ASSERT_EQ(rig.doc.nets.GetNets().GetCount(), 1);
  EXPECT_TRUE(rig.doc.nets.GetNets().GetAt(0)->GetNetName().IsEmpty());
}

TEST(AllegroBindRouting, HatchedAndVoidedFills) {
  BrdBindRig rig;
  rig.StackUp();
  stSHAPE_BRD voided;
  // The first fill is solid with two voids, the second cross-hatched. The two are stored in
  // different ways, so the checks below look at shapes and outline for one and at the hatch for
  // the other.
  voided.layerText = "GND", voided.netName = "GND";
  voided.outline.Add(Line(0, 0, 10, 0));
  voided.outline.Add(Line(10, 0, 10, 10));
  voided.outline.Add(Line(10, 10, 0, 0));
  stVOID_BRD hole;
  hole.edges.Add(Line(1, 1, 2, 1));
  hole.edges.Add(Line(2, 1, 1, 1));
  voided.voids.Add(hole);
  // The same void is added twice on purpose: both must be kept, not merged.
  voided.voids.Add(hole);
  stSHAPE_BRD hatched;
  hatched.layerText = "TOP", hatched.netName = "VCC", hatched.crossHatched = true;
  hatched.outline.Add(Line(0, 0, 10, 0, 1));
  hatched.outline.Add(Arc(10, 0, 10, 10, 10, 5, 5, false));
  hatched.voids.Add(hole);  // not used
  rig.Records().fills.Add(voided);
  rig.Records().fills.Add(hatched);
  rig.reader->BindFills();

  const auto fills = ChildrenOf<qeNetFill>(rig.doc.board, QE_TYPE_NETFILL);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0]->GetLayer(), 2);
  ASSERT_EQ(fills[0]->GetShapes().GetCount(), 1);
  EXPECT_EQ(fills[0]->GetShapes().GetAt(0)->GetVoids().GetCount(), 2);
  EXPECT_EQ(fills[0]->GetHatch(), nullptr);
  ASSERT_NE(fills[0]->GetOutline(), nullptr);
  EXPECT_NE(fills[0]->GetOutline(), fills[0]->GetShapes().GetAt(0)->GetOutline());  // a copy
  EXPECT_EQ(qeTest::PolygonText(fills[0]->GetOutline()),
            qeTest::PolygonText(fills[0]->GetShapes().GetAt(0)->GetOutline()));

  EXPECT_EQ(fills[1]->GetShapes().GetCount(), 0);
  EXPECT_EQ(fills[1]->GetOutline(), nullptr);
  ASSERT_NE(fills[1]->GetHatch(), nullptr);
  // The hatched outline is split by edge kind: the straight edge becomes a hatch line, the arc a
  // hatch shape with its signed radius at the second point. Its void leaves nothing behind.
  EXPECT_EQ(fills[1]->GetHatch()->GetLines().GetCount(), 1);
  ASSERT_EQ(fills[1]->GetHatch()->GetShapes().GetCount(), 1);
  EXPECT_EQ(fills[1]->GetHatch()->GetShapes().GetAt(0)->GetOutline()->GetAt(1).r, -5);
  EXPECT_EQ(rig.doc.nets.GetNets().GetCount(), 2);
}

// Outline paths and the keepins expected from them. The word "joined" in keepins is a marker, not
// polygon text, and makes the test check the result by point count and gap.
struct OutlineCase {
  const char* name;
  std::vector<std::vector<stEDGE_BRD>> paths;  // one outline shape each
  bool keepinItem;
  std::vector<std::string> keepins;  // the route keepin outlines made
};

TEST(AllegroBindRouting, BoardOutlineAndRouteKeepin) {
  const std::string square =
      "(0.0000,0.0000) (10.0000,0.0000) (10.0000,10.0000) (0.0000,10.0000) (0.0000,0.0000)";
  const OutlineCase cases[] = {
      {"closed polyline",
       {{Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0)}},
       false,
       {square}},
      // Four separate lines, ends within 0.1 mm (3.9 mil) of each other.
      {"four joined lines",
       {{Line(0, 0, 10, 0)}, {Line(10, 0.001, 10, 10)}, {Line(0, 10, 10, 10)}, {Line(0, 0, 0, 10)}},
       false,
       {"joined"}},
      {"route keepin exists",
       {{Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0)}},
       true,
       {}},
      {"open diagonal", {{Line(0, 0, 10, 0), Line(10, 0, 5, 10)}}, false, {}},
  };
  for (const OutlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    BrdBindRig rig;
    rig.StackUp();
    stGEOM_BRD board = Geometry("None", "", "", 0, 0, false);
    for (const auto& path : c.paths) {
      stPOLY_BRD poly;
      poly.classCode = Code(eBrdTable::Class, "BOARD GEOMETRY");
      poly.subclassCode = Code(eBrdTable::Subclass, "OUTLINE");
      poly.subclassName = "OUTLINE";
      for (const stEDGE_BRD& e : path) poly.edges.Add(e);
      board.polys.Add(poly);
    }
    if (c.keepinItem) {
      stSHAPE_BRD keepin;
      keepin.classCode = Code(eBrdTable::Class, "ROUTE KEEPIN");
      keepin.subclassCode = Code(eBrdTable::Subclass, "ALL");
      keepin.subclassName = "ALL";
      keepin.outline.Add(Line(1, 1, 9, 1));
      board.shapes.Add(keepin);
    }
    rig.Records().geometries.Add(board);
    rig.reader->BindGeometries();
    // Everything after this index was added by the step under test, so the outline shapes bound
    // earlier are not counted. The cast in the loop relies on that step adding nothing but shapes.
    const int32_t before = rig.doc.board.GetChildren().GetCount();
    rig.reader->PolygonizeBoardOutline();

    int32_t copies = 0;
    std::vector<std::string> keepins;
    const auto& kids = rig.doc.board.GetChildren();
    for (int32_t i = before; i < kids.GetCount(); ++i) {
      const auto* shape = static_cast<const qePcbShape*>(kids.GetAt(i));
      if (shape->GetLayer() == 0x10001000) ++copies;
      if (shape->GetLayer() == 0x10011000) {
        EXPECT_EQ(shape->filled, 0);
        keepins.push_back(qeTest::PolygonText(shape->GetOutline()));
      }
    }
    // Each outline path is copied whether or not a keepin results. The open path has its ends at
    // (0,0) and (5,10), about 11.2 apart, so it gives a copy and no keepin.
    EXPECT_EQ(copies, static_cast<int32_t>(c.paths.size()));
    ASSERT_EQ(keepins.size(), c.keepins.size());
    // Two of the four lines run against the chain and have to be turned round, and the start and
    // direction of the result are left open. So the test asks for 4 pieces + 1 = 5 points, with
    // the ends closer than 0.1 mm / 0.0254 = 3.9 mil.
    if (!keepins.empty() && c.keepins[0] == "joined") {
      const qePcbShape* made = static_cast<const qePcbShape*>(kids.GetAt(kids.GetCount() - 1));
      // One chain of the four pieces, its ends within the gap.
      ASSERT_EQ(made->GetOutline()->GetCount(), 5);
      const qePoint first = made->GetOutline()->GetAt(0), last = made->GetOutline()->GetAt(4);
      EXPECT_LT(std::hypot(first.x - last.x, first.y - last.y), 3.9);
    } else {
      EXPECT_EQ(keepins, c.keepins);
    }
  }
}

}  // namespace
