/*
 * Shows the open designs and their attached files as a tree, and carries choices both ways between
 * that tree and the design views. Refresh rebuilds all items from the host's views; m_items then
 * gives each tree item its kind, its model object or its index in m_records. A choice in the tree
 * goes through OnSelection and DispatchItem to the event manager, while SyncWithView marks the
 * items that match the active view. m_syncing mutes selection changes made by the code itself, and
 * m_dispatching tells SyncWithView that the tree started the change. Renames, deletions and
 * attachment changes go to the host, its frame or the event manager. Two free functions write and
 * read conductor layer names as a profile section keyed by layer position.
 */
#include "ui/qeBrowserTreeDlg.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "foundation/qeFileINI.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/files.h"
#include "platform/ui/menu.h"
#include "platform/ui/shell.h"
#include "render/qeDisplayDB.h"
#include "ui/qeBrowserRightTabDlg.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

using plat::ui::TreeItem;
using Kind = qeBrowserLeftDlg::Kind;

// The bottom conductor layer has this fixed id however many layers there are; the other layers use
// their 1-based position as id. A four-layer board therefore has the ids 1, 2, 3 and 4094.
constexpr int32_t kBottomLayerId = 4094;
// Bits tested in the result of KindBits. Either one gives a board the Gerber pictures, but only
// kGerberKind makes IsGerber true, and with it the Gerber menu and the deletion of layers.
constexpr int32_t kGerberKind = 0x4000000, kOdbKind = 0x2000000;
// Used both as the label of the attachments node and as the list key of files the user added. A
// record with this key names a file on disk; a record with another key has to be unpacked before
// it can be used.
constexpr const char* kUserKey = "Attachments";
// An error with a box.
constexpr uint32_t kErrorBox = QE_LEVEL_ERROR | 0x30;

// Cuts at the last slash of either kind, so "a/b\c.pdf" gives "c.pdf". A path that ends in a slash
// gives an empty name.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives the text after the last dot, without the dot: "a.tar.gz" gives "gz", and "name." gives
// nothing. It expects a bare file name, because a dot in a folder name would count as well.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool SameText(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// Builds the labels of sheets and layers, such as "3:GND". The number is no part of the model's
// name, so it has to be taken off the label before an edit starts.
std::string Numbered(int32_t position, const qeString& name) {
  return std::to_string(position) + ":" + static_cast<const char*>(name);
}

// The Gerber import marks the board's flag word; a design kind may say so too.
int32_t KindBits(const qeLibBoard& board) {
  return board.GetDesignKind() | static_cast<int32_t>(board.GetFlags() & QE_BOARD_FLAG_GERBER);
}

bool IsGerber(const qeLibBoard& board) { return (KindBits(board) & kGerberKind) != 0; }

// A catalogue text filled with one or two strings.
std::string CatalogueText(const char* key, const std::string& a, const std::string& b = {}) {
  const qeString format = qeMsgLookup(key);
  return static_cast<const char*>(
      qeMsgFormat(static_cast<const char*>(format), a.c_str(), b.c_str()));  // NOLINT: catalogue format
}

// The tree is not an item of the template: OnInitDialog adds it to the window and OnSize gives it
// its place.
plat::ui::DialogTemplate LeftTemplate() {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = qeBrowserLeftDlg::IDD;
  t.rect = {0, 0, 150, 400};
  // The template's OK and Cancel stay hidden and disabled.
  t.items.push_back({plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemHidden | plat::ui::kItemDisabled});
  t.items.push_back(
      {plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, plat::ui::kItemHidden | plat::ui::kItemDisabled});
  return t;
}

}  // namespace

// Turns a 1-based position into a layer. With four layers, positions 1 to 3 look up the ids 1 to 3
// and position 4 looks up 4094; position 0 or 5 gives null. The callers here skip a null layer and
// go on.
qePcbLayer* qeConductorLayerAt(const qeLibBoard& board, int32_t position, int32_t count) {
  if (position < 1 || position > count) return nullptr;
  if (count == 1) {
    // The one conductor layer is the top layer; a board that stores it as
    // the bottom layer means the same layer.
    qePcbLayer* top = board.FindLayer(1);
    return top != nullptr ? top : board.FindLayer(kBottomLayerId);
  }
  return board.FindLayer(position == count ? kBottomLayerId : position);
}

// Collects every name before writing, so a name that is refused leaves an existing file as it was.
// Both failures are reported here, and the caller only gets false.
bool qeExportLayerNames(const qeLibBoard& board, const std::string& path) {
  const int32_t count = board.GetConductorLayerCount();
  std::vector<qeProfileEntry> entries;
  for (int32_t i = 1; i <= count; ++i) {
    const qePcbLayer* layer = qeConductorLayerAt(board, i, count);
    // A position without a layer leaves a gap in the keys and does not shift the later ones, so an
    // import finds each remaining name at its own position.
    if (layer == nullptr) continue;
    const std::string name(static_cast<const char*>(layer->GetName()));
    // A line break would add lines of its own to the file.
    if (name.find_first_of("\r\n") != std::string::npos) {
      qeMsgReport(kErrorBox, "QEMSG_BROWSER_LAYERFILE_BADNAME_S", name.c_str());
      return false;
    }
    entries.push_back({std::to_string(i), name});
  }
  if (!qeWriteProfileSection(path.c_str(), QE_LAYER_NAME_SECTION, entries)) {
    qeMsgReport(kErrorBox, "QEMSG_BROWSER_LAYERFILE_WRITEFAILED_S", path.c_str());
    return false;
  }
  return true;
}

// Matches names to layers by position, never by the old name. The result counts the layers for
// which the callback answered true; it is 0 as well when the file could not be used, which has
// then been reported.
int32_t qeImportLayerNames(const qeLibBoard& board, const std::string& path,
                           const std::function<bool(qePcbLayer*, const qeString&)>& rename) {
  std::vector<qeProfileEntry> entries;
  const qeProfileSectionStatus status =
      qeReadProfileSection(path.c_str(), QE_LAYER_NAME_SECTION, QE_LAYER_NAME_FILE_MAX, entries);
  switch (status) {
    case qeProfileSectionStatus::Ok: break;
    case qeProfileSectionStatus::NoSection: return 0;  // nothing to rename
    case qeProfileSectionStatus::NoFile:
      qeMsgReport(kErrorBox, "QEMSG_BROWSER_LAYERFILE_UNREADABLE_S", path.c_str());
      return 0;
    case qeProfileSectionStatus::TooLarge:
      qeMsgReport(kErrorBox, "QEMSG_BROWSER_LAYERFILE_TOOLARGE_S", path.c_str());
      return 0;
    case qeProfileSectionStatus::ValueTooLong:
      qeMsgReport(kErrorBox, "QEMSG_BROWSER_LAYERFILE_VALUETOOLONG_S", path.c_str());
      return 0;
    case qeProfileSectionStatus::NotText:
      qeMsgReport(kErrorBox, "QEMSG_BROWSER_LAYERFILE_NOTTEXT_S", path.c_str());
      return 0;
  }
  const int32_t count = board.GetConductorLayerCount();
  int32_t renamed = 0;
  for (int32_t i = 1; i <= count; ++i) {
    qePcbLayer* layer = qeConductorLayerAt(board, i, count);
    if (layer == nullptr) continue;
    // Keys are looked up as the profile functions do: blanks and case aside.
    const std::string key = std::to_string(i);
    // If a key occurs twice, the first entry is taken. Keys beyond the board's layer count are
    // never asked for and so have no effect.
    auto it = std::find_if(entries.begin(), entries.end(), [&](const qeProfileEntry& e) { return e.key == key; });
    // A missing or empty value keeps the layer's present name, so a file may list just some of the
    // layers.
    if (it == entries.end() || it->value.empty()) continue;
    if (rename(layer, qeString(it->value.c_str()))) ++renamed;
  }
  return renamed;
}

