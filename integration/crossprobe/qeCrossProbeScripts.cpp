/*
 * Builds the VBScript text that makes each tool select the probed items; saving and running it is
 * left to the callers. The ViewDraw builder picks one fixed table of lines by kind and fills in
 * its placeholders, while the Xpedition builder composes its script item by item around a few
 * fixed blocks. Names and paths pass through qeVbsLiteral before they are placed between quotes.
 * Both builders collect the text in a local string and move it to the caller at the end, so a
 * refused call leaves the caller's string untouched. The script path passed in must be the one the
 * file is saved under, because the script uses it to delete itself.
 */
#include "integration/crossprobe/qeCrossProbeScripts.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "integration/automation/qeVbsText.h"
#include "integration/crossprobe/CCadCrossProbeDlg.h"

namespace qeLibrary {

namespace {

// One line of a ViewDraw script, with its line end. Lines marked `fitOnly` are left out when no
// zoom is wanted, so such a line must be removable on its own: it may not open or close an If, a
// loop or a Sub.
struct ScriptLine {
  const char* text;
  bool fitOnly;
};

// ViewDraw. "%s" stands for the probed name (the reference designator in
// the pin script) and "%p" for the pin number.
const ScriptLine kHead[] = {
    {"on error resume next\n", false},
    {"Dim g_strTempScript : g_strTempScript = \"%s\"\n", false},
    {"Dim g_objFSO : Set g_objFSO = CreateObject(\"Scripting.FileSystemObject\")\n", false},
    {"Call g_objFSO.DeleteFile(g_strTempScript)\n", false},
    {"Call Main()\n", false},
    {"Sub Main\n", false},
    {"Dim objSelect\n", false},
    {"Dim colObj\n", false},
    {"Dim objProjectData\n", false},
    {"Dim colDesignName\n", false},
    {"Dim strDesignName\n", false},
    {"Dim strRootBlock\n", false},
    {"Dim bFind\n", false},
    {"Dim objBlock\n", false},
    {"Dim strSheetNum\n", false},
    {"Dim colDoc\n", false},
    {"Dim objDoc\n", false},
};
// Works in two stages. The active view is searched first, and a match is selected there and ends
// the script. Otherwise the whole design is searched, the sheet number of the match's block is
// used to open and activate its sheet, and the first search is repeated in the new view. `bFind`
// is needed because after a loop that ran to its end `objSelect` holds no match. The old selection
// is cleared only once the component is found in a view.
const ScriptLine kComponentBody[] = {
    {"if Not Application.ActiveView is nothing then\n", false},
    {"Set colObj = Application.ActiveView.Query(VDM_COMP, VD_ALL)\n", false},
    {"For Each objSelect in colObj\n", false},
    {"if objSelect.Refdes = \"%s\" then\n", false},
    {"if Not objSelect.Parent is nothing then\n", false},
    {"objSelect.Parent.DeselectAll\n", false},
    {"end if\n", false},
    {"objSelect.Selected = true\n", false},
    {"Application.ActiveView.ZoomSelect\n", true},
    {"exit sub\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"end if\n", false},
    {"Set objProjectData = Application.GetProjectData\n", false},
    {"if objProjectData is nothing then exit sub\n", false},
    {"Set colDesignName = objProjectData.GetiCDBDesigns\n", false},
    {"if colDesignName is nothing then exit sub\n", false},
    {"if colDesignName.GetCount < 1 then exit sub\n", false},
    {"strDesignName = colDesignName.Item(1)\n", false},
    {"strRootBlock = objProjectData.GetiCDBDesignRootBlock(strDesignName)\n", false},
    {"Set colObj = Application.DesignComponents(\"\", strRootBlock, \"-1\", \"STD\", True)\n", false},
    {"if colObj is nothing then exit sub\n", false},
    {"bFind = false\n", false},
    {"For Each objSelect in colObj\n", false},
    {"if objSelect.RefDes = \"%s\" then\n", false},
    {"bFind = true\n", false},
    {"exit for\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"if bFind = false then exit sub\n", false},
    {"Set objBlock = objSelect.Parent\n", false},
    {"if objBlock is nothing then exit sub\n", false},
    {"strSheetNum = objBlock.SheetNum\n", false},
    {"Set colDoc = Application.SchematicSheetDocuments\n", false},
    {"if colDoc is nothing then exit sub\n", false},
    {"Set objDoc = colDoc.Open(strRootBlock, strSheetNum)\n", false},
    {"if objDoc is nothing then exit sub\n", false},
    {"objDoc.Activate\n", false},
    {"if Not Application.ActiveView is nothing then\n", false},
    {"Set colObj = Application.ActiveView.Query(VDM_COMP, VD_ALL)\n", false},
    {"For Each objSelect in colObj\n", false},
    {"if objSelect.Refdes = \"%s\" then\n", false},
    {"if Not objSelect.Parent is nothing then\n", false},
    {"objSelect.Parent.DeselectAll\n", false},
    {"end if\n", false},
    {"objSelect.Selected = true\n", false},
    {"Application.ActiveView.ZoomSelect\n", true},
    {"exit sub\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"end if\n", false},
    {"End Sub\n", false},
};
// Differs from the component script in that the selection is cleared before the search and the
// loop does not stop at the first match, so each object in the view carrying the net name is
// selected. Only when none matched does the script go on to the whole design. There it opens the
// sheet of the first match, then selects every design net object of that name. The last ActiveView
// test is marked for fit as well, because it guards nothing but the zoom after it.
const ScriptLine kNetBody[] = {
    {"bFind = false\n", false},
    {"if Not Application.ActiveView is nothing then\n", false},
    {"if Not Application.ActiveView.ActiveBlock is nothing then\n", false},
    {"Application.ActiveView.ActiveBlock.DeselectAll\n", false},
    {"Set colObj = Application.ActiveView.Query(VDM_NET, VD_ALL)\n", false},
    {"For Each objSelect in colObj\n", false},
    {"if objSelect.LogicalNetName = \"%s\" then\n", false},
    {"objSelect.Selected = true\n", false},
    {"bFind = true\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"Application.ActiveView.ZoomSelect\n", true},
    {"end if\n", false},
    {"end if\n", false},
    {"if bFind = true then exit sub\n", false},
    {"Set objProjectData = Application.GetProjectData\n", false},
    {"if objProjectData is nothing then exit sub\n", false},
    {"Set colDesignName = objProjectData.GetiCDBDesigns\n", false},
    {"if colDesignName is nothing then exit sub\n", false},
    {"if colDesignName.GetCount < 1 then exit sub\n", false},
    {"strDesignName = colDesignName.Item(1)\n", false},
    {"strRootBlock = objProjectData.GetiCDBDesignRootBlock(strDesignName)\n", false},
    {"Set colObj = Application.DesignNets(\"\", strRootBlock, \"-1\", \"STD\", True)\n", false},
    {"if colObj is nothing then exit sub\n", false},
    {"bFind = false\n", false},
    {"For Each objSelect in colObj\n", false},
    {"if objSelect.LogicalNetName = \"%s\" then\n", false},
    {"bFind = true\n", false},
    {"exit for\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"if bFind = false then exit sub\n", false},
    {"Set objBlock = objSelect.Parent\n", false},
    {"if objBlock is nothing then exit sub\n", false},
    {"strSheetNum = objBlock.SheetNum\n", false},
    {"Set colDoc = Application.SchematicSheetDocuments\n", false},
    {"if colDoc is nothing then exit sub\n", false},
    {"Set objDoc = colDoc.Open(strRootBlock, strSheetNum)\n", false},
    {"if objDoc is nothing then exit sub\n", false},
    {"objDoc.Activate\n", false},
    {"objBlock.DeSelectAll\n", false},
    {"Set colObj = Application.DesignNets(\"\", strRootBlock, \"-1\", \"STD\", True)\n", false},
    {"if colObj is nothing then exit sub\n", false},
    {"For Each objSelect in colObj\n", false},
    {"if objSelect.LogicalNetName = \"%s\" then\n", false},
    {"objSelect.Selected = True\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"if Application.ActiveView is nothing then exit sub\n", true},
    {"Application.ActiveView.ZoomSelect\n", true},
    {"End Sub\n", false},
};
// A pin is reached through its component: the reference designator picks the component, then its
// connections are walked until one has a pin with the wanted number. In the design-wide search
// VBScript's "exit for" leaves only the inner loop, so `bFind` is tested again behind it to leave
// the outer one too. That keeps `objSelect` on the component whose parent block names the sheet to
// open. The final pass repeats the view search on that sheet.
const ScriptLine kPinBody[] = {
    {"Dim colConn\n", false},
    {"Dim objConn\n", false},
    {"Dim objCompPin\n", false},
    {"if Not Application.ActiveView is nothing then\n", false},
    {"Set colObj = Application.ActiveView.Query(VDM_COMP, VD_ALL)\n", false},
    {"For Each objSelect in colObj\n", false},
    {"if objSelect.Refdes = \"%s\" then\n", false},
    {"Set colConn = objSelect.GetConnections\n", false},
    {"if Not colConn is Nothing then\n", false},
    {"For each objConn in colConn\n", false},
    {"Set objCompPin = objConn.CompPin\n", false},
    {"if Not objCompPin is Nothing then\n", false},
    {"if objCompPin.Number = \"%p\" then\n", false},
    {"if Not objSelect.Parent is nothing then\n", false},
    {"objSelect.Parent.DeselectAll\n", false},
    {"end if\n", false},
    {"objCompPin.Selected = true\n", false},
    {"Call Application.ExecuteMenuCommand(\"ViewFitSelected\")\n", true},
    {"exit sub\n", false},
    {"end if\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"end if\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"end if\n", false},
    {"Set objProjectData = Application.GetProjectData\n", false},
    {"if objProjectData is nothing then exit sub\n", false},
    {"Set colDesignName = objProjectData.GetiCDBDesigns\n", false},
    {"if colDesignName is nothing then exit sub\n", false},
    {"if colDesignName.GetCount < 1 then exit sub\n", false},
    {"strDesignName = colDesignName.Item(1)\n", false},
    {"strRootBlock = objProjectData.GetiCDBDesignRootBlock(strDesignName)\n", false},
    {"Set colObj = Application.DesignComponents(\"\", strRootBlock, \"-1\", \"STD\", True)\n", false},
    {"if colObj is nothing then exit sub\n", false},
    {"bFind = false\n", false},
    {"For Each objSelect in colObj\n", false},
    {"if objSelect.RefDes = \"%s\" then\n", false},
    {"Set colConn = objSelect.GetConnections\n", false},
    {"if Not colConn is Nothing then\n", false},
    {"For each objConn in colConn\n", false},
    {"Set objCompPin = objConn.CompPin\n", false},
    {"if Not objCompPin is Nothing then\n", false},
    {"if objCompPin.Number = \"%p\" then\n", false},
    {"bFind = true\n", false},
    {"exit for\n", false},
    {"end if\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"end if\n", false},
    {"if bFind = true then exit for\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"if bFind = false then exit sub\n", false},
    {"Set objBlock = objSelect.Parent\n", false},
    {"if objBlock is nothing then exit sub\n", false},
    {"strSheetNum = objBlock.SheetNum\n", false},
    {"Set colDoc = Application.SchematicSheetDocuments\n", false},
    {"if colDoc is nothing then exit sub\n", false},
    {"Set objDoc = colDoc.Open(strRootBlock, strSheetNum)\n", false},
    {"if objDoc is nothing then exit sub\n", false},
    {"objDoc.Activate\n", false},
    {"if Not Application.ActiveView is nothing then\n", false},
    {"Set colObj = Application.ActiveView.Query(VDM_COMP, VD_ALL)\n", false},
    {"For Each objSelect in colObj\n", false},
    {"if objSelect.Refdes = \"%s\" then\n", false},
    {"Set colConn = objSelect.GetConnections\n", false},
    {"if Not colConn is Nothing then\n", false},
    {"For each objConn in colConn\n", false},
    {"Set objCompPin = objConn.CompPin\n", false},
    {"if Not objCompPin is Nothing then\n", false},
    {"if objCompPin.Number = \"%p\" then\n", false},
    {"objSelect.Parent.DeselectAll\n", false},
    {"objCompPin.Selected = true\n", false},
    {"Call Application.ExecuteMenuCommand(\"ViewFitSelected\")\n", true},
    {"exit sub\n", false},
    {"end if\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"end if\n", false},
    {"end if\n", false},
    {"Next\n", false},
    {"end if\n", false},
    {"End Sub\n", false},
};

// Appends `line` with "%s" and "%p" replaced by the literal bodies.
void Put(std::string& out, const char* line, const std::string& s = {}, const std::string& p = {}) {
  // Goes over the template once and never looks at inserted text again, so a net called "A%sB"
  // arrives unchanged. A "%" followed by any other character is copied as it is, and at the end of
  // the line `c[1]` is the terminating NUL, so the look-ahead stays inside the string.
  for (const char* c = line; *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] == 's') {
      out += s;
      ++c;
    } else if (c[0] == '%' && c[1] == 'p') {
      out += p;
      ++c;
    } else {
      out += *c;
    }
  }
}

// The log line gives the reason and the tool but not the name itself.
void RefusedName(const char* tool) {
  qeCrossProbeLog(std::string("cross-probe: a name holding a line break or a NUL is not sent to ") + tool);
}

// The path is written into the script as a literal like any name, so a path that cannot be one
// stops the whole script and not just one item.
bool ScriptPathLiteral(const std::string& path, std::string* literal, const char* tool) {
  if (qeVbsLiteral(path, literal)) return true;
  qeCrossProbeLog(std::string("cross-probe: the script path holds a line break or a NUL; nothing is sent to ") + tool);
  return false;
}

// Keeps empty parts and returns at least one: "U1.3" gives "U1" and "3", "U1." gives "U1" and an
// empty part, and "U1.A.3" gives three parts. Callers recognise a pin text by exactly two parts.
std::vector<std::string> SplitAtDot(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

// Xpedition.
const char* const kLeaveMoveMode[] = {"\tif IsMoveMode then\n", "\t\tApplication.Gui.ProcessKeyPressEvent \"Esc\"\n",
                                      "\t\tCall Scripting.Sleep(100)\n", "\tend if\n"};

// Reads the move state from the check mark of the Move menu entry. With errors resumed, a failed
// lookup does not stop the function but leaves Err set, and the single test after the lookups then
// returns the False stored at the start. The captions must match the tool's menus, including the
// Change Layer entry: its lookup counts in that test although its value is not used.
const char* const kMoveModeFunction[] = {
    "Function IsMoveMode()\n",
    "\ton error resume next\n",
    "\tErr.Clear\n",
    "\tIsMoveMode = False\n",
    "\tDim docMenuBar, menuEdit, menuChangeLayer, menuMove, menuFixLock, menuLock\n",
    "\tSet docMenuBar = Application.Gui.CommandBars(\"Document Menu Bar\")\n",
    "\tSet menuEdit = docMenuBar.Controls.Item(\"&Edit\")\n",
    "\tSet menuChangeLayer = menuEdit.Controls.Item(\"C&hange Layer...\")\n",
    "\tSet menuMove = menuEdit.Controls.Item(\"Mo&ve\")\n",
    "\tif Err.Number <> 0 then\n",
    "\t\tExit Function\n",
    "\tend if\n",
    "\tif menuMove.Checked = 1 then\n",
    "\t\tIsMoveMode = True\n",
    "\tend if\n",
    "End Function\n"};

// Uses the same method as IsMoveMode, on the Connect entry of the Cross Probe submenu. A menu that
// cannot be found reads as not connected, and Main then leaves the Connect command alone.
const char* const kCrossProbeFunction[] = {
    "Function IsCrossProbe()\n",
    "\ton error resume next\n",
    "\tErr.Clear\n",
    "\tIsCrossProbe = False\n",
    "\tDim docMenuBar, menuSetup, menuCrossProbe, menuConnect\n",
    "\tSet docMenuBar = Application.Gui.CommandBars(\"Document Menu Bar\")\n",
    "\tSet menuSetup = docMenuBar.Controls.Item(\"&Setup\")\n",
    "\tSet menuCrossProbe = menuSetup.Controls.Item(\"Cross Pr&obe\")\n",
    "\tSet menuConnect = menuCrossProbe.Controls.Item(\"&Connect\")\n",
    "\tif Err.Number <> 0 then\n",
    "\t\tExit Function\n",
    "\tend if\n",
    "\tif menuConnect.Checked = 1 then\n",
    "\t\tIsCrossProbe = True\n",
    "\tend if\n",
    "End Function\n"};

// Taking the table by reference lets the compiler supply its length, so lines can be added without
// keeping a count. The lines are copied as they stand, without placeholder replacement.
template <size_t N>
void PutAll(std::string& out, const char* const (&lines)[N]) {
  for (const char* line : lines) out += line;
}

// The literal of a reference designator's simpler form; false when it has
// none.
bool AlternativeLiteral(const std::string& ref, std::string* literal) {
  qeString alternative;
  if (!CCadCrossProbeDlg::MakeAlternativeRefDes(qeString(ref.c_str()), alternative)) return false;
  // The simpler form is a prefix of the reference, so it is as writable.
  return qeVbsLiteral(std::string(static_cast<const char*>(alternative)), literal);
}

}  // namespace

bool qeViewDrawProbeScript(int32_t kind, const std::string& text, bool fit, const std::string& scriptPath,
                           std::string* script) {
  // The tables differ in length and a pointer does not carry the size, so each case must set
  // `body` and `count` from the same table.
  const ScriptLine* body = nullptr;
  size_t count = 0;
  std::string name, pin;
  bool writable = false;
  switch (kind) {
    case PROBE_COMPONENT:
      body = kComponentBody;
      count = std::size(kComponentBody);
      writable = qeVbsLiteral(text, &name);
      break;
    case PROBE_NET:
      body = kNetBody;
      count = std::size(kNetBody);
      writable = qeVbsLiteral(text, &name);
      break;
    case PROBE_PIN: {
      const std::vector<std::string> parts = SplitAtDot(text);
      // "U1.3" passes; "U1", "U1." and "U1.A.3" are turned down without a log line, since they are
      // no pin texts at all rather than names that cannot be written.
      if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) return false;
      body = kPinBody;
      count = std::size(kPinBody);
      writable = qeVbsLiteral(parts[0], &name) && qeVbsLiteral(parts[1], &pin);
      break;
    }
    // PROBE_NONE ends up here too; ProbeViewDraw clears the selection itself before it would ask
    // for a script.
    default:
      return false;
  }
  if (!writable) {
    RefusedName("ViewDraw");
    return false;
  }
  std::string path;
  if (!ScriptPathLiteral(scriptPath, &path, "ViewDraw")) return false;
  std::string out;
  out.reserve(4096);
  // In the head "%s" stands for the script's own path, in the body for the probed name. The two
  // loops must keep their separate arguments, or the script would try to delete a file named after
  // the item.
  for (const ScriptLine& line : kHead) Put(out, line.text, path);
  for (size_t i = 0; i < count; ++i)
    if (fit || !body[i].fitOnly) Put(out, body[i].text, name, pin);
  *script = std::move(out);
  return true;
}

// The generated Main ends whatever command is active, clears the selection, tries all components,
// then nets and pins, and finally starts the move command if `bMoveMode` is set. Choices that
// depend on the options are made here by leaving lines out; those that depend on the tool's state
// or on what is found are written as tests into the script.
bool qeXpeditionProbeScript(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts,
                            const qeXpeditionScriptOptions& options, const std::string& scriptPath,
                            std::string* script) {
  std::string path;
  if (!ScriptPathLiteral(scriptPath, &path, "Xpedition")) return false;
  // With lists of different length the surplus entries are ignored.
  const int32_t count = std::min(kinds.GetCount(), texts.GetCount());
  std::string out;
  // Only an estimate to save reallocations: three items reserve 4096 + 3 * 512 = 5632 bytes, and
  // the string grows past that if needed.
  out.reserve(4096 + static_cast<size_t>(count) * 512);
  out += "on error resume next\n";
  Put(out, "Dim g_strTempScript : g_strTempScript = \"%s\"\n", path);
  out += "Dim g_objFSO : Set g_objFSO = CreateObject(\"Scripting.FileSystemObject\")\n";
  // Deleting comes before Main, so an error inside Main cannot leave the file behind. The script
  // engine has read the whole text by then and no longer needs the file.
  if (!options.keepScript) out += "Call g_objFSO.DeleteFile(g_strTempScript)\n";
  out += "Call Main()\n";
  out += "Sub Main\n";
  out += "\tDim doc, obj, colObj, count, bMoveMode, bCrossProbe\n";
  out += "\tSet doc = Application.ActiveDocument\n";
  // The state is recorded before the Esc below, which may end a move in progress. The last lines
  // of Main rely on it to start the move command again; with `move` set it is True whatever the
  // tool was doing.
  out += options.move ? "\tbMoveMode = True\n" : "\tbMoveMode = IsMoveMode()\n";
  out += "\tif Application.Gui.CommandListener.Id <> 0 and Application.Gui.CommandListener.Id <> 32774 then\n";
  out += "\t\tApplication.Gui.ProcessKeyPressEvent \"Esc\"\n";
  out += "\t\tCall Scripting.Sleep(100)\n";
  out += "\tend if\n";
  out += "\tbCrossProbe = IsCrossProbe()\n";
  out += "\tif bCrossProbe then\n";
  out += "\t\tCall Application.Gui.ProcessCommand(\"Setup->Cross Probe->Connect\")\n";
  out += "\tend if\n";
  // Taken only for empty lists. Entries without a usable kind or text still lead to the other
  // branch, which clears the selection as well but then finds nothing to select.
  if (count == 0) {
    out += "\tdoc.UnSelectAll\n";
    if (options.cancelMove) {
      // `bMoveMode` is reset so that the end of Main does not start the move again. Without
      // `cancelMove` a move that was on at the start is resumed, though nothing is selected any
      // more.
      out += "\tbMoveMode = False\n";
      PutAll(out, kLeaveMoveMode);
    }
  } else {
    PutAll(out, kLeaveMoveMode);
    // Each copy asks IsMoveMode afresh, so the second Esc is sent only when the tool is still in
    // move mode after the first.
    PutAll(out, kLeaveMoveMode);
    out += "\tif bMoveMode then\n";
    out += "\t\tif Application.Gui.ActiveMode <> 0 then\n";
    out += "\t\t\tApplication.Gui.ActiveMode = 0\n";
    out += "\t\tend if\n";
    out += "\tend if\n";
    out += "\tdoc.UnSelectAll\n";
    // Start and end of the transaction are both written in this branch, with no way out of Main
    // between them; a line added in between must not leave the Sub early.
    out += "\tdoc.TransactionStart(0)\n";
    out += "\tDim bSelectedComp\n";
    out += "\tbSelectedComp = false\n";
    // Components form a pass of their own because the test in front of nets and pins needs to know
    // whether any component was selected.
    for (int32_t i = 0; i < count; ++i) {
      if (kinds.GetAt(i) != PROBE_COMPONENT || texts.GetAt(i).IsEmpty()) continue;
      std::string ref, alternative;
      if (!qeVbsLiteral(std::string(static_cast<const char*>(texts.GetAt(i))), &ref)) {
        RefusedName("Xpedition");
        continue;
      }
      // The alternative is made from the raw text, not from `ref`, whose quotes are already
      // doubled and would be doubled again.
      const bool hasAlternative = AlternativeLiteral(std::string(static_cast<const char*>(texts.GetAt(i))), &alternative);
      Put(out, "\tSet colObj = doc.Components(0, -1, 4, \"%s\")\n", ref);
      out += "\tcount = colObj.Count\n";
      out += "\tif count = 0 then\n";
      if (hasAlternative) Put(out, "\t\tSet colObj = doc.Components(0, -1, 4, \"%s\")\n", alternative);
      // Counts again after the fallback search. Without an alternative `colObj` is unchanged and
      // the count stays 0.
      out += "\t\tcount = colObj.Count\n";
      out += "\tend if\n";
      // Exactly one match is required, so a reference that matches two components selects neither.
      // Collection items are numbered from 1.
      out += "\tif count = 1 then\n";
      out += "\t\tSet obj = colObj.Item(1)\n";
      out += "\t\tif bMoveMode then\n";
      // In move mode a component that is not yet placed is placed before it is selected, so that
      // the move command at the end can take it up. Outside move mode its placement is not
      // touched.
      out += "\t\t\tIf obj.Placed = False Then\n";
      out += "\t\t\t\tCall obj.Place(0,0,0,True)\n";
      out += "\t\t\tEnd If\n";
      out += "\t\tend if\n";
      out += "\t\tobj.Selected = True\n";
      out += "\t\tbSelectedComp = True\n";
      out += "\tend if\n";
    }
    // Nets and pins are left out only when a component was selected and a move is to follow. The
    // test belongs in the script, because whether a component was found is known only when the
    // script runs.
    out += "\tif bSelectedComp = False Or bMoveMode = False then\n";
    for (int32_t i = 0; i < count; ++i) {
      const int kind = kinds.GetAt(i);
      const std::string text(static_cast<const char*>(texts.GetAt(i)));
      if ((kind != PROBE_NET && kind != PROBE_PIN) || text.empty()) continue;
      if (kind == PROBE_NET) {
        std::string net;
        if (!qeVbsLiteral(text, &net)) {
          RefusedName("Xpedition");
          continue;
        }
        Put(out, "\tSet obj = doc.FindNet(\"%s\")\n", net);
        // The test covers a net that the document does not have. An error here would leave Main,
        // since its caller's "on error resume next" continues after the call, and the transaction
        // would not be ended.
        out += "\tif Not obj Is Nothing then\n";
        out += "\t\tobj.Selected = True\n";
        out += "\tend if\n";
        continue;
      }
      const std::vector<std::string> parts = SplitAtDot(text);
      // A text such as "U1" or "U1.A.3" is passed over without a log line, and the remaining items
      // still go.
      if (parts.size() != 2) continue;
      std::string ref, pin, alternative;
      if (!qeVbsLiteral(parts[0], &ref) || !qeVbsLiteral(parts[1], &pin)) {
        RefusedName("Xpedition");
        continue;
      }
      // Only the component part has a simpler form; the pin number is used unchanged with either
      // reference.
      const bool hasAlternative = AlternativeLiteral(parts[0], &alternative);
      // Narrower than the test around both kinds: when no component was selected in move mode,
      // nets are still selected but pins are not.
      out += "\tif bMoveMode = False then\n";
      Put(out, "\t\tSet colObj = doc.Components(0, -1, 4, \"%s\")\n", ref);
      out += "\t\tcount = colObj.Count\n";
      if (hasAlternative) {
        out += "\t\tif count = 0 then\n";
        Put(out, "\t\t\tSet colObj = doc.Components(0, -1, 4, \"%s\")\n", alternative);
        out += "\t\t\tcount = colObj.Count\n";
        out += "\t\tend if\n";
      }
      out += "\t\tif count = 1 then\n";
      out += "\t\t\tSet obj = colObj.Item(1)\n";
      // `obj` changes from the component to its pin here, so the lines below select the pin and
      // not the component.
      Put(out, "\t\t\tSet obj = obj.FindPin(\"%s\")\n", pin);
      out += "\t\t\tif Not obj Is Nothing then\n";
      out += "\t\t\t\tobj.Selected = True\n";
      out += "\t\t\tend if\n";
      out += "\t\tend if\n";
      out += "\tend if\n";
    }
    out += "\tend if\n";
    // The zoom needs both the caller's option, decided here, and a script that is not in move
    // mode, decided when it runs.
    if (options.fit) {
      out += "\tif bMoveMode = false then\n";
      out += "\t\tCall Application.Gui.ProcessCommand(\"View->Fit Selected\")\n";
      out += "\tend if\n";
    }
    out += "\tdoc.TransactionEnd\n";
  }
  // Comes last, after the transaction has ended, so that the move command starts on the finished
  // selection.
  out += "\tif bMoveMode then\n";
  out += "\t\tCall Application.Gui.ProcessCommand(\"Edit->Move\")\n";
  out += "\tend if\n";
  out += "End Sub\n";
  // The functions follow the Sub that calls them, which VBScript allows: procedures are known
  // before the first statement runs.
  PutAll(out, kMoveModeFunction);
  PutAll(out, kCrossProbeFunction);
  *script = std::move(out);
  return true;
}

}  // namespace qeLibrary
