// Technology and component binding: the pin and via rules of the technology
// file become the build-up spans of the padstacks, and each line of the
// components file a placed component with the pins, texts and dimensions of
// its library component, the nets of its pins and its reference labels.
#include <cmath>

#include "formats/boardstation/qeMbsText.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

using mbstext::Lower;

namespace {

// The low twelve bits of a layer id are the side or layer number, the bits above them the class.
// Here 1 is the side of an unmirrored component, 0xFFE that of a mirrored one, and 0 names no
// side.
constexpr uint32_t kSideMask = 0xFFF;
constexpr uint32_t kNoLayer = 0x60005000;

// BindGeometry writes 0x01 into the top byte for via padstacks and 0x02 for pin padstacks, so a
// set bit means a via.
bool HasBit0(const qeLibStack& s) { return ((s.GetKindFlags() >> 24) & 1u) != 0; }

// Keeps only the family byte, so a mounting and subtype set by the geometry's attributes are
// replaced: 0x02010001 with 2 and 2 becomes 0x02020002.
void SetMountingSubtype(qeLibStack* s, uint32_t mounting, uint32_t subtype) {
  s->SetKindFlags((s->GetKindFlags() & 0xFF000000u) | (mounting << 16) | subtype);
}

}  // namespace

// ------------------------------------------------------------ technology

bool qePcbParserMBS::BindTech() {
  // Needs the padstacks of BindGeometry, which the rules find by lower-case name; a rule for an
  // unknown padstack is passed over silently.
  if (pMgrPcbLib == nullptr) return false;
  qeMgrLayer& layers = Layers();
  // Both layer texts of a rule as ids, lo first; false (reported) when one
  // names no layer: the span would reach from there to the no-layer id.
  auto span = [&](const std::string& from, const std::string& to, const std::string& padstack, uint32_t& lo,
                  uint32_t& hi) {
    const uint32_t a = layers.GetLayerIdByDescription(from.c_str());
    const uint32_t b = layers.GetLayerIdByDescription(to.c_str());
    if (a == kNoLayer || b == kNoLayer) {
      // One counter serves pin and via rules: the first twenty drops are named, and beyond twenty
      // the total, named ones included, follows at the end.
      if (nDroppedRules++ < 20) {
        const std::string text = padstack + " " + (a == kNoLayer ? from : to);
        qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBS_RULELAYER_S", text.c_str());
      }
      return false;
    }
    lo = a < b ? a : b;
    hi = a < b ? b : a;
    return true;
  };
  for (const stPINRULE_MBS& r : store.pinRules) {
    qeLibStack* s = pMgrPcbLib->FindStack(Lower(r.padstack).c_str());
    if (s == nullptr) continue;
    uint32_t lo = 0, hi = 0;
    if (!span(r.fromLayer, r.toLayer, r.padstack, lo, hi)) continue;
    SetMountingSubtype(s, s->GetHole() != nullptr ? 0x02 : 0x01, 2);
    s->SetFlipMode(0);
    // A pin rule sets the span of one side, so a padstack needs a rule for each side to get both
    // spans from here; a via rule below adds a build-up instead, and several can gather.
    if (static_cast<uint32_t>(r.side) == mbs::eOptTop)
      s->SetPinSpan(static_cast<int32_t>(lo), static_cast<int32_t>(hi));
    else
      s->SetMirroredSpan(static_cast<int32_t>(lo), static_cast<int32_t>(hi));
  }
  for (const stVIARULE_MBS& r : store.viaRules) {
    qeLibStack* s = pMgrPcbLib->FindStack(Lower(r.padstack).c_str());
    if (s == nullptr) continue;
    uint32_t lo = 0, hi = 0;
    if (!span(r.fromLayer, r.toLayer, r.padstack, lo, hi)) continue;
    SetMountingSubtype(s, s->GetHole() != nullptr ? 0x02 : 0x01, 2);
    s->AddBuildup(static_cast<int32_t>(lo), static_cast<int32_t>(hi));
  }
  const auto& stacks = pMgrPcbLib->GetStacks();
  for (int32_t i = 0; i < stacks.GetCount(); ++i) {
    auto* s = static_cast<qeLibStack*>(stacks.GetAt(i));
    if (s == nullptr || HasBit0(*s)) continue;
    if (s->GetHole() != nullptr) {
      s->SetFlipMode(0);
    } else if (s->GetBuildups().GetCount() == 1 && s->GetPads().Lookup(4094) != nullptr) {
      s->SetFlipMode(0);
      // Without a hole, a single build-up and a pad on 4094 mean a surface pad: it stays on layer
      // 1, or on 4094 when mirrored. This runs after the rules and so replaces the spans they set.
      s->SetPinSpan(1, 1);
      s->SetMirroredSpan(4094, 4094);
    }
  }
  if (nDroppedRules > 20) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBS_RULESDROPPED_D", nDroppedRules);
  return true;
}

