/*
 * Keeps the user's settings in memory and moves them between the settings file, the main window
 * and a versioned archive record. Key codes and grids are held per document kind, and a kind out
 * of range passed to their accessors falls back to PCB. Load replaces the values from the file,
 * whereas setters change memory only, until SaveEditedSettings writes the edited part back in one
 * call. CaptureWindowPlacement has to run before SaveWindowPlacement, which writes the recorded
 * members and does not look at the window. CheckGrid decides on steps from callers, from the file
 * and from records alike, and the first entry of a grid list is the grid in use.
 */
#include "foundation/qeEnvironmentINI.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "foundation/qePhysicalRange.h"

namespace qeLibrary {

namespace {

// Indexed by the Key enum, so both must change together. The same strings are the key names in the
// settings file: renaming one makes values already stored under the old name unreachable.
constexpr const char* kKeyNames[qeEnvironmentINI::KEY_COUNT] = {
    "MCLICK", "MDRAG", "RCLICK", "RDRAG",
    "SCROLLUP", "SCROLLDOWN", "SCROLLUPCTRL", "SCROLLDOWNCTRL", "SCROLLUPSHIFT", "SCROLLDOWNSHIFT",
    "PAGEUPNORMAL", "PAGEUPCTRL", "PAGEUPSHIFT", "PAGEDOWNNORMAL", "PAGEDOWNCTRL", "PAGEDOWNSHIFT",
    "HOMENORMAL", "HOMECTRL", "HOMESHIFT", "ENDNORMAL", "ENDCTRL", "ENDSHIFT",
    "TOOLS"};

// Indexed by document kind, like the grid sections below; the order has to stay PCB, SCH, GRB.
constexpr const char* kHotkeySections[qeEnvironmentINI::KIND_COUNT] = {"HOTKEY_PCB", "HOTKEY_SCH",
                                                                       "HOTKEY_GRB"};
constexpr const char* kGridSections[qeEnvironmentINI::KIND_COUNT] = {"GRID_PCB", "GRID_SCH",
                                                                     "GRID_GRB"};
constexpr const char* kGeneral = "GENERAL";
constexpr const char* kTip = "TIPOFTHEDAY";
constexpr const char* kPlacement = "Windows Placement";

// Action codes of the CAD styles that have a full preset, in key order.
struct Preset {
  int style;
  int32_t actions[qeEnvironmentINI::ACTION_COUNT];
};
// ApplyPreset copies a row by position, so its 22 codes must follow the Key enum: in the row of
// style 3, MDRAG is 4 and PAGEUPNORMAL, the eleventh value, is 6. A row with too few values still
// compiles and ends in zeros. Styles 4 and 6 have no row of their own.
constexpr Preset kPresets[] = {
    {0, {4, 3, 1, 2, 1, 2, 1, 2, 1, 2, 8, 10, 3, 9, 11, 2, 1, 0, 4, 0, 0, 5}},
    {1, {2, 1, 1, 2, 1, 2, 1, 2, 1, 2, 8, 10, 3, 9, 11, 2, 1, 0, 4, 0, 0, 5}},
    {2, {3, 3, 1, 1, 1, 2, 1, 2, 1, 2, 8, 10, 3, 9, 11, 2, 1, 0, 4, 0, 0, 5}},
    {3, {2, 4, 1, 1, 3, 3, 1, 2, 3, 3, 6, 8, 3, 7, 9, 2, 1, 0, 4, 0, 0, 5}},
    {5, {2, 3, 1, 1, 3, 3, 1, 2, 3, 3, 8, 10, 3, 9, 11, 2, 1, 0, 4, 0, 0, 5}},
    {7, {0, 0, 1, 1, 3, 3, 1, 2, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

const Preset* FindPreset(int style) {
  for (const Preset& preset : kPresets)
    if (preset.style == style) return &preset;
  // A null result is an ordinary outcome: ApplyPreset then leaves the action codes alone.
  return nullptr;
}

// "%.6f" without trailing zeros and then without a trailing point, printed
// without the user's locale: a German locale must still give "0.1". False
// when the buffer cannot hold the number; a step within the physical range
// takes at most 20 characters.
bool FormatGridNumber(double value, qeString& text) {
  char buffer[64];
  // One byte is held back for the terminating zero, which std::to_chars does not write.
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) return false;
  // Six decimals are printed each time, so the point stops the loop before it reaches zeros of the
  // whole part: 100 gives "100.000000", then "100.", then "100", and 0.1 gives "0.1".
  char* end = r.ptr;
  while (end > buffer && end[-1] == '0') --end;
  if (end > buffer && end[-1] == '.') --end;
  *end = 0;
  text = buffer;
  return true;
}

// The list's text of a step; false when it cannot be written or would read
// back as 0 (finer than six decimals hold).
bool GridNumberText(double value, qeString& text) {
  // A step of 0.0000004 prints as "0.000000", is cut to "0" and is refused here.
  return FormatGridNumber(value, text) && !(text == "0");
}

// A key counts as missing when its value is empty, as the profile readers
// cannot tell the two apart.
bool ReadInt(const qeFileINI& file, const char* section, const char* key, int32_t& value) {
  // The caller's value stays untouched when the key is missing, so a default put there beforehand
  // survives; XLoadGeneral depends on this.
  const qeString text = file.GetString(section, key);
  if (text.IsEmpty()) return false;
  value = text.ToInt();
  return true;
}

bool ReadBool(const qeFileINI& file, const char* section, const char* key, bool& value) {
  const qeString text = file.GetString(section, key);
  if (text.IsEmpty()) return false;
  value = text.ToBool();
  return true;
}

}  // namespace

void qeWriteStringList(qeArchive& archive, const qeContainerVector<qeString>& list) {
  archive.WriteStringList(list);
}

void qeReadStringList(qeArchive& archive, qeContainerVector<qeString>& list) {
  archive.ReadStringList(list);
}

bool qeParseGridText(const char* text, double& x, double& y) {
  const qeString whole(text);
  char separator = 0;
  // The first separator found in this order decides alone, so a text holding a colon is split at
  // colons even if it also has blanks or commas.
  if (whole.Count(':') > 0) separator = ':';
  else if (whole.Count(' ') > 0) separator = ' ';
  else if (whole.Count(',') > 0) separator = ',';
  if (separator == 0) {
    x = y = whole.ToDouble();
    return true;
  }
  qeContainerVector<qeString> parts;
  whole.Split(separator, &parts);
  // The text can hold a separator and still split into a single part, which then counts for both
  // axes like a plain number.
  if (parts.GetCount() == 1) {
    x = y = parts.GetAt(0).ToDouble();
    return true;
  }
  // On refusal x and y keep what the caller put in them. The numbers themselves are not judged
  // here; that is left to CheckGrid.
  if (parts.GetCount() != 2) return false;
  x = parts.GetAt(0).ToDouble();
  y = parts.GetAt(1).ToDouble();
  return true;
}

qeEnvironmentINI::qeEnvironmentINI() { SetDefaults(); }

const char* qeEnvironmentINI::GetKeyName(int key) {
  return key >= 0 && key < KEY_COUNT ? kKeyNames[key] : "";
}

int qeEnvironmentINI::GetViewKind(bool hasBoard, uint32_t boardKindWord, bool showsSchematic) {
  if (hasBoard) return (boardKindWord & BOARD_KIND_GERBER) != 0 ? KIND_GRB : KIND_PCB;
  return showsSchematic ? KIND_SCH : KIND_PCB;
}

// Lets the public accessors index m_keys and m_grids with whatever kind they are handed. The
// private load and record helpers index directly and rely on their callers for a kind in range.
int qeEnvironmentINI::XValidKind(int kind) {
  return kind >= 0 && kind < KIND_COUNT ? kind : KIND_PCB;
}

// Also run by the constructor, so these values win over the initialisers in the class. The path of
// the file is not touched, but the window handle is cleared: after a later call,
// CaptureWindowPlacement does nothing until the handle is set again.
void qeEnvironmentINI::SetDefaults() {
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    ApplyPreset(5, kind);
    GridSettings& grid = m_grids[kind];
    grid.list.RemoveAll();
    grid.interval = kind == KIND_SCH ? 1 : 5;
    grid.snap = true;
    grid.style = 0;
    // The list was emptied above, so this leaves exactly one entry, "0.1:0.1".
    AddGrid(kind, 0.1, 0.1);
  }
  m_tipIndex = 0;
  m_tipAtStartup = false;
  m_tipShown = false;
  m_showState = SHOW_MAXIMIZED;
  m_normalRect = plat::WindowRect{};
  m_doNotShowStartPage = false;
  m_cursorStyle = 1;
  m_designUnit = 0;
  m_snapDirection = 3;
  m_doNotAgainSnapshot = false;
  m_crossProbeFlags = 0;
  m_crossProbeAfterImport = 2;
  m_autoSelect = true;
  m_autoSetHotkey = true;
  m_language = 1;
  for (qeString& text : m_reserved) text.Empty();
  m_reservedValue = 1;
  m_mainWindow = 0;
}

void qeEnvironmentINI::ApplyPreset(int style, int kind) {
  kind = XValidKind(kind);
  int32_t* keys = m_keys[kind];
  int source = style;
  // The source -1 matches no row, so style 6 on PCB keeps the present codes and changes TOOLS
  // only. For the other two kinds the row of style 3 is copied.
  if (style == 6) source = kind == KIND_PCB ? -1 : 3;  // OrCAD Capture / CAM350 start from PADS
  if (const Preset* preset = FindPreset(source)) {
    for (int key = 0; key < ACTION_COUNT; ++key) keys[key] = preset->actions[key];
    // These corrections have to follow the copy, which would overwrite them. Style 1 on SCH turns
    // the row's RDRAG from 2 into 0; style 6 on SCH turns the MDRAG borrowed from style 3 from 4
    // into 3.
    if (style == 1 && kind == KIND_SCH) keys[RDRAG] = 0;
    if (style == 6 && kind == KIND_SCH) keys[MDRAG] = 3;
  }
  // Stores the requested style, not the row it borrowed from: style 6 on SCH holds the codes of
  // style 3 but reports 6.
  keys[TOOLS] = style;
}

int32_t qeEnvironmentINI::GetKeyValue(int key, int kind) const {
  if (key < 0 || key >= KEY_COUNT) return 0;
  return m_keys[XValidKind(kind)][key];
}

void qeEnvironmentINI::SetKeyValue(int key, int kind, int32_t value) {
  // A key out of range is dropped, unlike a kind out of range, which lands in the PCB block. The
  // value is stored without a check.
  if (key < 0 || key >= KEY_COUNT) return;
  m_keys[XValidKind(kind)][key] = value;
}

// ---- Load -------------------------------------------------------------------

void qeEnvironmentINI::Load() {
  for (int kind = 0; kind < KIND_COUNT; ++kind) XLoadKeys(kind);
  for (int kind = 0; kind < KIND_COUNT; ++kind) XLoadGrids(kind);
  // These two have no missing-key test as the GENERAL values do: an empty text is converted as it
  // stands, and the earlier value is replaced either way.
  m_tipIndex = GetString(kTip, "TIPOFTHEDAY_INDEX").ToInt();
  m_tipAtStartup = GetBool(kTip, "TIPOFTHEDAY_STARTUP");
  XLoadPlacement();
  XLoadGeneral();
}

void qeEnvironmentINI::XLoadKeys(int kind) {
  const char* section = kHotkeySections[kind];
  // A block is taken whole or not at all: without MCLICK the file never held
  // this kind's keys and the default preset applies.
  if (GetString(section, kKeyNames[MCLICK]).IsEmpty()) {
    ApplyPreset(5, kind);
    return;
  }
  // Once MCLICK is present all slots come from the file, TOOLS included; a key missing from the
  // block is converted from an empty text and does not fall back to the preset.
  for (int key = 0; key < KEY_COUNT; ++key) m_keys[kind][key] = GetString(section, kKeyNames[key]).ToInt();
}

void qeEnvironmentINI::XLoadGrids(int kind) {
  const char* section = kGridSections[kind];
  GridSettings& grid = m_grids[kind];
  grid.list.RemoveAll();
  // SNAPTOGRID plays the part that MCLICK plays for the keys: without it the section counts as
  // never saved and the other keys in it are ignored.
  if (!GetString(section, "SNAPTOGRID").IsEmpty()) {
    grid.interval = GetString(section, "DISPLAYGRID_INTERVAL").ToInt();
    grid.snap = GetBool(section, "SNAPTOGRID");
    grid.style = GetString(section, "GRIDSTYLE").ToInt();
    for (int i = 0; i < GRID_LIST_MAX; ++i) {
      qeString key;
      key.Format("ROUTING_GRID%d", i);
      const qeString value = GetString(section, key);
      // Gaps close up: with only ROUTING_GRID0 and ROUTING_GRID2 in the file, the list gets
      // entries 0 and 1.
      if (value.IsEmpty()) continue;
      qeString where;
      where.Format("%s [%s] %s", static_cast<const char*>(GetPath()), section, static_cast<const char*>(key));
      // Appending keeps the file's order, so the grid in use stays first; AddGrid puts each entry
      // at the head and would reverse the list. The text is also kept as written, not brought into
      // AddGrid's form.
      if (XIsUsableGrid(value, where)) grid.list.Add(value);
    }
  } else {
    grid.interval = 5;
    grid.snap = true;
    grid.style = 0;
    AddGrid(kind, 0.1, 0.1);
  }
  // Catches a section that has SNAPTOGRID but no grid entry, or only refused ones, so the list is
  // not left empty after loading.
  if (grid.list.GetCount() == 0) AddGrid(kind, 0.1, 0.1);
}

void qeEnvironmentINI::XLoadPlacement() {
  qeString position = GetString(kPlacement, "Normal Position");
  if (!position.IsEmpty()) {
    position.RemoveAll('(');
    position.RemoveAll(')');
    qeContainerVector<qeString> parts;
    position.Split(',', &parts);
    // "(10,20,810,620)" loses its brackets and gives left 10, top 20, right 810, bottom 620. With
    // any other number of parts the rectangle stays as it was.
    if (parts.GetCount() == 4) {
      m_normalRect.left = parts.GetAt(0).ToInt();
      m_normalRect.top = parts.GetAt(1).ToInt();
      m_normalRect.right = parts.GetAt(2).ToInt();
      m_normalRect.bottom = parts.GetAt(3).ToInt();
    }
  }
  const qeString show = GetString(kPlacement, "Show");
  if (show.IsEqual("Max", true)) m_showState = SHOW_MAXIMIZED;
  else if (show.IsEqual("Normal", true)) m_showState = SHOW_NORMAL;
  // A Show text that matches neither word leaves the earlier state in place, which may be
  // minimised after a capture; the program is then to open maximised.
  if (m_showState != SHOW_NORMAL && m_showState != SHOW_MAXIMIZED) m_showState = SHOW_MAXIMIZED;
  // A normal window without area would open invisible.
  if (m_showState == SHOW_NORMAL &&
      (m_normalRect.left == m_normalRect.right || m_normalRect.top == m_normalRect.bottom))
    m_showState = SHOW_MAXIMIZED;
}

void qeEnvironmentINI::XLoadGeneral() {
  // A key the file does not hold keeps its default: reading it as 0 would
  // turn off the cursor style, snapping, cross-probe question and hotkeys of
  // every user whose file predates the key.
  const qeEnvironmentINI defaults;
  // Assigned before reading, so that a second Load does not carry over values from the first for
  // keys the file lacks.
  m_doNotShowStartPage = defaults.m_doNotShowStartPage;
  m_cursorStyle = defaults.m_cursorStyle;
  m_designUnit = defaults.m_designUnit;
  m_snapDirection = defaults.m_snapDirection;
  m_doNotAgainSnapshot = defaults.m_doNotAgainSnapshot;
  m_crossProbeAfterImport = defaults.m_crossProbeAfterImport;
  m_autoSetHotkey = defaults.m_autoSetHotkey;
  m_autoSelect = defaults.m_autoSelect;
  ReadBool(*this, kGeneral, "DONOTSHOWSTARTPAGE", m_doNotShowStartPage);
  ReadInt(*this, kGeneral, "CURSORSTYLE", m_cursorStyle);
  ReadInt(*this, kGeneral, "DESIGNUNIT", m_designUnit);
  ReadInt(*this, kGeneral, "SNAPDIRECTION", m_snapDirection);
  ReadBool(*this, kGeneral, "DONOTAGAINSNAPSHOT", m_doNotAgainSnapshot);
  // Not read from the file; each load starts it at zero.
  m_crossProbeFlags = 0;
  ReadInt(*this, kGeneral, "CROSSPROBEAFTERIMPORT", m_crossProbeAfterImport);
  ReadBool(*this, kGeneral, "AUTOSETHOTKEY", m_autoSetHotkey);
  ReadBool(*this, kGeneral, "AUTOSELECT", m_autoSelect);
}

// ---- Placement --------------------------------------------------------------

void qeEnvironmentINI::CaptureWindowPlacement() {
  const plat::WindowHandle window = m_mainWindow;
  if (window == 0 || !plat::IsWindow(window)) return;
  if (plat::IsWindowMaximized(window)) {
    m_showState = SHOW_MAXIMIZED;
    // The rectangle on screen is the maximised one and must not be stored as the normal position,
    // so the default rectangle takes its place.
    m_normalRect = plat::WindowRect{};
  } else if (plat::IsWindowMinimized(window)) {
    // m_normalRect is left alone here, and SaveWindowPlacement skips the placement in this state.
    m_showState = SHOW_MINIMIZED;
  } else {
    m_showState = SHOW_NORMAL;
    m_normalRect = plat::GetWindowRect(window);
  }
}

void qeEnvironmentINI::SaveWindowPlacement() {
  // Stands before the test for a minimised window, so the tip choice is stored in that case too.
  WriteBool(kTip, "TIPOFTHEDAY_STARTUP", m_tipAtStartup);
  if (m_showState == SHOW_MINIMIZED) return;  // keep the placement stored before
  qeString position;
  position.Format("(%d,%d,%d,%d)", m_normalRect.left, m_normalRect.top, m_normalRect.right,
                  m_normalRect.bottom);
  const qeString path = GetPath();
  qeWriteProfileString(path, kPlacement, "Normal Position", position);
  qeWriteProfileString(path, kPlacement, "Show", m_showState == SHOW_MAXIMIZED ? "Max" : "Normal");
}

bool qeEnvironmentINI::SaveEditedSettings() const {
  std::vector<stProfileEntry> entries;
  // Collects one entry per key; nothing reaches the file before the final call. An entry without a
  // value stands for a key to be removed.
  auto put = [&entries](const char* section, const std::string& key, std::optional<std::string> value) {
    entries.push_back({section, key, std::move(value)});
  };
  auto number = [](int32_t value) { return std::to_string(value); };
  // False is written as "0" and not as an empty text, because the readers take an empty value for
  // a missing key and would bring back the default.
  auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
  put(kGeneral, "DONOTSHOWSTARTPAGE", flag(m_doNotShowStartPage));
  put(kGeneral, "AUTOSELECT", flag(m_autoSelect));
  put(kGeneral, "CURSORSTYLE", number(m_cursorStyle));
  put(kGeneral, "DESIGNUNIT", number(m_designUnit));
  put(kGeneral, "SNAPDIRECTION", number(m_snapDirection));
  put(kGeneral, "DONOTAGAINSNAPSHOT", flag(m_doNotAgainSnapshot));
  put(kGeneral, "AUTOSETHOTKEY", flag(m_autoSetHotkey));
  put(kTip, "TIPOFTHEDAY_STARTUP", flag(m_tipAtStartup));
  // MCLICK is among the keys written for each kind, so the next XLoadKeys takes the block from the
  // file, not from the preset.
  for (int kind = 0; kind < KIND_COUNT; ++kind)
    for (int key = 0; key < KEY_COUNT; ++key) put(kHotkeySections[kind], kKeyNames[key], number(m_keys[kind][key]));
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    const GridSettings& grid = m_grids[kind];
    const char* section = kGridSections[kind];
    // Has to be written even when snapping is off: XLoadGrids ignores the whole section without
    // it.
    put(section, "SNAPTOGRID", flag(grid.snap));
    put(section, "GRIDSTYLE", number(grid.style));
    put(section, "DISPLAYGRID_INTERVAL", number(grid.interval));
    // A shorter list removes the entries it no longer has, so that the
    // next start does not bring them back.
    for (int i = 0; i < GRID_LIST_MAX; ++i) {
      std::optional<std::string> value;
      // Building a std::string from a null pointer is undefined, so a null text becomes an empty
      // one. With two grids in the list, ROUTING_GRID0 and 1 get values and 2 to 4 stay without
      // one.
      if (i < grid.list.GetCount()) value = std::string(grid.list.GetAt(i).GetText() ? grid.list.GetAt(i).GetText() : "");
      put(section, "ROUTING_GRID" + std::to_string(i), value);
    }
  }
  return qeWriteProfileStrings(GetPath().GetText(), entries);
}

// ---- Copy -------------------------------------------------------------------

qeEnvironmentINI& qeEnvironmentINI::CopyFrom(const qeEnvironmentINI& other) {
  // The copy constructor and the assignment operator both come through here, so a new member is
  // copied only if it is added below by hand.
  if (this == &other) return *this;
  qeFile::operator=(other);
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    for (int key = 0; key < KEY_COUNT; ++key) m_keys[kind][key] = other.m_keys[kind][key];
    m_grids[kind].list = other.m_grids[kind].list;
    m_grids[kind].interval = other.m_grids[kind].interval;
    m_grids[kind].snap = other.m_grids[kind].snap;
    m_grids[kind].style = other.m_grids[kind].style;
  }
  m_tipIndex = other.m_tipIndex;
  m_tipAtStartup = other.m_tipAtStartup;
  m_tipShown = other.m_tipShown;
  m_showState = other.m_showState;
  m_normalRect = other.m_normalRect;
  m_doNotShowStartPage = other.m_doNotShowStartPage;
  m_cursorStyle = other.m_cursorStyle;
  m_designUnit = other.m_designUnit;
  m_snapDirection = other.m_snapDirection;
  m_doNotAgainSnapshot = other.m_doNotAgainSnapshot;
  m_crossProbeFlags = other.m_crossProbeFlags;
  m_crossProbeAfterImport = other.m_crossProbeAfterImport;
  m_autoSelect = other.m_autoSelect;
  m_autoSetHotkey = other.m_autoSetHotkey;
  m_language = other.m_language;
  m_reservedValue = other.m_reservedValue;
  // Both objects then refer to the same window; the handle is not owned, so neither has to release
  // it.
  m_mainWindow = other.m_mainWindow;
  return *this;
}

