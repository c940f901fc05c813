/*
 * Finds the counterparts of selected objects in the other open design views and brings the view of
 * a chosen sheet, layer or design forward. A selection first passes the frame's option bits, then
 * goes out as one cross-probe request, and then each other view gets its own list of matches,
 * looked up by component, then net, then pin. The navigation and removal functions first find the
 * view that holds the design by pointer, then change its display state, and only then activate,
 * redraw and refresh panes. The one piece of shared state is an instance index that lives while a
 * single target view is being matched.
 */
#include "view/qeEventManager.h"

#include <memory>

#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "model/qePcbLayer.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// Bits of the frame's cross-probe options. kCrossProbe gates the whole synchronisation, while
// either of the other two only keeps the target views from zooming.
constexpr uint32_t kSyncTabView = 0x01, kCrossProbe = 0x02, kCompareShown = 0x04;

bool IsSchematicInstance(const qeObjCad* object) { return object->GetTypeCode() == QE_TYPE_SCHINST; }

// A one-pin instance without reference designator: a power, ground or port
// symbol, which stands for its net rather than for a part.
bool IsPowerSymbol(const qeSchInst& instance) {
  // Both conditions count: a one-pin part with a designator, say TP1, is still matched as a
  // component.
  return instance.GetPins().GetCount() == 1 && instance.GetRefDes().IsEmpty();
}

}  // namespace

// The option test runs before the null tests, so a null source or frame falls through it and is
// stopped by the next line. A null selection does nothing at all, whereas an empty one goes on and
// clears the other views.
void qeEventManager::SynchronizeSelection(qePCBView* source, const qeContainerLinear<qeObjCad*>* selection,
                                          uint8_t flag) {
  qeViewFrame* frame = source != nullptr ? source->GetFrame() : nullptr;
  // With cross-probing off neither the ECAD tool nor the other view follows.
  if (frame != nullptr && (frame->GetCrossProbeOptions() & kCrossProbe) == 0) return;
  if (source == nullptr || selection == nullptr || frame == nullptr) return;

  const bool schematicSource = source->GetSchematic() != nullptr;
  const int32_t count = selection->GetCount();
  const uint8_t fit = frame->GetCrossProbeFitSelected(), move = frame->GetCrossProbeMoveSelected();
  // An empty selection posts a null object. Several objects selected on a board post no request,
  // but several in a schematic post the first one.
  if (count == 0)
    frame->PostCrossProbeRequest(nullptr, fit, move, flag);
  else if (count == 1 || schematicSource)
    frame->PostCrossProbeRequest(selection->GetHead()->value, fit, move, flag);

  // Stays true until one instance with a designator or with other than one pin turns up. With a
  // ground symbol and R5 selected together it becomes false, so the symbol contributes no net and
  // only R5 is matched. For a board source it has no effect, since only schematic instances read
  // it.
  bool powerSymbols = true;
  if (schematicSource)
    for (auto it = selection->GetIterator(); it.GetNode() != nullptr;) {
      const qeObjCad* object = it.GetNext();
      if (object == nullptr || !IsSchematicInstance(object)) continue;
      if (!IsPowerSymbol(*static_cast<const qeSchInst*>(object))) {
        powerSymbols = false;
        break;
      }
    }

  const uint32_t options = frame->GetCrossProbeOptions();
  // Options 0x02 allow the zoom, as 0x02 & 0x05 is 0; options 0x03 leave 0x01 and suppress it.
  const bool zoom = frame->GetReportFitSelected() != 0 && (options & (kSyncTabView | kCompareShown)) == 0;
  qeContainerLinear<qePCBView*> views;
  frame->GetOpenDesignViews(views);
  for (auto it = views.GetIterator(); it.GetNode() != nullptr;) {
    qePCBView* target = it.GetNext();
    if (target == nullptr || target == source) continue;
    // Made anew for each target: a net already handled for one view must still be looked up in the
    // next.
    qeContainerMap<qeString, bool> handledNets;
    qeContainerLinear<qeObjCad*> matches;
    // A board target builds no index, because its components are looked up through the board.
    if (const qeSchematic* schematic = target->GetSchematic())
      XBuildInstanceIndex(*schematic, target->GetDisplay().GetActiveSheet());
    for (auto s = selection->GetIterator(); s.GetNode() != nullptr;) {
      qeObjCad* object = s.GetNext();
      if (object == nullptr) continue;
      if (qeObjCad* match = FindMatchingObject(target, source, object, powerSymbols, &handledNets))
        matches.AddTail(match);
    }
    // The index holds plain pointers into one schematic, so it is dropped before the target acts
    // on the matches and before the next view is handled.
    m_instanceIndex.reset();
    // Also when nothing matched: a deselection in one view clears the other.
    target->SelectObjects(&matches, zoom, false);
  }
}

