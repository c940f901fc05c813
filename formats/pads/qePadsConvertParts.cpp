// The writer's library steps: decals from library components, part types
// from design parts, the part list from placed components, and the parts
// PADS has no direct form for (free pins and the contents of a BoardStation
// board geometry).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/pads/qePadsObjects.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeMath.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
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
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// Absolute distance below which two coordinates count as equal. IsInvalid applies it to the
// corners of finished pieces, while the dimension code in FromLibComp applies it to end points
// that are still in the component's own unit.
constexpr double kTol = 4e-6;
// Marks a piece or label whose layer has no level in the output. RemoveInvalid and
// RemoveInvalidLabels delete what still carries it.
constexpr int32_t kNoLevel = qePcbTransUtilPAD::kNoLevel;

// Bits 16 to 23 of a design kind tell which system the data came from: 0x00040000 gives 4. The
// steps below branch on the values 1 to 4.
int32_t SourceByte(int32_t kind) { return (kind >> 16) & 0xFF; }
// The top byte of a kind value: 0x02000000 gives 2. The parameter is unsigned so that the shift
// brings in zeros, which is why callers cast signed kinds first.
uint32_t ClassByte(uint32_t value) { return (value >> 24) & 0xFF; }
// Stacks of class 2 and 3 are accepted for pins. The pointer is dereferenced unchecked, so callers
// test it for null first.
bool IsPinStackClass(const qeLibStack* s) {
  const uint32_t c = ClassByte(s->GetKindFlags());
  return c == 0x02 || c == 0x03;
}

qeString Decimal(int32_t v) {
  qeString t;
  t.Format("%d", v);
  return t;
}

// The leading integer of a text (0 for none).
int32_t LeadingInt(const qeString& text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); }

// Digits with at most one '.', a leading '-' allowed; empty counts.
bool IsNumberText(const qeString& text) {
  // This is a loose test: "", "-" and "." pass as well as "1.5". A caller that needs a plain
  // positive integer has to check further, as NeedsPinNames does.
  const char* p = text;
  if (*p == '-') ++p;
  int dots = 0;
  for (; *p != 0; ++p) {
    if (*p == '.') {
      if (++dots > 1) return false;
    } else if (*p < '0' || *p > '9') {
      return false;
    }
  }
  return true;
}

// Components in the order of the manager's name map (lower-cased names).
std::vector<qeLibComp*> SortedComps(const qeMgrPcbLib* lib) {
  std::vector<std::pair<std::string, qeLibComp*>> items;
  if (lib == nullptr) return {};
  const auto& comps = lib->GetComps();
  for (int32_t i = 0; i < comps.GetCount(); ++i) {
    qePcbLib* item = comps.GetAt(i);
    if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBCOMP) continue;
    std::string key = static_cast<const char*>(item->Name());
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    items.emplace_back(key, static_cast<qeLibComp*>(item));
  }
  // A stable sort keeps names that differ only in case in the manager's own order, so the sequence
  // of decals does not depend on the sort algorithm.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<qeLibComp*> out;
  for (auto& e : items) out.push_back(e.second);
  return out;
}

// Gives null when the pin has no library item or one of another type. The cast drops the const
// that comes from reading the item through a const pin.
qeLibStack* StackOf(const qeInstVia* pin) {
  const qePcbLib* item = pin->GetLibItem();
  return item != nullptr && item->GetTypeCode() == QE_TYPE_LIBSTACK
             ? const_cast<qeLibStack*>(static_cast<const qeLibStack*>(item))
             : nullptr;
}

// The span a pin is keyed with: a mirrored pin trades spans 1 and 2; any
// other span of a mirrored pin is kept and marked odd.
void PinSpan(const qeInstVia* pin, int32_t& span, bool& odd) {
  // For a mirrored pin, span 1 gives 2 with odd false, and span 0 stays 0 with odd true. An
  // unmirrored pin keeps its span, with odd false.
  span = pin->GetSpanIndex();
  odd = false;
  if (!pin->IsMirrored()) return;
  if (span == 1)
    span = 2;
  else if (span == 2)
    span = 1;
  else
    odd = true;
}

int32_t Swap12(int32_t span) { return span == 1 ? 2 : (span == 2 ? 1 : span); }

// "<padstack>_<rotation with two decimals>_<span>_<odd>"; the rotation is
// printed without the user's locale, as it may name a decal in the file.
qeString PinKey(const qeLibStack* stack, const qeInstVia* pin, int32_t span, bool odd) {
  // to_chars writes no terminating zero, so one byte of the buffer is held back for it. If the
  // conversion fails, the angle part of the key is left empty.
  char angle[64];
  const auto r = std::to_chars(angle, angle + sizeof angle - 1, pin->GetAngle(), std::chars_format::fixed, 2);
  *(r.ec == std::errc() ? r.ptr : angle) = 0;
  qeString key;
  // A stack C60 at 90 degrees on span 1 of an unmirrored pin gives "C60_90.00_1_0". Angles that
  // agree to two decimals share a key, and with it a pad stack.
  key.Format("%s_%s_%d_%d", static_cast<const char*>(stack->Name()), angle, span, odd ? 1 : 0);
  return key;
}

void ReportInvalidStack(const char* what) { qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_UNKNOWNFORMAT_S", what); }

}  // namespace

// ------------------------------------------------------------ decal checks

bool qePadsPiece::IsInvalid() const {
  // TAG pieces are exempt from the level and corner rules below, so this test has to come first or
  // RemoveInvalid would delete them.
  if (strType == "TAG") return false;
  if (nLevel == kNoLevel || vecCorner.GetCount() < 2) return true;
  const qePadsCorner* first = vecCorner.GetAt(0);
  if (first == nullptr) return true;
  bool allSame = true;
  for (int32_t i = 0; i < vecCorner.GetCount(); ++i) {
    const qePadsCorner* c = vecCorner.GetAt(i);
    if (c == nullptr) return true;
    // The permitted range is not symmetric about zero. A single corner outside it condemns the
    // whole piece, as dropping just that corner would change the shape.
    if (c->dX > 1750000000.0 || c->dY > 1750000000.0 || c->dX < -380000000.0 || c->dY < -380000000.0) return true;
    // A difference on one axis is enough to count as extent. Corners (0,0) and (1,0) make a valid
    // piece, while (0,0) and (0.000001,0) collapse to a point and are invalid.
    if (std::fabs(c->dX - first->dX) >= kTol || std::fabs(c->dY - first->dY) >= kTol) allSame = false;
  }
  return allSame;
}

// FromLibComp reports a false result as an over-range stack size and keeps the stack. The drill
// and the pads are handed over together.
bool qePadsStack::CheckRange() { return qeClampPadsSizes(dDrill, vecPad); }

// Name, units and origin do not count as content. The callers use this after FromLibComp to drop a
// decal and to mark its library component in mapCompUsed.
bool qePadsDecal::IsEmpty() const {
  return mapTerminal.GetCount() == 0 && vecPiece.GetCount() == 0 && vecStack.GetCount() == 0 &&
         vecText.GetCount() == 0 && vecLabel.GetCount() == 0;
}

// Deletes the rejected objects, so no pointer to a piece or label may be held across this call.
// The survivors keep their order, which is why they are gathered aside and the container is
// refilled.
void qePadsDecal::RemoveInvalid() {
  qeContainerVector<qePadsPiece*> kept;
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i) {
    qePadsPiece* piece = vecPiece.GetAt(i);
    if (piece == nullptr) continue;
    if (piece->IsInvalid())
      delete piece;
    else
      kept.Add(piece);
  }
  vecPiece.RemoveAll();
  for (int32_t i = 0; i < kept.GetCount(); ++i) vecPiece.Add(kept.GetAt(i));
  for (auto* list : {&vecText, &vecLabel}) {
    qeContainerVector<qePadsLabel*> labels;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      qePadsLabel* label = list->GetAt(i);
      if (label == nullptr) continue;
      if (label->nLevel == kNoLevel)
        delete label;
      else
        labels.Add(label);
    }
    list->RemoveAll();
    for (int32_t i = 0; i < labels.GetCount(); ++i) list->Add(labels.GetAt(i));
  }
}

