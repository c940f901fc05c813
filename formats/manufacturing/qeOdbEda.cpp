// ODB++ EDA data: the layer list, the packages, and the nets whose subnets
// take features out of the layer records: component pins and vias with
// padstacks made of their pads and holes, traces and planes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "formats/manufacturing/qePcbParserODBView.h"
#include "foundation/qeMsg.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

// Walks the EDA lines once and hands out the features parked in the layer records, so the layer
// and component files must have been read before it. Each net block is a run of subnets: a subnet
// is opened, its feature references move shapes, segments and fills out of the records, and it is
// closed when the next subnet or the end of the block comes. Pins and vias collect pads and holes
// into one padstack and are built only at closing, while the features of traces and planes go
// straight to the board. A claimed feature has its type emptied in the record, so it is used once,
// and what nobody claims stays parked there. The tokens of the last split line are shared state: a
// reader must take what it needs before another line is split.
constexpr int32_t kDrillBits = 0x60003000;
// Set on the padstacks of vias as well as of pins, despite its name.
constexpr uint32_t kPinStack = 0x02000000;
constexpr uint32_t kSurfaceStack = 0x00010000;
constexpr uint32_t kThroughStack = 0x00020000;
// Set when the closing code adds a buildup for the stack's own layer range. A pin on a single
// layer goes without it, a via on a single layer carries it.
constexpr uint32_t kOwnSpan = 0x0002;

// All bits of the mask must be set; a layer that shares only some of them is no drill layer.
bool IsDrillLayer(int32_t layerId) { return (layerId & kDrillBits) == kDrillBits; }
// Bottom of its class: 4094, 4095, or the bottom layer of a class such as
// the bottom mask.
bool IsBottomId(int32_t layerId) { return (layerId & 0xFFE) == 0xFFE; }

qeString Numbered(const char* prefix, int32_t number) {
  qeString name(prefix);
  name += std::to_string(number).c_str();
  return name;
}

// A '#' anywhere in the token counts, not just at its start.
bool HasHash(const qeString& token) {
  return std::string(static_cast<const char*>(token)).find('#') != std::string::npos;
}

// None means that no subnet is open, Other that one is open whose features are left alone. Feature
// references are passed over in both states.
enum class SubnetKind { None, Pin, Via, Trace, Plane, Other };

}  // namespace

// What one subnet gathers from its FID lines until it ends.
struct qePcbParserODBView::stSubnet {
  SubnetKind kind = SubnetKind::None;
  qeString net;
  // Pins.
  qeInstComp* component = nullptr;
  // Reference designator, dot and pin number, such as "U7.3". It finds the toeprint and also names
  // the pin's padstack.
  qeString pinKey;
  // For a pin this may be a padstack the library already holds. For a via it belongs to the subnet
  // until the library accepts it or its content joins another via.
  qeLibStack* stack = nullptr;
  bool stackIsNew = false;
  // Set once a reference reaches a feature with a type, even if no shape could be built from it.
  bool layerSeen = false;
  // Set when a drill has fixed the pin's layer range, after which pads no longer widen it.
  bool drillSpan = false;
  qeInstPad* heldPad = nullptr;  // the pad on layer 4094, added last
  // Vias.
  bool viaFeature = false;
  qePoint viaPosition;
  double viaAngle = 0;
  qeString viaGeometry;
  qeString stackName;
  // Both.
  int32_t lowest = 4094;
  // Starting with lowest at 4094 and highest at 1 lets the first outer pad settle the range: a pad
  // on 1 gives 1..1, and a further one on 4094 gives 1..4094.
  int32_t highest = 1;
  // What AddBuildup returned for the stack's own range, or 0 if none was added. The pin or via
  // instance refers to it.
  int32_t span = 0;
  int32_t skipped = 0;  // FIDs that led nowhere
};

// The step name becomes part of a file path, so a name that fails the check ends the read before
// any file is opened.
void qePcbParserODBView::ReadEdaData() {
  if (pBoard == nullptr || !IsSafeJobName(strStepName)) return;
  qeString relative("steps/");
  relative += strStepName;
  relative += "/eda/data";
  qeContainerLinear<qeString> lines;
  if (!LoadJobFile(relative, lines)) return;
  ReadEdaLines(lines);
}

