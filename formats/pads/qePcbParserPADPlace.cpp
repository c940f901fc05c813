// Placed components, drawing items and free texts of the PADS records.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "formats/pads/qePcbParserPAD.h"
#include "foundation/qeMsg.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kInfo = QE_LEVEL_INFO;
constexpr uint32_t kTranscript = 0x2040000;
constexpr int32_t kBoardOutline = 0x10001000;

const char* Str(const qeString& s) { return static_cast<const char*>(s); }

bool IsAny(const qeString& type, std::initializer_list<const char*> kinds) {
  for (const char* kind : kinds)
    if (type == kind) return true;
  return false;
}

// The caller owns the result; the callers below pass it straight on to SetOutline or AddVoid.
qePolygon* PiecePolygon(const qePadsPiece& piece, double dx, double dy) {
  auto* polygon = new qePolygon();
  piece.ToPolygon(dx, dy, polygon);
  return polygon;
}

// Matches the stored key, not the position in the list. An index the part does not list gives an
// empty name.
qeString GeometryName(const qeCadPart& part, int32_t index) {
  for (auto it = part.GetGeometryIterator(); it.GetNode() != nullptr; it++)
    if (static_cast<int32_t>(it.GetNode()->key) == index) return it.GetNode()->value;
  return qeString();
}

// The index of the part's geometry named `name`, adding it under the next
// number when the part does not list it.
int32_t GeometryIndex(qeCadPart& part, const qeString& name, int32_t current) {
  int32_t count = 0;
  for (auto it = part.GetGeometryIterator(); it.GetNode() != nullptr; it++) {
    ++count;
    if (it.GetNode()->value == name) return current;
  }
  // Keys count from 0, so a part with geometries 0 to 2 gets the new one under 3. This changes the
  // design itself, which other placed parts of the same type share.
  part.SetGeometry(static_cast<uint32_t>(count), name);
  return count;
}

// Counts the parts a step passes over, for one report at its end.
struct stSkipped {
  int32_t count = 0;
  qeString names;
  void Add(const qeString& name) {
    // The count covers every skipped part but the text stops at five names: seven skipped parts
    // report 7 and list the first five.
    if (count++ < 5) {
      if (!names.IsEmpty()) names += ", ";
      names += name;
    }
  }
};

}  // namespace

// ------------------------------------------------------------ parts

bool qePcbParserPAD::OrganizeInstance() {
  // Placing adds to this counter pin by pin, so it has to start at zero for the total reported at
  // the end.
  nNoNetPin = 0;
  auto& parts = utilPad.vecPart;
  // PinSignal does a binary search in this sorted copy, so it must be filled before the first
  // PlacePart call. Signals added to the map afterwards would not be found.
  vecPinSignal = utilPad.mapSignal.GetSorted();
  stSkipped skipped;
  int32_t placed = 0;
  for (int32_t i = 0; i < parts.GetCount(); ++i) {
    qePadsPart* part = parts.GetAt(i);
    if (part == nullptr) continue;
    if (PlacePart(*part)) ++placed;
    else skipped.Add(part->strName);
  }
  if (skipped.count > 0) {
    // All parts lost is no good empty board: say it as an error.
    qeMsgReport(placed == 0 ? QE_LEVEL_ERROR : QE_LEVEL_WARNING, "QEMSG_PCBPARSER_PADS_SKIPPED_PARTS_DS",
                skipped.count, Str(skipped.names));
  }
  // The part records are used up here. The report above had to come first only for its order;
  // `skipped` holds its own copy of the names.
  qePadsDeleteAll(parts);
  // Swapping with an empty vector gives the memory back, which clear() would not promise. The
  // signals it points to are not deleted.
  std::vector<std::pair<std::string, qePadsSignal*>>().swap(vecPinSignal);
  if (nNoNetPin != 0) qeMsgReport(kTranscript, "QEMSG_PCBPARSER_NONET_PINCOUNT_D", nNoNetPin);
  // Skipped parts are reported but do not make the step fail.
  return true;
}