// ------------------------------------------------------------ components

void qePcbParserMBS::EnsureNet(const std::string& name) {
  // Called for each copied pin, so only the first pin of a net creates it; a pin without a net
  // arrives here with an empty name.
  if (pMgrNet == nullptr || pMgrNet->FindNet(name.c_str()) != nullptr) return;
  auto* net = new qeCadNet();
  net->SetNetName(name.c_str());
  pMgrNet->AddNet(net);
}

// Relies on BindGeometry for the library components, the unit factor, the geometry index and the
// fixed references. Components whose geometry is unknown are left out.
bool qePcbParserMBS::BindComponent() {
  if (pMgrPcbLib == nullptr) return false;
  for (stCMP_MBS& r : store.components) {
    qeLibComp* lib = pMgrPcbLib->FindComp(Lower(r.geometry).c_str());
    if (lib == nullptr) continue;
    auto fixed = mapFixedReference.find(r.reference);
    // A fixed reference may belong to a geometry that is not part of the board, so the map alone
    // does not decide: the component is skipped only when the board geometry holds that reference
    // at some depth.
    if (fixed != mapFixedReference.end() && fixed->second && ContainsRefDes(pBoardGeometry, r.reference)) continue;
    auto* comp = new qeInstComp();
    comp->SetLibItem(lib);
    comp->SetOwner(pBoard);
    comp->SetRefDes(r.reference.c_str());
    comp->SetPartName(r.partNumber.c_str());
    comp->SetSourcePartName(r.symbol.c_str());
    comp->SetGeometryName(r.geometry.c_str());
    comp->SetX(r.x * unitFactor);
    comp->SetY(r.y * unitFactor);
    comp->SetMirror(r.side != 1);
    comp->SetAngle(r.rotation);
    comp->XUpdateBoundBox();
    comp->SetPlaced(r.placed);
    // Reference, position, side and angle must be set by now: the copies take their net keys and
    // places from them.
    CopyGeometryChildren(comp, lib);
    auto at = mapGeometryIndex.find(r.geometry);
    // Stored indexes start at one, so that 0 can mean no entry; index 1 is geometries[0].
    const int32_t index = at == mapGeometryIndex.end() ? 0 : at->second;
    if (index > 0 && static_cast<size_t>(index) <= store.geometries.size())
      AssignReferenceLayers(store.geometries[static_cast<size_t>(index) - 1], r.refLocations);
    AddReferenceLabels(comp, r.refLocations);
    for (const auto& [name, value] : r.properties) comp->GetAttributes().SetProperty(name.c_str(), value.c_str());
    comp->XUpdateBoundBox();
    GetBoardServices()->AddChild(pBoard, comp);
  }
  return true;
}

// Only dimensions, labels and pins are copied per instance; shapes and nested components stay with
// the library component. The type code is what makes the static casts below valid.
void qePcbParserMBS::CopyGeometryChildren(qeInstComp* comp, qeLibComp* lib) {
  if (comp == nullptr || lib == nullptr) return;
  for (int32_t childAt = 0; childAt < (lib->GetChildren()).GetCount(); ++childAt) {
    qeCadPcb* child = (lib->GetChildren()).GetAt(childAt);
    switch (child->GetTypeCode()) {
      case QE_TYPE_PCBDIM:
        CopyGeometryDimension(comp, *child);
        break;
      case QE_TYPE_PCBLABEL:
        CopyGeometryText(comp, *lib, *child);
        break;
      case QE_TYPE_INSTPIN:
        CopyGeometryPin(comp, static_cast<const qeInstPin&>(*child));
        break;
      default:
        break;
    }
  }
}

