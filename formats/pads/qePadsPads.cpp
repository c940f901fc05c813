// The writer's pads: one pad from a padstack's pad entry, the pad stack of
// a decal terminal and the levels and drill of a via.
#include <cmath>
#include <utility>

#include "formats/pads/qePadsObjects.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "model/qeInstPad.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// Tolerance for comparing coordinates and sizes. The pad tests apply it to unscaled library
// values, while the decal stack applies it to drill sizes that are already scaled, so its physical
// meaning follows the unit at hand.
constexpr double kTol = 4e-6;
constexpr int32_t kNoLevel = qePcbTransUtilPAD::kNoLevel;

double Round(double v) { return qeRoundValue(1, v); }

// Basic units per unit of a design unit code (1 for basic units and codes
// the writer does not know).
double ToBasic(int32_t unit) {
  // Indexed directly by the unit code. UnitFactor uses ratios of entries: from code 2 to code 1
  // gives 38100000 / 1500000 = 25.4.
  static const double kToBasic[] = {38100, 1500000, 38100000, 15000000, 381000, 1500, 381000, 15};
  return unit >= 0 && unit <= 7 ? kToBasic[unit] : 1;
}

// The factor from one unit to another.
double UnitFactor(int32_t from, int32_t to) { return ToBasic(from) / ToBasic(to); }

// Valid only after IsCircle has accepted the polygon. A circle of one point carries its radius in
// r, whose sign is dropped; otherwise the radius is the distance between the first two points.
double CircleRadius(const qePolygon& circle) {
  if (circle.GetCount() == 1) return std::fabs(circle.GetAt(0).r);
  const qePoint& a = circle.GetAt(0);
  const qePoint& c = circle.GetAt(1);
  return std::hypot(a.x - c.x, a.y - c.y);
}

// Placeholder for a standard level the padstack has no entry for: a round pad of size zero, so
// that the level still appears in the list.
qePadsPad* PlainPad(int32_t level) {
  auto* pad = new qePadsPad();
  pad->nLevel = level;
  pad->strShape = "R";
  pad->dSize = 0;
  return pad;
}

const qeLibPad* LibPadOf(const qeInstPad* entry) { return entry != nullptr ? entry->GetLibPad() : nullptr; }

// Whether a pad entry of the padstack's map is an extra level of its own
// (not top, bottom, inner, drill drawing, thermal, antipad or the third
// excluded class).
bool IsExtraLayer(uint32_t id) {
  // These four ids are compared whole, while the classes below are compared without their low
  // twelve bits. An id such as 0x10008005 is therefore excluded along with 0x10008000.
  if (id == 1 || id == 4094 || id == 4095 || id == 0x60003000u) return false;
  const uint32_t cls = id & 0xFFFFF000u;
  return cls != 0x10008000u && cls != 0x10009000u && cls != 0x12025000u;
}

// Keeps one pad per level: both converters call it before they add an extra layer, so the pad
// added first wins. Null slots are skipped.
bool HasLevel(const qeContainerVector<qePadsPad*>& pads, int32_t level) {
  for (int32_t i = 0; i < pads.GetCount(); ++i)
    if (pads.GetAt(i) != nullptr && pads.GetAt(i)->nLevel == level) return true;
  return false;
}

// A finger looks the same after half a turn, so angles are kept from 0 up to but not including
// 180: 270 becomes 90 and -30 becomes 150. Infinite or NaN input gives 0.
double Fold180(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 180.0);
  if (a < 0) a += 180;
  // Adding 180 to a tiny negative remainder can round to exactly 180, which has to come out as 0.
  return a >= 180 ? a - 180 : a;
}

}  // namespace

// ------------------------------------------------------------ one pad