// Walks the sheets twice, and try_emplace keeps the entry already there, so meeting the shown
// sheet again in the second pass changes nothing. With R1 on sheets 1 and 2 and sheet 2 shown, the
// entry is the one on sheet 2. Keys are the designators as stored, while XFindComponent looks them
// up in upper case.
void qeEventManager::XBuildInstanceIndex(const qeSchematic& schematic, int32_t sheet) {
  m_instanceIndex = std::make_unique<stInstanceIndex>();
  m_instanceIndex->schematic = &schematic;
  m_instanceIndex->sheet = sheet;
  auto& byName = m_instanceIndex->byName;
  // The first instance of a name wins: the shown sheet's, then the other
  // sheets' in order, as qeSchematic::FindInstance searches.
  auto enter = [&byName](const qeSchSheet& s) {
    const qeContainerVector<qeSchInst*>& instances = s.GetInstances();
    for (int32_t i = 0; i < instances.GetCount(); ++i)
      if (qeSchInst* inst = instances.GetAt(i)) byName.try_emplace(static_cast<const char*>(inst->refDes), inst);
  };
  const qeContainerVector<qeSchSheet*>& sheets = schematic.GetSheets();
  // If no sheet has this number, the pass enters nothing and sheet order alone decides.
  for (int32_t i = 0; i < sheets.GetCount(); ++i)
    if (const qeSchSheet* s = sheets.GetAt(i); s != nullptr && s->GetNumber() == sheet) enter(*s);
  for (int32_t i = 0; i < sheets.GetCount(); ++i)
    if (const qeSchSheet* s = sheets.GetAt(i)) enter(*s);
}

// Compares design pointers, not names, and returns the first listed view that fits. A null design
// or frame gives null, which lets callers use the frame without a test of their own once a view is
// found.
qePCBView* qeEventManager::FindViewOfDesign(const qeObjCad* design, qeViewFrame* frame) {
  if (design == nullptr || frame == nullptr) return nullptr;
  qeContainerLinear<qePCBView*> views;
  frame->GetOpenDesignViews(views);
  for (auto it = views.GetIterator(); it.GetNode() != nullptr;) {
    qePCBView* view = it.GetNext();
    if (view == nullptr || view->m_destroying.load()) continue;
    if (design->GetTypeCode() == QE_TYPE_SCHEMATIC && view->GetSchematic() == design) return view;
    if (design->GetTypeCode() == QE_TYPE_LIBBOARD && view->GetBoardPtr() == design) return view;
  }
  return nullptr;
}

// An empty result sends FindMatchingObject on to nets and pins. An instance without a designator
// takes that path too.
qeString qeEventManager::XComponentName(const qeObjCad* object) {
  switch (object->GetTypeCode()) {
    case QE_TYPE_INSTCOMP:
      return static_cast<const qeInstComp*>(object)->GetRefDes();
    case QE_TYPE_SCHINST:
      return static_cast<const qeSchInst*>(object)->GetRefDes();
    default:
      return qeString("");
  }
}

// Pins yield an empty name even when they are connected, so a selected pin is matched as a pin and
// not as its net.
qeString qeEventManager::XNetName(const qeObjCad* object, bool powerSymbols) {
  switch (object->GetTypeCode()) {
    case QE_TYPE_CADNET:
      return static_cast<const qeCadNet*>(object)->GetNetName();
    case QE_TYPE_INSTVIA:
      return static_cast<const qeInstVia*>(object)->GetNetName();
    case QE_TYPE_NETSEG:
    case QE_TYPE_NETSEGGUIDE:
    case QE_TYPE_NETSEGARC:
      return static_cast<const qeNetSeg*>(object)->GetNetName();
    case QE_TYPE_SCHSAMENET:
      return static_cast<const qeSchSameNet*>(object)->GetName();
    case QE_TYPE_SCHNET:
      return static_cast<const qeSchNet*>(object)->GetName();
    case QE_TYPE_SCHNETSEG:
      return static_cast<const qeSchNetSeg*>(object)->GetName();
    // An instance gives a net name only when the selection's instances are all power symbols.
    case QE_TYPE_SCHINST: {
      qeString name("");
      if (powerSymbols) static_cast<const qeSchInst*>(object)->GetNetNameProperty(name);
      return name;
    }
    default:
      return qeString("");
  }
}

