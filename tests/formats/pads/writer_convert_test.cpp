// The PADS writer's object steps on boards built in code and on the
// fixtures: decals, part types and parts, pours, lines items, vias,
// signals, free pins and the BoardStation board geometry, then whole files
// read back by our reader.
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePadsObjects.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "geometry/qePolygon.h"
#include "model/library_fixtures.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicShape.h"
#include "pads_support.h"
#include "support/msg_capture.h"
#include "writer_support.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

std::string S(const qeString& s) { return s.GetText() != nullptr ? s.GetText() : ""; }

// A design with conductor layers 1 .. n-1 and 4094, in mils, and the
// converter that works on it directly (no writer copy), so that tests see
// the objects the steps made.
struct Design : qeManagedBoard {
  explicit Design(int32_t kind = KIND_XPEDITION, int32_t n = 2) {
    board.SetDesignKind(kind);
    board.SetUnit(QE_UNIT_MIL);
    board.SetName("DEMO");
    for (int32_t i = 1; i <= n; ++i) {
      qePcbLayer* layer = AddLayer(layers, i == n ? 4094 : i);
      qeString name;
      name.Format("L%d", i);
      layer->SetName(name);
    }
  }
  qeLibPad* Pad(const char* name, double w, double h = 0) {
    qeLibPad* pad = MakePad(name, QE_SHAPE_RECT, w, h > 0 ? h : w);
    library.AddPad(pad);
    return pad;
  }
  qeLibStack* Stack(const char* name, double size = 60, bool hole = true) {
    qeLibStack* stack = MakeStack(name, Pad((std::string("P_") + name).c_str(), size), {1, 4095, 4094});
    stack->SetKindFlags(qeLibStack::KIND_PIN | (hole ? qeLibStack::KIND_THROUGH : qeLibStack::KIND_SMD));
    stack->AddBuildup(1, 4094);
    if (hole) SetHole(stack, 30);
    library.AddStack(stack);
    return stack;
  }
  void SetHole(qeLibStack* stack, double d) {
    auto* h = new qeLibHole();
    h->SetName((std::string("H_") + S(stack->GetName())).c_str());
    h->SetUnit(QE_UNIT_MIL);
    h->kind = QE_SHAPE_CIRCLE;
    h->size = qeSize(d, d);
    h->UpdateOutline();
    h->SetPlatingCode(qeLibHole::PLATED);
    library.AddHole(h);
    stack->SetHole(static_cast<qeInstHole*>(h->CreateInstance(0, 0, 0, false, false)));
  }
  qeLibStack* ViaStack(const char* name, double drill = 12) {
    qeLibStack* stack = MakeStack(name, Pad((std::string("V_") + name).c_str(), 24), {1, 4095, 4094});
    stack->SetKindFlags(qeLibStack::KIND_VIA | qeLibStack::KIND_THROUGH);
    stack->AddBuildup(1, 4094);
    if (drill > 0) SetHole(stack, drill);
    library.AddStack(stack);
    return stack;
  }
  // A footprint of pins (numbers and names as given) on one padstack.
  qeLibComp* Cell(const char* name, qeLibStack* stack, std::vector<std::pair<int32_t, std::string>> pins) {
    auto* cell = new qeLibComp();
    cell->SetName(name);
    cell->SetUnit(QE_UNIT_MIL);
    cell->SetDesignKind(board.GetDesignKind());
    double x = 0;
    for (auto& [number, pinName] : pins) {
      qeInstPin* pin = MakePin(stack, "", x, 0);
      pin->SetPinIndex(number);
      pin->SetPinNumber(pinName.c_str());
      pin->SetSpanIndex(0);
      cell->AddChild(pin);
      x += 100;
    }
    cell->XUpdateBoundBox();
    library.AddComp(cell);
    return cell;
  }
  // A placed component with its pins at (x + 100 k, y) on the nets given.
  qeInstComp* Place(qeLibComp* cell, const char* refDes, double x, double y, std::vector<std::string> nets,
                    bool mirror = false, double angle = 0) {
    auto* comp = static_cast<qeInstComp*>(cell->CreateInstance(x, y, angle, mirror, false));
    comp->SetRefDes(refDes);
    comp->SetPartName(cell->GetName());
    board.AddChild(comp);
    int32_t k = 0;
    for (const qeCadPcb* child : Children(*cell)) {
      if (child->GetTypeCode() != QE_TYPE_INSTPIN) continue;
      const auto* libPin = static_cast<const qeInstPin*>(child);
      qeInstPin* pin = MakePin(static_cast<qeLibStack*>(libPin->GetLibItem()),
                               k < static_cast<int32_t>(nets.size()) ? nets[k].c_str() : "", x + 100 * k, y);
      pin->SetPinIndex(libPin->GetPinIndex());
      pin->SetPinNumber(libPin->GetPinNumber());
      comp->AddPin(pin);
      ++k;
    }
    comp->XUpdateBoundBox();
    return comp;
  }
  static std::vector<qeCadPcb*> Children(const qeLibComp& c) {
    std::vector<qeCadPcb*> out;
    for (int32_t i = 0; i < c.GetChildren().GetCount(); ++i) out.push_back(c.GetChildren().GetAt(i));
    return out;
  }
  qeNetSeg* Seg(const char* net, double x1, double y1, double x2, double y2, int32_t layer = 1) {
    auto* seg = new qeNetSeg();
    seg->Set(x1, y1, x2, y2);
    seg->width = 10;
    seg->SetLayer(layer);
    seg->SetNetName(net);
    board.AddChild(seg);
    seg->XUpdateBoundBox();
    return seg;
  }
  qeInstVia* Via(qeLibStack* stack, const char* net, double x, double y, int32_t span = 0) {
    auto* via = static_cast<qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
    via->SetSpanIndex(span);
    via->SetNetName(net);
    board.AddChild(via);
    return via;
  }
  qeNetFill* Fill(const char* net, int32_t layer, double x0, double y0, double x1, double y1, int32_t mode = 0) {
    auto* fill = new qeNetFill();
    fill->SetLayer(layer);
    fill->SetNetName(net);
    fill->SetOutline(Rect(x0, y0, x1, y1));
    fill->SetMode(mode);
    board.AddChild(fill);
    return fill;
  }
  static qePolygon* Rect(double x0, double y0, double x1, double y1) {
    auto* p = new qePolygon();
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}) p->AddPoint(qePoint(x, y), true);
    return p;
  }
  qePcbShape* Shape(int32_t layer, double x0, double y0, double x1, double y1) {
    auto* shape = new qePcbShape();
    shape->SetLayer(layer);
    shape->filled = 0;
    shape->width = 5;
    shape->SetOutline(Rect(x0, y0, x1, y1));
    board.AddChild(shape);
    shape->XUpdateBoundBox();
    return shape;
  }
  // Runs the whole conversion on the design itself.
  bool Convert(int32_t version = QE_PADS_V9_5) {
    u.nVersion = version;
    return u.ConvertDataBase(&library, &parts, &board);
  }
  qePcbTransUtilPAD u;
};