void qePadsPad::Convert(const qeInstPad* entry, bool viaMode, double rotation, double drill, double slotLength,
                        double slotAngle, double scale) {
  // The form is found in up to three steps: by the shape's kind, then by the geometry of its
  // outline, and failing both from the drill. The flag done tells the later steps whether a form
  // was found. Sizes taken from the shape are multiplied by scale, but drill and slotLength arrive
  // already scaled.
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (entry == nullptr) return;
  nLevel = u != nullptr ? u->MapLevel(static_cast<uint32_t>(entry->GetLayer()), 8) : kNoLevel;
  const qeLibPad* lib = entry->GetLibPad();
  const qeGfxShape* shape = lib != nullptr && lib->GetShapes().GetCount() > 0 ? lib->GetShapes().GetAt(0) : nullptr;
  // Without a filled shape the pad gets an empty keyword and size zero. This returns before the
  // drill fallback, which is thus reached only by filled shapes that were not recognised.
  if (shape == nullptr || !shape->filled) {
    strShape = "";
    dSize = 0;
    return;
  }
  const qePoint offset = entry->GetOrigin();
  // A shift of the entry itself rules out both recognition steps, so such a pad takes its form
  // from the drill. A shift of the shape inside the library pad is tested separately by atOrigin.
  const bool centred = std::fabs(offset.x) < kTol && std::fabs(offset.y) < kTol;
  const double entryRotation = entry->GetAngle();
  const double w = shape->size.width, h = shape->size.height;
  const bool atOrigin = std::fabs(shape->position.x) < kTol && std::fabs(shape->position.y) < kTol;

  // The length must be the longer side. With length 20, size 50 and angle 0 the two are swapped,
  // giving length 50, size 20 and angle 90. The comparison uses the rounded values, and the angle
  // is folded at the end of Convert.
  auto finger = [&](const char* keyword, double length, double size, double angle) {
    strShape = keyword;
    dFingerLength = Round(length * scale);
    dSize = Round(size * scale);
    dFingerAngle = angle;
    if (dFingerLength < dSize) {
      std::swap(dFingerLength, dSize);
      dFingerAngle += 90;
    }
    dFingerOffset = 0;
  };
  auto rectangle = [&](const char* fingerWord) {
    // A square keyword carries no angle, so it fits only when both sides are equal and the total
    // rotation is a multiple of 90. A square turned by 90 + 180 = 270 stays "S", while one turned
    // by 45 becomes a finger of equal sides.
    const double t = std::fmod(entryRotation + rotation, 90.0);
    if (w != h || t != 0) {
      finger(fingerWord, w, h, rotation + entryRotation);
    } else {
      strShape = "S";
      dSize = Round(h * scale);
    }
  };

  bool done = false;
  if (centred && shape->kind != QE_SHAPE_FREE && atOrigin) {
    done = true;
    // For vias just an exact square keeps a form of its own. The other kinds become round with the
    // height as diameter, so a 30 by 20 rectangle gives "R" of size 20.
    if (viaMode) {
      if (shape->kind == QE_SHAPE_RECT && w == h) {
        rectangle("RF");
      } else {
        strShape = "R";
        dSize = Round(h * scale);
      }
    } else if (shape->kind == QE_SHAPE_CIRCLE) {
      strShape = "R";
      dSize = Round(h * scale);
    } else if (shape->kind == QE_SHAPE_RECT) {
      rectangle("RF");
    } else if (shape->kind == 0x80000) {
      strShape = "O";
      dSize = Round(h * scale);
    } else if (shape->kind == QE_SHAPE_OBLONG) {
      rectangle("OF");
      if (strShape == "S") {
        // A round oblong is still a finger, of equal length and size.
        strShape = "OF";
        dFingerLength = dSize;
        dFingerAngle = rotation + entryRotation;
      }
    } else {
      // A kind with no direct form is handed on to the outline step.
      done = false;
    }
  }
  const qePolygon* outline = shape->GetOutline();
  if (!done && centred && outline != nullptr) {
    const auto& voids = shape->GetVoids();
    double x1, y1, x2, y2, minX, minY, maxX, maxY;
    // The outline cases exclude one another: a ring needs exactly one void, the line and the
    // rectangle need none. The ring relies on atOrigin for its position, while the other two prove
    // from their own coordinates that they lie around the origin.
    if (voids.GetCount() == 1 && voids.GetAt(0) != nullptr && outline->IsCircle() && voids.GetAt(0)->IsCircle() &&
        atOrigin) {
      const double outer = Round(2 * CircleRadius(*outline) * scale);
      const double inner = Round(2 * CircleRadius(*voids.GetAt(0)) * scale);
      // Tested after rounding, so a ring too thin to survive it is not written as "A" and gets the
      // drill fallback. Radii of 30 and 20 at scale 1 give a size of 60 and an inner size of 40.
      if (outer > inner) {
        strShape = "A";
        dSize = outer;
        dInner = inner;
        done = true;
      }
    } else if (voids.GetCount() == 0 && outline->GetLineEnds(x1, y1, x2, y2) && std::fabs(x1 + x2) < kTol &&
               std::fabs(y1 + y2) < kTol) {
      const double degrees = std::atan2(y2 - y1, x2 - x1) * 180.0 / M_PI;
      // The rounded ends add half the width on either side of the centre line. A line from (-10,
      // 0) to (10, 0) with width 5 becomes a finger of length 25 and size 5.
      finger("OF", std::hypot(x2 - x1, y2 - y1) + shape->width, shape->width, degrees + rotation);
      done = true;
    } else if (voids.GetCount() == 0 && outline->GetAxisRectangleBounds(&minX, &minY, &maxX, &maxY) &&
               std::fabs(minX + maxX) < kTol && std::fabs(minY + maxY) < kTol) {
      const double dx = maxX - minX, dy = maxY - minY;
      if (std::fabs(dx - dy) >= kTol) {
        finger("RF", dx, dy, rotation);
      } else {
        strShape = "S";
        dSize = Round(dx * scale);
      }
      done = true;
    }
  }
  if (done) {
    qePcbTransUtilPAD* cu = qePcbTransUtilPAD::Current();
    // Marks the shape as fully expressed by the pad's own form; shapes that end in the drill
    // fallback stay unmarked. The const_cast serves only the map key, the shape is not changed.
    if (cu != nullptr) cu->mapShapeDone[const_cast<qeGfxShape*>(shape)] = true;
  } else if (drill == 0) {
    strShape = "R";
    dSize = 1500;
  } else if (slotLength == 0) {
    strShape = "R";
    dSize = drill + 1500;
  } else {
    strShape = "OF";
    dFingerAngle = slotAngle;
    dSize = drill + 1500;
    dFingerLength = slotLength + 1500;
    dFingerOffset = 0;
  }
  dFingerAngle = Fold180(dFingerAngle);
}

