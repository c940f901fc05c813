#include "formats/manufacturing/qePcbTransUtilODB.h"

#include "model/qeInstComp.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

qeString EntryAt(const qeContainerVector<qeString>& vector, int32_t index) {
  if (index < 0 || index >= vector.GetCount()) return qeString("");
  return vector.GetAt(index);
}

}  // namespace

qePcbTransUtilODB::~qePcbTransUtilODB() {
  for (int32_t i = 0; i < vecComponent.GetCount(); ++i)
    if (!IsComponentPlaced(i)) delete vecComponent.GetAt(i);
  for (int32_t i = 0; i < vecFeatureShape.GetCount(); ++i) delete vecFeatureShape.GetAt(i);
  for (auto it = mapSegment.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  for (auto it = mapFill.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
}

void qePcbTransUtilODB::AddAttributeName(const qeString& name) { vecAttributeName.Add(name); }

qeString qePcbTransUtilODB::GetFeatureType(int32_t index) const { return EntryAt(vecFeatureType, index); }
qeString qePcbTransUtilODB::GetAttributeName(int32_t index) const { return EntryAt(vecAttributeName, index); }
qeString qePcbTransUtilODB::GetAttributeText(int32_t index) const { return EntryAt(vecAttributeText, index); }
qeString qePcbTransUtilODB::GetSymbolName(int32_t index) const { return EntryAt(vecSymbolName, index); }
qeString qePcbTransUtilODB::GetSymbolUnit(int32_t index) const { return EntryAt(vecSymbolUnit, index); }

qeInstComp* qePcbTransUtilODB::GetComponent(int32_t index) const {
  if (index < 0 || index >= vecComponent.GetCount()) return nullptr;
  return vecComponent.GetAt(index);
}

bool qePcbTransUtilODB::IsComponentPlaced(int32_t index) const {
  return index >= 0 && index < vecComponentPlaced.GetCount() && vecComponentPlaced.GetAt(index) != 0;
}

void qePcbTransUtilODB::AddComponent(qeInstComp* component) {
  vecComponent.Add(component);
  vecComponentPlaced.Add(0);
}

void qePcbTransUtilODB::MarkComponentPlaced(int32_t index) {
  if (index >= 0 && index < vecComponentPlaced.GetCount()) vecComponentPlaced.GetAt(index) = 1;
}

}  // namespace qeLibrary
