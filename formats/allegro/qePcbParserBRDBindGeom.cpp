// Geometry binding of the Allegro reader: each geometry record becomes a
// library component of shapes and labels (still in board coordinates; the
// component step moves it into the symbol's frame), or, for the board's own
// drawing, shapes and labels on the board.
#include "formats/allegro/qePcbParserBRD.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

// A layer id holds its class in the upper bits and a running number in the low twelve, so id &
// ~0xFFF is the class: 0x1000D001 gives 0x1000D000.
constexpr uint32_t kUserLayerBase = 0x11000000;
// Matched against a resolved layer id with its low twelve bits cleared; the codes on the next line
// are matched whole against a text's own class and subclass.
constexpr uint32_t kPlaceBoundClass = 0x1000D000;
constexpr uint32_t kClassRefDes = 0x12034000, kClassDeviceType = 0x1202C000, kClassCompValue = 0x12029000,
                   kClassPackageGeometry = 0x12031000, kSubclassPinNumber = 0x1200E000;

// Top and bottom trade places; user layers have no sides, and their running
// number shares the bits, so they stay.
uint32_t SwapSide(uint32_t id) {
  // Without this test user layer 0x11000001 would come out as 0x11000FFE, a different user layer.
  if ((id & ~0xFFFu) == kUserLayerBase) return id;
  const uint32_t number = id & 0xFFF;
  // 0x1000D001 becomes 0x1000DFFE and the next test turns that back, so swapping twice restores
  // the id. Inner numbers such as 2 pass unchanged.
  if (number == 1) return (id & ~0xFFFu) | 4094;
  if (number == 4094) return (id & ~0xFFFu) | 1;
  return id;
}

}  // namespace

// The side is read off the finished id, so the swap has to follow ResolveLayer.
uint32_t qePcbParserBRD::ItemLayer(uint32_t classCode, uint32_t subclassCode, const qeString& name,
                                   bool mirror) {
  const uint32_t id = ResolveLayer(classCode, subclassCode, name);
  return mirror ? SwapSide(id) : id;
}

// Entries of listGeometry keep the address of their record, so utilBRD.geometries must not grow
// once this has run: growing moves the records.
bool qePcbParserBRD::BindGeometries() {
  for (int32_t i = 0; i < utilBRD.geometries.GetCount(); ++i) {
    const stGEOM_BRD& record = utilBRD.geometries.GetAt(i);
    const qeString key = qePcbTransUtilBRD::GeometryKey(record);
    const bool onBoard = record.symType == 0;
    qeLibComp* target = onBoard ? static_cast<qeLibComp*>(pBoard) : new qeLibComp();
    target->SetDesignKind(QE_KIND_ALLEGRO);
    target->SetUnit(utilBRD.unit);
    // Symbol type 1 is stored as kind 0, the same as the board's type 0; other types keep their
    // number.
    target->SetKind(record.symType == 1 ? 0 : static_cast<int32_t>(record.symType));
    target->SetName(record.symName);
    // Further board records reuse the one board entry, which then points at the latest record,
    // while their shapes all gather on pBoard.
    if (onBoard && nBoardGeometry >= 0) {
      listGeometry[static_cast<size_t>(nBoardGeometry)].key = key;
      listGeometry[static_cast<size_t>(nBoardGeometry)].record = &record;
    } else {
      // Taken before the push: with five entries in the list the index is 5, the slot filled next.
      if (onBoard) nBoardGeometry = static_cast<int32_t>(listGeometry.size());
      listGeometry.push_back(stGeomEntry{target, key, &record});
    }
    // The flag reaches nothing but the layer choice of each item; coordinates are passed on as
    // read.
    const bool mirror = record.mirror;
    for (int32_t k = 0; k < record.polys.GetCount(); ++k)
      BindLinePath(target, &record.polys.GetAt(k), mirror);
    for (int32_t k = 0; k < record.shapes.GetCount(); ++k)
      BindShapeItem(target, &record.shapes.GetAt(k), mirror);
    for (int32_t k = 0; k < record.figures.GetCount(); ++k)
      BindFigure(target, &record.figures.GetAt(k), mirror);
    for (int32_t k = 0; k < record.texts.GetCount(); ++k) {
      qePcbLabel* label = MakeLabel(record.texts.GetAt(k), mirror, nullptr);
      // Replaces the kind MakeLabel has just chosen, so it must come after that call.
      if (onBoard) label->SetLabelKind(1);
      target->AddChild(label);
    }
  }
  return true;
}