void qePcbParserODBView::ReadEdaLines(const qeContainerLinear<qeString>& lines) {
  if (pBoard == nullptr || pMgrPcbLib == nullptr) return;
  // The map holds plain pointers to vias and padstacks of an earlier read; a new read must not
  // join to those.
  mapPlacedVia.clear();
  int32_t unit = 2;
  int32_t packageIndex = 0;
  // The loop has no step of its own: NextLine advances the iterator, and the block readers return
  // the place where reading goes on.
  for (auto it = lines.GetIterator(); it.GetNode() != nullptr;) {
    const qeString& line = NextLine(it);
    int32_t n = SplitLine(line, " \t");
    // Version 8 also writes pairs such as "UNITS=MM", which blanks leave as one token.
    if (nOdbVersion == 8 && n == 1) n = SplitLine(line, "=");
    if (n == 0 || HasHash(GetToken(0))) continue;
    const qeString head = GetToken(0);
    if (head == "LYR") {
      for (int32_t i = 1; i < n; ++i) {
        std::string name(static_cast<const char*>(GetToken(i)));
        // Names are kept in upper case for the lookup in mapLayerByName. The cast to unsigned char
        // is needed because toupper is undefined for negative values.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The position in this list is the layer number that feature references use, so the order
        // must stay that of the file.
        vecEdaLayerName.Add(qeString(name.c_str()));
      }
    } else if ((head == "U" || head == "UNITS") && n >= 2) {
      unit = UnitFromWord(GetToken(1));
    } else if (head == "PKG") {
      it = ReadPackage(it, packageIndex++, unit);
    } else if (head == "NET") {
      it = ReadNet(it);
    }
  }
}

// Expects the NET line to be the last line split, since the name comes from its tokens. Reads up
// to the first line that is neither SNT nor FID and returns that line's position, or the end of
// the list.
qeIteratorLinear<qeString> qePcbParserODBView::ReadNet(qeIteratorLinear<qeString> line) {
  std::string name(static_cast<const char*>(GetToken(1)));
  // Cuts the attributes off: "GND;0=1" becomes "GND". Without a ';' find gives npos and the whole
  // name stays.
  name = name.substr(0, name.find(';'));
  const qeString netName(name.c_str());
  // A net that is already known is kept, so a repeated name adds no second one.
  if (!netName.IsEmpty() && pMgrNet != nullptr && pMgrNet->FindNet(netName) == nullptr) {
    auto* net = new qeCadNet();
    net->SetNetName(netName);
    pMgrNet->AddNet(net);
  }
  stSubnet subnet;
  int32_t skipped = 0;
  while (line.GetNode() != nullptr) {
    // Remembered before NextLine moves on, so that the line ending the block can be handed back.
    const qeIteratorLinear<qeString> at = line;
    const qeString& text = NextLine(line);
    int32_t n = SplitLine(text, " \t");
    if (nOdbVersion == 8 && n == 1) n = SplitLine(text, "=");
    const qeString& head = GetToken(0);
    if (head == "SNT") {
      // The count must be taken over before the subnet is replaced below. For the last subnet this
      // happens after the loop.
      skipped += subnet.skipped;
      // Before the first SNT the kind is None and this does nothing.
      EndSubnet(subnet);
      subnet = stSubnet();
      BeginSubnet(subnet, netName);
    } else if (head == "FID") {
      if (subnet.kind != SubnetKind::None && subnet.kind != SubnetKind::Other && !ReadFeatureReference(subnet))
        ++subnet.skipped;
    } else {
      // The line that ends the block is the driver's to read: a "NET" right
      // after the last FID starts the next net.
      line = at;
      break;
    }
  }
  skipped += subnet.skipped;
  EndSubnet(subnet);
  if (skipped > 0) {
    qeMsgReport(
        QE_LEVEL_WARNING, "QEMSG_PCBPARSER_INCOMPLETE_S",
        qeMsgFormat("net %s: %d feature references to no layer or feature skipped", name.c_str(), skipped).GetText());
  }
  return line;
}

