// The export preparation: the steps the writer's constructor runs on its
// copy of the board before anything is written.
#include <algorithm>
#include <cmath>

#include "formats/framework/qePcbWriter.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

// Slack for comparing scales, angles and sizes held as doubles: a scale of 1.000003 differs from 1
// by 3e-6 and still counts as unscaled.
constexpr double kTolerance = 4e-6;

// The top byte of the kind word is a component's category and the lower 24 bits hold other data:
// 0x02000005 gives 0x02000000. Masking unsigned keeps the top bit from being treated as a sign.
int32_t Category(const qeLibComp& comp) { return static_cast<int32_t>(static_cast<uint32_t>(comp.GetKind()) & 0xFF000000u); }

// The type code is checked before the cast, so an instance that is unbound or bound to another
// kind of item gives null. Callers take null as "skip this one"; the three helpers below follow
// the same contract.
qeLibStack* PadstackOf(const qePcbInst& instance) {
  qePcbLib* item = instance.GetLibItem();
  return item != nullptr && item->GetTypeCode() == QE_TYPE_LIBSTACK ? static_cast<qeLibStack*>(item) : nullptr;
}

// A library board is accepted as well as a library component, so a placed board goes through the
// same steps as a placed component.
qeLibComp* LibCompOf(const qePcbInst& instance) {
  qePcbLib* item = instance.GetLibItem();
  if (item == nullptr) return nullptr;
  const uint32_t code = item->GetTypeCode();
  return code == QE_TYPE_LIBCOMP || code == QE_TYPE_LIBBOARD ? static_cast<qeLibComp*>(item) : nullptr;
}

qeLibPad* LibPadOf(const qePcbInst& instance) {
  qePcbLib* item = instance.GetLibItem();
  return item != nullptr && item->GetTypeCode() == QE_TYPE_LIBPAD ? static_cast<qeLibPad*>(item) : nullptr;
}

qeLibHole* LibHoleOf(const qePcbInst& instance) {
  qePcbLib* item = instance.GetLibItem();
  return item != nullptr && item->GetTypeCode() == QE_TYPE_LIBHOLE ? static_cast<qeLibHole*>(item) : nullptr;
}

// Padstack and component names are keyed upper-cased in the used-name sets, so a key for those two
// sets has to pass through here or through MakeUpper. Pad and hole names keep their case.
qeString Upper(const qeString& text) {
  qeString out(text);
  out.MakeUpper();
  return out;
}

}  // namespace

// Runs in three stages: sided components are collected, the target's own steps generate and rename
// items, and the used names are gathered from the results. The steps talk to each other through
// the sets and maps, so a step must follow the ones whose entries it reads.
void qePcbWriter::PrepareExport() {
  // Created before the board test, so a writer without a board still has an empty manager for
  // generated items.
  pMgrPcbLibOwn = new qeMgrPcbLib();
  if (pBoard == nullptr) return;
  const int32_t s = SourceKind();
  // Fills setTopComp, setBtmComp and setOppStack, which MakeSidedVariants and NamePinStack read
  // later.
  CollectSidedComponents();
  switch (TargetKind()) {
    case QE_WRITER_ALLEGRO:
      if (s == QE_WRITER_ALLEGRO) pBoard->CollectExportFills(vecFill);
      if (s == QE_WRITER_BOARDSTATION) {
        DetectPadShapeKinds();
        RenameScaledComponents(*pBoard);
      }
      if (s == QE_WRITER_PADS) {
        // Has to come before MakeSidedVariants, because NamePinStack takes its starting name from
        // mapStackName and would otherwise use the pin's link name.
        NamePadstacksFromPads();
        MarkMechanicalComponents();
      }
      AddBoardGeometry();
      // By now the board geometry is in the generated manager, so a padstack name that equals its
      // name is noticed in NamePinStack and gets "_pin".
      MakeSidedVariants();
      AddDerivedPads(pMgrPcbLib);
      // Variants made by MakeSidedVariants are padstacks of this second manager, so both managers
      // are walked. The derived pads must be in place before NameRotatedPads, which names the pad
      // instances it finds in the padstacks.
      AddDerivedPads(pMgrPcbLibOwn);
      NameRotatedPads(pMgrPcbLib);
      NameRotatedPads(pMgrPcbLibOwn);
      NameRotatedHoles(pMgrPcbLib);
      NameRotatedHoles(pMgrPcbLibOwn);
      break;
    case QE_WRITER_BOARDSTATION:
      if (s != QE_WRITER_BOARDSTATION) RenameSignalLayers();
      if (s == QE_WRITER_PADS) NamePadstacksFromPads();
      AddBoardGeometry();
      MakeSidedVariants();
      AddDerivedPads(pMgrPcbLib);
      AddDerivedPads(pMgrPcbLibOwn);
      AddPlaceOutlines(pMgrPcbLib);
      AddPlaceOutlines(pMgrPcbLibOwn);
      break;
    case QE_WRITER_EXCHANGE:
      if (s == QE_WRITER_BOARDSTATION) {
        DetectPadShapeKinds();
        RenameScaledComponents(*pBoard);
      }
      if (s == QE_WRITER_PADS) NamePadstacksFromPads();
      AddDerivedPads(pMgrPcbLib);
      AddDerivedPads(pMgrPcbLibOwn);
      break;
    case QE_WRITER_PADS:
      if (s == QE_WRITER_ALLEGRO) pBoard->CollectExportFills(vecFill);
      if (s == QE_WRITER_BOARDSTATION) {
        DetectPadShapeKinds();
        RenameScaledComponents(*pBoard);
      }
      // ClassifyPinPadstack marks nothing for a PADS target, so no sided component copies arise
      // here. The call serves to give pins and vias their padstack names and upper-cased padstack
      // copies.
      if (s == QE_WRITER_EXCHANGE) MakeSidedVariants();
      break;
    default:
      break;
  }
  // Last, because it resolves names through mapCompName and mapStackName and also walks the
  // generated manager.
  CollectUsedNames();
}

