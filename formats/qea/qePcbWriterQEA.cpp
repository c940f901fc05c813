/*
 * Turns board data into tab-separated text lines. Lookup functions translate numeric codes into
 * fixed keywords, small builders append names, numbers and flags to a string, and the section
 * writers join these into a block that goes out through Emit. Emit prints to pFileOut, which must
 * be set before a section is written. Names pass through Quote, so they cannot break the column
 * and line structure. The layer manager may be null, and the code that uses it tests for that.
 */
#include "formats/qea/qePcbWriterQEA.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

qePcbWriterQEA::qePcbWriterQEA(const qeLibBoard* board) : qePcbWriter(QE_WRITER_ALLEGRO, board) {
  // WriteHeader takes the date line from this callable; one that returns a fixed time makes the
  // heading repeatable.
  clockNow = []() {
    qeTime now;
    now.SetToLocalNow();
    return now;
  };
}

// The map owns the objects it points to, so an entry deleted elsewhere must also leave the map, or
// it would be deleted twice here.
qePcbWriterQEA::~qePcbWriterQEA() {
  for (auto it = mapPinsByNet.GetIterator(); it.GetNode() != nullptr; it++) delete it.GetNode()->value;
}

// ---- words -----------------------------------------------------------------

const char* qePcbWriterQEA::GetToolWord(int32_t kind) {
  // Only bits 16 to 23 decide: 0x20001 is masked to 0x20000 and gives "eMBS". The values are codes
  // and not flags to combine, and an unmatched one gives an empty word.
  switch (kind & 0xFF0000) {
    case 0x10000: return "eBRD";
    case 0x20000: return "eMBS";
    case 0x30000: return "eMXE";
    case 0x40000: return "ePAD";
    default: return "";
  }
}

const char* qePcbWriterQEA::GetUnitWord(int32_t unit) {
  switch (unit) {
    case 0: return "eMil";
    case 1: return "eMilli";
    case 2: return "eInch";
    case 3: return "eCenti";
    case 5: return "eMicron";
    case 8: return "eBasic";
    default: return "eUnknown";
  }
}

const char* qePcbWriterQEA::GetPadShapeWord(int32_t shapeKind) {
  switch (shapeKind) {
    case 256: return "eCircle";
    case 512: return "eRectangle";
    case 1024: return "eOblong";
    case 1280: return "eOctagon";
    default: return "eCustom";
  }
}

// The whole value has to match, so one extra bit leads to "eUnknown". A low part of 2 gives the
// same word as 0, while 1 selects a word of its own for 0x2010000 and 0x2020000 and is unknown for
// 0x1020000.
const char* qePcbWriterQEA::GetStackWord(uint32_t kindFlags) {
  switch (kindFlags) {
    case 0x1020000: case 0x1020002: return "eVia";
    case 0x2010000: case 0x2010002: return "eSMD";
    case 0x2010001: return "eFiducial";
    case 0x2020000: case 0x2020002: return "eThrough";
    case 0x2020001: return "eMounting";
    default: return "eUnknown";
  }
}

const char* qePcbWriterQEA::GetPackageWord(int32_t code) {
  static const struct {
    int32_t code;
    const char* word;
  } kWords[] = {
      {0x10000, "eIC"},        {0x10001, "eICBareDie"},  {0x10002, "eICBGA"},      {0x10004, "eICDIP"},
      {0x10008, "eICFlipChip"}, {0x10010, "eICLCC"},      {0x10020, "eICPLCC"},     {0x10040, "eICOther"},
      {0x10080, "eICPGA"},     {0x10100, "eICSIP"},      {0x10200, "eICSOIC"},     {0x20000, "eDisc"},
      {0x20001, "eDiscAxial"}, {0x20002, "eDiscChip"},   {0x20004, "eDiscOther"},  {0x20008, "eDiscRadial"},
      {0x40000, "eIO"},        {0x40001, "eIONormal"},   {0x40002, "eIOEdge"},     {0x80000, "eEtc"},
      {0x80001, "eEtcJumper"}, {0x80002, "eEtcTP"},      {0x80004, "eEtcBuried"},  {0x80008, "eEtcGeneral"},
      {0x80010, "eEtcRFCircuit"}, {0x80020, "eEtcReusable"}, {0x80040, "eEtcEmbRes"}, {0x80080, "eEtcEmbCap"},
      {0x80100, "eEtcRFShape"}, {0x80200, "eEtcAll"},    {0x1000000, "eGeneric"},  {0x2000000, "eGeneric"},
      {0x4000000, "eDrawing"}, {0x8000000, "eDrawing"},  {0x40000000, "ePanel"},
  };
  // Codes match exactly and are not split into bits: 0x10003 is not read as 0x10001 with 0x10002
  // but falls through to "ePackage".
  for (const auto& w : kWords)
    if (w.code == code) return w.word;
  return "ePackage";
}

