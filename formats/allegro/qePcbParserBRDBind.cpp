// Binding of the Allegro records into the board: the step sequence, the
// stack-up, layer resolution, the shape builders, custom pads and padstacks.
// Geometries, components and routing follow in the other Bind files.
#include <cmath>
#include <cstdio>

#include "formats/allegro/qePcbParserBRD.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

// BindDrill takes a hole dimension smaller than this as absent, since sizes are floating-point
// results and may miss zero slightly.
constexpr double kTolerance = 4e-6;
// This is the largest value the low 12 bits of an identifier can hold. Conductor numbers stop at
// 4094, so no conductor can collide with it.
constexpr uint32_t kInnerPad = 4095;
// Layer classes occupy the bits above the low 12 and the layer number sits below them, so a class
// can be joined to a number with a plain OR.
constexpr uint32_t kThermalClass = 0x10008000, kAntiClass = 0x10009000;
// Both codes mean that the pad is found by its name in the library; its width and height in the
// row are then not used.
constexpr uint32_t kShapeNamed = 0x1000000, kShapeFlash = 0x2000000;
constexpr uint32_t kUserLayerBase = 0x11000000;

// The low 12 bits of each identifier carry a conductor number: 0x001 for the top side and 0xFFE,
// which is 4094, for the bottom side.
struct stMaskLayer {
  const char* padName;
  uint32_t id;
};
// The padstack row names of the mask layers and their identifiers, in the
// order their layers are made.
constexpr stMaskLayer kMaskLayers[] = {{"~TSM", 0x10006001}, {"~BSM", 0x10006FFE}, {"~TPM", 0x10005001},
                                       {"~BPM", 0x10005FFE}, {"~TFM", 0x10007001}, {"~BFM", 0x10007FFE}};

}  // namespace

// Without a board or one of its managers nothing is bound, yet the result is still true. The order
// of the steps matters: the stack-up fills the layer names that padstack rows and vias look up,
// named pads must be in the library before the padstacks ask for them, and pins need the finished
// padstacks.
bool qePcbParserBRD::Bind() {
  if (pBoard == nullptr || pMgrLayer == nullptr || pMgrPcbLib == nullptr || pMgrNet == nullptr) return true;
  // The unit is set first because later steps read it back from the board, for instance to convert
  // component heights.
  pBoard->SetUnit(utilBRD.unit);
  BindStep("Binding Stackup", &qePcbParserBRD::BindStackup);
  BindStep("Binding Pad Shape", &qePcbParserBRD::BindPadShapes);
  BindStep("Binding Padstack", &qePcbParserBRD::BindPadstacks);
  BindStep("Binding Geometry", &qePcbParserBRD::BindGeometries);
  BindStep("Binding Component", &qePcbParserBRD::BindComponents);
  BindStep("Binding Pin", &qePcbParserBRD::BindPinsAndLink);
  BindStep("Binding Trace", &qePcbParserBRD::BindTraces);
  BindStep("Binding Fill", &qePcbParserBRD::BindFills);
  BindStep("BoardOutline Polygonize", &qePcbParserBRD::PolygonizeBoardOutline);
  // This must come last: it deletes the geometries, components and pins that no step has handed
  // over to the board or the library.
  ReleaseBindingTables();
  return true;
}

// Pins are collected first because linking takes them out of mapPins, by placement key, to attach
// them to components. The result of BindPins is dropped, so linking runs in either case.
bool qePcbParserBRD::BindPinsAndLink() {
  BindPins();
  return LinkComponentGeometries();
}

// The step's result is ignored on purpose of the sequence: a step that returns false still gets
// its end report and progress, and the next one runs.
void qePcbParserBRD::BindStep(const char* name, bool (qePcbParserBRD::*step)()) {
  qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSSTART_S", name);
  (this->*step)();
  qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSEND_S", name);
  StepProgress();
}

// ------------------------------------------------------------------ layers

qePcbLayer* qePcbParserBRD::MakeLayer(uint32_t layerId, const qeString& name) {
  // The layer is looked up again after it is added, so callers get what the manager holds under
  // the identifier. That can be null, which BindStackup checks for.
  auto* layer = new qePcbLayer(pBoard);
  layer->SetLayer(static_cast<int32_t>(layerId));
  layer->SetName(name);
  pMgrLayer->AddLayer(layer);
  return pMgrLayer->FindLayer(layerId);
}

