/*
 * Holds a padstack: pad instances by layer id, an optional hole, and a list of layer spans that
 * vias refer to by index. The low 12 bits of a layer id are the layer number and the bits above
 * them its class, and the lookup, span and pad use rules all split it that way. The stack owns its
 * pads and hole and deletes them on replacement, until TakePad hands a pad back. Adding a pad
 * extends the stored box, and transforming or a completed read rebuilds it; SetHole and TakePad
 * leave it alone, so call XUpdateBoundBox after them.
 */
#include "model/qeLibStack.h"

#include <cmath>

#include "foundation/qeArchive.h"
#include "foundation/qeMsg.h"
#include "model/qeInstPad.h"
#include "model/qeLibClassName.h"
#include "model/qeLibPad.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

constexpr double kTolerance = 4e-6;
// Archives up to this version keep the flip mode in one byte.
constexpr uint32_t kFlipByteUpTo = 20190411;
// Archives up to this version keep the kind flags in the old layout.
constexpr uint32_t kOldKindUpTo = 20190418;

}  // namespace

// Each group of four bits in the old value holds one code, not a set of flags, so a code without a
// case adds nothing. The results are combined with OR, and two groups may set the same bit. For
// 0x10010010 the groups at bits 28, 16 and 4 are each 1, giving 0x1000000, 0x40 and 0x10000,
// together 0x1010040.
uint32_t qeConvertOldStackKind(uint32_t old) {
  uint32_t kind = 0;
  switch (old >> 28) {
    case 1: kind |= 0x1000000; break;
    case 2: kind |= 0x2000000; break;
    default: break;
  }
  switch ((old >> 24) & 0xF) {
    case 1: kind |= 0x1; break;
    case 2: kind |= 0x20; break;
    default: break;
  }
  switch ((old >> 16) & 0xF) {
    case 1: kind |= 0x40; break;
    case 2: kind |= 0x2; break;
    default: break;
  }
  switch ((old >> 8) & 0xF) {
    case 1: kind |= 0x2; break;
    case 2: kind |= 0x1; break;
    case 4: kind |= 0x4; break;
    default: break;
  }
  switch ((old >> 4) & 0xF) {
    case 1: kind |= 0x10000; break;
    case 2: kind |= 0x20000; break;
    case 4: kind |= 0x8; break;
    case 8: kind |= 0x10; break;
    default: break;
  }
  return kind;
}

// A new stack has one span, top to bottom, at index 0. IsLayerInSpan relies on that meaning and
// accepts every layer for index 0 without looking at the entry.
qeLibStack::qeLibStack(qeObjCad* owner) : qePcbLib(owner, QE_TYPE_LIBSTACK) {
  m_buildups.Add(stBuildup{LAYER_TOP, LAYER_BOTTOM});
}

qeLibStack::~qeLibStack() {
  XDeletePads();
  SetHole(nullptr);
}

void qeLibStack::XDeletePads() {
  for (auto it = m_pads.GetIterator(); it.GetNode() != nullptr; it++) delete it.GetNode()->value;
  m_pads.RemoveAll();
}

void qeLibStack::Write(qeArchive& archive) const {
  qePcbLib::Write(archive);
  archive << m_pads.GetCount();
  for (auto it = m_pads.GetIterator(); it.GetNode() != nullptr; it++) {
    archive << it.GetNode()->key;
    WriteOptionalObject(archive, it.GetNode()->value);
  }
  WriteOptionalObject(archive, m_hole);
  archive << m_kindFlags;
  // The one-byte form can only tell FLIP_NONE (1) from the rest (0). Any other mode comes back
  // from such an archive as FLIP_SURFACE.
  if (archive.GetVersion() <= kFlipByteUpTo)
    archive << static_cast<uint8_t>(m_flipMode == FLIP_NONE ? 1 : 0);
  else
    archive << m_flipMode;
  archive << m_buildups.GetCount();
  for (int32_t i = 0; i < m_buildups.GetCount(); ++i)
    archive << m_buildups.GetAt(i).first << m_buildups.GetAt(i).last;
}