// Takes one direction at a time. A combined value such as 17 (1 and 16) matches no case and gives
// "eHCenter", so a caller with both directions has to split them first.
const char* qePcbWriterQEA::GetJustifyWord(int32_t value) {
  switch (value) {
    case 1: return "eLeft";
    case 4: return "eRight";
    case 16: return "eUpper";
    case 32: return "eVCenter";
    case 64: return "eLower";
    default: return "eHCenter";
  }
}

void qePcbWriterQEA::GetLayerWord(int32_t layerId, const qeString& givenName, std::string& out) {
  static const struct {
    uint32_t cls;
    const char* word;
  } kClasses[] = {
      {0x10001000, "eBoardOutline"}, {0x10002000, "eSilk"},        {0x10003000, "eAssem"},
      {0x10005000, "ePaste"},        {0x10006000, "eSolder"},      {0x10007000, "eFilm"},
      {0x10008000, "eThermal"},      {0x10009000, "eAntipad"},     {0x1000A000, "eDisp"},
      {0x1000D000, "ePlaceOutline"}, {0x10010000, "eKeepinPlace"}, {0x10011000, "eKeepinRoute"},
      {0x10012000, "eKeepoutPlace"}, {0x10013000, "eKeepoutTraceVia"}, {0x10015000, "eKeepoutVia"},
      {0x1001A000, "eKeepoutTP"},    {0x1001B000, "eKeepoutTune"}, {0x1001C000, "eKeepoutPanel"},
      {0x1001E000, "eDrill"},        {0x10021000, "eKeepoutTrace"},
  };
  const auto id = static_cast<uint32_t>(layerId);
  if (id == 0) {
    out += "All Layers";
    return;
  }
  // The low 12 bits are the number, the rest the class. 0x10002FFE splits into 0x10002000 and
  // 0xFFE and gives "eSilk_Btm"; 0x10002003 gives "eSilk_3", and 0x10002000 plain "eSilk". A
  // conductor id such as 3 has class 0 and is written as its number.
  const uint32_t cls = id & 0xFFFFF000u, number = id & 0xFFFu;
  if (cls == 0) {
    Int(out, number);
    return;
  }
  for (const auto& c : kClasses) {
    if (c.cls != cls) continue;
    out += c.word;
    if (number == 1)
      out += "_Top";
    else if (number == 0xFFE)
      out += "_Btm";
    else if (number != 0) {
      out += '_';
      Int(out, number);
    }
    return;
  }
  // For a class outside the table the caller's name wins over the layer manager's. With neither,
  // nothing is appended and the column stays empty.
  qeString name = givenName;
  if (name.IsEmpty() && pMgrLayer != nullptr) name = pMgrLayer->GetLayerName(id);
  if (!name.IsEmpty()) Quote(out, name);
}

// ---- line building -----------------------------------------------------------

void qePcbWriterQEA::Quote(std::string& out, const qeString& text) {
  out += '"';
  const char* s = text;
  bool replaced = false;
  for (; *s != 0; ++s) {
    const char c = *s;
    if (c == '"' || c == '\t' || c == '\r' || c == '\n') {
      out += '_';
      replaced = true;
    } else {
      out += c;
    }
  }
  out += '"';
  // Keyed by the original text, so a name that occurs on many lines is reported once.
  if (replaced && !m_reportedNames[text]) {
    m_reportedNames[text] = true;
    qeString written(text);
    // Has to replace the same characters as the loop above, or the message would show a name that
    // differs from the one in the file.
    for (const char* bad : {"\"", "\t", "\r", "\n"}) written.Replace(bad, "_");
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITER_PADS_STANDARDNAME_SS", static_cast<const char*>(text),
                static_cast<const char*>(written));
  }
}