qeBrowserLeftDlg::qeBrowserLeftDlg() : Dialog(LeftTemplate()) {}

// The function-pointer callbacks set in OnInitDialog get m_pOwner as their owner, so the tree's
// pointer to this dialog is taken back when the dialog goes.
qeBrowserLeftDlg::~qeBrowserLeftDlg() {
  if (m_tree) m_tree->m_pOwner = nullptr;
}

// Creates the tree and connects its events. Until this has run m_tree is null, which is why
// Refresh, OnSize and the event handlers test it first.
bool qeBrowserLeftDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  plat::ui::Widget* window = Window();
  m_tree = window->Add<qeBCGPTreeCtrl>(window, IDC_TREE);
  m_tree->m_bMultiSelect = true;
  m_tree->m_pOwner = this;
  m_tree->AcceptFiles(true);
  // The browser's own 16-pixel pictures: documents, layers, folders and
  // attachment kinds, in the numbering of the IMG_ constants.
  m_tree->SetImageStrip(kImageStrip, 16);
  // This is a plain function pointer and cannot capture the dialog, so the dialog comes back
  // through the owner argument that was set as m_pOwner above.
  m_tree->m_pfnOnSelChanged = [](void* owner, TreeItem, TreeItem, qeBCGPTreeCtrl::Cause) {
    static_cast<qeBrowserLeftDlg*>(owner)->OnSelection();
  };
  m_tree->m_pfnOnClick = [](void* owner, TreeItem hit, TreeItem caret) {
    // A click on the item already chosen shows it again.
    if (hit && hit == caret) static_cast<qeBrowserLeftDlg*>(owner)->OnSelection();
  };
  m_tree->m_pfnOnRButtonDown = [](void* owner, uint32_t, int32_t x, int32_t y, int32_t phase) {
    if (phase != 1) return;
    auto* self = static_cast<qeBrowserLeftDlg*>(owner);
    // The row under the pointer is chosen before the menu opens, because commands such as Rename
    // work on the caret and not on the pressed row.
    self->ActivateAt(x, y);
    self->ShowContextMenu(x, y);
  };
  m_tree->m_pfnOnLButtonDblClk = [](void* owner, uint32_t, int32_t x, int32_t y) {
    auto* self = static_cast<qeBrowserLeftDlg*>(owner);
    const TreeItem hit = self->m_tree->HitTest(x, y).item;
    const TreeItem caret = self->m_tree->Caret();
    // OpenAttachment works on the caret, so a hit on a different row is ignored. The attachments
    // header passes this test too, but it has no record and OpenAttachment returns at once.
    if (hit && (caret == 0 || hit == caret) && self->GetGroupItem(hit) == self->m_attachNode &&
        !self->m_tree->ItemText(hit).empty())
      self->OpenAttachment();
  };
  // The open folder is shown only while there are records; an empty attachments node keeps the
  // closed picture even when it is expanded.
  m_tree->m_pfnOnItemExpanded = [](void* owner, TreeItem item, bool expanded) {
    auto* self = static_cast<qeBrowserLeftDlg*>(owner);
    if (item && item == self->m_attachNode)
      self->m_tree->SetItemImage(item, expanded && !self->m_records.empty() ? IMG_OPEN_FOLDER : IMG_FOLDER);
  };
  m_tree->onBeginEdit = [this](TreeItem item) { return OnBeginEdit(item); };
  m_tree->onEndEdit = [this](TreeItem item, const std::string& text) {
    OnEndEdit(item, &text);
    return false;  // the labels come from the renames' refresh or Relabel
  };
  m_tree->onDropFiles = [this](const std::vector<std::string>& paths) { AddAttachmentFiles(paths, true); };
  // The tree was added without a place of its own, so it is laid out once here for the window's
  // present size.
  const plat::WindowRect r = window->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeBrowserLeftDlg::OnSize(int32_t width, int32_t height) {
  if (!m_tree) return;
  // Leaves four pixels free above the tree. The lower bounds matter for a window squeezed to
  // almost nothing: a height of 2 gives 4 here and not -2.
  m_tree->SetRect({0, 4, std::max(0, width), std::max(4, height - 4)});
  m_tree->Invalidate();
}

// ------------------------------------------------------------------- items

TreeItem qeBrowserLeftDlg::Insert(TreeItem parent, const std::string& text, int32_t image, stItem data) {
  // Items are added through this method so that m_items learns what each one stands for. An item
  // put into the tree directly would have no kind, and the menus and selection code would pass it
  // over.
  const TreeItem item = m_tree->Insert(parent, text, image);
  if (item) m_items[item] = data;
  return item;
}

// An item that is 0, not in the table or gone from the tree gives a default stItem, so callers can
// pass a handle that may have died in a rebuild.
qeBrowserLeftDlg::stItem qeBrowserLeftDlg::ItemOf(TreeItem item) const {
  auto it = m_items.find(item);
  return it == m_items.end() || !m_tree || !m_tree->Exists(item) ? stItem{} : it->second;
}

// The type behind the pointer depends on the item's kind, so a caller must read the kind before
// casting. A null result also means that the item cannot be renamed: the edit methods use this as
// their test.
void* qeBrowserLeftDlg::GetDesignObject(TreeItem item) const {
  if (!item || item == m_attachNode || (m_attachNode && m_tree->ParentOf(item) == m_attachNode)) return nullptr;
  const stItem data = ItemOf(item);
  switch (data.kind) {
    case Kind::Schematic:
    case Kind::Sheet:
    case Kind::Board:
    case Kind::Layer: return data.object;
    default: return nullptr;
  }
}

// A leaf answers its parent, so a layer gives its board and a file gives the attachments node. An
// item with children answers itself, and so does the attachments node even when it is empty. The
// tree must exist when the item is not 0.
TreeItem qeBrowserLeftDlg::GetGroupItem(TreeItem item) const {
  if (!item || item == m_attachNode || !m_tree->ChildrenOf(item).empty()) return item;
  return m_tree->ParentOf(item);
}

// The pointer leads into m_records and dies when that vector is refilled. Callers that go on to
// unpack, ask or remove therefore copy the record first.
const stAttachmentInfo* qeBrowserLeftDlg::RecordOf(TreeItem item) const {
  const stItem data = ItemOf(item);
  if (data.kind != Kind::Attachment || data.record < 0 || data.record >= static_cast<int32_t>(m_records.size()))
    return nullptr;
  return &m_records[static_cast<size_t>(data.record)];
}

// Compares addresses of whole designs, so a layer or sheet pointer finds nothing; callers go to
// the layer's or sheet's parent item first.
qePCBView* qeBrowserLeftDlg::ViewOf(const void* design) const {
  if (!m_host || !design) return nullptr;
  for (qePCBView* view : m_host->TreeViews())
    if (view->GetBoardPtr() == design || view->GetSchematic() == design) return view;
  return nullptr;
}

