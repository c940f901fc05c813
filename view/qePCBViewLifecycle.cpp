// The view's window going away, and the removal of a board layer under it.
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "view/qeDimensionProc.h"
#include "view/qeMoveProc.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// The frame's move and dimension tools hold pointers to objects of the
// design (the moving list, the snap candidate, the view itself): they let
// go before those objects are deleted.
void ReleaseToolObjects(qeViewFrame* frame, const qePCBView& view, bool viewGoes) {
  if (frame == nullptr) return;
  if (qeMoveProc* move = frame->GetMoveProc(); move != nullptr) move->ForgetBoard(view.GetBoardPtr());
  if (qeDimensionProc* dimension = frame->GetDimensionProc(); dimension != nullptr) {
    dimension->ForgetBoard(view.GetBoardPtr());
    if (viewGoes) dimension->ForgetView(&view);
  }
}

}  // namespace

bool qePCBView::ShowsObject(const qeObjCad* object) const {
  for (const qeObject* o = object; o != nullptr; o = o->GetOwner())
    if ((m_board != nullptr && o == m_board) || (m_schematic != nullptr && o == m_schematic)) return true;
  return false;
}

void qePCBView::OnDestroy() {
  if (m_frame != nullptr) {
    m_frame->SetToolMode(9);
    // A posted cross-probe request carries a raw object of this design; the
    // design goes with the view, so no request may reach it afterwards.
    m_frame->DropCrossProbeRequests(*this);
  }
  m_destroying = true;
  // A paint joins its threads before it returns, so nothing is left to
  // stop; a view destroyed inside a paint still waits for it.
  for (plat::Thread& t : m_renderThreads) t.Join(-1);
  if (m_frame != nullptr) m_frame->ClearTypedKeyIn();
  RepaintOtherView();
  if (m_frame != nullptr) {
    m_frame->StopDesignSearches(*this);
    m_frame->OnDocumentClosing(*this);
    m_frame->CloseViewDialogs(*this);
    m_frame->DetachViewPanes(*this);
  }
  ReleaseToolObjects(m_frame, *this, true);
  DeleteDesign();
  if (m_frame != nullptr) {
    m_frame->UpdateWindowTitle();
    m_frame->SetToolMode(0);
  }
}

void qePCBView::RemoveBoardLayer(qePcbLayer* layer) {
  if (m_board == nullptr || layer == nullptr) return;
  // A search reading the board ends first.
  if (m_frame != nullptr) m_frame->StopDesignSearches(*this);
  // The draw lists and outline shapes point at board objects: they go
  // before the objects do.
  for (qeRenderer& state : m_renderStates) state.Clear();
  for (qeRenderer& state : m_markedStates) state.Clear();
  m_compareState.Clear();
  m_outlineShapes.RemoveAll();
  ReleaseToolObjects(m_frame, *this, false);
  // Hidden first, so the display's list of visible objects lets go of the
  // layer's objects; once the board renumbered its layers, the display
  // drops the layer's entries and renumbers the rest the same way.
  const uint32_t id = static_cast<uint32_t>(layer->GetLayer());
  m_displayDB.SetLayerVisible(id, false);
  m_board->RemoveLayer(layer);
  m_displayDB.OnLayerRemoved(id);
  m_stackup->SetDesign(m_board, &m_displayDB);
  XCollectOutlineShapes();
  m_relayer = true;
}

}  // namespace qeLibrary