bool qePcbParserBRD::BindStackup() {
  const qeContainerVector<stLAY_BRD>& layers = utilBRD.layers;
  int32_t conductors = 0;
  for (int32_t i = 0; i < layers.GetCount(); ++i) conductors += layers.GetAt(i).conductor ? 1 : 0;
  // The bottom conductor is the one whose number reaches the count; a count
  // that disagrees with the records would number layers past the bottom.
  int32_t count = utilBRD.layerCount;
  // A count below the number of conductor records would hand out the bottom number too early. With
  // a count of 3 and five conductors, the third would become 4094 and the other two would get no
  // layer, so the number of conductors replaces the count.
  if (count < 1 || count > 4094 || count < conductors) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBRD_ASCIIERROR_DS", 0, "LAYER");
    count = conductors < 4094 ? conductors : 4094;
  }
  int32_t number = 0;
  for (int32_t i = 0; i < layers.GetCount(); ++i) {
    const stLAY_BRD& record = layers.GetAt(i);
    if (!record.conductor) continue;
    if (number >= 4094) break;  // no identifier left past the bottom
    ++number;
    // Conductors are numbered from 1 in record order and the last one takes the fixed bottom
    // number. Four conductors with a count of 4 become 1, 2, 3 and 4094.
    if (number == count) number = 4094;
    qePcbLayer* layer = MakeLayer(static_cast<uint32_t>(number), record.subclass);
    // The number stays used up when no layer results, so the conductors below keep their
    // positions. The name is then not entered, and rows naming it find no layer.
    if (layer == nullptr) continue;
    if (record.layerType == 4) {  // PLANE
      layer->SetPlane(true);
      layer->SetExcluded(false);
      layer->SetPositive(record.artwork == 0x100);
    }
    mapLayerName.SetAt(record.subclass, static_cast<uint32_t>(number));
  }
  // The name maps to an identifier that EnsureLayer refuses, so such padstack rows are bound
  // without a layer being made for them.
  mapLayerName.SetAt(qeString("internal_pad_def"), kInnerPad);
  for (const stMaskLayer& mask : kMaskLayers) mapLayerName.SetAt(qeString(mask.padName), mask.id);
  // The mask layers are made after the conductors, in table order, even if no padstack uses them.
  // One that already exists is left as it is.
  for (const stMaskLayer& mask : kMaskLayers) EnsureLayer(mask.id);
  return true;
}

uint32_t qePcbParserBRD::LayerOfName(const qeString& name) const { return mapLayerName.Lookup(name); }

uint32_t qePcbParserBRD::ResolveLayer(uint32_t classCode, uint32_t subclassCode,
                                      const qeString& subclassName) {
  const qeAllegroKeywords& keywords = qeAllegroKeywords::Get();
  const uint32_t id = keywords.Layer(classCode, subclassCode);
  if (id != 0) {
    // The identifier from the table is returned whether or not the layer had to be made, so
    // repeated pairs share one layer.
    if (pMgrLayer->FindLayer(id) == nullptr) MakeLayer(id, qeString(keywords.LayerTitle(id).c_str()));
    return id;
  }
  if (!subclassName.IsEmpty()) {
    // The search by name comes before a new layer is made, so items that repeat an unlisted
    // subclass name land on the same layer.
    const uint32_t named = pMgrLayer->GetLayerIdByName(subclassName);
    if (named != qeMgrLayer::kNoLayer) return named;
    const uint32_t user = kUserLayerBase + static_cast<uint32_t>(++nUserLayer);
    MakeLayer(user, subclassName);
    return user;
  }
  // Named and unnamed user layers share one counter. If a named one took 0x11000001, the next
  // unnamed one is 0x11000002 and is called "USER_2".
  const uint32_t user = kUserLayerBase + static_cast<uint32_t>(++nUserLayer);
  qeString name;
  name.Format("USER_%d", nUserLayer);
  MakeLayer(user, name);
  return user;
}

qePcbLayer* qePcbParserBRD::EnsureLayer(uint32_t layerId) {
  if (layerId == kInnerPad) return nullptr;
  const std::string title = qeAllegroKeywords::Get().LayerTitle(layerId);
  // The title is tested before the lookup, so an identifier without a title gives null even when a
  // layer of that number exists.
  if (title.empty()) return nullptr;
  if (qePcbLayer* layer = pMgrLayer->FindLayer(layerId)) return layer;
  return MakeLayer(layerId, qeString(title.c_str()));
}

