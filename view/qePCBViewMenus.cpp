// The view's context menus: the board menu, extended with entries that
// depend on what is selected, and the schematic menu. A chosen command runs
// the main frame's handler of the same command, so the menu does what the
// ribbon does.
#include "model/qeCadPart.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "model/qeSchematic.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/menu.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

using plat::ui::Menu;
using plat::ui::MenuItem;

// Commands of the menus.
enum : int32_t {
  // Several ids carry different captions in the two menus, so a caption says nothing certain about
  // the command behind it. The id alone decides which branch of the Dispatch functions runs.
  kCmdCancel = 32876,
  kCmdFilter = 1146,
  kCmdFilterAnything = 1767,
  kCmdFilterParts = 1775,
  kCmdFilterPartsNets = 1774,
  kCmdFilterNets = 1776,
  kCmdFilterNetsPlanes = 1777,
  kCmdFilterDraw = 1771,
  kCmdFind = 1031,
  kCmdActiveLayerOnly = 1467,
  kCmdZoomIn = 1173,
  kCmdZoomOut = 1174,
  kCmdFitSelected = 1177,
  kCmdFitBoard = 1178,
  kCmdHighlightSelected = 1244,
  kCmdUnhighlightSelected = 1245,
  kCmdUnhighlightAll = 1246,
  kCmdGuides = 1120,
  kCmdGrayscale = 1206,
  // Same caption as kCmdActiveLayerOnly, but for the entry in the Layer popup. Both ids share one
  // case in DispatchBoardCommand, and BuildBoardMenu gives both the same check mark, so the two
  // entries have to be changed together.
  kCmdLayerActiveOnly = 33003,
  kCmdTopLayer = 1472,
  kCmdPrevLayer = 1180,
  kCmdNextLayer = 1181,
  kCmdBottomLayer = 1473,
  kCmdGoTo = 1497,
  kCmdMeasure = 1128,
  kCmdDimension = 1264,
  kCmdNetLength = 1137,
  kCmdProperties = 1238,
  kCmdConnectedNets = 33067,
  kCmdMove = 1155,
  kCmdRotate = 1156,
  kCmdFlip = 1258,
  kCmdMoveOrigin = 1651,
  // Ids from here on are not simply forwarded to the frame. Highlight, Unhighlight and Unhighlight
  // All are translated to the frame's ids, while Select Net and Set As Default are carried out by
  // the view. kCmdHighlightGray is the exception and reaches the frame unchanged.
  kCmdSelectNet = 100001,
  kCmdHighlightGray = 100003,
  kCmdHighlight = 100004,
  kCmdUnhighlight = 100005,
  kCmdUnhighlightAllNew = 100006,
  kCmdSetAsDefault = 100007,
};

// Values that GetToolMode is compared with. They decide which edit entries are offered and which
// of the Report entries is checked.
constexpr int kToolSelect = 0, kToolMeasure = 2, kToolMove = 5, kToolDimension = 16;
constexpr uint32_t kGuideLayer = 0x60001000;
// Option numbers for m_displayDB.GetOption. An option counts as on only when its value equals 1.
constexpr uint32_t kOptActiveLayerOnly = 1, kOptGrayscale = 12;

// Shared by both menus. The order of the six modes matches the numbers 0 to 5 that
// DispatchBoardCommand hands to SetSelectionFilterMode, so Anything is 0 and Draw is 5.
Menu FilterMenu() {
  Menu m;
  m.Append(kCmdFilter, "Filter...").AppendSeparator();
  m.Append(kCmdFilterAnything, "Anything").Append(kCmdFilterParts, "Parts");
  m.Append(kCmdFilterPartsNets, "Parts / Nets").Append(kCmdFilterNets, "Nets");
  m.Append(kCmdFilterNetsPlanes, "Nets / Planes").Append(kCmdFilterDraw, "Draw");
  return m;
}