void qePadsDecal::MoveSilkPieces() {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (u == nullptr) return;
  auto level = [u](uint32_t id) {
    // A lookup result of 0 is read as "layer not mapped" and turned into kNoLevel, so that pieces
    // lying on level 0 are not taken for pieces of a missing layer.
    const int32_t l = u->mapLayerLevel.Lookup(id);
    return l != 0 ? l : kNoLevel;
  };
  const int32_t t = level(0x10002001u);
  const int32_t b = level(0x10002FFEu);
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i) {
    qePadsPiece* piece = vecPiece.GetAt(i);
    if (piece == nullptr || (piece->nLevel != t && piece->nLevel != b)) continue;
    bool copper = false;
    // Copper keywords keep their level. Everything else on the two layers moves to an outer level:
    // an ARWLN1 piece on level t goes to 1, one on level b goes to nMaxLayer, and a COPCLS piece
    // stays.
    for (const char* k : {"COPCIR", "COPOPN", "COPCLS", "CIRCUT", "COPCUT"}) copper = copper || piece->strType == k;
    if (copper) continue;
    if (piece->nLevel == t) piece->nLevel = 1;
    if (piece->nLevel == b) piece->nLevel = u->nMaxLayer;
  }
}

// ------------------------------------------------------------ one decal

bool qePadsDecal::FromLibComp(qeLibComp* comp, bool normal) {
  // Fills the decal in passes: pins into terminals and stacks, then shapes, fills, pad copper,
  // labels and dimensions, and at the end the validity checks. With normal false it builds the
  // decal for the other side. It needs a current converter, and it returns false before touching
  // anything when that or the component is missing.
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (comp == nullptr || u == nullptr) return false;
  // The decal of the other side takes the component's name plus "A", so SO8 yields SO8 and SO8A
  // before StandardName is applied. Without the suffix the two would share one entry in mapDecal.
  strName = u->StandardName(normal ? comp->GetName() : comp->GetName() + "A");
  const int32_t unit = comp->GetUnit();
  const bool metric = unit == QE_UNIT_MM || unit == QE_UNIT_CENTI || unit == QE_UNIT_MICRON || unit > 6;
  strUnits = metric ? "M" : "I";
  const int32_t ref = metric ? QE_UNIT_MM : QE_UNIT_MIL;
  // Goes from the component's unit to the decal's unit and from there to the basic unit. Every
  // pass below uses this one factor, so pins, shapes and text stay aligned.
  const double s = qeGetUnitFactor(unit, ref) * qeGetUnitFactor(ref, QE_UNIT_BASIC);
  ptOrigin = qePoint();
  // The map belongs to the converter and outlives this decal. The pad pass skips shapes found in
  // it, so entries left by the previous decal would suppress copper here.
  u->mapShapeDone.RemoveAll();

  // Indexes and names already taken by the component's own pins. Pins of nested components and
  // pins without a name are given values that are not in these maps.
  qeContainerMap<int32_t, bool> numbers;
  qeContainerMap<qeString, bool> names;
  // What a nested pin was called before this method renumbered it. The pins belong to the design
  // and not to the decal, so their values must be put back.
  struct Saved {
    qeInstPin* pin;
    int32_t number;
    qeString name;
    qeString second;
  };
  std::vector<qeInstPin*> pins;
  std::vector<Saved> nested;  // pins of nested components, restored at the end
  const auto& children = comp->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTPIN) continue;
    auto* pin = static_cast<qeInstPin*>(child);
    pins.push_back(pin);
    numbers[pin->GetPinIndex()] = true;
    names[pin->GetPinNumber()] = true;
  }
  if (SourceByte(u->nKind) == 2) {
    // Counting starts at the number of own pins and steps over used indexes. With own pins 1, 2
    // and 5 the counter starts at 3, the first nested pin gets 4 and the next one 6.
    int32_t counter = static_cast<int32_t>(pins.size());
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
      const auto& inner = static_cast<qeInstComp*>(child)->GetPins();
      for (int32_t k = 0; k < inner.GetCount(); ++k) {
        qeInstPin* pin = inner.GetAt(k);
        if (pin == nullptr) continue;
        // The old values have to be saved before the setters below overwrite them.
        nested.push_back(Saved{pin, pin->GetPinIndex(), pin->GetPinNumber(), pin->GetAlternateName()});
        pins.push_back(pin);
        ++counter;
        while (numbers.Contains(counter)) ++counter;
        pin->SetPinIndex(counter);
        numbers[counter] = true;
        // The name starts from the index but moves on by itself while the text is taken, so index
        // 4 can end up named "5". Index and name must not be assumed equal.
        int32_t v = counter;
        while (names.Contains(Decimal(v))) ++v;
        names[Decimal(v)] = true;
        pin->SetPinNumber(Decimal(v));
        pin->SetAlternateName(Decimal(v));
      }
    }
  }

  // Groups of pins by padstack, rotation and span; the largest one (the
  // first to reach its size) is the decal's default stack.
  std::vector<std::pair<qeString, std::vector<qeInstPin*>>> groups;  // in key order
  // Finds or inserts the group while keeping the vector sorted by key, which fixes the order of
  // the stacks in the decal. The returned reference is valid until the next insertion, so it must
  // not be kept across calls.
  auto groupOf = [&groups](const qeString& key) -> std::vector<qeInstPin*>& {
    auto at = std::lower_bound(groups.begin(), groups.end(), key,
                               [](const auto& g, const qeString& k) { return qeCompareText(g.first, k) < 0; });
    if (at == groups.end() || at->first != key) at = groups.insert(at, {key, {}});
    return at->second;
  };
  qeString defaultKey;
  size_t defaultCount = 0;
  bool haveDefault = false;
  qeInstPin* defaultPin = nullptr;
  for (qeInstPin* pin : pins) {
    const qeLibStack* stack = StackOf(pin);
    // A pin without a padstack gets no terminal and joins no group. This is also what lets
    // addStack use StackOf without a null test.
    if (stack == nullptr) continue;
    if (!IsPinStackClass(stack)) {
      ReportInvalidStack("Invalid LibStack");
      continue;
    }
    if (stack->Name().IsEmpty()) {
      ReportInvalidStack("Invalid LibStack geomname");
      continue;
    }
    int32_t span;
    bool odd;
    PinSpan(pin, span, odd);
    const qeString key = PinKey(stack, pin, span, odd);
    auto& group = groupOf(key);
    group.push_back(pin);
    // The strict comparison settles ties in favour of the earlier group. For keys A, B, B, A the
    // default goes to A, then to B at its second pin, and stays with B when A also reaches two.
    if (!haveDefault || group.size() > defaultCount) {
      haveDefault = true;
      defaultKey = key;
      defaultCount = group.size();
      defaultPin = pin;
    }
    const int32_t number = pin->GetPinIndex();
    // The map holds one terminal per pin index. When an index occurs twice the later pin wins, and
    // the earlier terminal is deleted here because overwriting the entry would leak it.
    if (qePadsTerminal* old = mapTerminal.Lookup(number)) {
      delete old;
      mapTerminal.RemoveKey(number);
    }
    auto* terminal = new qePadsTerminal();
    const qePoint origin = pin->GetOrigin();
    terminal->ptPos = qePoint(qeRoundValue(1, origin.x * s), qeRoundValue(1, origin.y * s));
    terminal->ptName = terminal->ptPos;
    terminal->nNumber = number;
    terminal->strName = pin->GetPinNumber();
    // Pins without a number get $MECH_1, $MECH_2 and so on, passing over names the component
    // already uses. The name is recorded so that a later nameless pin cannot receive it again.
    if (terminal->strName.IsEmpty()) {
      qeString made;
      do made.Format("$MECH_%d", ++nNameCount);
      while (names.Contains(made));
      names[made] = true;
      terminal->strName = made;
    }
    mapTerminal[number] = terminal;
  }

  // Builds one pad stack from a sample pin. The pin must come from a group, as those have been
  // checked to have a usable library stack.
  auto addStack = [&](const qeInstPin* pin, const qeString& name) {
    const qeLibStack* stack = StackOf(pin);
    const bool flip = normal || stack->GetFlipMode() == qeLibStack::FLIP_SURFACE;
    int32_t span;
    bool odd;
    PinSpan(pin, span, odd);
    // On the other side's decal a stack that does not flip with the surface is seen from behind,
    // so spans 1 and 2 trade places: an unmirrored pin on span 1 is requested as span 2.
    if (!flip) span = Swap12(span);
    auto* out = new qePadsStack();
    vecStack.Add(out);
    qePadsStackRequest r;
    r.pStack = stack;
    r.strName = name;
    r.nUnit = unit;
    r.nBuildup = span;
    r.bSide1 = flip;
    r.bSide2 = odd;
    r.dScale = s;
    r.dRotation = pin->GetAngle();
    out->Convert(r);
  };
  // Stack "0" is the default that applies to pins without a stack of their own. With eight pins of
  // one key and pin 9 of another, the decal gets the stacks "0" and "9".
  if (haveDefault) addStack(defaultPin, qeString("0"));
  for (auto& group : groups) {
    // Pins of the default group are covered by stack "0". Pins of any other group need one stack
    // each, as a stack is named by its pin index.
    if (group.first == defaultKey) continue;
    for (qeInstPin* pin : group.second) addStack(pin, Decimal(pin->GetPinIndex()));
  }

  qeTransform t;
  t.Scale(s);
  const bool padsSource = SourceByte(comp->GetDesignKind()) == 4;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBSHAPE) continue;
    auto* shape = static_cast<qePcbShape*>(child);
    uint32_t layer = static_cast<uint32_t>(shape->GetLayer());
    // For components of source 4, shapes on the layers 0x1000D000 to 0x1000DFFF are left out of
    // the decal.
    if ((layer & 0xFFFFF000u) == 0x1000D000u && padsSource) continue;
    if (layer == 0x10001000u) layer = 0;
    const qeString letters = qePadsPiece::RestrictionLetters(static_cast<uint32_t>(shape->GetKeepoutFlags()));
    // The fill alone decides the route, and the restriction letters go along either way. The -1
    // stands where the pad pass gives a pin index: this copper belongs to no pin.
    if (shape->filled)
      u->ConvertDecalCopper(shape, static_cast<int32_t>(layer), -1, true, strName, letters, t, shape->width, vecPiece);
    else
      u->ConvertDecalKeepout(shape, static_cast<int32_t>(layer), strName, letters, t, shape->width, vecPiece);
  }
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETFILL) continue;
    auto* fill = static_cast<qeNetFill*>(child);
    const auto& shapes = fill->GetShapes();
    for (int32_t k = 0; k < shapes.GetCount(); ++k)
      if (const qeNetShape* ns = shapes.GetAt(k))
        u->ConvertDecalCopper(ns, fill->GetLayer(), -1, true, strName, qeString(), t, ns->width, vecPiece);
  }

  // Pad shapes no standard PADS pad expresses become copper of their pin.
  for (qeInstPin* pin : pins) {
    const qeLibStack* stack = StackOf(pin);
    if (stack == nullptr) continue;
    if (!IsPinStackClass(stack)) {
      ReportInvalidStack("Invalid LibStack");
      continue;
    }
    const bool flip = normal || stack->GetFlipMode() == qeLibStack::FLIP_SURFACE;
    // Starts from the unit scale, so the placements of pin and pad are added on top of it and the
    // shapes come out in basic units, like everything else in the decal.
    qeTransform p = t;
    if (!pin->BuildPlacementTransform(p)) continue;
    if (!flip) p.Scale(-1, 1);
    int32_t span;
    bool odd;
    PinSpan(pin, span, odd);
    // Repeats the span choice of addStack, so the extra copper falls on the same layers as the
    // pads of the pin's stack.
    int32_t spanX = flip ? span : Swap12(span);
    const auto& buildups = stack->GetBuildups();
    // A span outside the buildup list does not drop the pin. It switches off the layer range test
    // below.
    const bool spanValid = spanX >= 0 && spanX < buildups.GetCount();
    const bool smd = ((stack->GetKindFlags() >> 16) & 0xFF) == 0x01;
    for (auto it = stack->GetPads().GetIterator(); it.GetNode() != nullptr; it++) {
      const qeInstPad* pad = it.GetNode()->value;
      const qeLibPad* lib = pad != nullptr ? pad->GetLibPad() : nullptr;
      if (lib == nullptr || lib->GetShapes().GetCount() == 0) continue;
      qeTransform q = p;
      if (!pad->BuildPlacementTransform(q)) continue;
      const uint32_t id = it.GetNode()->key;
      const uint32_t cls = id & 0xFFFFF000u;
      if (cls == 0x10008000u || cls == 0x12025000u || cls == 0x10009000u) continue;
      const auto& shapes = lib->GetShapes();
      // Converts the pad's shapes on one layer as copper tied to this pin's index. Shapes already
      // entered in mapShapeDone are passed over.
      auto emit = [&](int32_t layer) {
        for (int32_t k = 0; k < shapes.GetCount(); ++k) {
          qeGfxShape* sh = shapes.GetAt(k);
          if (sh == nullptr || u->mapShapeDone.Lookup(sh)) continue;
          u->ConvertDecalCopper(sh, layer, pin->GetPinIndex(), sh->filled != 0, strName, qeString(), q, sh->width,
                                vecPiece);
        }
      };
      // This id covers a run of layers instead of one, so its shapes are repeated per layer.
      // Stacks with kind byte 1 are skipped here.
      if (id == 4095u) {
        if (smd) continue;
        const int32_t own = pin->GetSpanIndex();
        // The range falls back in steps: the full range first, then the buildup of the pin's own
        // span, then that of the adjusted span if it is valid. Both lookups are bounds-checked
        // because span indexes may not match the list.
        int32_t first = 1, last = 4094;
        if (own >= 0 && own < buildups.GetCount()) {
          first = buildups.GetAt(own).first;
          last = buildups.GetAt(own).last;
        }
        if (spanValid) {
          first = buildups.GetAt(spanX).first;
          last = buildups.GetAt(spanX).last;
        }
        // Level 1 and nMaxLayer are both left out. For a range of 1 to 4094 and nMaxLayer 4, the
        // shapes are emitted on levels 2 and 3.
        for (int32_t l = first; l <= last && l < u->nMaxLayer; ++l)
          if (l != 1) emit(l);
        continue;
      }
      // The low 12 bits are the layer's number within its class. The range test uses this number
      // before the swap below, because the buildup limits refer to the stack as stored.
      uint32_t number = id & 0xFFF;
      if (spanValid && (static_cast<int32_t>(number) < buildups.GetAt(spanX).first ||
                        static_cast<int32_t>(number) > buildups.GetAt(spanX).last))
        continue;
      // Two reversals cancel out. The outer layers 1 and 4094 trade places when just one applies:
      // an odd pin on a flipping stack, or a normal pin on a stack that does not flip. If both or
      // neither apply, the number stays.
      if (flip == odd) number = number == 1 ? 4094 : (number == 4094 ? 1 : number);
      emit(static_cast<int32_t>(cls | number));
    }
  }

  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBLABEL) continue;
    auto* label = static_cast<qePcbLabel*>(child);
    const int32_t kind = label->GetLabelKind();
    // Label kinds 1, 6 and 7 become free text and are dropped when empty. Other kinds go to the
    // label list and are kept even with empty text.
    const bool text = kind == 1 || kind == 6 || kind == 7;
    if (text && static_cast<const qeString&>(*label).IsEmpty()) continue;
    auto* out = new qePadsLabel();
    (text ? vecText : vecLabel).Add(out);
    out->FromPcbLabel(s, label);
  }

  // Dimensions are numbered from 0 in child order. The number is stored in each piece and text
  // made from a dimension and is what ties them together.
  int32_t k = 0;
  // A base point is a place without extent, and RemoveInvalid deletes pieces whose corners
  // coincide. It is therefore written as a tiny line, 0.00067 mm long, with that length converted
  // to the component's unit.
  const double nudge = 0.00067 * qeGetUnitFactor(QE_UNIT_MM, unit);
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBDIM) continue;
    auto* dim = static_cast<qePcbDim*>(child);
    const qeString number = Decimal(k++);
    const int32_t d = dim->GetLayer();
    auto line = [&](const qeGfxLine* l, const char* keyword) {
      if (l == nullptr) return;
      // Tested before the piece is allocated, so a line without length leaves nothing behind.
      if (std::fabs(l->start.x - l->end.x) < kTol && std::fabs(l->start.y - l->end.y) < kTol) return;
      auto* piece = new qePadsPiece();
      piece->SetLine(s, l->start.x, l->start.y, l->end.x, l->end.y, l->width, d);
      piece->strType = keyword;
      piece->strDimText = number;
      vecPiece.Add(piece);
    };
    auto base = [&](const qePoint* pt, const qeGfxLine* arrow) {
      if (pt == nullptr) return;
      auto* piece = new qePadsPiece();
      piece->SetLine(s, pt->x, pt->y, pt->x + nudge, pt->y, arrow != nullptr ? arrow->width : 0, d);
      piece->strType = "BASPNT";
      piece->strDimText = number;
      vecPiece.Add(piece);
    };
    base(dim->GetFirstPoint(), dim->GetFirstDimensionLine());
    base(dim->GetSecondPoint(), dim->GetSecondDimensionLine());
    int32_t h = 0;
    for (const qeGfxShape* head : {dim->GetFirstArrow(), dim->GetSecondArrow()}) {
      // Counted before the null test, so the second arrow is ARWHD2 even when the first one is
      // missing.
      ++h;
      if (head == nullptr || head->GetOutline() == nullptr) continue;
      auto* piece = new qePadsPiece();
      qePadsPieceRequest r;
      r.pOutline = head->GetOutline();
      r.nKind = qePadsPieceRequest::kDimension;
      r.nLayer = d;
      r.strDimText = number;
      r.strKeyword = h == 1 ? "ARWHD1" : "ARWHD2";
      r.pTransform = &t;
      r.dWidth = head->width;
      piece->ConvertPolygon(r);
      vecPiece.Add(piece);
    }
    line(dim->GetFirstDimensionLine(), "ARWLN1");
    line(dim->GetSecondDimensionLine(), "ARWLN2");
    line(dim->GetFirstExtensionLine(), "EXTLN1");
    line(dim->GetSecondExtensionLine(), "EXTLN2");
    if (const qeGfxLabel* text = dim->GetText(); text != nullptr && !static_cast<const qeString&>(*text).IsEmpty()) {
      auto* out = new qePadsLabel();
      out->FromGfxLabel(text, d, true, 6, s);
      out->strNDim = number;
      vecText.Add(out);
    }
  }

  // Undoes the renumbering of the nested pins. There is no return between that step and this one;
  // a return added in between would leave the design with the temporary numbers.
  for (const Saved& saved : nested) {
    saved.pin->SetPinIndex(saved.number);
    saved.pin->SetPinNumber(saved.name);
    saved.pin->SetAlternateName(saved.second);
  }
  // The order matters: MoveSilkPieces uses kNoLevel for an unmapped layer, so ordinary pieces
  // without a level must be gone by then, or they would match it and be moved to an outer layer.
  RemoveInvalid();
  MoveSilkPieces();
  for (int32_t i = 0; i < vecStack.GetCount(); ++i) {
    qePadsStack* stack = vecStack.GetAt(i);
    if (stack != nullptr && !stack->CheckRange())
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_OVERRANGE_STACKSIZE_SS", static_cast<const char*>(strName),
                  static_cast<const char*>(stack->strName));
  }
  return true;
}