// A false result makes OrganizeInstance count the part as skipped. The design, the decal and the
// board must be at hand before an instance is made.
bool qePcbParserPAD::PlacePart(qePadsPart& p) {
  if (pMgrPart == nullptr || pMgrPcbLib == nullptr || pBoard == nullptr) return false;
  qeCadPart* design = pMgrPart->FindPart(p.strPartType);
  if (design == nullptr) return false;
  qeLibComp* comp = nullptr;
  // A decal named in the record wins and is added to the design when it is not listed there.
  // Otherwise nAltDecal selects one of the design's own geometries.
  if (!p.strDecal.IsEmpty()) {
    comp = pMgrPcbLib->FindComp(p.strDecal);
    p.nAltDecal = GeometryIndex(*design, p.strDecal, p.nAltDecal);
  } else {
    comp = pMgrPcbLib->FindComp(GeometryName(*design, p.nAltDecal));
  }
  if (comp == nullptr) return false;
  // Whole turns of a huge rotation are dropped here, so that the part and
  // every pin, label and writer after it see an angle of a few turns.
  p.dRotation = qeDropWholeTurns(p.dRotation);
  auto* inst = dynamic_cast<qeInstComp*>(comp->CreateInstance(p.ptPos.x, p.ptPos.y, p.dRotation, p.bMirror != 0, p.bGlued != 0));
  if (inst == nullptr) return false;
  inst->SetOwner(pBoard);
  inst->SetRefDes(p.strName);
  inst->SetPart(design);
  inst->SetPartName(p.strPartType);
  inst->SetExtraValue(p.nAltDecal);
  // The order matters: PlacePins creates the pins, ApplyPinNames may then renumber them, and the
  // references below are built from the final numbers.
  PlacePins(*inst, *comp);
  ApplyPinNames(inst);
  // "<reference>.<pin>", put together in one reused buffer: a formatted
  // print per pin was a tenth of placing the parts.
  const std::string_view name = Str(p.strName);
  std::string ref;
  // The returned reference is to the shared buffer, so the next call overwrites it. The qualified
  // name is therefore set before the alternate name is tried.
  const auto reference = [&](const qeString& pinName) -> const std::string& {
    ref.assign(name);
    ref += '.';
    ref += Str(pinName);
    return ref;
  };
  for (int32_t k = 0; k < inst->GetPins().GetCount(); ++k) {
    qeInstPin* pin = inst->GetPins().GetAt(k);
    if (pin == nullptr) continue;
    reference(pin->GetPinNumber());
    qeString qualified;
    qualified.SetBytes(ref.data(), static_cast<int>(ref.size()));
    pin->SetQualifiedName(qualified);
    qePadsSignal* signal = PinSignal(ref);
    // The pin number is tried first, for example "U1.3", and the alternate name only when no
    // signal lists that reference.
    if (signal == nullptr) signal = PinSignal(reference(pin->GetAlternateName()));
    if (signal != nullptr) pin->SetNetName(signal->strName);
    // Judged by the net name and not by the lookup, so a pin that already had a net from its
    // library pin is not counted.
    if (pin->GetNetName().IsEmpty()) ++nNoNetPin;
  }
  for (int32_t k = 0; k < p.vecLabel.GetCount(); ++k)
    if (const qePadsLabel* record = p.vecLabel.GetAt(k)) inst->AddLabel(MakePartLabel(p, *record, inst));
  // Comes after pins and labels have been added, and before the board receives the instance.
  inst->XUpdateBoundBox();
  return GetBoardServices()->AddChild(pBoard, inst);
}

// lower_bound gives the first entry not below the key, so equality must still be tested: with
// "U1.1" and "U1.3" listed, "U1.2" lands on "U1.3" and the result is null.
qePadsSignal* qePcbParserPAD::PinSignal(std::string_view reference) const {
  const auto it = std::lower_bound(vecPinSignal.begin(), vecPinSignal.end(), reference,
                                   [](const auto& entry, std::string_view key) { return entry.first < key; });
  return it != vecPinSignal.end() && it->first == reference ? it->second : nullptr;
}