void qePcbParserMBS::CopyGeometryPin(qeInstComp* comp, const qeInstPin& pin) {
  auto* stack = dynamic_cast<qeLibStack*>(pin.GetLibItem());
  if (stack == nullptr) return;
  const bool threeSpans = stack->GetBuildups().GetCount() == 3;
  // The library pin itself is changed here, before the clone is taken; the copy then gets index 2
  // if the component is mirrored.
  if (threeSpans) const_cast<qeInstPin&>(pin).SetSpanIndex(1);
  qeInstPin* copy = pin.Clone();
  // The key into the pin nets, for example U1.3 for pin 3 of U1.
  const std::string reference =
      std::string(static_cast<const char*>(comp->GetRefDes())) + "." + static_cast<const char*>(pin.GetPinNumber());
  copy->SetQualifiedName(reference.c_str());
  auto net = store.pinNets.find(reference);
  const std::string netName = net == store.pinNets.end() ? std::string() : net->second;
  copy->SetNetName(netName.c_str());
  EnsureNet(netName);
  qeTransform t;
  comp->BuildPlacementTransform(t);
  copy->SetPosition(t.GetTransformedPoint(pin.GetOrigin()));
  copy->SetAngle(pin.GetAngle() + comp->GetAngle());
  copy->SetMirror(comp->IsMirrored());
  if (threeSpans) copy->SetSpanIndex(comp->IsMirrored() ? 2 : 1);
  copy->SetOwner(comp);
  comp->AddPin(copy);
  copy->XUpdateBoundBox();
  comp->SetBoundBox(comp->GetBoundBox().GetMerged(copy->GetBoundBox()));
}

void qePcbParserMBS::CopyGeometryText(qeInstComp* comp, const qePcbLib&, const qeCadPcb& child) {
  const auto& label = static_cast<const qePcbLabel&>(child);
  const int32_t kind = label.GetLabelKind();
  const std::string text = mbstext::Lower(static_cast<const char*>(static_cast<const qeString&>(label)));
  // AddReferenceLabels writes the reference from the component's own locations, so the placeholder
  // text is not copied.
  if (kind == 2 || kind == 4 || text == "^$ref" || text == "^$comp") return;
  qePcbLabel* copy = label.Clone();
  uint32_t b = static_cast<uint32_t>(label.GetLayer());
  const uint32_t cls = b & ~kSideMask;
  if (pMgrLayer != nullptr && pMgrLayer->FindLayer(b) != nullptr && b != (b & kSideMask) && b != 0x10001000) {
    const std::string name = static_cast<const char*>(pMgrLayer->GetLayerName(b));
    // The layer name's keyword id decides. A different id makes the text follow the component's
    // side, the same id only when BindText marked the library label, and an unknown name leaves
    // the layer alone.
    const uint32_t v = keywords.Lookup(eMbsTable::LayerName, name);
    bool follow = false;
    if (v != 0 && v == b) {
      auto it = mapSideFollowingText.find(label.GetObjectId());
      follow = it != mapSideFollowingText.end() && it->second;
    } else if (v != 0) {
      follow = true;
    }
    // With 0x10002000 a mirrored component would get 0x10002FFE, another one 0x10002001.
    if (follow) b = cls | (comp->IsMirrored() ? 0xFFEu : 1u);
  }
  copy->SetLayer(static_cast<int32_t>(b));
  qeTransform t;
  if (comp->BuildPlacementTransform(t)) copy->Transform(t);
  copy->SetOwner(comp);
  qeRect box;
  copy->BuildStrokes(&box);
  copy->XUpdateBoundBox();
  comp->AddLabel(copy);
}