// ---- Grids ------------------------------------------------------------------

qeGridFault qeEnvironmentINI::CheckGrid(double x, double y, int unit) {
  // A step that is not finite or lies beyond the range makes the view's
  // rectangle NaN at the first arrow key that pans by it; one the list's
  // text cannot hold would be kept as "0:0".
  if (!qeIsPhysical(x, unit) || !qeIsPhysical(y, unit)) return qeGridFault::kNotPhysical;
  // Written as a negated comparison so that NaN would fail as well. It must precede the text test:
  // -0.0000001 would print as "-0", which does not equal "0" and would pass there.
  if (!(x > 0) || !(y > 0)) return qeGridFault::kNotAboveZero;
  qeString text;
  // Reached only by steps within the physical range, for which the number buffer is large enough.
  if (!GridNumberText(x, text) || !GridNumberText(y, text)) return qeGridFault::kUnwritable;
  return qeGridFault::kNone;
}

const char* qeEnvironmentINI::GetGridFaultKey(qeGridFault fault) {
  switch (fault) {
    case qeGridFault::kNotPhysical: return "QEMSG_GRID_NOTPHYSICAL_S";
    case qeGridFault::kUnwritable: return "QEMSG_GRID_TOOFINE_S";
    default: return nullptr;
  }
}

