// The QEL export of the BoardStation writer: the traces file's lines, then
// the via, component and, on request, library and board sections in one
// file that the pair-PCB synchronisation script reads, and the run of that
// script.
//
// The file is built as one text and written whole before the script starts,
// so the script never sees a partial file; a file that could not be written
// is removed and no script runs.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/boardstation/qeMbsOut.h"
#include "formats/boardstation/qePcbWriterMBS.h"
#include "formats/framework/qePcbParser.h"
#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypeCodes.h"
#include "platform/files.h"
#include "platform/process.h"

namespace qeLibrary {

using mbsout::EndLine;
using mbsout::Fixed;
using mbsout::Int;

namespace {

// Subfolder of the design folder that takes the .qel file. ExportQEL makes it when it is absent.
constexpr const char* kQelFolder = "xpedition";
constexpr const char* kQelProcess = "Export to QEL file.";
// The total sent with each progress record. The calls here report steps 1, 7 and 8 of it.
constexpr int32_t kQelSteps = 8;
// Compared for equality in WriteQELLibrary: a shape on a layer other than these two gives no
// aperture.
constexpr int32_t kBoardOutline = 0x10001000;
constexpr int32_t kRoutingOutline = 0x10011000;
// Stands for the bottom side whatever the number of layers. WriteQELVias turns it into the
// conductor count, while WriteQELComponent passes it unchanged to GetLayerName.
constexpr int32_t kBottomLayer = 4094;
// How often the wait for the script looks at the stop request.
constexpr int64_t kStopPollMs = 50;

std::string Std(const qeString& s) { return std::string(static_cast<const char*>(s)); }

// The top byte of the kind decides: 0x02000005 passes, 0x12000005 gives 0x12 and fails. Null
// answers false, so callers can pass a failed cast or a missing component straight in.
bool IsBoardGeometry(const qeLibComp* component) {
  return component != nullptr && (static_cast<uint32_t>(component->GetKind()) >> 24) == 0x02u;
}

// A design name becomes a file name in the "xpedition" folder: no separator
// and no ".." may take it elsewhere.
bool IsFileName(const std::string& name) {
  // Two dots are refused anywhere, so "a..b" fails while "board.v2" passes. ExportQEL adds ".qel"
  // afterwards.
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

// Compares without regard to ASCII case and without the locale: "Silkscreen" matches,
// "SILKSCREEN_TOP" fails on its length.
bool IsSilkscreen(const std::string& layer) {
  static const char kName[] = "SILKSCREEN";
  // sizeof counts the closing zero, so 11 - 1 gives the 10 letters. Equal lengths also keep
  // kName[i] in range in the loop.
  if (layer.size() != sizeof kName - 1) return false;
  for (size_t i = 0; i < layer.size(); ++i) {
    char c = layer[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kName[i]) return false;
  }
  return true;
}

}  // namespace

// Does nothing without a window, so ExportQEL can call it unconditionally.
void qePcbWriterMBS::SendProgress(int32_t step) const {
  if (hProgressWindow == 0) return;
  // Sent, so the record on this stack has been read when the call returns.
  stLoadProgress record{step, kQelSteps, pBoard};
  plat::SendWindowMessage(hProgressWindow, QE_MSG_LOAD_PROGRESS, reinterpret_cast<uintptr_t>(&record), 0);
}

// Makes text fit between the single quotes that the caller writes around it. A quote would end the
// field and a line break would end the record, so each such character becomes an underscore: "R'1"
// gives "R_1". Bytes from 0x80 up pass unchanged, which keeps UTF-8 text whole.
std::string qePcbWriterMBS::QelQuoted(const std::string& text) {
  std::string out = text;
  bool changed = false;
  for (char& c : out) {
    // Where char is signed, a byte such as 0xC3 is negative and would count as a control character
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\'' || u < 0x20 || u == 0x7F) {
      c = '_';
      changed = true;
    }
  }
  // The set holds the changed text, so a name that recurs in many records is reported once per
  // export. Two names that both turn into "R_1" share one warning.
  if (changed && m_reportedQelTexts.insert(out).second)
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITERBS_QELCHARS_S", out.c_str());
  return out;
}

// ---- the export ---------------------------------------------------------------------

bool qePcbWriterMBS::ExportQEL(qeFile* script, qeFile* designFile, qeFile* folderFile, qeString name,
                               int32_t createBoard, plat::WindowHandle progressWindow, const plat::StopToken& stop) {
  hProgressWindow = progressWindow;
  // The window is the caller's for this call only.
  struct ClearWindow {
    // A reference to the member, so the destructor clears it on every return path. It runs after
    // the last SendProgress, which still finds the window.
    plat::WindowHandle& window;
    ~ClearWindow() { window = 0; }
  } clearWindow{hProgressWindow};
  SendProgress(1);
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_COMMON_PROCESSSTART_S", kQelProcess);
  if (folderFile == nullptr) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_QELNOFOLDER");
    return false;
  }
  const std::string fileName = Std(name);
  if (!IsFileName(fileName)) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_QELNAME_S", fileName.c_str());
    return false;
  }
  // The script is never looked up: only an absolute path to an existing
  // file runs, so no program planted in the search path or the current
  // folder is started in its place.
  const std::string scriptPath = script != nullptr ? script->GetNativePath() : std::string();
  // A null script arrives here as an empty path. The folder test is separate because a folder also
  // counts as an existing path.
  if (scriptPath.empty() || scriptPath[0] != '/' || !plat::PathExists(scriptPath) || plat::IsFolder(scriptPath)) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_QELSCRIPT_S", scriptPath.c_str());
    return false;
  }
  if (designFile == nullptr) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_QELNODESIGN");
    return false;
  }
  // The directory change is made on a local copy, so the caller's folderFile is not the object
  // being moved.
  qeFile folder(*folderFile);
  folder.ChangeDir(kQelFolder);
  folder.UseSlashes();
  const std::string folderPath = Std(folder.GetDirectory());
  // One level only: the design folder itself is never made here.
  if (!folderPath.empty() && !plat::IsFolder(folderPath)) plat::MakeFolder(folderPath, false);
  if (folderPath.empty() || !plat::IsFolder(folderPath)) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_WRITEFAILED_S", folderPath.c_str());
    return false;
  }
  nKind = 0x20000;
  // Lengths are multiplied by this as they are written, which gives hundred-thousandths of a
  // millimetre: on a board in millimetres a width of 0.5 is written as 50000.
  dLengthFactor = pBoard != nullptr ? qeGetUnitFactor(pBoard->GetUnit(), QE_UNIT_MM) * 100000.0 : 100000.0;
  ResetConversion();
  // Emptied for each export, so a second run on the same writer warns again about the texts it
  // changes.
  m_reportedQelTexts.clear();
  if (!ConvertBoard()) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_QELCONVERT");
    return false;
  }
  std::string out;
  WriteQELTraces(out);
  WriteQELComponents(out);
  // This call also writes the board section, so a createBoard of 0 leaves out both.
  if (createBoard != 0) WriteQELLibrary(out);

  const qeFile qel(folderPath.c_str(), (fileName + ".qel").c_str());
  const std::string qelPath = qel.GetNativePath();
  // Binary mode keeps the line ends exactly as they were put into the text.
  std::FILE* stream = std::fopen(qelPath.c_str(), "wb");
  bool written = stream != nullptr;
  if (written) {
    written = std::fwrite(out.data(), 1, out.size(), stream) == out.size();
    // The close comes first in the expression so that it also happens after a short write.
    // Buffered data may fail to reach the disk only at this point, so its result counts as well.
    written = std::fclose(stream) == 0 && written;
    // A partial file is not left for the script to read later.
    if (!written) plat::DeleteFile(qelPath);
  }
  if (!written) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_WRITEFAILED_S", qelPath.c_str());
    return false;
  }
  SendProgress(7);

  const std::string designPath = designFile->GetNativePath();
  // Last look at the stop request before a process exists. The finished .qel file stays on disk in
  // this case.
  if (stop.StopRequested()) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITERBS_QELSTOPPED_S", scriptPath.c_str());
    return false;
  }
  // Built for the message only. Start gets the two paths as separate entries, so a space in a path
  // does not depend on these quotes.
  const std::string parameters = "\"" + scriptPath + "\" \"" + designPath + "\" \"" + qelPath + "\"";
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_SYSTEM_COMMAND_S", scriptPath.c_str());
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_SYSTEM_COMMAND_S", parameters.c_str());
  plat::Process process;
  plat::StartOptions options;
  options.quiet = true;
  if (!process.Start(scriptPath, {designPath, qelPath}, options)) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_QELSTART_SS", scriptPath.c_str(), process.Error().c_str());
    SendProgress(8);
    return false;
  }
  // Becomes true in one place: the script exited with code 0. A stop, a timeout or a failed wait
  // leaves the loop with false.
  bool ok = false;
  // Waits in short slices so that a stop request is seen soon. With a limit of 120 ms the slices
  // are 50, 50 and 20, and the next pass finds waited at 120 and ends the script. The count adds
  // up the slices asked for, not clock time. A limit of 0 ends the script on the first pass,
  // without a wait.
  for (int64_t waited = 0;;) {
    if (stop.StopRequested()) {
      process.Terminate();
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITERBS_QELSTOPPED_S", scriptPath.c_str());
      break;
    }
    // Has to come before the slice is worked out: past this test the remaining time is above zero.
    if (waited >= nScriptTimeLimitMs) {
      process.Terminate();
      // The message takes an int, so a limit beyond its range is shown as 2147483647 instead of
      // wrapping.
      qeMsgReport(QE_LEVEL_ERROR, "QEMSG_SYSTEM_COMMANDTIMEOUT_SD", scriptPath.c_str(),
                  static_cast<int>(std::min<int64_t>(nScriptTimeLimitMs, INT32_MAX)));
      break;
    }
    const int64_t slice = std::min(kStopPollMs, nScriptTimeLimitMs - waited);
    const plat::WaitResult result = process.Wait(slice);
    if (result == plat::WaitResult::Exited) {
      ok = process.ExitCode() == 0;
      if (!ok) qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_QELEXIT_SD", scriptPath.c_str(), process.ExitCode());
      break;
    }
    // A failed wait says nothing about the script, which may still be running, so it is ended
    // before the error is reported.
    if (result == plat::WaitResult::Failed) {
      process.Terminate();
      qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_QELSTART_SS", scriptPath.c_str(), process.Error().c_str());
      break;
    }
    waited += slice;
  }
  SendProgress(8);
  return ok;
}