// The BoardStation tools read the signal numbering from the description,
// so the names the design gave its layers stay.
void qePcbWriter::RenameSignalLayers() {
  if (pMgrLayer == nullptr) return;
  int32_t n = 0;
  for (auto it = pMgrLayer->GetLayerIterator(); it.GetNode() != nullptr; it++) {
    const uint32_t id = it.GetNode()->GetKey();
    qePcbLayer* layer = it.GetNode()->value;
    // Entries with id 0 or without a layer take no number, so the numbering stays gapless: three
    // usable layers become SIGNAL_1 to SIGNAL_3.
    if (id != 0 && layer != nullptr) {
      qeString text;
      text.Format("SIGNAL_%d", ++n);
      layer->SetDescription(text);
    }
    // The bottom layer is the last one numbered; whatever the iterator would give after it keeps
    // its description.
    if (id == static_cast<uint32_t>(qeCadPcb::LAYER_BOTTOM)) break;
  }
}

// Looks first for a component of category 0x02000000 in the board's library and returns it
// unchanged. Otherwise it builds one from copies of board-level children and hands it to the
// generated manager. Null means that nothing was added.
qeLibComp* qePcbWriter::AddBoardGeometry() {
  if (pMgrPcbLib != nullptr) {
    const auto& comps = pMgrPcbLib->GetComps();
    for (int32_t i = 0; i < comps.GetCount(); ++i) {
      auto* comp = static_cast<qeLibComp*>(comps.GetAt(i));
      if (comp != nullptr && Category(*comp) == 0x02000000) {
        bBoardGeom = true;
        return comp;
      }
    }
  }
  // Set before the build, so it is also true when the function goes on to return null.
  bBoardGeom = true;
  qeString name = BoardName();
  // The name must differ from existing library items: a board "MAIN" whose library already holds
  // an item "MAIN" gets the geometry "MAIN_brdgeom".
  if (IsLibraryNameTaken(name)) name += "_brdgeom";
  auto* geometry = new qeLibComp();
  geometry->SetName(name);
  geometry->SetKind(0x02000000);
  geometry->SetDesignKind(pBoard->GetDesignKind());
  geometry->SetUnit(pBoard->GetUnit());
  const bool boardStation = TargetKind() == QE_WRITER_BOARDSTATION;
  int32_t taken = 0;
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_INSTPIN) {
      geometry->AddChild(child->Clone());
      ++taken;
    } else if (code == QE_TYPE_INSTVIA) {
      auto* via = static_cast<qeInstVia*>(child);
      qeLibStack* stack = PadstackOf(*via);
      // A via is considered here if its padstack is of the pin kind and has a hole; ordinary vias
      // stay with the board.
      if (stack == nullptr || (stack->GetKindFlags() & qeLibStack::KIND_PIN) == 0 || stack->GetHole() == nullptr)
        continue;
      const qeLibHole* hole = LibHoleOf(*stack->GetHole());
      if (hole != nullptr && hole->GetPlatingCode() == qeLibHole::NOT_PLATED) geometry->AddChild(via->CreatePinCopy());
      ++taken;
    } else if (boardStation && (code == QE_TYPE_PCBDIM || code == QE_TYPE_PCBSHAPE || code == QE_TYPE_PCBLABEL)) {
      // These board-level graphics go into the geometry for BoardStation; an Allegro geometry is
      // built from pins and pin-type vias alone.
      geometry->AddChild(child->Clone());
    } else if (boardStation && code == QE_TYPE_INSTCOMP) {
      const qeLibComp* lib = LibCompOf(*static_cast<qeInstComp*>(child));
      // Category 0 placements are left out, as they are exported as components in their own right;
      // one of category 0x01000000, for example, is copied into the geometry.
      if (lib != nullptr && Category(*lib) != 0) geometry->AddChild(child->Clone());
    }
  }
  // An Allegro board with no loose pins and no drilled pin-type vias gets no geometry component.
  // For BoardStation the component is kept whatever the count.
  if (TargetKind() == QE_WRITER_ALLEGRO && taken == 0) {
    delete geometry;
    return nullptr;
  }
  geometry->XUpdateBoundBox();
  // The manager owns the component once AddComp succeeds. On failure it still belongs to this
  // function and has to be deleted, a pattern repeated for the other generated items.
  if (!pMgrPcbLibOwn->AddComp(geometry)) {
    delete geometry;
    return nullptr;
  }
  // Entered here because CollectUsedNames finds components through the board's placed children,
  // and the geometry is not one of them.
  setUsedComp[Upper(name)] = true;
  return geometry;
}

