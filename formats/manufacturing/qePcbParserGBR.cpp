// The Gerber reader's driver: classification, one layer per file, the
// hand-over of objects to the board and the per-file reports.
#include "formats/manufacturing/qePcbParserGBR.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string_view>

#include "foundation/qeMsg.h"
#include "geometry/qeUnits.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrApertureShape.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// Outline points the stroke outline of Bind needs at most, kept allocated.
constexpr size_t kOutlinePoints = 1200;

bool HasGerberMarker(std::string_view text) { return text.find("M02*") != std::string_view::npos; }

bool HasDrillMarker(std::string_view text) {
  for (size_t at = text.find("M48"); at != std::string_view::npos; at = text.find("M48", at + 1)) {
    const size_t next = at + 3;
    if (next < text.size() && text[next] == '\n') return true;
    if (next + 1 < text.size() && text[next] == '\r' && text[next + 1] == '\n') return true;
  }
  return false;
}

// A drill file without a header: "%" alone on its first line, and a tool
// defined in the body ("T1C0.028F200S100"). Gerber files start with "%" too,
// but never with a line of it alone.
bool HasHeaderlessDrillMarker(std::string_view text) {
  size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos || text[i] != '%') return false;
  ++i;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
  if (i >= text.size() || text[i] != '\n') return false;
  for (size_t at = i; at != std::string_view::npos && at + 1 < text.size(); at = text.find('\n', at + 1)) {
    size_t k = at + 1;
    if (k >= text.size() || text[k] != 'T') continue;
    ++k;
    const size_t digits = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
    if (k == digits || k + 1 >= text.size() || text[k] != 'C') continue;
    const char c = text[k + 1];
    if ((c >= '0' && c <= '9') || c == '.') return true;
  }
  return false;
}

bool IsDrillText(std::string_view text) { return HasDrillMarker(text) || HasHeaderlessDrillMarker(text); }

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

qePcbParserGBR::qePcbParserGBR(const qeFile& file, const qeContainerVector<qeString>* files,
                               qeContainerVector<qePoint>* scratch)
    : qePcbParser(QE_KIND_GERBER, file), m_scratch(scratch != nullptr ? scratch : &m_ownScratch) {
  if (files != nullptr)
    for (int32_t i = 0; i < files->GetCount(); ++i)
      m_inputFiles.emplace_back(static_cast<const char*>(files->GetAt(i)));
  m_outlinePoints.reserve(kOutlinePoints);
  XResetState();
}

qePcbParserGBR::~qePcbParserGBR() {
  XEndFile();
  XReleaseFlashApertures();
}

void qePcbParserGBR::XReleaseFlashApertures() {
  for (auto& [source, flash] : m_flashApertures)
    if (flash.shared != nullptr && flash.shared->DropHolder()) delete flash.shared;
  m_flashApertures.clear();
}

void qePcbParserGBR::XResetState() {
  m_text.clear();
  m_text.shrink_to_fit();
  m_coordFactor = m_unitFactor = 1.0;
  m_arcDirection = 0;
  m_currentPolygon = nullptr;
  m_layer = nullptr;
  m_aperture = 0;
  m_polarity = 7;
  m_regionMode = m_multiQuadrant = false;
  m_absolute = true;
  m_commandLines.clear();
  m_comment.clear();
  m_givenMask = m_blockD = 0;
  m_posX = m_posY = m_offsetI = m_offsetJ = m_lastX = m_lastY = 0;
  m_givenX = m_givenY = m_givenI = m_givenJ = m_givenA = false;
  m_routeDown = false;
  m_radiusA = 0;
  m_dMode = 2;
  m_macros.clear();
  XReleaseFlashApertures();
  m_budget = qeGbrBudget(m_budgetLimit);
  m_unknownCommands.clear();
  m_unterminated = false;
  m_coordFactorY = 1.0;
  m_digitsX = m_digitsY = 0;
  m_omitTrailing = false;
  m_repeat = {};
  m_objectsMade = 0;
  m_repeatObjectsLeft = m_repeatedObjectLimit;
  m_repeatTextLeft = kMaxRepeatedText;
  m_repeatsCut = 0;
  m_lineIndex = 0;
  m_lineNumber = 1;
  m_negative = false;
  m_drillFormatComment = m_drillUnitGiven = m_drillDigitsGiven = m_drillLeadingZeros = false;
  m_drillIntDigits = 2;
  m_drillDecDigits = 4;
  m_drillUnscaledTools.clear();
  m_drillHeaderSeen = false;
  m_badNumbers = m_degenerate = m_refusedPowers = 0;
  m_cutExpressions = m_cutExpressionLine = 0;
  m_cutExpressionCommand.clear();
}