// Clones the decal's pins into the instance and moves them to board coordinates. The instance box
// becomes the union of the pin boxes; with no pins it stays as it was.
void qePcbParserPAD::PlacePins(qeInstComp& inst, const qeLibComp& comp) {
  qeTransform t;
  inst.BuildPlacementTransform(t);
  qeRect box = inst.GetBoundBox();
  bool first = true, warned = false;
  for (int32_t k = 0; k < comp.GetChildren().GetCount(); ++k) {
    const qeCadPcb* child = comp.GetChildren().GetAt(k);
    // This type test is what makes the static_cast below valid.
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTPIN) continue;
    const auto* libPin = static_cast<const qeInstPin*>(child);
    qeInstPin* pin = libPin->Clone();
    // The transform supplies the position only; angle and mirror are worked out separately below.
    pin->SetPosition(t.GetTransformedPoint(libPin->GetOrigin()));
    double angle = inst.GetAngle() + libPin->GetAngle();
    // Two huge angles can add up to infinity, which no loop below can turn
    // down; such a pin is placed unturned and the part named once.
    if (!std::isfinite(angle)) {
      if (!warned) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_PADS_BADROTATION_S", Str(inst.GetRefDes()));
      warned = true;
      angle = 0;
    }
    // At a magnitude like 1e20, subtracting 360 leaves a double unchanged and the loops would not
    // end, so whole turns go first. A part at 270 with a pin at 180 gives 450 and ends at 90; a
    // sum of -90 ends at 270.
    angle = qeDropWholeTurns(angle);
    while (angle > 360) angle -= 360;
    while (angle < 0) angle += 360;
    pin->SetAngle(angle);
    // Two mirrors cancel out: a mirrored library pin on a mirrored part is not mirrored.
    pin->SetMirror(libPin->IsMirrored() != inst.IsMirrored());
    pin->SetOwner(&inst);
    inst.AddPin(pin);
    pin->XUpdateBoundBox();
    // The first pin replaces the starting box instead of merging with it, so that box cannot widen
    // the result.
    if (first) box = pin->GetBoundBox();
    else box.Merge(pin->GetBoundBox());
    first = false;
  }
  inst.SetBoundBox(box);
}

qePcbLabel* qePcbParserPAD::MakePartLabel(const qePadsPart& p, const qePadsLabel& record, qeInstComp* inst) {
  auto* label = new qePcbLabel();
  label->SetLabelKind(0);
  // Zero offsets are enough here because the position is set again below, from the part's
  // placement.
  record.ToPcbLabel(0, 0, label);
  const bool mirror = p.bMirror != 0;
  // The calls go from the part inward to the label. Their order must stay, since shifting,
  // mirroring and rotating give different results in another order.
  qeTransform e;
  e.Translate(p.ptPos.x, p.ptPos.y);
  if (mirror) e.Scale(-1, 1);
  e.Rotate(p.dRotation);
  e.Translate(record.dX, record.dY);
  e.Rotate(record.dRotation);
  label->position = e.GetTransformedPoint(qePoint(0, 0));
  // A label at 30 on a part turned by 90 gets 120, or -120 when the part is mirrored.
  label->angle = mirror ? -(label->angle + p.dRotation) : label->angle + p.dRotation;
  if (mirror) label->mirror = label->mirror != 0 ? 0 : 1;
  int32_t level = record.nLevel;
  int32_t layer = -1;
  // A mirrored part carries its labels to the opposite side. Level 1 becomes nMaxLayer, a label on
  // nMaxLayer gets a fixed layer code that bypasses MapLabelLevel, and other levels are swapped
  // through mapLevelLevel if listed there.
  if (mirror) {
    if (level == 1) level = utilPad.nMaxLayer;
    else if (level == utilPad.nMaxLayer) layer = 0x10002001;
    else if (utilPad.mapLevelLevel.Contains(level)) level = utilPad.mapLevelLevel.Lookup(level);
  }
  label->SetLayer(layer != -1 ? layer : MapLabelLevel(level));
  // The label's name decides its content: these two names take the text from the part record, and
  // the others keep the text that ToPcbLabel gave them.
  if (label->name == "Ref.Des.") {
    label->Set(p.strName);
    label->SetLabelKind(2);
  } else if (label->name == "Part Type") {
    label->Set(p.strPartType);
    label->SetLabelKind(3);
  } else {
    label->SetLabelKind(label->name == "Value" ? 8 : 1);
  }
  label->SetOwner(inst);
  label->BuildStrokes(nullptr);
  label->XUpdateBoundBox();
  return label;
}

