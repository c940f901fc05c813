#include "formats/framework/qeLibBoardServices.h"

#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"

namespace qeLibrary {

namespace {

// The net rules' view of a board: its placed components in child order.
class BoardPins : public qeBoardPinView {
 public:
  explicit BoardPins(const qeLibBoard& board) {
    qeContainerLinear<qeInstComp*> comps;
    board.GetComponents(&comps);
    m_comps.SetCapacity(comps.GetCount());
    for (auto it = comps.GetIterator(); it.GetNode() != nullptr;) m_comps.Add(it.GetNext());
  }
  int32_t GetComponentCount() const override { return m_comps.GetCount(); }
  int32_t GetPinCount(int32_t component) const override {
    return m_comps.GetAt(component)->GetPins().GetCount();
  }
  bool HasPin(int32_t component, int32_t pin) const override {
    return m_comps.GetAt(component)->GetPins().GetAt(pin) != nullptr;
  }
  const qeString& GetPinNetName(int32_t component, int32_t pin) const override {
    return m_comps.GetAt(component)->GetPins().GetAt(pin)->GetNetName();
  }

 private:
  qeContainerVector<qeInstComp*> m_comps;
};

}  // namespace

stBoardManagers qeLibBoardServices::GetManagers(qeLibBoard* board) {
  stBoardManagers m;
  if (board == nullptr) return m;
  m.pMgrPcbLib = board->GetLibraryManager();
  m.pMgrPart = board->GetPartManager();
  m.pMgrLayer = board->GetLayerManager();
  m.pMgrNet = board->GetNetManager();
  return m;
}

void qeLibBoardServices::SetDesignKind(qeLibBoard* board, int32_t kind) {
  if (board != nullptr) board->SetDesignKind(kind);
}

void qeLibBoardServices::SetUnit(qeLibBoard* board, int32_t unit) {
  if (board != nullptr) board->SetUnit(unit);
}

bool qeLibBoardServices::AddChild(qeLibBoard* board, qeCadPcb* object) {
  if (board == nullptr) return qeBoardServices::AddChild(board, object);
  return board->AddChild(object);
}

void qeLibBoardServices::NormalizeAngles(qeLibBoard* board, qeMgrPcbLib* library) {
  if (board != nullptr) board->NormalizeAngles();
  if (library != nullptr) library->NormalizeAngles();
}

void qeLibBoardServices::UpdatePowerNetNames(qeLibBoard* board) {
  // Only the board's own net manager counts, not one a reader was handed.
  if (board == nullptr || board->GetNetManager() == nullptr) return;
  const BoardPins pins(*board);
  board->GetNetManager()->UpdatePowerNetNames(&pins);
}

void qeLibBoardServices::GenerateNetTrace(qeLibBoard* board) {
  if (board != nullptr) board->XGenerateNetTrace();
}

void qeLibBoardServices::GenerateGuide(qeLibBoard* board) {
  if (board != nullptr) board->XGenerateGuide();
}

void qeLibBoardServices::LinkCadNet(qeLibBoard* board) {
  if (board != nullptr) board->XLinkCadNet();
}

void qeLibBoardServices::UpdateQuadTree(qeLibBoard* board) {
  if (board != nullptr) board->XUpdateQuadTree();
}

void qeLibBoardServices::AddUsingAttributes(qeLibBoard* board) {
  if (board != nullptr) board->AddUsingAttributes();
}

}  // namespace qeLibrary
