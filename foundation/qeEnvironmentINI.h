// The user's working settings: the action of each mouse button, wheel
// direction and paging key per document kind, the grids per kind, the tip of
// the day, the main window placement and the general options.
//
// The settings file is read whole at start; SaveWindowPlacement writes the
// tip start-up value and the window placement, SaveEditedSettings what the
// options and display dialogs edit. A copy travels inside share packages as
// the record of Write and Read.
#pragma once

#include <cstdint>

#include "foundation/qeArchive.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeFileINI.h"
#include "foundation/qeObject.h"
#include "foundation/qeString.h"
#include "foundation/qeUnits.h"
#include "platform/window.h"

namespace qeLibrary {

// Archives from this version on hold the current record layout.
constexpr uint32_t QE_ENVIRONMENT_VERSION_CURRENT = 20191226;

// The text list encoding shared with other records: a 32-bit count, then the
// texts; reading replaces the list's entries.
void qeWriteStringList(qeArchive& archive, const qeContainerVector<qeString>& list);
void qeReadStringList(qeArchive& archive, qeContainerVector<qeString>& list);

// Reads a grid text: two numbers joined by ":", else by a blank, else by a
// comma; one number stands for both. False for more than two parts.
bool qeParseGridText(const char* text, double& x, double& y);

// Why a grid step is refused (qeEnvironmentINI::CheckGrid).
enum class qeGridFault {
  kNone,
  kNoGrid,        // a text of more than two parts
  kNotAboveZero,  // a step of 0 or below
  kNotPhysical,   // not finite, or beyond the physical range in the unit
  kUnwritable,    // finer than the list's six decimals hold: it would read as 0
};

class qeEnvironmentINI : public qeFileINI, public qeInterfaceSerialize {
 public:
  // Document kinds.
  static constexpr int KIND_PCB = 0;
  static constexpr int KIND_SCH = 1;
  static constexpr int KIND_GRB = 2;
  static constexpr int KIND_COUNT = 3;

  // Slots of a key block: 22 action codes, then the CAD style (TOOLS).
  enum Key {
    MCLICK, MDRAG, RCLICK, RDRAG,
    SCROLLUP, SCROLLDOWN, SCROLLUPCTRL, SCROLLDOWNCTRL, SCROLLUPSHIFT, SCROLLDOWNSHIFT,
    PAGEUPNORMAL, PAGEUPCTRL, PAGEUPSHIFT, PAGEDOWNNORMAL, PAGEDOWNCTRL, PAGEDOWNSHIFT,
    HOMENORMAL, HOMECTRL, HOMESHIFT, ENDNORMAL, ENDCTRL, ENDSHIFT,
    TOOLS,
    KEY_COUNT
  };
  static constexpr int ACTION_COUNT = TOOLS;
  static constexpr int GRID_LIST_MAX = 5;
  // The bit of a board's kind word that marks a Gerber design.
  static constexpr uint32_t BOARD_KIND_GERBER = 0x4000000;

  // Window show states.
  static constexpr int32_t SHOW_NORMAL = 0;
  static constexpr int32_t SHOW_MAXIMIZED = 1;
  static constexpr int32_t SHOW_MINIMIZED = 2;

  qeEnvironmentINI();
  qeEnvironmentINI(const qeEnvironmentINI& other) : qeFileINI(), qeInterfaceSerialize() {
    CopyFrom(other);
  }
  qeEnvironmentINI& operator=(const qeEnvironmentINI& other) { return CopyFrom(other); }
  ~qeEnvironmentINI() override = default;

  // The key name of a slot ("MCLICK" .. "TOOLS").
  static const char* GetKeyName(int key);
  // The kind whose settings a view uses: a board marked Gerber uses GRB, a
  // view without a board that shows a schematic uses SCH, every other view
  // (and no view) PCB.
  static int GetViewKind(bool hasBoard, uint32_t boardKindWord, bool showsSchematic);