// ---- sections --------------------------------------------------------------------

bool qePcbWriterMBS::WriteQELTraces(std::string& out) {
  BuildTracesText(out);
  return WriteQELVias(out);
}

// Writes two lines for each layer span of each distinct via. A 0.3 mm drill and 0.6 mm pad through
// four conductor layers, with geometry name V1, give "VIA V1 SOLID 1 30000" and "CIR 1 4 60000 B".
// A via that lacks a padstack, a span, a pad or a library pad is passed over, and the answer is
// still true.
bool qePcbWriterMBS::WriteQELVias(std::string& out) {
  EndLine(out);
  out += "# VIA";
  EndLine(out);
  if (pBoard == nullptr) return true;
  const int32_t conductors = pMgrLayer != nullptr ? pMgrLayer->GetConductorLayerCount() : -1;
  // Vias of one padstack and geometry name give the same blocks: they are
  // made once per pair.
  std::map<std::pair<const qeLibStack*, std::string>, std::vector<std::string>> made;
  // Sorted by text, so the order in the file does not follow the order of the board's children.
  // Equal blocks from different padstacks are written once.
  std::set<std::string> blocks;
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTVIA) continue;
    const auto* via = static_cast<const qeInstVia*>(child);
    const qePcbLib* item = via->GetLibItem();
    if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBSTACK) continue;
    const auto* stack = static_cast<const qeLibStack*>(item);
    const std::string geometry = Std(via->GetLinkName());
    // The key is entered before the checks below, so a pair that fails one of them is not examined
    // again for its next via.
    auto [entry, fresh] = made.try_emplace({stack, geometry});
    if (!fresh) continue;
    const auto& spans = stack->GetBuildups();
    if (spans.GetCount() < 1) continue;
    const qeInstPad* pad = nullptr;
    // Takes the first pad found from layer 1 upward, within the first span. Its width then serves
    // as the diameter for every span of the padstack.
    for (int32_t layer = 1; layer <= spans.GetAt(0).last && pad == nullptr; ++layer) pad = stack->GetPad(layer);
    if (pad == nullptr) continue;
    const qeLibPad* libPad = pad->GetLibPad();
    if (libPad == nullptr || libPad->GetTypeCode() != QE_TYPE_LIBPAD) continue;
    const double diameter = libPad->GetWidth() * dLengthFactor;
    const double drill = stack->GetHole() != nullptr ? stack->GetHoleSize().width * dLengthFactor : 0.0;
    std::string head = "VIA " + geometry + " SOLID ";
    Int(head, spans.GetCount());
    head += ' ';
    Fixed(head, drill, 0);
    EndLine(head);
    for (int32_t s = 0; s < spans.GetCount(); ++s) {
      const stBuildup& span = spans.GetAt(s);
      // With six conductor layers a span from 1 to 4094 is written as "1 6". Other layer numbers
      // pass through unchanged.
      auto resolve = [conductors](int32_t layer) { return layer == kBottomLayer ? conductors : layer; };
      std::string block = head + "CIR ";
      Int(block, resolve(span.first));
      block += ' ';
      Int(block, resolve(span.last));
      block += ' ';
      Fixed(block, diameter, 0);
      block += " B";
      EndLine(block);
      blocks.insert(std::move(block));
    }
  }
  for (const std::string& block : blocks) out += block;
  return true;
}