qeGridFault qeEnvironmentINI::AddGrid(int kind, double x, double y, int unit) {
  const qeGridFault fault = CheckGrid(x, y, unit);
  if (fault != qeGridFault::kNone) return fault;
  qeContainerVector<qeString>& list = m_grids[XValidKind(kind)].list;
  qeString xText, yText;
  // The results can be ignored, as CheckGrid has already formatted both numbers successfully.
  GridNumberText(x, xText);
  GridNumberText(y, yText);
  // Equal steps give equal texts, so 0.1 and 0.10 both become "0.1:0.1" and the comparison below
  // finds them. An entry loaded from the file as plain "0.1" does not match and stays beside it.
  const qeString entry = xText + ":" + yText;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    if (list.GetAt(i) == entry) {
      list.RemoveAt(i);
      break;
    }
  }
  // With a, b, c, d, e in the list, adding c again gives c, a, b, d, e, while adding a new f gives
  // f, a, b, c, d and drops e.
  list.AddHead(entry);
  if (list.GetCount() > GRID_LIST_MAX) list.RemoveAt(list.GetCount() - 1);
  return qeGridFault::kNone;
}

qeGridFault qeEnvironmentINI::AddGridText(int kind, const char* text, int unit) {
  double x = 0, y = 0;
  if (!qeParseGridText(text, x, y)) return qeGridFault::kNoGrid;
  return AddGrid(kind, x, y, unit);
}