// Works on the tokens of the SNT line. "SNT TOP T 4 2" is pin 2 of component 4 in the top
// component layer.
void qePcbParserODBView::BeginSubnet(stSubnet& subnet, const qeString& net) {
  subnet.net = net;
  const qeString kind = GetToken(1);
  if (kind == "TOP") {
    subnet.kind = SubnetKind::Pin;
    qePcbTransUtilODB* record = ComponentLayer(GetToken(2) == "T");
    const int32_t number = qeOdbWholeNumber(GetToken(4));
    subnet.component =
        record != nullptr && number != ODB_NO_NUMBER ? record->GetComponent(qeOdbWholeNumber(GetToken(3))) : nullptr;
    // The kind stays Pin with no padstack: pads are then left in the record, while lines and
    // surfaces are still given to the net.
    if (subnet.component == nullptr) return;
    subnet.pinKey = subnet.component->GetRefDes();
    subnet.pinKey += ".";
    subnet.pinKey += std::to_string(number).c_str();
    // A pin may be spread over several subnets; the later ones add to the padstack registered by
    // the first.
    subnet.stack = pMgrPcbLib->FindStack(subnet.pinKey);
    if (subnet.stack == nullptr) {
      subnet.stack = new qeLibStack;
      subnet.stack->SetDesignKind(QE_KIND_ODB);
      subnet.stackIsNew = true;
    }
  } else if (kind == "VIA") {
    subnet.kind = SubnetKind::Via;
    // The counter moves on for each via subnet, even if its padstack is later joined to another or
    // refused.
    subnet.stackName = Numbered("LIB_STACK.", nStackCounter++);
    // The padstack is registered when the subnet ends, unless it joins a
    // via already standing at its place; a name the library holds already
    // leaves the subnet's features to the board's free objects.
    if (pMgrPcbLib->FindStack(subnet.stackName) == nullptr) {
      subnet.stack = new qeLibStack;
      subnet.stack->SetDesignKind(QE_KIND_ODB);
      subnet.stack->SetName(subnet.stackName);
    }
  } else if (kind == "TRC") {
    subnet.kind = SubnetKind::Trace;
  } else if (kind == "PLN") {
    subnet.kind = SubnetKind::Plane;
  } else {
    // Other subnet kinds leave their features to the board's free objects.
    subnet.kind = SubnetKind::Other;
  }
}

// "FID C 3 17" refers to feature 17 of layer 3 in the LYR list. False makes the caller count the
// reference as skipped; true also covers features that are left in place on purpose.
bool qePcbParserODBView::ReadFeatureReference(stSubnet& subnet) {
  if (GetTokenCount() < 4) return false;
  const int32_t layer = qeOdbWholeNumber(GetToken(2));
  if (layer < 0 || layer >= vecEdaLayerName.GetCount()) return false;
  qePcbTransUtilODB* record = mapLayerByName.Lookup(vecEdaLayerName.GetAt(layer));
  if (record == nullptr) return false;
  // Silkscreen and documentation belong to no net: their features stay.
  if (record->strType == "DOCUMENT" || record->strType == "SILK_SCREEN") return true;
  const int32_t index = qeOdbWholeNumber(GetToken(3));
  const qeString type = record->GetFeatureType(index);
  if (type.IsEmpty()) return false;
  subnet.layerSeen = true;
  const char letter = type.GetAt(0);
  if (letter == 'S') {
    // Emptying the type marks the feature as claimed, so a second reference to it finds nothing to
    // take.
    record->vecFeatureType.GetAt(index) = "";
    qeNetFill* fill = record->mapFill.Lookup(index);
    if (fill == nullptr) return true;
    // The record lets go of the fill before the board takes it, so that it has one owner. Segments
    // and shapes below are handed over the same way.
    record->mapFill.SetAt(index, nullptr);
    fill->SetNetName(subnet.net);
    fill->XUpdateBoundBox();
    GetBoardServices()->AddChild(pBoard, fill);
    return true;
  }
  if (letter == 'L') {
    record->vecFeatureType.GetAt(index) = "";
    qeNetSeg* segment = record->mapSegment.Lookup(index);
    if (segment == nullptr) return true;
    record->mapSegment.SetAt(index, nullptr);
    segment->SetNetName(subnet.net);
    GetBoardServices()->AddChild(pBoard, segment);
    return true;
  }
  if (letter != 'P' && letter != 'A') return true;
  // A pin without its component leaves the pad to the free features.
  if (subnet.kind == SubnetKind::Pin && subnet.stack == nullptr) return true;
  if (subnet.kind == SubnetKind::Via && subnet.stack == nullptr) return true;
  // Claimed even when no shape could be built for it; such a reference is not counted as skipped.
  record->vecFeatureType.GetAt(index) = "";
  qePcbShape* shape = record->vecFeatureShape.GetAt(index);
  if (shape == nullptr) return true;
  record->vecFeatureShape.GetAt(index) = nullptr;
  switch (subnet.kind) {
    case SubnetKind::Pin:
      TakePinFeature(subnet, record, shape);
      break;
    case SubnetKind::Via:
      TakeViaFeature(subnet, record, shape);
      break;
    case SubnetKind::Trace:
      // An arc's outline holds start, centre and end in that order, as ReadArc stores them. On a
      // trace it becomes an arc segment of the net.
      if (letter == 'A' && shape->GetOutline() != nullptr && shape->GetOutline()->GetCount() == 3) {
        const qePolygon* outline = shape->GetOutline();
        auto* arc = new qeNetSegArc;
        arc->start = outline->GetAt(0);
        arc->end = outline->GetAt(2);
        arc->SetCenter(outline->GetAt(1));
        arc->width = shape->width;
        arc->SetLayer(shape->GetLayer());
        arc->SetNetName(subnet.net);
        arc->XUpdateBoundBox();
        // The outline belongs to the shape, so the shape may go only after its points have been
        // copied.
        delete shape;
        GetBoardServices()->AddChild(pBoard, arc);
      } else {
        GetBoardServices()->AddChild(pBoard, shape);
      }
      break;
    // Only planes arrive here, because ReadNet calls for neither None nor Other.
    default:
      GetBoardServices()->AddChild(pBoard, shape);
      break;
  }
  return true;
}