// Menu resource 279, popup "PCBVIEW_NORMAL_STATE".
Menu BoardMenuResource() {
  Menu view;
  view.Append(kCmdActiveLayerOnly, "Active Layer Only").AppendSeparator();
  view.Append(kCmdZoomIn, "Zoom In\t+").Append(kCmdZoomOut, "Zoom Out\t-");
  view.Append(kCmdFitSelected, "Fit Seleted").Append(kCmdFitBoard, "Fit Board").AppendSeparator();
  view.Append(kCmdHighlightSelected, "Selected Highlight").Append(kCmdUnhighlightSelected, "Selected Unhighilght");
  view.Append(kCmdUnhighlightAll, "Unhighlight All\tShift+F5").AppendSeparator();
  view.Append(kCmdGuides, "Guides").Append(kCmdGrayscale, "Grayscale");
  Menu layer;
  layer.Append(kCmdLayerActiveOnly, "Active Layer Only").AppendSeparator();
  layer.Append(kCmdTopLayer, "Top Layer\tShift+Home").Append(kCmdPrevLayer, "Prev Layer\tShift+Page Up");
  layer.Append(kCmdNextLayer, "Next Layer\tShift+Page Down").Append(kCmdBottomLayer, "Bottom Layer\tShift+End");
  layer.AppendSeparator().Append(kCmdGoTo, "Go to...");
  Menu report;
  report.Append(kCmdMeasure, "Measure\tQ").Append(kCmdDimension, "Dimension").Append(kCmdNetLength, "Net Length");
  Menu m;
  m.Append(kCmdCancel, "Cancel\tESC").AppendSeparator();
  m.AppendPopup("Filter", FilterMenu());
  m.Append(kCmdFind, "Find...\tCtrl+F").AppendSeparator();
  m.AppendPopup("View", view).AppendPopup("Layer", layer).AppendPopup("Report", report).AppendSeparator();
  // Has to stay the last entry, because BuildBoardMenu places its selection entries directly in
  // front of whatever comes last. An entry appended after this one would end up below the inserted
  // block, with Properties above it.
  m.Append(kCmdProperties, "Properties...\tCtrl+Q");
  return m;
}

// Menu resource 397, popup "SCHVIEW_NORMAL_STATE".
Menu SchematicMenuResource() {
  Menu view;
  view.Append(kCmdZoomIn, "Zoom In\t+").Append(kCmdZoomOut, "Zoom Out\t-");
  // The schematic menu reuses the board's ids under sheet captions: Fit Sheet is kCmdFitBoard
  // here, and Prev Sheet and Next Sheet further down are the layer commands. That is why
  // DispatchSchematicCommand can hand them on to the board dispatcher.
  view.Append(kCmdFitSelected, "Fit Seleted").Append(kCmdFitBoard, "Fit Sheet").AppendSeparator();
  view.Append(kCmdHighlightSelected, "Selected Highlight\tF5");
  view.Append(kCmdUnhighlightSelected, "Selected Unhighilght");
  view.Append(kCmdUnhighlightAll, "Unhighlight All\tShift+F5");
  Menu m;
  m.Append(kCmdCancel, "Cancel\tESC").AppendSeparator();
  m.AppendPopup("Filter", FilterMenu());
  m.Append(kCmdFind, "Find...\tCtrl+F").Append(kCmdConnectedNets, "List Connected Nets...").AppendSeparator();
  m.AppendPopup("View", view);
  m.Append(kCmdPrevLayer, "Prev Sheet\tShift+Page Up").Append(kCmdNextLayer, "Next Sheet\tShift+Page Down");
  m.Append(kCmdGoTo, "Go to...").AppendSeparator();
  m.Append(kCmdProperties, "Properties...\tCtrl+Q");
  return m;
}

// An id that is not in the menu is ignored. BuildBoardMenu depends on this, since it sets the
// state of Unhighlight even when the selection kept that entry out.
void SetEnabled(Menu& menu, int32_t id, bool on) {
  if (MenuItem* item = menu.Find(id)) item->enabled = on;
}
void SetChecked(Menu& menu, int32_t id, bool on) {
  if (MenuItem* item = menu.Find(id)) item->checked = on ? 1 : 0;
}

// Leaves the item's other fields at their defaults; BuildBoardMenu sets enabled states later, by
// id.
MenuItem Entry(int32_t id, const char* text) {
  MenuItem item;
  item.id = id;
  item.text = text;
  return item;
}
// A default-constructed item, with no id and no text set, serves as the separator line.
MenuItem Separator() { return MenuItem(); }