// ------------------------------------------------------------ the decals step

bool qePcbTransUtilPAD::ConvertDecals(qeMgrPcbLib* lib) {
  // Has to run before the part types and parts, which read the three maps filled here: mapDecal by
  // output name, mapName2 from a component's own name to its second decal, and mapCompUsed for
  // components without a decal.
  mapName2.RemoveAll();
  // The decal of one side of the footprint, kept when it has anything in it;
  // an empty one marks the footprint as used and stops its conversion.
  auto addDecal = [this](qeLibComp* comp, bool front) -> qePadsDecal* {
    auto* decal = new qePadsDecal();
    decal->FromLibComp(comp, front);
    if (decal->IsEmpty()) {
      mapCompUsed[comp] = true;
      delete decal;
      return nullptr;
    }
    vecDecal.Add(decal);
    mapDecal[decal->strName] = decal;
    return decal;
  };
  for (qeLibComp* comp : SortedComps(lib)) {
    // Components of class 2 are board geometries, whose contents ConvertBoardGeometry handles.
    if (comp->Name().IsEmpty() || comp->IsEmpty() || ClassByte(static_cast<uint32_t>(comp->GetKind())) == 0x02)
      continue;
    // The second decal is made when the first one has content and at least one pin stack does not
    // flip with the part. If all of them flip, one decal serves both sides.
    if (addDecal(comp, true) == nullptr || comp->AllPinStacksFlip()) continue;
    if (const qePadsDecal* alt = addDecal(comp, false)) mapName2[comp->GetName()] = alt->strName;
  }
  return true;
}