// Registers the shape as a library pad under a fresh number and returns an instance that refers to
// it by name. The caller takes over the instance.
qeInstPad* qePcbParserODBView::MakeLibPadInstance(qePcbShape* shape, int32_t layer, const char* prefix) {
  const qeString name = Numbered(prefix, nPadCounter++);
  auto* pad = new qeLibPad;
  pad->SetDesignKind(QE_KIND_ODB);
  pad->SetName(name);
  pad->SetUnit(nBoardUnit);
  SymbolToLibPad(pad, shape);
  pad->XUpdateBoundBox();
  if (!pMgrPcbLib->AddPad(pad)) delete pad;
  auto* instance = new qeInstPad;
  // Looked up by name and not taken from the local pointer, which has been deleted if the library
  // refused the pad.
  instance->SetLibItem(pMgrPcbLib->FindPad(name));
  instance->SetGeometryName(name);
  instance->SetLinkName(name);
  instance->SetLayer(layer);
  return instance;
}

qeInstHole* qePcbParserODBView::MakeLibHoleInstance(qePcbShape* shape, int32_t layer, const char* prefix) {
  // A ".drill" value of "1" marks a hole without plating. A hole that lacks the attribute counts
  // as plated.
  const bool nonPlated =
      shape->GetAttributes().GetAttributes().Contains(".drill") && shape->GetAttributes().GetAttribute(".drill") == "1";
  const qeString name = Numbered(prefix, nHoleCounter++);
  auto* hole = new qeLibHole;
  hole->SetDesignKind(QE_KIND_ODB);
  hole->SetName(name);
  hole->SetUnit(nBoardUnit);
  hole->SetPlatingCode(nonPlated ? 4 : 2);
  SymbolToLibHole(hole, shape);
  hole->XUpdateBoundBox();
  if (!pMgrPcbLib->AddHole(hole)) delete hole;
  auto* instance = new qeInstHole;
  instance->SetLibItem(pMgrPcbLib->FindHole(name));
  instance->SetGeometryName(name);
  instance->SetLinkName(name);
  instance->SetLayer(layer);
  return instance;
}

