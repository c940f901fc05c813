// The export preparation of the board writers: what it names, copies and
// derives for each target, and that the open design stays as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/framework/qeManagedBoard.h"
#include "formats/framework/qePcbWriter.h"
#include "model/library_fixtures.h"
#include "model/model_fixtures.h"
#include "model/qeCadPart.h"
#include "model/qeInstPad.h"
#include "model/qeLibBoard.h"

namespace qeTest {
namespace {

// The smallest concrete writer. The preparation under test is done by the inherited constructor,
// so the tests build a Writer and read its members at once; Export writes nothing.
struct Writer : qePcbWriter {
  using qePcbWriter::qePcbWriter;
  void SetOption(int32_t) override {}
  bool Export(qeFile*) override { return true; }
};

// A design as a document holds it, with layers 1, 2 and 4094.
struct Design : qeManagedBoard {
  // The kind is the format the design comes from; the target is given to the Writer separately.
  // The helpers below work in mm whatever unit the board has, except Pad, which takes its own.
  explicit Design(int32_t kind, int32_t unit = QE_UNIT_MM) {
    board.SetDesignKind(kind);
    board.SetUnit(unit);
    board.SetName("DEMO");
    for (int32_t id : {1, 2, 4094}) AddLayer(layers, id);
  }
  qeLibPad* Pad(const char* name, int32_t kind, double w, double h, int32_t unit = QE_UNIT_MM) {
    qeLibPad* pad = MakePad(name, kind, w, h, unit);
    library.AddPad(pad);
    return pad;
  }
  qeLibHole* Hole(const char* name, double d, int32_t plating = qeLibHole::PLATED) {
    auto* hole = new qeLibHole();
    hole->SetName(name);
    hole->SetUnit(QE_UNIT_MM);
    hole->kind = QE_SHAPE_CIRCLE;
    hole->size = qeSize(d, d);
    // Called once kind and size are set, so that the outline matches them.
    hole->UpdateOutline();
    hole->SetPlatingCode(plating);
    library.AddHole(hole);
    return hole;
  }
  // A hole makes the padstack a through one, no hole a surface one, on top of the given kind. The
  // buildup spans layers 1 to 4094 even when the pad sits on fewer layers.
  qeLibStack* Stack(const char* name, qeLibPad* pad, std::initializer_list<int32_t> layerIds,
                    qeLibHole* hole = nullptr, uint32_t kind = qeLibStack::KIND_PIN) {
    qeLibStack* stack = MakeStack(name, pad, layerIds, QE_UNIT_MM);
    stack->SetKindFlags(kind | (hole != nullptr ? qeLibStack::KIND_THROUGH : qeLibStack::KIND_SMD));
    stack->AddBuildup(1, 4094);
    if (hole != nullptr) {
      auto* h = static_cast<qeInstHole*>(hole->CreateInstance(0, 0, 0, false, false));
      stack->SetHole(h);
    }
    library.AddStack(stack);
    return stack;
  }
  qeLibComp* Cell(const char* name, qeLibStack* stack) {
    auto* cell = new qeLibComp();
    cell->SetName(name);
    cell->SetUnit(QE_UNIT_MM);
    // The pin sits off the origin, at x = -1, so that scaling the cell moves it.
    qeInstPin* pin = MakePin(stack, "", -1, 0);
    pin->SetPinNumber("1");
    cell->AddChild(pin);
    cell->XUpdateBoundBox();
    library.AddComp(cell);
    return cell;
  }
  qeInstComp* Place(qeLibComp* cell, const char* refDes, double x, double y, bool mirror = false) {
    auto* comp = static_cast<qeInstComp*>(cell->CreateInstance(x, y, 0, mirror, false));
    comp->SetRefDes(refDes);
    board.AddChild(comp);
    return comp;
  }
  // Library, parts and board in a fixed order and one fixed version, so two results can be
  // compared byte by byte. The layer manager is not written on its own here.
  std::vector<uint8_t> Bytes() const {
    qeArchiveString out;
    out.SetVersion(VERSION_NOW);
    library.Write(out);
    parts.Write(out);
    board.Write(out);
    return Contents(out);
  }
};

// The keys are pointers, so the order of the values says nothing; the tests compare lists whose
// entries are all equal. A null text becomes an empty string, as std::string cannot be built from
// null.
std::vector<std::string> Values(const qeContainerMap<void*, qeString>& map) {
  std::vector<std::string> out;
  for (auto it = map.GetIterator(); it.GetNode() != nullptr; it++) out.emplace_back(it.GetNode()->value.GetText() ? it.GetNode()->value.GetText() : "");
  return out;
}

TEST(WriterPreparation, BoardStationNumbersSignalLayersInDescriptionsSkippingIdZero) {
  Design d(KIND_PADS);
  // Layer 3 is added after 4094 yet is expected as SIGNAL_3, with 4094 as SIGNAL_4: the numbers
  // follow the ids, not the order of adding. The layer with id 0 gets no number and uses none up.
  AddLayer(d.layers, 3);
  AddLayer(d.layers, 0)->SetName("ALL");
  d.layers.FindLayer(1)->SetName("TOP");
  Writer w(KIND_BOARDSTATION, &d.board);
  const std::pair<uint32_t, const char*> expected[] = {{1, "SIGNAL_1"}, {2, "SIGNAL_2"}, {3, "SIGNAL_3"}, {4094, "SIGNAL_4"}};
  for (const auto& [id, text] : expected) EXPECT_STREQ(w.pMgrLayer->FindLayer(id)->GetDescription(), text) << id;
  EXPECT_STREQ(w.pMgrLayer->FindLayer(0)->GetDescription(), "");
  // The names stay: the design's own names are what the user knows.
  EXPECT_STREQ(w.pMgrLayer->FindLayer(1)->GetName(), "TOP");
  // And nothing reached the open design.
  EXPECT_STREQ(d.layers.FindLayer(1)->GetDescription(), "");
}

TEST(WriterPreparation, BoardGeometryTakesBrdgeomWhenTheBoardNameIsTakenByAnyKind) {
  // In each round one kind of library object bears the board's name, DEMO, and the geometry part
  // has to give way to it.
  for (const char* kind : {"pad", "hole", "stack", "cell"}) {
    Design d(KIND_ALLEGRO);
    qeLibPad* pad = d.Pad(std::string(kind) == "pad" ? "DEMO" : "P1", QE_SHAPE_CIRCLE, 1, 1);
    qeLibHole* hole = d.Hole(std::string(kind) == "hole" ? "DEMO" : "H1", 0.5, qeLibHole::NOT_PLATED);
    qeLibStack* stack = d.Stack(std::string(kind) == "stack" ? "DEMO" : "S1", pad, {1, 4094}, hole);
    if (std::string(kind) == "cell") d.Cell("DEMO", stack);
    // A pin on the board itself, without which an Allegro target would get no geometry part.
    d.board.AddChild(MakePin(stack, "", 5, 5));
    Writer w(KIND_ALLEGRO, &d.board);
    EXPECT_TRUE(w.bBoardGeom);
    EXPECT_NE(w.pMgrPcbLibOwn->FindComp("DEMO_brdgeom"), nullptr) << kind;
    // The set is keyed by the name in capitals, while the part keeps its lower-case suffix.
    EXPECT_TRUE(w.setUsedComp["DEMO_BRDGEOM"]) << kind;
  }
}

TEST(WriterPreparation, BoardGeometryForAllegroNeedsPinsButBoardStationAlwaysGetsOne) {
  Design d(KIND_ALLEGRO);
  Writer allegro(KIND_ALLEGRO, &d.board);
  EXPECT_EQ(allegro.pMgrPcbLibOwn->FindComp("DEMO"), nullptr);
  // The flag is set although no part was made, so it does not tell whether the part exists.
  EXPECT_TRUE(allegro.bBoardGeom);
  Writer boardStation(KIND_BOARDSTATION, &d.board);
  EXPECT_NE(boardStation.pMgrPcbLibOwn->FindComp("DEMO"), nullptr);
  EXPECT_TRUE(boardStation.setUsedComp["DEMO"]);

  // An unplated mounting hole placed as a via becomes a board pin.
  qeLibStack* stack = d.Stack("MH", d.Pad("P3", QE_SHAPE_CIRCLE, 3, 3), {1, 4094}, d.Hole("H2", 2, qeLibHole::NOT_PLATED));
  // The via has no net, and its 2 mm hole is unplated; this is what turns it into a pin of the
  // geometry part.
  d.board.FindOrAddVia("", stack, 0, 10, 10);
  Writer mounted(KIND_ALLEGRO, &d.board);
  const qeLibComp* geometry = mounted.pMgrPcbLibOwn->FindComp("DEMO");
  ASSERT_NE(geometry, nullptr);
  ASSERT_EQ(geometry->GetChildren().GetCount(), 1);
  EXPECT_EQ(geometry->GetChildren().GetAt(0)->GetTypeCode(), QE_TYPE_INSTPIN);
}

TEST(WriterPreparation, ScaledComponentsShareOneScaledCopy) {
  Design d(KIND_BOARDSTATION);
  qeLibComp* cell = d.Cell("R0805", d.Stack("S1", d.Pad("P1", QE_SHAPE_RECT, 1, 1), {1}));
  // Three placements at the same scale, so a copy per component would show up as three.
  for (const char* refDes : {"R1", "R2", "R3"}) d.Place(cell, refDes, 0, 0)->SetScale(1.5);
  Writer w(KIND_ALLEGRO, &d.board);
  // Counted by hand, since a lookup by name would not reveal a duplicate.
  int copies = 0;
  for (int32_t i = 0; i < w.pMgrPcbLibOwn->GetComps().GetCount(); ++i)
    copies += w.pMgrPcbLibOwn->GetComps().GetAt(i)->GetName() == "R0805_1.5";
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(Values(w.mapCompName), std::vector<std::string>(3, "R0805_1.5"));
  EXPECT_TRUE(w.setUsedComp["R0805_1.5"]);
  const qeLibComp* copy = w.pMgrPcbLibOwn->FindComp("R0805_1.5");
  const auto* pin = static_cast<const qeInstPin*>(copy->GetChildren().GetAt(0));
  // The copy holds scaled geometry, not just a new name: the cell's pin at -1 moves to -1 * 1.5 =
  // -1.5.
  EXPECT_NEAR(pin->GetOrigin().x, -1.5, 1e-9);
}

// Names that PADS padstacks get from their pads.
TEST(WriterPreparation, PadstackNamesFromPads) {
  // In these cases the name starts with T where there is a hole and S where there is none, then
  // gives the shape, the size, the drill and any turn: a 1.5 circle with a 0.8 hole is
  // TC1.5D0.8_MM. Centimetres have no suffix text, so the underscore ends the name. A pad of two
  // shapes has no single size to name, and the padstack's own name in capitals is used instead.
  struct Case {
    const char* name;
    int32_t kind;
    double w, h, drill, angle;
    int32_t unit;
    bool twoShapes;
    const char* expected;
  } cases[] = {
      {"through round", QE_SHAPE_CIRCLE, 1.5, 1.5, 0.8, 0, QE_UNIT_MM, false, "TC1.5D0.8_MM"},
      {"rotated rectangle", QE_SHAPE_RECT, 0.6, 1.2, 0, 90, QE_UNIT_MM, false, "SR0.6X1.2ROT90_MM"},
      {"centimetres", QE_SHAPE_CIRCLE, 1, 1, 0, 0, QE_UNIT_CENTI, false, "SC1_"},
      {"two shapes", QE_SHAPE_CIRCLE, 1, 1, 0, 0, QE_UNIT_MIL, true, "SP1_CUSTOM_MIL"},
  };
  for (const Case& c : cases) {
    Design d(KIND_PADS);
    qeLibPad* pad = d.Pad("P", c.kind, c.w, c.h);
    if (c.twoShapes) {
      auto* second = new qeGfxShape();
      second->kind = QE_SHAPE_CIRCLE;
      second->size = qeSize(1, 1);
      second->UpdateOutline();
      pad->AddShape(second);
      pad->XUpdateBoundBox();
    }
    qeLibStack* stack = d.Stack("custom", pad, {1}, c.drill > 0 ? d.Hole("H", c.drill) : nullptr);
    // Changes the unit of the padstack alone; the pad was made in mm, and its size appears in the
    // name as the same number.
    stack->SetUnit(c.unit);
    // Turns the pad as placed in this padstack, not the library pad. Lookup returns a const
    // pointer, hence the cast.
    const_cast<qeInstPad*>(stack->GetPads().Lookup(1))->SetAngle(c.angle);
    Writer w(KIND_ALLEGRO, &d.board);
    // The map is keyed by the writer's own copy of the padstack, which still goes by its old name,
    // so the design's pointer would not find it.
    EXPECT_STREQ(w.mapStackName[w.pMgrPcbLib->FindStack("custom")], c.expected) << c.name;
    EXPECT_TRUE(w.setUsedStack[c.expected]) << c.name;
  }
}

TEST(WriterPreparation, AntipadsGrowByTheirClearanceAndAreNotAddedTwice) {
  // Here drill is the diameter of the figure pad; the padstack has no hole. The growth is added to
  // the whole width, not to each side: 0.8 + 1.3 = 2.1, 1.5 + 2.2 = 3.7 and 3 + 4 = 7.
  const struct {
    double drill, grownBy;
  } cases[] = {{0.8, 1.3}, {1.5, 2.2}, {3.0, 4.0}};
  for (const auto& c : cases) {
    Design d(KIND_ALLEGRO);
    qeLibPad* figure = d.Pad("F", QE_SHAPE_CIRCLE, c.drill, c.drill);
    qeLibStack* stack = d.Stack("S", d.Pad("P", QE_SHAPE_CIRCLE, 2, 2), {1, 4094});
    // The pad on this layer is the source: from it the writer derives the antipad on 0x10009FFF,
    // named after it with _A.
    stack->AddPad(PlacePad(figure, 0x60003000));
    Writer w(KIND_ALLEGRO, &d.board);
    const qeInstPad* antipad = w.pMgrPcbLib->FindStack("S")->GetPads().Lookup(0x10009FFF);
    ASSERT_NE(antipad, nullptr) << c.drill;
    EXPECT_STREQ(antipad->GetGeometryName(), "F_A");
    EXPECT_NEAR(antipad->GetLibPad()->GetWidth(), c.drill + c.grownBy, 1e-9) << c.drill;
  }
  Design d(KIND_ALLEGRO);
  qeLibStack* stack = d.Stack("S", d.Pad("P", QE_SHAPE_CIRCLE, 2, 2), {1, 4094});
  stack->AddPad(PlacePad(d.Pad("F", QE_SHAPE_CIRCLE, 1, 1), 0x60003000));
  // With a pad already on the antipad layer the writer keeps that one and does not even create F_A
  // in the library.
  stack->AddPad(PlacePad(d.Pad("OWN", QE_SHAPE_CIRCLE, 9, 9), 0x10009FFF));
  Writer w(KIND_ALLEGRO, &d.board);
  EXPECT_STREQ(w.pMgrPcbLib->FindStack("S")->GetPads().Lookup(0x10009FFF)->GetGeometryName(), "OWN");
  EXPECT_EQ(w.pMgrPcbLib->FindPad("F_A"), nullptr);
}

TEST(WriterPreparation, PadstackNamedLikeACellGetsPinSuffix) {
  Design d(KIND_ALLEGRO);
  // Padstack and cell share one name, and both are in use: the cell through R1, the padstack
  // through R1's cell and the loose board pin. The padstack is the one that is renamed.
  qeLibStack* stack = d.Stack("R0603", d.Pad("P", QE_SHAPE_CIRCLE, 1, 1), {1, 4094});
  qeLibComp* cell = d.Cell("R0603", stack);
  d.Place(cell, "R1", 0, 0);
  d.board.AddChild(MakePin(stack, "", 5, 5));
  Writer w(KIND_ALLEGRO, &d.board);
  EXPECT_TRUE(w.setPinSuffixed["R0603"]);
  EXPECT_NE(w.pMgrPcbLibOwn->FindStack("R0603_PIN"), nullptr);
}

TEST(WriterPreparation, OneRotatedPadServesEveryPadstackThatTurnsIt) {
  Design d(KIND_ALLEGRO);
  // The sides differ, so a quarter turn can be seen in the size: 1 by 2 becomes 2 by 1.
  qeLibPad* pad = d.Pad("R1X2", QE_SHAPE_RECT, 1, 2);
  for (const char* name : {"A", "B", "C"}) {
    qeLibStack* stack = d.Stack(name, pad, {1});
    const_cast<qeInstPad*>(stack->GetPads().Lookup(1))->SetAngle(90);
  }
  Writer w(KIND_ALLEGRO, &d.board);
  int rotated = 0;
  for (int32_t i = 0; i < w.pMgrPcbLibOwn->GetPads().GetCount(); ++i)
    rotated += w.pMgrPcbLibOwn->GetPads().GetAt(i)->GetName() == "R1X2 Rot90";
  EXPECT_EQ(rotated, 1);
  // One entry for each of the three padstacks, all leading to the same turned pad.
  EXPECT_EQ(Values(w.mapPadName), std::vector<std::string>(3, "R1X2 Rot90"));
  const qeLibPad* turned = w.pMgrPcbLibOwn->FindPad("R1X2 Rot90");
  EXPECT_NEAR(turned->GetWidth(), 2, 1e-9);
  EXPECT_NEAR(turned->GetHeight(), 1, 1e-9);
}

TEST(WriterPreparation, MirroredComponentsOfUnflippablePadstacksGetBottomCopies) {
  Design d(KIND_ALLEGRO);
  qeLibStack* stack = d.Stack("SMD", d.Pad("P", QE_SHAPE_RECT, 1, 2), {1});
  // A padstack that never flips needs a bottom copy of its cell.
  stack->SetFlipMode(qeLibStack::FLIP_NONE);
  qeLibComp* cell = d.Cell("C0402", stack);
  qeInstComp* comp = d.Place(cell, "C1", 0, 0, true);
  qeInstPin* pin = MakePin(stack, "GND", 0, 0);
  // The pin is mirrored along with its component, as it would be for a part on the bottom side.
  pin->SetMirror(true);
  comp->AddPin(pin);
  Writer w(KIND_ALLEGRO, &d.board);
  // This set holds the name of the cell that was copied, while the used set below holds the name
  // of the copy, both in capitals.
  EXPECT_TRUE(w.setBtmComp["C0402"]);
  EXPECT_EQ(Values(w.mapCompName), std::vector<std::string>{"C0402_btm"});
  EXPECT_NE(w.pMgrPcbLibOwn->FindComp("C0402_btm"), nullptr);
  EXPECT_TRUE(w.setUsedComp["C0402_BTM"]);
}

// The preparation works on a copy: the open design's bytes do not move,
// whatever the target renames, derives or adds.
TEST(WriterPreparation, TheOpenDesignIsNeverChanged) {
  for (int32_t target : {KIND_ALLEGRO, KIND_BOARDSTATION, KIND_XPEDITION, KIND_PADS}) {
    // The design gives the preparation plenty to do: a figure pad to derive an antipad from, a
    // component both mirrored and scaled, and a via.
    Design d(KIND_PADS);
    qeLibStack* stack = d.Stack("S", d.Pad("P", QE_SHAPE_RECT, 1, 2), {1, 4094}, d.Hole("H", 0.5));
    stack->AddPad(PlacePad(d.Pad("F", QE_SHAPE_CIRCLE, 0.5, 0.5), 0x60003000));
    qeLibComp* cell = d.Cell("R0603", stack);
    d.Place(cell, "R1", 0, 0, true)->SetScale(2);
    d.board.FindOrAddVia("N", stack, 0, 3, 3);
    const std::vector<uint8_t> before = d.Bytes();
    {
      Writer w(target, &d.board);
      EXPECT_NE(w.pBoard, &d.board);
    }
    EXPECT_EQ(d.Bytes(), before) << std::hex << target;
  }
}

TEST(WriterPreparation, SmallServices) {
  // Code 3 has no suffix and must leave the string as it was, which the starting text "keep" makes
  // visible.
  const std::pair<int32_t, const char*> units[] = {{0, "mil"}, {1, "mm"}, {2, "in"}, {5, "um"}, {8, "bas"}, {3, "keep"}};
  for (const auto& [unit, text] : units) {
    qeString s("keep");
    qePcbWriter::GetUnitSuffix(unit, s);
    EXPECT_STREQ(s, text) << unit;
  }
  Design d(KIND_ALLEGRO);
  d.board.SetBoundBox(qeRect(20, 30, -10, 0));
  // A writer can be built without a board; asked for an outline with no shape to fill, it returns
  // null.
  Writer w(0x50000, nullptr);
  EXPECT_EQ(w.MakeBoardOutline(nullptr), nullptr);
  Writer onBoard(0x50000, &d.board);
  // Set on pBoard, the writer's own board, so the outline below does not depend on how the
  // preparation treated the box in the design.
  onBoard.pBoard->SetBoundBox(qeRect(20, 30, -10, 0));
  qePcbShape shape;
  ASSERT_EQ(onBoard.MakeBoardOutline(&shape), &shape);
  EXPECT_EQ(shape.GetLayer(), 0x10001000);
  const qePolygon* outline = shape.GetOutline();
  ASSERT_EQ(outline->GetCount(), 5);
  // The box was given with its corners swapped, 20 before -10 and 30 before 0, yet the outline
  // starts at the lower left, runs counterclockwise and repeats its first point to close.
  const double xy[5][2] = {{-10, 0}, {20, 0}, {20, 30}, {-10, 30}, {-10, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(outline->GetAt(i).x, xy[i][0]);
    EXPECT_EQ(outline->GetAt(i).y, xy[i][1]);
  }
  EXPECT_EQ(w.nOption, 0xFFFF);
  EXPECT_EQ(w.nOption2, 0);

  auto* part = new qeCadPart();
  part->SetName("RES");
  part->SetGeometry(0, "R0603");
  d.parts.AddPart(part);
  // This cell is in no library, so the part can only be found by comparing its name with the
  // part's geometry name.
  qeLibComp cell;
  cell.SetName("R0603");
  Writer parts(0x50000, &d.board);
  ASSERT_NE(parts.FindPartOfComp(&cell), nullptr);
  EXPECT_STREQ(parts.FindPartOfComp(&cell)->GetName(), "RES");
  // The comparison minds case: r0603 does not match R0603.
  cell.SetName("r0603");
  EXPECT_EQ(parts.FindPartOfComp(&cell), nullptr);
}

}  // namespace
}  // namespace qeTest