// ------------------------------------------------------------ part types

bool qePadsDecal::NeedsPinNames() const {
  // Tells whether the part type must list its pin names. The answer is false just when the names
  // are the numbers 1 to n in some order: "2", "1", "3" need no list, while "1", "1", "3" or "A",
  // "K" do.
  if (mapTerminal.GetCount() == 0) return true;
  // The names must be exactly 1 .. n: a sum test alone would take 1, 1, 4
  // and renumbering would then merge two terminals.
  const int32_t n = mapTerminal.GetCount();
  // Slot 0 stays unused so that a pin number can serve directly as the index.
  std::vector<bool> seen(static_cast<size_t>(n) + 1, false);
  for (auto it = mapTerminal.GetIterator(); it.GetNode() != nullptr; it++) {
    const qePadsTerminal* t = it.GetNode()->value;
    if (t == nullptr || t->strName.IsEmpty() || !IsNumberText(t->strName)) return true;
    const char* p = t->strName;
    // IsNumberText lets a minus sign and a decimal point through, but a terminal number may
    // consist of digits alone.
    for (; *p != 0; ++p)
      if (*p < '0' || *p > '9') return true;
    const int32_t v = LeadingInt(t->strName);
    if (v < 1 || v > n || seen[static_cast<size_t>(v)]) return true;
    seen[static_cast<size_t>(v)] = true;
  }
  return false;
}

