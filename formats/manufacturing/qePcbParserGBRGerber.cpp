// The RS-274X interpreter: extended commands, G, D and M codes and
// coordinate blocks over the whole text of one file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "formats/manufacturing/qeGbrText.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "foundation/qeMsg.h"
#include "geometry/qeMath.h"
#include "geometry/qePhysicalRange.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrApertureShape.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"

namespace qeLibrary {

namespace {

// A region drawn in clear polarity: a region in all but where it lives. A
// clear region lasts only until its file's voids are cut, while the dark
// regions made beside it last as long as the board: from the regions' pool,
// its slot would stay empty among theirs for the rest of the run (a plot's
// clearances: tens of megabytes at the peak). A pool of their own goes back
// once no clear region is left.
class ClearRegion final : public qeGbrPolygon {
 public:
  using qeGbrPolygon::qeGbrPolygon;
  QE_SLOT_POOLED(ClearRegion)
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Extended commands read on purpose as nothing: image and layer settings,
// aperture blocks and attributes.
bool IsIgnoredCommand(std::string_view block) {
  static const char* const kIgnored[] = {"IP", "OF", "SF", "MI", "IR", "AS", "LN", "AB",
                                         "TF", "TA", "TO", "TD", "LM", "LR", "LS", "IO", "IJ"};
  for (const char* code : kIgnored)
    if (StartsWith(block, code)) return true;
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number after `letter` in a block such as "SRX3Y2I1.5J0": 0 when the
// letter is missing.
double NumberAfter(std::string_view block, char letter) {
  const size_t at = block.find(letter);
  if (at == std::string_view::npos) return 0;
  bool overflow = false;
  const double value = qeGbrLeadingReal(block.substr(at + 1), &overflow);
  return overflow || !std::isfinite(value) ? 0 : value;
}

// A multi-quadrant arc whose ends are closer than this share of its radius,
// and that runs the long way round, is nearly a whole circle.
constexpr double kNearlyClosed = 1e-3;

// Copies a step and repeat block may make: the block itself is one of them.
constexpr double kMaxRepeats = 1e6;

}  // namespace

void qePcbParserGBR::InterpretGerber(std::string_view text) {
  m_repeat = {};
  const size_t end = XInterpretRange(text);
  // A step and repeat block still open at the end of the file ends there.
  if (m_repeat.open) XEndRepeat(text.substr(0, end));
}

size_t qePcbParserGBR::XInterpretRange(std::string_view text) {
  // The block handlers walk the text by index.
  m_input = text;
  size_t i = 0;
  const size_t end = m_input.size();
  bool stop = false;
  while (!stop && i < end && !m_budget.IsExhausted()) {
    switch (m_input[i]) {
      case '%': stop = XReadExtended(i); break;
      case 'D': stop = XReadDCode(i); break;
      case 'G': stop = XReadGCode(i); break;
      case 'I':
      case 'J':
      case 'X':
      case 'Y': stop = XReadCoordinates(i); break;
      case 'M': stop = true; break;  // every M code ends the file
      default: ++i; break;
    }
  }
  return std::min(i, end);
}

bool qePcbParserGBR::XReadExtended(size_t& i) {
  const size_t commandStart = i;
  m_commandStart = commandStart;
  ++i;
  m_commandLines.clear();
  std::string block;
  while (i < m_input.size()) {
    const char c = m_input[i++];
    if (c == '\r' || c == '\n') continue;
    if (c == '*') {
      m_commandLines.push_back(block);
      block.clear();
    } else if (c == '%') {
      if (!block.empty()) m_commandLines.push_back(block);
      XDoExtended();
      if (!m_commandLines.empty() && StartsWith(m_commandLines.front(), "SR"))
        XStepAndRepeat(m_commandLines.front(), commandStart, i);
      return false;
    } else {
      block.push_back(c);
    }
  }
  // The text ends inside the command: what was collected still counts.
  if (!block.empty()) m_commandLines.push_back(block);
  m_unterminated = true;
  XDoExtended();
  return true;
}

void qePcbParserGBR::XDoExtended() {
  if (pBoard == nullptr || pMgrLayer == nullptr || m_commandLines.empty()) return;
  const std::string& block = m_commandLines.front();
  const uint32_t id = static_cast<uint32_t>(m_layerId);
  // The keyword must open the block: a net attribute such as %TO.N,LPC_CLK*%
  // or %TO.N,X_MOMM*% names no polarity and no unit.
  if (StartsWith(block, "ADD")) {
    // Definitions are charged like outline points: a file of nothing but
    // aperture definitions is bounded too.
    if (!m_budget.Take(1)) return;
    auto* aperture = new qeGbrAperture();
    pMgrLayer->AddAperture(id, aperture);
    qeGbrApertureParser parser(*aperture, m_unitFactor, &m_budget);
    parser.ParseDefinition(&m_macros, m_commandLines);
    m_badNumbers += parser.GetIssues().badNumbers;
    m_degenerate += parser.GetIssues().degenerate;
    m_refusedPowers += parser.GetIssues().refusedPowers;
    if (const int32_t cut = parser.GetIssues().cutExpressions; cut > 0) {
      if (m_cutExpressions == 0) {
        // The first one's line, counted only now: the file's reports name it.
        const std::string_view before = m_input.substr(0, std::min(m_commandStart, m_input.size()));
        m_cutExpressionLine = 1 + static_cast<int32_t>(std::count(before.begin(), before.end(), '\n'));
        m_cutExpressionCommand = block.substr(0, 80);
      }
      m_cutExpressions += cut;
    }
  } else if (StartsWith(block, "AM")) {
    if (!m_budget.Take(static_cast<int64_t>(m_commandLines.size()))) return;
    auto* macro = new qeGbrAperture();
    qeGbrMacroDef definition = qeGbrApertureParser::ParseMacro(m_commandLines);
    macro->name = qeString(definition.name.c_str());
    pMgrLayer->AddApertureMacro(id, macro);
    m_macros.push_back(std::move(definition));
  } else if (StartsWith(block, "FS")) {
    XReadFormat(block);
  } else if (StartsWith(block, "IPNEG")) {
    m_negative = true;
  } else if (StartsWith(block, "IPPOS")) {
    m_negative = false;
  } else if (StartsWith(block, "SR")) {
    // Carried out by XReadExtended, which knows where the block begins.
  } else if (StartsWith(block, "MOIN")) {
    XSetUnit(true);
  } else if (StartsWith(block, "MOMM")) {
    XSetUnit(false);
  } else if (StartsWith(block, "LPD")) {
    m_polarity = 7;
  } else if (StartsWith(block, "LPC")) {
    m_polarity = 8;
  } else if (StartsWith(block, "IN") || IsIgnoredCommand(block)) {
    // Known and read as nothing.
  } else if (!block.empty()) {
    m_unknownCommands.insert(block.substr(0, StartsWith(block, "FS") ? 4 : 2));
  }
}

// "FS" [L|T|D] [A|I] [Nn] [Gn] [Dn] [Mn] "X" ab "Y" ab: the zero mode, the
// notation, optional sequence, preparatory, draft and misc field widths,
// then a integer and b decimal digits per axis. Writers leave out the zero
// mode or the notation, and older ones add the field widths.
void qePcbParserGBR::XReadFormat(std::string_view block) {
  size_t at = 2;
  bool omitTrailing = false;
  if (at < block.size() && (block[at] == 'L' || block[at] == 'T' || block[at] == 'D'))
    omitTrailing = block[at++] == 'T';
  int32_t notation = 0;  // 1 absolute, 2 incremental, 0 not given
  if (at < block.size() && (block[at] == 'A' || block[at] == 'I'))
    notation = block[at++] == 'A' ? 1 : 2;
  while (at < block.size() && (block[at] == 'N' || block[at] == 'G' || block[at] == 'D' ||
                               block[at] == 'M')) {
    ++at;
    while (at < block.size() && IsDigit(block[at])) ++at;
  }
  // Integer and decimal digits of one axis: the last digit is the
  // decimals, the one before it the integer part.
  auto axis = [&](char letter, int32_t& integers, int32_t& decimals) {
    if (at >= block.size() || block[at] != letter) return false;
    const size_t first = ++at;
    while (at < block.size() && IsDigit(block[at])) ++at;
    if (at == first) return false;
    decimals = block[at - 1] - '0';
    integers = at - first >= 2 ? block[at - 2] - '0' : 0;
    return true;
  };
  int32_t xi = 0, xd = 0, yi = 0, yd = 0;
  if (!axis('X', xi, xd)) return;
  if (!axis('Y', yi, yd)) {
    yi = xi;
    yd = xd;
  }
  m_coordFactor = 1.0 / std::pow(10.0, xd);
  m_coordFactorY = 1.0 / std::pow(10.0, yd);
  m_digitsX = xi + xd;
  m_digitsY = yi + yd;
  m_omitTrailing = omitTrailing;
  if (notation != 0) m_absolute = notation == 1;
}

bool qePcbParserGBR::XReadGCode(size_t& i) {
  m_comment.clear();
  int32_t g = 0, d = 0;
  std::string code;
  ++i;
  bool ended = false;
  while (i < m_input.size()) {
    const char c = m_input[i];
    if (c == ' ' || c == 'D') {
      if (g == 4) {
        code.push_back(c);
      } else {
        g = qeGbrLeadingInt(code);
        code.clear();
      }
      ++i;
    } else if (c == '*') {
      if (g == 4)
        m_comment = code;
      else if (g == 0)
        g = qeGbrLeadingInt(code);
      else
        d = qeGbrLeadingInt(code);
      ++i;
      ended = true;
      break;
    } else if (c == 'G' && g != 4 && !code.empty() && qeGbrLeadingInt(code) != 4) {
      // Several G codes in one block ("G75G03I150J0X3550Y1701D01*", as
      // older writers put a full circle): each takes effect in turn.
      XApplyGCode(qeGbrLeadingInt(code));
      code.clear();
      ++i;
    } else if ((c == 'X' || c == 'Y' || c == 'I' || c == 'J') && g != 4) {
      // The coordinates that follow are read as their own block; writers
      // put the arc offsets first ("G03I5000J0X10000Y0D01*") as often as
      // last.
      g = qeGbrLeadingInt(code);
      ended = true;
      break;
    } else {
      code.push_back(c);
      ++i;
    }
  }
  if (!ended) return true;
  if (g == 54) {
    if (d != 0) m_aperture = d;
  } else {
    XApplyGCode(g);
  }
  if (d == 2) {
    m_dMode = 2;
    m_lastX = m_posX;
    m_lastY = m_posY;
  }
  return false;
}

void qePcbParserGBR::XApplyGCode(int32_t g) {
  switch (g) {
    case 2: m_arcDirection = 2; break;
    case 3: m_arcDirection = 1; break;
    case 36: m_regionMode = true; break;
    case 37: m_regionMode = false; break;
    case 70: XSetUnit(true); break;
    case 71: XSetUnit(false); break;
    case 74: m_multiQuadrant = false; break;
    case 75: m_multiQuadrant = true; break;
    case 90: m_absolute = true; break;
    case 91: m_absolute = false; break;
    default: break;
  }
}

bool qePcbParserGBR::XReadDCode(size_t& i) {
  ++i;
  const size_t start = i;
  while (i < m_input.size() && m_input[i] != '*') ++i;
  if (i >= m_input.size()) return true;
  const int32_t n = qeGbrLeadingInt(m_input.substr(start, i - start));
  ++i;
  if (n == 1) {
    // A bare D01 draws to where the pen already is: a dot of the aperture.
    m_posX = m_lastX;
    m_posY = m_lastY;
    m_offsetI = m_offsetJ = 0;
    m_givenMask = 0;
    m_blockD = 1;
    XApplyOperation();
    m_dMode = 1;
  } else if (n == 2) {
    m_dMode = 2;
  } else if (n == 3) {
    m_dMode = 3;
    m_blockD = 3;
    if ((m_givenMask & 3) != 0)
      XApplyArc();
    else
      XApplyOperation();
  } else if (n >= 10) {
    // Current files select apertures with a bare D code (G54 is optional):
    // without this every KiCad or Altium flash would lose its aperture.
    m_aperture = n;
  }
  return false;
}

bool qePcbParserGBR::XReadCoordinates(size_t& i) {
  m_posX = m_posY = m_offsetI = m_offsetJ = 0;
  m_givenMask = m_blockD = 0;
  char letter = m_input[i++];
  size_t start = i;
  bool ended = false;
  while (i < m_input.size()) {
    const char c = m_input[i];
    if (c == 'X' || c == 'Y' || c == 'I' || c == 'J' || c == 'D') {
      XStoreCoordinate(letter, m_input.substr(start, i - start));
      letter = c;
      start = ++i;
    } else if (c == '*') {
      XStoreCoordinate(letter, m_input.substr(start, i - start));
      ++i;
      ended = true;
      break;
    } else {
      ++i;
    }
  }
  if (m_blockD == 0) m_blockD = m_dMode;
  XResolveCoordinates();
  if ((m_givenMask & 3) != 0)
    XApplyArc();
  else
    XApplyOperation();
  return !ended;
}

bool qePcbParserGBR::XBeyondRange(double value) const { return !qeIsPhysical(value, pBoard->GetUnit()); }

void qePcbParserGBR::XStoreCoordinate(char letter, std::string_view number) {
  if (letter == 'D') {
    m_blockD = qeGbrLeadingInt(number);
    return;
  }
  bool overflow = false;
  const bool yAxis = letter == 'Y' || letter == 'J';
  double scale = (yAxis ? m_coordFactorY : m_coordFactor) * m_unitFactor;
  if (m_omitTrailing) {
    // Without trailing zeros the digits written are the leading ones of
    // the full format width: "15" in a 2.4 format is 15.0000.
    int32_t digits = 0;
    for (char c : number) digits += IsDigit(c) ? 1 : 0;
    scale *= std::pow(10.0, (yAxis ? m_digitsY : m_digitsX) - digits);
  }
  const double value = qeGbrLeadingWhole(number, &overflow) * scale;
  if (overflow || XBeyondRange(value)) {
    // Read as absent: the position stays where it was.
    ++m_badNumbers;
    return;
  }
  switch (letter) {
    case 'X': m_posX = value; m_givenMask |= 8; break;
    case 'Y': m_posY = value; m_givenMask |= 4; break;
    case 'I': m_offsetI = value; m_givenMask |= 2; break;
    case 'J': m_offsetJ = value; m_givenMask |= 1; break;
    default: break;
  }
}

// The factors were applied when the numbers were stored. Inside a copy of
// a step and repeat block absolute positions move by the copy's offset
// (the last position already has).
void qePcbParserGBR::XResolveCoordinates() {
  if ((m_givenMask & 8) == 0)
    m_posX = m_lastX;
  else if (!m_absolute)
    m_posX += m_lastX;
  else
    m_posX += m_repeat.dx;
  if ((m_givenMask & 4) == 0)
    m_posY = m_lastY;
  else if (!m_absolute)
    m_posY += m_lastY;
  else
    m_posY += m_repeat.dy;
  // Incremental steps can still walk off any board.
  if (XBeyondRange(m_posX) || XBeyondRange(m_posY)) {
    ++m_badNumbers;
    m_posX = m_lastX;
    m_posY = m_lastY;
  }
}

void qePcbParserGBR::XApplyOperation() {
  switch (m_blockD) {
    case 2:
      m_lastX = m_posX;
      m_lastY = m_posY;
      m_dMode = 2;
      break;
    case 3:
      m_lastX = m_posX;
      m_lastY = m_posY;
      m_dMode = 1;
      XFlash();
      m_currentPolygon = nullptr;
      break;
    case 1:
      if (m_dMode == 1 && m_regionMode && m_currentPolygon != nullptr) {
        XAddVertex(m_posX, m_posY, 0);
      } else if (m_dMode == 1 || m_dMode == 2) {
        // A draw in region mode with no contour open starts one, as after
        // a move.
        if (m_regionMode) {
          XNewPolygon(true);
          XAddVertex(m_lastX, m_lastY, 0);
          XAddVertex(m_posX, m_posY, 0);
        } else {
          XDraw();
        }
        m_dMode = 1;
      } else {
        break;
      }
      m_lastX = m_posX;
      m_lastY = m_posY;
      break;
    default:
      break;  // an aperture number in a coordinate block
  }
}

void qePcbParserGBR::XApplyArc() {
  if (m_blockD == 1 && m_dMode == 2)
    XNewPolygon(m_regionMode);
  else if (!m_regionMode)
    XNewPolygon(false);
  else if (m_currentPolygon == nullptr)
    XNewPolygon(true);  // a region arc with no contour open starts one
  double sx = m_lastX, sy = m_lastY;
  XLastVertex(sx, sy);
  const double ex = m_posX, ey = m_posY;
  double cx = sx + m_offsetI, cy = sy + m_offsetJ;
  double r = std::hypot(ex - cx, ey - cy);
  bool defined = r >= QE_TOLERANCE;
  if (!m_multiQuadrant) {
    r = std::hypot(m_offsetI, m_offsetJ);
    const double asked = r;
    defined = qeArcCenterFromChord(m_arcDirection == 1, ex, ey, cx, cy, r, sx, sy) &&
              r >= QE_TOLERANCE;
    if (r > asked) ++m_degenerate;  // the radius was shorter than half the chord
  }
  const double signedR = m_arcDirection == 1 ? r : -r;
  const double chord = std::hypot(ex - sx, ey - sy);
  // Which side of the start the end lies on, seen from the centre: a
  // multi-quadrant arc whose end is just behind its start goes nearly all
  // the way round.
  const double turn = (sx - cx) * (ey - cy) - (sy - cy) * (ex - cx);
  const bool longWay = m_arcDirection == 1 ? turn < 0 : turn > 0;
  const bool closed = chord < QE_TOLERANCE || (longWay && chord < kNearlyClosed * r);
  XAddVertex(sx, sy, 0);
  if (defined && m_multiQuadrant && closed) {
    // A multi-quadrant arc back to (or nearly back to) its start is the
    // whole circle. An arc vertex between two points that (nearly)
    // coincide draws no sweep, so it is stored as two arcs through the
    // point opposite the start.
    XAddVertex(cx, cy, signedR);
    XAddVertex(2 * cx - sx, 2 * cy - sy, 0);
    XAddVertex(cx, cy, signedR);
  } else if (defined) {
    XAddVertex(cx, cy, signedR);
  } else {
    ++m_degenerate;  // no centre: the arc is drawn as its chord
  }
  XAddVertex(ex, ey, 0);
  m_lastX = ex;
  m_lastY = ey;
  m_dMode = m_blockD == 1 ? 1 : 2;
}

void qePcbParserGBR::XStepAndRepeat(std::string_view block, size_t commandStart,
                                     size_t commandEnd) {
  if (m_repeat.replaying) return;
  // Each SR ends the block before it; one with a grid opens the next.
  if (m_repeat.open) XEndRepeat(m_input.substr(0, commandStart));
  const double nx = std::floor(NumberAfter(block, 'X'));
  const double ny = std::floor(NumberAfter(block, 'Y'));
  if (!(nx >= 1) || !(ny >= 1) || nx * ny <= 1) return;
  if (nx * ny > kMaxRepeats) {
    XRepeatCut("QEMSG_GERBER_REPEATGRID_SDD", XLineAt(m_input, commandStart), static_cast<int32_t>(kMaxRepeats));
    return;
  }
  m_repeat.open = true;
  m_repeat.command = commandStart;
  m_repeat.objectsBefore = m_objectsMade;
  m_repeat.start = commandEnd;
  m_repeat.columns = static_cast<int32_t>(nx);
  m_repeat.rows = static_cast<int32_t>(ny);
  m_repeat.stepX = NumberAfter(block, 'I') * m_unitFactor;
  m_repeat.stepY = NumberAfter(block, 'J') * m_unitFactor;
  m_repeat.state = XSaveState();
}

// The block was interpreted once in place; each further copy interprets its
// text again from the state the block began with, moved by the copy's
// offset. Afterwards the state is the one the first pass left.
//
// The copies are charged to the file's allowances: each makes the objects
// the block's first pass made and reads its text again. Those that would
// go past either are not made, and the first block so cut is reported
// with its line.
void qePcbParserGBR::XEndRepeat(std::string_view text) {
  m_repeat.open = false;
  if (m_repeat.start >= text.size()) return;
  const std::string_view body = text.substr(m_repeat.start);
  const std::string_view input = m_input;
  const stModalState after = XSaveState();
  const int64_t perCopy = m_objectsMade - m_repeat.objectsBefore;
  const int64_t copies = int64_t{m_repeat.columns} * m_repeat.rows - 1;
  const int64_t objectsBefore = m_objectsMade;
  int64_t made = 0;
  m_repeat.replaying = true;
  for (int32_t row = 0; row < m_repeat.rows && made < copies; ++row) {
    for (int32_t column = 0; column < m_repeat.columns; ++column) {
      if (row == 0 && column == 0) continue;
      const int64_t added = m_objectsMade - objectsBefore;
      if (added + perCopy > m_repeatObjectsLeft || static_cast<int64_t>(body.size()) > m_repeatTextLeft) {
        if (m_repeatsCut++ == 0)
          qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GERBER_REPEATBOUND_SDDDDD", m_fileName.c_str(),
                      XLineAt(text, m_repeat.command), static_cast<int32_t>(made), static_cast<int32_t>(copies),
                      static_cast<int32_t>(std::min<int64_t>(m_repeatedObjectLimit, INT32_MAX)),
                      static_cast<int32_t>(kMaxRepeatedText >> 20));
        made = copies;  // ends both loops
        break;
      }
      m_repeatTextLeft -= static_cast<int64_t>(body.size());
      if (!m_budget.Take(1)) break;
      ++made;
      XRestoreState(m_repeat.state);
      m_repeat.dx = column * m_repeat.stepX;
      m_repeat.dy = row * m_repeat.stepY;
      m_lastX += m_repeat.dx;
      m_lastY += m_repeat.dy;
      XInterpretRange(body);
    }
  }
  m_repeat.replaying = false;
  m_repeat.dx = m_repeat.dy = 0;
  m_repeatObjectsLeft -= std::min(m_repeatObjectsLeft, m_objectsMade - objectsBefore);
  XRestoreState(after);
  m_input = input;
}

void qePcbParserGBR::XRepeatCut(const char* key, int32_t line, int32_t bound) {
  if (m_repeatsCut++ == 0) qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, key, m_fileName.c_str(), line, bound);
}

int32_t qePcbParserGBR::XLineAt(std::string_view text, size_t index) {
  index = std::min(index, text.size());
  if (index < m_lineIndex) {
    m_lineIndex = 0;
    m_lineNumber = 1;
  }
  for (; m_lineIndex < index; ++m_lineIndex)
    if (text[m_lineIndex] == '\n' && m_lineNumber < INT32_MAX) ++m_lineNumber;
  return m_lineNumber;
}

qePcbParserGBR::stModalState qePcbParserGBR::XSaveState() const {
  return {m_lastX, m_lastY, m_aperture, m_dMode, m_arcDirection, m_polarity,
          m_regionMode, m_multiQuadrant, m_absolute};
}

void qePcbParserGBR::XRestoreState(const stModalState& state) {
  m_lastX = state.lastX;
  m_lastY = state.lastY;
  m_aperture = state.aperture;
  m_dMode = state.dMode;
  m_arcDirection = state.arcDirection;
  m_polarity = state.polarity;
  m_regionMode = state.regionMode;
  m_multiQuadrant = state.multiQuadrant;
  m_absolute = state.absolute;
  m_currentPolygon = nullptr;
}

void qePcbParserGBR::XFlash() {
  const qeGbrAperture* aperture = pBoard->FindAperture(m_aperture, m_layerId);
  stFlashAperture* known = nullptr;
  if (aperture != nullptr) {
    // Each flash is charged its aperture's outlines, as when every flash
    // held its own copy (flashes now share one), so that the budget refuses
    // the same flashes as before.
    auto found = m_flashApertures.find(aperture);
    if (found == m_flashApertures.end()) {
      stFlashAperture entry;
      for (int32_t k = 0; k < aperture->shapes.GetCount(); ++k) {
        const qeGbrApertureShape* shape = aperture->shapes.GetAt(k);
        if (shape != nullptr && shape->GetOutline() != nullptr) entry.vertices += shape->GetOutline()->GetCount();
      }
      found = m_flashApertures.emplace(aperture, entry).first;
    }
    known = &found->second;
    if (!m_budget.Take(1 + known->vertices)) return;
  } else if (!m_budget.Take(1)) {
    return;
  }
  auto* flash = new qeGbrShape();
  flash->SetLayer(m_layerId);
  // The position is the outline's one vertex (until a circle or obround
  // rebuilds it): the outline and that vertex in one pooled allocation,
  // not an outline and a vertex block from the heap each.
  const qePoint at(m_posX, m_posY, 0, 0);
  flash->SetOutline(qePolygon::NewWithRun(&at, 1));
  flash->SetApertureNumber(m_aperture);
  if (aperture != nullptr) {
    // The flashes of one aperture share one copy of it.
    if (known->shared == nullptr) {
      known->shared = new qeGbrAperture();
      known->shared->Copy(*aperture);
    }
    flash->ShareAperture(known->shared);
  }
  flash->BuildOutline(true);
  XAddObject(flash);
}

void qePcbParserGBR::XDraw() { XAddLine(m_lastX, m_lastY, m_posX, m_posY); }

void qePcbParserGBR::XAddLine(double x1, double y1, double x2, double y2) {
  if (!m_budget.Take(2)) return;
  auto* line = new qeGbrLine();
  line->SetLayer(m_layerId);
  line->SetApertureNumber(m_aperture);
  line->Set(x1, y1, x2, y2);
  line->ResolveAperture(pBoard);
  m_currentPolygon = nullptr;
  XAddObject(line);
}

qeGbrPolygon* qePcbParserGBR::XNewPolygon(bool fill) {
  // Clear regions only cut voids when the file is bound, and go with it.
  qeGbrPolygon* polygon = DrawsClear() ? new ClearRegion() : new qeGbrPolygon();
  polygon->SetLayer(m_layerId);
  polygon->SetApertureNumber(m_aperture);
  polygon->SetFill(pBoard, fill ? 1 : 0);
  m_currentPolygon = polygon;
  XAddObject(polygon);
  return m_currentPolygon;
}

bool qePcbParserGBR::XAddVertex(double x, double y, double r) {
  if (m_currentPolygon == nullptr || !m_budget.Take(1)) return false;
  qePolygon* outline = m_currentPolygon->GetOutline();
  if (outline == nullptr) {
    outline = new qePolygon();
    m_currentPolygon->SetOutline(outline);
  }
  outline->AddArcPoint(x, y, r);
  return true;
}

bool qePcbParserGBR::XLastVertex(double& x, double& y) const {
  if (m_currentPolygon == nullptr || m_currentPolygon->GetOutline() == nullptr) return false;
  const auto* tail = m_currentPolygon->GetOutline()->GetVertices().GetTail();
  if (tail == nullptr) return false;
  x = tail->value.x;
  y = tail->value.y;
  return true;
}

bool qeArcCenterFromChord(bool counterclockwise, double ex, double ey, double& cx, double& cy,
                          double& r, double sx, double sy) {
  const double gx = (sx - ex) / 2, gy = (sy - ey) / 2;
  const double h = std::hypot(gx, gy);
  const double mx = (sx + ex) / 2, my = (sy + ey) / 2;
  if (!(h > 0) || !std::isfinite(h)) {
    cx = mx;
    cy = my;
    return false;
  }
  // A radius too short for the chord gives the half circle over it.
  if (!(r >= h)) r = h;
  const double l = std::sqrt(std::max(0.0, r * r - h * h));
  if (counterclockwise) {
    cx = mx + l * gy / h;
    cy = my - l * gx / h;
  } else {
    cx = mx - l * gy / h;
    cy = my + l * gx / h;
  }
  return true;
}

}  // namespace qeLibrary