qePadsDecal* DecalOf(qePcbTransUtilPAD& u, const char* name) { return u.mapDecal.Lookup(qeString(name)); }

std::vector<std::string> StackNames(const qePadsDecal& d) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < d.vecStack.GetCount(); ++i) out.push_back(S(d.vecStack.GetAt(i)->strName));
  return out;
}

std::vector<std::string> PairNames(const qePadsSignal& s) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < s.vecPinPair.GetCount(); ++i)
    out.push_back(S(s.vecPinPair.GetAt(i)->strFrom) + "-" + S(s.vecPinPair.GetAt(i)->strTo));
  return out;
}

const qePadsSignal* SignalOf(const qePcbTransUtilPAD& u, const char* name) {
  for (int32_t i = 0; i < u.vecSignal.GetCount(); ++i)
    if (u.vecSignal.GetAt(i)->strName == name) return u.vecSignal.GetAt(i);
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------ decals

TEST(PadsConvertDecals, StacksGroupByPadstackRotationAndSpan) {
  Design d;
  qeLibStack* a = d.Stack("A");
  qeLibStack* b = d.Stack("B", 80);
  std::vector<std::pair<int32_t, std::string>> pins;
  for (int32_t i = 1; i <= 10; ++i) pins.emplace_back(i, std::to_string(i));
  qeLibComp* cell = d.Cell("TEN", a, pins);
  // Pins 9 and 10 use the other padstack.
  for (qeCadPcb* child : Design::Children(*cell)) {
    auto* pin = static_cast<qeInstPin*>(child);
    if (pin->GetPinIndex() >= 9) pin->SetLibItem(b);
  }
  // A tie: two groups of two, on C then D, ordered C D D C: the group of D
  // reaches two first and stays the default.
  qeLibStack* c = d.Stack("C");
  qeLibStack* dd = d.Stack("D");
  qeLibComp* tie = d.Cell("TIE", c, {{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}});
  auto tiePins = Design::Children(*tie);
  static_cast<qeInstPin*>(tiePins[1])->SetLibItem(dd);
  static_cast<qeInstPin*>(tiePins[2])->SetLibItem(dd);
  // Rotation is part of the key: 0 and 90 on one padstack are two groups.
  qeLibComp* turned = d.Cell("TURN", a, {{1, "1"}, {2, "2"}, {3, "3"}});
  static_cast<qeInstPin*>(Design::Children(*turned)[2])->SetAngle(90);
  ASSERT_TRUE(d.Convert());

  EXPECT_EQ(StackNames(*DecalOf(d.u, "TEN")), (std::vector<std::string>{"0", "9", "10"}));
  EXPECT_EQ(StackNames(*DecalOf(d.u, "TIE")), (std::vector<std::string>{"0", "1", "4"}));
  EXPECT_EQ(StackNames(*DecalOf(d.u, "TURN")), (std::vector<std::string>{"0", "3"}));
  // Terminals at the pins' places in basic units (38,100 per mil).
  const qePadsDecal* ten = DecalOf(d.u, "TEN");
  EXPECT_EQ(ten->mapTerminal.GetCount(), 10);
  EXPECT_EQ(ten->mapTerminal.Lookup(3)->ptPos.x, 200 * 38100.0);
  EXPECT_EQ(S(ten->strUnits), "I");
}

TEST(PadsConvertDecals, TerminalNamesNumbersAndAlternateDecal) {
  Design d;
  qeLibStack* a = d.Stack("A");
  // Two pins with number 2: the later one holds the terminal.
  qeLibComp* dup = d.Cell("DUP", a, {{1, "1"}, {2, "2"}, {2, "2"}});
  // Unnamed pins take $MECH_n, skipping a name another pin carries.
  qeLibComp* mech = d.Cell("MECH", a, {{1, ""}, {2, "$MECH_2"}, {3, ""}});
  // A padstack that never flips gives a second decal, "<name>A".
  qeLibStack* fixed = d.Stack("F");
  fixed->SetFlipMode(qeLibStack::FLIP_NONE);
  d.Cell("SMT", fixed, {{1, "1"}, {2, "2"}});
  (void)dup;
  (void)mech;
  ASSERT_TRUE(d.Convert());

  const qePadsDecal* dupDecal = DecalOf(d.u, "DUP");
  ASSERT_EQ(dupDecal->mapTerminal.GetCount(), 2);
  EXPECT_EQ(dupDecal->mapTerminal.Lookup(2)->ptPos.x, 200 * 38100.0);

  const qePadsDecal* mechDecal = DecalOf(d.u, "MECH");
  std::vector<std::string> names;
  for (auto it = mechDecal->mapTerminal.GetIterator(); it.GetNode() != nullptr; it++)
    names.push_back(S(it.GetNode()->value->strName));
  // The part type step empties terminal names once it made pin names.
  const qePadsPartType* type = nullptr;
  for (int32_t i = 0; i < d.u.vecPartType.GetCount(); ++i)
    if (d.u.vecPartType.GetAt(i)->strName == "MECH") type = d.u.vecPartType.GetAt(i);
  ASSERT_NE(type, nullptr);
  std::vector<std::string> pinNames;
  for (int32_t i = 0; i < type->vecPinName.GetCount(); ++i) pinNames.push_back(S(type->vecPinName.GetAt(i)));
  EXPECT_EQ(pinNames, (std::vector<std::string>{"$MECH_1", "$MECH_2", "$MECH_3"}));

  ASSERT_NE(DecalOf(d.u, "SMTA"), nullptr);
  EXPECT_EQ(S(d.u.mapName2.Lookup(qeString("SMT"))), "SMTA");
  EXPECT_EQ(DecalOf(d.u, "DUPA"), nullptr);
}

TEST(PadsConvertDecals, OversizedStackIsClampedAndReported) {
  Design d;
  // 25,000,000 basic units is about 656 mils.
  qeLibStack* big = d.Stack("BIG", 25000000 / 38100.0);
  d.Cell("HUGE", big, {{1, "1"}});
  MsgCapture msgs;
  ASSERT_TRUE(d.Convert());
  const qePadsDecal* decal = DecalOf(d.u, "HUGE");
  ASSERT_NE(decal, nullptr);
  const qePadsStack* stack = decal->vecStack.GetAt(0);
  for (int32_t i = 0; i < stack->vecPad.GetCount(); ++i) EXPECT_LE(stack->vecPad.GetAt(i)->dSize, 19050000);
  EXPECT_TRUE(msgs.Contains("Over range padstack size HUGE"));
}

// ------------------------------------------------------------ part types and parts

TEST(PadsConvertParts, PinNamesRenumberingAndTheExactOneToNTest) {
  struct Case {
    const char* cell;
    std::vector<std::pair<int32_t, std::string>> pins;
    int32_t version;
    std::vector<std::string> pinNames;     // of the part type
    std::vector<int32_t> terminalNumbers;  // after the step
  };
  const Case cases[] = {
      {"PLAIN", {{1, "1"}, {2, "2"}, {3, "3"}}, QE_PADS_V9_5, {}, {1, 2, 3}},
      // Names 1, 3, 2 on terminals 5, 6, 7: renumbered from the names.
      {"SHUF", {{5, "1"}, {6, "3"}, {7, "2"}}, QE_PADS_V9_5, {}, {1, 2, 3}},
      // 1 + 1 + 4 = 6 = 3 * 4 / 2, but not 1 .. 3: renumbering would merge
      // two terminals, so the names stay pin names.
      {"SUM", {{1, "1"}, {2, "1"}, {3, "4"}}, QE_PADS_V9_5, {"1", "1", "4"}, {1, 2, 3}},
      {"BGA", {{1, "A1"}, {2, "A2"}}, QE_PADS_V9_5, {"A1", "A2"}, {1, 2}},
      {"LONG", {{1, "LONGNAME1"}, {2, "LONGNAME2"}}, QE_PADS_V2005_2, {"LONG1", "LONG2"}, {1, 2}},
      {"TWIN", {{1, "X"}, {2, "X"}}, QE_PADS_V2005_2, {"X", "X1"}, {1, 2}},
      {"TWIN7", {{1, "X"}, {2, "X"}}, QE_PADS_V2007_0, {"X", "X"}, {1, 2}},
  };
  for (const Case& c : cases) {
    Design d;
    qeLibComp* cell = d.Cell(c.cell, d.Stack("A"), c.pins);
    MsgCapture msgs;
    ASSERT_TRUE(d.Convert(c.version));
    ASSERT_EQ(d.u.vecPartType.GetCount(), 1) << c.cell;
    const qePadsPartType* type = d.u.vecPartType.GetAt(0);
    std::vector<std::string> names;
    for (int32_t i = 0; i < type->vecPinName.GetCount(); ++i) names.push_back(S(type->vecPinName.GetAt(i)));
    EXPECT_EQ(names, c.pinNames) << c.cell;
    const qePadsDecal* decal = DecalOf(d.u, c.cell);
    std::vector<int32_t> numbers;
    for (auto it = decal->mapTerminal.GetIterator(); it.GetNode() != nullptr; it++) {
      numbers.push_back(it.GetNode()->key);
      // With pin names the terminals lose theirs.
      if (!c.pinNames.empty()) {
        EXPECT_EQ(S(it.GetNode()->value->strName), "") << c.cell;
      }
    }
    EXPECT_EQ(numbers, c.terminalNumbers) << c.cell;
    if (std::string(c.cell) == "SHUF") {
      // Stacks follow their terminals: only the default stack here.
      EXPECT_EQ(StackNames(*decal), std::vector<std::string>{"0"});
    }
    if (std::string(c.cell) == "LONG" || std::string(c.cell) == "TWIN") {
      EXPECT_TRUE(msgs.Contains("Over range pin number length")) << c.cell;
    }
    (void)cell;
  }
}

TEST(PadsConvertParts, StacksOfRenumberedTerminalsFollowTheirNames) {
  Design d;
  qeLibStack* a = d.Stack("A");
  qeLibStack* b = d.Stack("B", 90);
  qeLibComp* cell = d.Cell("SHUF", a, {{5, "1"}, {6, "3"}, {7, "2"}, {8, "4"}, {9, "5"}});
  // Pins 6 and 7 on their own padstack: their stacks "6" and "7" become
  // "3" and "2" with the terminals.
  auto pins = Design::Children(*cell);
  static_cast<qeInstPin*>(pins[1])->SetLibItem(b);
  static_cast<qeInstPin*>(pins[2])->SetLibItem(b);
  ASSERT_TRUE(d.Convert());
  EXPECT_EQ(StackNames(*DecalOf(d.u, "SHUF")), (std::vector<std::string>{"0", "3", "2"}));
}

TEST(PadsConvertParts, PlacementRotationLabelsAndReports) {
  Design d(KIND_ALLEGRO);
  qeLibComp* cell = d.Cell("R0603", d.Stack("A"), {{1, "1"}, {2, "2"}});
  qeInstComp* r1 = d.Place(cell, "R1", 1000, 500, {}, true, 90);
  r1->SetValue("10k");
  r1->GetAttributes().SetProperty("Value", "old");
  d.Place(cell, "", 0, 0, {});
  MsgCapture msgs;
  ASSERT_TRUE(d.Convert());
  ASSERT_EQ(d.u.vecPart.GetCount(), 1);
  const qePadsPart* part = d.u.vecPart.GetAt(0);
  EXPECT_EQ(S(part->strName), "R1");
  // Allegro: a mirrored component's angle is negated (90 -> 270).
  EXPECT_EQ(part->dRotation, 270);
  EXPECT_EQ(part->ptPos.x, 1000 * 38100.0);
  EXPECT_EQ(part->bMirror, 1);
  EXPECT_EQ(S(part->mapAttr.Lookup(qeString("Value"))), "10k");
  EXPECT_TRUE(msgs.Contains("Ref. Des is empty. R0603"));
}

// A repeated designator must not send the first part's pins to the second:
// each component's pins name the designator made for that component.
TEST(PadsConvertParts, TwoComponentsNamedU1KeepTheirOwnNets) {
  Design d;
  qeLibComp* cell = d.Cell("SO2", d.Stack("A"), {{1, "1"}, {2, "2"}});
  qeLibComp* load = d.Cell("LOAD", d.Stack("L"), {{1, "1"}});
  d.Place(cell, "U1", 0, 0, {"NA", "NB"});
  d.Place(cell, "U1", 0, 1000, {"NC", "ND"});
  d.Place(load, "J1", 2000, 0, {"NA"});
  d.Place(load, "J2", 2000, 1000, {"NC"});
  ASSERT_TRUE(d.Convert());
  ASSERT_EQ(d.u.vecPart.GetCount(), 4);
  EXPECT_EQ(S(d.u.vecPart.GetAt(0)->strName), "U1");
  EXPECT_EQ(S(d.u.vecPart.GetAt(1)->strName), "U1_1");
  ASSERT_NE(SignalOf(d.u, "NA"), nullptr);
  ASSERT_NE(SignalOf(d.u, "NC"), nullptr);
  EXPECT_EQ(PairNames(*SignalOf(d.u, "NA")), std::vector<std::string>{"U1.1-J1.1"});
  EXPECT_EQ(PairNames(*SignalOf(d.u, "NC")), std::vector<std::string>{"U1_1.1-J2.1"});
}

// ------------------------------------------------------------ pours

TEST(PadsConvertPours, NestingPrioritiesNamesOrderAndCopperFlags) {
  Design d(KIND_ALLEGRO);
  // Allegro nesting: the outer fill gets 2, the inner 1.
  qeNetFill* outer = d.Fill("GND", 1, 0, 0, 1000, 1000);
  qeNetFill* inner = d.Fill("GND", 1, 100, 100, 200, 200);
  // A fill with two shapes, the first with a void.
  auto* s1 = new qeNetShape();
  s1->SetOutline(Design::Rect(0, 0, 500, 500));
  s1->AddVoid(Design::Rect(10, 10, 20, 20));
  s1->width = 1;
  outer->AddShape(s1);
  auto* s2 = new qeNetShape();
  s2->SetOutline(Design::Rect(600, 600, 900, 900));
  s2->width = 1;
  outer->AddShape(s2);
  auto* s3 = new qeNetShape();
  s3->SetOutline(Design::Rect(100, 100, 200, 200));
  inner->AddShape(s3);
  // Flags 1: copper only; 0x101: both a pour and a copper item (flags 1).
  qeNetFill* copper = d.Fill("VCC", 1, 2000, 0, 2100, 100, 1);
  qeNetFill* both = d.Fill("VCC", 1, 3000, 0, 3100, 100, 0x101);
  for (qeNetFill* f : {copper, both}) {
    auto* s = new qeNetShape();
    s->SetOutline(Design::Rect(f->GetOutline()->GetAt(0).x, 0, f->GetOutline()->GetAt(0).x + 100, 100));
    f->AddShape(s);
  }
  // Converted directly (no writer), an Allegro board's fills are its own.
  ASSERT_TRUE(d.Convert());
  std::vector<std::string> pours;
  for (int32_t i = 0; i < d.u.vecPour.GetCount(); ++i) {
    const qePadsPour* p = d.u.vecPour.GetAt(i);
    pours.push_back(S(p->strType) + " " + S(p->strName).substr(0, 2) + " " + S(p->strOwner).substr(0, 2) + " " +
                    std::to_string(p->nPriority));
  }
  EXPECT_EQ(pours,
            (std::vector<std::string>{"POUROUT HP HP 2", "HATOUT AN HP 0", "VOIDOUT AN AN 0", "HATOUT AN HP 0",
                                      "POUROUT HP HP 1", "HATOUT AN HP 0", "POUROUT HP HP 0", "HATOUT AN HP 0"}));
  EXPECT_EQ(S(d.u.vecPour.GetAt(1)->strName), "ANP000000");
  EXPECT_EQ(S(d.u.vecPour.GetAt(2)->strName), "ANP000001");
  EXPECT_EQ(S(d.u.vecPour.GetAt(2)->strOwner), "ANP000000");
  EXPECT_EQ(S(d.u.vecPour.GetAt(3)->strName), "ANP000002");
  EXPECT_EQ(S(d.u.vecPour.GetAt(5)->strName), "ANP000003");
  // Copper items: one for the fill of flags 1, one for 0x101, both flags 1.
  int copperItems = 0;
  for (int32_t i = 0; i < d.u.vecLines.GetCount(); ++i) {
    const qePadsLines* l = d.u.vecLines.GetAt(i);
    if (l->strType != "COPPER") continue;
    ++copperItems;
    EXPECT_EQ(l->nFlags, 1);
    EXPECT_EQ(S(l->strSignal), "VCC");
  }
  EXPECT_EQ(copperItems, 2);
}

// Each fill lies inside every fill around it: walking every path of that
// graph would not finish; each depth is worked out once, capped at 251.
TEST(PadsConvertPours, FortyNestedFillsFinishWithTheirDepths) {
  Design d;
  for (int32_t i = 0; i < 40; ++i) d.Fill("GND", 1, i * 10, i * 10, 1000 - i * 10, 1000 - i * 10);
  ASSERT_TRUE(d.Convert());
  ASSERT_EQ(d.u.vecPour.GetCount(), 40);
  EXPECT_EQ(d.u.vecPour.GetAt(0)->nPriority, 40);
  EXPECT_EQ(d.u.vecPour.GetAt(39)->nPriority, 1);
  qePriorityUtil a, b;
  a.vecChild.Add(&b);
  b.vecChild.Add(&a);  // a cycle does not recurse without end either
  EXPECT_LE(a.GetDepth(251), 251);
}

// ------------------------------------------------------------ lines items and vias

TEST(PadsConvertLines, DimensionsOutlinesAndVias) {
  Design d(KIND_ALLEGRO, 6);
  for (int i = 0; i < 3; ++i) {
    auto* dim = new qePcbDim();
    dim->SetLayer(0x10002001);
    dim->SetFirstPoint(new qePoint(0, 0));
    dim->SetSecondPoint(new qePoint(100 + i, 0));
    dim->SetFirstDimensionLine(new qeGfxLine());
    dim->GetFirstDimensionLine()->Set(0, 10, 100, 10);
    d.board.AddChild(dim);
  }
  // An Allegro outline drawn as two shapes gets a third, the rectangle
  // around both.
  d.Shape(0x10001000, 0, 0, 500, 1000);
  d.Shape(0x10001000, 500, 0, 1000, 1000);
  // A via spanning 1 to 3 of six layers on a through padstack is partial.
  qeLibStack* vs = d.ViaStack("VIA20");
  vs->AddBuildup(1, 3);
  d.Via(vs, "N", 10, 10, 1);
  // A via without a hole is skipped (reported), and so is a second one.
  qeLibStack* tp = d.ViaStack("TP", 0);
  d.Via(tp, "N", 20, 20);
  d.Via(tp, "N", 30, 30);
  MsgCapture msgs;
  ASSERT_TRUE(d.Convert());
  std::vector<std::string> items;
  for (int32_t i = 0; i < d.u.vecLines.GetCount(); ++i) {
    const qePadsLines* l = d.u.vecLines.GetAt(i);
    items.push_back(S(l->strName).substr(0, 3) + " " + S(l->strType));
  }
  EXPECT_EQ(items,
            (std::vector<std::string>{"DIM LINES", "DIM LINES", "DIM LINES", "DRW LINES", "DRW LINES", "DRW BOARD"}));
  const qePadsLines* third = d.u.vecLines.GetAt(2);
  for (int32_t i = 0; i < third->vecPiece.GetCount(); ++i) EXPECT_EQ(S(third->vecPiece.GetAt(i)->strDimText), "3");
  // The rectangle around both halves, closed, holds the board.
  const qePadsLines* board = d.u.vecLines.GetAt(5);
  ASSERT_EQ(board->vecPiece.GetCount(), 1);
  EXPECT_EQ(board->vecPiece.GetAt(0)->vecCorner.GetCount(), 5);
  EXPECT_EQ(S(board->vecPiece.GetAt(0)->strType), "CLOSED");

  ASSERT_EQ(d.u.vecVia.GetCount(), 1);
  EXPECT_EQ(S(d.u.vecVia.GetAt(0)->strName), "VIA20_1_3");
  EXPECT_EQ(d.u.vecVia.GetAt(0)->nStartLevel, 1);
  EXPECT_EQ(d.u.vecVia.GetAt(0)->nEndLevel, 3);
  int skipped = 0;
  for (const Report& r : msgs.reports()) skipped += r.message.find("Skip TP via.  TP") != std::string::npos;
  EXPECT_EQ(skipped, 1);
}

// ------------------------------------------------------------ signals

TEST(PadsConvertSignals, RoutedLeftoverAndDirectPairs) {
  Design d;
  qeLibComp* one = d.Cell("ONE", d.Stack("A"), {{1, "1"}});
  // A at 0, B at 1000, C at 2000, all on N1, routed A-B-C on layer 1.
  d.Place(one, "A", 0, 0, {"N1"});
  d.Place(one, "B", 1000, 0, {"N1"});
  d.Place(one, "C", 2000, 0, {"N1"});
  d.Seg("N1", 0, 0, 1000, 0);
  d.Seg("N1", 1000, 0, 2000, 0);
  // A net of one pin gets no signal.
  d.Place(one, "F", 5000, 0, {"N3"});
  ASSERT_TRUE(d.Convert());

  const qePadsSignal* n1 = SignalOf(d.u, "N1");
  ASSERT_NE(n1, nullptr);
  EXPECT_EQ(PairNames(*n1), (std::vector<std::string>{"A.1-C.1", "A.1-B.1"}));
  const qePadsPinPair* routed = n1->vecPinPair.GetAt(0);
  ASSERT_EQ(routed->vecSegment.GetCount(), 3);  // two segment starts and the end pin
  EXPECT_EQ(routed->vecSegment.GetAt(1)->dX, 1000 * 38100.0);
  EXPECT_EQ(routed->vecSegment.GetAt(2)->nLevel, 65);
  EXPECT_EQ(n1->vecPinPair.GetAt(1)->vecSegment.GetCount(), 2);

  EXPECT_EQ(SignalOf(d.u, "N3"), nullptr);
}

TEST(PadsConvertSignals, LayerChangeWithoutViaGetsAPointOffTheLayers) {
  qePadsPinPair pair;
  const struct {
    int32_t level;
    const char* via;
  } points[] = {{0, ""}, {1, ""}, {2, ""}, {2, ""}, {1, "VIA"}, {65, ""}};
  for (const auto& p : points) {
    auto* s = new qePadsSegment();
    s->nLevel = p.level;
    s->strVia = p.via;
    pair.vecSegment.Add(s);
  }
  pair.InsertLayerChanges();
  std::vector<int32_t> levels;
  for (int32_t i = 0; i < pair.vecSegment.GetCount(); ++i) levels.push_back(pair.vecSegment.GetAt(i)->nLevel);
  // 1 -> 2 gets a point on 0; 2 -> 1 at a via and anything to 0 or 65 do not.
  EXPECT_EQ(levels, (std::vector<int32_t>{0, 1, 0, 2, 2, 1, 65}));
}

// The converter keeps its marks to itself: bit 0x80 of the objects' flags
// belongs to the view's selection lists, and an export leaves it alone.
TEST(PadsConvertSignals, SelectionFlagsAreUnchangedByTheConversion) {
  Design d;
  qeLibComp* one = d.Cell("ONE", d.Stack("A"), {{1, "1"}});
  qeInstComp* a = d.Place(one, "A", 0, 0, {"N"});
  qeInstComp* b = d.Place(one, "B", 1000, 0, {"N"});
  qeInstVia* via = d.Via(d.ViaStack("V"), "N", 500, 0);
  d.Seg("N", 0, 0, 500, 0);
  d.Seg("N", 500, 0, 1000, 0, 4094);
  a->GetPins().GetAt(0)->SetFlags(0x80 | qeObjCad::FLAG_SELECTED);
  b->GetPins().GetAt(0)->SetFlags(0);
  via->SetFlags(0x80);
  ASSERT_TRUE(d.Convert());
  EXPECT_EQ(a->GetPins().GetAt(0)->GetFlags(), 0x80u | qeObjCad::FLAG_SELECTED);
  EXPECT_EQ(b->GetPins().GetAt(0)->GetFlags(), 0u);
  EXPECT_EQ(via->GetFlags(), 0x80u);
  // The routed pair passes the via by name.
  const qePadsSignal* n = SignalOf(d.u, "N");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(S(n->vecPinPair.GetAt(0)->vecSegment.GetAt(1)->strVia), "V");
}

// A segment end takes the pin or via within the point tolerance, wherever the
// two fall on either side of the 1e-3 cells the ends are looked up in, and
// of several within it the one listed first on the board.
TEST(PadsConvertSignals, SegmentEndsFindPinsAndViasWithinTheToleranceAcrossCellEdges) {
  const struct {
    double via, end;  // x of the via and of the segment's start (y is 0)
    bool found;
  } cases[] = {
      {7.0, 7.0, true},                  // same point
      {2.0 - 1e-6, 2.0 + 2e-6, true},    // on either side of a cell edge
      {2.0 + 1e-6, 2.0 - 2e-6, true},    // the other way round
      {2.0 - 3e-6, 2.0 + 3e-6, false},   // across the edge, beyond the tolerance
      {-3.0 + 1e-6, -3.0 - 1e-6, true},  // negative coordinates
      {4.5, 4.5 + 5e-6, false},          // inside one cell, beyond the tolerance
  };
  for (const auto& c : cases) {
    Design d;
    qeInstVia* via = d.Via(d.ViaStack("V"), "N1", c.via, 0);
    qeNetSeg* seg = d.Seg("N1", c.end, 0, 100, 0);
    d.u.pBoard = &d.board;
    ASSERT_TRUE(d.u.IndexSegmentEnds());
    EXPECT_EQ(d.u.mapSegStartVia.Lookup(seg), c.found ? via : nullptr) << c.via << " " << c.end;
    EXPECT_EQ(d.u.mapSegEndVia.Lookup(seg), nullptr);
  }

  // Two vias and two pins around one cell corner: the first listed wins,
  // though its cell is not the first one looked at.
  Design d;
  qeLibStack* stack = d.ViaStack("V");
  qeInstVia* first = d.Via(stack, "N1", 5.0 + 1e-6, 5.0 + 1e-6);
  d.Via(stack, "N1", 5.0 - 1e-6, 5.0 - 1e-6);
  qeLibComp* one = d.Cell("ONE", d.Stack("A"), {{1, "1"}});
  qeInstComp* a = d.Place(one, "A", 5.0 + 1e-6, 5.0 - 1e-6, {"N1"});
  d.Place(one, "B", 5.0 - 1e-6, 5.0 + 1e-6, {"N1"});
  qeNetSeg* seg = d.Seg("N1", 0, 0, 5.0, 5.0);
  d.u.pBoard = &d.board;
  ASSERT_TRUE(d.u.IndexSegmentEnds());
  EXPECT_EQ(d.u.mapSegEndVia.Lookup(seg), first);
  EXPECT_EQ(d.u.mapSegEndPin.Lookup(seg), a->GetPins().GetAt(0));
  EXPECT_EQ(d.u.mapSegStartPin.Lookup(seg), nullptr);
}

// ------------------------------------------------------------ free pins and the board geometry

TEST(PadsConvertFreePins, SharedDecalsAndMechNames) {
  Design d;
  qeLibStack* hole = d.Stack("MTG");
  for (auto [x, name] : {std::pair{0.0, ""}, {100.0, "H1"}, {200.0, ""}}) {
    qeInstPin* pin = MakePin(hole, "", x, 0);
    pin->SetPinNumber(name);
    d.board.AddChild(pin);
  }
  // A mirrored free pin with span 1 is keyed with span 2; with span 3,
  // span 3 and odd.
  for (int32_t span : {1, 3}) {
    qeInstPin* pin = MakePin(hole, "", 500, 0);
    pin->SetMirror(true);
    pin->SetSpanIndex(span);
    pin->SetPinNumber(span == 1 ? "M1" : "M3");
    d.board.AddChild(pin);
  }
  // A designator already taken is skipped by the generated names.
  qeLibComp* one = d.Cell("ONE", d.Stack("A"), {{1, "1"}});
  d.Place(one, "$MECH_1", 5000, 0, {});
  // The rotation in the names never takes a locale's decimal comma.
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old != nullptr ? old : "C";
  std::setlocale(LC_ALL, "de_DE.utf8");
  const bool converted = d.Convert();
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(converted);
  std::map<std::string, std::string> parts;
  for (int32_t i = 0; i < d.u.vecPart.GetCount(); ++i)
    parts[S(d.u.vecPart.GetAt(i)->strName)] = S(d.u.vecPart.GetAt(i)->strPartType);
  EXPECT_EQ(parts["$MECH_2"], "MTG_0.00_0_0");
  EXPECT_EQ(parts["H1"], "MTG_0.00_0_0");
  EXPECT_EQ(parts["$MECH_3"], "MTG_0.00_0_0");
  EXPECT_EQ(parts["M1"], "MTG_0.00_2_0");
  EXPECT_EQ(parts["M3"], "MTG_0.00_3_1");
  int decals = 0;
  for (int32_t i = 0; i < d.u.vecDecal.GetCount(); ++i)
    decals += S(d.u.vecDecal.GetAt(i)->strName).rfind("MTG_", 0) == 0;
  EXPECT_EQ(decals, 3);
}

namespace {

// A BoardStation board geometry: a class 0x02 component placed on the
// board, holding a free pin, a shape and a component of CELL at scale 2.
struct GeometryDesign : Design {
  GeometryDesign() : Design(KIND_BOARDSTATION) {
    qeLibStack* a = Stack("A");
    cell = Cell("CELL", a, {{1, "1"}, {2, "2"}});
    geometry = new qeLibComp();
    geometry->SetName("$MechaBoard");
    geometry->SetKind(0x02000000);
    geometry->SetUnit(QE_UNIT_MIL);
    qeInstPin* pin = MakePin(a, "", 50, 50);
    pin->SetPinNumber("FP1");
    geometry->AddChild(pin);
    auto* shape = new qePcbShape();
    shape->SetLayer(0x10001000);
    shape->filled = 0;
    shape->width = 5;
    shape->SetOutline(Rect(0, 0, 400, 300));
    geometry->AddChild(shape);
    inner = static_cast<qeInstComp*>(cell->CreateInstance(100, 100, 0, false, false));
    inner->SetRefDes("K1");
    inner->SetScale(2);
    geometry->AddChild(inner);
    geometry->XUpdateBoundBox();
    library.AddComp(geometry);
    auto* placed = static_cast<qeInstComp*>(geometry->CreateInstance(0, 0, 0, false, false));
    placed->SetRefDes("BOARD");
    board.AddChild(placed);
  }
  qeLibComp* cell;
  qeLibComp* geometry;
  qeInstComp* inner;
};

}  // namespace

TEST(PadsConvertFreePins, BoardGeometryMergesScalesAndFlattens) {
  GeometryDesign d;
  ASSERT_TRUE(d.Convert());
  const qePadsDecal* merged = DecalOf(d.u, "CELL_merge");
  ASSERT_NE(merged, nullptr);
  const qePadsDecal* plain = DecalOf(d.u, "CELL");
  ASSERT_NE(plain, nullptr);
  // Scale 2: the pin 100 mils from the origin lies 200 mils from it.
  EXPECT_EQ(plain->mapTerminal.Lookup(2)->ptPos.x, 100 * 38100.0);
  EXPECT_EQ(merged->mapTerminal.Lookup(2)->ptPos.x, 200 * 38100.0);
  std::vector<std::string> parts;
  for (int32_t i = 0; i < d.u.vecPart.GetCount(); ++i)
    parts.push_back(S(d.u.vecPart.GetAt(i)->strName) + ":" + S(d.u.vecPart.GetAt(i)->strPartType));
  EXPECT_EQ(parts, (std::vector<std::string>{"FP1:A_0.00_0_0", "K1:CELL_merge"}));
  // The geometry's outline shape becomes a drawing item, never "BOARD".
  bool drawn = false;
  for (int32_t i = 0; i < d.u.vecLines.GetCount(); ++i) {
    EXPECT_NE(S(d.u.vecLines.GetAt(i)->strType), "BOARD");
    drawn = drawn || d.u.vecLines.GetAt(i)->vecPiece.GetCount() > 0;
  }
  EXPECT_TRUE(drawn);
}

TEST(PadsConvertFreePins, AComponentPlacedInsideItselfIsRefused) {
  GeometryDesign d;
  // CELL holds a component of CELL: flattening it would never end.
  auto* self = static_cast<qeInstComp*>(d.cell->CreateInstance(0, 0, 0, false, false));
  self->SetRefDes("X");
  d.cell->AddChild(self);
  MsgCapture msgs;
  ASSERT_TRUE(d.Convert());
  EXPECT_TRUE(msgs.Contains("placed inside itself"));
  EXPECT_EQ(DecalOf(d.u, "CELL_merge"), nullptr);
}

TEST(PadsConvertFreePins, OtherSourcesGetNoBoardGeometryStep) {
  GeometryDesign d;
  d.board.SetDesignKind(KIND_XPEDITION);
  ASSERT_TRUE(d.Convert());
  EXPECT_EQ(DecalOf(d.u, "CELL_merge"), nullptr);
}

// Ten copies of a component that holds ten copies of the next, seven
// levels deep, would copy ten million objects: the copies stop at a budget
// and the component is left out, reported once.
TEST(PadsConvertFreePins, FlatteningStopsAtItsCopyBudget) {
  GeometryDesign d;
  qeLibComp* inner = d.cell;
  for (int level = 0; level < 7; ++level) {
    auto* outer = new qeLibComp();
    outer->SetName(("LEVEL" + std::to_string(level)).c_str());
    outer->SetUnit(QE_UNIT_MIL);
    for (int k = 0; k < 10; ++k) {
      auto* c = static_cast<qeInstComp*>(inner->CreateInstance(k, 0, 0, false, false));
      c->SetRefDes("X");
      outer->AddChild(c);
    }
    d.library.AddComp(outer);
    inner = outer;
  }
  auto* top = static_cast<qeInstComp*>(inner->CreateInstance(0, 0, 0, false, false));
  top->SetRefDes("K2");
  d.geometry->AddChild(top);
  MsgCapture msgs;
  ASSERT_TRUE(d.Convert());
  int reported = 0;
  for (const Report& r : msgs.reports())
    reported += r.message.find("would copy more than 100000 objects") != std::string::npos;
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(DecalOf(d.u, "LEVEL6_merge"), nullptr);
  // The other component of the geometry is still merged.
  EXPECT_NE(DecalOf(d.u, "CELL_merge"), nullptr);
}