void qeLibStack::Read(qeArchive& archive) {
  qePcbLib::Read(archive);
  const int32_t padCount = archive.ReadCount(8);
  for (int32_t i = 0; i < padCount && !archive.HasFailed(); ++i) {
    uint32_t layerId = 0;
    archive >> layerId;
    qeInstPad* pad = m_pads.Lookup(layerId);
    qeReadChild(archive, pad);
    if (qeStopOnPendingCode(archive)) {
      delete pad;
      return;
    }
    // The pad stored before is deleted only if reading produced a different object. When the
    // existing pad was read in place, both pointers are equal and it must live on.
    qeInstPad* before = m_pads.Lookup(layerId);
    if (before != nullptr && before != pad) delete before;
    m_pads.SetAt(layerId, pad);
  }
  if (archive.HasFailed()) return;
  qeReadChild(archive, m_hole);
  if (qeStopOnPendingCode(archive)) return;
  archive >> m_kindFlags;
  if (archive.GetVersion() <= kFlipByteUpTo) {
    uint8_t flip = 0;
    archive >> flip;
    m_flipMode = flip == 1 ? FLIP_NONE : FLIP_SURFACE;
  } else {
    archive >> m_flipMode;
  }
  // Only old archives may go through the conversion. Flags in the present layout would be lost:
  // 0x1 would become 0, since the lowest four bits are not looked at.
  if (archive.GetVersion() <= kOldKindUpTo) m_kindFlags = qeConvertOldStackKind(m_kindFlags);
  const int32_t spans = archive.ReadCount(8);
  m_buildups.RemoveAll();
  for (int32_t i = 0; i < spans && !archive.HasFailed(); ++i) {
    stBuildup entry;
    archive >> entry.first >> entry.last;
    m_buildups.Add(entry);
  }
  XUpdateBoundBox();
}

void qeLibStack::ReadObject(qeArchive& archive, qeCadPcb*& slot) {
  ReadRegisteredObject(archive, slot, QE_TYPE_LIBSTACK);
}

// The span list ends up empty, unlike in a new stack, so the next AddBuildup gets index 0. The
// flip mode is kept.
void qeLibStack::Reset() {
  XDeletePads();
  SetHole(nullptr);
  m_kindFlags = 0;
  m_buildups.RemoveAll();
}

void qeLibStack::Transform(const qeTransform& transform) {
  for (auto it = m_pads.GetIterator(); it.GetNode() != nullptr; it++)
    if (it.GetNode()->value != nullptr) it.GetNode()->value->Transform(transform);
  if (m_hole != nullptr) m_hole->Transform(transform);
  // The box is rebuilt from nothing because a transform can also move edges inwards, which
  // extending would miss.
  XUpdateBoundBox();
}

// The pad's own box is refreshed first, as its library pad or placement may have changed since.
// With an edge at 1.0, a pad reaching to 1.000001 leaves it, while one reaching to 1.1 moves it.
void qeLibStack::XExtendBox(qeInstPad& pad) {
  pad.XUpdateBoundBox();
  const qeRect& p = pad.GetBoundBox();
  qeRect box = GetBoundBox();
  const double minX = box.GetMinX(), maxX = box.GetMaxX();
  const double minY = box.GetMinY(), maxY = box.GetMaxY();
  // Only a pad that reaches out by more than the tolerance moves an edge.
  auto lower = [](double edge, double value) { return value < edge - kTolerance ? value : edge; };
  auto upper = [](double edge, double value) { return value > edge + kTolerance ? value : edge; };
  box = qeRect(lower(minX, p.GetMinX()), lower(minY, p.GetMinY()), upper(maxX, p.GetMaxX()),
               upper(maxY, p.GetMaxY()));
  SetBoundBox(box);
}

void qeLibStack::XUpdateBoundBox() {
  SetBoundBox(qeRect());
  bool first = true;
  for (auto it = m_pads.GetIterator(); it.GetNode() != nullptr; it++) {
    qeInstPad* pad = it.GetNode()->value;
    if (pad == nullptr) continue;
    // The first pad's box replaces the empty one, because XExtendBox compares against the present
    // edges and would keep those of the empty rect as if they were real. Extending by the same pad
    // right after changes nothing.
    if (first) {
      pad->XUpdateBoundBox();
      SetBoundBox(pad->GetBoundBox());
      first = false;
    }
    XExtendBox(*pad);
  }
  // The hole is merged last and without the tolerance. In a stack without pads it alone sets the
  // box.
  if (m_hole != nullptr) {
    m_hole->XUpdateBoundBox();
    qeRect box = GetBoundBox();
    box.Merge(m_hole->GetBoundBox());
    SetBoundBox(box);
  }
}