// Six decimals, as C's "%f" prints them, but never under the user's locale.
void qePcbWriterQEA::Real(std::string& out, double value) {
  // The largest double has 309 digits before the point; with sign, point and six decimals that
  // makes 317 characters, so the buffer has room to spare.
  char text[400];
  // A negative zero (or a value that rounds to zero) prints as zero.
  if (std::fabs(value) < 5e-7) value = 0;
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  if (result.ec == std::errc())
    out.append(text, result.ptr);
  else
    out += "0.000000";
}

void qePcbWriterQEA::Int(std::string& out, int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room and its error code needs no test.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void qePcbWriterQEA::Field(std::string& out, const char* word) { out += word; }

void qePcbWriterQEA::Bool(std::string& out, bool value) { out += value ? 'T' : 'F'; }

bool qePcbWriterQEA::Emit(const std::string& text) {
  if (pFileOut == nullptr) return false;
  // Empty text counts as success without touching the file. The "%s" keeps a '%' in a board name
  // from being read as a format.
  return text.empty() || pFileOut->Print("%s", text.c_str());
}

void qePcbWriterQEA::Warn(const char* what, const qeString& name) {
  qeString text(what);
  if (!name.IsEmpty()) text += " " + name;
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITER_EXPORT_S", static_cast<const char*>(text));
}

bool qePcbWriterQEA::IsLayerKnown(int32_t layerId) const {
  return pMgrLayer != nullptr && pMgrLayer->FindLayer(static_cast<uint32_t>(layerId)) != nullptr;
}

// ---- sections ------------------------------------------------------------------

bool qePcbWriterQEA::WriteHeader() {
  // Read once and kept in timeWrite, so all fields of the date line come from the same moment.
  timeWrite = clockNow ? clockNow() : qeTime();
  const char* rule = "#==============================================================================\r\n";
  std::string out = rule;
  out += "#  Norvane Ascii File for Translate\r\n";
  out += "#  QEA Version : 1.0.0.000\r\n";
  char date[80];
  std::snprintf(date, sizeof date, "#  Date : %04d-%02d-%02d, %02d:%02d:%02d\r\n", timeWrite.year, timeWrite.month,
                timeWrite.day, timeWrite.hour, timeWrite.minute, timeWrite.second);
  out += date;
  out += "#  Board data for the Allegro import scripts\r\n";
  out += rule;
  out += "\r\n";
  return Emit(out);
}

bool qePcbWriterQEA::WriteStackup() {
  // Without a layer manager the head line carries -1 and no LAYER line follows, but the block is
  // still closed by its END line.
  const int32_t n = pMgrLayer != nullptr ? pMgrLayer->GetConductorLayerCount() : -1;
  std::string out = "STACKUP\t";
  out += GetToolWord(nKind);
  out += '\t';
  Int(out, n);
  EndLine(out);
  // Every conductor layer in id order: an inner id past the count (a gap in
  // the numbering) is a layer all the same.
  if (pMgrLayer != nullptr) {
    for (auto it = pMgrLayer->GetLayerIterator(); it.GetNode() != nullptr; it++) {
      const uint32_t id = it.GetNode()->GetKey();
      const qePcbLayer* layer = it.GetNode()->value;
      // Keeps to ids from 1 to LAYER_BOTTOM, so silk, solder and other classed layers, whose ids
      // lie far higher, stay out. How many lines follow is decided here and not by the count in
      // the head line.
      if (layer == nullptr || id < 1 || id > static_cast<uint32_t>(qeCadPcb::LAYER_BOTTOM)) continue;
      out += "LAYER\t";
      Int(out, id);
      out += '\t';
      Quote(out, layer->GetName());
      out += '\t';
      // A layer without a description repeats its name, so this column is blank only when the name
      // is blank too.
      Quote(out, layer->GetDescription().IsEmpty() ? layer->GetName() : layer->GetDescription());
      out += '\t';
      Real(out, layer->GetThickness());
      out += layer->IsPlane() ? "\tePlane\t" : "\teConductor\t";
      // The flag marks a negative layer: T when the layer is not positive. A positive, non-plane
      // layer 1 named TOP, with no description and a thickness of 1.4, gives the columns LAYER, 1,
      // "TOP", "TOP", 1.400000, eConductor and F.
      Bool(out, !layer->IsPositive());
      EndLine(out);
    }
  }
  out += "END\tSTACKUP\r\n\r\n";
  return Emit(out);
}

}  // namespace qeLibrary