// ---------------------------------------------------------- shape builders

double qePcbParserBRD::BuildSegmentPolygon(const qeContainerVector<stEDGE_BRD>& edges, qePolygon*& polygon) {
  // A caller that wants a separate outline must pass a null pointer, since a polygon already given
  // is extended. An empty edge list still yields a polygon, without points, and a width of 0.
  if (polygon == nullptr) polygon = new qePolygon();
  double width = 0;
  const int32_t count = edges.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    const stEDGE_BRD& e = edges.GetAt(i);
    if (e.kind == brd::kKindLine) {
      polygon->AddPointXY(e.x1, e.y1, true);
      // A line adds only its start, because the next segment supplies the shared point. The last
      // line has no successor and adds its end too: four lines around a square give five points,
      // the fifth equal to the first.
      if (i == count - 1) polygon->AddPointXY(e.x2, e.y2, true);
      width = e.width;
    } else if (e.kind == brd::kKindArc) {
      polygon->AddPointXY(e.x1, e.y1, true);
      // A clockwise arc carries a negative radius.
      polygon->AddArcPoint(e.centerX, e.centerY, e.counterClockwise ? e.radius : -e.radius);
      polygon->AddPointXY(e.x2, e.y2, true);
      width = e.arcWidth;
    }
  }
  return width;
}

bool qePcbParserBRD::FillPathShape(const stPOLY_BRD& path, qeGfxShape& shape) {
  // The low byte of the kind survives while the shape code above it is cleared, because the
  // outline now describes the form.
  shape.kind &= 0xFF;
  qePolygon* outline = nullptr;
  shape.width = BuildSegmentPolygon(path.edges, outline);
  shape.SetOutline(outline);
  shape.filled = 1;
  return true;
}

bool qePcbParserBRD::FillAreaShape(const stSHAPE_BRD& area, qeGfxShape& shape) {
  shape.kind &= 0xFF;
  qePolygon* outline = nullptr;
  shape.width = BuildSegmentPolygon(area.outline, outline);
  shape.SetOutline(outline);
  for (int32_t i = 0; i < area.voids.GetCount(); ++i) {
    // The pointer starts as null for each void, so each gets a polygon of its own. Kept across the
    // loop, it would append one void to the one before.
    qePolygon* hole = nullptr;
    BuildSegmentPolygon(area.voids.GetAt(i).edges, hole);
    shape.AddVoid(hole);
  }
  return true;
}

bool qePcbParserBRD::FillFigureShape(const stSYM_BRD& figure, qeGfxShape& shape) {
  const double a = figure.x, b = figure.y, c = figure.width, d = figure.height;
  if (figure.kind == brd::kKindRectangle) {
    // A rectangle comes as two corners.
    shape.kind = (shape.kind & 0xFF) | QE_SHAPE_RECT;
    // For a rectangle, width and height hold the opposite corner. Corners (10, 20) and (50, 40)
    // give the centre (30, 30) and the size 40 by 20.
    shape.position = qePoint((a + c) / 2, (b + d) / 2);
    shape.size = qeSize(c - a, d - b);
  } else {
    // The record's kind goes in directly as the shape code, so the record kinds and the shape
    // codes have to keep the same values.
    shape.kind = (shape.kind & 0xFF) | static_cast<int32_t>(figure.kind);
    shape.position = qePoint(a, b);
    shape.size = qeSize(c, d);
  }
  shape.filled = figure.fillFlag ? 1 : 0;
  // The outline is derived from kind, position and size, so it is updated only after all three are
  // set.
  shape.UpdateOutline();
  return true;
}

// -------------------------------------------------------------- pad shapes