bool qePcbWriterMBS::WriteQELComponents(std::string& out) {
  EndLine(out);
  out += "# COMPONENT";
  EndLine(out);
  for (const stCMP_MBS& component : store.components) WriteQELComponent(out, component);
  EndLine(out);
  return true;
}

// Joins two sources: the converted record gives position, rotation and part number, and the board
// object found by reference gives the source part name, library item and flags. An unplaced record
// leaves just a line end, and one whose reference is not on the board leaves nothing.
void qePcbWriterMBS::WriteQELComponent(std::string& out, const stCMP_MBS& c) {
  if (pMgrLayer == nullptr || pBoard == nullptr) return;
  if (!c.placed) {
    EndLine(out);
    return;
  }
  const qeInstComp* placed = pBoard->FindComponent(c.reference.c_str(), false);
  if (placed == nullptr) return;
  // The side names its layer: the bottom side the bottom layer, else the top.
  const int32_t sideLayer = c.side == 2 ? kBottomLayer : 1;
  const qePcbLib* item = placed->GetLibItem();
  out += "CMP '" + QelQuoted(c.reference) + "' '" + QelQuoted(c.partNumber) + "' '" +
         QelQuoted(Std(placed->GetSourcePartName())) + "' '" +
         QelQuoted(Std(pMgrLayer->GetLayerName(static_cast<uint32_t>(sideLayer)))) + "' " +
         (item != nullptr ? Std(item->GetName()) : std::string()) + ' ';
  Fixed(out, c.x, 0);
  out += ' ';
  Fixed(out, c.y, 0);
  out += ' ';
  Int(out, c.rotation);
  out += (placed->GetFlags() & 0x4u) != 0 ? " Y" : " N";
  EndLine(out);
  // With neither locations nor properties the record ends here, without the REFLOC line.
  if (c.refLocations.empty() && c.properties.empty()) {
    EndLine(out);
    return;
  }
  for (const auto& [key, value] : c.properties) {
    qeString name, text;
    // A text that MakeIdentifier refuses is written as '' and its ATT line is kept.
    if (!MakeIdentifier(key.c_str(), name)) name = "";
    if (!MakeIdentifier(value.c_str(), text)) text = "";
    out += "ATT '" + QelQuoted(Std(name)) + "' '" + QelQuoted(Std(text)) + "'";
    EndLine(out);
  }
  // Also written for a component that has properties but no silkscreen location; the line is then
  // "ATT 'REFLOC' 'mm,'".
  out += "ATT 'REFLOC' 'mm,";
  bool first = true;
  for (const stREF_MBS& r : c.refLocations) {
    if (!IsSilkscreen(r.layer)) continue;
    // Entries are separated as the components file separates them.
    if (!first) out += ',';
    // Cleared only after the layer test, so skipped entries leave no stray comma: one entry on
    // another layer followed by two on the silkscreen gives a single separator between those two.
    first = false;
    AppendRefLocationPlace(r, out);
    out += ',' + QelQuoted(r.font) + ',';
    Int(out, r.mirrored ? 1 : 0);
  }
  out += "'";
  EndLine(out);
}

