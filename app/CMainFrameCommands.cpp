// The ribbon's command table on the frame: each command's handler and the
// update rule that enables and ticks its elements before they are drawn.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/CMainFrame.h"
#include "app/qeBoardNetName.h"
#include "app/qeRibbonLayout.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/frame.h"
#include "platform/window.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

using plat::ui::CmdUI;

// Tool mode of a view going away: the frame shows the wait cursor.
constexpr int kToolClosing = 9;

// Commands that run nothing: the viewer keeps the editor's buttons (most
// imports, the clipboard, undo, editing and design) without their work.
constexpr int32_t kNoAction[] = {1104, 1552, 1111, 1250, 1282, 1279, 1106, 1280, 1281, 1108, 1109, 1660, 1671,
                                 1747, 1848, 1748, 1787, 1868, 1838, 1862, 1866, 1867, 1148, 1149, 1150,
                                 1153, 1154, 1157, 1160, 1168, 1256, 1255, 1254, 1253, 1193, 1194};

// A view whose design has finished loading.
bool IsLoaded(const qeFrameView* view) {
  return view != nullptr && view->m_loadState.load() == qePCBView::LOAD_DONE;
}

// The display option `option` of `view` is on.
bool IsOptionOn(qePCBView* view, int option) {
  return view != nullptr && view->GetDisplay().GetOption(option) == 1;
}

const qeMgrObjCad* ListsOf(const qePCBView* view) { return view != nullptr ? view->XSelectionManager() : nullptr; }

int32_t ListCount(const qePCBView* view, int mode) {
  const qeMgrObjCad* lists = ListsOf(view);
  const qeContainerLinear<qeObjCad*>* list = lists != nullptr ? lists->GetList(mode) : nullptr;
  return list != nullptr ? list->GetCount() : 0;
}

// The net objects whose highlight Unhighlight Selected takes away.
bool IsNetObject(uint32_t type) {
  switch (type) {
    case QE_TYPE_INSTPIN:
    case QE_TYPE_INSTVIA:
    case QE_TYPE_NETFILL:
    case QE_TYPE_NETSEG:
    case QE_TYPE_NETSEGARC:
    case QE_TYPE_NETSEGWIRE:
    case QE_TYPE_SCHINST:
    case QE_TYPE_SCHPIN:
    case QE_TYPE_SCHSAMENET:
      return true;
    default:
      return false;
  }
}

// A board highlights a net by flagging the design net alone: its pins, vias,
// fills and segments are highlighted through it. The names of the
// highlighted nets, looked up once per walk.
std::unordered_set<std::string> HighlightedBoardNets(const qeMgrObjCad& lists) {
  std::unordered_set<std::string> names;
  const qeContainerLinear<qeObjCad*>* list = lists.GetList(2);
  for (auto it = list->GetIterator(); it.GetNode() != nullptr;) {
    const qeObjCad* o = it.GetNext();
    if (o != nullptr && o->GetTypeCode() == QE_TYPE_CADNET)
      names.insert(static_cast<const char*>(static_cast<const qeCadNet*>(o)->GetNetName()));
  }
  return names;
}

bool IsOnHighlightedNet(const qeObjCad& object, const std::unordered_set<std::string>& nets) {
  if (nets.empty()) return false;
  if (const auto* routed = dynamic_cast<const qePcbNet*>(&object); routed != nullptr && routed->GetNet() != nullptr)
    return (routed->GetNet()->GetFlags() & qeObjCad::FLAG_HIGHLIGHTED) != 0;
  const qeString name = qeBoardNetName(object);
  return !name.IsEmpty() && nets.count(static_cast<const char*>(name)) != 0;
}

}  // namespace

bool CMainFrame::IsDesignReady() const {
  return IsLoaded(m_activeView) && (m_activeView->ShowsBoard() || m_activeView->ShowsSchematic());
}

bool CMainFrame::IsBoardReady() const { return IsLoaded(m_activeView) && m_activeView->ShowsBoard(); }

