// qeTranslatorOpenAppDlg: the list of ECAD programs running beside the
// viewer with the design each holds open, and what the user does with a
// chosen row: import it (mode 1), write the viewer's placement into a
// running PADS Layout (mode 2) or make a PADS Layout design the partner of
// cross-probing (mode 3).
//
// One class, two placements: the main frame's popup (template 282, hidden
// until its export command shows it) and the start page's embedded panel
// (template 1391, a child in import mode, always visible, no Cancel).
//
// Row invariant: row i of the list shows GetRowText(i); GetRowProcess(i)
// and GetRowFile(i) belong to it, and the three lists always have one
// length. The process records are owned: a refresh and the destructor
// delete them. Each record's kind tells the tool the row comes from
// (kAppKind... below).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeProcess.h"
#include "foundation/qeString.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "view/qeStroke.h"

namespace qeLibrary {

namespace plat {
struct ProcessInfo;
}
class qeCBCGPGridCtrl;
class qeLibBoard;
class qeRunningAppActions;
class qeRunningAppFrame;

// The design-kind codes of the rows: which tool a row comes from.
constexpr int32_t kAppKindAllegro = 0x10000;         // Allegro, OrCAD PCB
constexpr int32_t kAppKindBoardStation = 0x20000;
constexpr int32_t kAppKindXpedition = 0x30000;
constexpr int32_t kAppKindPads = 0x40000;            // PADS Layout
constexpr int32_t kAppKindZuken = 0x50000;           // Board Designer, Design Force
constexpr int32_t kAppKindCapture = 0x60002;         // OrCAD Capture
constexpr int32_t kAppKindSystemDesigner = 0x60007;  // Zuken System Designer
constexpr int32_t kAppKindDesignArchitect = 0x60008; // BoardStation Design Architect
constexpr int32_t kAppKindDxDesigner = 0x600FF;      // DxDesigner, ViewDraw

class qeTranslatorOpenAppDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 282;           // the popup
  static constexpr int32_t IDD_EMBEDDED = 1391; // the start page's panel
  // The list's own id: 1 is OK's in the kit's one id space.
  static constexpr int32_t IDC_LIST = 1001;
  static constexpr int32_t IDC_REFRESH = 1507;
  static constexpr int32_t IDC_CROSS_PROBE = 1295;
  static constexpr int32_t IDC_ICON = 1783;
  static constexpr int32_t IDC_LABEL = 1784;
  // The row pictures (picture 406): a board tool and a schematic tool.
  static constexpr int32_t kImageBoard = 2, kImageSchematic = 0;
  static constexpr const char* kImageStrip = "running-apps";
  // The panel's icon beside its label.
  static constexpr int32_t kIconBitmap = 451;

  enum : int32_t { MODE_NONE = 0, MODE_IMPORT = 1, MODE_EXPORT = 2, MODE_CROSS_PROBE = 3 };

  // `templateId` IDD for the popup, IDD_EMBEDDED for the panel.
  explicit qeTranslatorOpenAppDlg(plat::ui::Widget* owner = nullptr, int32_t templateId = IDD);
  ~qeTranslatorOpenAppDlg() override;

  static plat::ui::DialogTemplate MakeTemplate(int32_t templateId);

  // Who acts on OK, and the frame's setting and strokes (not owned; null:
  // the actions are only logged, the setting stays unset).
  void SetActions(qeRunningAppActions* actions) { m_pActions = actions; }
  void SetFrame(qeRunningAppFrame* frame) { m_pFrame = frame; }
  qeRunningAppActions* GetActions() const { return m_pActions; }
  qeRunningAppFrame* GetFrame() const { return m_pFrame; }

  // ---- set-up
  bool OnInitDialog() override;
  // Creates the list: one column "Applications", the row pictures and the
  // callbacks. OnInitDialog runs it.
  void InitApplicationList();
  // The caller's font for the list and the buttons (null: the template's);
  // the label always keeps its own font.
  void SetControlsFont(const plat::ui::Font* font);

  // ---- the rows
  // Empties the list and fills it again (the finders in import mode).
  void FindRunningApplications();
  int32_t GetRowCount() const { return m_vecProcess.GetCount(); }
  // Row accessors; a bad index logs the container's invalid-index message
  // and answers an empty item (a null process).
  qeProcess* GetRowProcess(int32_t row) const;
  const qeFile& GetRowFile(int32_t row) const;
  const qeString& GetRowText(int32_t row) const;
  // Appends a row to the three lists (the dialog owns `process` from now
  // on); the list window shows it after the next FillList.
  void AddRow(qeProcess* process, const qeFile& file, const qeString& text);
  // AddRow, then shows the row in the list at once.
  void AppendRow(qeProcess* process, const qeFile& file, const qeString& text);
  // Shows the three lists in the list window: '/' becomes '\' in every
  // file, each row gets its text and picture, the first row is selected
  // and OK enabled (disabled without rows).
  void FillList();
  // Deletes the process records and empties the three lists and the list
  // window.
  void RemoveAllRows();

