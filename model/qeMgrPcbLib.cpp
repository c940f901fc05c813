/*
 * Keeps the library items in one owning list and, for each of four kinds, in a vector and a name
 * map that point to the same objects. XKind and XMap pick the vector and map by type code, so
 * adding, rebuilding and finding agree on where an item belongs. Items arrive through XAdd, which
 * refuses a taken name, or through Read, which fills the owning list first and then rebuilds the
 * index from it. The standard pads and holes are identified by their formatted name alone: it is
 * built, looked up, and an item is made only on a miss.
 */
#include "model/qeMgrPcbLib.h"

#include <cmath>

#include "foundation/qeArchive.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

// Serves both as the limit for a zero offset and for equal width and height: a hole of 1.0 by
// 1.000003 counts as round, and an offset of 0.000003 counts as none.
constexpr double kTolerance = 4e-6;

qeFoldedName Key(const qeString& name) { return qeFoldedName(name, qeFoldedName::LOWER); }

// The text becomes part of the name under which a standard pad is found again, so changing one
// makes pads already stored under the old text miss. Codes without a text, such as 4, give null.
const char* PadUnitText(int32_t unit) {
  switch (unit) {
    case 0: return "Mil";
    case 1: return "MM";
    case 2: return "Inch";
    case 3: return "CM";
    case 5: return "UM";
    case 8: return "BAS";
    default: return nullptr;
  }
}

// Holes accept fewer units than pads: code 3 gives "CM" for a pad but null here.
const char* HoleUnitText(int32_t unit) { return unit >= 0 && unit <= 2 ? PadUnitText(unit) : nullptr; }

bool IsOffset(double ox, double oy) {
  return std::fabs(ox) >= kTolerance || std::fabs(oy) >= kTolerance;
}

}  // namespace

void qeMgrPcbLib::Write(qeArchive& archive) const {
  archive << m_items.GetCount();
  for (int32_t i = 0; i < m_items.GetCount(); ++i) WriteOptionalObject(archive, m_items.GetAt(i));
}

// The items are appended to the owning list; nothing already there is deleted.
void qeMgrPcbLib::Read(qeArchive& archive) {
  const int32_t count = archive.ReadCount(4);
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    qeCadPcb* object = nullptr;
    ReadLibObject(archive, object);
    // The object just read is dropped here, while those read before it stay and are still indexed
    // below.
    if (qeStopOnPendingCode(archive)) {
      delete object;
      break;
    }
    // An object that is not a library item is stored as a null entry, which keeps the positions of
    // the others, and is then deleted because no list holds it.
    m_items.Add(dynamic_cast<qePcbLib*>(object));
    if (m_items.GetAt(m_items.GetCount() - 1) == nullptr) delete object;
  }
  XRebuildIndex();
}

// A presence word of 0 or a failed archive leaves the pointer as it was, even when it already
// points to a manager.
void qeMgrPcbLib::ReadObject(qeArchive& archive, qeMgrPcbLib*& manager) {
  uint32_t present = 0;
  archive >> present;
  if (present == 0 || archive.HasFailed()) return;
  if (manager == nullptr) manager = new qeMgrPcbLib();
  manager->Read(archive);
}

// Only m_items owns the objects. The vectors and maps of the kinds hold the same pointers, so they
// are emptied without deleting and must not outlive the items.
void qeMgrPcbLib::Reset() {
  for (int32_t i = 0; i < m_items.GetCount(); ++i) delete m_items.GetAt(i);
  m_items.RemoveAll();
  m_comps.RemoveAll();
  m_stacks.RemoveAll();
  m_pads.RemoveAll();
  m_holes.RemoveAll();
  m_compMap.Clear();
  m_stackMap.Clear();
  m_padMap.Clear();
  m_holeMap.Clear();
}

// On false the two outputs are left unset. A new kind needs a case here and in XMap, or its items
// could be added but not found.
bool qeMgrPcbLib::XKind(uint32_t code, qeContainerVector<qePcbLib*>*& list, ItemMap*& map) {
  switch (code) {
    case QE_TYPE_LIBCOMP: list = &m_comps, map = &m_compMap; return true;
    case QE_TYPE_LIBSTACK: list = &m_stacks, map = &m_stackMap; return true;
    case QE_TYPE_LIBPAD: list = &m_pads, map = &m_padMap; return true;
    case QE_TYPE_LIBHOLE: list = &m_holes, map = &m_holeMap; return true;
    default: return false;
  }
}