// ----------------------------------------------------------------- refresh

void qeBrowserLeftDlg::Refresh() {
  if (!m_tree) return;
  // The old value is put back at the end instead of plain false, so a rebuild started inside
  // another muted section does not end the muting early.
  const bool wasSyncing = m_syncing;
  m_syncing = true;  // the rebuild's own selection changes are not choices
  m_tree->SetProp("updating", "1");
  // All item handles die in this rebuild, so everything that refers to one is emptied along with
  // the tree. Records go too, since attachment items hold indices into them.
  m_attachNode = 0;
  m_tree->DeleteAll();
  m_tree->m_lstSelected.clear();
  m_items.clear();
  m_records.clear();
  m_firstView = m_secondView = nullptr;
  if (m_host) {
    const std::vector<qePCBView*> views = m_host->TreeViews();
    const auto take = [this](qePCBView* view) {
      if (!m_firstView)
        m_firstView = view;
      else
        m_secondView = view;
    };
    // Schematics come first, then boards, and take() sees the views in the same order as the nodes
    // are added. SyncWithView relies on this when it pairs the first root with m_firstView and the
    // second with m_secondView. A view with both a schematic and a board is listed as a schematic
    // only.
    for (qePCBView* view : views)
      if (view->GetSchematic()) {
        AddSchematicNode(*view->GetSchematic());
        take(view);
      }
    for (qePCBView* view : views)
      if (!view->GetSchematic() && view->GetBoardPtr()) {
        AddBoardNode(*view->GetBoardPtr(), *view);
        take(view);
      }
    AddAttachmentsNode();
  }
  m_tree->EraseProp("updating");
  m_syncing = wasSyncing;
  if (onEntriesChanged) onEntriesChanged();
}

void qeBrowserLeftDlg::AddSchematicNode(qeSchematic& schematic) {
  const TreeItem node =
      Insert(0, static_cast<const char*>(schematic.texts[0]), IMG_SCHEMATIC, {Kind::Schematic, &schematic, -1});
  const auto& sheets = schematic.GetSheets();
  // Counts the sheets that exist, so an empty slot in the list leaves no gap in the numbers shown.
  // This is the place in the tree, not the sheet's own number.
  int32_t count = 0;
  for (int32_t i = 0; i < sheets.GetCount(); ++i)
    if (qeSchSheet* sheet = sheets.GetAt(i))
      Insert(node, Numbered(++count, sheet->GetName()), IMG_SHEET, {Kind::Sheet, sheet, -1});
  m_tree->Expand(node, true);
}

// Packs the colour as red, green, blue from the high byte down: 255, 128, 0 becomes 0xFF8000.
// Without a display database the answer is -1.
int32_t qeBrowserLeftDlg::LayerSwatch(const qePCBView& view, const qePcbLayer& layer) {
  const qeDisplayDB* display = view.GetDisplayDB(0);
  if (display == nullptr) return -1;
  qeColor colour;
  display->GetColor(static_cast<uint32_t>(layer.GetLayer()), QE_CLASS_LAYER, colour);
  return colour.GetRed() << 16 | colour.GetGreen() << 8 | colour.GetBlue();
}

// Changes only the colours of existing items, so the selection, the expanded nodes and an edit in
// progress need no rebuild.
void qeBrowserLeftDlg::UpdateSwatches() {
  if (!m_tree || !m_host) return;
  for (const auto& [item, data] : m_items) {
    if (data.kind != Kind::Layer || !m_tree->Exists(item)) continue;
    const auto* layer = static_cast<const qePcbLayer*>(data.object);
    const TreeItem board = m_tree->ParentOf(item);
    // A layer does not lead to its view directly: the parent item holds the board, and the board
    // finds the view whose colours count.
    const qePCBView* view = ViewOf(ItemOf(board).object);
    if (view != nullptr) m_tree->SetItemSwatch(item, LayerSwatch(*view, *layer));
  }
}

void qeBrowserLeftDlg::AddBoardNode(qeLibBoard& board, const qePCBView& view) {
  const int32_t kind = KindBits(board);
  const bool gerber = (kind & (kGerberKind | kOdbKind)) != 0;
  const TreeItem node = Insert(0, static_cast<const char*>(board.GetName()), gerber ? IMG_GERBER : IMG_BOARD,
                               {Kind::Board, &board, -1});
  const int32_t count = board.GetConductorLayerCount();
  // Numbers the layers that are listed, while i stays the position in the board. If position 2 of
  // four is excluded, positions 1, 3 and 4 are shown with the numbers 1, 2 and 3.
  int32_t shown = 0;
  for (int32_t i = 1; i <= count; ++i) {
    qePcbLayer* layer = qeConductorLayerAt(board, i, count);
    if (layer == nullptr || layer->IsExcluded()) continue;
    int32_t image = IMG_LAYER;
    if (gerber)
      image = board.GetDrillLayers().Lookup(layer->GetLayer()) ? IMG_GERBER_LAYER_ON : IMG_GERBER_LAYER;
    else if (layer->GetLayer() == 1)
      image = IMG_TOP;
    else if (layer->GetLayer() == kBottomLayerId)
      image = IMG_BOTTOM;
    // The item's picture is the layer's own colour, as the view and the
    // Layer page show it; the image number keeps saying which layer it is.
    const TreeItem item = Insert(node, Numbered(++shown, layer->GetName()), image, {Kind::Layer, layer, -1});
    if (item) m_tree->SetItemSwatch(item, LayerSwatch(view, *layer));
  }
  m_tree->Expand(node, true);
}

void qeBrowserLeftDlg::Relabel() {
  if (!m_tree) return;
  // Starts again at each design node, which works because a design comes before its own layers or
  // sheets in the list. This also closes the gaps after a deletion and puts the numbers back that
  // were taken off for an edit.
  int32_t counter = 0;
  for (TreeItem item : m_tree->VisibleItems()) {
    const stItem data = ItemOf(item);
    if (data.kind == Kind::Schematic || data.kind == Kind::Board) {
      counter = 0;
    } else if (data.kind == Kind::Layer) {
      m_tree->SetItemText(item, Numbered(++counter, static_cast<qePcbLayer*>(data.object)->GetName()));
    } else if (data.kind == Kind::Sheet) {
      m_tree->SetItemText(item, Numbered(++counter, static_cast<qeSchSheet*>(data.object)->GetName()));
    }
  }
  m_tree->SetFocus();
}

// --------------------------------------------------------------- selection

void qeBrowserLeftDlg::OnSelection() {
  // Changes made under m_syncing come from a rebuild, a deletion or SyncWithView and must not be
  // sent to the views as if the user had chosen something.
  if (m_syncing || !m_host || !m_host->TreeFrame() || !m_tree) return;
  const TreeItem item = m_tree->Caret();
  if (!item) return;
  // m_attachNode is 0 while no attachments node is shown, so it is tested before the group is
  // compared with it. Attachments belong to no view and are not dispatched.
  if (m_attachNode && GetGroupItem(item) == m_attachNode) {
    // Attached files are chosen one at a time.
    for (TreeItem other : m_tree->Selection())
      if (other != item) m_tree->SetItemSelected(other, false);
    return;
  }
  DispatchItem(item);
}