// Makes each terminal's number equal to its name and carries the change to stacks and pieces.
// NeedsPinNames must have returned false first: names that are not distinct numbers would collide,
// and the earlier terminal would be deleted.
void qePadsDecal::RenumberTerminals() {
  qeContainerMap<int32_t, int32_t> renumber;
  qeContainerVector<qePadsTerminal*> terminals;
  for (auto it = mapTerminal.GetIterator(); it.GetNode() != nullptr; it++) {
    qePadsTerminal* t = it.GetNode()->value;
    if (t == nullptr) continue;
    const int32_t now = LeadingInt(t->strName);
    // Maps the old number to the new one: a terminal with number 7 and name "2" gives 7 to 2, and
    // the stack called "7" becomes "2" below.
    renumber[t->nNumber] = now;
    t->nNumber = now;
    terminals.Add(t);
  }
  // The numbers are the map's keys, so the terminals are set aside and the map is rebuilt.
  // Reinserting them one by one could overwrite a terminal that has not been moved yet.
  mapTerminal.RemoveAll();
  for (int32_t i = 0; i < terminals.GetCount(); ++i) {
    qePadsTerminal* t = terminals.GetAt(i);
    if (qePadsTerminal* old = mapTerminal.Lookup(t->nNumber)) delete old;
    mapTerminal[t->nNumber] = t;
  }
  auto rename = [&renumber](qeString& text) {
    // A value of 0 is left alone, which protects the default stack "0" and empty pin texts. Each
    // text is translated once from its old number, so a swap of 1 and 2 comes out right.
    const int32_t v = LeadingInt(text);
    if (v != 0 && renumber.Contains(v)) text = Decimal(renumber.Lookup(v));
  };
  for (int32_t i = 0; i < vecStack.GetCount(); ++i)
    if (qePadsStack* s = vecStack.GetAt(i)) rename(s->strName);
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i)
    if (qePadsPiece* p = vecPiece.GetAt(i)) rename(p->strPin);
}

void qePadsDecal::ClearTerminalNames() {
  for (auto it = mapTerminal.GetIterator(); it.GetNode() != nullptr; it++)
    if (qePadsTerminal* t = it.GetNode()->value) t->strName.Empty();
}

// Source 4 designs state their decals and pin names themselves, and these are copied. For other
// sources the decal is the geometry with key 0, and the pin names come from the converted decal,
// which must therefore already be in mapDecal.
void qePadsPartType::FromCadPart(const qeCadPart* part) {
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (part == nullptr || u == nullptr) return;
  strName = u->StandardName(part->GetName());
  strFamily = part->GetTypeText();
  nFlags = 0;
  strTail = "N";
  if (SourceByte(u->nKind) == 4) {
    for (auto it = part->GetGeometryIterator(); it.GetNode() != nullptr; it++)
      if (!it.GetNode()->value.IsEmpty()) vecDecal.Add(u->StandardName(it.GetNode()->value));
    const auto& names = part->GetList(qeCadPart::kPinNameList);
    for (int32_t i = 0; i < names.GetCount(); ++i) vecPinName.Add(names.GetAt(i));
    return;
  }
  qeString g;
  for (auto it = part->GetGeometryIterator(); it.GetNode() != nullptr; it++)
    if (it.GetNode()->key == 0) g = it.GetNode()->value;
  if (g.IsEmpty()) return;
  const qeString d = u->StandardName(g);
  vecDecal.Add(d);
  // mapName2 is keyed by the library's own name and mapDecal by the standardised one, hence g here
  // and d below. The second decal becomes entry 1 of the list, which is what ConvertParts selects
  // with nAltDecal.
  const qeString alt = u->mapName2.Lookup(g);
  if (!alt.IsEmpty()) vecDecal.Add(alt);
  PinNamesFromDecal(u->mapDecal.Lookup(d));
}

// Either renumbers the decal and leaves the name list empty, or fills the list in terminal order.
// It changes the decal itself; a second part type on a renumbered decal finds the names 1 to n
// again and changes nothing more.
void qePadsPartType::PinNamesFromDecal(qePadsDecal* decal) {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (decal == nullptr || u == nullptr) return;
  if (!decal->NeedsPinNames()) {
    decal->RenumberTerminals();
    return;
  }
  const bool shortNames = u->nVersion <= QE_PADS_V2005_2;
  int32_t c = 0;
  for (auto it = decal->mapTerminal.GetIterator(); it.GetNode() != nullptr; it++) {
    qePadsTerminal* t = it.GetNode()->value;
    if (t == nullptr) continue;
    if (!shortNames) {
      vecPinName.Add(t->strName);
      continue;
    }
    qeString text = t->strName;
    qeString base = text;
    // Older file versions get at most seven characters here, so a longer name is cut to four plus
    // a counter: ANODE_LEFT becomes ANOD1. The counter is shared by the whole decal.
    if (text.GetLength() > 7) {
      base = text.GetSubstLeft(4);
      text.Format("%s%d", static_cast<const char*>(base), ++c);
    }
    // A changed name may clash with one already passed, so the scan starts over after each change.
    // With A and A1 in the list, another A first becomes A1, clashes again, and ends as A2.
    for (int32_t i = 0; i < vecPinName.GetCount(); ++i) {
      if (vecPinName.GetAt(i) != text) continue;
      text.Format("%s%d", static_cast<const char*>(base), ++c);
      i = -1;
    }
    vecPinName.Add(text);
    if (text != t->strName) {
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_OVERRANGE_PINNUMBER_SSS", static_cast<const char*>(strName),
                  static_cast<const char*>(t->strName), static_cast<const char*>(text));
      // The terminal takes the shortened name too, so the decal and the list agree when another
      // part type reads the same decal.
      t->strName = text;
    }
  }
}

// Once the part type lists the pin names, the terminals of its decals lose theirs. An empty list
// means the decal was numbered 1 to n, and its names stay.
void qePadsPartType::ClearDecalPinNames() {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (vecPinName.GetCount() == 0 || u == nullptr) return;
  for (int32_t i = 0; i < vecDecal.GetCount(); ++i)
    if (qePadsDecal* d = u->mapDecal.Lookup(vecDecal.GetAt(i))) d->ClearTerminalNames();
}

bool qePcbTransUtilPAD::ConvertPartTypes(qeMgrPcbLib* lib, qeMgrPart* parts, qeLibBoard* board) {
  // Adds parts for library components before the parts are walked. The filter is the same as in
  // ConvertDecals, so components that were not offered for conversion get no part either.
  if (SourceByte(nKind) != 4 && board != nullptr) {
    for (qeLibComp* comp : SortedComps(lib))
      if (!comp->Name().IsEmpty() && !comp->IsEmpty() && ClassByte(static_cast<uint32_t>(comp->GetKind())) != 0x02)
        board->AddPartForLibComp(comp);
  }
  if (parts == nullptr) return true;
  for (auto it = parts->GetParts().GetIterator(); it.GetNode() != nullptr;) {
    // GetNext returns the part and moves the iterator on, which is why the loop header has no
    // increment.
    qeCadPart* part = it.GetNext();
    if (part == nullptr) continue;
    bool skip = false;
    for (auto g = part->GetGeometryIterator(); g.GetNode() != nullptr && !skip; g++) {
      qeLibComp* comp = lib != nullptr ? lib->FindComp(g.GetNode()->value) : nullptr;
      // One geometry without a usable decal is enough to drop the whole part. The marks come from
      // ConvertDecals.
      skip = comp != nullptr && mapCompUsed.Lookup(comp);
    }
    if (skip) continue;
    auto* type = new qePadsPartType();
    vecPartType.Add(type);
    type->FromCadPart(part);
  }
  // Runs after all part types exist, because several may share a decal. Clearing names inside the
  // loop above would leave the next part type nothing to read.
  for (int32_t i = 0; i < vecPartType.GetCount(); ++i)
    if (qePadsPartType* type = vecPartType.GetAt(i)) type->ClearDecalPinNames();
  return true;
}