// True when each object has one of the given types. An empty list gives false, so no entry is
// offered without a selection, and a null element fails the test too. For example, a net segment
// plus a component tested against segment, pin and via gives false at the component.
bool AllOf(const qeContainerLinear<qeObjCad*>* list, std::initializer_list<uint32_t> types) {
  if (list->GetCount() == 0) return false;
  // GetNext hands back the current element and moves on, so the end test has to look at the node
  // before the call.
  for (auto it = list->GetIterator(); it.GetNode() != nullptr;) {
    const qeObjCad* o = it.GetNext();
    bool ok = false;
    for (uint32_t t : types) ok = ok || (o != nullptr && o->GetTypeCode() == t);
    if (!ok) return false;
  }
  return true;
}

// One flagged object is enough. Unlike in AllOf, null elements are skipped, and an empty list
// gives false by falling through the loop.
bool AnyFlag(const qeContainerLinear<qeObjCad*>* list, uint32_t flag) {
  for (auto it = list->GetIterator(); it.GetNode() != nullptr;) {
    const qeObjCad* o = it.GetNext();
    if (o != nullptr && (o->GetFlags() & flag) != 0) return true;
  }
  return false;
}

}  // namespace

// A board takes precedence when both pointers are set. With neither, no menu appears.
void qePCBView::ShowContextMenu(int32_t screenX, int32_t screenY) {
  if (m_board != nullptr)
    ShowBoardMenu(screenX, screenY);
  else if (m_schematic != nullptr)
    ShowSchematicMenu(screenX, screenY);
}