void qeBrowserLeftDlg::DispatchItem(TreeItem item) {
  const stItem data = ItemOf(item);
  qeViewFrame* frame = m_host->TreeFrame();
  qeEventManager events;
  // Showing the item can lead back into SyncWithView. While this flag is set, that method keeps
  // the chosen node or the set of chosen layers instead of replacing it with the view's own state.
  m_dispatching = true;
  switch (data.kind) {
    case Kind::Layer: events.ShowLayer(static_cast<qePcbLayer*>(data.object), frame); break;
    case Kind::Board: events.ShowBoard(static_cast<qeLibBoard*>(data.object), frame); break;
    case Kind::Schematic:
      // Choosing the whole schematic makes both list pages cover every sheet; choosing one sheet
      // limits them to the current one. The switch is set before the event so that lists filled by
      // it already use the new setting.
      if (m_right)
        for (int page : {0, 1}) m_right->GetPage(page).SetActiveSheetOnly(false);
      events.ShowSchematic(static_cast<qeSchematic*>(data.object), frame);
      break;
    case Kind::Sheet:
      if (m_right)
        for (int page : {0, 1}) m_right->GetPage(page).SetActiveSheetOnly(true);
      events.ShowSheet(static_cast<qeSchSheet*>(data.object), frame);
      break;
    default: break;
  }
  m_dispatching = false;
}

void qeBrowserLeftDlg::SyncWithView() {
  if (!m_host || !m_tree) return;
  qePCBView* view = m_host->TreeFrame() ? m_host->TreeFrame()->GetActiveDesignView() : nullptr;
  const std::vector<TreeItem> roots = m_tree->ChildrenOf(0);
  if (!view || roots.empty()) return;
  TreeItem node = 0;
  // Roots are paired with views by the order in which Refresh added them. A view that is neither
  // of the two leaves the tree as it is.
  if (view == m_firstView)
    node = roots[0];
  else if (view == m_secondView && roots.size() > 1)
    node = roots[1];
  if (!node || ItemOf(node).kind == Kind::AttachmentsNode) return;
  const bool wasSyncing = m_syncing;
  m_syncing = true;
  for (TreeItem item : m_tree->VisibleItems()) {
    m_tree->SetItemSelected(item, false);
    m_tree->SetItemBold(item, false);
  }
  const auto mark = [this](TreeItem item) {
    m_tree->SetItemSelected(item, true);
    m_tree->SetItemBold(item, true);
  };
  qeDisplayDB& display = view->GetDisplay();
  const auto clearChosen = [](qeDisplayDB& d) {
    // The keys are gathered first and switched off afterwards, so the set is not changed while the
    // iterator is still walking it.
    std::vector<uint32_t> chosen;
    for (auto it = d.GetForcedLayerIterator(); it.GetNode() != nullptr; it++) chosen.push_back(it.GetKey());
    for (uint32_t layer : chosen) d.SetForcedLayer(layer, false);
  };
  const std::vector<TreeItem> children = m_tree->ChildrenOf(node);
  const TreeItem caret = m_tree->Caret();
  if (view->GetSchematic()) {
    m_tree->m_lstSelected.clear();
    // Layers forced visible in either view are released, since a schematic has become the active
    // design and no layer choice of the tree stands any longer.
    for (qePCBView* v : {m_firstView, m_secondView})
      if (v) clearChosen(v->GetDisplay());
    // The user has just picked the schematic itself, so its node stays marked; otherwise the mark
    // would jump to the active sheet.
    if (m_dispatching && caret == node) {
      mark(node);
    } else if (!children.empty()) {
      // The smaller of the two counts bounds the loop, as the tree and the display may differ in
      // their number of sheets. The match itself is made on the sheet's own number, not on its
      // place in the list.
      const int32_t sheets = std::min<int32_t>(display.GetSheetCount(), static_cast<int32_t>(children.size()));
      for (int32_t i = 0; i < sheets; ++i) {
        const stItem data = ItemOf(children[static_cast<size_t>(i)]);
        if (data.kind == Kind::Sheet && static_cast<qeSchSheet*>(data.object)->GetNumber() == display.GetActiveSheet()) {
          mark(children[static_cast<size_t>(i)]);
          break;
        }
      }
    } else if (caret == node) {
      m_tree->SetItemSelected(node, true);
    }
  } else if (!m_dispatching || caret == node) {
    // Reached when the view changed by itself or when the board node was chosen. Either way the
    // old set of layers no longer applies: the mark goes to the active layer if only that one is
    // shown, else to the board.
    m_tree->m_lstSelected.clear();
    clearChosen(display);
    if (display.IsActiveLayerOnly()) {
      const int32_t count = display.GetLayerCount();
      int32_t position = 0;
      for (TreeItem child : children) {
        if (ItemOf(child).kind != Kind::Layer) continue;
        ++position;
        const int32_t id = position == count && count != 1 ? kBottomLayerId : position;
        if (id == display.GetActiveLayer() ||
            static_cast<qePcbLayer*>(ItemOf(child).object)->GetLayer() == display.GetActiveLayer()) {
          mark(child);
          break;
        }
      }
    } else {
      mark(node);
    }
  } else {
    // A selection of layers is being shown: the chosen layers of this
    // board become the view's set; others leave the selection.
    clearChosen(display);
    std::vector<TreeItem> kept;
    for (TreeItem item : m_tree->m_lstSelected) {
      if (!m_tree->Exists(item)) continue;
      if (item == node) {
        // The board node stays only when it is the sole choice. Chosen together with layers it is
        // dropped, so the layers decide what is shown.
        if (m_tree->m_lstSelected.size() == 1) kept.push_back(item);
        continue;
      }
      if (m_tree->ParentOf(item) != node) continue;
      kept.push_back(item);
      if (ItemOf(item).kind == Kind::Layer)
        display.SetForcedLayer(static_cast<uint32_t>(static_cast<qePcbLayer*>(ItemOf(item).object)->GetLayer()), true);
    }
    TreeItem active = 0;
    // Looks for the item to make current: the view's active layer if it was kept, else the first
    // kept layer. With layers 3 and 2 kept and layer 2 active, the loop first takes 3 and then
    // replaces it with 2.
    for (TreeItem item : kept) {
      const stItem data = ItemOf(item);
      if (data.kind != Kind::Layer) continue;
      const int32_t id = static_cast<qePcbLayer*>(data.object)->GetLayer();
      if (id == display.GetActiveLayer()) active = item;
      if (!active && item == kept.front()) active = item;
    }
    // Nothing of this board is left in the selection, so the view's active layer stands in and is
    // forced visible as the single choice.
    if (!active && kept.empty()) {
      for (TreeItem child : children)
        if (ItemOf(child).kind == Kind::Layer &&
            static_cast<qePcbLayer*>(ItemOf(child).object)->GetLayer() == display.GetActiveLayer()) {
          active = child;
          kept.push_back(child);
          display.SetForcedLayer(static_cast<uint32_t>(display.GetActiveLayer()), true);
        }
    }
    m_tree->m_lstSelected = kept;
    for (TreeItem item : kept) m_tree->SetItemSelected(item, true);
    if (active) {
      // The forced layers and the active layer are all settled by now, so the visible objects are
      // worked out once, from the final state.
      display.SetActiveLayer(static_cast<qePcbLayer*>(ItemOf(active).object)->GetLayer());
      display.UpdateVisibleObjects();
      mark(active);
    }
  }
  m_syncing = wasSyncing;
}

// ---------------------------------------------------------- mouse and menus