// ------------------------------------------------------------ parts

void qePadsPart::FromInstComp(const qeInstComp* comp) {
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (comp == nullptr || u == nullptr) return;
  strName = u->StandardRefDes(comp->GetRefDes());
  // The pins of this component name the designator made for it, even when
  // another component carries the same designator.
  u->mapCompRefDes[comp] = strName;
  const int32_t source = SourceByte(u->nKind);
  // In source 4 designs part type and decal have separate names. Elsewhere both come from the link
  // name, matching the part types that FromCadPart builds from geometry.
  strPartType = u->StandardName(source == 4 ? comp->GetPartName() : comp->GetLinkName());
  strDecal = u->StandardName(comp->GetLinkName());
  const qePoint origin = comp->GetOrigin();
  ptPos = qePoint(qeRoundValue(1, origin.x * u->dToBasic), qeRoundValue(1, origin.y * u->dToBasic));
  const bool mirrored = comp->IsMirrored();
  // These two sources count the angle of a mirrored component the other way round. The result is
  // brought back to zero or above, so 90 becomes 270.
  const bool negates = source == 1 || source == 3;
  dRotation = comp->GetAngle();
  if (negates && mirrored) {
    dRotation = -dRotation;
    while (dRotation < 0) dRotation += 360;
  }
  bGlued = comp->IsFixed() ? 1 : 0;
  bMirror = mirrored ? 1 : 0;
  nAltDecal = comp->GetExtraValue();
  strClusterId = "0";
  strClusterAttr = "0";
  strBrotherId = "0";
  strShortLine.Empty();
  const auto& labels = comp->GetLabels();
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    const qePcbGfx* gfx = labels.GetAt(i);
    if (gfx == nullptr || gfx->GetTypeCode() != QE_TYPE_PCBLABEL) continue;
    const auto* label = static_cast<const qePcbLabel*>(gfx);
    const int32_t kind = label->GetLabelKind();
    // Kinds 1, 6 and 7 are plain text in this writer and are not taken as labels of the part.
    if (kind == 1 || kind == 6 || kind == 7) continue;
    auto* out = new qePadsLabel();
    vecLabel.Add(out);
    out->FromPcbLabel(u->dToBasic, label);
    if (out->nLevel == kNoLevel) continue;
    const uint32_t id = static_cast<uint32_t>(label->GetLayer());
    uint32_t n = id & 0xFFF;
    // A mirrored part has its labels described from the unmirrored side, so the outer layers 1 and
    // 4094 trade places before the level is looked up.
    if (mirrored) n = n == 1 ? 4094 : (n == 4094 ? 1 : n);
    int32_t level;
    // Within 0x10002000 to 0x10002FFF the layer number itself is the level; outside it the layer
    // map decides. On a mirrored part 0x10002001 gives 4094, which the line after this choice
    // turns into nMaxLayer.
    if (id < 0x10002000u || id > 0x10002FFFu)
      level = u->mapLayerLevel.Lookup((id & 0xFFFFF000u) | n);
    else
      level = static_cast<int32_t>(n);
    if (level == 4094) level = u->nMaxLayer;
    out->nLevel = level;
    const double angle = label->angle;
    // The angle is stored relative to the part: a label at 120 degrees on an unmirrored part at 90
    // gets 30. Sources that negate the part's angle reverse the sign for a mirrored label instead.
    if (negates)
      out->dRotation = label->mirror ? -(angle - dRotation) : angle - dRotation;
    else
      out->dRotation = (mirrored ? -angle : angle) - dRotation;
    // The flag is relative as well: a mirrored label on a mirrored part is not mirrored with
    // respect to it.
    if (mirrored) out->strMirror = label->mirror ? "N" : "M";
    // Takes the label from board coordinates into the part's frame by removing origin, rotation
    // and mirroring. Rotation and mirroring do not commute, so their order follows the source's
    // convention. The component's own angle is used, not the adjusted dRotation.
    qeTransform m;
    if (negates) {
      if (mirrored) m.Scale(-1, 1);
      m.Rotate(-comp->GetAngle());
    } else {
      m.Rotate(-comp->GetAngle());
      if (mirrored) m.Scale(-1, 1);
    }
    m.Translate(-origin.x * u->dToBasic, -origin.y * u->dToBasic);
    qePoint p(out->dX, out->dY);
    m.TransformPoint(p);
    out->dX = p.x;
    out->dY = p.y;
  }
  RemoveInvalidLabels();
  mapAttr.RemoveAll();
  for (auto it = comp->GetAttributeIterator(); it.GetNode() != nullptr; it++)
    mapAttr[it.GetNode()->key] = it.GetNode()->value;
  // Written last, so the component's value replaces an attribute that is also called Value.
  if (!comp->GetValue().IsEmpty()) mapAttr[qeString("Value")] = comp->GetValue();
}

void qePadsPart::RemoveInvalidLabels() {
  qeContainerVector<qePadsLabel*> kept;
  for (int32_t i = 0; i < vecLabel.GetCount(); ++i) {
    qePadsLabel* label = vecLabel.GetAt(i);
    if (label == nullptr) continue;
    if (label->nLevel == kNoLevel)
      delete label;
    else
      kept.Add(label);
  }
  vecLabel.RemoveAll();
  for (int32_t i = 0; i < kept.GetCount(); ++i) vecLabel.Add(kept.GetAt(i));
}

bool qePcbTransUtilPAD::ConvertParts() {
  // Relies on ConvertDecals having filled mapCompUsed and mapName2. Components that cannot be
  // written are reported with the reason and skipped, and the step still succeeds.
  if (pBoard == nullptr) return false;
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    auto* comp = static_cast<qeInstComp*>(child);
    const qeString ref = comp->GetRefDes();
    if (ref.IsEmpty()) {
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_REFDES_EMPTY_S", static_cast<const char*>(comp->GetLinkName()));
      continue;
    }
    qePcbLib* item = comp->GetLibItem();
    if (item == nullptr) {
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_LIBRARY_NULL_S", static_cast<const char*>(ref));
      continue;
    }
    if (item->GetTypeCode() != QE_TYPE_LIBCOMP) {
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_LIBRARY_OTHERTYPE_SS", static_cast<const char*>(ref),
                  static_cast<const char*>(item->Name()));
      continue;
    }
    auto* lib = static_cast<qeLibComp*>(item);
    // Passed over without a message, since a board geometry is no part; its contents are converted
    // by ConvertBoardGeometry.
    if (ClassByte(static_cast<uint32_t>(lib->GetKind())) == 0x02) continue;
    if (mapCompUsed.Lookup(lib) || lib->IsEmpty()) {
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_LIBCOMP_EMPTY_SS", static_cast<const char*>(ref),
                  static_cast<const char*>(lib->Name()));
      continue;
    }
    // With source 4 the part name is what names the part type, so without it the part would refer
    // to nothing.
    if (SourceByte(nKind) == 4 && comp->GetPartName().IsEmpty()) {
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_PARTTYPE_EMPTY_S", static_cast<const char*>(ref));
      continue;
    }
    auto* part = new qePadsPart();
    vecPart.Add(part);
    // Reserves the designator, so the names made up for free pins later do not repeat it. This
    // requires the placed parts to be converted before the free pins.
    mapNameUsed3[ref] = true;
    part->FromInstComp(comp);
    const qeString alt = mapName2.Lookup(lib->GetName());
    // Replaces the decal set by FromInstComp: a mirrored component takes the "A" decal when there
    // is one, and 1 is its place in the part type's decal list.
    if (comp->IsMirrored() && !alt.IsEmpty()) {
      part->strDecal = alt;
      part->nAltDecal = 1;
    }
  }
  return true;
}