// Gives the pins the names listed in the part type, replacing the numbers from the decal.
void qePcbParserPAD::ApplyPinNames(qeInstComp* comp) {
  if (comp == nullptr || comp->GetPartName().IsEmpty()) return;
  const qePadsPartType* type = utilPad.mapPartType.Lookup(comp->GetPartName());
  if (type == nullptr) return;
  const int32_t a = type->vecPinName.GetCount();
  // All or nothing: if the list and the pin count differ, the decal's numbers stay.
  if (a == 0 || a != comp->GetPins().GetCount()) return;
  for (int32_t i = 0; i < comp->GetPins().GetCount(); ++i) {
    qeInstPin* pin = comp->GetPins().GetAt(i);
    if (pin == nullptr) continue;
    // Pin indexes count from 1, so index 1 takes entry 0. An index outside the list leaves that
    // pin as it is.
    const int32_t k = pin->GetPinIndex();
    if (k < 1 || k > a) continue;
    pin->SetPinNumber(type->vecPinName.GetAt(k - 1));
    // With both texts set to the same name, the second net lookup in PlacePart cannot find an old
    // decal number.
    pin->SetAlternateName(type->vecPinName.GetAt(k - 1));
  }
}

// ------------------------------------------------------------ drawing items

bool qePcbParserPAD::OrganizeAdded() {
  bool board = false;
  auto& items = utilPad.vecLines;
  for (int32_t i = 0; i < items.GetCount(); ++i) {
    qePadsLines* item = items.GetAt(i);
    if (item == nullptr) continue;
    // A LINES item counts as a dimension only with its flag set; without it, it is drawn like the
    // remaining types. A binder that fails does not stop the loop.
    if (item->strType == "LINES" && item->bDimension) BindDimensionItem(item);
    else if (item->strType == "COPPER" || item->strType == "COPCUT") BindCopperItem(item);
    else BindDrawingItem(item);
    // Remembered here because the items are deleted before the outline layer is made. The layer is
    // added once, however many BOARD items there are.
    board = board || item->strType == "BOARD";
  }
  qePadsDeleteAll(items);
  if (board && pMgrLayer != nullptr) {
    auto* layer = new qePcbLayer(pBoard);
    layer->SetLayer(kBoardOutline);
    layer->SetName("Board Outline");
    pMgrLayer->AddLayer(layer);
  }
  // Free texts have no item to belong to, so they get no offset and no parent and go straight to
  // the board.
  auto& texts = utilPad.vecText;
  for (int32_t i = 0; i < texts.GetCount(); ++i)
    if (const qePadsLabel* text = texts.GetAt(i)) BindText(0, 0, text, nullptr);
  qePadsDeleteAll(texts);
  return true;
}

bool qePcbParserPAD::BindDimensionItem(qePadsLines* item) {
  auto* dim = new qePcbDim();
  // Just the first text is used for the dimension, and null is passed when the item has none.
  const qePadsLabel* text = item->vecText.GetCount() > 0 ? item->vecText.GetAt(0) : nullptr;
  // On failure nothing has taken the dimension over yet, so it is deleted here.
  if (!BuildDimension(&item->vecPiece, text, dim, item->ptOrigin.x, item->ptOrigin.y)) {
    delete dim;
    return false;
  }
  return GetBoardServices()->AddChild(pBoard, dim);
}