// Recurses with RenameScaledComponent: this one walks a container's placed components, the other
// descends into the library component of each.
void qePcbWriter::RenameScaledComponents(const qeLibComp& container) {
  if (pMgrPcbLib == nullptr) return;
  const auto& children = container.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child != nullptr && child->GetTypeCode() == QE_TYPE_INSTCOMP)
      RenameScaledComponent(*static_cast<qeInstComp*>(child));
  }
}

void qePcbWriter::RenameScaledComponent(qeInstComp& component) {
  if (pMgrPcbLib == nullptr || pMgrPcbLibOwn == nullptr) return;
  qeLibComp* lib = LibCompOf(component);
  if (lib == nullptr) return;
  // Nested placements are handled before the scale test, so a scaled component inside an unscaled
  // one is still renamed.
  RenameScaledComponents(*lib);
  const double scale = component.GetScale();
  if (std::fabs(scale - 1.0) <= kTolerance) return;
  qeString name = lib->GetName();
  name += "_";
  name.Append(scale);
  // Recorded before the check for an existing copy, so a second placement of the same component at
  // the same scale gets the name too. It then shares the first copy, since HasCompNamed stops
  // another clone.
  mapCompName[&component] = name;
  if (HasCompNamed(name)) return;
  qeLibComp* clone = lib->Clone();
  clone->SetName(name);
  qeTransform t;
  t.Scale(scale);
  // The scale is worked into the copy's geometry, so its box must be computed again before the
  // copy is stored.
  clone->Transform(t);
  clone->XUpdateBoundBox();
  if (!pMgrPcbLibOwn->AddComp(clone)) {
    delete clone;
    return;
  }
  setUsedComp[Upper(name)] = true;
}

// Pads made of several shapes are left alone, as no single kind describes them. The shapes are
// changed in place and before AddDerivedPads, so pads cloned there start from the detected kind.
void qePcbWriter::DetectPadShapeKinds() {
  if (pMgrPcbLib == nullptr) return;
  const auto& pads = pMgrPcbLib->GetPads();
  for (int32_t i = 0; i < pads.GetCount(); ++i) {
    auto* pad = static_cast<qeLibPad*>(pads.GetAt(i));
    if (pad != nullptr && pad->GetShapes().GetCount() == 1) pad->GetShapes().GetAt(0)->DetectKind();
  }
}

// Gives a component that has no place outline a rectangle the size of its bounding box. Components
// of categories 0x02000000 and 0x04000000 are passed over.
void qePcbWriter::AddPlaceOutlines(qeMgrPcbLib* manager) {
  if (manager == nullptr) return;
  const auto& comps = manager->GetComps();
  for (int32_t i = 0; i < comps.GetCount(); ++i) {
    auto* comp = static_cast<qeLibComp*>(comps.GetAt(i));
    if (comp == nullptr || Category(*comp) == 0x02000000 || Category(*comp) == 0x04000000) continue;
    bool has = false;
    const auto& children = comp->GetChildren();
    for (int32_t k = 0; k < children.GetCount() && !has; ++k) {
      // The mask drops the low 12 bits, so a shape on any layer from 0x1000D000 to 0x1000DFFF
      // counts as an outline already present.
      const qeCadPcb* child = children.GetAt(k);
      has = child != nullptr && child->GetTypeCode() == QE_TYPE_PCBSHAPE &&
            (static_cast<uint32_t>(child->GetLayer()) & 0xFFFFF000u) == 0x1000D000u;
    }
    if (has) continue;
    // Read before the new shape is added. A box from (0,0) to (4,2) gives (0,0), (0,2), (4,2),
    // (4,0) and (0,0) again, the fifth point closing the outline.
    const qeRect box = comp->GetBoundBox();
    auto* outline = new qePolygon();
    outline->AddPointXY(box.x1, box.y1, false);
    outline->AddPointXY(box.x1, box.y2, false);
    outline->AddPointXY(box.x2, box.y2, false);
    outline->AddPointXY(box.x2, box.y1, false);
    outline->AddPointXY(box.x1, box.y1, false);
    outline->UpdateBounds();
    auto* shape = new qePcbShape();
    shape->SetLayer(qeLibComp::LAYER_PLACE_OUTLINE_TOP);
    shape->SetOutline(outline);
    shape->filled = 0;
    shape->XUpdateBoundBox();
    comp->AddChild(shape);
    comp->XUpdateBoundBox();
  }
}

// Via padstacks are skipped, so they have no entry in mapStackName and go out under their ordinary
// names.
void qePcbWriter::NamePadstacksFromPads() {
  if (pMgrPcbLib == nullptr) return;
  const auto& stacks = pMgrPcbLib->GetStacks();
  for (int32_t i = 0; i < stacks.GetCount(); ++i) {
    auto* stack = static_cast<qeLibStack*>(stacks.GetAt(i));
    if (stack != nullptr && (stack->GetKindFlags() & qeLibStack::KIND_VIA) == 0) NamePadstackFromPad(*stack);
  }
}