const qeMgrPcbLib::ItemMap* qeMgrPcbLib::XMap(uint32_t code) const {
  switch (code) {
    case QE_TYPE_LIBCOMP: return &m_compMap;
    case QE_TYPE_LIBSTACK: return &m_stackMap;
    case QE_TYPE_LIBPAD: return &m_padMap;
    case QE_TYPE_LIBHOLE: return &m_holeMap;
    default: return nullptr;
  }
}

// Null entries and items of other kinds stay in m_items alone, so they are still written and
// deleted. Unlike XAdd this keeps duplicates: with pads "A" and then "a", both are in m_pads and
// FindPad returns the second.
void qeMgrPcbLib::XRebuildIndex() {
  m_comps.RemoveAll();
  m_stacks.RemoveAll();
  m_pads.RemoveAll();
  m_holes.RemoveAll();
  m_compMap.Clear();
  m_stackMap.Clear();
  m_padMap.Clear();
  m_holeMap.Clear();
  for (int32_t i = 0; i < m_items.GetCount(); ++i) {
    qePcbLib* item = m_items.GetAt(i);
    qeContainerVector<qePcbLib*>* list = nullptr;
    ItemMap* map = nullptr;
    if (item == nullptr || !XKind(item->GetTypeCode(), list, map)) continue;
    list->Add(item);
    map->Set(Key(item->Name()).View(), item);
  }
}

bool qeMgrPcbLib::XAdd(qePcbLib* item) {
  qeContainerVector<qePcbLib*>* list = nullptr;
  ItemMap* map = nullptr;
  if (item == nullptr || !XKind(item->GetTypeCode(), list, map)) return false;
  const qeFoldedName key = Key(item->Name());
  if (map->Find(key.View()) != nullptr) return false;
  // The map is filled before the lists, so a failed Set leaves both lists unchanged and the item
  // with the caller.
  if (!map->Set(key.View(), item)) return false;
  m_items.Add(item);
  list->Add(item);
  return true;
}

bool qeMgrPcbLib::Add(qePcbLib* item) { return XAdd(item); }
bool qeMgrPcbLib::AddComp(qeLibComp* item) { return XAdd(item); }
bool qeMgrPcbLib::AddStack(qeLibStack* item) { return XAdd(item); }
bool qeMgrPcbLib::AddPad(qeLibPad* item) { return XAdd(item); }
bool qeMgrPcbLib::AddHole(qeLibHole* item) { return XAdd(item); }

qePcbLib* qeMgrPcbLib::FindItem(uint32_t code, const qeString& name) const {
  const ItemMap* map = XMap(code);
  return map != nullptr ? map->Find(Key(name).View()) : nullptr;
}

// The cast is unchecked here and in the three functions below: it relies on each map holding only
// items that reported its code when they were indexed.
qeLibComp* qeMgrPcbLib::FindComp(const qeString& name) const {
  return static_cast<qeLibComp*>(FindItem(QE_TYPE_LIBCOMP, name));
}
qeLibStack* qeMgrPcbLib::FindStack(const qeString& name) const {
  return static_cast<qeLibStack*>(FindItem(QE_TYPE_LIBSTACK, name));
}
qeLibPad* qeMgrPcbLib::FindPad(const qeString& name) const {
  return static_cast<qeLibPad*>(FindItem(QE_TYPE_LIBPAD, name));
}
qeLibHole* qeMgrPcbLib::FindHole(const qeString& name) const {
  return static_cast<qeLibHole*>(FindItem(QE_TYPE_LIBHOLE, name));
}

// Scans the owning list instead of the maps, so it also reaches items of kinds that have no map.
qePcbLib* qeMgrPcbLib::FindLib(const qeString& name) const {
  for (int32_t i = 0; i < m_items.GetCount(); ++i) {
    qePcbLib* item = m_items.GetAt(i);
    if (item != nullptr && qeCompareText(item->Name(), name) == 0) return item;
  }
  return nullptr;
}

void qeMgrPcbLib::LinkAll(qeCadPcb* board) {
  for (int32_t i = 0; i < m_items.GetCount(); ++i) {
    qePcbLib* item = m_items.GetAt(i);
    if (item == nullptr || item->GetTypeCode() == QE_TYPE_LIBPAD ||
        item->GetTypeCode() == QE_TYPE_LIBHOLE)
      continue;
    // The box is updated after the link, so that it can take in what the link has set.
    item->Link(board);
    item->XUpdateBoundBox();
  }
}

// The kind vectors never receive null entries, so the items need no check here, unlike those of
// m_items.
void qeMgrPcbLib::NormalizeAngles() {
  for (const auto* list : {&m_comps, &m_stacks, &m_pads, &m_holes})
    for (int32_t i = 0; i < list->GetCount(); ++i) list->GetAt(i)->NormalizeAngles();
}