void qeBrowserLeftDlg::ActivateAt(int32_t x, int32_t y) {
  if (!m_host || !m_host->TreeFrame() || !m_tree) return;
  const TreeItem hit = m_tree->HitTest(x, y).item;
  if (!hit) return;
  const stItem data = ItemOf(hit);
  // A right press on a row that is already current and selected changes nothing, which keeps a
  // selection of several layers alive for the menu.
  const bool selected = m_tree->Caret() == hit && m_tree->Selected(hit);
  // For a layer or a sheet the group item is its design, and that leads to the view to be changed.
  qePCBView* view = ViewOf(ItemOf(GetGroupItem(hit)).object);
  switch (data.kind) {
    case Kind::Layer:
      if (selected) return;
      if (view) {
        // The view gets its active layer before the item is selected below, so whatever follows
        // from the selection finds the layer already current.
        view->GetDisplay().SetActiveLayer(static_cast<qePcbLayer*>(data.object)->GetLayer());
        view->GetDisplay().UpdateVisibleObjects();
      }
      break;
    case Kind::Board:
    case Kind::Schematic:
      if (selected) return;
      break;
    case Kind::Sheet:
      if (selected) return;
      if (view) view->GetDisplay().SetActiveSheet(static_cast<qeSchSheet*>(data.object)->GetNumber());
      break;
    // Attachment rows end here; ShowContextMenu chooses them itself.
    default: return;
  }
  m_tree->m_lstSelected.clear();
  m_tree->ClearSelection();
  m_tree->Select(hit);
}

void qeBrowserLeftDlg::ShowContextMenu(int32_t x, int32_t y) {
  if (!m_host || !m_host->TreeFrame() || !m_tree) return;
  if (m_host->TreeFrame()->GetToolMode() == 8) return;
  const TreeItem hit = m_tree->HitTest(x, y).item;
  if (!hit) return;
  plat::ui::Menu menu;
  plat::ui::Menu popup;
  std::string title;
  const stItem data = ItemOf(hit);
  if (m_attachNode && GetGroupItem(hit) == m_attachNode) {
    // Attached files are chosen one at a time: the hit one becomes the choice.
    if (m_tree->Caret() != hit) m_tree->Select(hit);
    if (hit == m_attachNode) {
      title = "Attachments Header";
      popup.Append(ID_ATT_ADD, "Add attachment...");
      popup.Append(ID_ATT_DELETEALL, "Delete all attachments");
      if (m_records.empty()) popup.Find(ID_ATT_DELETEALL)->enabled = false;
    } else {
      title = "Attachments Item";
      popup.Append(ID_ATT_OPEN, "Open");
      popup.Append(ID_ATT_SAVEAS, "Save As...");
      popup.Append(ID_ATT_DELETE, "Delete");
    }
  } else if (data.kind == Kind::Schematic) {
    title = "Schematic";
    popup.Append(ID_SCH_RENAME, "Rename").Append(ID_SCH_CLOSEALL, "Close all").Append(ID_SCH_DELETE, "Delete");
  } else if (data.kind == Kind::Board) {
    // The Gerber board has command ids of its own. In RunCommand its Rename and Close all share
    // the handling of the other designs, but its Delete has no action.
    const bool gerber = IsGerber(*static_cast<qeLibBoard*>(data.object));
    title = gerber ? "Gerber" : "PCB";
    popup.Append(ID_ADD_GERBER, "Add gerber...")
        .Append(ID_IMPORT_LAYER, "Import Layer...")
        .Append(ID_EXPORT_LAYER, "Export Layer...")
        .Append(gerber ? ID_GBR_RENAME : ID_PCB_RENAME, "Rename")
        .Append(gerber ? ID_GBR_CLOSEALL : ID_PCB_CLOSEALL, "Close all")
        .Append(gerber ? ID_GBR_DELETE : ID_PCB_DELETE, "Delete");
  } else if (data.kind == Kind::Layer) {
    qePCBView* active = m_host->TreeFrame()->GetActiveDesignView();
    const qeLibBoard* board = active ? active->GetBoardPtr() : nullptr;
    // Layer commands need an active board view. If a schematic is active or there is no view, no
    // menu opens for a layer.
    if (!board || active->GetSchematic()) return;
    title = "Layer";
    popup.Append(ID_LAYER_RENAME, "Rename").Append(ID_LAYER_DELETE, "Delete");
    // Only layers of a Gerber board can be removed. DeleteItem makes the same test on the layer's
    // own board, because the Delete key gets there without this menu.
    popup.Find(ID_LAYER_DELETE)->enabled = IsGerber(*board);
  } else if (data.kind == Kind::Sheet) {
    title = "SchSheet";
    popup.Append(ID_SHEET_RENAME, "Rename").Append(ID_SHEET_DELETE, "Delete");
  } else {
    return;
  }
  menu.AppendPopup(title, popup);
  plat::ui::Menu shown = menu.SubMenu(0);
  // x and y count from the tree's corner while the menu is placed on the screen, so the tree's
  // screen position is added.
  const plat::WindowRect at = m_tree->ScreenRect();
  const int32_t command = plat::ui::TrackPopupPlain(shown, at.left + x, at.top + y, Window());
  if (command) RunCommand(command, hit);
}

void qeBrowserLeftDlg::RunCommand(int32_t command, TreeItem item) {
  // Taken before the command runs, as a command may rebuild the tree and leave the item dead.
  const stItem data = ItemOf(item);
  switch (command) {
    case ID_SCH_RENAME:
    case ID_PCB_RENAME:
    case ID_GBR_RENAME: StartRename(); break;
    case ID_SCH_CLOSEALL:
    case ID_PCB_CLOSEALL:
    case ID_GBR_CLOSEALL:
      if (m_host) m_host->CloseAllDesigns();
      break;
    case ID_SCH_DELETE:
    case ID_PCB_DELETE:
      if (m_host) m_host->CloseActiveDesign();
      break;
    case ID_IMPORT_LAYER:
      if (data.kind == Kind::Board) ImportLayerNames(static_cast<qeLibBoard*>(data.object));
      break;
    case ID_EXPORT_LAYER:
      if (data.kind == Kind::Board) ExportLayerNames(static_cast<qeLibBoard*>(data.object));
      break;
    case ID_LAYER_RENAME:
    case ID_SHEET_RENAME:
      if (GetDesignObject(item)) {
        // The label reads like "3:GND", so the bare name is put in before the edit; otherwise the
        // number would end up in the new name. Relabel puts the number back if the edit is
        // cancelled or the rename refused.
        m_tree->SetItemText(item, data.kind == Kind::Layer
                                      ? std::string(static_cast<qePcbLayer*>(data.object)->GetName())
                                      : std::string(static_cast<qeSchSheet*>(data.object)->GetName()));
        m_tree->BeginLabelEdit(item);
      }
      break;
    case ID_LAYER_DELETE:
    case ID_SHEET_DELETE: DeleteItem(item); break;
    // The attachment commands act on the caret, which ShowContextMenu has already moved to the
    // pressed row.
    case ID_ATT_OPEN: OpenAttachment(); break;
    case ID_ATT_SAVEAS: SaveAttachmentAs(); break;
    case ID_ATT_DELETE: RemoveAttachment(); break;
    case ID_ATT_ADD: AddAttachments(); break;
    case ID_ATT_DELETEALL: RemoveAllAttachments(); break;
    default: break;  // "Add gerber..." and the Gerber board's "Delete" do nothing
  }
}