// Starts from the fixed menu, works out from the selection and the tool which entries apply,
// inserts them as one block and sets enabled and checked states last. Without a board the fixed
// menu is returned untouched, because everything after that reads the board's selection manager.
Menu qePCBView::BuildBoardMenu() {
  Menu menu = BoardMenuResource();
  if (m_board == nullptr) return menu;
  Menu gray;
  gray.Append(kCmdHighlightGray, "Grayscale");
  const int tool = GetToolMode();
  const qeMgrObjCad& manager = m_board->GetSelectionManager();
  const qeContainerLinear<qeObjCad*>* selection = manager.GetList(1);
  bool selectNet = false, highlight = false, move = false, rotate = false, flip = false, origin = false,
       setDefault = false;
  // A single shape is handled apart because only it can be set as default. Several shapes take the
  // branch below and still get Move and Set Move Origin, but not Set As Default.
  if (selection->GetCount() == 1 && selection->GetHead()->value != nullptr &&
      selection->GetHead()->value->GetTypeCode() == QE_TYPE_PCBSHAPE) {
    move = origin = setDefault = true;
  } else if (selection->GetCount() > 0) {
    selectNet = AllOf(selection, {QE_TYPE_NETSEG, QE_TYPE_INSTPIN, QE_TYPE_INSTVIA});
    // These types include all those of selectNet above, so whenever Select Net is offered the
    // highlight group follows it and supplies the closing separator. Narrowing this list would
    // leave Select Net without one.
    highlight = AllOf(selection, {QE_TYPE_CADNET, QE_TYPE_INSTPIN, QE_TYPE_NETSEG, QE_TYPE_INSTVIA});
    move = AllOf(selection, {QE_TYPE_PCBSHAPE, QE_TYPE_PCBLABEL, QE_TYPE_INSTCOMP, QE_TYPE_PCBDIM});
    rotate = AllOf(selection, {QE_TYPE_PCBLABEL, QE_TYPE_INSTCOMP});
    flip = AllOf(selection, {QE_TYPE_INSTCOMP});
    origin = AllOf(selection, {QE_TYPE_INSTCOMP, QE_TYPE_PCBSHAPE, QE_TYPE_PCBLABEL});
  }
  // While the move tool is active, Move, Set Move Origin and Set As Default are withheld. Rotate
  // and Flip remain available.
  if (tool == kToolMove) move = origin = setDefault = false;
  // List 2 is separate from the selection in list 1, so Unhighlight All can be offered even when
  // nothing is selected.
  const bool anythingHighlighted = manager.GetList(2)->GetCount() > 0;
  std::vector<MenuItem> inserted;
  if (selectNet) inserted.push_back(Entry(kCmdSelectNet, "Select Net"));
  if (highlight) {
    inserted.push_back(Entry(kCmdHighlight, "Highlight\tF5"));
    inserted.push_back(Separator());
    inserted.push_back(Entry(kCmdUnhighlight, "Unhighlight"));
    inserted.push_back(Entry(kCmdUnhighlightAllNew, "Unhighlight All\tShift+F5"));
    inserted.push_back(Separator());
    // A popup entry is an item with text and sub-items but no id, so it carries no command of its
    // own.
    MenuItem popup;
    popup.text = "Highlight View";
    popup.sub = gray.Items();
    inserted.push_back(popup);
    inserted.push_back(Separator());
  } else if (anythingHighlighted) {
    inserted.push_back(Entry(kCmdUnhighlightAllNew, "Unhighlight All\tShift+F5"));
    inserted.push_back(Separator());
  }
  // Remembers the size so that a separator is added only if an edit entry follows. With one via
  // and one segment selected, the highlight part yields 8 items, no edit entry applies and the
  // size stays 8. With one component and nothing highlighted it grows from 0 to 4, and the
  // separator makes 5.
  const size_t before = inserted.size();
  if (move) inserted.push_back(Entry(kCmdMove, "Move\tCtrl+E"));
  if (rotate) inserted.push_back(Entry(kCmdRotate, "Rotate 90\tCtrl+R"));
  if (flip) inserted.push_back(Entry(kCmdFlip, "Flip Side\tCtrl+F"));
  if (origin) inserted.push_back(Entry(kCmdMoveOrigin, "Set Move Origin"));
  if (setDefault) inserted.push_back(Entry(kCmdSetAsDefault, "Set As Default"));
  if (inserted.size() > before) inserted.push_back(Separator());
  // Everything goes in before "Properties...", the popup's last entry.
  std::vector<MenuItem>& items = menu.Items();
  items.insert(items.end() - 1, inserted.begin(), inserted.end());

  // Only the select tool ties Cancel to the selection. With another tool active the entry keeps
  // its initial state, as there is then a tool to leave.
  if (tool == kToolSelect) SetEnabled(menu, kCmdCancel, selection->GetCount() > 0);
  SetChecked(menu, kCmdMeasure, tool == kToolMeasure);
  SetChecked(menu, kCmdDimension, tool == kToolDimension);
  SetChecked(menu, kCmdGrayscale, m_displayDB.GetOption(kOptGrayscale) == 1);
  SetChecked(menu, kCmdGuides, m_displayDB.GetLayerVisible(kGuideLayer));
  SetChecked(menu, kCmdActiveLayerOnly, m_displayDB.GetOption(kOptActiveLayerOnly) == 1);
  SetChecked(menu, kCmdLayerActiveOnly, m_displayDB.GetOption(kOptActiveLayerOnly) == 1);
  // Has to come after the insertion, because SetEnabled finds nothing until the entry is in the
  // menu. Unhighlight looks at the selected objects only, Unhighlight All at the whole highlight
  // list.
  SetEnabled(menu, kCmdUnhighlight, AnyFlag(selection, qeObjCad::FLAG_HIGHLIGHTED));
  SetEnabled(menu, kCmdUnhighlightAllNew, anythingHighlighted);
  for (int32_t id :
       {kCmdFilterAnything, kCmdFilterParts, kCmdFilterPartsNets, kCmdFilterNets, kCmdFilterNetsPlanes, kCmdFilterDraw})
    SetEnabled(menu, id, true);
  return menu;
}

// The menu is rebuilt on each call, so its entries reflect the selection and display options of
// that moment. A result of 0 is treated as no choice made.
void qePCBView::ShowBoardMenu(int32_t screenX, int32_t screenY) {
  Menu menu = BuildBoardMenu();
  const int32_t command = plat::ui::TrackPopupPlain(menu, screenX, screenY, this);
  if (command != 0) DispatchBoardCommand(command);
}

