#include "formats/framework/qeLibBoardServices.h"

#include <vector>

#include "model/qeChildWalk.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"

namespace qeLibrary {

namespace {

// The net rules' view of a board: its components in child order, their
// pins' names listed once, so the rules' passes over every pin find each
// name's place without going through the component and its pin list.
class BoardPins : public qeBoardPinView {
 public:
  explicit BoardPins(const qeLibBoard& board) {
    // Only each child's type and a component's pin list are read here (a
    // pin's name is taken by address): the first line of the child some
    // places ahead and the pin list of the component nearer are asked for,
    // not whole objects and their pins as the link steps' walk does.
    const auto& children = board.GetChildren();
    const int32_t count = children.GetCount();
    for (int32_t i = 0; i < count; ++i) {
      if (i + 16 < count) __builtin_prefetch(children.GetAt(i + 16));
      if (i + 8 < count) {
        if (const qeInstComp* ahead = qeAskAhead::AsComponent(children.GetAt(i + 8));
            ahead != nullptr && ahead->GetPins().GetCount() > 0)
          __builtin_prefetch(&ahead->GetPins().GetAt(0));
      }
      const qeCadPcb* child = children.GetAt(i);
      if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
      const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
      m_first.push_back(static_cast<int32_t>(m_names.size()));
      for (int32_t p = 0; p < pins.GetCount(); ++p)
        m_names.push_back(pins.GetAt(p) != nullptr ? &pins.GetAt(p)->GetNetName() : nullptr);
    }
    m_first.push_back(static_cast<int32_t>(m_names.size()));
  }
  int32_t GetComponentCount() const override { return static_cast<int32_t>(m_first.size()) - 1; }
  int32_t GetPinCount(int32_t component) const override { return m_first[component + 1] - m_first[component]; }
  bool HasPin(int32_t component, int32_t pin) const override { return m_names[m_first[component] + pin] != nullptr; }
  const qeString& GetPinNetName(int32_t component, int32_t pin) const override {
    return *m_names[m_first[component] + pin];
  }
  // The names of the components 8 on (where each name's text lies), then
  // the texts of those 4 on.
  void AskAhead(int32_t component) const override {
    const int32_t count = GetComponentCount();
    if (component + 8 < count)
      for (int32_t k = m_first[component + 8]; k < m_first[component + 9]; ++k)
        if (m_names[k] != nullptr) __builtin_prefetch(m_names[k]);
    if (component + 4 < count)
      for (int32_t k = m_first[component + 4]; k < m_first[component + 5]; ++k)
        if (m_names[k] != nullptr && m_names[k]->HasBuffer())
          __builtin_prefetch(static_cast<const char*>(*m_names[k]));
  }

 private:
  std::vector<int32_t> m_first;          // per component, then the end
  std::vector<const qeString*> m_names;  // per pin slot; null for an empty one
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

void qeLibBoardServices::MakeGuides(qeLibBoard* board) {
  if (board != nullptr) board->XMakeGuides();
}

void qeLibBoardServices::UpdateNetConnections(qeLibBoard* board) {
  if (board != nullptr) board->UpdateNetConnections();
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
