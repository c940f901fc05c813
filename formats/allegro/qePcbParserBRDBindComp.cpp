// Component binding of the Allegro reader: placed components, pins and vias,
// and the link of each component with a library component (its own geometry
// moved into the symbol's frame, a registered one of the same name, or a
// generic one holding only its pins).
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "formats/allegro/qePcbParserBRD.h"
#include "foundation/qeMsg.h"
#include "geometry/qeMath.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicLabel.h"

namespace qeLibrary {

namespace {

// This is the slack in degrees that WrapAngle allows around 0 and 360.
constexpr double kTolerance = 4e-6;

std::string Std(const qeString& s) { return std::string(static_cast<const char*>(s)); }

// Components and pins build their keys through a temporary geometry record, so the text matches
// the geometry keys exactly. Symbol name, reference, position and side identify a placement;
// rotation is not passed.
std::string KeyOf(const qeString& symName, const qeString& refDes, double x, double y, bool mirror) {
  stGEOM_BRD g;
  g.symName = symName;
  g.refDes = refDes;
  g.x = x;
  g.y = y;
  g.mirror = mirror;
  return Std(qePcbTransUtilBRD::GeometryKey(g));
}

// Into 0 .. 360; whole turns of a huge angle go first, so the loops end.
// COMP_HEIGHT as the extract writes the property: a number and, after it,
// its unit ("62 mil", "1.5 MM"); a bare number is in the design's unit.
// Text that is no such height gives 0, the height of a design without one.
double ComponentHeight(const qeString& text, int boardUnit) {
  std::string_view v = text.GetText() != nullptr ? std::string_view(text.GetText()) : std::string_view();
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  // The number parser does not skip leading blanks, so they must be removed first or " 62 mil"
  // would give 0.
  v = trim(v);
  double value = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // The parser also accepts words such as "inf" and "nan", which the finite test turns into 0.
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  // What follows the number is the unit: "62 mil" leaves " mil", trimmed to "mil".
  std::string unit(trim(v.substr(static_cast<size_t>(end - v.data()))));
  // The cast to unsigned char is required, because tolower is undefined for negative character
  // values.
  for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, int> kUnits[] = {
      {"", -1},         {"mil", QE_UNIT_MIL},     {"mils", QE_UNIT_MIL},    {"mm", QE_UNIT_MM},
      {"in", QE_UNIT_INCH}, {"inch", QE_UNIT_INCH}, {"inches", QE_UNIT_INCH}, {"cm", QE_UNIT_CENTI},
      {"um", QE_UNIT_MICRON}, {"micron", QE_UNIT_MICRON}, {"microns", QE_UNIT_MICRON}};
  // The whole remaining text must equal a unit name, so "62 mil max" gives 0. The code -1 marks a
  // bare number, which is returned unconverted.
  for (const auto& [name, code] : kUnits)
    if (unit == name) return code < 0 ? value : value * qeGetUnitFactor(code, boardUnit);
  return 0;
}

// The result lies from just below 0 to just below 360, so an angle that rounding left short of a
// full turn reads as about zero: 359.999998 becomes -0.000002 and stays there.
double WrapAngle(double angle) {
  angle = qeDropWholeTurns(angle);
  // An infinite angle would keep the loops below running forever, as adding or subtracting 360
  // does not change it.
  if (!std::isfinite(angle)) return 0;
  while (angle < -kTolerance) angle += 360;
  while (angle >= 360 - kTolerance) angle -= 360;
  return angle;
}

}  // namespace

void qePcbParserBRD::EnsureNet(const qeString& name) {
  // Pins and vias both call this before their net may exist; the first one to name a net creates
  // it.
  if (pMgrNet->FindNet(name) != nullptr) return;
  auto* net = new qeCadNet();
  net->SetNetName(name);
  pMgrNet->AddNet(net);
}

bool qePcbParserBRD::BindComponents() {
  for (int32_t i = 0; i < utilBRD.components.GetCount(); ++i) {
    const stCMP_BRD& r = utilBRD.components.GetAt(i);
    // A record without a symbol type makes no component. Pins of its placement then find no owner
    // and are deleted with the binding tables, unless another record names the same placement.
    if (r.symType == 0) continue;
    auto* comp = new qeInstComp();
    comp->SetRefDes(r.refDes);
    comp->SetX(r.x);
    comp->SetY(r.y);
    comp->SetAngle(r.rotation);
    comp->XUpdateBoundBox();
    comp->SetMirror(r.mirror);
    comp->SetGeometryName(r.symName);
    comp->SetEdited(r.hasPinEdit);
    comp->SetPartName(r.deviceType);
    comp->SetValue(r.value);
    // The height is brought into the board's unit before PhysicalLength sees it, as that call is
    // given the board's unit too.
    comp->SetHeight(PhysicalLength(ComponentHeight(r.compHeight, pBoard->GetUnit()), pBoard->GetUnit()));
    comp->SetSourcePartName(r.package.IsEmpty() ? r.symName : r.package);
    // A new key creates an entry whose component is null, so the delete below has no effect for
    // the first record of a placement.
    stCompEntry& entry = mapComponent[KeyOf(r.symName, r.refDes, r.x, r.y, r.mirror)];
    // A repeated record of one placement replaces the earlier component,
    // which would otherwise belong to nobody.
    delete entry.comp;
    entry = stCompEntry{comp, r.compClass, false};
  }
  return true;
}

bool qePcbParserBRD::BindPins() {
  for (int32_t i = 0; i < utilBRD.pins.GetCount(); ++i) {
    const stPIN_BRD& r = utilBRD.pins.GetAt(i);
    // Padstacks are looked up by lower-case name, while the pin or via keeps the spelling of the
    // record.
    qeString lower = r.padstackName;
    lower.MakeLower();
    qeLibStack* stack = pMgrPcbLib->FindStack(lower);
    // A pin or via whose padstack is unknown is left out, and its net is not created on its
    // account.
    if (stack == nullptr) continue;
    uint32_t kind = stack->GetKindFlags() | r.pinClass;
    // The top byte comes from the padstack's flags and the pin class, the low 24 bits from the
    // record's padstack type. Flags 0x04000005 with type 3 keep the top byte and end in 3.
    kind = (kind & 0xFF000000u) | (r.padstackType & 0xFFFFFFu);
    if (r.pinClass == brd::kClassPin) {
      stack->SetKindFlags(kind | qeLibStack::KIND_PIN);
      auto* pin = new qeInstPin();
      pin->SetLibItem(stack);
      pin->SetGeometryName(r.padstackName);
      pin->SetX(r.x);
      pin->SetY(r.y);
      pin->SetAngle(r.rotation);
      pin->XUpdateBoundBox();
      pin->SetSpanIndex(0);
      pin->SetNetName(r.netName);
      EnsureNet(r.netName);
      pin->SetPinNumber(r.pinNumber);
      // The pin waits here under the placement of its symbol, still owned by the table, until
      // AttachPins gives it to a component.
      mapPins[KeyOf(r.symName, r.refDes, r.symX, r.symY, r.symMirror)].pins.push_back(pin);
      continue;
    }
    kind |= qeLibStack::KIND_VIA;
    const uint32_t start = LayerOfName(r.startLayer), end = LayerOfName(r.endLayer);
    // The padstack keeps the layer pairs it is used with, and the via stores the index of its own
    // pair.
    const int32_t span = stack->AddBuildup(static_cast<int32_t>(start), static_cast<int32_t>(end));
    // Only a span from 1 to 4094 passes through the whole board. A via from 1 to 3 gets 2 in the
    // low 16 bits instead of the padstack type.
    if (start != 1 || end != 4094) kind = (kind & 0xFFFF0000u) | 2;  // a blind or buried span
    stack->SetKindFlags(kind);
    auto* via = new qeInstVia();
    via->SetLibItem(stack);
    via->SetGeometryName(r.padstackName);
    via->SetX(r.x);
    via->SetY(r.y);
    via->SetSpanIndex(span);
    via->SetNetName(r.netName);
    EnsureNet(r.netName);
    via->XUpdateBoundBox();
    pBoard->AddChild(via);
  }
  return true;
}

void qePcbParserBRD::NameMechanical(qeInstComp* comp) {
  comp->SetOwner(pBoard);
  // The name is filled in before AttachPins reads it for pin names. The placement key was built
  // earlier with the empty reference, so the lookups by key still match.
  if (!comp->GetRefDes().IsEmpty()) return;
  qeString name;
  name.Format("$MechaComp_%d", ++nMechaComp);
  comp->SetRefDes(name);
}

void qePcbParserBRD::PlaceComponent(stCompEntry& entry, qePcbLib* lib) {
  entry.comp->SetLibItem(lib);
  entry.comp->XUpdateBoundBox();
  pBoard->AddChild(entry.comp);
  // The board now holds the component, and the mark keeps ReleaseBindingTables from deleting it.
  // The library component may be null if the library refused it.
  entry.bound = true;
}

bool qePcbParserBRD::LinkComponentGeometries() {
  // First pass: the library components of the geometry records, in the
  // order they were made.
  for (size_t i = 0; i < listGeometry.size(); ++i) {
    stGeomEntry& geometry = listGeometry[i];
    // This entry's target is the board itself, which must be neither linked nor deleted as a
    // library component.
    if (static_cast<int32_t>(i) == nBoardGeometry) continue;
    qeLibComp* lib = geometry.target;
    const std::string key = Std(geometry.key);
    auto found = mapComponent.find(key);
    if (found == mapComponent.end() || found->second.bound) {
      // No placement of this symbol: the geometry has no use.
      delete lib;
      geometry.target = nullptr;
      continue;
    }
    stCompEntry& entry = found->second;
    qeInstComp* comp = entry.comp;
    NameMechanical(comp);
    if (comp->IsEdited()) {
      // An edited placement needs a library component of its own. The suffix, as in "SOT23_edit_1"
      // and then "SOT23_edit_2", keeps the lookup below from sharing the unedited one.
      const int32_t n = ++mapEditCount[Std(lib->GetName())];
      qeString name;
      name.Format("%s_edit_%d", static_cast<const char*>(lib->GetName()), n);
      lib->SetName(name);
      comp->SetLinkName(name);
    }
    qeString lower = lib->GetName();
    lower.MakeLower();
    if (qeLibComp* registered = pMgrPcbLib->FindComp(lower)) {
      // A later placement of a known symbol still gets its own pins and labels, taken from the
      // record and not from the geometry about to be deleted.
      AttachPins(key, comp, geometry.record);
      comp->SetGeometryName(registered->GetName());
      delete lib;
      geometry.target = nullptr;
      PlaceComponent(entry, registered);
      continue;
    }
    AttachPins(key, comp, geometry.record);
    // This must follow AttachPins, because the library copies of the pins take over the numbers
    // generated there.
    LocalizeGeometry(key, lib, comp);
    if (!comp->IsEdited()) comp->SetGeometryName(lib->GetName());
    // The table gives up the geometry before the library is asked to take it, so the final release
    // cannot delete it a second time.
    geometry.target = nullptr;
    if (!pMgrPcbLib->AddComp(lib)) {
      delete lib;  // cannot happen after the lookup; never left unowned
      lib = nullptr;
    } else {
      lib->XUpdateBoundBox();
    }
    PlaceComponent(entry, lib);
  }
  // Second pass: components whose symbol has no geometry, in key order.
  for (auto& [key, entry] : mapComponent) {
    if (entry.bound || entry.comp == nullptr) continue;
    qeInstComp* comp = entry.comp;
    NameMechanical(comp);
    // With no geometry record there are no texts to turn into labels, so only the pins are
    // attached.
    AttachPins(key, comp, nullptr);
    const qeString name = comp->GetGeometryName();
    qeString lower = name;
    lower.MakeLower();
    if (qeLibComp* registered = pMgrPcbLib->FindComp(lower)) {
      // One generic component per name, as the first pass shares them.
      PlaceComponent(entry, registered);
      continue;
    }
    auto* lib = new qeLibComp();
    lib->SetUnit(pBoard->GetUnit());
    lib->SetName(name);
    // The new library component has no children yet, so this only fills it with copies of the
    // placed pins.
    LocalizeGeometry(key, lib, comp);
    lib->SetKind(0x1000000);
    if (!pMgrPcbLib->AddComp(lib)) {
      delete lib;
      lib = nullptr;
    } else {
      lib->XUpdateBoundBox();
    }
    PlaceComponent(entry, lib);
  }
  return true;
}

void qePcbParserBRD::AttachPins(const std::string& key, qeInstComp* comp, const stGEOM_BRD* geometry) {
  stPinEntry& entry = mapPins[key];
  int32_t counter = 0;
  for (qeInstPin* pin : entry.pins) {
    // Only pins without a number advance the counter, so generated names run from 1 whatever
    // numbered pins lie between them.
    if (pin->GetPinNumber().IsEmpty()) {
      ++counter;
      qeString text;
      if (geometry != nullptr && !comp->GetRefDes().IsEmpty()) {
        text.Format("%s.$MechaPin_%d", static_cast<const char*>(comp->GetRefDes()), counter);
        const std::string whole = Std(text);
        // The text after the first dot becomes the number: "U7.$MechaPin_1" stays as the qualified
        // name and the pin is numbered "$MechaPin_1".
        const qeString number(whole.substr(whole.find('.') + 1).c_str());
        pin->SetPinNumber(number);
        pin->SetAlternateName(number);
      } else {
        text.Format("$MechaPin_%d", counter);
        pin->SetPinNumber(text);
        pin->SetAlternateName(text);
      }
      pin->SetQualifiedName(text);
    } else {
      pin->SetQualifiedName(pin->GetPinNumber());
    }
    if (comp->IsMirrored()) pin->SetMirror(true);
    pin->SetAngle(WrapAngle(pin->GetAngle()));
    comp->AddPin(pin);
  }
  // The component owns the pins from here on; this mark stops the final release from deleting
  // them.
  entry.attached = true;
  if (geometry == nullptr) return;
  for (int32_t i = 0; i < geometry->texts.GetCount(); ++i) {
    // In board coordinates, as the extract wrote them, and not side-swapped.
    comp->AddLabel(MakeLabel(geometry->texts.GetAt(i), false, nullptr));
  }
}

void qePcbParserBRD::LocalizeGeometry(const std::string& key, qeLibComp* lib, qeInstComp* comp) {
  comp->SetLibItem(lib);
  // A plain find is used because the second pass is walking this map, and a lookup must not add
  // entries to it.
  auto found = mapComponent.find(key);
  lib->SetPackageClass(found != mapComponent.end() ? static_cast<int32_t>(found->second.compClass) : 0);
  // An Allegro placement mirrors in x first, then rotates, then moves.
  qeTransform placement;
  placement.Translate(comp->GetOrigin().x, comp->GetOrigin().y);
  placement.Rotate(comp->GetAngle());
  if (comp->IsMirrored()) placement.Scale(-1, 1);
  // The inverse takes board coordinates back into the symbol's frame. For an unrotated, unmirrored
  // component at (100, 50), a point at (110, 50) becomes (10, 0).
  const qeTransform inverse = placement.GetInverse();
  const qeContainerVector<qeCadPcb*>& children = lib->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    child->Transform(inverse);
    child->XUpdateBoundBox();
  }
  stPinEntry& pins = mapPins[key];
  for (const qeInstPin* pin : pins.pins) {
    // The component keeps its placed pins with their nets, while the library gets copies stripped
    // of net and qualified name, since other placements may share them.
    qeInstPin* copy = pin->Clone();
    copy->SetAlternateName(copy->GetPinNumber());
    copy->SetQualifiedName(qeString(""));
    copy->SetNetName(qeString(""));
    copy->Transform(inverse);
    // Mirroring reverses the sense of rotation. With the component at 90 and the pin at 120
    // degrees, the copy gets 30, or -30 when the component is mirrored.
    copy->SetAngle(comp->IsMirrored() ? comp->GetAngle() - pin->GetAngle()
                                      : pin->GetAngle() - comp->GetAngle());
    // AttachPins mirrored the placed pin along with its component, but the library frame is
    // unmirrored.
    copy->SetMirror(false);
    copy->XUpdateBoundBox();
    lib->AddChild(copy);
  }
}

void qePcbParserBRD::ReleaseBindingTables() {
  for (stGeomEntry& geometry : listGeometry) {
    // Targets that were handed over or deleted earlier are null here and need nothing more; the
    // board is not this table's to delete.
    if (geometry.target != pBoard) delete geometry.target;
  }
  listGeometry.clear();
  nBoardGeometry = -1;
  for (auto& [key, entry] : mapComponent)
    if (!entry.bound) delete entry.comp;
  mapComponent.clear();
  for (auto& [key, entry] : mapPins) {
    if (entry.attached) continue;
    // Pins of a placement no component record names.
    for (qeInstPin* pin : entry.pins) delete pin;
  }
  mapPins.clear();
}

}  // namespace qeLibrary