// Builds the name from a prefix, a shape letter, pad size, hole size, angle, origin offset and
// unit. A drilled round pad of 60 with a hole of 32 in mils becomes "TC60D32_MIL" if the numbers
// print without decimals, and an undrilled 60 by 30 rectangle "SR60X30_MIL". Padstacks of equal
// geometry thereby get equal names.
void qePcbWriter::NamePadstackFromPad(qeLibStack& padstack) {
  const qeInstPad* uniform = padstack.GetUniformPad();
  const qeLibPad* pad = uniform != nullptr ? LibPadOf(*uniform) : nullptr;
  // Without one uniform pad that has shapes there is nothing to name from; no entry is made, and
  // later steps fall back to the link or library name.
  if (pad == nullptr || pad->GetShapes().GetCount() == 0) return;
  const qeLibHole* hole = padstack.GetHole() != nullptr ? LibHoleOf(*padstack.GetHole()) : nullptr;
  qeString name = (padstack.GetKindFlags() & qeLibStack::KIND_VIA) != 0 ? "v" : (hole != nullptr ? "t" : "s");
  bool custom = false;
  double w = 0, h = 0;
  // With several shapes the overall pad size stands in for a shape size, and the name is flagged
  // as custom.
  if (pad->GetShapes().GetCount() > 1) {
    name += "p";
    custom = true;
    w = pad->GetWidth();
    h = pad->GetHeight();
  } else {
    const qeGfxShape* shape = pad->GetShapes().GetAt(0);
    switch (shape->kind) {
      case QE_SHAPE_CIRCLE: name += "c"; break;
      case QE_SHAPE_RECT: name += "r"; break;
      case QE_SHAPE_HEXAGON: name += "h"; break;
      case QE_SHAPE_OBLONG: name += "o"; break;
      case QE_SHAPE_LINE: name += "l"; break;
      case QE_SHAPE_RING: name += "d"; break;
      default:
        name += "p";
        custom = true;
        break;
    }
    w = shape->size.width;
    h = shape->size.height;
  }
  // Rounded before use, so that tiny differences in the stored sizes do not produce different
  // names for the same pad.
  w = qeRoundValue(4, w);
  h = qeRoundValue(4, h);
  name.Append(w);
  // The second size appears if it differs from the first: 60 by 60 gives "60", 60 by 30 gives
  // "60x30".
  if (std::fabs(h - w) > kTolerance) {
    name += "x";
    name.Append(h);
  }
  if (padstack.GetHole() != nullptr) {
    const double hw = hole != nullptr ? hole->size.width : 0;
    const double hh = hole != nullptr ? hole->size.height : 0;
    name += "d";
    name.Append(hw);
    if (std::fabs(hh - hw) > kTolerance) {
      name += "x";
      name.Append(hh);
    }
  }
  // `uniform` cannot be null here, because `pad` was obtained through it and a null `pad` has
  // already returned.
  if (uniform->GetAngle() != 0) {
    name += "Rot";
    name.Append(uniform->GetAngle());
  }
  // Width and height do not identify a custom shape, so the padstack's own name is added to keep
  // two different shapes of equal size apart.
  if (custom) name += "_" + padstack.GetName();
  const double ox = qeRoundValue(4, padstack.GetOrigin().x), oy = qeRoundValue(4, padstack.GetOrigin().y);
  if (ox != 0 || oy != 0) {
    name += "_off";
    name.Append(ox);
    name += "x";
    name.Append(oy);
  }
  qeString suffix;
  GetUnitSuffix(padstack.GetUnit(), suffix);
  name += "_" + suffix;
  name.MakeUpper();
  mapStackName[&padstack] = name;
  // Marking the name as used also makes NamePinStack skip cloning for a pin that ends up with
  // exactly this name: the design's own padstack serves it.
  setUsedStack[name] = true;
}

// A placed component is mechanical when none of its pins has a number lacking "$MECHAPIN_"; one
// without pins therefore qualifies too. The mark goes on the library component, so one such
// placement affects the others that share it.
void qePcbWriter::MarkMechanicalComponents() {
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    auto* comp = static_cast<qeInstComp*>(child);
    qeLibComp* lib = LibCompOf(*comp);
    if (lib == nullptr) continue;
    bool mechanical = true;
    const auto& pins = comp->GetPins();
    for (int32_t k = 0; k < pins.GetCount() && mechanical; ++k) {
      const qeInstPin* pin = pins.GetAt(k);
      if (pin == nullptr) continue;
      const qeString number = pin->GetPinNumber();
      mechanical = !number.IsEmpty() && number.FindIndex("$MECHAPIN_") >= 0;
    }
    // Replaces the category byte and keeps the rest: 0x00000012 becomes 0x01000012.
    if (mechanical)
      lib->SetKind(static_cast<int32_t>((static_cast<uint32_t>(lib->GetKind()) & 0x00FFFFFFu) | 0x01000000u));
  }
}

void qePcbWriter::CollectSidedComponents() {
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP)
      CollectSidedComponent(*static_cast<qeInstComp*>(child));
    else if (child->GetTypeCode() == QE_TYPE_INSTPIN)
      ClassifyPinPadstack(*static_cast<qeInstVia*>(child), false, qeCadPcb::LAYER_TOP);
  }
}