// Puts one pad or drill of a pin into its padstack. The shape is first brought into the pin's own
// frame, because the library pad or hole is made from it afterwards.
void qePcbParserODBView::TakePinFeature(stSubnet& subnet, qePcbTransUtilODB* record, qePcbShape* shape) {
  const stToeprint& toeprint = FindToeprint(subnet.pinKey);
  const qePoint pinPosition = toeprint.position;
  const double pinRotation = toeprint.rotation;
  const bool bottom = subnet.component->IsMirrored();
  // The pad in the pin's frame: offset from the toeprint, unmirrored and
  // turned back by the toeprint's rotation.
  qePoint offset(shape->position.x - pinPosition.x, shape->position.y - pinPosition.y);
  // With the toeprint at (10, 5) and the pad at (12, 5), the offset (2, 0) becomes (-2, 0) on a
  // mirrored component, before the turn.
  if (bottom) offset.x = -offset.x;
  const double padRotation = shape->GetRotation();
  if (pinRotation != padRotation || padRotation != subnet.component->GetAngle())
    RotateSymbolShape(shape, 0.0 - (padRotation + pinRotation));
  qeRotatePointAboutXY(offset, 0.0 - pinRotation, 0, 0);
  shape->position = qePoint(offset.x, offset.y);
  const int32_t layer = record->nLayerId;
  if (IsDrillLayer(layer)) {
    subnet.stack->SetHole(MakeLibHoleInstance(shape, layer));
    const int32_t start = LayerIdByName(record->strStartName, -1);
    const int32_t end = LayerIdByName(record->strEndName, -1);
    // An id above 4094 lies outside the board's layer range and stands for the outer side: 1 at
    // the start, 4094 at the end. An unknown name gives -1 and leaves the value as it was.
    if (start >= 0) subnet.lowest = start > 4094 ? 1 : start;
    if (end >= 0) subnet.highest = end > 4094 ? 4094 : end;
    if (start >= 0 && end >= 0 && subnet.lowest >= 1) {
      subnet.span = subnet.stack->AddBuildup(subnet.lowest, subnet.highest);
      subnet.drillSpan = true;
    }
    return;
  }
  qeInstPad* pad = MakeLibPadInstance(shape, layer);
  int32_t id = layer;
  // A pad on the bottom layer of a higher class moves to that class's top layer if the stack has
  // none there: 0x1FFE becomes 0x1001.
  if (IsBottomId(id) && id > 4095) {
    const int32_t top = (id & ~0xFFF) | 1;
    if (subnet.stack->GetPad(top) == nullptr) id = top;
  }
  pad->SetLayer(id);
  // Whether this pad stays on 4094 or moves to layer 1 depends on the pin's other pads, so
  // EndPinSubnet decides. If several come, the last one wins.
  if (id == 4094) {
    delete subnet.heldPad;
    subnet.heldPad = pad;
  } else {
    subnet.stack->AddPad(pad);
  }
  if (!subnet.drillSpan && record->bBoardSignal && id != 0 && id <= 4094) {
    if (id < subnet.lowest) {
      subnet.lowest = id;
    } else if (id > subnet.highest) {
      subnet.highest = id;
    }
  }
}

// Unlike a pin, a via has no toeprint: its place and angle are those of the last feature read, and
// the shape is moved to the origin so that the padstack holds it relative to the via.
void qePcbParserODBView::TakeViaFeature(stSubnet& subnet, qePcbTransUtilODB* record, qePcbShape* shape) {
  subnet.viaFeature = true;
  subnet.viaAngle = shape->GetRotation();
  subnet.viaPosition = qePoint(shape->position.x, shape->position.y);
  shape->position = qePoint(0, 0);
  // A drill usually names no geometry: the via keeps the last name given.
  const qeString geometry = shape->GetAttributes().GetAttribute(".geometry");
  if (!geometry.IsEmpty()) subnet.viaGeometry = geometry;
  const int32_t layer = record->nLayerId;
  if (IsDrillLayer(layer)) {
    qeInstHole* hole = MakeLibHoleInstance(shape, layer);
    // Saved so that the link name still leads to the library hole once the geometry name has
    // become the via's.
    const qeString holeName = hole->GetLinkName();
    hole->SetGeometryName(subnet.viaGeometry);
    hole->SetLinkName(holeName);
    subnet.stack->SetHole(hole);
    const int32_t start = LayerIdByName(record->strStartName, -1);
    const int32_t end = LayerIdByName(record->strEndName, -1);
    if (start >= 0) subnet.lowest = start > 4094 ? 1 : start;
    if (end >= 0) subnet.highest = end > 4094 ? 4094 : end;
    return;
  }
  qeInstPad* pad = MakeLibPadInstance(shape, layer);
  subnet.stack->AddPad(pad);
  // Layer 0 and ids above 4094, such as masks, do not count for the range. Here a pad may still
  // widen a range that a drill has set.
  if (record->bBoardSignal && layer != 0 && layer <= 4094) {
    if (layer < subnet.lowest) {
      subnet.lowest = layer;
    } else if (layer > subnet.highest) {
      subnet.highest = layer;
    }
  }
}

// Resetting the kind makes a second call on the same subnet do nothing.
void qePcbParserODBView::EndSubnet(stSubnet& subnet) {
  if (subnet.kind == SubnetKind::Pin) EndPinSubnet(subnet);
  if (subnet.kind == SubnetKind::Via) EndViaSubnet(subnet);
  subnet.kind = SubnetKind::None;
}