  // The list's current row (-1 when none) and its selected ranges as
  // (first, last) row pairs, in the order they were selected.
  int32_t GetCurrentRow() const;
  std::vector<std::pair<int32_t, int32_t>> GetSelectedRanges() const;
  // Selects one row and makes it current (false for a bad row).
  bool SelectRow(int32_t row);
  qeCBCGPGridCtrl* GetList() const { return m_pList; }

  // The cross-probe check box: enabled on PADS Layout rows; its state 0
  // clear, 1 ticked, 2 indeterminate.
  bool IsCrossProbeCheckEnabled() const;
  bool IsCrossProbeCheckVisible() const;
  int32_t GetCrossProbeCheck() const;
  bool IsOkEnabled() const;
  // The window's caption (empty before Create).
  std::string GetWindowCaption() const;

  // ---- commands and messages
  void OnBtnRefresh();
  void OnOK() override;
  void OnCancel() override;
  void OnCheckCrossProbe();
  void OnSize(int32_t cx, int32_t cy) override;
  void OnShowWindow(bool shown) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  bool HandleControl(int32_t id, uint16_t code) override;

  // ---- list callbacks
  void OnListSelChanged(int32_t newRow, int32_t oldRow);
  // phase 0 before the list handles the click, 1 after.
  void OnListLButtonDown(uint32_t flags, int32_t x, int32_t y, int32_t phase);
  void OnListDblClk(uint32_t flags, int32_t x, int32_t y);

  // ---- the OK actions (forwarded to the actions object)
  void ImportSelected();
  bool UpdatePartsToPads(int32_t row);
  bool LinkPadsCrossProbe(int32_t row);

  // ---- the finders, in the order a refresh runs them; each appends the
  // rows it recognises and answers how many it listed.
  int32_t FindAllegro(const char* title);
  int32_t FindBoardStation(const char* title);
  int32_t FindXpedition();
  int32_t FindCapture(const char* windowClass);
  int32_t FindDesignArchitect();
  // The number of instances found, duplicates included.
  int32_t FindDxDesigner();
  int32_t FindViewDrawByProcess();
  int32_t FindZuken();
  int32_t FindSystemDesigner();
  int32_t FindPadsByProcess();
  int32_t FindPadsByTitle(const char* title);
  // The finders a refresh runs in the dialog's mode, in their order: all
  // of them in import mode, the PADS Layout ones in export and
  // cross-probing mode (the rows those modes act on).
  void RunFinders();

  // Where the Zuken installation folder goes that FindSystemDesigner reads
  // off a running System Designer (the program keeps it for the Zuken
  // readers). Without a hook it is kept here.
  static void SetZukenFolderHook(std::function<qeString()> get, std::function<void(const qeString&)> set);
  static qeString GetZukenFolder();
  // The design folder a Design Architect command line names: the word
  // after the first that holds "-schematic" (case ignored); empty when
  // none, or for a command line too long to be one.
  static std::string SchematicFolderOf(const std::string& commandLine);
  // The text of the box that tells about cut-short ViewDraw titles; empty
  // without such titles.
  static std::string UnresolvedTitlesMessage(const qeContainerVector<qeString>& titles);

  // ---- fields, in the order the callers and the import read them
  // The PADS Layout design whose ASCII export the last import wrote.
  qeString m_strLastPadsDesign;
  qeStroke m_stroke;
  int32_t m_nMode = MODE_NONE;
  // The design export mode writes into PADS Layout (not owned).
  qeLibBoard* m_pBoard = nullptr;
  qeContainerVector<qeProcess*> m_vecProcess;
  qeContainerVector<qeFile> m_vecFile;
  qeContainerVector<qeString> m_vecText;
  // Exactly one PADS Layout process was found holding a design.
  bool m_bAttachRunning = false;
  // A PADS Layout title named a design found neither on disk nor among
  // the files PADS Layout holds open.
  bool m_bDesignNotFound = false;
  // A caller window closed after OK (0: none), and a caller control that
  // gets the focus back after Cancel (null: none).
  plat::WindowHandle m_hWndClose = 0;
  plat::ui::Widget* m_pCtrlFocus = nullptr;
  // The PADS Layout design cross-probing and display updates address;
  // empty: no link.
  qeString m_strCrossProbeLink;
  // ViewDraw titles that named no project (the path was cut short).
  qeContainerVector<qeString> m_vecUnresolved;
  bool m_bEmbedded = false;
  plat::ui::Font m_labelFont;

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  plat::ui::Widget* Control(int32_t id) const { return Item(id); }

  // The process table of the running refresh, which its finders share
  // (null: each finder reads its own).
  std::vector<plat::ProcessInfo> ProcessTable() const;
  const std::vector<plat::ProcessInfo>* m_pProcessTable = nullptr;

  qeCBCGPGridCtrl* m_pList = nullptr;
  qeRunningAppActions* m_pActions = nullptr;
  qeRunningAppFrame* m_pFrame = nullptr;
};

}  // namespace qeLibrary