void qeLibStack::Link(qeCadPcb* board) {
  if (board == nullptr) return;
  for (auto it = m_pads.GetIterator(); it.GetNode() != nullptr; it++)
    if (it.GetNode()->value != nullptr) it.GetNode()->value->Link(board);
  if (m_hole != nullptr) m_hole->Link(board);
}

// True means that the stack has taken the object over; on false it still belongs to the caller.
// Dimensions, shapes and labels are refused silently, other types with a warning.
bool qeLibStack::AddChild(qeCadPcb* object) {
  if (object == nullptr) return false;
  switch (object->GetTypeCode()) {
    case QE_TYPE_INSTPAD: AddPad(static_cast<qeInstPad*>(object)); return true;
    case QE_TYPE_INSTHOLE: SetHole(static_cast<qeInstHole*>(object)); return true;
    case QE_TYPE_PCBDIM:
    case QE_TYPE_PCBSHAPE:
    case QE_TYPE_PCBLABEL: return false;
    default:
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_OBJPCBLIB_CANNOTADD_SS",
                  qeClassName(*object).GetText(), qeClassName(*this).GetText());
      return false;
  }
}

void qeLibStack::NormalizeAngles() {
  if (m_hole != nullptr) m_hole->NormalizeAngle();
  for (auto it = m_pads.GetIterator(); it.GetNode() != nullptr; it++)
    if (it.GetNode()->value != nullptr) it.GetNode()->value->NormalizeAngle();
}

// The key is the pad's layer at this moment, so changing the layer afterwards leaves the pad filed
// under the old one. To move a pad, take it out, set its layer and add it again. Its library pad
// should be known by now, as XMarkPadUse does nothing without one.
void qeLibStack::AddPad(qeInstPad* pad) {
  if (pad == nullptr) return;
  const auto key = static_cast<uint32_t>(pad->GetLayer());
  qeInstPad* before = m_pads.Lookup(key);
  if (before != nullptr && before != pad) delete before;
  pad->SetOwner(this);
  m_pads.SetAt(key, pad);
  XMarkPadUse(*pad);
  XExtendBox(*pad);
}

// The caller owns the returned pad. Null means that there is no entry for exactly this layer id;
// the inner pad is not tried as in GetPad.
qeInstPad* qeLibStack::TakePad(int32_t layerId) {
  const auto key = static_cast<uint32_t>(layerId);
  if (!m_pads.Contains(key)) return nullptr;
  return m_pads.RemoveKey(key);
}

// Bits are added and not cleared, because several stacks can use one library pad in different
// ways. A pad on layer 0x10008002 has class 0x10008000 and marks thermal use; one on plain layer 3
// has class 0 and marks regular use.
void qeLibStack::XMarkPadUse(const qeInstPad& pad) {
  qeLibPad* libPad = pad.GetLibPad();
  if (libPad == nullptr) return;
  const uint32_t cls = static_cast<uint32_t>(pad.GetLayer()) & ~0xFFFu;
  if (cls == 0)
    libPad->SetPadUse(libPad->GetPadUse() | qeLibPad::USE_REGULAR);
  else if (cls == 0x10008000u)
    libPad->SetPadUse(libPad->GetPadUse() | qeLibPad::USE_THERMAL);
  else if (cls == 0x10009000u)
    libPad->SetPadUse(libPad->GetPadUse() | qeLibPad::USE_ANTIPAD);
}

void qeLibStack::SetHole(qeInstHole* hole) {
  if (m_hole != hole) delete m_hole;
  m_hole = hole;
  if (m_hole != nullptr) m_hole->SetOwner(this);
}

// An entry for the exact id wins. Otherwise an inner layer falls back to the inner pad of its own
// class: 0x10009003 looks up 0x10009000 combined with INNER_PAD. Number 0, top and bottom have no
// such fallback and give null.
qeInstPad* qeLibStack::GetPad(int32_t layerId) const {
  const auto id = static_cast<uint32_t>(layerId);
  if (m_pads.Contains(id)) return m_pads.Lookup(id);
  const int32_t number = layerId & 0xFFF;
  if (number == 0 || number == LAYER_TOP || number == LAYER_BOTTOM) return nullptr;
  return m_pads.Lookup((id & ~0xFFFu) | INNER_PAD);
}