// ------------------------------------------------------------ decal stacks

void qePadsStack::Convert(const qePadsStackRequest& request) {
  // The order matters. The hole comes first because the pads fall back on its drill and slot
  // values, then the standard levels, and last the extra layers, which are checked against the
  // levels already present.
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  strName = request.strName;
  const qeLibStack* stack = request.pStack;
  if (stack == nullptr || u == nullptr) return;

  const qeInstHole* holeEntry = stack->GetHole();
  const qePcbLib* holeItem = holeEntry != nullptr ? holeEntry->GetLibItem() : nullptr;
  if (holeItem != nullptr && holeItem->GetTypeCode() == QE_TYPE_LIBHOLE) {
    const auto* hole = static_cast<const qeLibHole*>(holeItem);
    // The hole has a unit of its own, which may differ from that of the pads. It is brought to the
    // request's unit before the scale is applied, and the convert lambda below does the same for
    // each pad.
    const double f = UnitFactor(hole->GetUnit(), request.nUnit) * request.dScale;
    dDrill = Round(hole->size.height * f);
    dSlotLength = Round(hole->size.width * f);
    dSlotOffset = Round(holeEntry->GetOrigin().x * f);
    dSlotAngle = holeEntry->GetAngle() + request.dRotation;
    // The height is read as the drill and the width as the slot length. Equal values mean a round
    // hole, shown by a slot length of 0.
    if (std::fabs(dDrill - dSlotLength) < kTol) {
      dSlotLength = 0;
    } else if (dDrill > dSlotLength && dSlotLength != 0) {
      // The drill must be the smaller dimension of a slot. A height of 80 and a width of 30 become
      // drill 30 and slot length 80, turned by 90 degrees.
      std::swap(dDrill, dSlotLength);
      dSlotAngle += 90;
    }
    bPlated = hole->GetPlatingCode() == qeLibHole::PLATED ? 1 : 0;
  }

  const qeInstPad* top = stack->GetPad(1);
  const qeInstPad* inner = stack->GetPad(4095);
  const qeInstPad* bottom = stack->GetPad(4094);
  bool span = false, perLayerInner = false;
  int32_t first = 1, last = 4094;
  const auto& buildups = stack->GetBuildups();
  // An index outside the list, such as -1, selects no buildup: the range stays 1 to 4094 and the
  // layers are not filtered.
  if (request.nBuildup >= 0 && request.nBuildup < buildups.GetCount()) {
    span = true;
    first = buildups.GetAt(request.nBuildup).first;
    last = buildups.GetAt(request.nBuildup).last;
    // A side the buildup does not reach loses its entry, but not its level: the null entry turns
    // into a PlainPad further down.
    if (first >= 2) top = nullptr;
    if (last < 4094) bottom = nullptr;
    if (!(first == 1 && last == 4094) && inner != nullptr) perLayerInner = true;
  }
  const bool mirrored = request.bSide1 == request.bSide2;
  // The swapped entries still report their own layers, so the level that qePadsPad::Convert
  // derives would be that of the other side. This is why convert forces the level when mirrored is
  // set.
  if (mirrored) std::swap(top, bottom);

  auto convert = [&](const qeInstPad* entry, int32_t fixedLevel, bool fixed) {
    auto* pad = new qePadsPad();
    const qeLibPad* lib = LibPadOf(entry);
    // An entry without a library pad is taken to be in the request's unit, which makes the unit
    // factor 1 and leaves only the scale.
    const double f = UnitFactor(lib != nullptr ? lib->GetUnit() : request.nUnit, request.nUnit) * request.dScale;
    pad->Convert(entry, false, request.dRotation, dDrill, dSlotLength, dSlotAngle, f);
    if (fixed) pad->nLevel = fixedLevel;
    return pad;
  };
  // An entry whose library item is something other than a pad gives none.
  auto usable = [](const qeInstPad* entry) {
    // A null entry, or one without an item, counts as usable, so that a missing level still gets
    // its PlainPad.
    const qePcbLib* item = entry != nullptr ? entry->GetLibItem() : nullptr;
    return item == nullptr || item->GetTypeCode() == QE_TYPE_LIBPAD;
  };
  if (usable(top)) vecPad.Add(top != nullptr ? convert(top, -2, mirrored) : PlainPad(-2));
  if (!perLayerInner && usable(inner)) vecPad.Add(inner != nullptr ? convert(inner, -1, false) : PlainPad(-1));
  if (usable(bottom)) vecPad.Add(bottom != nullptr ? convert(bottom, 0, mirrored) : PlainPad(0));
  if (perLayerInner) {
    // Spreads the inner pad over the layers of a partial buildup in place of the single level -1.
    // The outer layers are left out because levels -2 and 0 cover them: with a range of 2 to 4094
    // and nMaxLayer 4, layers 2 and 3 get a pad.
    for (int32_t n = first; n <= last && n < u->nMaxLayer; ++n) {
      if (n == 1) continue;
      qePadsPad* pad = convert(inner, 0, false);
      pad->nLevel = u->MapLevel(static_cast<uint32_t>(n), 8);
      vecPad.Add(pad);
    }
  }

  for (auto it = stack->GetPads().GetIterator(); it.GetNode() != nullptr; it++) {
    const uint32_t id = it.GetNode()->key;
    const qeInstPad* entry = it.GetNode()->value;
    if (entry == nullptr || !IsExtraLayer(id)) continue;
    uint32_t number = id & 0xFFF;
    if (span && (static_cast<int32_t>(number) < first || static_cast<int32_t>(number) > last)) continue;
    // Mirroring exchanges the outer layer numbers within the class and leaves the other numbers
    // alone. The range test above has to see the number before this exchange.
    if (mirrored) number = number == 1 ? 4094 : (number == 4094 ? 1 : number);
    const int32_t level = u->MapLevel((id & 0xFFFFF000u) + number, 8);
    if (level == kNoLevel || HasLevel(vecPad, level)) {
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_DUPLICATE_PADLAYER_D", static_cast<int32_t>(id));
      continue;
    }
    qePadsPad* pad = convert(entry, level, mirrored);
    vecPad.Add(pad);
  }
  // Folded last, after the pads have taken the raw angle and folded their own copies.
  dSlotAngle = Fold180(dSlotAngle);
}

