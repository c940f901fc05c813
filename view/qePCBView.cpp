// The design view's members, construction, destruction and small
// operations.
#include "view/qePCBView.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "formats/framework/qePcbParser.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeObjectFilter.h"
#include "foundation/qeUnits.h"
#include "model/qeArchiveFileHeader.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qeSchLib.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/window.h"
#include "view/qeLayerStackupDB.h"
#include "view/qeViewFrame.h"
#include "view/qeViewManagers.h"

namespace qeLibrary {

namespace {

std::atomic<qePCBView*> g_lastView{nullptr};

}  // namespace

qePCBView* qePCBView::GetLastView() { return g_lastView.load(); }

qePCBView::qePCBView(plat::ui::Widget* parent, plat::ui::Document* document)
    : qeFrameView(parent, document), m_managers(std::make_unique<stOwnedManagers>()) {
  m_header = new qeCadFileHeader();
  m_objectFilter = new qeObjectFilter();
  for (uint32_t type :
       {0x01020421u, 0x01020202u, 0x01020201u, 0x01020203u, 0x01030007u, 0x0103000Cu, 0x01030002u, 0x01030004u})
    m_objectFilter->SetAt(type, static_cast<uint32_t>(-1), true);
  m_stackup = std::make_unique<qeLayerStackupDB>();
  m_displayDB.SetOwner(this);
  m_displayBackup.SetOwner(this);
  g_lastView.store(this);
}

qeContainerVector<qePoint>& qePCBView::PointBuffer() {
  // The first use, or one after the buffer was freed, gets it once: a
  // document of many empty designs must not take a buffer per design.
  if (m_pointBuffer.GetCount() < qeRenderer::kPointBufferSize) m_pointBuffer.Allocate(qeRenderer::kPointBufferSize);
  return m_pointBuffer;
}

qePCBView::~qePCBView() {
  if (m_frame != nullptr) {
    // A search still reading the design ends before the design goes.
    m_frame->StopDesignSearches(*this);
    m_frame->OnDesignViewDestroyed(*this);
  }
  // A paint never leaves a thread running, but a view destroyed in the
  // middle of one must not free what a thread still draws.
  for (plat::Thread& t : m_renderThreads) t.Join(-1);
  DeleteDesign();
  for (auto it = m_savedViews.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  m_savedViews.RemoveAll();
  for (auto it = m_reviewViews.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  m_reviewViews.RemoveAll();
  m_pointBuffer.RemoveAll();
  delete m_header;
  m_header = nullptr;
  // Nothing may reach a view that is gone through the last-view pointer.
  qePCBView* self = this;
  g_lastView.compare_exchange_strong(self, nullptr);
}

void qePCBView::DeleteDesign() {
  m_displayDB.SetOwner(nullptr);
  for (qeRenderer& state : m_renderStates) state.Clear();
  for (qeRenderer& state : m_markedStates) state.Clear();
  m_compareState.Clear();
  m_outlineShapes.RemoveAll();
  // A stroke in work and the current review belong to the design going away.
  m_reviewProc.CancelShape(this);
  m_currentReview = nullptr;
  m_gripCode = 0;
  // The design goes before its managers: its objects point into the
  // libraries, never the other way round.
  delete m_schematic;
  m_schematic = nullptr;
  m_managers->schLibrary.reset();
  m_managers->schParts.reset();
  m_managers->schNets.reset();
  m_reader.reset();
  delete m_board;
  m_board = nullptr;
  m_managers->library.reset();
  m_managers->parts.reset();
  m_managers->layers.reset();
  m_managers->nets.reset();
  m_inputFile.reset();
  m_layerImage.reset();
  m_baseCopy.reset();
  m_overlayCopy.reset();
  m_framePainter.reset();
  for (auto& piece : m_markedPieces) piece.reset();
  delete m_objectFilter;
  m_objectFilter = nullptr;
  m_displayDB.SetOwner(this);
}

void qePCBView::SetInput(const qeString& path, int32_t kind) {
  m_inputFile = std::make_unique<qeArchiveFile>(path);
  m_designKind = kind;
  // The frame reads the same path and kind through its own names.
  SetInputPath(path);
  SetDesignKind(kind);
}

void qePCBView::SetGerberFiles(const qeContainerVector<qeString>& files) { m_gerberFiles = files; }

void qePCBView::SetStackup(std::unique_ptr<qeLayerStackup> stackup) {
  if (stackup) m_stackup = std::move(stackup);
}

// ------------------------------------------------------------ names, titles

qeString qePCBView::GetDesignName() const {
  if (m_board != nullptr) return m_board->GetName();
  if (m_schematic != nullptr) return m_schematic->texts[0];  // its name
  return qeString("");
}

void qePCBView::SetDesignName(const qeString& name) {
  if (name.IsEmpty()) return;
  XNameDesign(name);
  // The panes and the browser show the design's name.
  if (m_frame != nullptr) m_frame->RefreshDesignPanes();
}

void qePCBView::XNameDesign(const qeString& name) {
  if (m_board != nullptr)
    m_board->SetName(name);
  else if (m_schematic != nullptr)
    m_schematic->texts[0] = name;
  m_title = name;
}

void qePCBView::GetTitleText(qeString& title) {
  if (m_title.IsEmpty()) m_title = GetDesignName();
  title = m_title;
  if (title.IsEmpty() && m_inputFile) {
    const qeString path = m_inputFile->GetPath();
    title = plat::IsFolder(static_cast<const char*>(path)) ? m_inputFile->GetFileName() : m_inputFile->GetBaseName();
  }
  if (m_schematic != nullptr) {
    const qeString sheet = m_schematic->GetSheetName(m_displayDB.GetActiveSheet());
    if (!sheet.IsEmpty()) {
      title += ":";
      title += sheet;
    }
  }
}

void qePCBView::UpdateTitle() {
  qeString title;
  GetTitleText(title);
  if (GetDocument() != nullptr) GetDocument()->SetTitle(static_cast<const char*>(title));
  SetText(static_cast<const char*>(title));
}

int qePCBView::GetToolMode() const { return m_frame != nullptr ? m_frame->GetToolMode() : 0; }

int qePCBView::GetSettingsKind() const {
  if (m_board != nullptr) return (m_board->GetFlags() & QE_BOARD_FLAG_GERBER) != 0 ? 2 : 0;
  return m_schematic != nullptr ? 1 : 0;
}

int32_t qePCBView::GetTypedValueUnit() const { return m_board != nullptr ? m_board->GetUnit() : QE_UNIT_MIL; }

// ------------------------------------------------------------ transform, grid

void qePCBView::ComputeTransform(qeTransform& transform, const qePoint& P, const qePoint& W) {
  const double sx = std::fabs(static_cast<double>(m_clientWidth)) / std::fabs(m_viewRect.x2 - m_viewRect.x1);
  const double sy = std::fabs(static_cast<double>(m_clientHeight)) / std::fabs(m_viewRect.y2 - m_viewRect.y1);
  m_scale = std::min(sx, sy);
  const double mirror = m_displayDB.IsMirrorView() ? -1.0 : 1.0;
  transform = qeTransform();
  transform.Translate(P.x, P.y);
  transform.Scale(mirror * m_scale, -m_scale);
  transform.Translate(-W.x, -W.y);
}

qePoint qePCBView::SnapToGrid(const qePoint& point, bool fine) const {
  if (m_frame == nullptr) return point;
  const int kind = GetSettingsKind();
  double gx = m_frame->Settings().GetGridX(kind);
  double gy = m_frame->Settings().GetGridY(kind);
  if (fine) {
    gx /= 10.0;
    gy /= 10.0;
  }
  if (gx == 0.0 || gy == 0.0 || !std::isfinite(gx) || !std::isfinite(gy)) return point;
  // In double throughout: a 32-bit step count overflows far from the origin
  // on a fine grid.
  qePoint snapped = point;
  snapped.x = std::round(point.x / gx) * gx;
  snapped.y = std::round(point.y / gy) * gy;
  return snapped;
}

bool qePCBView::IsSnapEnabled() const {
  if (m_frame == nullptr) return false;
  return m_frame->Settings().GetSnapToGrid(GetSettingsKind()) && m_displayDB.GetOption(QE_OPT_GRID) == 1;
}

void qePCBView::CopyLayerVisibility(qeDisplayDB& target) const {
  for (auto it = m_displayDB.GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++)
    target.SetLayerVisible(it.GetKey(), m_displayDB.GetLayerVisible(it.GetKey()));
}

void qePCBView::SetReviewDisplay(const qeString& name, qeDisplayDB* display) {
  qeDisplayDB* before = m_reviewViews.Lookup(name);
  if (before == display) return;
  delete before;
  m_reviewViews.SetAt(name, display);
}

void qePCBView::XCollectOutlineShapes() { qeCollectBoardOutlineShapes(m_board, m_outlineShapes); }

// ------------------------------------------------------------ render view

qeDisplayDB* qePCBView::GetDisplayDB(int32_t index) const {
  if (index == 0) return const_cast<qeDisplayDB*>(&m_displayDB);
  if (index == 1) return const_cast<qeDisplayDB*>(&m_displayBackup);
  return nullptr;
}

bool qePCBView::IsNetListSelection(const qeContainerLinear<qeObjCad*>& objects) const {
  std::lock_guard<std::mutex> lock(m_browserNetsLock);
  return IsSameNetSelection(m_browserNets, objects);
}

void qePCBView::SetBrowserNetSelection(const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  for (const std::string& name : names)
    if (!name.empty()) kept.push_back(name);
  std::lock_guard<std::mutex> lock(m_browserNetsLock);
  m_browserNets.swap(kept);
}

bool qePCBView::IsSameNetSelection(const std::vector<std::string>& names,
                                   const qeContainerLinear<qeObjCad*>& objects) {
  int32_t texts = 0;
  for (const std::string& name : names) texts += name.empty() ? 0 : 1;
  if (texts != objects.GetCount()) return false;
  for (auto* node = objects.GetHead(); node != nullptr; node = node->next) {
    const qeObjCad* object = node->value;
    if (object == nullptr || object->GetTypeCode() != QE_TYPE_CADNET) return false;
    const std::string name = static_cast<const char*>(static_cast<const qeCadNet*>(object)->GetNetName());
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
  }
  return true;
}

void qePCBView::GetBoardObjects(qeContainerVector<qeCadPcb*>& objects) const {
  if (m_board == nullptr) return;
  const qeContainerVector<qeCadPcb*>& children = m_board->GetChildren();
  // Room for all at once: a large board's list was copied again at every
  // doubling, each copy on fresh pages.
  const int64_t needed = int64_t{objects.GetCount()} + children.GetCount();
  if (objects.GetCapacity() < needed && needed <= INT32_MAX) objects.SetCapacity(static_cast<int32_t>(needed));
  for (int32_t i = 0; i < children.GetCount(); ++i) objects.Add(children.GetAt(i));
}

int32_t qePCBView::GetDisplayKind(const qeCadPcb& object) const {
  if (object.GetTypeCode() == QE_TYPE_PCBLABEL) return static_cast<const qePcbLabel&>(object).GetLabelKind();
  return 0;
}

// ------------------------------------------------------------ messages

intptr_t qePCBView::OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == QE_VIEW_MSG_DESIGN_LOADED) {
    OnDesignLoaded();
    return 0;
  }
  if (message == QE_VIEW_MSG_BUSY_TEXT) {
    OnSetBusyText(wparam, reinterpret_cast<const char*>(lparam));
    return 0;
  }
  if (message == plat::kMsgTimer) {
    OnTimer(static_cast<uint32_t>(wparam));
    return 0;
  }
  if (message == plat::ui::kMsgSetCursor) {
    // The pointer over the view shows the tool's cursor from the first
    // move on, not only once a button went down. The zoom-area band picks
    // its zoom marks itself as it is drawn.
    if (GetToolMode() != 11) SetToolCursor();
    return 1;
  }
  return plat::ui::View::OnMessage(message, wparam, lparam);
}

void qePCBView::OnDesignLoaded() {
  // The load ended while the window had no size, and the size came meanwhile.
  if (m_firstFitPending.load(std::memory_order_acquire) && m_clientWidth > 0 && m_clientHeight > 0) {
    FirstFit();
    Redraw();
  }
  if (m_frame == nullptr) {
    UpdateTitle();
    return;
  }
  m_frame->RefreshBrowser();
  if (plat::ui::Widget* window = Parent(); window != nullptr && (m_board != nullptr || m_schematic != nullptr))
    window->SetProp("icon", std::to_string(DesignIconId()));
  if (m_frame->IsActiveDesignView(*this)) {
    m_frame->RefreshAllPanes(false, true);
    if (m_board != nullptr || m_schematic != nullptr) m_frame->ShowQuickMenuPage(5);
    // The active view takes the keyboard, as an activated view does: the
    // zoom, arrow and layer keys work before the first click.
    SetFocus();
  }
  // The design is named by its stored title, not by the window's title: a
  // schematic's window title adds the shown sheet, which would otherwise be
  // appended to the name again at every load.
  if (m_title.IsEmpty()) m_title = GetDesignName();
  SetDesignName(m_title);
  UpdateTitle();
}

int32_t qePCBView::DesignIconId() const {
  if (m_schematic != nullptr) return 434;
  if (m_board == nullptr) return 0;
  return (m_designKind & 0x4000000) != 0 ? 432 : 433;
}

void qePCBView::OnDestroyed() {
  if (!m_destroying) OnDestroy();
  m_destroying = true;
  plat::KillTimer(Handle(), QE_VIEW_TIMER_PROGRESS);
}

double qePCBView::GetTimeOfDayMs() {
  const int64_t unixMs = plat::GetClock().UnixTimeMs();
  const time_t seconds = static_cast<time_t>(unixMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return static_cast<double>(local.tm_hour) * 3600000.0 + local.tm_min * 60000.0 + local.tm_sec * 1000.0 +
         static_cast<double>(unixMs % 1000);
}

void qePCBView::UseFixedText(bool fixed) {
  if (fixed == m_fixedText) return;
  m_fixedText = fixed;
  for (qeRenderer& state : m_renderStates) state.Clear();
  m_framePainter.reset();
  for (auto& piece : m_markedPieces) piece.reset();
  for (auto& engine : m_stateEngines) engine.reset();
  m_ownTextEngine.reset();
}

plat::TextEngine* qePCBView::XTextEngine() {
  if (!m_ownTextEngine) m_ownTextEngine = m_fixedText ? plat::CreateFixedTextEngine() : plat::CreateDefaultTextEngine();
  return m_ownTextEngine.get();
}

plat::TextEngine* qePCBView::XStateEngine(int32_t index) {
  auto& engine = m_stateEngines[static_cast<size_t>(index)];
  if (!engine) engine = m_fixedText ? plat::CreateFixedTextEngine() : plat::CreateDefaultTextEngine();
  return engine.get();
}

}  // namespace qeLibrary
