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
  for (int32_t i = 0; i < vecComponent.GetCount(); ++i) delete vecComponent.GetAt(i);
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

}  // namespace qeLibrary