bool qePcbParserGBR::XLoad(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  m_text.resize(static_cast<size_t>(size));
  in.read(m_text.data(), size);
  m_text.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

// The file is scanned in blocks rather than loaded whole: a Gerber file's
// M02* is at its end, and a large import should not hold every file twice.
int32_t qePcbParserGBR::XClassifyFile(const qeString& path) {
  XResetState();
  std::ifstream in(static_cast<const char*>(path), std::ios::binary);
  if (!in) return 0;
  constexpr size_t kBlock = size_t{1} << 20;
  // Four bytes of the previous block stay in front, so that a marker
  // split between two blocks is found.
  constexpr size_t kKeep = 4;
  // Not zeroed first: only the bytes read are looked at, and a small file
  // touches only the pages it fills.
  std::unique_ptr<char[]> buffer(new char[kKeep + kBlock]);
  size_t kept = 0;
  bool drill = false, any = false;
  while (in) {
    in.read(buffer.get() + kept, static_cast<std::streamsize>(kBlock));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    any = true;
    const std::string_view text(buffer.get(), kept + got);
    if (HasGerberMarker(text)) return 1;
    // The header-less form is told by the file's start, the first block.
    drill = drill || HasDrillMarker(text) || (kept == 0 && HasHeaderlessDrillMarker(text));
    kept = std::min(text.size(), kKeep);
    std::memmove(buffer.get(), buffer.get() + text.size() - kept, kept);
  }
  return any && drill ? 2 : 0;
}

void qePcbParserGBR::Parse(qeLibBoard* board) {
  if (board == nullptr) return;
  AttachBoard(board);
  board->SetDesignKind(QE_KIND_GERBER);
  if (pMgrLayer == nullptr) return;
  // Every child this reader adds is a Gerber draw, flash or region.
  const bool startedEmpty = board->GetChildren().GetCount() == 0;
  m_gerberFiles.clear();
  m_drillFiles.clear();
  for (const std::string& path : m_inputFiles) {
    switch (XClassifyFile(qeString(path.c_str()))) {
      case 1: m_gerberFiles.push_back(path); break;
      case 2: m_drillFiles.push_back(path); break;
      default:
        qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_SKIPPEDFILE_S",
                    path.c_str());
        break;
    }
  }
  nTotalStep = static_cast<int32_t>(m_gerberFiles.size() + m_drillFiles.size()) + nPostStep;
  board->DemoteBottomLayer();
  bool bound = false;
  for (size_t i = 0; i < m_gerberFiles.size(); ++i) {
    StepProgress();
    bound = XReadFile(m_gerberFiles[i], i, false) || bound;
  }
  for (size_t i = 0; i < m_drillFiles.size(); ++i) {
    StepProgress();
    bound = XReadFile(m_drillFiles[i], i, true) || bound;
  }
  if (m_groupObjects) board->ConnectGerberObjects();
  // The Bind of the last file read left the box over every child, and the
  // grouping moves nothing: only without any file read is it taken here.
  if (!bound) board->XUpdateBoundBox();
  auto noNets = [](const qeMgrNet* nets) { return nets == nullptr || nets->GetNets().GetCount() == 0; };
  bLinkFreeBoard = startedEmpty && noNets(pMgrNet) && noNets(board->GetNetManager());
}

int32_t qePcbParserGBR::XLayerId(size_t index, bool drill) const {
  const int32_t n = pMgrLayer->GetConductorLayerCount();
  if (n != 0) {
    if (drill && index + 1 == m_drillFiles.size()) return qeCadPcb::LAYER_BOTTOM;
    if (!drill && m_drillFiles.empty() && index + 1 == m_gerberFiles.size())
      return qeCadPcb::LAYER_BOTTOM;
  }
  return n + 1;
}

bool qePcbParserGBR::XReadFile(const std::string& path, size_t index, bool drill) {
  XResetState();
  // The file may have changed since it was classified.
  if (!XLoad(path) || m_text.empty() || !(drill ? IsDrillText(m_text) : HasGerberMarker(m_text))) {
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_SKIPPEDFILE_S", path.c_str());
    m_text.clear();
    return false;
  }
  const int32_t id = XLayerId(index, drill);
  std::string text;
  text.swap(m_text);
  BeginText(pBoard, id, FileNameOf(path), drill);
  if (drill)
    InterpretDrill(text);
  else
    InterpretGerber(text);
  // The text is read: it goes before Bind and the quadtree take their room.
  m_input = {};
  std::string().swap(text);
  EndText();
  return true;
}

void qePcbParserGBR::BeginText(qeLibBoard* board, int32_t layerId, const std::string& name,
                               bool drill) {
  if (pBoard != board) AttachBoard(board);
  XResetState();
  m_fileName = name;
  XMakeLayer(layerId, name, drill);
  m_firstChild = pBoard->GetChildren().GetCount();
  // Objects join the quadtree when Bind rebuilds it, not one by one.
  pBoard->SetFollowEdits(false);
}

void qePcbParserGBR::XMakeLayer(int32_t id, const std::string& fileName, bool drill) {
  if (drill) pBoard->GetDrillLayers().SetAt(id, true);
  auto* layer = new qePcbLayer(pBoard);
  layer->SetName(qeString(BaseNameOf(fileName).c_str()));
  layer->SetLayer(id);
  pMgrLayer->SetLayerText(static_cast<uint32_t>(id), qeString(fileName.c_str()));
  pMgrLayer->AddLayer(layer);
  pMgrLayer->AddDefaultApertureMacro(static_cast<uint32_t>(id));
  m_layer = layer;
  m_layerId = id;
  m_macros.push_back(qeGbrMacroDef{"DEFAULT", {}});
}