void qePcbWriter::CollectSidedComponent(qeInstComp& component) {
  bool sided = false;
  const auto& pins = component.GetPins();
  // The loop does not stop at the first hit, since ClassifyPinPadstack also marks padstacks and
  // has to see each pin.
  for (int32_t k = 0; k < pins.GetCount(); ++k)
    if (pins.GetAt(k) != nullptr && ClassifyPinPadstack(*pins.GetAt(k), component.IsMirrored(), component.GetLayer()))
      sided = true;
  if (!sided) return;
  const qeString link = component.GetLinkName();
  // The name must match the one MakeSidedVariants builds from the library name: a mirrored
  // placement of "U1PKG" puts "U1PKG" in setBtmComp and is exported as "U1PKG_btm".
  if (component.IsMirrored()) {
    setBtmComp[link] = true;
    mapCompName[&component] = link + "_btm";
  } else {
    setTopComp[link] = true;
    mapCompName[&component] = link + "_top";
  }
}

// Returns true when the pin forces its component to have a sided copy. Independently of that, it
// may mark the pin's padstack for an opposite-side variant, which NamePinStack later reads.
bool qePcbWriter::ClassifyPinPadstack(qeInstVia& pin, bool mirrored, int32_t layer) {
  const qeLibStack* stack = PadstackOf(pin);
  if (stack == nullptr) return false;
  // Packs the case into one word: flip mode in bits 16 and 17, a mirrored component in bit 8, a
  // mirrored pin in bit 0. Flip mode 2 with a mirrored component and an unmirrored pin gives
  // 0x20100.
  uint32_t word = stack->GetFlipMode() == 2 ? 0x20000u : (stack->GetFlipMode() != 0 ? 0x10000u : 0u);
  if (mirrored) word |= 0x100;
  if (pin.IsMirrored()) word |= 1;
  const bool smd = (stack->GetKindFlags() & qeLibStack::KIND_SMD) != 0;
  const bool inner = layer != qeCadPcb::LAYER_TOP && layer != qeCadPcb::LAYER_BOTTOM;
  // Keyed by geometry name, the same key NamePinStack uses for its lookup; the two must stay
  // alike.
  auto mark = [&]() { setOppStack[pin.GetGeometryName()] = true; };
  if (TargetKind() == QE_WRITER_ALLEGRO) {
    switch (word) {
      case 0: case 1: case 0x10001: case 0x20001:
        if (smd) mark();
        return false;
      // Flip mode set and nothing mirrored: an SMD padstack needs the variant here just for a
      // component on an inner layer.
      case 0x10000: case 0x20000:
        if (smd && inner) mark();
        return false;
      // With flip mode 0, a mirrored component needs its own copy whatever the kind of padstack.
      // With a flip mode set, the next case asks for one just for SMD pins on inner layers.
      case 0x100: case 0x101:
        return true;
      case 0x10100: case 0x10101: case 0x20100: case 0x20101:
        return smd && inner;
      default:
        return false;
    }
  }
  if (TargetKind() == QE_WRITER_BOARDSTATION) {
    switch (word) {
      case 1: case 0x10001: case 0x20001:
        mark();
        return false;
      // Pin and component are both mirrored and a flip mode is set; a top SMD padstack is the
      // exception that needs no component copy.
      case 0x10101: case 0x20101:
        return !stack->IsTopSmd();
      default:
        return false;
    }
  }
  return false;
}

// First clones the components collected as sided, then names the padstacks of pins in library
// components, in the sided copies, and at board level. Cloned pins are separate instances, so the
// same pin can use different padstacks in the source component and in its copy.
void qePcbWriter::MakeSidedVariants() {
  if (pMgrPcbLib == nullptr) return;
  qeContainerMap<qeLibComp*, bool> topCopies, btmCopies;
  const auto& comps = pMgrPcbLib->GetComps();
  for (int32_t i = 0; i < comps.GetCount(); ++i) {
    auto* comp = static_cast<qeLibComp*>(comps.GetAt(i));
    if (comp == nullptr) continue;
    for (int side = 0; side < 2; ++side) {
      if (!(side == 0 ? setTopComp : setBtmComp)[comp->GetName()]) continue;
      const qeString name = comp->GetName() + (side == 0 ? "_top" : "_btm");
      qeLibComp* copy = pMgrPcbLibOwn->FindComp(name);
      if (copy == nullptr) {
        copy = comp->Clone();
        copy->SetName(name);
        if (!pMgrPcbLibOwn->AddComp(copy)) {
          delete copy;
          continue;
        }
      }
      (side == 0 ? topCopies : btmCopies)[copy] = true;
      // The copy's new name is not the one its part lists, so the part is found through the source
      // component and remembered here.
      mapCompPart[copy] = FindPartOfComp(comp);
    }
  }
  auto namePins = [this](const qeLibComp& comp, bool top, bool btm) {
    const auto& children = comp.GetChildren();
    for (int32_t k = 0; k < children.GetCount(); ++k)
      if (children.GetAt(k) != nullptr && children.GetAt(k)->GetTypeCode() == QE_TYPE_INSTPIN)
        NamePinStack(*static_cast<qeInstVia*>(children.GetAt(k)), top, btm);
  };
  for (int32_t i = 0; i < comps.GetCount(); ++i)
    if (comps.GetAt(i) != nullptr) namePins(*static_cast<qeLibComp*>(comps.GetAt(i)), false, false);
  // This manager also holds other generated components, such as the board geometry, so the two
  // local maps pick out the sided copies and tell which side each is for.
  const auto& own = pMgrPcbLibOwn->GetComps();
  for (int32_t i = 0; i < own.GetCount(); ++i) {
    auto* comp = static_cast<qeLibComp*>(own.GetAt(i));
    if (comp == nullptr) continue;
    if (topCopies.Lookup(comp))
      namePins(*comp, true, false);
    else if (btmCopies.Lookup(comp))
      namePins(*comp, false, true);
  }
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child != nullptr && (child->GetTypeCode() == QE_TYPE_INSTVIA || child->GetTypeCode() == QE_TYPE_INSTPIN))
      NamePinStack(*static_cast<qeInstVia*>(child), false, false);
  }
}