// Without a frame nothing happens, not even for commands the view could carry out alone, such as
// Fit Board or Select Net. The schematic dispatcher also sends most of its commands through here,
// so a changed case affects both menus.
void qePCBView::DispatchBoardCommand(int32_t command) {
  if (m_frame == nullptr) return;
  qeViewFrame& frame = *m_frame;
  switch (command) {
    case kCmdZoomIn:
    case kCmdZoomOut:
      // Zooming goes to the frame's active view, which need not be this one, hence the check that
      // there is one.
      if (!frame.HasActiveView()) return;
      if (command == kCmdZoomIn)
        frame.ZoomInActive();
      else
        frame.ZoomOutActive();
      return;
    case kCmdPrevLayer:
      frame.PrevLayer();
      return;
    case kCmdNextLayer:
      frame.NextLayer();
      return;
    case kCmdActiveLayerOnly:
    case kCmdLayerActiveOnly:
      if (!frame.HasActiveView()) return;
      if (frame.ActiveViewShowsSchematic())
        frame.OnGoTo();
      else
        frame.ToggleActiveLayerOnly(-1);
      return;
    case kCmdGoTo:
      frame.OnGoTo();
      return;
    case kCmdFitBoard:
      // The menu's own view is the one to fit, whichever window the frame
      // has active.
      ZoomAll(true);
      RedrawFully();
      return;
    case kCmdCancel:
      frame.OnCancelCommand();
      return;
    case kCmdProperties:
      frame.ToggleProperties();
      return;
    case kCmdFilterAnything:
      frame.SetSelectionFilterMode(0);
      return;
    case kCmdFilterParts:
      frame.SetSelectionFilterMode(1);
      return;
    case kCmdFilterPartsNets:
      frame.SetSelectionFilterMode(2);
      return;
    case kCmdFilterNets:
      frame.SetSelectionFilterMode(3);
      return;
    case kCmdFilterNetsPlanes:
      frame.SetSelectionFilterMode(4);
      return;
    case kCmdFilterDraw:
      frame.SetSelectionFilterMode(5);
      return;
    case kCmdSelectNet:
      if (m_board != nullptr) SelectNetsOfSelection(m_board->GetSelectionManager().GetList(1));
      return;
    case kCmdHighlight:
      // The context menu has its own id for this entry; the frame is given the id it handles, here
      // and in the next two cases.
      frame.RunFrameCommand(kCmdHighlightSelected);
      return;
    case kCmdUnhighlight:
      frame.RunFrameCommand(kCmdUnhighlightSelected);
      return;
    case kCmdUnhighlightAllNew:
      frame.RunFrameCommand(kCmdUnhighlightAll);
      return;
    case kCmdSetAsDefault:
      // The selected shape's style becomes the style of new comment shapes
      // of its kind.
      if (m_board != nullptr) {
        const qeContainerLinear<qeObjCad*>* selection = m_board->GetSelectionManager().GetList(1);
        // Repeats the condition under which BuildBoardMenu offers the entry, so a command arriving
        // with another selection changes nothing. The count is tested first because the head of an
        // empty list must not be dereferenced.
        if (selection->GetCount() == 1 && selection->GetHead()->value != nullptr &&
            selection->GetHead()->value->GetTypeCode() == QE_TYPE_PCBSHAPE)
          m_reviewProc.TakeShapeStyle(dynamic_cast<const qePcbShape*>(selection->GetHead()->value));
      }
      return;
    default:
      // Find, guides, measure, net length, filter, move, rotate, fit,
      // grayscale, highlight, flip, dimension, top and bottom layer, move
      // origin and the highlight view's grey: the frame's handlers of the
      // same commands.
      frame.RunFrameCommand(command);
      return;
  }
}

// Starts from the fixed schematic menu. List Connected Nets is the only entry whose state depends
// on the selection, and it stays disabled when there is no schematic.
Menu qePCBView::BuildSchematicMenu() {
  Menu menu = SchematicMenuResource();
  for (int32_t id :
       {kCmdFilterAnything, kCmdFilterParts, kCmdFilterPartsNets, kCmdFilterNets, kCmdFilterNetsPlanes, kCmdFilterDraw})
    SetEnabled(menu, id, true);
  bool connected = false;
  if (m_schematic != nullptr) {
    qeString name;
    // Both parts are needed: a selected net whose name is empty leaves the entry disabled. The
    // call fills name, so it has to stand before the IsEmpty test.
    connected = m_schematic->GetSelectionManager().GetSelectedSchNet(name) != nullptr && !name.IsEmpty();
  }
  SetEnabled(menu, kCmdConnectedNets, connected);
  return menu;
}

