// The board services over the object model's board: the managers its
// creator attached, its design kind and unit, its children, and the board's
// own post-read steps. Readers use these unless they are given others.
#pragma once

#include "formats/framework/qeBoardServices.h"

namespace qeLibrary {

class qeLibBoardServices : public qeBoardServices {
 public:
  stBoardManagers GetManagers(qeLibBoard* board) override;
  void SetDesignKind(qeLibBoard* board, int32_t kind) override;
  void SetUnit(qeLibBoard* board, int32_t unit) override;
  // The board owns the object from then on, even when it refuses to
  // register its type (the answer is then false).
  bool AddChild(qeLibBoard* board, qeCadPcb* object) override;

  void NormalizeAngles(qeLibBoard* board, qeMgrPcbLib* library) override;
  void UpdatePowerNetNames(qeLibBoard* board) override;
  void GenerateNetTrace(qeLibBoard* board) override;
  void GenerateGuide(qeLibBoard* board) override;
  void MakeGuides(qeLibBoard* board) override;
  void UpdateNetConnections(qeLibBoard* board) override;
  void LinkCadNet(qeLibBoard* board) override;
  void UpdateQuadTree(qeLibBoard* board) override;
  void AddUsingAttributes(qeLibBoard* board) override;
  bool OverlapsSteps() const override { return true; }
};

}  // namespace qeLibrary