  void SetDefaults();
  // Reads every section of the file at the object's path; writes nothing. A
  // missing file reads as all keys missing.
  void Load();
  // Records the main window's state and rectangle; nothing without a window.
  void CaptureWindowPlacement();
  // Writes the tip start-up value and, unless minimised, the placement.
  void SaveWindowPlacement();
  // Writes what the options and display dialogs edit: "GENERAL" (but the
  // run-time cross-probe word and the import question), the tip start-up
  // value, the three hotkey sections with TOOLS and the three grid sections,
  // in one rewrite that keeps every other line of the file. Values are
  // written as held, including those outside a list's range. False (the
  // file unchanged) when it could not be written.
  bool SaveEditedSettings() const;
  // Sets one kind's action codes to a CAD style's preset and TOOLS to the
  // style; a style without a preset for the kind only sets TOOLS.
  void ApplyPreset(int style, int kind);
  // Copies everything but the five reserved texts.
  qeEnvironmentINI& CopyFrom(const qeEnvironmentINI& other);

  // ---- Key blocks --------------------------------------------------------
  int32_t GetKeyValue(int key, int kind) const;
  void SetKeyValue(int key, int kind, int32_t value);
  int32_t GetMouseClickAction(int kind) const { return GetKeyValue(MCLICK, kind); }
  int32_t GetMouseDragAction(int kind) const { return GetKeyValue(MDRAG, kind); }
  int32_t GetRightClickAction(int kind) const { return GetKeyValue(RCLICK, kind); }
  int32_t GetRightDragAction(int kind) const { return GetKeyValue(RDRAG, kind); }
  int32_t GetScrollUpAction(int kind) const { return GetKeyValue(SCROLLUP, kind); }
  int32_t GetScrollDownAction(int kind) const { return GetKeyValue(SCROLLDOWN, kind); }
  int32_t GetScrollUpCtrlAction(int kind) const { return GetKeyValue(SCROLLUPCTRL, kind); }
  int32_t GetScrollDownCtrlAction(int kind) const { return GetKeyValue(SCROLLDOWNCTRL, kind); }
  int32_t GetScrollUpShiftAction(int kind) const { return GetKeyValue(SCROLLUPSHIFT, kind); }
  int32_t GetScrollDownShiftAction(int kind) const { return GetKeyValue(SCROLLDOWNSHIFT, kind); }
  int32_t GetPageUpAction(int kind) const { return GetKeyValue(PAGEUPNORMAL, kind); }
  int32_t GetPageUpCtrlAction(int kind) const { return GetKeyValue(PAGEUPCTRL, kind); }
  int32_t GetPageUpShiftAction(int kind) const { return GetKeyValue(PAGEUPSHIFT, kind); }
  int32_t GetPageDownAction(int kind) const { return GetKeyValue(PAGEDOWNNORMAL, kind); }
  int32_t GetPageDownCtrlAction(int kind) const { return GetKeyValue(PAGEDOWNCTRL, kind); }
  int32_t GetPageDownShiftAction(int kind) const { return GetKeyValue(PAGEDOWNSHIFT, kind); }
  int32_t GetHomeAction(int kind) const { return GetKeyValue(HOMENORMAL, kind); }
  int32_t GetHomeCtrlAction(int kind) const { return GetKeyValue(HOMECTRL, kind); }
  int32_t GetHomeShiftAction(int kind) const { return GetKeyValue(HOMESHIFT, kind); }
  int32_t GetEndAction(int kind) const { return GetKeyValue(ENDNORMAL, kind); }
  int32_t GetEndCtrlAction(int kind) const { return GetKeyValue(ENDCTRL, kind); }
  int32_t GetEndShiftAction(int kind) const { return GetKeyValue(ENDSHIFT, kind); }
  int32_t GetCadStyle(int kind) const { return GetKeyValue(TOOLS, kind); }

