/*
 * Holds the ribbon as constant tables and builds it from them. Small makers turn command ids into
 * elements, Element taking the label from the command table through a hash index; panel functions
 * join elements, and CategoryPanels lists the panels of each category. qeBuildRibbonLayout walks
 * categories and panels in step, hands the elements to the ribbon, then sets the quick-access bar,
 * tab row and backstage. Panels are built anew on each run, while the tables and index last as
 * long as the program. Category names, panels and the header's index enum are tied by position
 * alone, so they must change together.
 */
#include "app/qeRibbonLayout.h"

#include <algorithm>
#include <unordered_map>

namespace qeLibrary {

using plat::ui::ElementKind;
using plat::ui::RibbonElement;
using R = qeRibbonRule;

namespace {

// Symbols of commands that only menus, palettes or the status bar send.
constexpr const char* kNoSymbol = "";

// A new command needs its row here before Element can label it. The id is the key; labels repeat
// and cannot serve as one: "Open" belongs to 1104 and 1552, "Default" to 1700, 1713 and 1725. Rows
// stand by subject, not by number. The index keeps pointers to the rows, so the vector must stay
// constant once built.
const std::vector<stRibbonCommand> kCommands = {
    // File, backstage, translator and compare.
    {57600, "ID_FILE_NEW", "New", R::Off},
    {57601, "ID_FILE_OPEN", "&Open", R::Off},
    {57603, "ID_FILE_SAVE", "Save", R::Off},
    {1104, "IDC_BTN_OPEN", "Open", R::Off},
    {1552, "IDC_BTN_OPEN_BACKSTAGE", "Open", R::Off},
    {1110, "IDC_BTN_SAVE", "Save", R::Design},
    {1546, "IDC_FILE_SAVE", "&Save", R::Design},
    {1111, "IDC_BTN_SAVEAS", "Save As", R::Off},
    {32921, "ID_FILE_SAVEAS", "Save &As", R::Off},
    {57607, "ID_FILE_PRINT", "Print", R::Off},
    {1127, "IDC_BTN_SHAREPACK", "Share Package", R::Off},
    {1186, "IDC_BTN_SHARE_PACK", "Share Package", R::Off},
    {1250, "IDC_BTN_TRANSLATOR", "Translator", R::Off},
    {1278, "IDC_BTN_IMPORT", "Import", R::None},
    {1282, "IDC_BTN_IMPORT_OPENAPP", "From Running Applications", R::None},
    {1279, "IDC_BTN_IMPORT_ALLEGRO", "From Allegro PCB Designer", R::None},
    {1106, "IDC_BTN_IMPORT_BS", "From Board Station Layout", R::None},
    {1280, "IDC_BTN_IMPORT_EXPEDITION", "From Xpedition Layout", R::None},
    {1281, "IDC_BTN_IMPORT_GERBER", "From Gerber", R::None},
    {1108, "IDC_BTN_IMPORT_ODB", "From ODB++", R::None},
    {1109, "IDC_BTN_IMPORT_PADS", "From PADS Layout", R::None},
    {1660, "IDC_BTN_IMPORT_ZUKEN", "From Zuken Layout", R::None},
    {1671, "IDC_BTN_IMPORT_EDIF", "From EDIF Schematic", R::None},
    {1747, "IDC_BTN_IMPORT_MXE_DESIGNER", "From Xpedition xDX Designer", R::None},
    {1848, "IDC_BTN_IMPORT_ZUKEN_SCH", "From Zuken Schematic", R::None},
    {1748, "IDC_BTN_IMPORT_PADS_DESIGNER", "From PADS Designer", R::None},
    {1787, "IDC_BTN_IMPORT_QED", "From Norvane Editor", R::None},
    {1868, "IDC_BTN_IMPORT_DA", "From Board Station Design Architect", R::None},
    {1838, "IDC_BTN_IMPORT_GDS", "From GDS", R::Off},
    {1862, "IDC_BTN_IMPORT_ALTIUM", "From Altium Designer Layout", R::Off},
    {1866, "IDC_BTN_IMPORT_ALLEGRO_SCH", "From Allegro Design Entry HDL", R::Off},
    {1867, "IDC_BTN_IMPORT_ALTIUM_SCH", "From Altium Designer Schematic", R::Off},
    {1283, "IDC_BTN_EXPORT", "Export", R::Off},
    {1288, "IDC_BTN_EXPORT_ALLEGRO", "To Allegro PCB Designer", R::Off},
    {1113, "IDC_BTN_EXPORT_BS", "To Board Station Layout", R::Off},
    {1115, "IDC_BTN_EXPORT_PADS", "To PADS Layout", R::Off},
    {1290, "IDC_BTN_EXPORT_OPENAPP", "To Running Applications", R::Off},
    {1683, "IDC_BTN_EXPORT_MXE", "To Xpedition Layout", R::Off},
    {1114, "IDC_BTN_EXPORT_ODB", "To ODB++", R::Off},
    {1135, "IDC_BTN_COMPARE", "Compare", R::Special},
    // Clipboard, editing and design.
    {1148, "IDC_BTN_PASTE", "Paste", R::None},
    {1149, "IDC_BTN_CUT", "Cut", R::None},
    {1150, "IDC_BTN_COPY", "Copy", R::None},
    {1153, "IDC_BTN_UNDO", "Undo", R::Off},
    {1154, "IDC_BTN_REDO", "Redo", R::Off},
    {1263, "IDC_BTN_PROPERTIES", "Properties", R::Design},
    {1155, "IDC_BTN_MOVE", "Move", R::Special},
    {1651, "IDC_BTN_SET_MOVE_ORIGIN", "Set Move Origin", R::Special},
    {1156, "IDC_BTN_ROTATE", "Rotate", R::Special},
    {1258, "IDC_BTN_PLACE_FLIP", "Flip", R::Special},
    {1157, "IDC_BTN_DELETE", "Delete", R::Off},
    {1160, "IDC_BTN_PROTECT", "Protect", R::Off},
    {1168, "IDC_BTN_PLACE_PART", "Place Part", R::Off},
    {1256, "IDC_BTN_START_ROUTE", "Route", R::Off},
    {1255, "IDC_BTN_ADD_VIA", "Via", R::Off},
    {1254, "IDC_BTN_ADD_FILL", "Add Fill", R::Off},
    {1253, "IDC_BTN_ADD_FILLCUT", "Add Fill Cut", R::None},
    {1193, "IDC_BTN_AUTO_ROUTE", "Auto Route", R::Off},
    {1194, "IDC_BTN_AUTO_PLACE", "Auto Place", R::Off},
    {1525, "IDC_BTN_AUTO_REF", "Auto Ref.Des", R::Off},
    {1266, "IDC_BTN_SHOW", "Show", R::Off},
    {1267, "IDC_BTN_HIDE", "Hide", R::Off},
    {1272, "IDC_BTN_SHOW_ALL", "Show All", R::None},
    {1277, "IDC_BTN_HIDE_ALL", "Hide All", R::None},
    {1271, "IDC_BTN_SHOW_SELECTED", "Show Selected", R::NoHandler},
    {1276, "IDC_BTN_HIDE_SELECTED", "Hide Selected", R::NoHandler},
    // Select and find.
    {1197, "IDC_BTN_SELECT", "Select", R::Special},
    {1248, "IDC_BTN_HAND", "Hand", R::Special},
    {1779, "IDC_BTN_AUTO_SELECT", "Auto Select", R::Special},
    {1146, "IDC_BTN_FILTER", "Filter", R::Design},
    {1767, "IDC_BTN_FILTER_ANYTHING", "Anything", R::Design},
    {1775, "IDC_BTN_FILTER_PARTS", "Parts", R::Design},
    {1774, "IDC_BTN_FILTER_PARTS_NETS", "Parts/Nets", R::Design},
    {1776, "IDC_BTN_FILTER_NETS", "Nets", R::Design},
    {1777, "IDC_BTN_FILTER_NETS_PLANES", "Nets/Planes", R::Design},
    {1771, "IDC_BTN_FILTER_DRAW", "Draw", R::Design},
    {1031, "IDC_BTN_FIND", "Find", R::Design},
    {1247, "IDC_BTN_SNAPSHOT", "Snap Shot", R::Special},
    // View.
    {1173, "IDC_BTN_ZOOM_IN", "Zoom In", R::Design},
    {1174, "IDC_BTN_ZOOM_OUT", "Zoom Out", R::Design},
    {1118, "IDC_BTN_REDRAW", "Redraw", R::Design},
    {1178, "IDC_BTN_FIT_BOARD", "Fit Board", R::Special},
    {1177, "IDC_BTN_FIT_SELECTED", "Fit Selected", R::Special},
    {1667, "IDC_BTN_FIT_HIGHLIGHTED", "Fit Highlighted", R::Special},
    {1161, "IDC_BTN_HIGHLIGHT_NET", "Highlight", R::Special},
    {1244, "IDC_BTN_HIGHLIGHT_SELECTED", "Highlight Selected", R::None},
    {1245, "IDC_BTN_UNHIGHLIGHT_SELECTED", "Unhighlight Selected", R::Special},
    {1246, "IDC_BTN_UNHIGHLIGHT_ALL", "Unhighlight All", R::Special},
    {1663, "IDC_BTN_HIGHLIGHT_VIEW", "Highlight View", R::None},
    {1665, "IDC_BTN_HIGHLIGHT_VIEW_GRAY", "Grayscale", R::Special},
    {1206, kNoSymbol, "Grayscale", R::Special},
    {1121, "IDC_BTN_GRID", "Grid", R::Design},
    {1354, "IDC_BTN_GRID_ON_OFF", "View Grid", R::Special},
    {1308, "IDC_BTN_SNAPTOGRID", "Snap to Grid", R::Special},
    {1182, "IDC_BTN_SETUP_GRID", "Grid Preferences...", R::None},
    {1242, "IDC_BTN_DISPLAYCONTROL", "Display", R::Design},
    {118, kNoSymbol, "Display Preferences...", R::None},
    {1120, "IDC_BTN_GUIDE", "Show Guides", R::Special},
    {1845, "IDC_BTN_MIRROR_VIEW", "Mirror View", R::Special},
    // Layer.
    {1501, "IDC_BTN_LAYER_VISIBLE_MODE", "All", R::Design},
    {1467, "IDC_BTN_ACTIVE_LAYER_ONLY", "Active Layer Only", R::Special},
    {1180, "IDC_BTN_PREV_LAYER", "Prev", R::Design},
    {1181, "IDC_BTN_NEXT_LAYER", "Next", R::Design},
    {1472, kNoSymbol, "Top", R::None},
    {1473, kNoSymbol, "Bottom", R::None},
    {1470, kNoSymbol, "Show All", R::None},
    {1471, kNoSymbol, "Hide All", R::None},
    {1497, kNoSymbol, "Go to...", R::None},
    {1139, "IDC_BTN_SETUP_STACKUP", "Stackup", R::Board},
    {117, kNoSymbol, "", R::Special},
    {1414, kNoSymbol, "", R::None},
    {1415, kNoSymbol, "", R::None},
    {1416, kNoSymbol, "", R::None},
    {1417, kNoSymbol, "", R::None},
    {1418, kNoSymbol, "", R::None},
    {1419, kNoSymbol, "", R::None},
    {1420, kNoSymbol, "", R::None},
    {1421, kNoSymbol, "", R::None},
    {1422, kNoSymbol, "", R::None},
    {1423, kNoSymbol, "", R::None},
    // Report and documents.
    {1128, "IDC_BTN_MEASURE", "Measure", R::Special},
    {1133, "IDC_BTN_MEASURE_NO", "No Lock", R::Special},
    {1132, "IDC_BTN_MEASURE_FIRST", "First Lock", R::Special},
    {1131, "IDC_BTN_MEASURE_SEC", "Second Lock", R::Special},
    {1264, "IDC_BTN_ADD_DIMENSION", "Dimension", R::Special},
    {1655, "IDC_BTN_SET_DRAFTING_LAYER", "Set Drafting Layer...", R::None},
    {1656, "IDC_BTN_DRAFTING_LAYER", "(No Layer)", R::Special},
    {1137, "IDC_BTN_NET_LENGTH", "Net Length", R::Special},
    {1841, "IDC_BUTTON_NETLENGTH_OBJECTS", "Selected Objects", R::None},
    {1607, kNoSymbol, "Connection", R::Special},
    {1609, kNoSymbol, "", R::Special},
    {1611, kNoSymbol, "Segment", R::Special},
    {1613, "IDC_BUTTON_NETLENGTH_REPORTPREFERENCE", "Report Preferences...", R::Special},
    {1565, "IDC_BTN_DOCUMENT", "Documents", R::Board},
    {1638, "IDC_BTN_PARTLIST", "Part List...", R::Board},
    // Setup and hotkeys.
    {1328, "IDC_BTN_SETUP_PREFERENCES", "Preferences", R::Design},
    {1352, "IDC_BTN_MOUSE", "Hotkeys", R::Design},
    {1140, "IDC_BTN_SETUP_MOUSE", "Hotkeys Preferences...", R::None},
    {1690, "IDC_BTN_HOTKEY_PCB", "PCB", R::None},
    {1693, "IDC_BTN_HOTKEY_SCH", "Schematic", R::None},
    {1694, "IDC_BTN_HOTKEY_GRB", "Gerber", R::None},
    {1700, "IDC_BTN_HOTKEY_PCB_DEFAULT", "Default", R::Special},
    {1701, "IDC_BTN_HOTKEY_PCB_ALLEGRO", "Allegro", R::Special},
    {1704, "IDC_BTN_HOTKEY_PCB_MBS", "Board Station", R::Special},
    {1703, "IDC_BTN_HOTKEY_PCB_MXE", "Xpedition", R::Special},
    {1705, "IDC_BTN_HOTKEY_PCB_PADS", "PADS", R::Special},
    {1859, "IDC_BTN_HOTKEY_PCB_ZUKEN", "Zuken Layout", R::Special},
    {1713, "IDC_BTN_HOTKEY_SCH_DEFAULT", "Default", R::Special},
    {1714, "IDC_BTN_HOTKEY_SCH_ALLEGRO", "Concept HDL", R::Special},
    {1715, "IDC_BTN_HOTKEY_SCH_MBS", "Design Architect", R::Special},
    {1716, "IDC_BTN_HOTKEY_SCH_MXE", "DxDesigner", R::Special},
    {1717, "IDC_BTN_HOTKEY_SCH_PADS", "PADS Logic", R::Special},
    {1718, "IDC_BTN_HOTKEY_SCH_ORCAD", "OrCAD Capture", R::Special},
    {1856, "IDC_BTN_HOTKEY_SCH_ZUKEN", "Zuken Schematic", R::Special},
    {1725, "IDC_BTN_HOTKEY_GRB_DEFAULT", "Default", R::Special},
    {1726, "IDC_BTN_HOTKEY_GRB_ALLEGRO", "Allegro", R::Special},
    {1727, "IDC_BTN_HOTKEY_GRB_MBS", "Board Station", R::Special},
    {1728, "IDC_BTN_HOTKEY_GRB_MXE", "Xpedition", R::Special},
    {1729, "IDC_BTN_HOTKEY_GRB_PADS", "PADS", R::Special},
    {1858, "IDC_BTN_HOTKEY_GRB_ZUKEN", "Zuken Layout", R::Special},
    {1730, "IDC_BTN_HOTKEY_GRB_CAM350", "CAM350", R::Special},
    {32856, kNoSymbol, "Options", R::None},
    // Review comments.
    {1528, "IDC_BTN_QREVIEW_NEW", "New", R::Design},
    {1262, "IDC_BTN_ADD_SHAPE", "Shape", R::Design},
    {1532, kNoSymbol, "Reply", R::Special},
    {1529, kNoSymbol, "Delete", R::Special},
    {1530, kNoSymbol, "Previous", R::Special},
    {1047, kNoSymbol, "Next", R::Special},
    // Window, panes and tab groups.
    {1238, "IDC_BTN_WIN_PROPERTIES", "Properties", R::Special},
    {1239, "IDC_BTN_WIN_OUTPUT", "Output", R::Special},
    {1240, "IDC_BTN_WIN_QUICKMENU", "Quick Menu", R::Special},
    {1687, "IDC_BTN_WIN_TABVIEW", "Vertical View", R::Special},
    {32825, "ID_WINDOW_MANAGER", "Window List", R::None},
    {32851, kNoSymbol, "New &Vertical Tab Group", R::None},
    {32852, kNoSymbol, "New &Horizontal Tab Group", R::None},
    {32853, kNoSymbol, "Move to P&revious Tab Group", R::None},
    {32855, kNoSymbol, "Move to Ne&xt Tab Group", R::None},
    // Cross-probe and pair PCB.
    {1249, "IDC_BTN_CROSSPROBE", "Cross Probe", R::Special},
    {1759, "IDC_BTN_CROSSPROBE_RIBBON", "Cross Probe", R::Special},
    {1760, "IDC_BTN_CROSSPROBE_SYNC_TAB_VIEW", "Sync Tab View", R::Special},
    {1643, "IDC_BTN_CROSSPROBE_FIT_SELECTED", "Fit Selected", R::Special},
    {1765, "IDC_BTN_CROSSPROBE_MOVE_SELECTED", "Move Selected", R::Special},
    {1791, "IDC_BTN_PAIRPCB_IMPORT_REF", "Load Pair Design", R::Special},
    {1789, "IDC_BTN_PAIRPCB_RUN", "Auto Place and Route", R::Special},
    {1792, "IDC_BTN_PAIRPCB_UPDATE_TARGET", "Sync to Xpedition", R::Special},
    // Status bar and keyboard.
    {1489, kNoSymbol, "", R::Special},
    {1490, kNoSymbol, "", R::None},
    {1492, kNoSymbol, "", R::None},
    {1493, kNoSymbol, "", R::None},
    {1567, kNoSymbol, "", R::None},
    {1568, kNoSymbol, "", R::None},
    {1481, kNoSymbol, "", R::Special},
    {1483, kNoSymbol, "", R::None},
    {1484, kNoSymbol, "", R::None},
    {1485, kNoSymbol, "", R::None},
    {1486, kNoSymbol, "", R::None},
    {1487, kNoSymbol, "", R::None},
    {32876, kNoSymbol, "Cancel\tESC", R::None},
    // The application button and the tab row.
    {57665, "ID_APP_EXIT", "E&xit", R::None},
    {57664, "ID_APP_ABOUT", "About", R::None},
};

// 1469 and 1482 have no row in kCommands, so qeFindRibbonCommand answers null for them, and a
// caller that looks up these ids must allow for that.
const std::vector<int32_t> kParentButtons = {1278, 1283, 1266, 1272, 1267, 1277, 1663, 1690, 1693, 1694, 1565, 1469, 1482};

const std::unordered_map<int32_t, const stRibbonCommand*>& Index() {
  // Built on the first call and never freed. That call must come after kCommands is constructed:
  // from another file's static initialiser it could find the table still empty, and the index
  // would stay empty for the rest of the run.
  static const auto* index = [] {
    auto* m = new std::unordered_map<int32_t, const stRibbonCommand*>();
    // The map holds addresses of rows, not copies. emplace keeps the first row if an id comes
    // twice, so a later duplicate would be in the table but never found by id.
    for (const stRibbonCommand& c : kCommands) m->emplace(c.id, &c);
    return m;
  }();
  return *index;
}

// ---- element makers: the label comes from the command table.

RibbonElement Element(int32_t id, ElementKind kind = ElementKind::Button, int32_t image = -1) {
  // An id without a row does not fail: it yields an element with an empty label, so a mistyped id
  // gives a blank button and no error.
  const stRibbonCommand* c = qeFindRibbonCommand(id);
  return RibbonElement::Make(id, kind, c != nullptr ? c->label : "", image);
}

// For a text that differs from the row's, or an id without a row: the table calls 1178 "Fit
// Board", while the View panel's button reads "Fit". The table is not consulted, so a label
// changed there does not reach these elements.
RibbonElement Labelled(int32_t id, const char* text, ElementKind kind = ElementKind::Button) {
  return RibbonElement::Make(id, kind, text);
}

// Works on a copy, so it can wrap a maker in place. Callers set the flag on elements with a text
// given by Labelled, such as 1178, which is "Fit" on the button and "Fit Board" on the entry below
// it.
RibbonElement Fixed(RibbonElement e) {
  e.fixedText = true;
  return e;
}

// Whatever kind the parent was made with is replaced, while its id, label and fixedText stay.
// Entries may be menus themselves: Highlight (1161) holds Highlight View (1663), which holds
// Grayscale (1665).
RibbonElement Menu(RibbonElement parent, std::vector<RibbonElement> entries) {
  parent.kind = ElementKind::MenuButton;
  parent.entries = std::move(entries);
  return parent;
}

RibbonElement Line() { return RibbonElement::MakeSeparator(); }

// Here 0 stands for a separator, so no command may have the id 0. {1354, 1308, 0, 1182} gives View
// Grid, Snap to Grid, a line and Grid Preferences. The result holds plain buttons and lines only;
// a menu with submenus or texts of its own is written out, as in ViewPanel.
std::vector<RibbonElement> Entries(std::initializer_list<int32_t> ids) {
  std::vector<RibbonElement> out;
  for (int32_t id : ids) out.push_back(id == 0 ? Line() : Element(id));
  return out;
}

// ---- the shared panels

std::vector<RibbonElement> SelectFindPanel() {
  // Nine of the eleven categories show this panel, each with elements of its own, so one command
  // id stands in the ribbon many times and a change here reaches all nine. Help and Editing Mode
  // go without it.
  return {Element(1197, ElementKind::Check),
          Element(1248, ElementKind::Check),
          Element(1779, ElementKind::Check),
          Menu(Element(1146), Entries({1767, 1775, 1774, 1776, 1777, 1771, 0, 1146})),
          Element(1031),
          Element(1247, ElementKind::Check)};
}

// Fit (1178) and Display (1242) appear again in their own menus under a longer text, so the button
// and that entry stand for the same command.
std::vector<RibbonElement> ViewPanel() {
  // The Grid menu's preset list ("Grids", 1482) is filled at run time.
  return {Element(1173),
          Element(1174),
          Element(1118),
          Menu(Fixed(Labelled(1178, "Fit")), Entries({1178, 1177, 1667})),
          Menu(Element(1161),
               {Element(1244), Element(1245), Element(1246), Menu(Element(1663), Entries({1665}))}),
          Menu(Element(1121), Entries({1354, 1308, 0, 1182})),
          Menu(Element(1242), {Element(1120), Element(1845), Fixed(Labelled(1242, "Display Preferences..."))})};
}

std::vector<RibbonElement> LayerPanel() {
  // 1139 is "Stackup" in the table and in the Setup category; in this menu it takes a longer text,
  // which is why the entries are spelt out and not made by Entries.
  return {Menu(Element(1501), {Element(1467), Line(), Fixed(Labelled(1139, "Stackup Preferences..."))}), Element(1180),
          Element(1181)};
}

// Serves the two Home categories only. The Report category writes its own panel, in which Measure
// (1128) and Dimension (1264) are Check buttons without menus, so a change here does not reach it.
std::vector<RibbonElement> ReportPanel() {
  return {Element(1263),
          Menu(Element(1128), Entries({1133, 1132, 1131, 1308})),
          Menu(Element(1264), Entries({1656, 1655})),
          Menu(Element(1137), Entries({1841, 1613}))};
}

// The Hotkeys button: its preset menus by design kind and the preferences.
RibbonElement HotkeysButton() {
  // Each design kind has preset ids of its own: "PADS" is 1705 for PCB and 1729 for Gerber, so the
  // id alone tells which kind a preset is for.
  auto presets = [](int32_t parent, std::initializer_list<int32_t> ids) { return Menu(Element(parent), Entries(ids)); };
  return Menu(Element(1352), {presets(1693, {1713, 1714, 1715, 1716, 1717, 1718, 1856}),
                              presets(1690, {1700, 1701, 1704, 1703, 1705, 1859}),
                              presets(1694, {1725, 1726, 1727, 1728, 1729, 1858, 1730}), Line(), Element(1140)});
}

std::vector<RibbonElement> SetupPanel() { return {Element(1328), HotkeysButton()}; }

RibbonElement TranslatorButton() {
  // The menus follow the order written here, not the table's. The last four imports (1838, 1862,
  // 1866, 1867) and all the exports have the rule Off, so they are placed but stay disabled.
  return Menu(Element(1250),
              {Menu(Element(1278), Entries({1282, 1279, 1106, 1280, 1281, 1108, 1109, 1660, 1671, 1747, 1848, 1748,
                                            1787, 1868, 1838, 1862, 1866, 1867})),
               Menu(Element(1283), Entries({1290, 1288, 1113, 1683, 1114, 1115}))});
}

// True gives Share Package, Translator and Compare in that order; false gives the last two.
std::vector<RibbonElement> HomeToolsPanel(bool sharePackage) {
  std::vector<RibbonElement> v;
  if (sharePackage) v.push_back(Element(1127));
  v.push_back(TranslatorButton());
  v.push_back(Element(1135));
  return v;
}

std::vector<RibbonElement> ClipboardPanel() { return {Element(1148), Element(1149), Element(1150)}; }

std::vector<RibbonElement> EditingPanel(bool withOrigin) {
  std::vector<RibbonElement> v = {Element(1263)};
  // Edit passes true and gets Move as a menu holding Set Move Origin; Review passes false and gets
  // Move as a Check button. Menu overwrites the kind, so one element cannot be both and the two
  // forms are built apart.
  if (withOrigin)
    v.push_back(Menu(Element(1155), Entries({1651})));
  else
    v.push_back(Element(1155, ElementKind::Check));
  for (int32_t id : {1156, 1258, 1160, 1157}) v.push_back(Element(id));
  return v;
}

// The layer palette (its pictures and its "Views" entry are filled at run
// time by the frame).
RibbonElement LayerPalette() { return RibbonElement::Make(117, ElementKind::Palette, "Layers"); }

// A panel ending in the layer palette and its "Display Preferences..."
// button.
std::vector<RibbonElement> WithDisplayPreferences(std::vector<RibbonElement> panel) {
  panel.push_back(LayerPalette());
  // 118 and 1242 are two commands with much the same text: 118 has no update handler and stays
  // enabled, while 1242 needs a loaded design.
  panel.push_back(Element(118));
  return panel;
}

// One panel on its way from CategoryPanels to the ribbon. The name is a bare pointer, so it must
// be a literal or outlive the struct.
struct PanelSpec {
  const char* name;
  std::vector<RibbonElement> elements;
};

// The flag reaches only the Tools panel; the other six panels are the same in both Home
// categories.
std::vector<PanelSpec> HomePanels(bool sharePackage) {
  return {{"Clipboard", ClipboardPanel()},          {"Select / Find", SelectFindPanel()},
          {"View", ViewPanel()},                    {"Layer", LayerPanel()},
          {"Report", ReportPanel()},                {"Tools", HomeToolsPanel(sharePackage)},
          {"Setup", SetupPanel()}};
}

// The list at position n belongs to row n of kCategories and to value n of qeRibbonCategoryIndex;
// 9, for example, is PXR in all three. A new category must go in at the same place in each, since
// a shift in one alone compiles but puts panels under the wrong tab.
std::vector<std::vector<PanelSpec>> CategoryPanels() {
  return {
      HomePanels(true),
      HomePanels(false),
      {{"Clipboard", ClipboardPanel()},
       {"Select / Find", SelectFindPanel()},
       {"View", ViewPanel()},
       {"Editing", WithDisplayPreferences(EditingPanel(true))},
       {"Design",
        {Element(1168), Element(1256), Element(1255), Menu(Fixed(Labelled(1254, "Fill")), Entries({1254, 1253}))}}},
      {{"Select / Find", SelectFindPanel()},
       {"View", ViewPanel()},
       {"Report",
        {Element(1263), Element(1128, ElementKind::Check), Element(1264, ElementKind::Check), Element(1137),
         Menu(Element(1565), Entries({1638}))}}},
      {{"Select / Find", SelectFindPanel()},
       {"View", ViewPanel()},
       {"Packaging",
        {Element(1127), Menu(Element(1266), Entries({1271, 1272})), Menu(Element(1267), Entries({1276, 1277}))}},
       {"Tools",
        {TranslatorButton(), Element(1135), Element(1249, ElementKind::Check), Element(1193), Element(1194),
         Element(1525)}}},
      {{"Select / Find", SelectFindPanel()},
       {"View", ViewPanel()},
       {"Layer", LayerPanel()},
       {"Comment", {Element(1528), Labelled(1262, "Shape", ElementKind::Palette)}},
       {"Editing", EditingPanel(false)}},
      {{"Select / Find", SelectFindPanel()},
       {"View", ViewPanel()},
       {"Layer", WithDisplayPreferences(LayerPanel())},
       {"Window",
        {Element(1238, ElementKind::Button, 13), Element(1239, ElementKind::Button, 15),
         Element(1240, ElementKind::Button, 17), Element(1687)}}},
      {{"Select / Find", SelectFindPanel()},
       {"View", ViewPanel()},
       {"Setup",
        {Element(1328), HotkeysButton(), Labelled(1139, "Stackup"),
         Labelled(1242, "Display Preferences"), LayerPalette(), Element(118)}}},
      {{"Help", {Element(57664)}}},
      {{"Select / Find", SelectFindPanel()}, {"Pair PCB", {Element(1791), Element(1789), Element(1792)}}},
      {{"Panel", {Element(1153), Element(1154)}},
       {"File",
        {Menu(Fixed(Labelled(1104, "Open")), Entries({1104, 1278})),
         Menu(Fixed(Labelled(1110, "Save")), Entries({1110, 1111, 1283}))}}},
  };
}

// There must be as many rows as CategoryPanels has lists, eleven now: the build loop counts these
// rows and reads the panels unchecked, so a row too many would index past the end. Both Home rows
// share a name, so a category is told by its position, not its name.
const std::vector<stRibbonCategoryInfo> kCategories = {
    {"Home", ""},  {"Home", ""},  {"Edit", ""}, {"Report", ""}, {"Tools", ""},   {"Review", ""},
    {"View", ""},  {"Setup", ""}, {"Help", ""}, {"PXR", ""},    {"Editing", "Editing Mode"},
};

}  // namespace

// Hands out the table itself, not a copy, so row addresses taken from it equal those
// qeFindRibbonCommand returns.
const std::vector<stRibbonCommand>& qeRibbonCommands() { return kCommands; }

const stRibbonCommand* qeFindRibbonCommand(int32_t id) {
  // find adds nothing for an unknown id. Both calls to Index return the same map, which makes the
  // comparison with end valid.
  auto it = Index().find(id);
  return it == Index().end() ? nullptr : it->second;
}

const std::vector<stRibbonCategoryInfo>& qeRibbonCategories() { return kCategories; }

const std::vector<int32_t>& qeRibbonParentButtons() { return kParentButtons; }

// Nothing here clears the ribbon first. The header's category positions hold only if the first
// category added gets index 0, so the ribbon must come in empty.
void qeBuildRibbonLayout(plat::ui::Ribbon& ribbon) {
  const std::vector<std::vector<PanelSpec>> panels = CategoryPanels();
  for (size_t c = 0; c < kCategories.size(); ++c) {
    // AddCategory and AddPanel answer the indices that the later calls need, so a category goes in
    // before its panels and a panel before its elements.
    const int32_t index = ribbon.AddCategory(kCategories[c].name);
    // With the present table this runs for the last row only, whose context is "Editing Mode".
    if (*kCategories[c].context != '\0') ribbon.SetCategoryContext(index, kCategories[c].context);
    for (const PanelSpec& p : panels[c]) {
      const int32_t panel = ribbon.AddPanel(index, p.name);
      for (const RibbonElement& e : p.elements) ribbon.AddElement(index, panel, e);
    }
  }
  // Open has its own id 1552 here, apart from 1104 in the Editing Mode menu and 57601 in the
  // backstage, so a handler can tell the places apart. Save, Undo and Redo share their ids with
  // Editing Mode.
  ribbon.SetQuickAccess(std::vector<RibbonElement>{Element(1552), Element(1110), Element(1153), Element(1154)});
  // 1759 is the tab row's button and 1249 the command of the same name inside its menu; 1249 also
  // stands in the Tools category as a Check button.
  ribbon.AddTabRowElement(Menu(Element(1759), Entries({1249, 1760, 0, 1765, 1643})));
  ribbon.AddTabRowElement(Element(57664));
  // "&Info" has no table row, so Labelled must give its text; Element(0) would leave it blank, and
  // Entries would turn the 0 into a separator.
  std::vector<RibbonElement> file = {Labelled(0, "&Info")};
  // 57601, 32921, 57607 and 1127 have the rule Off and stay disabled, 1546 needs a loaded design,
  // and 57665 is enabled throughout.
  for (int32_t id : {57601, 1546, 32921, 57607, 1127, 57665}) file.push_back(Element(id));
  ribbon.SetBackstageEntries(file);
}

}  // namespace qeLibrary