// A component that is on the board but not placed counts as no match.
qeObjCad* qeEventManager::XFindComponent(qePCBView* target, const qeString& name) {
  if (qeLibBoard* board = target->GetBoardPtr()) {
    qeInstComp* component = board->FindComponent(name, true);
    return component != nullptr && component->IsPlaced() ? component : nullptr;
  }
  if (qeSchematic* schematic = target->GetSchematic()) {
    // A copy: the search may move to another sheet, the view stays.
    int32_t sheet = target->GetDisplay().GetActiveSheet();
    // The index serves only the schematic and sheet it was built for. A call to FindMatchingObject
    // outside a synchronisation finds no index and uses the schematic's own search.
    if (m_instanceIndex != nullptr && m_instanceIndex->schematic == schematic && m_instanceIndex->sheet == sheet) {
      // The wanted name is raised to upper case in a copy, so r5 looks up R5.
      qeString upper(name);
      upper.MakeUpper();
      const auto found = m_instanceIndex->byName.find(static_cast<const char*>(upper));
      return found != m_instanceIndex->byName.end() ? found->second : nullptr;
    }
    return schematic->FindInstance(sheet, name, qeString(""));
  }
  return nullptr;
}

// Tries the name first. When that fails and the source is the other kind of design, the net is
// identified by the pins it connects, which matches nets that are named differently in board and
// schematic.
qeObjCad* qeEventManager::XFindNet(qePCBView* target, qePCBView* source, const qeString& name) {
  if (qeLibBoard* board = target->GetBoardPtr()) {
    qeMgrNet* nets = board->GetNetManager();
    if (qeCadNet* net = nets != nullptr ? nets->FindNet(name) : nullptr) return net;
    if (qeSchematic* from = source->GetSchematic()) {
      qeTextMap keys;
      // The keys come from the source design, where the name is known, and are then resolved in
      // the target.
      from->CollectPinKeys(name, &keys);
      return board->FindNetByPinKeys(keys);
    }
    return nullptr;
  }
  if (qeSchematic* schematic = target->GetSchematic()) {
    int32_t sheet = target->GetDisplay().GetActiveSheet();
    if (qeSchSameNet* group = schematic->FindSameNet(sheet, name)) return group;
    if (qeLibBoard* from = source->GetBoardPtr()) {
      qeTextMap keys;
      from->CollectPinKeysOfNet(name, keys);
      return schematic->FindSameNetByPinKeys(keys);
    }
  }
  return nullptr;
}

// Works in two steps: the owner's designator finds the counterpart component, then the pin is
// looked up inside it. A board pin 7 of U3 leads to the instance U3 and there to the pin named 7.
qeObjCad* qeEventManager::XFindPin(qePCBView* target, qeObjCad* pin) {
  qeString owner(""), pinName("");
  if (pin->GetTypeCode() == QE_TYPE_INSTPIN) {
    const qeInstComp* component = qeInstVia::GetOwnerComponent(static_cast<const qeCadPcb*>(pin));
    if (component == nullptr) return nullptr;
    owner = component->GetRefDes();
    pinName = static_cast<const qeInstPin*>(pin)->GetPinNumber();
  } else if (pin->GetTypeCode() == QE_TYPE_SCHPIN) {
    const qeObject* parent = pin->GetOwner();
    // The owner's type must be confirmed before the cast below.
    if (parent == nullptr || parent->GetTypeCode() != QE_TYPE_SCHINST) return nullptr;
    owner = static_cast<const qeSchInst*>(parent)->GetRefDes();
    pinName = static_cast<const qeSchPin*>(pin)->GetName();
  } else {
    return nullptr;
  }
  qeObjCad* found = XFindComponent(target, owner);
  if (found == nullptr) return nullptr;
  // XFindComponent returns either a schematic instance or a board component, so the type code
  // alone settles which cast is valid.
  if (found->GetTypeCode() == QE_TYPE_SCHINST) return static_cast<qeSchInst*>(found)->FindPin(pinName);
  return static_cast<qeInstComp*>(found)->FindPin(pinName);
}