// ------------------------------------------------------------ vias

bool qePadsVia::Convert(const qeLibStack* padstack, qeString& name, int32_t drillStart, int32_t drillEnd,
                        bool partial) {
  // The name is both input and output: the caller gets back the standardised name that is stored
  // here. Without a padstack the via keeps just its name and, if partial, its levels, and the
  // result is still true.
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (u != nullptr) name = u->StandardName(name);
  strName = name;
  if (partial) {
    nStartLevel = drillStart;
    nEndLevel = drillEnd;
  }
  if (padstack == nullptr || u == nullptr) return true;
  const qeInstHole* holeEntry = padstack->GetHole();
  const qePcbLib* holeItem = holeEntry != nullptr ? holeEntry->GetLibItem() : nullptr;
  if (holeItem != nullptr && holeItem->GetTypeCode() == QE_TYPE_LIBHOLE) {
    const auto* hole = static_cast<const qeLibHole*>(holeItem);
    // Via sizes are written in basic units, so a hole width of 0.3 in unit code 1 gives 450000.
    // Slots play no part here.
    dDrill = Round(hole->size.width * ToBasic(hole->GetUnit()));
  }
  const qeInstPad* top = padstack->GetPad(1);
  const qeInstPad* inner = padstack->GetPad(4095);
  const qeInstPad* bottom = padstack->GetPad(4094);
  auto convert = [&](const qeInstPad* entry, int32_t level, bool fixed) {
    auto* pad = new qePadsPad();
    const qeLibPad* lib = LibPadOf(entry);
    // Code 8 is outside the table of ToBasic and gives factor 1 for an entry without a library
    // pad.
    pad->Convert(entry, true, 0, dDrill, 0, 0, ToBasic(lib != nullptr ? lib->GetUnit() : 8));
    if (fixed) pad->nLevel = level;
    return pad;
  };
  // A partial via that starts below the top layer uses its inner pad there. The level is then
  // forced to -2, since the inner entry would map to -1 by itself.
  if (top != nullptr)
    vecPad.Add(convert(top, -2, false));
  else if (!partial || drillStart < 2 || inner == nullptr)
    vecPad.Add(PlainPad(-2));
  else
    vecPad.Add(convert(inner, -2, true));
  vecPad.Add(inner != nullptr ? convert(inner, -1, false) : PlainPad(-1));
  // The mirror case for the bottom: a partial via that ends above nMaxLayer takes the inner pad,
  // forced to level 0.
  if (bottom != nullptr)
    vecPad.Add(convert(bottom, 0, false));
  else if (partial && drillEnd < u->nMaxLayer && inner != nullptr)
    vecPad.Add(convert(inner, 0, true));
  else
    vecPad.Add(PlainPad(0));

  for (auto it = padstack->GetPads().GetIterator(); it.GetNode() != nullptr; it++) {
    const uint32_t id = it.GetNode()->key;
    const qeInstPad* entry = it.GetNode()->value;
    if (entry == nullptr || !IsExtraLayer(id)) continue;
    const int32_t level = u->MapLevel(id, 8);
    if (level == kNoLevel || HasLevel(vecPad, level)) {
      qeString layerName = u->pMgrLayer != nullptr ? u->pMgrLayer->GetLayerName(id) : qeString();
      if (layerName.IsEmpty()) layerName.Format("%d", static_cast<int32_t>(id));
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_DUPLICATE_PADLAYER_S", static_cast<const char*>(layerName));
      continue;
    }
    vecPad.Add(convert(entry, level, false));
  }
  // Must follow the last Add, because it limits the pads collected so far.
  CheckSize();
  return true;
}

// Forces the sizes into range in place and returns false when any value had to change. NaN becomes
// 0 and also counts as a change, because NaN differs from every number.
bool qeClampPadsSizes(double& drill, qeContainerVector<qePadsPad*>& pads) {
  bool ok = true;
  auto clamp = [&ok](double& v, double max) {
    const double c = std::isnan(v) ? 0 : std::fmin(std::fmax(v, 0.0), max);
    if (c != v) ok = false;
    v = c;
  };
  clamp(drill, 38100000);
  for (int32_t i = 0; i < pads.GetCount(); ++i) {
    qePadsPad* pad = pads.GetAt(i);
    if (pad == nullptr) continue;
    clamp(pad->dSize, 19050000);
    clamp(pad->dFingerLength, 38100000);
  }
  return ok;
}

// Reports once per via, however many of its sizes were limited.
void qePadsVia::CheckSize() {
  if (!qeClampPadsSizes(dDrill, vecPad))
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_OVERRANGE_VIASIZE_S", static_cast<const char*>(strName));
}

}  // namespace qeLibrary