// A rectangle of 1.5 by 0.8 in unit 1 becomes "Rect 1.500000 0.800000 MM", and an offset of 0.1, 0
// adds " 0.100000 0.000000". On false the name is left untouched.
bool qeMgrPcbLib::FormatPadName(int32_t k, int32_t unit, double w, double h, double ox, double oy,
                                qeString& name) {
  const char* unitText = PadUnitText(unit);
  if (unitText == nullptr) return false;
  switch (k) {
    case QE_SHAPE_CIRCLE: name.Format("Circle %.6f %s", w, unitText); break;
    case QE_SHAPE_RECT: name.Format("Rect %.6f %.6f %s", w, h, unitText); break;
    case QE_SHAPE_OBLONG: name.Format("Oblong %.6f %.6f %s", w, h, unitText); break;
    case QE_SHAPE_RING: name.Format("Donut %.6f %.6f %s", w, h, unitText); break;
    default: return false;
  }
  if (IsOffset(ox, oy)) name.AppendFormat(" %.6f %.6f", ox, oy);
  return true;
}

// An unplated hole of 0.3 by 0.3 without offset becomes "Hole 0.300000_np".
bool qeMgrPcbLib::FormatHoleName(int32_t plating, double w, double h, double ox, double oy,
                                 qeString& name) {
  if (std::fabs(w - h) < kTolerance)
    name.Format("Hole %.6f", w);
  else
    name.Format("Hole %.6f %.6f", w, h);
  if (IsOffset(ox, oy)) name.AppendFormat(" %.6f %.6f", ox, oy);
  if (plating == qeLibHole::NOT_PLATED) name.AppendFormat("_np");
  return true;
}

qeLibPad* qeMgrPcbLib::FindOrCreateStandardPad(int32_t k, int32_t unit, int32_t designKind,
                                               double w, double h, double ox, double oy) {
  qeString name;
  if (!FormatPadName(k, unit, w, h, ox, oy, name)) return nullptr;
  // A pad found by name is returned as it is; the design kind asked for matters only for a new
  // one.
  if (qeLibPad* found = FindPad(name)) return found;
  auto* pad = new qeLibPad();
  pad->SetName(name);
  pad->SetDesignKind(designKind);
  pad->SetUnit(unit);
  auto* shape = new qeGfxShape();
  // Keeps the low byte of the new shape's kind and replaces the bits above it with the shape kind.
  shape->kind = (shape->kind & 0xFF) | k;
  shape->size = qeSize(w, h);
  shape->position = qePoint(ox, oy);
  // The outline is made after kind, size and position are set, and the pad's box after the shape
  // is added, since each step builds on the one before.
  shape->UpdateOutline();
  pad->AddShape(shape);
  pad->XUpdateBoundBox();
  // From here the manager owns the pad, and Reset deletes it; the caller only borrows the pointer.
  AddPad(pad);
  return pad;
}

qeLibHole* qeMgrPcbLib::FindOrCreateStandardHole(bool plated, int32_t designKind, int32_t unit,
                                                 double w, double h, double ox, double oy) {
  if (w <= 0 || h <= 0) return nullptr;
  const char* unitText = HoleUnitText(unit);
  if (unitText == nullptr) return nullptr;
  // Decided once, so that the name and the shape kind set below agree: 10 by 10 in unit 0 gives
  // "Hole 10.000000 Mil" and a circle, 10 by 20 gives both sizes and an oblong.
  const bool round = std::fabs(w - h) < kTolerance;
  qeString name;
  if (round)
    name.Format("Hole %.6f %s", w, unitText);
  else
    name.Format("Hole %.6f %.6f %s", w, h, unitText);
  if (!plated) name.AppendFormat("_np");
  if (qeLibHole* found = FindHole(name)) return found;
  auto* hole = new qeLibHole();
  hole->SetName(name);
  hole->SetDesignKind(designKind);
  hole->SetUnit(unit);
  hole->size = qeSize(w, h);
  hole->position = qePoint(ox, oy);
  hole->kind = (hole->kind & 0xFF) | (round ? QE_SHAPE_CIRCLE : QE_SHAPE_OBLONG);
  hole->SetPlatingCode(plated ? qeLibHole::PLATED : qeLibHole::NOT_PLATED);
  hole->UpdateOutline();
  hole->XUpdateBoundBox();
  AddHole(hole);
  return hole;
}

}  // namespace qeLibrary