// Works out the padstack name for one pin or via, with suffixes for rotation, opposite side and
// bottom side, and creates the padstack on the first use of that name. Later instances arriving at
// the same name share it.
void qePcbWriter::NamePinStack(qeInstVia& instance, bool topCopy, bool btmCopy) {
  qeLibStack* stack = PadstackOf(instance);
  if (stack == nullptr) return;
  qeString name = mapStackName[stack];
  if (name.IsEmpty()) name = instance.GetLinkName();
  mapPinStack[&instance] = name;
  int32_t d = static_cast<int32_t>(std::lround(instance.GetAngle()));
  // The angle is complemented for an Exchange source: 90 becomes 270, and 0 becomes 360, which the
  // BoardStation branch brings back to 0.
  if (SourceKind() == QE_WRITER_EXCHANGE) d = 360 - d;
  bool opposite = false, bottom = false;
  const bool m = instance.IsMirrored();
  const auto& spans = stack->GetBuildups();
  if (TargetKind() == QE_WRITER_ALLEGRO) {
    // A mirror state that disagrees with the side of the copy decides first: mirrored in a top
    // copy means opposite, unmirrored in a bottom copy may mean bottom. Mirrored pins outside
    // sided copies are opposite as well.
    if (topCopy && m) {
      opposite = true;
    } else if (btmCopy && !m) {
      bottom = (stack->GetFlipMode() == 0 && !stack->IsTopSmd()) ||
               (spans.GetCount() > 2 && spans.GetAt(2).first != qeCadPcb::LAYER_BOTTOM);
    } else if (!topCopy && !btmCopy && m) {
      opposite = true;
    } else if (setOppStack[instance.GetGeometryName()]) {
      // Reached by pins whose mirroring agrees with their copy and by unmirrored ones outside
      // copies, if their padstack was marked. A mirrored pin in a bottom copy sets both flags and
      // ends in "_opp_btm".
      bottom = btmCopy && m;
      opposite = m || (spans.GetCount() > 2 && spans.GetAt(1).first != qeCadPcb::LAYER_TOP);
    }
  } else if (TargetKind() == QE_WRITER_BOARDSTATION) {
    // Brings the angle into 0 to 359, since % keeps the sign of a negative value: -90 becomes 270.
    // Equal orientations thus share one name.
    d = ((d % 360) + 360) % 360;
    if (d != 0) {
      name += "_rot";
      name.AppendFormat("%d", d);
    }
    if (topCopy && m)
      opposite = true;
    else if (btmCopy && !m)
      bottom = stack->GetFlipMode() != 0 && !stack->IsTopSmd();
    else
      opposite = setOppStack[instance.GetGeometryName()] && m;
  }
  if (opposite) name += "_opp";
  if (bottom) name += "_btm";
  // A padstack must not carry a component's name. The set keeps the name as it was before "_pin"
  // and upper-casing.
  if (HasCompNamed(name)) {
    setPinSuffixed[name] = true;
    name += "_pin";
  }
  name.MakeUpper();
  mapPinStack[&instance] = name;
  // The name is already served by an earlier clone, or by a padstack that NamePadstackFromPad
  // named, so no second copy is made.
  if (setUsedStack[name]) return;
  qeLibStack* clone = stack->Clone();
  clone->SetName(name);
  clone->PrepareForWriter(TargetKind(), bottom, opposite, btmCopy, pMgrLayer != nullptr ? pMgrLayer->GetConductorLayerCount() : -1);
  // The turn is built into the padstack for BoardStation, matching the "_rot" suffix. It uses the
  // whole-degree angle, so 44.6 is turned by 45.
  if (TargetKind() == QE_WRITER_BOARDSTATION && d != 0) {
    qeTransform t;
    t.Rotate(d);
    clone->Transform(t);
  }
  setUsedStack[name] = true;
  if (!pMgrPcbLibOwn->AddStack(clone)) delete clone;
}

// Has work to do just for PADS sources or an Allegro target; other combinations return at once.
void qePcbWriter::AddDerivedPads(qeMgrPcbLib* manager) {
  if (manager == nullptr || (SourceKind() != QE_WRITER_PADS && TargetKind() != QE_WRITER_ALLEGRO)) return;
  const auto& stacks = manager->GetStacks();
  for (int32_t i = 0; i < stacks.GetCount(); ++i) {
    auto* stack = static_cast<qeLibStack*>(stacks.GetAt(i));
    if (stack == nullptr) continue;
    if (SourceKind() == QE_WRITER_PADS) {
      AddDerivedPad(*stack, 0x10006001, 1);
      AddDerivedPad(*stack, 0x10006FFE, 4094);
      const qeLibHole* hole = stack->GetHole() != nullptr ? LibHoleOf(*stack->GetHole()) : nullptr;
      // A padstack with no library hole gets these two pads as well as one whose hole has plating
      // code 1.
      if (hole == nullptr || hole->GetPlatingCode() == 1) {
        AddDerivedPad(*stack, 0x10005001, 1);
        AddDerivedPad(*stack, 0x10005FFE, 4094);
      }
    }
    if (TargetKind() == QE_WRITER_ALLEGRO) {
      AddDerivedPad(*stack, 0x10009FFF, 0x60003000);
      AddDerivedPad(*stack, 0x10008FFF, 0x10009FFF);
    }
  }
}