bool qeLibStack::IsTopSmd() const {
  if (m_hole != nullptr || m_pads.GetCount() == 0) return false;
  // Only the layer number is compared, so pads of other classes on the top layer pass as well.
  for (auto it = m_pads.GetIterator(); it.GetNode() != nullptr; it++)
    if ((it.GetNode()->key & 0xFFF) != LAYER_TOP) return false;
  return true;
}

// Ids whose bits 24 to 27 equal 1 lie in every existing span. For the rest the number decides:
// with span {2, 4}, 0x10008003 is inside by its number 3, while 0x10008000 has number 0 and is
// outside. The span must be stored with first <= last.
bool qeLibStack::IsLayerInSpan(int32_t layerId, int32_t n) const {
  if (n == 0) return true;
  if (n < 0 || n >= m_buildups.GetCount()) return false;
  const auto id = static_cast<uint32_t>(layerId);
  if (((id >> 24) & 0xF) == 1) return true;
  const int32_t number = layerId & 0xFFF;
  if (id < 0x1000 || number != 0) {
    const stBuildup& entry = m_buildups.GetAt(n);
    return entry.first <= number && number <= entry.last;
  }
  return false;
}

// An equal span is reused, so asking twice returns the same index. New ones go to the end, which
// keeps the indexes already held by vias valid.
int32_t qeLibStack::AddBuildup(int32_t first, int32_t last) {
  for (int32_t i = 0; i < m_buildups.GetCount(); ++i)
    if (m_buildups.GetAt(i).first == first && m_buildups.GetAt(i).last == last) return i;
  m_buildups.Add(stBuildup{first, last});
  return m_buildups.GetCount() - 1;
}

void qeLibStack::XEnsureBuildups(int32_t count, const stBuildup& fill) {
  while (m_buildups.GetCount() < count) m_buildups.Add(fill);
}

// The index must exist already; both callers fill the list up to three entries first.
void qeLibStack::XSetBuildup(int32_t index, int32_t first, int32_t last) {
  m_buildups.GetAt(index) = stBuildup{first, last};
}

// Index 1 is reserved for pins and index 2 for the mirrored span. On a new stack, SetPinSpan(2, 4)
// leaves top to bottom at 0, {2, 4} at 1 and a bottom-only filler at 2, until SetMirroredSpan
// replaces it.
int32_t qeLibStack::SetPinSpan(int32_t first, int32_t last) {
  XEnsureBuildups(3, stBuildup{LAYER_BOTTOM, LAYER_BOTTOM});
  XSetBuildup(1, first, last);
  return 1;
}

int32_t qeLibStack::SetMirroredSpan(int32_t first, int32_t last) {
  if (m_buildups.GetCount() < 3) XEnsureBuildups(3, stBuildup{LAYER_TOP, LAYER_TOP});
  XSetBuildup(2, first, last);
  return 2;
}

qeSize qeLibStack::GetHoleSize() const {
  return m_hole != nullptr ? m_hole->GetHoleSize() : qeSize();
}

void qeLibStack::CopyFrom(const qeLibStack& other) {
  if (this == &other) return;
  qePcbLib::CopyFrom(other);
  XDeletePads();
  m_buildups.RemoveAll();
  SetHole(nullptr);
  m_kindFlags = other.m_kindFlags;
  m_flipMode = other.m_flipMode;
  m_buildups = other.m_buildups;
  if (other.m_hole != nullptr) SetHole(other.m_hole->Clone());
  // Clones go straight into the map under their own layer instead of through AddPad, so pad use
  // bits are not marked again and the box is not extended. Null entries are left out.
  for (auto it = other.m_pads.GetIterator(); it.GetNode() != nullptr; it++) {
    if (it.GetNode()->value == nullptr) continue;
    qeInstPad* copy = it.GetNode()->value->Clone();
    copy->SetOwner(this);
    m_pads.SetAt(static_cast<uint32_t>(copy->GetLayer()), copy);
  }
}

qeLibStack* qeLibStack::Clone() const {
  auto* copy = new qeLibStack();
  copy->CopyFrom(*this);
  return copy;
}

}  // namespace qeLibrary
