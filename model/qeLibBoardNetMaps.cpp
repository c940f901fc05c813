// The board's per-net maps of component pins and of segments that the
// reports build once per run.
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

template <class T>
void AppendUnder(qeNetIndex<T>& index, const qeString& net, T* object) {
  qeContainerVector<T*>* list = index.Lookup(net);
  if (list == nullptr) {
    list = new qeContainerVector<T*>();
    index.SetAt(net, list);
  }
  list->Add(object);
}

}  // namespace

void qeLibBoard::MapNetPins(qeNetIndex<qeInstPin>& index) const {
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    auto* component = static_cast<qeInstComp*>(child);
    if (!component->IsPlaced()) continue;
    const auto& pins = component->GetPins();
    for (int32_t k = 0; k < pins.GetCount(); ++k)
      if (qeInstPin* pin = pins.GetAt(k)) AppendUnder(index, pin->GetNetName(), pin);
  }
}

void qeLibBoard::MapNetSegments(qeNetIndex<qeNetSeg>& index) const {
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    if (code < QE_TYPE_NETSEG || code > QE_TYPE_NETSEGARC) continue;
    auto* segment = static_cast<qeNetSeg*>(child);
    AppendUnder(index, segment->GetNetName(), segment);
  }
}

}  // namespace qeLibrary