// Order matters: a designator decides at once, even when the lookup then fails, and a net name
// likewise ends the search before pins are tried. A null handledNets skips the net step
// altogether.
qeObjCad* qeEventManager::FindMatchingObject(qePCBView* target, qePCBView* source, qeObjCad* object, bool powerSymbols,
                                             qeContainerMap<qeString, bool>* handledNets) {
  if (target == nullptr || source == nullptr || object == nullptr) return nullptr;
  const qeString component = XComponentName(object);
  if (!component.IsEmpty()) return XFindComponent(target, component);
  if (handledNets != nullptr) {
    const qeString net = XNetName(object, powerSymbols);
    if (!net.IsEmpty()) {
      // Each net once per target view, however many of its pieces are selected.
      if (handledNets->Contains(net)) return nullptr;
      // Marked before the search, so a net without a counterpart is not searched again. Of three
      // selected segments of one net, the first returns the match and the other two return null.
      handledNets->SetAt(net, true);
      return XFindNet(target, source, net);
    }
  }
  return XFindPin(target, object);
}

// Only the net case depends on the view; the other kinds are measured from the object alone.
bool qeEventManager::GetObjectRect(qeRect& rect, qeObjCad* object, qePCBView* view) {
  if (object == nullptr) return false;
  switch (object->GetTypeCode()) {
    case QE_TYPE_SCHINST:
      rect = static_cast<const qeSchInst*>(object)->GetBodyRect();
      return true;
    case QE_TYPE_SCHPIN:
    case QE_TYPE_SCHLABEL:
    case QE_TYPE_INSTPIN:
      rect = object->GetBoundBox();
      return true;
    case QE_TYPE_SCHSAMENET:
      rect = static_cast<const qeSchSameNet*>(object)->GetRect();
      return true;
    case QE_TYPE_SCHNET:
      rect = static_cast<const qeSchNet*>(object)->GetRect();
      return true;
    case QE_TYPE_INSTCOMP: {
      const auto* component = static_cast<const qeInstComp*>(object);
      const qePolygon* outline = component->GetPlaceOutline();
      qeTransform placement;
      // Without an outline or a placement transform the bounding box stands in.
      if (outline == nullptr || !component->BuildPlacementTransform(placement)) {
        rect = object->GetBoundBox();
        return true;
      }
      // The outline's bounds are turned with the component and then boxed again: 10 by 4 rotated
      // by 90 degrees becomes 4 by 10. The returned polygon is owned here and freed on leaving the
      // block.
      std::unique_ptr<qePolygon> placed(placement.TransformRectToPolygon(outline->GetBounds()));
      rect = placed != nullptr ? placed->GetBounds() : outline->GetBounds();
      return true;
    }
    case QE_TYPE_CADNET:
      if (view == nullptr || view->GetBoardPtr() == nullptr) return false;
      return view->GetBoardPtr()->GetSelectionManager().GetNetExtent(rect, static_cast<const qeCadNet*>(object));
    default:
      return false;
  }
}

void qeEventManager::ShowSheet(qeSchSheet* sheet, qeViewFrame* frame) {
  if (sheet == nullptr || sheet->GetOwner() == nullptr || sheet->GetOwner()->GetTypeCode() != QE_TYPE_SCHEMATIC) return;
  qePCBView* view = FindViewOfDesign(static_cast<qeSchematic*>(sheet->GetOwner()), frame);
  if (view == nullptr) return;
  // The sheet is switched before the zoom, so that ZoomAll works with the new sheet active.
  view->GetDisplay().SetActiveSheet(sheet->GetNumber());
  frame->ActivateView(*view);
  view->ZoomAll(false);
  frame->RefreshAllPanes(true, true);
  view->Redraw();
}

void qeEventManager::XShowLayerView(qePCBView& view, qeViewFrame& frame, bool keepFind) {
  // Read once before anything is activated, since it selects between holding back the browser and
  // activating the view.
  const bool active = frame.IsActiveDesignView(view);
  // The active view's panes are refreshed below; the pages need not
  // rebuild their grids on the way.
  if (active)
    frame.SetBrowserRefresh(false);
  else
    frame.ActivateView(view);
  view.Redraw();
  frame.RefreshAllPanes(keepFind, true);
  // Runs on both paths, so the browser is never left switched off by this function.
  frame.SetBrowserRefresh(true);
}