// Names, flags and registers the padstack, then puts the pin on the component and a copy on its
// library part. Steps that fail on the way delete only a padstack the library does not hold.
void qePcbParserODBView::EndPinSubnet(stSubnet& subnet) {
  qeLibStack* stack = subnet.stack;
  if (stack == nullptr) return;
  if (!subnet.layerSeen) {
    // Nothing of the pin was found: a new padstack is not kept.
    if (subnet.stackIsNew) delete stack;
    return;
  }
  stack->SetName(subnet.pinKey);
  uint32_t kind = kPinStack;
  if (subnet.lowest == subnet.highest) {
    kind |= kSurfaceStack;
  } else {
    kind |= kThroughStack;
    int32_t lowest = subnet.lowest;
    int32_t highest = subnet.highest;
    // A padstack can already have a range, from its first buildup; the pin's range is widened to
    // include it.
    if (stack->GetBuildups().GetCount() > 0) {
      const stBuildup& first = stack->GetBuildups().GetAt(0);
      lowest = std::min(lowest, first.first);
      highest = std::max(highest, first.last);
    }
    // A pin without a pad on a signal layer still has 4094..1; turned round it is the full board
    // and needs no buildup of its own.
    if (lowest > highest) std::swap(lowest, highest);
    if (!(lowest == 1 && highest == 4094)) {
      subnet.span = stack->AddBuildup(lowest, highest);
      kind |= kOwnSpan;
    }
  }
  stack->SetKindFlags(kind);
  stack->SetUnit(nBoardUnit);
  if (subnet.heldPad != nullptr) {
    // The single outer pad of a component on the bottom is kept on layer 1, as in the unmirrored
    // library form. If layer 1 is taken, the pad stays on 4094.
    if (subnet.component->IsMirrored() && stack->GetPad(1) == nullptr) subnet.heldPad->SetLayer(1);
    stack->AddPad(subnet.heldPad);
    subnet.heldPad = nullptr;
  }
  stack->XUpdateBoundBox();
  if (subnet.stackIsNew && !pMgrPcbLib->AddStack(stack)) {
    delete stack;
    return;
  }
  subnet.stackIsNew = false;

  qeInstComp* component = subnet.component;
  const stToeprint& toeprint = FindToeprint(subnet.pinKey);
  const qeString& pinName = toeprint.name;
  // A later subnet of the same pin has only extended the padstack; the pin itself exists already.
  if (component->FindPin(pinName) != nullptr) return;
  const qePoint position = toeprint.position;
  const double rotation = toeprint.rotation;
  const bool bottom = component->IsMirrored();
  auto* pin = new qeInstPin;
  pin->SetPinNumber(pinName);
  pin->SetQualifiedName(pinName);
  pin->SetGeometryName(subnet.pinKey);
  pin->SetNetName(subnet.net);
  pin->SetLibItem(stack);
  pin->SetSpanIndex(subnet.span);
  pin->SetAngle(rotation);
  pin->SetPosition(position);
  pin->SetMirror(bottom);
  component->AddPin(pin);

  auto* library = static_cast<qeLibComp*>(component->GetLibItem());
  if (library == nullptr) return;
  // Takes the position back into the library part's frame: origin off, mirror undone, rotation
  // undone. On a mirrored, unrotated component at (10, 10), a pin at (8, 10) gets (2, 0).
  qePoint local(position.x - component->GetOrigin().x, position.y - component->GetOrigin().y);
  if (bottom) local.x = -local.x;
  qeRotatePointAboutXY(local, 0.0 - component->GetAngle(), 0, 0);
  auto* own = new qeInstPin;
  own->SetPinNumber(pinName);
  own->SetQualifiedName(pinName);
  own->SetGeometryName(subnet.pinKey);
  own->SetNetName(subnet.net);
  own->SetLibItem(stack);
  own->SetSpanIndex(subnet.span);
  own->SetAngle(rotation);
  own->SetPosition(qePoint(local.x, local.y));
  own->XUpdateBoundBox();
  // Adding merges the pin's box into the library's: no walk over every
  // child per pin.
  library->AddChild(own);
}