void qePcbParserMBS::CopyGeometryDimension(qeInstComp* comp, const qeCadPcb& child) {
  const auto& dim = static_cast<const qePcbDim&>(child);
  qePcbDim* copy = dim.Clone();
  uint32_t a = static_cast<uint32_t>(dim.GetLayer());
  if (pMgrLayer != nullptr && pMgrLayer->FindLayer(a) != nullptr) {
    const std::string name = static_cast<const char*>(pMgrLayer->GetLayerName(a));
    const uint32_t v = keywords.Lookup(eMbsTable::LayerName, name);
    // Dimensions have no marks like texts: the same keyword id keeps the layer.
    if (v != 0 && v != a) a = (a & ~kSideMask) | (comp->IsMirrored() ? 0xFFEu : 1u);
  }
  copy->SetOwner(comp);
  copy->SetLayer(static_cast<int32_t>(a));
  qeTransform t;
  if (comp->BuildPlacementTransform(t)) copy->Transform(t);
  copy->XUpdateBoundBox();
  comp->AddDimension(copy);
}

void qePcbParserMBS::AssignReferenceLayers(const stGEO_MBS& g, std::vector<stREF_MBS>& refs) {
  auto emptyLeft = [&](const std::vector<bool>& marked) {
    for (size_t i = 0; i < refs.size(); ++i)
      if (!marked[i] && refs[i].layer.empty()) return true;
    return false;
  };
  // A marked reference is settled. A ^$ref text gives its layer to the first open reference
  // without one: texts on A and B fill two empty references with A, then B. Spare references keep
  // an empty layer.
  std::vector<bool> marked(refs.size(), false);
  if (!emptyLeft(marked)) return;
  for (const stTEXT_MBS& text : g.texts) {
    if (text.text != "^$ref") continue;
    if (!emptyLeft(marked)) break;
    for (size_t i = 0; i < refs.size(); ++i) {
      if (marked[i]) continue;
      if (refs[i].layer == text.layer) {
        marked[i] = true;
        continue;
      }
      if (!refs[i].layer.empty()) continue;
      refs[i].layer = text.layer;
      marked[i] = true;
      break;
    }
  }
}

void qePcbParserMBS::AddReferenceLabels(qeInstComp* comp, const std::vector<stREF_MBS>& refs) {
  for (const stREF_MBS& r : refs) {
    auto* label = new qePcbLabel();
    label->SetLabelKind(2);
    static_cast<qeString&>(*label) = comp->GetRefDes();
    const double f = qeGetUnitFactor(r.unit, boardUnit);
    qeTransform t;
    t.Translate(comp->GetOrigin().x, comp->GetOrigin().y);
    t.Scale(comp->IsMirrored() ? -1 : 1, 1);
    t.Rotate(comp->GetAngle());
    label->position = t.GetTransformedPoint(qePoint(r.x * f, r.y * f));
    double angle = r.rotation + comp->GetAngle();
    // Rotation 270 on a component at 180 gives 450, hence 90, and 270 when mirrored. The tolerance
    // lets a sum just under 360 count as a full turn.
    if (angle >= 360 - 4e-6) angle -= 360;
    if (comp->IsMirrored()) angle = 360 - angle;
    label->angle = angle;
    // One value packs both: 0x21 gives horizontal 1 and vertical 0x20, which is not shifted down.
    label->hJustify = r.justification & 0x0F;
    label->vJustify = r.justification & 0xF0;
    label->charHeight = r.height * f;
    label->charWidth = r.width * f;
    label->strokeWidth = r.strokeWidth * f;
    label->fontName = r.font.c_str();
    if (r.mirrored) label->angleMode = 2;
    uint32_t id = ResolveLayerName(r.layer, 1);
    const uint32_t side = id & kSideMask;
    label->mirror = 0;
    // A layer that names no side takes the component's, with the mirroring; one on 0xFFE is
    // mirrored whatever the component's side.
    if (side == 0) {
      id = (id & ~kSideMask) | (comp->IsMirrored() ? 0xFFEu : 1u);
      label->mirror = comp->IsMirrored() ? 1 : 0;
    } else if (side == 0xFFE) {
      label->mirror = 1;
    }
    label->SetLayer(static_cast<int32_t>(id));
    qeRect box;
    label->BuildStrokes(&box);
    label->XUpdateBoundBox();
    label->SetOwner(comp);
    label->BuildStrokes(&box);
    comp->AddLabel(label);
  }
}

}  // namespace qeLibrary
