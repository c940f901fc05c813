// qeBrowserLeftDlg: the tree on the left of the Browser page. One root per
// open design (schematics first, then boards) with its sheets or layers,
// and a last root "Attachments" with the files attached to the open
// documents. Choosing an item shows it in its view through the event
// manager; the view's sheet and layer are marked in the tree in return.
// Labels rename designs, sheets and layers; context menus close designs,
// delete sheets and imported Gerber layers, export and import a board's
// layer names, and open, save, add and remove attachments.
//
// Item data points into the open designs and is valid until the next
// Refresh, which every load, rename and close triggers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/qeString.h"
#include "platform/ui/dialog.h"
#include "ui/qeBCGPTreeCtrl.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

class qeBrowserRightDlg;
class qeLibBoard;
class qePCBView;
class qePcbLayer;
class qeSchematic;
class qeSchSheet;

// What the tree needs of the main frame beyond the view frame's services
// (design views, attachment lists, busy state).
class qeBrowserTreeHost {
 public:
  virtual ~qeBrowserTreeHost() = default;
  virtual qeViewFrame* TreeFrame() = 0;
  // The design views in document order, without views being destroyed.
  virtual std::vector<qePCBView*> TreeViews() = 0;
  // The frame's renames: a refusal shows the frame's message and answers
  // false; a success refreshes the panes (the tree included).
  virtual bool RenameTreeSheet(qeSchSheet* sheet, const qeString& name) = 0;
  virtual bool RenameTreeLayer(qePcbLayer* layer, const qeString& name, bool refresh) = 0;
  virtual void CloseAllDesigns() = 0;
  virtual void CloseActiveDesign() = 0;
  // Removes one record (the first of its key with that file).
  virtual bool RemoveAttachmentRecord(const stAttachmentInfo& record) = 0;
  // Everything that shows layer names follows an import.
  virtual void RefreshAfterLayerNames() = 0;
  // A Yes/No question in the program's box (No is the default; a warning
  // icon for `warning`). False without an answer (boxes disabled).
  virtual bool AskYesNo(const std::string& text, bool warning) = 0;
  virtual plat::ui::Widget* TreeDialogOwner() = 0;
};

// The conductor layer at a 1-based position of a board with `count`
// conductor layers: the last position is the bottom layer (id 4094) and
// the others their own id. A one-layer board's one conductor layer is its
// top layer (id 1) and is named by position 1 whichever id it has.
qePcbLayer* qeConductorLayerAt(const qeLibBoard& board, int32_t position, int32_t count);

// Layer-name files: a "LAYER_NAME" section with a key per conductor layer
// position.
constexpr const char* QE_LAYER_NAME_SECTION = "LAYER_NAME";
constexpr size_t QE_LAYER_NAME_FILE_MAX = 4u << 20;
// Writes the board's layer names into the file's section in one write,
// keeping other sections. False (nothing written) when a name holds a line
// break or NUL or when the file cannot be written; each is reported.
bool qeExportLayerNames(const qeLibBoard& board, const std::string& path);
// Renames the board's layers from the file through `rename` (position,
// layer, new name). A refused file is reported and renames nothing.
// Answers the number of renames that succeeded.
int32_t qeImportLayerNames(const qeLibBoard& board, const std::string& path,
                           const std::function<bool(qePcbLayer*, const qeString&)>& rename);

class qeBrowserLeftDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 1388, IDC_TREE = 5;
  // Images of the strip.
  enum : int32_t {
    IMG_SCHEMATIC = 0, IMG_GERBER = 1, IMG_BOARD = 2, IMG_SHEET = 3, IMG_LAYER = 4, IMG_TOP = 5, IMG_BOTTOM = 6,
    IMG_GERBER_LAYER = 7, IMG_GERBER_LAYER_ON = 8, IMG_FOLDER = 9, IMG_FILE = 10, IMG_OPEN_FOLDER = 23
  };
  // The screen's name of the strip these numbers index.
  static constexpr const char* kImageStrip = "browser";
  // Menu commands.
  enum : int32_t {
    ID_SCH_RENAME = 33051, ID_SCH_CLOSEALL = 33061, ID_SCH_DELETE = 33062, ID_ADD_GERBER = 33045,
    ID_IMPORT_LAYER = 33049, ID_EXPORT_LAYER = 33050, ID_PCB_RENAME = 33052, ID_GBR_RENAME = 33055,
    ID_PCB_CLOSEALL = 33063, ID_GBR_CLOSEALL = 33065, ID_PCB_DELETE = 33064, ID_GBR_DELETE = 33066,
    ID_LAYER_RENAME = 33058, ID_LAYER_DELETE = 33059, ID_SHEET_RENAME = 33060, ID_SHEET_DELETE = 33044,
    ID_ATT_OPEN = 33035, ID_ATT_SAVEAS = 33036, ID_ATT_DELETE = 33037, ID_ATT_ADD = 33038, ID_ATT_DELETEALL = 33039
  };
  enum class Kind { None, Schematic, Sheet, Board, Layer, AttachmentsNode, Attachment };
  struct stItem {
    Kind kind = Kind::None;
    void* object = nullptr;  // the design object (not owned)
    int32_t record = -1;     // an attachment: index into the records
  };

  qeBrowserLeftDlg();
  ~qeBrowserLeftDlg() override;

  void SetHost(qeBrowserTreeHost* host) { m_host = host; }
  void SetRightDlg(qeBrowserRightDlg* right) { m_right = right; }
  qeBCGPTreeCtrl* GetTree() const { return m_tree; }
  // Called after the tree's entries or their texts changed (the page that
  // holds the tree fits its column to them).
  std::function<void()> onEntriesChanged;

  // Rebuilds the whole tree from the open design views and the lists.
  void Refresh();
  // Marks the active view's sheet or layer (or its design) selected and bold.
  void SyncWithView();
  // Numbers the layer and sheet labels again ("position:name").
  void Relabel();
  // Gives every layer item the colour its view draws the layer in now (a
  // colour changed on the Layer page or in the colour dialog, a colour file
  // read); items whose colour is unchanged are left alone.
  void UpdateSwatches();
  // Deletes an item (0: the selected one); true when it handled it.
  bool DeleteItem(plat::ui::TreeItem item = 0);
  void StartRename();

  // What an item stands for; None for unknown items.
  stItem ItemOf(plat::ui::TreeItem item) const;
  // The design object of an item (layer, board, schematic, sheet), or null.
  void* GetDesignObject(plat::ui::TreeItem item) const;
  plat::ui::TreeItem GetGroupItem(plat::ui::TreeItem item) const;
  plat::ui::TreeItem GetAttachmentsNode() const { return m_attachNode; }
  const stAttachmentInfo* RecordOf(plat::ui::TreeItem item) const;

  // Right click and its menu at a point of the tree.
  void ActivateAt(int32_t x, int32_t y);
  void ShowContextMenu(int32_t x, int32_t y);
  // Runs one command of the context menus on an item.
  void RunCommand(int32_t command, plat::ui::TreeItem item);

  // Attachments.
  void AddAttachmentsNode();
  void OpenAttachment();
  void SaveAttachmentAs();
  void RemoveAttachment();
  void RemoveAllAttachments();
  void AddAttachments();
  void AddAttachmentFiles(const std::vector<std::string>& paths, bool dropped);
  void AddAttachmentFile(const std::string& path, bool replace);
  // The private folder packaged attachments are unpacked into (mode 0700);
  // empty when it cannot be made or is not ours.
  std::string AttachmentsFolder() const;
  // Files that run as programs when the desktop opens them.
  static bool IsRunnable(const std::string& path);
  static int32_t AttachmentImage(const std::string& fileName);

  // Layer names of a board (file dialogs first).
  void ExportLayerNames(qeLibBoard* board);
  void ImportLayerNames(qeLibBoard* board);

  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;

  bool m_editing = false, m_syncing = false, m_dispatching = false, m_opening = false;
  qePCBView* m_firstView = nullptr;
  qePCBView* m_secondView = nullptr;

 private:
  plat::ui::TreeItem Insert(plat::ui::TreeItem parent, const std::string& text, int32_t image, stItem data);
  void AddSchematicNode(qeSchematic& schematic);
  void AddBoardNode(qeLibBoard& board, const qePCBView& view);
  // The colour (0xRRGGBB) the view draws a layer in; -1 without one.
  static int32_t LayerSwatch(const qePCBView& view, const qePcbLayer& layer);
  void OnSelection();
  bool OnBeginEdit(plat::ui::TreeItem item);
  void OnEndEdit(plat::ui::TreeItem item, const std::string* text);
  void SetAttachmentsText();
  qePCBView* ViewOf(const void* design) const;
  void DispatchItem(plat::ui::TreeItem item);
  // Copies `source` over `target` through a temporary file beside it.
  static bool CopyReplacing(const std::string& source, const std::string& target);

  qeBrowserTreeHost* m_host = nullptr;
  qeBrowserRightDlg* m_right = nullptr;
  qeBCGPTreeCtrl* m_tree = nullptr;
  plat::ui::TreeItem m_attachNode = 0;
  std::map<plat::ui::TreeItem, stItem> m_items;
  std::vector<stAttachmentInfo> m_records;
};

}  // namespace qeLibrary