bool qePcbParserBRD::BindLinePath(qeLibComp* target, const stPOLY_BRD* path, bool mirror) {
  if (path == nullptr || target == nullptr) return false;
  auto* shape = new qePcbShape();
  FillPathShape(*path, *shape);
  shape->SetLayer(
      static_cast<int32_t>(ItemLayer(path->classCode, path->subclassCode, path->subclassName, mirror)));
  // A path is a stroke: even one that ends where it began must not be painted as an area.
  shape->filled = 0;
  shape->XUpdateBoundBox();
  target->AddChild(shape);
  return true;
}

bool qePcbParserBRD::BindShapeItem(qeLibComp* target, const stSHAPE_BRD* area, bool mirror) {
  if (area == nullptr || target == nullptr) return false;
  auto* shape = new qePcbShape();
  FillAreaShape(*area, *shape);
  const uint32_t layer = ItemLayer(area->classCode, area->subclassCode, area->subclassName, mirror);
  shape->SetLayer(static_cast<int32_t>(layer));
  // The number bits are masked off, so place bounds on top, bottom or any other number are left
  // unfilled.
  if ((layer & ~0xFFFu) == kPlaceBoundClass) shape->filled = 0;
  shape->XUpdateBoundBox();
  target->AddChild(shape);
  return true;
}

bool qePcbParserBRD::BindFigure(qeLibComp* target, const stSYM_BRD* figure, bool mirror) {
  if (figure == nullptr || target == nullptr) return false;
  auto* shape = new qePcbShape();
  FillFigureShape(*figure, *shape);
  shape->SetLayer(
      static_cast<int32_t>(ItemLayer(figure->classCode, figure->subclassCode, figure->subclassName, mirror)));
  shape->XUpdateBoundBox();
  target->AddChild(shape);
  return true;
}

// Fills the label given, or a new one when it is null; the caller has to attach a new label to a
// parent.
qePcbLabel* qePcbParserBRD::MakeLabel(const stTEXT_BRD& text, bool mirror, qePcbLabel* label) {
  if (label == nullptr) label = new qePcbLabel();
  label->SetLayer(
      static_cast<int32_t>(ItemLayer(text.classCode, text.subclassCode, text.subclassName, mirror)));
  label->position = qePoint(text.x, text.y);
  label->angle = text.rotation;
  // This is the text's own mirroring; the mirror argument has served its purpose in the layer
  // above.
  label->mirror = text.mirror ? 1 : 0;
  label->hJustify = static_cast<int32_t>(text.justification);
  label->vJustify = 0x40;
  label->charHeight = text.blockValue1;
  label->charWidth = text.blockValue2;
  label->spacing = text.blockValue4;
  label->extraLength = text.blockValue5;  // line spacing
  label->strokeWidth = text.blockValue6;
  // The label is itself a string; the cast assigns the text to that base part alone.
  static_cast<qeString&>(*label) = text.text;
  label->fontName = "ansifont";
  // Texts that match none of the classes below keep kind 9 and an empty name.
  int32_t kind = 9;
  const char* name = "";
  if (text.classCode == kClassRefDes) {
    kind = 2;
    name = "REF DES";
  } else if (text.classCode == kClassDeviceType) {
    kind = 3;
    name = "DEVICE TYPE";
  } else if (text.classCode == kClassCompValue) {
    kind = 8;
    name = "COMPONENT VALUE";
  } else if (text.classCode == kClassPackageGeometry && text.subclassCode == kSubclassPinNumber) {
    kind = 5;
    name = "PIN_NUMBER";
  }
  label->SetLabelKind(kind);
  label->name = name;
  // Comes after the text, font and sizes are set, and before the box is updated.
  label->BuildStrokes(nullptr);
  label->XUpdateBoundBox();
  return label;
}

}  // namespace qeLibrary