bool qeEnvironmentINI::XIsUsableGrid(const qeString& entry, const qeString& where) {
  double x = 0, y = 0;
  if (!qeParseGridText(entry, x, y)) return true;
  const qeGridFault fault = CheckGrid(x, y, GRID_UNIT_ANY);
  // Only these two faults drop an entry and report it; the entry is then skipped and loading goes
  // on with the next one.
  if (fault != qeGridFault::kNotPhysical && fault != qeGridFault::kUnwritable) return true;
  qeMsgReport(QE_LEVEL_WARNING,
              fault == qeGridFault::kNotPhysical ? "QEMSG_SETTINGS_GRIDNOTPHYSICAL_SS" : "QEMSG_SETTINGS_GRIDTOOFINE_SS",
              static_cast<const char*>(where), static_cast<const char*>(entry));
  return false;
}

void qeEnvironmentINI::CycleGrid(int kind) {
  qeContainerVector<qeString>& list = m_grids[XValidKind(kind)].list;
  if (list.GetCount() <= 1) return;
  // Copied before the removal. A list a, b, c becomes b, c, a, so b is now the grid in use and
  // repeated calls come round to a again.
  const qeString first = list.GetAt(0);
  list.RemoveAt(0);
  list.Add(first);
}

int qeEnvironmentINI::GetGridCount(int kind) const { return m_grids[XValidKind(kind)].list.GetCount(); }