void CMainFrame::EnterToolMode(int mode) {
  EndToolMode();
  SetToolMode(mode);
  BeginToolMode();
}

void CMainFrame::ToggleToolMode(int mode) { EnterToolMode(m_toolMode.load() == mode ? TOOL_SELECT : mode); }

void CMainFrame::OnRibbonParentButton() { ShowMessageBox(""); }

const CMainFrame::stSelectionFacts& CMainFrame::SelectionFacts() {
  // The rules run at every idle pass: the selection is walked again only
  // when the selection or highlight list changed (their counts and ends,
  // or a change the frame was told of), not at every pass.
  const qePCBView* view = GetActiveDesignView();
  const qeMgrObjCad* lists = ListsOf(view);
  stSelectionStamp stamp;
  stamp.design = lists;
  stamp.generation = m_selectionGeneration;
  if (lists != nullptr) {
    for (int i = 0; i < 2; ++i) {
      const qeContainerLinear<qeObjCad*>* list = lists->GetList(i == 0 ? 1 : 2);
      stamp.counts[i] = list->GetCount();
      stamp.ends[i][0] = list->GetHead();
      stamp.ends[i][1] = list->GetTail();
      stamp.ends[i][2] = list->GetHead() != nullptr ? list->GetHead()->value : nullptr;
      stamp.ends[i][3] = list->GetTail() != nullptr ? list->GetTail()->value : nullptr;
    }
  }
  if (stamp == m_selectionStamp) return m_selectionFacts;
  m_selectionStamp = stamp;
  stSelectionFacts facts;
  const qeContainerLinear<qeObjCad*>* selection = lists != nullptr ? lists->GetList(1) : nullptr;
  // Without a highlighted object no selected one can be, nor its owner.
  const bool anyHighlight = lists != nullptr && lists->GetList(2)->GetCount() > 0;
  // A board's highlighted net names, gathered when a selected net object
  // first needs them.
  std::optional<std::unordered_set<std::string>> nets;
  const bool board = view != nullptr && view->GetBoardPtr() != nullptr;
  if (selection != nullptr && selection->GetCount() > 0) {
    facts.any = true;
    facts.onlyShapesLabelsComponents = facts.onlyLabelsComponents = facts.onlyComponents = true;
    for (auto it = selection->GetIterator(); it.GetNode() != nullptr;) {
      const qeObjCad* o = it.GetNext();
      const uint32_t type = o != nullptr ? o->GetTypeCode() : 0;
      const bool component = type == QE_TYPE_INSTCOMP, label = type == QE_TYPE_PCBLABEL;
      facts.onlyComponents &= component;
      facts.onlyLabelsComponents &= component || label;
      facts.onlyShapesLabelsComponents &= component || label || type == QE_TYPE_PCBSHAPE;
      if (o != nullptr && anyHighlight && !facts.highlighted && IsNetObject(type)) {
        facts.highlighted = (o->GetFlags() & qeObjCad::FLAG_HIGHLIGHTED) != 0 || o->IsOwnerHighlighted();
        if (!facts.highlighted && board) {
          if (!nets) nets = HighlightedBoardNets(*lists);
          facts.highlighted = IsOnHighlightedNet(*o, *nets);
        }
      }
    }
  }
  m_selectionFacts = facts;
  return m_selectionFacts;
}

bool CMainFrame::IsSelectionHighlighted() { return SelectionFacts().highlighted; }