bool qePcbParserBRD::BindPadShapes() {
  for (int32_t i = 0; i < utilBRD.shapePads.GetCount(); ++i) {
    const stSHPPAD_BRD& record = utilBRD.shapePads.GetAt(i);
    auto* pad = new qeLibPad();
    pad->SetDesignKind(QE_KIND_ALLEGRO);
    pad->SetUnit(record.unit);
    pad->SetName(record.name);
    auto* shape = new qeGfxShape();
    // This sets an outline even for a record without edges, so the bounds can be read from it
    // below.
    FillAreaShape(record.shape, *shape);
    // The pad is extracted placed; its own frame is centred on its box,
    // unrotated and unmirrored.
    const qeRect box = shape->GetOutline()->GetBounds();
    const double cx = box.GetMinX() + box.GetWidth() / 2, cy = box.GetMinY() + box.GetHeight() / 2;
    qeTransform t;
    if (record.mirror) t.Scale(-1, 1);
    t.Rotate(-record.rotation);
    // The call made last acts first on a point: the centre moves to the origin, then the rotation
    // is undone, then the mirroring. With the centre at (100, 50), the point (110, 50) first
    // becomes (10, 0) and is turned after that.
    t.Translate(-cx, -cy);
    shape->Transform(t);
    pad->AddShape(shape);
    pad->XUpdateBoundBox();
    if (!pMgrPcbLib->AddPad(pad)) delete pad;  // the name is taken
  }
  return true;
}

// --------------------------------------------------------------- padstacks

bool qePcbParserBRD::BindPadstacks() {
  for (int32_t i = 0; i < utilBRD.padstacks.GetCount(); ++i) {
    const stSTK_BRD& record = utilBRD.padstacks.GetAt(i);
    auto* stack = new qeLibStack();
    stack->SetDesignKind(QE_KIND_ALLEGRO);
    stack->SetUnit(utilBRD.unit);
    stack->SetName(record.name);
    // The result is not needed: a padstack without a usable drill stays in the library with its
    // pads and no hole.
    BindDrill(stack, record);
    for (int32_t k = 0; k < record.pads.GetCount(); ++k) BindPadRow(stack, record.pads.GetAt(k));
    stack->XUpdateBoundBox();
    // The first padstack of a name wins and the refused one is deleted here. Library holes and
    // pads made for it stay with the library manager.
    if (!pMgrPcbLib->AddStack(stack)) delete stack;
  }
  return true;
}

bool qePcbParserBRD::BindDrill(qeLibStack* stack, const stSTK_BRD& drill) {
  if (stack == nullptr) return false;
  // A slot is given by its width and height; its drill size reads 0.
  const bool slot = drill.holeShape == static_cast<uint32_t>(QE_SHAPE_RECT) ||
                    drill.holeShape == static_cast<uint32_t>(QE_SHAPE_OBLONG);
  const bool sized =
      slot ? std::fabs(drill.drillWidth) >= kTolerance && std::fabs(drill.drillHeight) >= kTolerance
           : std::fabs(drill.drillSize) >= kTolerance;
  // A slot needs both dimensions, so one of width 0 and height 40 gives no hole; other shapes are
  // judged by the drill size alone.
  if (!sized) return false;
  auto* hole = new qeLibHole();
  hole->SetDesignKind(QE_KIND_ALLEGRO);
  hole->SetUnit(stack->GetUnit());
  hole->kind = static_cast<int32_t>(drill.holeShape);
  if (drill.holeShape == static_cast<uint32_t>(QE_SHAPE_CIRCLE))
    hole->size = qeSize(drill.drillSize, drill.drillSize);
  else if (slot)
    hole->size = qeSize(drill.drillWidth, drill.drillHeight);
  hole->position = qePoint(drill.drillX, drill.drillY);
  hole->SetPlatingCode(static_cast<int32_t>(drill.plating));
  hole->SetTolerances(drill.drillValue1, drill.drillValue2);
  hole->SetFigureName(drill.drillText);

  qeString name;
  qeMgrPcbLib::FormatHoleName(static_cast<int32_t>(drill.plating), hole->size.width, hole->size.height,
                              drill.drillX, drill.drillY, name);
  // Holes are not shared between padstacks, though equal drills format to the same name. The first
  // keeps the plain name, the second gets "_1" and the third "_2", counted under the plain name.
  if (pMgrPcbLib->FindHole(name) != nullptr) {
    const int32_t n = ++mapHoleCount[std::string(static_cast<const char*>(name))];
    qeString suffix;
    suffix.Format("_%d", n);
    name += suffix;
  }
  hole->SetName(name);
  hole->UpdateOutline();
  hole->XUpdateBoundBox();
  if (!pMgrPcbLib->AddHole(hole)) {
    delete hole;  // a suffixed name an earlier hole already bears
    return false;
  }
  // The library manager holds the hole itself. The padstack gets only an instance that refers to
  // it, under the name including its suffix.
  auto* instance = new qeInstHole();
  instance->SetLibItem(hole);
  instance->SetGeometryName(name);
  instance->XUpdateBoundBox();
  stack->SetHole(instance);
  return true;
}