qeString qeEnvironmentINI::GetGridText(int kind, int index) const {
  const qeContainerVector<qeString>& list = m_grids[XValidKind(kind)].list;
  if (index < 0 || index >= list.GetCount()) return qeString("");
  return list.GetAt(index);
}

double qeEnvironmentINI::GetGridX(int kind) {
  kind = XValidKind(kind);
  // An empty list is filled here, which is why this getter is not const. It can be empty after
  // Read, when a record holds no usable grid.
  if (m_grids[kind].list.GetCount() == 0) AddGrid(kind, 0.1, 0.1);
  double x = 0, y = 0;
  // A first entry that is no grid gives 0 here, while ParseGridX and ParseGridY fall back to 0.1
  // for such a text.
  if (!qeParseGridText(m_grids[kind].list.GetAt(0), x, y)) return 0;
  return x;
}

double qeEnvironmentINI::GetGridY(int kind) {
  kind = XValidKind(kind);
  if (m_grids[kind].list.GetCount() == 0) AddGrid(kind, 0.1, 0.1);
  double x = 0, y = 0;
  if (!qeParseGridText(m_grids[kind].list.GetAt(0), x, y)) return 0;
  return y;
}

double qeEnvironmentINI::ParseGridX(const char* text) {
  double x = 0, y = 0;
  return qeParseGridText(text, x, y) ? x : 0.1;
}