  // ---- Grids ---------------------------------------------------------------
  // The unit of a step that no design stands behind (the settings file, a
  // package's record, the defaults): the finest, whose range is the widest,
  // so that no step some design could take is refused.
  static constexpr int GRID_UNIT_ANY = QE_UNIT_BASIC;
  // The one check of a grid step, whether typed into the key-in command or
  // the Grid page or read from the settings file or a package: both steps
  // within the physical range in `unit` (the active design's for a typed
  // one), above 0, and not finer than the list's text can hold.
  static qeGridFault CheckGrid(double x, double y, int unit);
  // The message key a refusal is reported with; null for the refusals that
  // pass without a word (a text that is no grid, a step not above 0).
  static const char* GetGridFaultKey(qeGridFault fault);
  // Puts "x:y" (shortest fixed form) first in the kind's list, removing an
  // equal entry and the sixth one; nothing unless CheckGrid takes the step.
  qeGridFault AddGrid(int kind, double x, double y, int unit = GRID_UNIT_ANY);
  // Parses the text and adds it.
  qeGridFault AddGridText(int kind, const char* text, int unit = GRID_UNIT_ANY);
  // Moves the grid in use to the end of the list.
  void CycleGrid(int kind);
  int GetGridCount(int kind) const;
  // Empty outside the list.
  qeString GetGridText(int kind, int index) const;
  double GetGridX(int kind);
  double GetGridY(int kind);
  static double ParseGridX(const char* text);
  static double ParseGridY(const char* text);
  void SetSnapToGrid(bool value, int kind);
  bool GetSnapToGrid(int kind) const;
  int32_t GetGridStyle(int kind) const;
  void SetGridStyle(int kind, int32_t style);
  int32_t GetGridInterval(int kind) const;
  void SetGridInterval(int kind, int32_t interval);
  double GetViewGridX(int kind) { return GetGridX(kind); }
  double GetViewGridY(int kind) { return GetGridY(kind); }

  // ---- Record --------------------------------------------------------------
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;

  // Tip of the day.
  int32_t m_tipIndex = 0;
  bool m_tipAtStartup = false;
  bool m_tipShown = false;  // this run only; never stored

  // Main window placement.
  int32_t m_showState = SHOW_MAXIMIZED;
  plat::WindowRect m_normalRect;

  // "GENERAL".
  bool m_doNotShowStartPage = false;
  int32_t m_cursorStyle = 1;
  int32_t m_designUnit = 0;
  int32_t m_snapDirection = 3;
  bool m_doNotAgainSnapshot = false;
  uint32_t m_crossProbeFlags = 0;  // run time only
  int32_t m_crossProbeAfterImport = 2;
  bool m_autoSelect = true;
  bool m_autoSetHotkey = true;

  // Selects the English tip texts when not 0; never stored.
  int32_t m_language = 1;

  // Carried through the record only.
  qeString m_reserved[5];
  int32_t m_reservedValue = 1;

  // Not owned; 0 until the main frame sets it.
  plat::WindowHandle m_mainWindow = 0;

 private:
  struct GridSettings {
    qeContainerVector<qeString> list;
    int32_t interval = 5;
    bool snap = true;
    int32_t style = 0;
  };

  void XLoadKeys(int kind);
  void XLoadGrids(int kind);
  void XLoadPlacement();
  void XLoadGeneral();
  void XWriteGrids(qeArchive& archive, int kind) const;
  void XReadGrids(qeArchive& archive, int kind);
  // False, with a warning naming `where`, for a stored entry whose numbers
  // no design can hold or the list's text cannot; an entry that is no grid
  // or not above 0 is kept, as it reads as no grid at all.
  static bool XIsUsableGrid(const qeString& entry, const qeString& where);
  static int XValidKind(int kind);

  int32_t m_keys[KIND_COUNT][KEY_COUNT] = {};
  GridSettings m_grids[KIND_COUNT];
};

}  // namespace qeLibrary