void qePCBView::ShowSchematicMenu(int32_t screenX, int32_t screenY) {
  Menu menu = BuildSchematicMenu();
  const int32_t command = plat::ui::TrackPopupPlain(menu, screenX, screenY, this);
  if (command != 0) DispatchSchematicCommand(command);
}

// Works as a list of permitted commands. An id not named here is dropped, whereas the board
// dispatcher passes unknown ids on to the frame, so a new schematic entry needs a case here as
// well.
void qePCBView::DispatchSchematicCommand(int32_t command) {
  if (m_frame == nullptr) return;
  switch (command) {
    case kCmdConnectedNets:
      m_frame->RefreshConnectedNets();
      return;
    case kCmdFind:
    case kCmdFilter:
    case kCmdZoomIn:
    case kCmdZoomOut:
    case kCmdFitSelected:
    case kCmdFitBoard:
    case kCmdPrevLayer:
    case kCmdNextLayer:
    case kCmdProperties:
    case kCmdHighlightSelected:
    case kCmdUnhighlightSelected:
    case kCmdUnhighlightAll:
    case kCmdGoTo:
    case kCmdCancel:
    case kCmdFilterAnything:
    case kCmdFilterParts:
    case kCmdFilterPartsNets:
    case kCmdFilterNets:
    case kCmdFilterNetsPlanes:
    case kCmdFilterDraw:
      // Several of these, such as Find and Fit Selected, have no case of their own there and reach
      // the frame through its default branch.
      DispatchBoardCommand(command);
      return;
    default:
      return;
  }
}

// Replaces the selected segments, pins and vias by the nets they belong to, matched by net name.
// Objects of other types are passed over.
void qePCBView::SelectNetsOfSelection(const qeContainerLinear<qeObjCad*>* selection) {
  if (m_board == nullptr || selection == nullptr) return;
  qeMgrNet* nets = m_board->GetNetManager();
  // Nets are gathered first and selected afterwards. The caller passes the manager's own list 1,
  // which ClearMode(1) below changes, so clearing during the loop would disturb the iteration.
  std::vector<qeCadNet*> found;
  for (auto it = selection->GetIterator(); it.GetNode() != nullptr;) {
    const qeObjCad* o = it.GetNext();
    if (o == nullptr || nets == nullptr) continue;
    qeString name;
    // The type code decides the class, because static_cast does no check of its own. Pins and vias
    // are both read through qeInstVia.
    const uint32_t type = o->GetTypeCode();
    if (type == QE_TYPE_NETSEG)
      name = static_cast<const qeNetSeg*>(o)->GetNetName();
    else if (type == QE_TYPE_INSTVIA || type == QE_TYPE_INSTPIN)
      name = static_cast<const qeInstVia*>(o)->GetNetName();
    else
      continue;
    // A name the net manager doesn't know adds nothing. Two segments of one net add the same net
    // twice, which the flag test below takes care of.
    if (qeCadNet* net = nets->FindNet(name)) found.push_back(net);
  }
  // If no net was found the old selection stays as it was, instead of being cleared for nothing.
  if (found.empty()) {
    Redraw();
    return;
  }
  qeMgrObjCad& manager = m_board->GetSelectionManager();
  manager.ClearMode(1);
  for (qeCadNet* net : found)
    if ((net->GetFlags() & qeObjCad::FLAG_SELECTED) == 0) manager.SetObjectMode(net, true, 1);
  qeEventManager events;
  // Runs once the new selection is complete, so that what is passed on is the final list and not
  // an intermediate state.
  events.SynchronizeSelection(this, manager.GetList(1), 0);
  if (m_frame != nullptr) m_frame->UpdateSelectionInfo();
  Redraw();
}

}  // namespace qeLibrary