// ------------------------------------------------------------ free pins

void qePcbTransUtilPAD::ConvertFreePins(qeLibComp* container) {
  // Turns each loose pin into a part with a single pin. Pins with the same key share one decal and
  // one part type, which are made first; then every pin gets its own part.
  if (container == nullptr) return;
  struct KeyInfo {
    qeLibStack* stack = nullptr;
    qeInstPin* pin = nullptr;
  };
  qeContainerMap<qeString, KeyInfo> keys;  // ascending key order
  std::vector<std::pair<qeInstPin*, qeString>> pins;
  const auto& children = container->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTPIN) continue;
    auto* pin = static_cast<qeInstPin*>(child);
    qeString key;
    if (qeLibStack* stack = StackOf(pin)) {
      if (!IsPinStackClass(stack)) {
        qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITER_INVALID_STACKTYPE");
      } else if (stack->Name().IsEmpty()) {
        qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITER_INVALID_STACKNAME");
      } else {
        int32_t span;
        bool odd;
        PinSpan(pin, span, odd);
        key = PinKey(stack, pin, span, odd);
        // A later pin with the same key replaces the earlier one. Either will do, because stack
        // name, rounded angle, span and oddness are all in the key.
        keys[key] = KeyInfo{stack, pin};
      }
    }
    pins.emplace_back(pin, key);
  }
  for (auto it = keys.GetIterator(); it.GetNode() != nullptr; it++) {
    const qeString key = it.GetNode()->key;
    const KeyInfo info = it.GetNode()->value;
    int32_t span;
    bool odd;
    PinSpan(info.pin, span, odd);
    qeLibComp comp;
    comp.SetName(key);
    comp.SetUnit(info.stack->GetUnit());
    comp.SetDesignKind(container->GetDesignKind());
    auto* pin = new qeInstPin(&comp);
    pin->SetAngle(info.pin->GetAngle());
    // The span was already swapped by PinSpan. Marking the new pin mirrored just for odd spans
    // makes FromLibComp arrive at the same span and flag; copying the original mirror flag would
    // swap 1 and 2 back.
    pin->SetMirror(odd);
    pin->SetSpanIndex(span);
    pin->SetLibItem(info.stack);
    pin->SetGeometryName(info.stack->Name());
    pin->SetPinIndex(-1);
    comp.AddChild(pin);
    pin->XUpdateBoundBox();
    comp.XUpdateBoundBox();
    auto* decal = new qePadsDecal();
    decal->FromLibComp(&comp, true);
    vecDecal.Add(decal);
    mapDecal[decal->strName] = decal;
    qeCadPart part;
    part.SetName(key);
    part.SetTypeText("U");
    part.SetGeometry(0, comp.GetName());
    // FromCadPart reads this list for source 4. For other sources the names come from the decal.
    part.GetList(qeCadPart::kPinNameList).Add(qeString("1"));
    auto* type = new qePadsPartType();
    vecPartType.Add(type);
    type->FromCadPart(&part);
    type->ClearDecalPinNames();
  }
  int32_t counter = 0;
  for (auto& [pin, key] : pins) {
    qeString ref = pin->GetPinNumber();
    if (ref.IsEmpty()) {
      // Tries numbers until the designator is free, so a made-up name cannot clash with a placed
      // part or an earlier free pin.
      do ref.Format("$MECH_%d", ++counter);
      while (mapNameUsed3.Lookup(ref));
    }
    qeInstComp comp;
    comp.SetRefDes(ref);
    comp.SetPartName(key);
    comp.SetGeometryName(key);
    comp.SetLinkName(key);
    // No angle is set, because the rotation is part of the key and already built into the decal.
    // Setting it here would turn the pads twice.
    comp.SetPosition(pin->GetOrigin());
    comp.SetBoundBox(pin->GetBoundBox());
    auto* part = new qePadsPart();
    vecPart.Add(part);
    mapNameUsed3[ref] = true;
    part->FromInstComp(&comp);
  }
}

// ------------------------------------------------------------ the BoardStation board geometry

void qePcbTransUtilPAD::ConvertBoardGeometry(qeLibBoard* board) {
  // Applies to source 2. The first placed component whose library item has class 2 is taken as the
  // board geometry, and the search ends there.
  if (board == nullptr || SourceByte(nKind) != 2) return;
  const auto& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    auto* placed = static_cast<qeInstComp*>(child);
    qePcbLib* item = placed->GetLibItem();
    if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBCOMP) continue;
    auto* geometry = static_cast<qeLibComp*>(item);
    if (ClassByte(static_cast<uint32_t>(geometry->GetKind())) != 0x02) continue;
    MergeBoardComponents(geometry, placed);
    ConvertBoardGraphics(geometry, placed);
    return;
  }
}

// Copies everything inside a placed component, at any depth, straight into merged, with the
// placements along the way applied. On false, merged may be partly filled, so the caller must not
// build a decal from it.
bool qePcbTransUtilPAD::FlattenComponent(qeLibComp* merged, const qeInstComp* component, const qeTransform& t) {
  // Components placed inside themselves would copy without end: the chain
  // of library components being flattened is kept, and a repeat refused.
  std::vector<const qeLibComp*> chain;
  bool ok = true;
  // Components placed many times at every level multiply: a budget of
  // copies keeps a hostile design from filling the memory.
  constexpr int64_t kMaxCopies = 100000;
  // The count is a member, so it runs on over several calls for the same merged component.
  // MergeBoardComponents sets it to zero before each one.
  int64_t& copies = nFlattenCopies;
  if (copies > kMaxCopies) return false;  // reported when it ran over
  // A lambda cannot refer to itself by name, so it receives itself as an argument in order to
  // recurse.
  auto flatten = [&](auto& self, const qeInstComp* comp, const qeTransform& outer) -> void {
    const qePcbLib* item = comp->GetLibItem();
    if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBCOMP) return;
    const auto* lib = static_cast<const qeLibComp*>(item);
    // The chain holds the current path alone, so the same component placed twice side by side is
    // fine and one inside itself is refused. Nesting of 64 or more is refused in the same way.
    if (std::find(chain.begin(), chain.end(), lib) != chain.end() || chain.size() >= 64) {
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITER_COMP_CYCLE_S", static_cast<const char*>(lib->Name()));
      ok = false;
      return;
    }
    chain.push_back(lib);
    qeTransform r = outer;
    comp->BuildPlacementTransform(r);
    const auto& children = lib->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (child == nullptr) continue;
      if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
        // After a failure no further component is entered, as the result will be discarded.
        if (ok) self(self, static_cast<const qeInstComp*>(child), r);
        continue;
      }
      // Exactly 100000 copies are allowed and the next one stops the work. The ok test limits this
      // to one message, however many levels are still unwinding.
      if (++copies > kMaxCopies) {
        if (ok)
          qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITER_COMP_TOOMANY_DS", static_cast<int32_t>(kMaxCopies),
                      static_cast<const char*>(merged->Name()));
        ok = false;
        break;
      }
      qeCadPcb* copy = child->Clone();
      if (copy == nullptr) continue;
      copy->Transform(r);
      merged->AddChild(copy);
      copy->XUpdateBoundBox();
    }
    chain.pop_back();
  };
  if (merged == nullptr || component == nullptr) return false;
  // The merged copy stands for the library component it was made from.
  if (pMgrPcbLib != nullptr)
    if (const qeLibComp* source = pMgrPcbLib->FindComp(merged->Name())) chain.push_back(source);
  // The look-up above needs merged to bear the name of its source still, so the caller may rename
  // it only after flattening.
  chain.push_back(merged);
  flatten(flatten, component, t);
  return ok;
}