// ---------------------------------------------------------- label editing

void qeBrowserLeftDlg::StartRename() {
  // Only one edit runs at a time. m_editing is set in OnBeginEdit and cleared in OnEndEdit, and
  // the tree's own state is asked as well.
  if (!m_tree || m_editing || m_tree->Editing()) return;
  const TreeItem item = m_tree->Caret();
  if (!GetDesignObject(item)) return;
  const stItem data = ItemOf(item);
  if (data.kind == Kind::Layer)
    m_tree->SetItemText(item, static_cast<const char*>(static_cast<qePcbLayer*>(data.object)->GetName()));
  m_tree->BeginLabelEdit(item);
}

// The tree asks here before it opens the edit field, and false refuses the edit. Attachments are
// refused this way, as they have no design object.
bool qeBrowserLeftDlg::OnBeginEdit(TreeItem item) {
  // Only design objects are named in the tree.
  if (!GetDesignObject(item)) return false;
  m_editing = true;
  return true;
}

void qeBrowserLeftDlg::OnEndEdit(TreeItem item, const std::string* text) {
  m_editing = false;
  const stItem data = ItemOf(item);
  // A null text means the edit was cancelled. Layers and sheets then need their numbers back; a
  // design's label has no number and stays as it was.
  if (!text) {
    if (data.kind == Kind::Layer || data.kind == Kind::Sheet) Relabel();
    return;
  }
  const qeString name(text->c_str());
  switch (data.kind) {
    case Kind::Schematic:
    case Kind::Board:
      if (qePCBView* view = ViewOf(data.object)) view->SetDesignName(name);
      break;
    case Kind::Sheet:
      if (!m_host || !m_host->RenameTreeSheet(static_cast<qeSchSheet*>(data.object), name)) Relabel();
      break;
    case Kind::Layer:
      // A single rename passes true here, while an import passes false for each layer and has the
      // host refresh once at the end.
      if (!m_host || !m_host->RenameTreeLayer(static_cast<qePcbLayer*>(data.object), name, true)) Relabel();
      break;
    default: break;
  }
}

bool qeBrowserLeftDlg::PreTranslate(const plat::ui::InputEvent& event) {
  using K = plat::ui::InputEvent::Kind;
  if (event.kind != K::KeyDown || !m_tree) return Dialog::PreTranslate(event);
  switch (event.key) {
    case plat::ui::kKeyEscape:
      if (const TreeItem item = m_tree->Editing()) {
        // The tree tells nobody of a cancelled edit.
        m_tree->EndLabelEdit(nullptr);
        OnEndEdit(item, nullptr);
      }
      // Escape and Return are consumed even when no label is being edited, so they never reach the
      // base dialog from here.
      return true;
    case plat::ui::kKeyReturn:
      if (m_tree->Editing()) {
        // The typed text reaches the model as the edit field's text.
        const std::string typed = m_tree->Prop("edittext");
        m_tree->EndLabelEdit(&typed);
      }
      return true;
    case plat::ui::kKeyF2: {
      // F2 during an edit, or on an item that cannot be renamed, is left to the base dialog.
      if (m_tree->Editing() || !GetDesignObject(m_tree->Caret())) return Dialog::PreTranslate(event);
      const TreeItem item = m_tree->Caret();
      const stItem data = ItemOf(item);
      if (data.kind == Kind::Layer)
        m_tree->SetItemText(item, static_cast<const char*>(static_cast<qePcbLayer*>(data.object)->GetName()));
      else if (data.kind == Kind::Sheet)
        m_tree->SetItemText(item, static_cast<const char*>(static_cast<qeSchSheet*>(data.object)->GetName()));
      m_tree->BeginLabelEdit(item);
      return true;
    }
    case plat::ui::kKeyDelete:
      // False means that nothing was removed, for example during a label edit; the key then goes
      // on to the base dialog.
      if (DeleteItem()) return true;
      break;
    default: break;
  }
  return Dialog::PreTranslate(event);
}

// ------------------------------------------------------------------ delete

bool qeBrowserLeftDlg::DeleteItem(TreeItem item) {
  if (!m_tree) return false;
  // Called without an item, as from the Delete key, it works on the caret.
  if (!item) item = m_tree->Caret();
  if (!item) return false;
  if (m_attachNode && GetGroupItem(item) == m_attachNode) {
    if (item == m_attachNode) return false;
    // RemoveAttachment takes the caret as its item, so the row is selected first. The header
    // itself is refused above.
    m_tree->Select(item);
    RemoveAttachment();
    return true;
  }
  // While a label is being edited, Delete belongs to the text and must not remove the design
  // object.
  if (m_editing || m_tree->Editing()) return false;
  const stItem data = ItemOf(item);
  qeViewFrame* frame = m_host ? m_host->TreeFrame() : nullptr;
  qeEventManager events;
  if (data.kind == Kind::Sheet) {
    const bool wasSyncing = m_syncing;
    // The item leaves the table and the tree before the sheet is removed from the model, so no
    // item is left pointing at a removed sheet. The pointer needed for the event is still in data.
    m_syncing = true;
    if (m_tree->Exists(item)) {
      m_items.erase(item);
      m_tree->Delete(item);
    }
    m_syncing = wasSyncing;
    events.RemoveSheet(static_cast<qeSchSheet*>(data.object), frame);
    Relabel();
    return true;
  }
  if (data.kind != Kind::Layer) return false;
  // The layer's board is its node's.
  const stItem board = ItemOf(m_tree->ParentOf(item));
  if (board.kind != Kind::Board || !IsGerber(*static_cast<const qeLibBoard*>(board.object))) return false;
  // Each removal may rebuild the tree, which frees the items: the chosen
  // layers are taken first and the items are not walked again.
  std::vector<qePcbLayer*> layers;
  std::vector<TreeItem> chosen = m_tree->m_lstSelected;
  m_tree->CollectSelectedItems(chosen);
  // If the item is not part of the selection, it alone is deleted and the selected layers stay.
  if (std::find(chosen.begin(), chosen.end(), item) == chosen.end()) chosen = {item};
  for (TreeItem i : chosen) {
    const stItem d = ItemOf(i);
    // The same layer may turn up twice, since the list joins two sources, and it must be removed
    // from the model only once.
    if (d.kind == Kind::Layer && std::find(layers.begin(), layers.end(), d.object) == layers.end())
      layers.push_back(static_cast<qePcbLayer*>(d.object));
  }
  // Items that go are no choice of the user's: nothing is shown for them.
  const bool wasSyncing = m_syncing;
  m_syncing = true;
  for (TreeItem i : chosen)
    if (ItemOf(i).kind == Kind::Layer && m_tree->Exists(i)) {
      m_items.erase(i);
      m_tree->Delete(i);
    }
  m_tree->m_lstSelected.clear();
  m_syncing = wasSyncing;
  // The second argument is true for the last layer only: three layers pass false, false, true.
  for (size_t i = 0; i < layers.size(); ++i) events.RemoveLayer(layers[i], i + 1 == layers.size(), frame);
  Relabel();
  return true;
}

// ------------------------------------------------------------- attachments

