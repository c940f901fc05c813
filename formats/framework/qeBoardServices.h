// What a board reader asks of the board it fills, beyond the records it
// reads: the managers the caller attached, the design kind and unit, and the
// seven post-read steps that turn a freshly filled board into a linked one.
//
// Readers reach the board through this seam so that tests can watch what a
// reader asks of it. The members here do nothing (a base for stand-ins); the
// default services are those of qeLibBoardServices, over the real board.
#pragma once

#include <cstdint>

namespace qeLibrary {

class qeCadPcb;
class qeLibBoard;
class qeMgrPcbLib;
class qeMgrPart;
class qeMgrLayer;
class qeMgrNet;

struct stBoardManagers {
  qeMgrPcbLib* pMgrPcbLib = nullptr;
  qeMgrPart* pMgrPart = nullptr;
  qeMgrLayer* pMgrLayer = nullptr;
  qeMgrNet* pMgrNet = nullptr;
};

class qeBoardServices {
 public:
  virtual ~qeBoardServices() = default;

  // The managers the board's creator attached to it.
  virtual stBoardManagers GetManagers(qeLibBoard* board);
  virtual void SetDesignKind(qeLibBoard* board, int32_t kind);
  virtual void SetUnit(qeLibBoard* board, int32_t unit);
  // Hands a new object to the board, which owns it from then on. Without a
  // board the object is deleted and the answer is false.
  virtual bool AddChild(qeLibBoard* board, qeCadPcb* object);

  // Post-read steps, in pipeline order.
  // Brings child rotations into 0..360 (board, then library when given).
  virtual void NormalizeAngles(qeLibBoard* board, qeMgrPcbLib* library);
  // Runs only when the board has a net manager of its own.
  virtual void UpdatePowerNetNames(qeLibBoard* board);
  virtual void GenerateNetTrace(qeLibBoard* board);
  virtual void GenerateGuide(qeLibBoard* board);
  // The guide step in two halves, for a caller that overlaps other work
  // with the second: the guides made, then the connection points rebuilt.
  // Here the first is the whole step and the second nothing. Services that
  // overlap steps are asked these two instead of GenerateGuide: a change to
  // the guide step goes into both.
  virtual void MakeGuides(qeLibBoard* board);
  virtual void UpdateNetConnections(qeLibBoard* board);
  virtual void LinkCadNet(qeLibBoard* board);
  virtual void UpdateQuadTree(qeLibBoard* board);
  virtual void AddUsingAttributes(qeLibBoard* board);
  // Whether steps that read nothing the others write may run side by side
  // (on the real board); a stand-in that watches the calls sees them one at
  // a time, in order.
  virtual bool OverlapsSteps() const;
};

// The services readers use unless one is given to them; never null. Passing
// null restores the board's own services. Set once at start-up, if at all.
void qeSetDefaultBoardServices(qeBoardServices* services);
qeBoardServices* qeGetDefaultBoardServices();

}  // namespace qeLibrary