void CMainFrame::BindRibbonCommands() {
  // ---- the generic rules of the table
  for (const stRibbonCommand& c : qeRibbonCommands()) {
    switch (c.rule) {
      case qeRibbonRule::Design:
        OnUpdate(c.id, [this](CmdUI& ui) { ui.Enable(IsDesignReady()); });
        break;
      case qeRibbonRule::Board:
        OnUpdate(c.id, [this](CmdUI& ui) { ui.Enable(IsBoardReady()); });
        break;
      case qeRibbonRule::Views:
        OnUpdate(c.id, [this](CmdUI& ui) { ui.Enable(CountOpenViews() > 0); });
        break;
      case qeRibbonRule::Off:
        OnUpdate(c.id, [](CmdUI& ui) { ui.Enable(false); });
        break;
      default:
        break;
    }
  }
  for (int32_t id : kNoAction) OnCommand(id, [] {});
  for (int32_t id : qeRibbonParentButtons()) OnCommand(id, [this] { OnRibbonParentButton(); });
  OnCommand(1683, [this] {
    ShowMessageBox("Can not translate to Xpedition Layout.\nThis feature is currently under development.");
  });
  OnCommand(1110, [this] { SaveWithStatus(false); });
  OnCommand(1546, [this] {
    if (m_activeView != nullptr && (m_activeView->ShowsBoard() || m_activeView->ShowsSchematic()) &&
        m_activeView->m_loading.load() != qeFrameView::LOAD_SAVING)
      SaveWithStatus(false);
  });

  // ---- tool modes
  auto boardTick = [this](int mode) {
    return [this, mode](CmdUI& ui) {
      ui.Enable(IsBoardReady());
      ui.SetCheck(m_toolMode.load() == mode);
    };
  };
  OnCommand(1197, [this] { EnterToolMode(TOOL_SELECT); });
  OnUpdate(1197, [this](CmdUI& ui) { ui.SetCheck(m_activeView != nullptr && m_toolMode.load() == TOOL_SELECT); });
  OnCommand(1248, [this] { ToggleToolMode(TOOL_HAND); });
  OnUpdate(1248, [this](CmdUI& ui) { ui.SetCheck(m_activeView != nullptr && m_toolMode.load() == TOOL_HAND); });
  OnCommand(1247, [this] { ToggleToolMode(TOOL_SNAPSHOT); });
  OnUpdate(1247, [this](CmdUI& ui) {
    ui.Enable(IsDesignReady());
    ui.SetCheck(m_toolMode.load() == TOOL_SNAPSHOT);
  });
  for (auto [id, mode] : {std::pair{1161, TOOL_HIGHLIGHT}, std::pair{1128, TOOL_MEASURE}}) {
    OnCommand(id, [this, mode = mode] { ToggleToolMode(mode); });
    OnUpdate(id, boardTick(mode));
  }
  OnCommand(1651, [this] { ToggleToolMode(TOOL_MOVE_ORIGIN); });
  OnUpdate(1651, [this](CmdUI& ui) {
    ui.Enable(m_toolMode.load() != TOOL_MOVE && IsBoardReady() && SelectionFacts().onlyShapesLabelsComponents);
  });
  OnCommand(1779, [this] { m_settings.m_autoSelect = !m_settings.m_autoSelect; });
  OnUpdate(1779, [this](CmdUI& ui) { ui.SetCheck(m_settings.m_autoSelect ? 1 : 0); });
  for (auto [id, lock] : {std::pair{1133, 1}, std::pair{1132, 2}, std::pair{1131, 3}}) {
    OnCommand(id, [this, lock = lock] { OnBtnMeasureLock(lock); });
    OnUpdate(id, [this, lock = lock](CmdUI& ui) { ui.SetCheck(m_measure.GetLockMode() == lock); });
  }
  OnCommand(1264, [this] { OnBtnAddDimension(); });
  OnUpdate(1264, boardTick(TOOL_DIMENSION));
  OnUpdate(1137, boardTick(TOOL_NETLENGTH));
  OnUpdate(1613, boardTick(TOOL_NETLENGTH));
  for (int32_t id : {1607, 1611})
    OnUpdate(id, [this](CmdUI& ui) {
      ui.Enable(m_activeView != nullptr);
      ui.SetCheck(m_toolMode.load() == TOOL_NETLENGTH);
    });
  OnUpdate(1609, [this](CmdUI& ui) {
    ui.Enable(false);
    ui.SetCheck(m_toolMode.load() == TOOL_NETLENGTH);
  });
  OnUpdate(117, [this](CmdUI& ui) { ui.Enable(IsDesignReady() && m_toolMode.load() != TOOL_LOADING); });
  OnUpdate(1687, [this](CmdUI& ui) { ui.Enable(CountOpenViews() >= 2); });

  // ---- editing
  OnCommand(1155, [this] { OnBtnMove(); });
  OnUpdate(1155, boardTick(TOOL_MOVE));
  OnCommand(1156, [this] { OnBtnRotate(); });
  OnUpdate(1156, [this](CmdUI& ui) { ui.Enable(IsBoardReady() && SelectionFacts().onlyLabelsComponents); });
  OnCommand(1258, [this] { OnBtnPlaceFlip(); });
  OnUpdate(1258, [this](CmdUI& ui) { ui.Enable(IsBoardReady() && SelectionFacts().onlyComponents); });

  // ---- select and view
  OnCommand(1146, [this] { OnBtnFilter(); });
  const int32_t filterModes[] = {1767, 1775, 1774, 1776, 1777, 1771};
  for (int32_t mode = 0; mode < 6; ++mode) OnCommand(filterModes[mode], [this, mode] { SetSelectionFilterMode(mode); });
  OnCommand(1173, [this] { ZoomInActive(); });
  OnCommand(1174, [this] { ZoomOutActive(); });
  OnCommand(1118, [this] { OnBtnRedraw(); });
  OnCommand(1178, [this] { OnBtnFitBoard(); });
  OnUpdate(1178, [this](CmdUI& ui) {
    ui.Enable(IsDesignReady());
    ui.SetText(m_activeView != nullptr && m_activeView->ShowsSchematic() ? "Fit Sheet" : "Fit Board");
  });
  OnCommand(1177, [this] { OnBtnFitSelected(); });
  OnUpdate(1177, [this](CmdUI& ui) { ui.Enable(ListCount(GetActiveDesignView(), 1) > 0); });
  OnCommand(1667, [this] { OnBtnFitHighlighted(); });
  OnUpdate(1667, [this](CmdUI& ui) { ui.Enable(ListCount(GetActiveDesignView(), 2) > 0); });
  OnCommand(1244, [this] { OnBtnHighlightSelected(); });
  OnCommand(1245, [this] { OnBtnUnhighlightSelected(); });
  OnUpdate(1245, [this](CmdUI& ui) { ui.Enable(IsSelectionHighlighted()); });
  OnCommand(1246, [this] { OnBtnUnhighlightAll(); });
  OnUpdate(1246, [this](CmdUI& ui) { ui.Enable(GetHighlightBounds(nullptr)); });
  // The view menu's "Highlight View" grey entry is the ribbon's.
  for (int32_t id : {1665, 100003}) OnCommand(id, [this] { OnBtnHighlightViewGray(); });
  OnUpdate(1665, [this](CmdUI& ui) {
    qePCBView* view = GetActiveDesignView();
    ui.SetCheck(view != nullptr && (view->m_highlightViewOptions & 1) != 0);
  });
  OnCommand(1206, [this] { OnContextGrayscale(); });
  OnUpdate(1206, [this](CmdUI& ui) {
    ui.Enable(CountOpenViews() > 0);
    qePCBView* view = GetActiveDesignView();
    ui.SetCheck(view != nullptr && view->GetBoardPtr() != nullptr && IsOptionOn(view, QE_OPT_GRAYSCALE));
  });
  for (int32_t id : {1121, 1354, 1481}) OnCommand(id, [this] { OnBtnGridOnOff(); });
  for (int32_t id : {1354, 1481})
    OnUpdate(id, [this](CmdUI& ui) { ui.SetCheck(IsOptionOn(GetActiveDesignView(), QE_OPT_GRID)); });
  OnCommand(1120, [this] { OnBtnGuide(); });
  OnUpdate(1120, [this](CmdUI& ui) {
    qePCBView* view = GetActiveDesignView();
    const bool schematic = view != nullptr && view->GetSchematic() != nullptr;
    ui.Enable(CountOpenViews() > 0);
    ui.SetText(schematic ? "Black Scheme" : "Show Guides");
    ui.SetCheck(view != nullptr && view->GetBoardPtr() != nullptr && view->GetDisplay().GetLayerVisible(QE_LAYER_GUIDE));
  });
  OnCommand(1845, [this] { OnBtnMirrorView(); });
  OnUpdate(1845, [this](CmdUI& ui) {
    qePCBView* view = GetActiveDesignView();
    ui.Enable(CountOpenViews() > 0);
    ui.SetText(view != nullptr && view->GetSchematic() != nullptr ? "White Scheme" : "Mirror View");
    ui.SetCheck(IsOptionOn(view, QE_OPT_MIRROR));
  });
  OnUpdate(1467, [this](CmdUI& ui) {
    qePCBView* view = GetActiveDesignView();
    const bool schematic = view != nullptr && view->GetSchematic() != nullptr;
    ui.Enable(IsDesignReady());
    ui.SetText(schematic ? "Display Specific Sheet" : "Active Layer Only");
    ui.SetCheck(!schematic && view != nullptr && view->GetDisplay().IsActiveLayerOnly());
  });
  OnCommand(32876, [this] { OnCancelCommand(); });
  OnUpdate(1759, [this](CmdUI& ui) { ui.Enable(IsLoaded(m_activeView)); });
}