int32_t qeBrowserLeftDlg::AttachmentImage(const std::string& fileName) {
  // Each list has a blank before and after every extension, and the search includes those blanks,
  // so only whole words match: "doc" is not found inside "docx". "Plan.XLSX" is lowered to "xlsx"
  // and gets picture 15.
  static const struct {
    const char* extensions;
    int32_t image;
  } kImages[] = {{" zip tar tgz 7z rar alz egg ", 11}, {" pdf ", 12}, {" ppt pptx ", 13}, {" doc docx rtf ", 14},
                 {" xls xlsx xlsm csv ", 15},          {" hwp ", 16}, {" txt ", 17},      {" png jpg bmp gif ", 18},
                 {" avi mp4 wmv mov asf ", 19},         {" htm html svg ", 20}, {" exe bat vbs ", 21}, {" gul ", 22}};
  std::string ext = ExtensionOf(fileName);
  if (ext.empty()) return IMG_FILE;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char beyond ASCII can have.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& entry : kImages)
    if (std::string(entry.extensions).find(" " + ext + " ") != std::string::npos) return entry.image;
  return IMG_FILE;
}

// A file counts as a program by its extension, in either case, or by any execute bit on a regular
// file. stat follows links, so a link is judged by its target; a file that cannot be examined
// counts by its extension only.
bool qeBrowserLeftDlg::IsRunnable(const std::string& path) {
  static const char* const kRunnable[] = {"exe", "bat", "vbs", "sh", "desktop", "appimage", "jar", "py"};
  const std::string ext = ExtensionOf(FileNameOf(path));
  for (const char* e : kRunnable)
    if (SameText(ext, e)) return true;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

void qeBrowserLeftDlg::SetAttachmentsText() {
  // Keeps the label and the picture in step with m_records, so it has to be called after each
  // change of that list. Three records give "Attachments (3)", none gives the bare word and the
  // closed folder.
  if (!m_attachNode) return;
  m_tree->SetItemText(m_attachNode, m_records.empty()
                                        ? std::string(kUserKey)
                                        : std::string(kUserKey) + " (" + std::to_string(m_records.size()) + ")");
  if (m_records.empty()) m_tree->SetItemImage(m_attachNode, IMG_FOLDER);
  if (onEntriesChanged) onEntriesChanged();
}

void qeBrowserLeftDlg::AddAttachmentsNode() {
  if (!m_host || !m_tree) return;
  qeViewFrame* frame = m_host->TreeFrame();
  if (!frame || !frame->GetActiveDesignView()) return;
  // Every record is listed: two documents may each carry an a.pdf.
  m_records = frame->GetAttachments();
  // Sorts indices and leaves m_records in its own order, because each item stores its index there.
  // The stable sort keeps files of the same name in the order of the records.
  std::vector<int32_t> order(m_records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
    return FileNameOf(m_records[static_cast<size_t>(a)].file) < FileNameOf(m_records[static_cast<size_t>(b)].file);
  });
  m_attachNode = Insert(0, kUserKey, IMG_FOLDER, {Kind::AttachmentsNode, nullptr, -1});
  SetAttachmentsText();
  for (int32_t index : order) {
    const std::string name = FileNameOf(m_records[static_cast<size_t>(index)].file);
    Insert(m_attachNode, name, AttachmentImage(name), {Kind::Attachment, nullptr, index});
  }
  if (!m_records.empty()) m_tree->Expand(m_attachNode, true);
}