bool qePcbWriterMBS::WriteQELLibrary(std::string& out) {
  EndLine(out);
  out += "# LIBRARY";
  EndLine(out);
  // The line is left open. Each shape starts with its own line end, and the one after the loops
  // closes whatever came last.
  out += "LIB PAIRPCB_BOARD SOLID 2 0";
  // Filters for itself, so callers can hand over any child, null included.
  auto writeShape = [this, &out](const qeCadPcb* child) {
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBSHAPE) return;
    const auto* shape = static_cast<const qePcbShape*>(child);
    const int32_t layer = shape->GetLayer();
    if (layer != kBoardOutline && layer != kRoutingOutline) return;
    EndLine(out);
    WriteQELAperture(out, *shape, layer == kBoardOutline ? "BOARD_OUTLINE" : "ROUTING_OUTLINE");
  };
  // Needs a component that is not null; both callers make sure of it through IsBoardGeometry.
  auto writeComponent = [&writeShape](const qeLibComp* component) {
    const auto& children = component->GetChildren();
    for (int32_t k = 0; k < children.GetCount(); ++k) writeShape(children.GetAt(k));
  };
  if (pMgrPcbLib != nullptr) {
    const auto& comps = pMgrPcbLib->GetComps();
    for (int32_t i = 0; i < comps.GetCount(); ++i) {
      // An entry that is not a qeLibComp becomes null here and is turned down by IsBoardGeometry.
      const auto* component = dynamic_cast<const qeLibComp*>(comps.GetAt(i));
      if (IsBoardGeometry(component)) writeComponent(component);
    }
  }
  if (pBoard != nullptr) {
    const auto& children = pBoard->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeCadPcb* child = children.GetAt(i);
      if (child == nullptr) continue;
      if (child->GetTypeCode() == QE_TYPE_PCBSHAPE) {
        writeShape(child);
      } else if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
        const auto* placed = static_cast<const qeInstComp*>(child);
        const qeLibComp* component = placed->GetLibComp();
        // A placed component counts only if it has a reference designator and its library
        // component is board geometry.
        if (!placed->GetRefDes().IsEmpty() && IsBoardGeometry(component)) writeComponent(component);
      }
    }
  }
  EndLine(out);
  EndLine(out);
  out += "# BOARD";
  EndLine(out);
  out += "BRD PAIRPCB_BOARD";
  EndLine(out);
  return true;
}