// Adds a pad on newLayer derived from the one on baseLayer. A pad already on newLayer is kept, and
// a missing base is not an error; false means the base pad has no library pad.
bool qePcbWriter::AddDerivedPad(qeLibStack& padstack, int32_t newLayer, int32_t baseLayer) {
  const auto& pads = padstack.GetPads();
  if (pads.Lookup(static_cast<uint32_t>(newLayer)) != nullptr) return true;
  const qeInstPad* base = pads.Lookup(static_cast<uint32_t>(baseLayer));
  // Falls back to the entry ending in FFF of the same layer group: 4094 (0xFFE) falls back to
  // 0xFFF, and 0x60003000 to 0x60003FFF.
  if (base == nullptr) base = pads.Lookup((static_cast<uint32_t>(baseLayer) & 0xFFFFF000u) | 0xFFFu);
  if (base == nullptr) return true;
  qeLibPad* libPad = LibPadOf(*base);
  if (libPad == nullptr) return false;
  qeString name = libPad->GetName();
  double mm = 0;
  switch (static_cast<uint32_t>(newLayer) & 0xFFFFF000u) {
    // No suffix and no growth: the new instance uses a pad of the same name and shape as its base.
    case 0x10005000u:
      break;
    case 0x10006000u:
      name += "_S";
      mm = 0.05;
      break;
    case 0x10009000u: {
      name += "_A";
      // Measured in millimetres whatever the pad's unit, the growth is the smaller side plus a
      // margin that rises with it: 1.0 gives 1.5, 1.8 gives 2.5 and 3.0 gives 4.0. The tolerance
      // keeps a converted 1.0 in the first step.
      const double m = std::min(libPad->GetWidth(), libPad->GetHeight()) * qeGetUnitFactor(libPad->GetUnit(), QE_UNIT_MM);
      mm = m + (m <= 1.0 + kTolerance ? 0.5 : (m <= 2.0 + kTolerance ? 0.7 : 1.0));
      break;
    }
    default:
      return true;
  }
  const double expansion = mm * qeGetUnitFactor(QE_UNIT_MM, padstack.GetUnit());
  qeInstPad* pad = base->Clone();
  pad->SetGeometryName(name);
  pad->SetLinkName(name);
  pad->SetLayer(newLayer);
  // A pad of that name made for an earlier padstack is reused, so padstacks sharing a base pad
  // also share the derived one.
  qeLibPad* item = pMgrPcbLib != nullptr ? pMgrPcbLib->FindPad(name) : nullptr;
  if (item == nullptr && std::fabs(expansion) <= kTolerance) item = libPad;
  if (item == nullptr) {
    item = libPad->Clone();
    item->SetName(name);
    for (int32_t k = 0; k < item->GetShapes().GetCount(); ++k) item->GetShapes().GetAt(k)->Inflate(expansion);
    item->XUpdateBoundBox();
    // Stored in the board copy's manager, where the FindPad above looks. If that fails, the
    // instance falls back to the base pad, so it still has a library item.
    if (pMgrPcbLib == nullptr || !pMgrPcbLib->AddPad(item)) {
      delete item;
      item = libPad;
    }
  }
  pad->SetLibItem(item);
  padstack.AddChild(pad);
  return true;
}

// An unrotated instance maps to its geometry name, a rotated one to a pad with the turn built in.
// If that pad cannot be made, no entry is written.
void qePcbWriter::NameRotatedPads(qeMgrPcbLib* manager) {
  if (manager == nullptr) return;
  const auto& stacks = manager->GetStacks();
  for (int32_t i = 0; i < stacks.GetCount(); ++i) {
    const auto* stack = static_cast<const qeLibStack*>(stacks.GetAt(i));
    if (stack == nullptr) continue;
    for (auto it = stack->GetPads().GetIterator(); it.GetNode() != nullptr; it++) {
      qeInstPad* pad = it.GetNode()->value;
      if (pad == nullptr) continue;
      if (std::fabs(pad->GetAngle()) <= kTolerance) {
        mapPadName[pad] = pad->GetGeometryName();
      } else if (const qeLibPad* rotated = GetRotatedPad(*pad)) {
        mapPadName[pad] = rotated->GetName();
        setUsedPad[rotated->GetName()] = true;
      }
    }
  }
}