// Answers the folder for unpacked files and creates it when needed. An empty string means it could
// not be had with the right owner and mode, and callers must then unpack nothing.
std::string qeBrowserLeftDlg::AttachmentsFolder() const {
  qeViewFrame* frame = m_host ? m_host->TreeFrame() : nullptr;
  if (!frame) return {};
  std::string temp = frame->GetTempFolder();
  if (temp.empty()) temp = plat::TempFolder();
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  const std::string base = temp + "/norvane";
  const std::string folder = base + "/attachments";
  // Both folders are this user's alone: another user of a shared temporary
  // folder could otherwise put a file or link where the attachment goes.
  for (const std::string& f : {base, folder}) {
    ::mkdir(f.c_str(), 0700);
    struct stat info;
    // The result of mkdir is not looked at, since the folder often exists already; this check
    // decides instead. lstat does not follow links, so a link in the folder's place fails the test
    // even if it leads to a folder.
    if (::lstat(f.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return {};
    if ((info.st_mode & 0777) != 0700 && ::chmod(f.c_str(), 0700) != 0) return {};
  }
  return folder;
}

void qeBrowserLeftDlg::OpenAttachment() {
  // m_opening stops a second opening while the first is still busy, for instance while its
  // question is on the screen.
  if (!m_host || !m_host->TreeFrame() || m_opening || !m_tree) return;
  const stAttachmentInfo* found = RecordOf(m_tree->Caret());
  if (!found) return;
  const stAttachmentInfo record = *found;
  qeViewFrame* frame = m_host->TreeFrame();
  // There is no early return from here on: a failure travels in ready to the end, where the flag
  // and the tool mode are put back.
  m_opening = true;
  frame->SetToolMode(9);
  std::string target = record.file;
  bool ready = true;
  // Files the user added are opened where they lie; anything else is unpacked first and the copy
  // is opened.
  if (!SameText(record.key, kUserKey)) {
    const std::string folder = AttachmentsFolder();
    // The record has to be a bare file name. For "sub/a.pdf" this gives "a.pdf", which differs
    // from the record, and the file is then not unpacked.
    const std::string name = FileNameOf(record.file);
    target = folder + "/" + name;
    // The container writes through a temporary file and renames it.
    ready = !folder.empty() && name == record.file && name != ".." && frame->ExtractAttachment(record, folder) &&
            plat::IsRegularFile(target);
    if (!ready) qeMsgReport(kErrorBox, "QEMSG_BROWSER_ATTACH_UNPACKFAILED_S", record.file.c_str());
  }
  if (ready && IsRunnable(target)) {
    // Packaged files come from other people: a program runs only when the
    // user says so.
    if (!qeMsgBoxesEnabled()) {
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_BROWSER_ATTACH_REFUSED_S", target.c_str());
      ready = false;
    } else {
      ready = m_host->AskYesNo(CatalogueText("QEMSG_BROWSER_ATTACH_RUNNABLE_S", FileNameOf(target)), true);
    }
  }
  if (ready && !plat::ui::OpenFile(target))
    qeMsgReport(kErrorBox, "QEMSG_BROWSER_ATTACH_OPENFAILED_S", target.c_str());
  m_opening = false;
  frame->SetToolMode(0);
}

// Reads the whole source before touching the target, so an unreadable source changes nothing.
bool qeBrowserLeftDlg::CopyReplacing(const std::string& source, const std::string& target) {
  std::string bytes;
  if (!plat::ReadWholeFile(source, bytes)) return false;
  struct stat info;
  // A new file gets 0644, while an existing target keeps its own permission bits: one with 0600
  // stays 0600.
  uint32_t mode = 0644;
  if (::stat(target.c_str(), &info) == 0) mode = info.st_mode & 0777;
  // The old file stays until the copy is whole.
  return plat::ReplaceFileAtomically(target, bytes, mode);
}

void qeBrowserLeftDlg::SaveAttachmentAs() {
  if (!m_host || !m_host->TreeFrame() || !m_tree) return;
  const stAttachmentInfo* found = RecordOf(m_tree->Caret());
  if (!found) return;
  // The copy stays valid while the file dialog is open, even if the tree and m_records are rebuilt
  // meanwhile.
  const stAttachmentInfo record = *found;
  std::string source = record.file;
  const bool packaged = !SameText(record.key, kUserKey);
  if (packaged) {
    const std::string folder = AttachmentsFolder();
    const std::string name = FileNameOf(record.file);
    source = folder + "/" + name;
    if (folder.empty() || name != record.file || !m_host->TreeFrame()->ExtractAttachment(record, folder) ||
        !plat::IsRegularFile(source)) {
      qeMsgReport(kErrorBox, "QEMSG_BROWSER_ATTACH_UNPACKFAILED_S", record.file.c_str());
      return;
    }
  }
  const std::string name = FileNameOf(source);
  const std::string ext = ExtensionOf(name);
  plat::ui::FileDialogOptions options;
  options.save = true;
  options.title = "Save as";
  options.fileName = name;
  options.filters = {{"File types (*." + ext + ")", "*." + ext}};
  std::string path;
  if (!plat::ui::ChooseFile(m_host->TreeDialogOwner(), options, path)) return;
  if (!CopyReplacing(source, path)) {
    qeMsgReport(kErrorBox, "QEMSG_BROWSER_ATTACH_COPYFAILED_SS", name.c_str(), path.c_str());
    return;
  }
  // The unpacked copy was needed only as the source. A file the user added was read in place and
  // must stay.
  if (packaged) plat::DeleteFile(source);
}

void qeBrowserLeftDlg::RemoveAttachment() {
  if (!m_host || !m_tree) return;
  const TreeItem item = m_tree->Caret();
  const stAttachmentInfo* record = RecordOf(item);
  if (!record) return;
  // record points into m_records, which is filled anew below, so the host is given a copy.
  const stAttachmentInfo copy = *record;
  m_items.erase(item);
  m_tree->Delete(item);
  m_host->RemoveAttachmentRecord(copy);
  m_records = m_host->TreeFrame() ? m_host->TreeFrame()->GetAttachments() : std::vector<stAttachmentInfo>{};
  // The other items keep their records: they are found again by content.
  for (auto& [i, data] : m_items) {
    if (data.kind != Kind::Attachment) continue;
    data.record = -1;
    for (size_t r = 0; r < m_records.size() && data.record < 0; ++r)
      if (FileNameOf(m_records[r].file) == m_tree->ItemText(i)) {
        bool taken = false;
        for (const auto& [j, other] : m_items) taken = taken || (j != i && other.record == static_cast<int32_t>(r));
        if (!taken) data.record = static_cast<int32_t>(r);
      }
  }
  SetAttachmentsText();
}

void qeBrowserLeftDlg::RemoveAllAttachments() {
  if (!m_host || !m_host->TreeFrame() || !m_tree) return;
  m_host->TreeFrame()->RemoveAllAttachments();
  m_records.clear();
  // The node itself stays, and its label and picture go back to those of an empty list.
  if (m_attachNode) {
    for (TreeItem child : m_tree->ChildrenOf(m_attachNode)) {
      m_items.erase(child);
      m_tree->Delete(child);
    }
    SetAttachmentsText();
  }
}

void qeBrowserLeftDlg::AddAttachments() {
  if (!m_host || !m_host->TreeFrame()) return;
  plat::ui::FileDialogOptions options;
  options.title = "Add File to Attachments Folder";
  options.filters = {{"All Files (*.*)", "*.*"}};
  options.multiple = true;
  std::vector<std::string> paths;
  if (!plat::ui::ChooseFiles(m_host->TreeDialogOwner(), options, paths)) return;
  // The false marks files picked in the dialog: the question about replacing is worded for that
  // case, and the checks made on dropped paths are skipped.
  AddAttachmentFiles(paths, false);
}

void qeBrowserLeftDlg::AddAttachmentFiles(const std::vector<std::string>& paths, bool dropped) {
  if (!m_host || !m_host->TreeFrame()) return;
  qeViewFrame* frame = m_host->TreeFrame();
  // The question is asked at the first name already attached, and the answer holds for the rest of
  // the batch: with a.pdf and b.pdf both present, only a.pdf is asked about. With message boxes
  // off nothing is asked and files are replaced.
  bool replace = true, asked = false;
  for (const std::string& path : paths) {
    // Dropped folders and paths longer than 260 characters are passed over without a message; the
    // other files are still added.
    if (dropped && (path.size() > 260 || plat::IsFolder(path))) continue;
    if (!asked && frame->HasAttachment(FileNameOf(path))) {
      if (qeMsgBoxesEnabled()) {
        asked = true;
        replace = m_host->AskYesNo(
            CatalogueText(dropped ? "QEMSG_BROWSER_ATTACH_REPLACEDROP_S" : "QEMSG_BROWSER_ATTACH_REPLACE_S",
                          FileNameOf(path)),
            false);
      }
    }
    AddAttachmentFile(path, replace);
  }
  // Each added file rebuilds the tree, so m_attachNode is read only after the loop, when it names
  // the node of the last rebuild.
  if (m_attachNode && !m_records.empty()) m_tree->Expand(m_attachNode, true);
}

void qeBrowserLeftDlg::AddAttachmentFile(const std::string& path, bool replace) {
  if (!m_host || !m_host->TreeFrame()) return;
  qeViewFrame* frame = m_host->TreeFrame();
  const std::string name = FileNameOf(path);
  // Attachments are compared by file name alone, so a file from another folder with the same name
  // replaces the old one or, without consent, is skipped.
  if (frame->HasAttachment(name)) {
    if (!replace) return;
    frame->RemoveAttachment(name);
  }
  // The user's list must exist before a record is added under its key. The record keeps the full
  // path, which is why OpenAttachment can open it without unpacking.
  if (!frame->HasAttachmentList(kUserKey)) frame->AddAttachmentList(kUserKey);
  frame->AddAttachment({kUserKey, path});
  Refresh();
}

// ------------------------------------------------------------- layer names

void qeBrowserLeftDlg::ExportLayerNames(qeLibBoard* board) {
  if (!board || !m_host) return;
  plat::ui::FileDialogOptions options;
  options.save = true;
  options.title = "Save As";
  options.filters = {{"Layer Name File (*.ini)", "*.ini"}};
  std::string path;
  if (!plat::ui::ChooseFile(m_host->TreeDialogOwner(), options, path)) return;
  // "layers" becomes "layers.ini", while a name with any extension, such as "layers.txt", is kept
  // as typed.
  if (ExtensionOf(FileNameOf(path)).empty()) path += ".ini";
  qeExportLayerNames(*board, path);
}

void qeBrowserLeftDlg::ImportLayerNames(qeLibBoard* board) {
  if (!board || !m_host || !m_host->TreeFrame()) return;
  plat::ui::FileDialogOptions options;
  options.title = "Import Layer Name";
  options.filters = {{"Layer Name File (*.ini)", "*.ini"}};
  std::string path;
  if (!plat::ui::ChooseFile(m_host->TreeDialogOwner(), options, path)) return;
  // The callback captures this local pointer and not the dialog, so each rename goes straight to
  // the host.
  qeBrowserTreeHost* host = m_host;
  const int32_t renamed = qeImportLayerNames(
      *board, path, [host](qePcbLayer* layer, const qeString& name) { return host->RenameTreeLayer(layer, name, false); });
  // Nothing was renamed, either because no entry applied or because the file failed, which has
  // already been reported; the views and the tree need no refresh.
  if (renamed == 0) return;
  host->RefreshAfterLayerNames();
  Refresh();
}

}  // namespace qeLibrary
