#include "formats/pads/qePadsObjects.h"

namespace qeLibrary {

qePadsPiece::~qePadsPiece() { qePadsDeleteAll(vecCorner); }

qePadsStack::~qePadsStack() { qePadsDeleteAll(vecPad); }

qePadsVia::~qePadsVia() { qePadsDeleteAll(vecPad); }

qePadsDecal::~qePadsDecal() {
  qePadsDeleteAll(vecPiece);
  for (auto it = mapTerminal.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  mapTerminal.RemoveAll();
  qePadsDeleteAll(vecStack);
  qePadsDeleteAll(vecText);
  qePadsDeleteAll(vecLabel);
}

qeString qePadsDecal::NextStackName() {
  nNameCount += 1;
  qeString name;
  name.Format("%s_%d", static_cast<const char*>(strName), nNameCount);
  return name;
}

qePadsGate::~qePadsGate() { qePadsDeleteAll(vecPin); }

qePadsPartType::~qePadsPartType() {
  qePadsDeleteAll(vecGate);
  qePadsDeleteAll(vecSigPin);
}

qePadsPart::~qePadsPart() { qePadsDeleteAll(vecLabel); }

qePadsPinPair::~qePadsPinPair() { qePadsDeleteAll(vecSegment); }

qePadsSignal::~qePadsSignal() { qePadsDeleteAll(vecPinPair); }

qePadsLines::~qePadsLines() {
  qePadsDeleteAll(vecPiece);
  qePadsDeleteAll(vecText);
}

qePadsPour::~qePadsPour() { qePadsDeleteAll(vecPiece); }

}  // namespace qeLibrary