double qeEnvironmentINI::ParseGridY(const char* text) {
  double x = 0, y = 0;
  return qeParseGridText(text, x, y) ? y : 0.1;
}

void qeEnvironmentINI::SetSnapToGrid(bool value, int kind) { m_grids[XValidKind(kind)].snap = value; }
bool qeEnvironmentINI::GetSnapToGrid(int kind) const { return m_grids[XValidKind(kind)].snap; }
int32_t qeEnvironmentINI::GetGridStyle(int kind) const { return m_grids[XValidKind(kind)].style; }
void qeEnvironmentINI::SetGridStyle(int kind, int32_t style) { m_grids[XValidKind(kind)].style = style; }
int32_t qeEnvironmentINI::GetGridInterval(int kind) const { return m_grids[XValidKind(kind)].interval; }
void qeEnvironmentINI::SetGridInterval(int kind, int32_t interval) { m_grids[XValidKind(kind)].interval = interval; }

// ---- Record -----------------------------------------------------------------

void qeEnvironmentINI::XWriteGrids(qeArchive& archive, int kind) const {
  // The order of list, interval, snap and style is part of the record format and must match
  // XReadGrids.
  const GridSettings& grid = m_grids[kind];
  qeWriteStringList(archive, grid.list);
  archive << grid.interval << grid.snap << grid.style;
}