// One pad serves each source name and angle: the name joins the two, and both managers are
// searched before a new pad is built.
qeLibPad* qePcbWriter::GetRotatedPad(const qeInstPad& instance) {
  const qeLibPad* source = LibPadOf(instance);
  const double angle = instance.GetAngle();
  if (std::fabs(angle) <= kTolerance || source == nullptr) return nullptr;
  qeString name = source->GetName() + " Rot";
  name.Append(angle);
  if (qeLibPad* found = pMgrPcbLib != nullptr ? pMgrPcbLib->FindPad(name) : nullptr) return found;
  if (qeLibPad* found = pMgrPcbLibOwn->FindPad(name)) return found;
  auto* pad = new qeLibPad();
  pad->SetUnit(source->GetUnit());
  pad->SetDesignKind(source->GetDesignKind());
  qeTransform t;
  t.Rotate(angle);
  for (int32_t k = 0; k < source->GetShapes().GetCount(); ++k) {
    qeGfxShape* shape = source->GetShapes().GetAt(k)->Clone();
    // The old size describes the unturned shape: a 60 by 20 rectangle turned by 90 degrees is 20
    // by 60. Size and upper kind bits are cleared before the transform, and DetectKind runs on the
    // turned shape.
    shape->kind &= 0xFF;
    shape->size = qeSize(0, 0);
    shape->Transform(t);
    shape->DetectKind();
    pad->AddShape(shape);
  }
  pad->SetName(name);
  pad->XUpdateBoundBox();
  if (!pMgrPcbLibOwn->AddPad(pad)) {
    delete pad;
    return nullptr;
  }
  return pad;
}

void qePcbWriter::NameRotatedHoles(qeMgrPcbLib* manager) {
  if (manager == nullptr) return;
  const auto& stacks = manager->GetStacks();
  for (int32_t i = 0; i < stacks.GetCount(); ++i) {
    const auto* stack = static_cast<const qeLibStack*>(stacks.GetAt(i));
    qeInstHole* hole = stack != nullptr ? stack->GetHole() : nullptr;
    if (hole == nullptr) continue;
    if (std::fabs(hole->GetAngle()) <= kTolerance)
      mapHoleName[hole] = hole->GetGeometryName();
    else if (const qeLibHole* rotated = GetRotatedHole(*hole))
      mapHoleName[hole] = rotated->GetName();
  }
}

// Follows GetRotatedPad, but a hole carries its shape itself, so the hole is cloned and its own
// kind and size are reset.
qeLibHole* qePcbWriter::GetRotatedHole(const qeInstHole& hole) {
  const qeLibHole* source = LibHoleOf(hole);
  const double angle = hole.GetAngle();
  if (std::fabs(angle) <= kTolerance || source == nullptr) return nullptr;
  qeString name = source->GetName() + " Rot";
  name.Append(angle);
  if (qeLibHole* found = pMgrPcbLib != nullptr ? pMgrPcbLib->FindHole(name) : nullptr) return found;
  if (qeLibHole* found = pMgrPcbLibOwn->FindHole(name)) return found;
  qeLibHole* clone = source->Clone();
  clone->kind &= 0xFF;
  clone->size = qeSize(0, 0);
  qeTransform t;
  t.Rotate(angle);
  // The qualified call runs qeLibHole's own Transform and bypasses virtual dispatch.
  clone->qeLibHole::Transform(t);
  clone->DetectKind();
  clone->SetName(name);
  clone->XUpdateBoundBox();
  if (!pMgrPcbLibOwn->AddHole(clone)) {
    delete clone;
    return nullptr;
  }
  setUsedHole[name] = true;
  return clone;
}

// Works from the outside in: placed components and vias first, then the pads and holes of
// padstacks whose names are in use. setUsedStack must be complete before the managers are walked,
// or pads of a used padstack would be missed.
void qePcbWriter::CollectUsedNames() {
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP)
      CollectUsedComp(*static_cast<qeInstComp*>(child));
    else if (child->GetTypeCode() == QE_TYPE_INSTVIA)
      setUsedStack[Upper(static_cast<qeInstVia*>(child)->GetLinkName())] = true;
  }
  for (qeMgrPcbLib* manager : {pMgrPcbLib, pMgrPcbLibOwn}) {
    if (manager == nullptr) continue;
    const auto& stacks = manager->GetStacks();
    for (int32_t i = 0; i < stacks.GetCount(); ++i) {
      auto* stack = static_cast<qeLibStack*>(stacks.GetAt(i));
      if (stack == nullptr) continue;
      // The name built from the pads takes precedence over the library name, because that is the
      // one entered as used.
      qeString name = mapStackName[stack];
      if (name.IsEmpty()) name = stack->GetName();
      if (!setUsedStack[Upper(name)]) continue;
      for (auto it = stack->GetPads().GetIterator(); it.GetNode() != nullptr; it++)
        if (it.GetNode()->value != nullptr) setUsedPad[it.GetNode()->value->GetGeometryName()] = true;
      if (stack->GetHole() != nullptr) setUsedHole[stack->GetHole()->GetGeometryName()] = true;
    }
  }
}

// Records the exported name if the component was renamed, else its link name, then descends into
// components placed inside its library component. The const_cast serves the map key and changes
// nothing in the component.
void qePcbWriter::CollectUsedComp(const qeInstComp& component) {
  qeString name = mapCompName[const_cast<qeInstComp*>(&component)];
  if (name.IsEmpty()) name = component.GetLinkName();
  setUsedComp[Upper(name)] = true;
  const qeLibComp* lib = LibCompOf(component);
  if (lib == nullptr) return;
  const auto& children = lib->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTCOMP)
      CollectUsedComp(*static_cast<const qeInstComp*>(children.GetAt(i)));
}

}  // namespace qeLibrary