bool qePcbParserPAD::BindCopperItem(qePadsLines* item) {
  const double dx = item->ptOrigin.x, dy = item->ptOrigin.y;
  const qePadsPiece* first = item->vecPiece.GetCount() > 0 ? item->vecPiece.GetAt(0) : nullptr;
  if (first == nullptr) {
    // Nothing to make copper of: say so rather than read a piece that is
    // not there.
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_PADS_EMPTY_COPPER_S", Str(item->strName));
    return false;
  }
  // The first piece sets the layer for the whole item; the levels of later pieces are not looked
  // at.
  const int32_t layer = MapLevel(first->nLevel);
  // Outline pieces set the outline, cut-outs add voids; false for a piece
  // of another kind.
  auto build = [&](qeGfxShape& shape) {
    for (int32_t i = 0; i < item->vecPiece.GetCount(); ++i) {
      const qePadsPiece* piece = item->vecPiece.GetAt(i);
      if (piece == nullptr) continue;
      if (IsAny(piece->strType, {"COPOPN", "COPCLS", "COPCIR"})) {
        // A second outline piece is reported and then set in place of the earlier one.
        if (shape.GetOutline() != nullptr) qeMsgReport(kInfo, "QEMSG_PCBPARSER_ALREADY_COPPER");
        shape.SetOutline(PiecePolygon(*piece, dx, dy));
        // An open piece is a stroke with a width and no fill. The closed and circle types leave
        // the shape's own width and fill setting alone.
        if (piece->strType == "COPOPN") {
          shape.width = piece->dWidth;
          shape.filled = 0;
        }
      } else if (IsAny(piece->strType, {"COPCUT", "CIRCUT", "COPCCO"})) {
        shape.AddVoid(PiecePolygon(*piece, dx, dy));
      } else {
        qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBPARSER_UNKNOWN_PIECETYPE");
        // One unknown piece gives up the whole item, and the code that called `build` deletes the
        // partly built shape.
        return false;
      }
    }
    return true;
  };
  // Copper on a level from 1 to nMaxLayer becomes a net fill. With nMaxLayer = 2, level 2 gives a
  // fill, while level 0 or 3 and every COPCUT item take the plain shape path below.
  if (item->strType == "COPPER" && first->nLevel > 0 && first->nLevel <= utilPad.nMaxLayer) {
    auto* shape = new qeNetShape();
    if (!build(*shape)) {
      delete shape;
      return false;
    }
    shape->SetLayer(layer);
    shape->XUpdateBoundBox();
    auto* fill = new qeNetFill();
    // The fill gets its own copy because the shape keeps its outline. An item made up of cut-outs
    // has no outline to copy.
    if (shape->GetOutline() != nullptr) fill->SetOutline(shape->GetOutline()->Clone());
    fill->SetMode(item->nFlags == 1 ? 0x101 : qeNetFill::MODE_FIRST_SHAPE);
    fill->SetNetName(item->strSignal);
    fill->SetLayer(layer);
    shape->SetOwner(fill);
    fill->AddShape(shape);
    fill->XUpdateBoundBox();
    return GetBoardServices()->AddChild(pBoard, fill);
  }
  auto* shape = new qePcbShape();
  if (!build(*shape)) {
    delete shape;
    return false;
  }
  shape->SetLayer(layer);
  if (item->strType == "COPCUT") {
    // Set after `build`, so it holds whatever kinds of pieces the item had.
    shape->filled = 0;
    shape->SetKeepoutFlags(0x10001);
  }
  // The plain shape carries its net as an attribute, where the fill above has a net name of its
  // own.
  shape->GetAttributes().SetAttribute("NetName", item->strSignal);
  shape->SetOwner(pBoard);
  shape->XUpdateBoundBox();
  return GetBoardServices()->AddChild(pBoard, shape);
}