void qeEnvironmentINI::XReadGrids(qeArchive& archive, int kind) {
  GridSettings& grid = m_grids[kind];
  // The whole list is read before any entry is judged, so a refused entry does not shift the
  // archive position for the fields after it.
  qeContainerVector<qeString> read;
  qeReadStringList(archive, read);
  // A package's record is outside bytes as much as the settings file.
  grid.list.RemoveAll();
  const std::string record = archive.GetRecordPath();
  for (int32_t i = 0; i < read.GetCount(); ++i) {
    qeString where;
    where.Format("%s [%s] grid %d", record.empty() ? archive.GetName() : record.c_str(), kGridSections[kind], i + 1);
    if (XIsUsableGrid(read.GetAt(i), where)) grid.list.Add(read.GetAt(i));
  }
  archive >> grid.interval >> grid.snap >> grid.style;
}

void qeEnvironmentINI::Write(qeArchive& archive) const {
  // Writes the current layout: per kind the 22 action codes followed by TOOLS. Each change of
  // order or type here needs its counterpart in Read, as the record carries no field names.
  for (int kind = 0; kind < KIND_COUNT; ++kind)
    for (int key = 0; key < KEY_COUNT; ++key) archive << m_keys[kind][key];
  XWriteGrids(archive, KIND_PCB);
  XWriteGrids(archive, KIND_SCH);
  XWriteGrids(archive, KIND_GRB);
  // The window placement, the cross-probe word, m_tipShown and m_language are not part of the
  // record, so Read leaves them as they are.
  archive << m_tipIndex << m_tipAtStartup;
  archive << m_doNotShowStartPage << m_cursorStyle << m_designUnit << m_snapDirection
          << m_doNotAgainSnapshot << m_crossProbeAfterImport << m_reservedValue;
  for (const qeString& text : m_reserved) archive.WriteString(text);
  archive << m_autoSelect << m_autoSetHotkey;
}