// Writes the free pins first, then one "_merge" decal and part type per distinct library
// component, and finally one part per placement. The second step marks failed components in
// mapCompUsed, and the third relies on those marks.
void qePcbTransUtilPAD::MergeBoardComponents(qeLibComp* geometry, qeInstComp* placed) {
  ConvertFreePins(geometry);
  std::vector<std::pair<qeInstComp*, qeLibComp*>> collected;
  qeContainerMap<qeString, qeInstComp*> byName;  // ascending name order; the last placement
  qeContainerMap<qeString, qeLibComp*> libByName;
  const auto& children = geometry->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    auto* comp = static_cast<qeInstComp*>(child);
    qePcbLib* item = comp->GetLibItem();
    if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBCOMP) continue;
    auto* lib = static_cast<qeLibComp*>(item);
    collected.emplace_back(comp, lib);
    byName[lib->GetName()] = comp;
    libByName[lib->GetName()] = lib;
  }
  for (auto it = libByName.GetIterator(); it.GetNode() != nullptr; it++) {
    qeLibComp* lib = it.GetNode()->value;
    const qeInstComp* last = byName.Lookup(it.GetNode()->key);
    std::unique_ptr<qeLibComp> copy(lib->Clone());
    if (!copy) continue;
    // Nested components are placed in the coordinates of the component that holds them, so no
    // outer transform applies.
    qeTransform identity;
    bool ok = true;
    nFlattenCopies = 0;
    // Children added on the way are visited too (by index).
    for (int32_t k = 0; k < copy->GetChildren().GetCount(); ++k) {
      // The list is read afresh on each turn because flattening appends to it. What is appended
      // contains no placed components, so the loop comes to an end, and appended labels still pass
      // the kind change below.
      qeCadPcb* child = copy->GetChildren().GetAt(k);
      if (child == nullptr) continue;
      if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
        if (!FlattenComponent(copy.get(), static_cast<qeInstComp*>(child), identity)) ok = false;
      } else if (child->GetTypeCode() == QE_TYPE_PCBLABEL) {
        auto* label = static_cast<qePcbLabel*>(child);
        // FromLibComp treats kind 1 as text, so labels of kind 9 end up in the decal's text list.
        // The change is made on the clone, and the library keeps its kind.
        if (label->GetLabelKind() == 9) label->SetLabelKind(1);
      }
    }
    const qeString name = lib->GetName() + "_merge";
    if (!ok) {
      // No decal exists under the merged name, so the placements of this component are reported
      // and skipped in the last loop.
      mapCompUsed[lib] = true;
      continue;
    }
    if (last != nullptr && last->GetScale() != 1) {
      qeTransform scale;
      scale.Scale(last->GetScale());
      for (int32_t k = 0; k < copy->GetChildren().GetCount(); ++k)
        if (qeCadPcb* child = copy->GetChildren().GetAt(k)) {
          child->Transform(scale);
          child->XUpdateBoundBox();
        }
    }
    // Renamed after flattening, because FlattenComponent finds the source component by the old
    // name to detect nesting in itself.
    copy->SetName(name);
    auto* decal = new qePadsDecal();
    decal->FromLibComp(copy.get(), true);
    if (decal->IsEmpty()) {
      mapCompUsed[lib] = true;
      delete decal;
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_LIBCOMP_EMPTY_S", static_cast<const char*>(name));
      continue;
    }
    vecDecal.Add(decal);
    mapDecal[decal->strName] = decal;
    qeCadPart part;
    part.SetName(name);
    part.SetTypeText("U");
    part.SetGeometry(0, copy->GetName());
    auto* type = new qePadsPartType();
    vecPartType.Add(type);
    type->FromCadPart(&part);
    type->ClearDecalPinNames();
  }
  qeTransform p;
  placed->BuildPlacementTransform(p);
  for (auto& [comp, lib] : collected) {
    if (mapCompUsed.Lookup(lib)) {
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_LIBCOMP_EMPTY_S", static_cast<const char*>(lib->Name()));
      continue;
    }
    const qeString name = comp->GetLinkName() + "_merge";
    // A clone is moved and renamed, so the design's own component stays as it is.
    std::unique_ptr<qeInstComp> copy(comp->Clone());
    if (!copy) continue;
    // The placement maps the geometry's coordinates into the board's; the
    // component's origin is a point of the geometry, whatever unit its own
    // library component uses, so no further unit scale applies to it.
    copy->Transform(p);
    copy->XUpdateBoundBox();
    // A link name that only repeats the geometry name is no link of its
    // own: the part then uses the merged decal.
    const bool ownLink = !copy->GetStoredLinkName().IsEmpty() && copy->GetStoredLinkName() != copy->GetGeometryName();
    copy->SetPartName(name);
    copy->SetGeometryName(name);
    // FromInstComp takes the decal from the link name, so the merged name has to be set here as
    // well as in the part and geometry names.
    if (!ownLink) copy->SetLinkName(name);
    auto* part = new qePadsPart();
    vecPart.Add(part);
    mapNameUsed3[copy->GetRefDes()] = true;
    part->FromInstComp(copy.get());
    // FromInstComp entered this clone's address in the map. The clone is freed at the end of the
    // turn and its address may be reused, so the entry must go first.
    mapCompRefDes.RemoveKey(copy.get());
  }
}

void qePcbTransUtilPAD::ConvertBoardGraphics(qeLibComp* geometry, qeInstComp* placed) {
  qeTransform p;
  placed->BuildPlacementTransform(p);
  const auto& children = geometry->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBSHAPE) continue;
    std::unique_ptr<qePcbShape> copy(static_cast<qePcbShape*>(child)->Clone());
    copy->Transform(p);
    // The same layer change as in FromLibComp, made on the clone after it has been moved into
    // board coordinates.
    if (copy->GetLayer() == 0x10001000) copy->SetLayer(0);
    auto* item = new qePadsLines();
    item->ConvertGraphic(dToBasic, copy.get(), true);
    if (!item->HasContent()) {
      delete item;
      continue;
    }
    // Shapes of the geometry are written as ordinary lines, even when the conversion classed one
    // as BOARD.
    if (item->strType == "BOARD") item->strType = "LINES";
    vecLines.Add(item);
  }
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBLABEL) continue;
    auto* label = static_cast<qePcbLabel*>(child);
    if (static_cast<const qeString&>(*label).IsEmpty()) continue;
    // Declared outside the branch so that the clone lives until FromPcbLabel has read it through
    // use. Labels of other kinds are read directly, without a copy.
    std::unique_ptr<qePcbLabel> copy;
    const qePcbLabel* use = label;
    if (label->GetLabelKind() == 9) {
      copy.reset(label->Clone());
      copy->SetLabelKind(1);
      use = copy.get();
    }
    auto* out = new qePadsLabel();
    out->FromPcbLabel(dToBasic, use);
    // Text whose layer has no level is discarded here, as no later clean-up in this method goes
    // over vecText.
    if (out->nLevel == kNoLevel) {
      delete out;
      continue;
    }
    vecText.Add(out);
  }
}

}  // namespace qeLibrary
