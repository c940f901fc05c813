/*
 * Answers which layers a placed padstack reaches and which pad it has there, by looking up the
 * instance's span index in the build-up entries of its library padstack. These answers need the
 * library item, so without a padstack they come back as null, false or NO_LAYER. GetLayerSpan
 * counts in plain layer numbers and turns the last one into 4094 on the way out; IsOnLayer builds
 * on it. Pins reuse all this and override only the choice of entry and the placement transform.
 */
#include "model/qeInstVia.h"

#include <algorithm>

#include "foundation/qeArchive.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"

namespace qeLibrary {

namespace {

// 4094 read as the last conductor layer n.
int32_t AsNumber(int32_t layer, int n) { return layer == qeCadPcb::LAYER_BOTTOM ? n : layer; }
// The last conductor layer written as 4094, unless there is only one.
int32_t AsLayer(int32_t number, int n) {
  // On four layers 4 becomes 4094 and 3 stays; on a single-layer board 1 stays 1.
  return number == n && n != 1 ? qeCadPcb::LAYER_BOTTOM : number;
}

}  // namespace

void qeInstVia::Write(qeArchive& archive) const {
  qePcbInst::Write(archive);
  archive << m_spanIndex;
  archive.WriteString(m_netName);
}

// Reads in the order Write stores: the base record, the span index, the net name. A change to one
// needs the same change in the other.
void qeInstVia::Read(qeArchive& archive) {
  qePcbInst::Read(archive);
  archive >> m_spanIndex;
  archive.ReadString(m_netName);
}

void qeInstVia::Reset() {
  qePcbInst::Reset();
  m_spanIndex = 0;
  m_netName.Empty();
  m_connection = nullptr;
  m_designNet = nullptr;
}

void qeInstVia::Link(qeCadPcb* board) {
  LinkLibrary(qeGetBoardLibrary(board));
  XUpdateBoundBox();
}

// Connection and design net are copied as pointers, so both instances refer to the same objects.
// The scratch value is not copied.
void qeInstVia::XCopyVia(const qeInstVia& other) {
  qePcbInst::CopyFrom(other);
  m_spanIndex = other.m_spanIndex;
  m_netName = other.m_netName;
  m_connection = other.m_connection;
  m_designNet = other.m_designNet;
}

qeInstVia* qeInstVia::Clone() const {
  auto* copy = new qeInstVia();
  copy->XCopyVia(*this);
  return copy;
}

qeInstPin* qeInstVia::CreatePinCopy() const {
  auto* pin = new qeInstPin();
  pin->XCopyVia(*this);
  // Set after the copy, so that the result is a pin whatever type code the base copy carried over.
  // Its pin texts stay empty and its pin index stays -1.
  pin->SetTypeCode(QE_TYPE_INSTPIN);
  return pin;
}

qeInstComp* qeInstVia::GetOwnerComponent(const qeCadPcb* object) {
  if (object == nullptr || object->GetOwner() == nullptr) return nullptr;
  if (object->GetOwner()->GetTypeCode() != QE_TYPE_INSTCOMP) return nullptr;
  return dynamic_cast<qeInstComp*>(object->GetOwner());
}

qeLibStack* qeInstVia::GetLibStack() const {
  qePcbLib* item = GetLibItem();
  return item != nullptr && item->GetTypeCode() == QE_TYPE_LIBSTACK ? static_cast<qeLibStack*>(item)
                                                                    : nullptr;
}

qeInstPad* qeInstVia::GetPad(int32_t layerId) const {
  const qeLibStack* stack = GetLibStack();
  // The span is tested with the layer as asked, before any swap to the other side, and with the
  // stored index rather than the effective one.
  if (stack == nullptr || !stack->IsLayerInSpan(layerId, m_spanIndex)) return nullptr;
  if (stack->GetFlipMode() == qeLibStack::FLIP_SURFACE && IsMirrored())
    layerId = qeSwapOuterLayer(layerId);
  return stack->GetPad(layerId);
}

// The entry's end as stored, with neither the pad search nor the mirroring that GetLayerSpan does;
// GetEndLayer works the same way.
int32_t qeInstVia::GetStartLayer() const {
  const qeLibStack* stack = GetLibStack();
  return stack != nullptr ? stack->GetBuildups().GetAt(m_spanIndex).first : NO_LAYER;
}

int32_t qeInstVia::GetEndLayer() const {
  const qeLibStack* stack = GetLibStack();
  return stack != nullptr ? stack->GetBuildups().GetAt(m_spanIndex).last : NO_LAYER;
}

// Narrows the build-up entry to the layers that have pads. On four layers an entry from 1 to 4094
// with pads on 2 and 3 only gives first 2 and last 3.
bool qeInstVia::GetLayerSpan(int32_t& first, int32_t& last, int n) const {
  const qeLibStack* stack = GetLibStack();
  if (stack == nullptr) return false;
  const int32_t a = XEffectiveSpanIndex();
  if (a < 0 || a >= stack->GetBuildups().GetCount()) return false;
  const stBuildup entry = stack->GetBuildups().GetAt(a);
  // A layer number fits the 12-bit layer field; a span read from a damaged
  // file may name any number, and walking to it would never end.
  constexpr int32_t kLastNumber = 0xFFF;
  const int32_t from = std::clamp(AsNumber(entry.first, n), 0, kLastNumber);
  const int32_t end = std::clamp(AsNumber(entry.last, n), 0, kLastNumber);
  // The padstack is asked by layer id, so the last number has to go in as 4094.
  auto hasPad = [&](int32_t number) { return stack->GetPad(AsLayer(number, n)) != nullptr; };

  // Without a pad found by its layer the span is the whole entry, given as
  // layers like the pads' ends: the bottom's number (the count) is 4094.
  // Given as the number, a through pin of a two-layer board ended on
  // "layer 2", and a trace on the bottom never met it.
  first = AsLayer(from, n);
  for (int32_t i = from; i <= end; ++i) {
    if (hasPad(i)) {
      first = AsLayer(i, n);
      break;
    }
  }
  last = AsLayer(end, n);
  // The search stops at `first`, so when a pad was found going up, the same pad ends this loop at
  // the latest and `last` cannot fall below it.
  for (int32_t j = end; j >= AsNumber(first, n); --j) {
    if (hasPad(j)) {
      last = AsLayer(j, n);
      break;
    }
  }
  // Only entry 0 is turned round. A mirrored pin with a span has already chosen entry 2 for its
  // side, and turning that as well would undo the choice.
  if (IsMirrored() && a == 0) {
    // The span of a via placed from the far side counts from the other end.
    const int32_t d = AsNumber(first, n);
    // On four layers a span from 1 to 2 becomes 3 to 4094: 4 - 2 + 1 = 3 and 4 - 1 + 1 = 4.
    const int32_t e = AsNumber(last, n);
    first = AsLayer(n - e + 1, n);
    last = AsLayer(n - d + 1, n);
  }
  return true;
}

bool qeInstVia::IsOnLayer(int32_t layerId) const {
  if (GetBoard() == nullptr) return false;
  const int n = GetBoardConductorLayerCount();
  int32_t first = 0;
  int32_t last = 0;
  if (!GetLayerSpan(first, last, n)) return false;
  // As an unsigned number a negative layer id becomes very large and falls outside the span.
  const auto layer = static_cast<uint32_t>(AsNumber(layerId, n));
  return static_cast<uint32_t>(AsNumber(first, n)) <= layer &&
         layer <= static_cast<uint32_t>(AsNumber(last, n));
}

bool qeInstVia::IsMechanical() const {
  const qeLibStack* stack = GetLibStack();
  return stack != nullptr && (stack->GetKindFlags() & qeLibStack::KIND_MECHANICAL) != 0;
}

bool qeInstVia::IsSmd() const {
  const qeLibStack* stack = GetLibStack();
  return stack != nullptr && (stack->GetKindFlags() & qeLibStack::KIND_SMD) != 0;
}

bool qeInstVia::IsThrough() const {
  const qeLibStack* stack = GetLibStack();
  return stack != nullptr && (stack->GetKindFlags() & qeLibStack::KIND_THROUGH) != 0;
}

// A missing padstack, hole or library hole counts as not plated.
bool qeInstVia::IsPlated() const {
  const qeLibStack* stack = GetLibStack();
  const qeLibHole* hole =
      stack != nullptr && stack->GetHole() != nullptr ? stack->GetHole()->GetLibHole() : nullptr;
  return hole != nullptr && hole->GetPlatingCode() == qeLibHole::PLATED;
}

bool qeInstVia::IsNetMarked() const {
  return m_designNet != nullptr && (m_designNet->GetFlags() & qeObjCad::FLAG_HIDDEN) != 0;
}

void qeInstPin::Write(qeArchive& archive) const {
  qeInstVia::Write(archive);
  archive.WriteString(m_pinNumber);
  archive.WriteString(m_qualifiedName);
  archive.WriteString(m_alternateName);
  archive << m_pinIndex;
}

// The via part comes first, then the fields in the order Write stores them.
void qeInstPin::Read(qeArchive& archive) {
  qeInstVia::Read(archive);
  archive.ReadString(m_pinNumber);
  archive.ReadString(m_qualifiedName);
  archive.ReadString(m_alternateName);
  archive >> m_pinIndex;
}

void qeInstPin::Reset() {
  qeInstVia::Reset();
  m_pinNumber.Empty();
  m_qualifiedName.Empty();
  m_alternateName.Empty();
}

qeInstPin* qeInstPin::Clone() const {
  auto* copy = new qeInstPin();
  copy->XCopyVia(*this);
  copy->m_pinNumber = m_pinNumber;
  copy->m_qualifiedName = m_qualifiedName;
  copy->m_alternateName = m_alternateName;
  copy->m_pinIndex = m_pinIndex;
  return copy;
}

int32_t qeInstPin::XEffectiveSpanIndex() const {
  // Any index other than 0 only says that the pin has a span; its value is not used further. Index
  // 3 gives entry 1 unmirrored and entry 2 mirrored.
  if (GetSpanIndex() == 0) return 0;
  return IsMirrored() ? 2 : 1;
}

bool qeInstPin::BuildPlacementTransform(qeTransform& t) const {
  const qePcbLib* stack = GetLibItem();
  qeObject* owner = GetOwner();
  if (stack == nullptr || owner == nullptr) return false;
  qeObject* reference = owner;
  // A pin held by a placed component is measured in the coordinates of whatever holds that
  // component, so the reference moves up one owner. It must be of the library family; otherwise
  // there is no transform and `t` stays untouched.
  if (qeTypeFamily(owner->GetTypeCode()) == QE_TYPE_PCBINST) {
    reference = owner->GetOwner();
    if (reference == nullptr || qeTypeFamily(reference->GetTypeCode()) != QE_TYPE_PCBLIB)
      return false;
  }
  const qePcbLib* library = qeAsPcbLib(reference);
  if (library == nullptr) return false;
  // The factor brings the padstack's unit to the unit of the object the pin is placed in.
  XComposePlacement(t, *library, qeGetUnitFactor(stack->GetUnit(), library->GetUnit()));
  return true;
}

}  // namespace qeLibrary
