/*
 * Supplies board services that do nothing and keeps the one pointer through which the default
 * services are handed out. A derived class overrides just the steps it cares about. The pointer
 * starts at a qeLibBoardServices object and returns to it when null is set.
 */
#include "formats/framework/qeBoardServices.h"

#include "formats/framework/qeLibBoardServices.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

stBoardManagers qeBoardServices::GetManagers(qeLibBoard*) { return {}; }
void qeBoardServices::SetDesignKind(qeLibBoard*, int32_t) {}
void qeBoardServices::SetUnit(qeLibBoard*, int32_t) {}
bool qeBoardServices::AddChild(qeLibBoard*, qeCadPcb* object) {
  // Ownership passes even though the answer is false: the caller must not use or delete the object
  // afterwards.
  delete object;
  return false;
}
void qeBoardServices::NormalizeAngles(qeLibBoard*, qeMgrPcbLib*) {}
void qeBoardServices::UpdatePowerNetNames(qeLibBoard*) {}
void qeBoardServices::GenerateNetTrace(qeLibBoard*) {}
void qeBoardServices::GenerateGuide(qeLibBoard*) {}
void qeBoardServices::MakeGuides(qeLibBoard* board) { GenerateGuide(board); }
void qeBoardServices::UpdateNetConnections(qeLibBoard*) {}
void qeBoardServices::LinkCadNet(qeLibBoard*) {}
void qeBoardServices::UpdateQuadTree(qeLibBoard*) {}
void qeBoardServices::AddUsingAttributes(qeLibBoard*) {}
bool qeBoardServices::OverlapsSteps() const { return false; }

namespace {
qeLibBoardServices g_boardServices;
qeBoardServices* g_services = &g_boardServices;
}  // namespace

void qeSetDefaultBoardServices(qeBoardServices* services) {
  // Only the pointer is kept, so the services given must outlive their use.
  g_services = services != nullptr ? services : &g_boardServices;
}

qeBoardServices* qeGetDefaultBoardServices() { return g_services; }

}  // namespace qeLibrary