void qePcbParserBRD::ReportPad(const char* key, uint32_t layerId, const qeString& stack) {
  char id[16];
  std::snprintf(id, sizeof id, "%08x", layerId);
  // One report is made per message, layer and padstack, however many rows repeat the problem.
  // Printing the layer as eight digits keeps the parts of the key apart.
  if (!setPadReported.insert(std::string(key) + id + static_cast<const char*>(stack)).second) return;
  qeMsgReport(QE_LEVEL_WARNING, key, layerId, static_cast<const char*>(stack));
}

void qePcbParserBRD::BindPadOfRow(qeLibStack* stack, int32_t use, uint32_t layerId, uint32_t shape,
                                  const qeString& shapeName, double width, double height, double offsetX,
                                  double offsetY) {
  qeLibPad* pad = nullptr;
  if (shape == kShapeNamed || shape == kShapeFlash) {
    pad = pMgrPcbLib->FindPad(shapeName);
    // A named pad may serve several uses, so the new use is added to those it already has.
    if (pad != nullptr)
      pad->SetPadUse(pad->GetPadUse() | use);
    else
      ReportPad("QEMSG_PCBPARSERBRD_NOPADDEFINE_XS", layerId, stack->GetName());
  } else {
    pad = pMgrPcbLib->FindOrCreateStandardPad(static_cast<int32_t>(shape), stack->GetUnit(), QE_KIND_ALLEGRO,
                                              width, height, 0, 0);
    if (pad != nullptr) pad->SetDesignKind(QE_KIND_ALLEGRO);
    // Kind 0 is no pad at all; octagons and hexagons have no standard pad.
    else if (shape != 0)
      ReportPad("QEMSG_PCBPARSERBRD_NOPADSHAPE_XS", layerId, stack->GetName());
  }
  // Without a library pad the row adds nothing for this use, and the row's other uses are still
  // tried.
  if (pad == nullptr) return;
  auto* instance = new qeInstPad(stack);
  instance->SetLibItem(pad);
  instance->SetGeometryName(pad->GetName());
  instance->SetLayer(static_cast<int32_t>(layerId));
  // The offset is carried by the instance, so one library pad can serve rows that differ only in
  // their offset.
  instance->SetPosition(qePoint(offsetX, offsetY));
  instance->XUpdateBoundBox();
  // The stack marks the pad's use by the layer's class.
  stack->AddPad(instance);
}

bool qePcbParserBRD::BindPadRow(qeLibStack* stack, const stPAD_BRD& row) {
  // A row naming a layer that BindStackup did not enter gives 0 and is dropped.
  const uint32_t id = LayerOfName(row.layerName);
  if (id == 0 || stack == nullptr) return false;
  EnsureLayer(id);
  // For 0x10006001 the class is 0x10006000 and the number 1; for conductor 3 the class is 0 and
  // the number 3.
  const uint32_t cls = id & ~0xFFFu, number = id & 0xFFF;
  // A conductor row with shape 0 has no regular pad and is skipped without a library lookup.
  if (!row.sameRegular && !(row.regularShape == 0 && cls == 0))
    BindPadOfRow(stack, qeLibPad::USE_REGULAR, id, row.regularShape, row.regularShapeName, row.regularWidth,
                 row.regularHeight, row.regularOffsetX, row.regularOffsetY);
  // Thermal pads and antipads go on layers of their own class with the row's number. A row on
  // conductor 3 puts its thermal pad on 0x10008003 and its antipad on 0x10009003.
  if (!row.sameThermal && !(row.thermalShape == 0 && cls == kThermalClass))
    BindPadOfRow(stack, qeLibPad::USE_THERMAL, kThermalClass | number, row.thermalShape, row.thermalFlash,
                 row.thermalWidth, row.thermalHeight, row.thermalOffsetX, row.thermalOffsetY);
  if (!row.sameAnti && !(row.antiShape == 0 && cls == kAntiClass))
    BindPadOfRow(stack, qeLibPad::USE_ANTIPAD, kAntiClass | number, row.antiShape, row.antiShapeName,
                 row.antiWidth, row.antiHeight, row.antiOffsetX, row.antiOffsetY);
  return true;
}

}  // namespace qeLibrary