void qeEnvironmentINI::Read(qeArchive& archive) {
  // Selects between the two layouts, which differ in three places: a flag in each key block, two
  // extra numbers after the snap direction, and the hotkey switch at the end.
  const bool current = archive.GetVersion() >= QE_ENVIRONMENT_VERSION_CURRENT;
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    for (int key = 0; key < ACTION_COUNT; ++key) archive >> m_keys[kind][key];
    if (!current) {
      // Older records kept the hotkey switch inside the PCB block.
      bool flag = false;
      // The flag sits before TOOLS in the block of each kind, so it has to be read all three times
      // to stay in step, although only the PCB one is used.
      archive >> flag;
      if (kind == KIND_PCB) m_autoSetHotkey = flag;
    }
    archive >> m_keys[kind][TOOLS];
  }
  XReadGrids(archive, KIND_PCB);
  XReadGrids(archive, KIND_SCH);
  XReadGrids(archive, KIND_GRB);
  bool tipAtStartup = false;  // the user's own choice is kept
  archive >> m_tipIndex >> tipAtStartup;
  archive >> m_doNotShowStartPage >> m_cursorStyle >> m_designUnit >> m_snapDirection;
  if (!current) {
    // Older records hold two more 32-bit numbers at this point; they are read only to move past
    // them.
    int32_t dropped = 0;
    archive >> dropped >> dropped;
  }
  archive >> m_doNotAgainSnapshot >> m_crossProbeAfterImport >> m_reservedValue;
  for (qeString& text : m_reserved) archive.ReadString(text);
  archive >> m_autoSelect;
  // An older record ends before this field; its switch was already taken from the PCB key block
  // above.
  if (current) archive >> m_autoSetHotkey;
}

}  // namespace qeLibrary