// Writes a header with the width and point count, then the points. A straight point starts a new
// line, while an arc point is appended to the current one with a direction flag. In millimetres,
// the points (0,0), (1,0) and an arc point (2,1) with negative r give the lines "0 0" and "100000
// 0 200000 100000 1". No line end follows the last point; the caller adds it. Without points
// nothing is written and the answer is false.
bool qePcbWriterMBS::WriteQELAperture(std::string& out, const qePcbShape& shape, const char* name) const {
  const qePolygon* outline = shape.GetOutline();
  if (outline == nullptr || outline->GetCount() < 1) return false;
  out += "APE '";
  out += name;
  out += "' 0 ";
  Fixed(out, shape.width * dLengthFactor, 0);
  out += ' ';
  Int(out, outline->GetCount());
  out += " 0";
  for (int32_t i = 0; i < outline->GetCount(); ++i) {
    const qePoint& p = outline->GetAt(i);
    if (p.IsArc()) {
      out += ' ';
      Fixed(out, p.x * dLengthFactor, 0);
      out += ' ';
      Fixed(out, p.y * dLengthFactor, 0);
      // The sign of r is all that is written of it: negative gives 1, otherwise 0.
      out += p.r < 0 ? " 1" : " 0";
    } else {
      EndLine(out);
      Fixed(out, p.x * dLengthFactor, 0);
      out += ' ';
      Fixed(out, p.y * dLengthFactor, 0);
    }
  }
  return true;
}

}  // namespace qeLibrary
