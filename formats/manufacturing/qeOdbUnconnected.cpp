// ODB++ features that no net took, put on the board without a net: fills,
// arcs and lines as they are, pads as board pins with a one-pad padstack
// of their own (plain shapes on the silkscreen layers).
#include <cctype>
#include <string>

#include "formats/manufacturing/qePcbParserODBView.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kBoardStackKind = 0x03020000;
constexpr int32_t kDrillBits = 0x60003000;

qeString Numbered(const char* prefix, int32_t number) {
  qeString name(prefix);
  name += std::to_string(number).c_str();
  return name;
}

}  // namespace

int32_t qePcbParserODBView::LayerIdByName(const qeString& name, int32_t missing) const {
  std::string upper(static_cast<const char*>(name));
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const qePcbTransUtilODB* record = mapLayerByName.Lookup(qeString(upper.c_str()));
  return record != nullptr ? record->nLayerId : missing;
}

void qePcbParserODBView::PlaceUnconnectedFeatures() {
  if (pBoard == nullptr) return;
  for (auto it = mapLayerByRow.GetIterator(); it.GetNode() != nullptr;) {
    qePcbTransUtilODB* record = it.GetNext();
    if (record == nullptr) continue;
    for (int32_t index = 0; index < record->vecFeatureType.GetCount(); ++index) {
      const qeString type = record->vecFeatureType.GetAt(index);
      if (type == "S") {
        qeNetFill* fill = record->mapFill.Lookup(index);
        if (fill == nullptr) continue;
        record->mapFill.SetAt(index, nullptr);
        fill->SetNetName(qeString(""));
        fill->XUpdateBoundBox();
        GetBoardServices()->AddChild(pBoard, fill);
      } else if (type == "A") {
        qePcbShape* arc = record->vecFeatureShape.GetAt(index);
        if (arc == nullptr) continue;
        record->vecFeatureShape.GetAt(index) = nullptr;
        GetBoardServices()->AddChild(pBoard, arc);
      } else if (type == "L") {
        qeNetSeg* segment = record->mapSegment.Lookup(index);
        if (segment == nullptr) continue;
        record->mapSegment.SetAt(index, nullptr);
        auto* shape = new qePcbShape;
        shape->SetLayer(segment->GetLayer());
        auto* outline = new qePolygon;
        outline->AddPoint(segment->start, true);
        outline->AddPoint(segment->end, true);
        shape->SetOutline(outline);
        shape->width = segment->width;
        shape->filled = 0;
        shape->XUpdateBoundBox();
        delete segment;
        GetBoardServices()->AddChild(pBoard, shape);
      } else if (type == "P") {
        qePcbShape* pad = record->vecFeatureShape.GetAt(index);
        if (pad == nullptr) continue;
        record->vecFeatureShape.GetAt(index) = nullptr;
        PlaceBoardPad(record, pad);
      }
    }
  }
}

void qePcbParserODBView::PlaceBoardPad(qePcbTransUtilODB* record, qePcbShape* shape) {
  if (record->nRow == nSilkTopRow || record->nRow == nSilkBottomRow) {
    // Silkscreen pads are artwork, drawn as board shapes are: where their
    // geometry lies. The whole figure moves into board coordinates, a
    // donut's hole and a thermal's ring pieces with the outline, turned
    // about the symbol's origin first, then moved to the position.
    qeTransform place;
    place.Translate(shape->position.x, shape->position.y);
    place.Rotate(shape->GetRotation());
    PlaceSymbolShape(shape, place);
    GetBoardServices()->AddChild(pBoard, shape);
    return;
  }
  const double rotation = shape->GetRotation();
  const qePoint position = shape->position;
  shape->position = qePoint(0, 0);
  const qeString stackName = Numbered("BOARD_STACK.", nStackCounter++);
  auto* stack = new qeLibStack;
  stack->SetDesignKind(QE_KIND_ODB);
  stack->SetName(stackName);
  const int32_t layer = record->nLayerId;
  const bool drill = (layer & kDrillBits) == kDrillBits;
  int32_t first = 4094;
  int32_t last = 1;
  if (drill) {
    stack->SetHole(MakeLibHoleInstance(shape, layer, "BOARD_HOLE."));
    first = LayerIdByName(record->strStartName, 4094);
    const int32_t end = LayerIdByName(record->strEndName, -1);
    last = end >= 0 && first <= 4094 ? end : 1;
  } else {
    stack->AddPad(MakeLibPadInstance(shape, layer, "BOARD_PAD."));
    if (layer >= 1 && layer <= 4094) first = last = layer;
  }
  int32_t span = 0;
  if (!(first == 1 && last == 4094) && !(first == 4094 && last == 1)) span = stack->AddBuildup(first, last);
  stack->SetKindFlags(kBoardStackKind);
  stack->SetUnit(nBoardUnit);
  stack->XUpdateBoundBox();
  if (!pMgrPcbLib->AddStack(stack)) {
    delete stack;
    return;
  }
  auto* pin = new qeInstPin;
  pin->SetPinNumber(stackName);
  pin->SetQualifiedName(stackName);
  pin->SetGeometryName(stackName);
  pin->SetLinkName(stackName);
  pin->SetLibItem(stack);
  pin->SetLayer(layer);
  pin->SetPosition(position);
  pin->SetSpanIndex(span);
  pin->SetAngle(rotation);
  pin->SetNetName(qeString(""));
  pin->XUpdateBoundBox();
  GetBoardServices()->AddChild(pBoard, pin);
}

}  // namespace qeLibrary