bool CMainFrame::OnSetCursor() {
  if (m_toolMode.load() == kToolClosing) {
    SetCursorShape(QE_CURSOR_WAIT);
    return true;
  }
  if (m_cursorTracked) {
    SetCursorShape(m_trackedCursor);
    return true;
  }
  return false;
}

void CMainFrame::ShowTipOfTheDay(bool startup) {
  if (!plat::IsUiThread()) {
    // The window belongs to the user-interface thread: a loader asks for
    // it and waits until it is shown.
    plat::SendWindowMessage(Handle(), QE_MSG_SHOW_TIP, startup ? 1 : 0, 0);
    return;
  }
  if (m_openingList) return;
  if (startup) {
    if (m_settings.m_tipAtStartup || m_tipStartupShown) return;
    m_tipStartupShown = true;
  }
  plat::ui::Dialog* tip = GetToolDialog(337);
  // Until the tip window has its pages the frame holds an empty stand-in:
  // an empty window tells the user nothing, so it is not shown.
  if (tip == nullptr || tip->Window() == nullptr || tip->Window()->Children().empty()) return;
  // Centred on the active view on the screen, on the frame without one. A
  // load can end before the screen gave the view (or the frame) its area:
  // centred on nothing the window lay half off the screen's top-left
  // corner, so it then goes to the middle of the screen, and it always
  // stays on the screen. An area too small to hold the window is one not
  // laid out yet (a view's first few pixels at the frame's corner), which
  // put the window in the screen's corner.
  auto area = [](const plat::ui::Widget& w) { return w.ScreenRect(); };
  auto empty = [](const plat::WindowRect& r) { return r.right - r.left < 440 || r.bottom - r.top < 300; };
  const std::vector<plat::WindowRect> monitors = plat::MonitorRects();
  const plat::WindowRect screen = monitors.empty() ? plat::WindowRect{0, 0, 1024, 768} : monitors.front();
  plat::WindowRect over = m_activeView != nullptr ? area(*m_activeView) : plat::WindowRect{};
  if (empty(over)) over = area(*this);
  if (empty(over)) over = screen;
  int32_t left = (over.left + over.right) / 2 - 220, top = (over.top + over.bottom) / 2 - 150;
  left = std::max(screen.left, std::min(left, screen.right - 440));
  top = std::max(screen.top, std::min(top, screen.bottom - 300));
  tip->Window()->SetRect({left, top, left + 440, top + 300});
  if (VisibleByCommandLine()) tip->Window()->Show(true);
}

}  // namespace qeLibrary