void qePcbParserGBR::EndText() {
  if (m_negative) XAddNegativeField();
  Bind();
  XReport();
  XEndFile();
}

void qePcbParserGBR::XAddObject(qeCadPcb* object) {
  ++m_objectsMade;
  const uint32_t type = object->GetTypeCode();
  // In a negative image every object clears the dark field around it.
  if (DrawsClear() &&
      (type == QE_TYPE_GBRPOLYGON || type == QE_TYPE_GBRLINE || type == QE_TYPE_GBRSHAPE)) {
    // Clear draws, flashes and regions only cut voids in Bind; the board
    // never holds them.
    m_clearObjects.push_back(object);
    return;
  }
  if (!pBoard->AddChild(object)) {
    if (object == m_currentPolygon) m_currentPolygon = nullptr;
    delete object;
  }
}

// The dark field of a negative image: a region over the box of everything
// the file draws, the image area that gerbv paints too.
void qePcbParserGBR::XAddNegativeField() {
  qeRect box;
  bool any = false;
  for (qeCadPcb* object : m_clearObjects) {
    qePolygon* outline = nullptr;
    if (object->GetTypeCode() == QE_TYPE_GBRSHAPE) outline = static_cast<qeGbrShape*>(object)->GetOutline();
    if (object->GetTypeCode() == QE_TYPE_GBRPOLYGON) outline = static_cast<qeGbrPolygon*>(object)->GetOutline();
    if (outline != nullptr) outline->UpdateBounds();
    object->XUpdateBoundBox();
    const qeRect& b = object->GetBoundBox();
    if (!(b.GetMaxX() >= b.GetMinX()) || !(b.GetMaxY() >= b.GetMinY())) continue;
    if (any) {
      box.Extend(b);
    } else {
      box = qeRect(b.GetMinX(), b.GetMinY(), b.GetMaxX(), b.GetMaxY());
      any = true;
    }
  }
  if (!any) return;
  const double x1 = box.GetMinX(), y1 = box.GetMinY(), x2 = box.GetMaxX(), y2 = box.GetMaxY();
  auto* field = new qeGbrPolygon();
  field->SetLayer(m_layerId);
  field->SetFill(pBoard, 1);
  auto* outline = new qePolygon();
  outline->AddArcPoint(x1, y1, 0);
  outline->AddArcPoint(x2, y1, 0);
  outline->AddArcPoint(x2, y2, 0);
  outline->AddArcPoint(x1, y2, 0);
  outline->AddArcPoint(x1, y1, 0);
  field->SetOutline(outline);
  if (!pBoard->AddChild(field)) delete field;
}

void qePcbParserGBR::XEndFile() {
  for (qeCadPcb* object : m_clearObjects) delete object;
  m_clearObjects.clear();
  m_filledRegions.clear();
  m_currentPolygon = nullptr;
  m_text.clear();
  m_text.shrink_to_fit();
}

void qePcbParserGBR::XSetUnit(bool inch) {
  const int32_t unit = pBoard->GetUnit();
  if (inch) {
    if (unit == QE_UNIT_MM) {
      m_unitFactor = 25.4;
    } else {
      m_unitFactor = 1.0;
      pBoard->SetUnit(QE_UNIT_INCH);
    }
  } else if (unit == QE_UNIT_INCH) {
    m_unitFactor = 1.0 / 25.4;
  } else {
    m_unitFactor = 1.0;
    pBoard->SetUnit(QE_UNIT_MM);
  }
}

void qePcbParserGBR::XReport() {
  const char* file = m_fileName.c_str();
  for (const std::string& command : m_unknownCommands)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_UNKNOWNCOMMAND_SS", file,
                command.c_str());
  if (m_refusedPowers > 0)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_NEGATIVEPOWER_S", file);
  if (m_badNumbers > 0)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_BADNUMBER_SD", file,
                m_badNumbers);
  if (m_cutExpressions > 0)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_CUTEXPRESSION_SDDS", file,
                m_cutExpressions, m_cutExpressionLine, m_cutExpressionCommand.c_str());
  if (m_degenerate > 0)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_DEGENERATE_SD", file,
                m_degenerate);
  if (m_unterminated)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_UNTERMINATED_S", file);
  if (m_repeatsCut > 1)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_REPEATSCUT_SD", file, m_repeatsCut - 1);
  if (m_budget.IsExhausted())
    qeMsgReport(QE_LEVEL_ERROR | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_BUDGET_SD", file,
                Clamp32(m_budget.GetLimit()));
}

qePcbParser* qeCreateGerberReader(const stReaderInput& input) {
  return new qePcbParserGBR(*input.file, input.gerberFiles, input.pointBuffer);
}

}  // namespace qeLibrary