int32_t qePcbParserODBView::SetViaSpan(qeLibStack* stack, int32_t lowest, int32_t highest) const {
  int32_t span = 0;
  uint32_t kind = 0;
  if (lowest == highest) {
    span = stack->AddBuildup(lowest, highest);
    kind = kPinStack | kSurfaceStack | kOwnSpan;
  } else {
    kind = kPinStack | kThroughStack;
    // The reversed pair is the untouched starting range of a via without signal pads or drill
    // span; it counts as the full board too.
    if (!(lowest == 1 && highest == 4094) && !(lowest == 4094 && highest == 1)) {
      span = stack->AddBuildup(lowest, highest);
      kind |= kOwnSpan;
    }
  }
  stack->SetKindFlags(kind);
  stack->SetUnit(nBoardUnit);
  stack->XUpdateBoundBox();
  return span;
}

qePcbParserODBView::ViaPlace qePcbParserODBView::PlaceOfVia(const stSubnet& subnet) const {
  // Places closer than a millionth of the board unit are one place: the
  // same via written twice reads the same numbers.
  const auto grid = [](double v) { return std::isfinite(v) ? std::llround(v * 1e6) : 0LL; };
  // The net name is part of the key, so vias of different nets never join. Coordinates 1.25 and
  // 1.2500001 both give 1250000, and a value that is not finite gives 0.
  return {std::string(static_cast<const char*>(subnet.net)), grid(subnet.viaPosition.x),
          grid(subnet.viaPosition.y)};
}

// Moves into the standing via what it lacks. On a layer both have, the standing pad stays, and the
// other is left in the subnet's stack, which the caller deletes.
void qePcbParserODBView::JoinPlacedVia(stPlacedVia& placed, stSubnet& subnet) {
  qeLibStack* from = subnet.stack;
  qeLibStack* into = placed.stack;
  // The layers are listed first because TakePad changes the map being walked.
  std::vector<int32_t> layers;
  for (auto it = from->GetPads().GetIterator(); it.GetNode() != nullptr; it++)
    if (!into->GetPads().Contains(it.GetNode()->key)) layers.push_back(static_cast<int32_t>(it.GetNode()->key));
  for (int32_t layer : layers) into->AddPad(from->TakePad(layer));
  // Cloned because the other stack keeps its own hole and is about to be deleted.
  if (into->GetHole() == nullptr && from->GetHole() != nullptr) into->SetHole(from->GetHole()->Clone());
  placed.lowest = std::min(placed.lowest, subnet.lowest);
  placed.highest = std::max(placed.highest, subnet.highest);
  // The old buildups describe the range before the join. The full board goes in first again, and
  // SetViaSpan adds a narrower range after it if needed.
  into->ClearBuildups();
  into->AddBuildup(1, 4094);
  placed.via->SetSpanIndex(SetViaSpan(into, placed.lowest, placed.highest));
  placed.via->XUpdateBoundBox();
}

void qePcbParserODBView::EndViaSubnet(stSubnet& subnet) {
  qeLibStack* stack = subnet.stack;
  if (stack == nullptr) return;
  ViaPlace place;  // where a via with a pad or hole stands
  if (subnet.viaFeature) {
    // Some jobs split one via over several subnets of its net (its pads in
    // one, its drill in another): they make one via, not one each.
    place = PlaceOfVia(subnet);
    const auto placed = mapPlacedVia.find(place);
    if (placed != mapPlacedVia.end()) {
      JoinPlacedVia(placed->second, subnet);
      subnet.stack = nullptr;
      delete stack;
      return;
    }
  }
  subnet.stack = nullptr;
  subnet.span = SetViaSpan(stack, subnet.lowest, subnet.highest);
  if (!pMgrPcbLib->AddStack(stack)) {
    delete stack;
    return;
  }
  // A via subnet without a pad or hole has no place to stand.
  if (!subnet.viaFeature) return;
  auto* via = new qeInstVia;
  via->SetGeometryName(subnet.viaGeometry);
  via->SetLinkName(subnet.stackName);
  via->SetNetName(subnet.net);
  via->SetLibItem(stack);
  via->SetPosition(subnet.viaPosition);
  via->SetSpanIndex(subnet.span);
  via->SetAngle(subnet.viaAngle);
  via->XUpdateBoundBox();
  GetBoardServices()->AddChild(pBoard, via);
  // Entered only once the padstack is registered and the via is on the board, so the map never
  // holds a stack deleted here. It owns neither of the two.
  mapPlacedVia[std::move(place)] = stPlacedVia{via, stack, subnet.lowest, subnet.highest};
}

}  // namespace qeLibrary