void qeEventManager::ShowLayer(qePcbLayer* layer, qeViewFrame* frame) {
  if (layer == nullptr || frame == nullptr) return;
  qePCBView* view = nullptr;
  qeContainerLinear<qePCBView*> views;
  frame->GetOpenDesignViews(views);
  for (auto it = views.GetIterator(); it.GetNode() != nullptr && view == nullptr;) {
    qePCBView* candidate = it.GetNext();
    qeLibBoard* board = candidate != nullptr ? candidate->GetBoardPtr() : nullptr;
    // Layer numbers can repeat between boards, so the layer found under the number must also be
    // this very object.
    if (board != nullptr && !candidate->m_destroying.load() && board->FindLayer(layer->GetLayer()) == layer)
      view = candidate;
  }
  if (view == nullptr) return;
  qeDisplayDB& display = view->GetDisplay();
  // Any of the top four bits marks a display layer: 0x60002000 leaves 0x60000000 and counts as
  // one, while 3 leaves 0 and counts as a conductor layer. The switch is then set only if it
  // differs.
  const bool displayLayer = (static_cast<uint32_t>(layer->GetLayer()) & 0xF0000000u) != 0;
  if (displayLayer && display.IsActiveLayerOnly())
    display.SetActiveLayerOnly(0);
  else if (!displayLayer && !display.IsActiveLayerOnly())
    display.SetActiveLayerOnly(1);
  XShowLayerView(*view, *frame, true);
}

void qeEventManager::ShowSchematic(qeSchematic* schematic, qeViewFrame* frame) {
  qePCBView* view = FindViewOfDesign(schematic, frame);
  if (view == nullptr) return;
  frame->ActivateView(*view);
  view->Redraw();
  frame->RefreshAllPanes(false, true);
  frame->RefreshBrowserPages();
}

void qeEventManager::ShowBoard(qeLibBoard* board, qeViewFrame* frame) {
  qePCBView* view = FindViewOfDesign(board, frame);
  if (view == nullptr) return;
  // Set before the shared step, which redraws the view.
  view->GetDisplay().SetActiveLayerOnly(0);
  XShowLayerView(*view, *frame, false);
}

void qeEventManager::RemoveSheet(qeSchSheet* sheet, qeViewFrame* frame) {
  if (sheet == nullptr || sheet->GetOwner() == nullptr || sheet->GetOwner()->GetTypeCode() != QE_TYPE_SCHEMATIC) return;
  auto* schematic = static_cast<qeSchematic*>(sheet->GetOwner());
  // The schematic was fetched beforehand, and the sheet pointer is not used after this call. The
  // removal takes place even when no view shows the schematic.
  schematic->RemoveSheet(sheet);
  qePCBView* view = FindViewOfDesign(schematic, frame);
  if (view == nullptr) return;
  qeDisplayDB& display = view->GetDisplay();
  // Derived from the view's own count. With three sheets and the third shown, the count becomes 2
  // and the view moves to sheet 2; with the first shown it stays there.
  const int32_t count = display.GetSheetCount() - 1;
  display.SetSheetCount(count);
  // Sheet numbers count from 1: a view past the end shows the new last one.
  if (count < display.GetActiveSheet()) display.SetActiveSheet(count);
  view->ZoomAll(false);
  view->UpdateTitle();
  view->Redraw();
  frame->ActivateView(*view);
  frame->SetBrowserActiveSheetOnly(true);
  // The browser removes the tree item itself.
  frame->RefreshAllPanes(true, false);
}

// Searches by layer identity, as ShowLayer does, and acts only on a board with the Gerber flag.
void qeEventManager::RemoveLayer(qePcbLayer* layer, bool last, qeViewFrame* frame) {
  if (layer == nullptr || frame == nullptr) return;
  qeContainerLinear<qePCBView*> views;
  frame->GetOpenDesignViews(views);
  qePCBView* view = nullptr;
  for (auto it = views.GetIterator(); it.GetNode() != nullptr && view == nullptr;) {
    qePCBView* candidate = it.GetNext();
    qeLibBoard* board = candidate != nullptr ? candidate->GetBoardPtr() : nullptr;
    if (board != nullptr && board->FindLayer(layer->GetLayer()) == layer) view = candidate;
  }
  if (view == nullptr || (view->GetBoardPtr()->GetFlags() & QE_BOARD_FLAG_GERBER) == 0) return;
  view->RemoveBoardLayer(layer);
  // Earlier removals of a batch stop here, so title, redraw and pane refresh happen once. The
  // caller has to pass true with the final layer.
  if (!last) return;
  view->UpdateTitle();
  view->Redraw();
  frame->ActivateView(*view);
  frame->RefreshAllPanes(true, true);
}

}  // namespace qeLibrary