bool qePcbParserPAD::BindDrawingItem(qePadsLines* item) {
  const double dx = item->ptOrigin.x, dy = item->ptOrigin.y;
  // A BOARD item becomes one shape. In other items the first piece's shape is the parent, and
  // later shapes and the texts become its children.
  qePcbShape* parent = nullptr;
  if (item->strType == "BOARD") {
    parent = new qePcbShape();
    for (int32_t i = 0; i < item->vecPiece.GetCount(); ++i) {
      const qePadsPiece* piece = item->vecPiece.GetAt(i);
      if (piece == nullptr) continue;
      // Pieces of these two types become voids in the board shape; one of another type sets
      // outline, layer and width, so the last such piece decides them.
      if (IsAny(piece->strType, {"BRDCLS", "BRDCIR"})) {
        parent->AddVoid(PiecePolygon(*piece, dx, dy));
      } else {
        parent->SetOutline(PiecePolygon(*piece, dx, dy));
        parent->SetLayer(kBoardOutline);
        parent->width = piece->dWidth;
      }
    }
    parent->filled = 0;
    parent->XUpdateBoundBox();
  } else {
    for (int32_t i = 0; i < item->vecPiece.GetCount(); ++i) {
      const qePadsPiece* piece = item->vecPiece.GetAt(i);
      if (piece == nullptr) continue;
      qePcbShape* shape = MakeDrawingShape(*piece, dx, dy);
      if (parent == nullptr) parent = shape;
      else parent->AddChild(shape);
    }
  }
  // Texts are attached before the board receives the parent. In an item without pieces the parent
  // is null, and BindText puts each text on the board directly.
  for (int32_t i = 0; i < item->vecText.GetCount(); ++i)
    if (const qePadsLabel* text = item->vecText.GetAt(i)) BindText(dx, dy, text, parent);
  if (parent != nullptr) GetBoardServices()->AddChild(pBoard, parent);
  return true;
}

qePcbShape* qePcbParserPAD::MakeDrawingShape(const qePadsPiece& piece, double dx, double dy) {
  const int32_t layer = MapLevel(piece.nLevel);
  auto* shape = new qePcbShape();
  shape->filled = 0;
  // An open piece with two corners is a plain line, built here without ToPolygon. A null corner
  // counts as (0, 0) before the offset.
  if (piece.vecCorner.GetCount() == 2 && piece.strType == "OPEN") {
    auto* line = new qePolygon();
    for (int32_t k = 0; k < 2; ++k) {
      const qePadsCorner* c = piece.vecCorner.GetAt(k);
      line->AddPointXY((c != nullptr ? c->dX : 0) + dx, (c != nullptr ? c->dY : 0) + dy, true);
    }
    shape->SetOutline(line);
    shape->width = piece.dWidth;
    shape->SetLayer(layer);
  } else if (IsAny(piece.strType, {"KPTCLS", "KPTCIR"})) {
    shape->SetOutline(PiecePolygon(piece, dx, dy));
    // In a keepout piece dWidth is not a line width: it is written as KEEP_HEIGHT below, so the
    // shape's width is zero.
    shape->width = 0;
    shape->SetLayer(layer | 0x10018000);
    shape->SetKeepoutFlags(static_cast<int32_t>(qePadsPiece::RestrictionFlags(piece.strRestrict)));
    // Zero means no height was given, and the attribute is then left out.
    if (piece.dWidth != 0) {
      char buf[64];
      // to_chars does not depend on the locale, so the decimal sign is a point: 2.5 gives
      // "2.500000". It writes no terminator, hence the string built from the two pointers.
      const auto r = std::to_chars(buf, buf + sizeof buf, piece.dWidth, std::chars_format::fixed, 6);
      shape->GetAttributes().SetAttribute("KEEP_HEIGHT", qeString(std::string(buf, r.ptr).c_str()));
    }
  } else {
    shape->SetOutline(PiecePolygon(piece, dx, dy));
    shape->width = piece.dWidth;
    shape->SetLayer(layer);
  }
  shape->XUpdateBoundBox();
  return shape;
}

bool qePcbParserPAD::BindText(double dx, double dy, const qePadsLabel* record, qePcbShape* parent) {
  if (record == nullptr) return false;
  auto* label = new qePcbLabel();
  // A record that cannot be turned into a label is dropped, and the label is deleted because
  // nothing owns it yet.
  if (!record->ToPcbLabel(dx, dy, label)) {
    delete label;
    return false;
  }
  // Until this line the label's layer still holds the level from the record. Mapping must happen
  // once, before the label is handed on.
  label->SetLayer(MapLabelLevel(label->GetLayer()));
  label->SetLabelKind(1);
  label->XUpdateBoundBox();
  // With a parent the label reaches the board through that shape; adding it to the board as well
  // would give it two owners.
  if (parent != nullptr) {
    parent->AddChild(label);
    return true;
  }
  return GetBoardServices()->AddChild(pBoard, label);
}

}  // namespace qeLibrary
