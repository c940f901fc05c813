// The Excellon interpreter: header tools and units, drill hits as flashes
// and routed paths (M15 to M16/M17) as unfilled polygons.
#include <cmath>
#include <string>

#include "formats/manufacturing/qeGbrText.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "geometry/qeMath.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrPolygon.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"

namespace qeLibrary {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits after the first occurrence of the letter.
bool ReadDigitsAfter(std::string_view line, char letter, std::string_view& digits) {
  const size_t at = line.find(letter);
  if (at == std::string_view::npos) return false;
  size_t end = at + 1;
  while (end < line.size() && IsDigit(line[end])) ++end;
  if (end == at + 1) return false;
  digits = line.substr(at + 1, end - at - 1);
  return true;
}

bool ReadIntAfter(std::string_view line, char letter, int32_t& value) {
  std::string_view digits;
  if (!ReadDigitsAfter(line, letter, digits)) return false;
  value = qeGbrLeadingInt(digits);
  return true;
}

// T0102 names tool 1 (two digits of tool, two of compensation); any other
// digit count is the tool number itself. Header and body read it alike, so
// the tool a body selects is the one its header defined.
bool ReadToolNumber(std::string_view line, int32_t& value) {
  std::string_view digits;
  if (!ReadDigitsAfter(line, 'T', digits)) return false;
  value = qeGbrLeadingInt(digits.size() == 4 ? digits.substr(0, 2) : digits);
  return true;
}

// "-", "." and digits after the letter; `point` tells whether the number
// was written with a decimal point.
bool ReadRealAfter(std::string_view line, char letter, double& value, bool* point,
                   bool* overflow) {
  const size_t at = line.find(letter);
  if (at == std::string_view::npos) return false;
  size_t end = at + 1;
  while (end < line.size() && (IsDigit(line[end]) || line[end] == '-' || line[end] == '.')) ++end;
  const std::string_view text = line.substr(at + 1, end - at - 1);
  if (text.empty()) return false;
  value = qeGbrLeadingReal(text, overflow);
  if (point != nullptr) *point = text.find('.') != std::string_view::npos;
  return true;
}

bool ContainsNoCase(std::string_view line, std::string_view word) {
  std::string upper(line);
  qeGbrUpper(upper);
  return upper.find(word) != std::string::npos;
}

}  // namespace

std::string_view qePcbParserGBR::XNextLine(size_t& i) const {
  const size_t start = i;
  while (i < m_input.size() && m_input[i] != '\n' && m_input[i] != '\0') ++i;
  std::string_view line = m_input.substr(start, i - start);
  if (i < m_input.size()) ++i;
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void qePcbParserGBR::InterpretDrill(std::string_view text) {
  m_input = text;
  size_t i = 0;
  bool stop = false;
  while (!stop && i < m_input.size() && !m_budget.IsExhausted()) {
    switch (m_input[i]) {
      case ';': {
        const std::string_view line = XNextLine(i);
        XReadDrillComment(line.substr(1));
        // A comment that runs to the end of the text ends the file.
        stop = i >= m_input.size();
        break;
      }
      case 'G': XReadDrillGCode(XNextLine(i)); break;
      case 'I':
      case 'J':
      case 'X':
      case 'Y': {
        const std::string_view line = XNextLine(i);
        const size_t slot = line.find("G85");
        if (slot != std::string_view::npos) {
          XAddDrillSlot(line.substr(0, slot), line.substr(slot + 3));
          break;
        }
        XParseDrillCoordinates(line);
        XAddDrillObject();
        break;
      }
      case 'M': {
        const std::string_view line = XNextLine(i);
        stop = XReadDrillMCode(line, i);
        break;
      }
      case 'T': XReadDrillTool(XNextLine(i)); break;
      case '%':
        // A "%" before any header starts a file without one: its numbers
        // read in the format's defaults, inch with 2.4 digits, until an M71
        // or M72 says otherwise.
        if (!m_drillHeaderSeen && !m_drillUnitGiven && !m_drillDigitsGiven) XSetDrillUnit(true, {});
        ++i;
        break;
      default: ++i; break;
    }
  }
}

void qePcbParserGBR::XReadDrillComment(std::string_view line) {
  m_comment.assign(line);
  if (!ContainsNoCase(line, "FORMAT")) return;
  std::string text;
  for (char c : line)
    if (c != ' ' && c != '\t') text.push_back(c);
  // "FILE_FORMAT=2:4": integer and decimal digits, as the header's unit
  // would give them by default.
  const size_t fileFormat = text.find("FILE_FORMAT=");
  if (fileFormat != std::string::npos) {
    const std::string_view digits = std::string_view(text).substr(fileFormat + 12);
    const size_t colon = digits.find(':');
    const int32_t integers = qeGbrLeadingInt(digits);
    const int32_t decimals = colon == std::string_view::npos ? -1 : qeGbrLeadingInt(digits.substr(colon + 1));
    if (integers >= 0 && integers <= 9 && decimals >= 0 && decimals <= 9) {
      m_drillIntDigits = integers;
      m_drillDecDigits = decimals;
      m_drillDigitsGiven = true;
    }
    return;
  }
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return;
  const size_t slash = text.find('/');
  std::string_view digits;
  if (slash == std::string::npos)
    digits = std::string_view(text).substr(colon + 1);
  else if (slash > colon)
    digits = std::string_view(text).substr(colon + 1, slash - colon - 1);
  const double v = qeGbrLeadingReal(digits);
  // 2.4 gives four decimals; a whole number (4) none.
  const double tenfold = 10 * v;
  const int64_t whole = std::isfinite(tenfold) && std::fabs(tenfold) < 1e15
                            ? static_cast<int64_t>(tenfold)
                            : 0;
  const int64_t decimals = whole < 0 ? -(whole % 10) : whole % 10;
  m_coordFactor = 1.0 / std::pow(10.0, static_cast<double>(decimals));
  // Only a format with decimals ("2.4", "3.3") says how whole numbers
  // read; otherwise the header's unit and zero mode do.
  m_drillFormatComment = decimals > 0;
}

bool qePcbParserGBR::XReadDrillMCode(std::string_view line, size_t& i) {
  int32_t m = 0;
  if (!ReadIntAfter(line, 'M', m)) return false;
  switch (m) {
    case 15:
      m_routeDown = true;
      m_currentPolygon = nullptr;
      break;
    case 16:
    case 17:
      m_routeDown = false;
      m_currentPolygon = nullptr;
      break;
    case 30:
      m_currentPolygon = nullptr;
      XParseDrillCoordinates(line);
      return true;
    case 48: XReadDrillHeader(i); break;
    case 71: XSetDrillUnit(false, line); break;
    case 72: XSetDrillUnit(true, line); break;
    default: break;
  }
  return false;
}

// The unit also gives the usual digits of whole-number coordinates (2.4 in
// inch, 3.3 in millimetres) and ",LZ" or ",TZ" which zeros are kept.
void qePcbParserGBR::XSetDrillUnit(bool inch, std::string_view line) {
  XSetUnit(inch);
  // Tools listed before the file named its unit are in that unit too.
  if (!m_drillUnitGiven) {
    for (qeGbrAperture* tool : m_drillUnscaledTools) {
      tool->sizeX *= m_unitFactor;
      tool->sizeY *= m_unitFactor;
      tool->XUpdateBoundBox();
    }
  }
  m_drillUnscaledTools.clear();
  m_drillUnitGiven = true;
  if (!m_drillDigitsGiven) {
    m_drillIntDigits = inch ? 2 : 3;
    m_drillDecDigits = inch ? 4 : 3;
  }
  if (ContainsNoCase(line, ",LZ")) m_drillLeadingZeros = true;
  if (ContainsNoCase(line, ",TZ")) m_drillLeadingZeros = false;
}

void qePcbParserGBR::XReadDrillHeader(size_t& i) {
  m_drillHeaderSeen = true;
  while (i < m_input.size()) {
    const char c = m_input[i];
    if (c == '%') return;  // the dispatcher skips it
    if (c == ';') {
      XReadDrillComment(XNextLine(i).substr(1));
      continue;
    }
    if (XReadDrillHeaderLine(XNextLine(i))) return;
  }
}

bool qePcbParserGBR::XReadDrillHeaderLine(std::string_view line) {
  if (line.empty()) return false;
  if (ContainsNoCase(line, "METRIC")) {
    XSetDrillUnit(false, line);
    return false;
  }
  if (ContainsNoCase(line, "INCH")) {
    XSetDrillUnit(true, line);
    return false;
  }
  std::string upper(line);
  qeGbrUpper(upper);
  if (upper == "M30" || upper == "M95") return true;
  // M71 and M72 name the unit in the header as they do in the body.
  if (upper == "M71" || upper == "M72") {
    XSetDrillUnit(upper == "M72", line);
    return false;
  }
  if (line.front() == 'T') {
    XDefineDrillTool(line);
  } else if (line.find("ICI,ON") != std::string_view::npos) {
    m_absolute = false;
  } else if (line.find("ICI,OFF") != std::string_view::npos) {
    m_absolute = true;
  }
  return false;
}

void qePcbParserGBR::XDefineDrillTool(std::string_view line) {
  int32_t tool = 0;
  double diameter = 0;
  bool overflow = false;
  if (!ReadToolNumber(line, tool) || !ReadRealAfter(line, 'C', diameter, nullptr, &overflow))
    return;
  if (!m_budget.Take(1)) return;
  diameter *= m_unitFactor;
  if (overflow || XBeyondRange(diameter)) {
    ++m_badNumbers;
    diameter = 0;
  }
  auto* aperture = new qeGbrAperture();
  aperture->dcode = tool;
  aperture->kind = qeGbrAperture::KIND_CIRCLE;
  aperture->sizeX = aperture->sizeY = diameter;
  aperture->XUpdateBoundBox();
  pMgrLayer->AddAperture(static_cast<uint32_t>(m_layerId), aperture);
  if (!m_drillUnitGiven) m_drillUnscaledTools.push_back(aperture);
}

// "T1C0.028F200S100" in the body both defines and selects the tool (files
// without a header list their tools this way); a tool the header defined
// keeps the header's diameter.
void qePcbParserGBR::XReadDrillTool(std::string_view line) {
  int32_t tool = 0;
  if (!ReadToolNumber(line, tool)) return;
  m_aperture = tool;
  if (line.find('C') != std::string_view::npos && pBoard->FindAperture(tool, m_layerId) == nullptr)
    XDefineDrillTool(line);
}

void qePcbParserGBR::XReadDrillGCode(std::string_view line) {
  int32_t g = 0;
  if (!ReadIntAfter(line, 'G', g)) return;
  switch (g) {
    case 0:
      m_currentPolygon = nullptr;
      XParseDrillCoordinates(line);
      break;
    case 1:
      XParseDrillCoordinates(line);
      if (m_givenX || m_givenY) XAddDrillObject();
      break;
    case 2:
    case 3:
      XParseDrillCoordinates(line);
      m_arcDirection = g == 3 ? 1 : 0;
      if ((m_givenX || m_givenY) && (m_offsetI != 0 || m_offsetJ != 0 || m_givenA))
        XAddDrillObject();
      break;
    case 90:
      m_absolute = true;
      m_currentPolygon = nullptr;
      break;
    case 91:
      m_absolute = false;
      m_currentPolygon = nullptr;
      break;
    default:  // G05 drill mode, G93 zero set and the rest end a route
      m_currentPolygon = nullptr;
      break;
  }
}

void qePcbParserGBR::XParseDrillCoordinates(std::string_view line) {
  m_givenX = m_givenY = m_givenI = m_givenJ = m_givenA = false;
  m_offsetI = m_offsetJ = m_radiusA = 0;
  m_lastX = m_posX;
  m_lastY = m_posY;
  // A number with a decimal point is a length as written; without one it
  // counts units of the format's last decimal.
  auto read = [&](char letter, double& out) {
    double value = 0;
    bool point = false, overflow = false;
    if (!ReadRealAfter(line, letter, value, &point, &overflow)) return false;
    value *= (point ? 1.0 : XDrillWholeFactor(line, letter)) * m_unitFactor;
    if (overflow || XBeyondRange(value)) {
      ++m_badNumbers;
      return false;
    }
    out = value;
    return true;
  };
  double v = 0;
  if (read('X', v)) {
    m_posX = m_absolute ? v : m_posX + v;
    m_givenX = true;
  }
  if (read('Y', v)) {
    m_posY = m_absolute ? v : m_posY + v;
    m_givenY = true;
  }
  m_givenI = read('I', m_offsetI);
  m_givenJ = read('J', m_offsetJ);
  m_givenA = read('A', m_radiusA);
  if (XBeyondRange(m_posX) || XBeyondRange(m_posY)) {
    ++m_badNumbers;
    m_posX = m_lastX;
    m_posY = m_lastY;
  }
}

double qePcbParserGBR::XDrillWholeFactor(std::string_view line, char letter) const {
  // A FORMAT comment with decimals wins; without a unit nothing says how
  // to read the number, and it stays a count of the comment's units.
  if (m_drillFormatComment || (!m_drillUnitGiven && !m_drillDigitsGiven))
    return m_coordFactor;
  if (!m_drillLeadingZeros) return 1.0 / std::pow(10.0, m_drillDecDigits);
  // Leading zeros kept, trailing ones left out: the digits written are the
  // first of the full width, so "X0307" in 2.4 is 03.07.
  std::string_view digits;
  const size_t at = line.find(letter);
  size_t end = at + 1;
  if (end < line.size() && (line[end] == '-' || line[end] == '+')) ++end;
  const size_t first = end;
  while (end < line.size() && IsDigit(line[end])) ++end;
  const int32_t written = static_cast<int32_t>(end - first);
  return 1.0 / std::pow(10.0, written - m_drillIntDigits);
}

// "X0Y0G85X5Y0": a routed slot of the tool's width from the first point to
// the second, drawn as a round-ended stroke.
void qePcbParserGBR::XAddDrillSlot(std::string_view from, std::string_view to) {
  XParseDrillCoordinates(from);
  const double sx = m_posX, sy = m_posY;
  XParseDrillCoordinates(to);
  XAddLine(sx, sy, m_posX, m_posY);
}

void qePcbParserGBR::XAddDrillObject() {
  if (!m_routeDown) {
    XFlash();
    m_currentPolygon = nullptr;
    return;
  }
  if (m_currentPolygon == nullptr) XNewPolygon(false);
  if (m_currentPolygon == nullptr) return;
  m_currentPolygon->SetApertureNumber(m_aperture);
  m_currentPolygon->SetFill(pBoard, 0);
  if (m_offsetI != 0 || m_offsetJ != 0 || m_radiusA != 0) {
    XAddDrillArc();
    return;
  }
  XAddVertex(m_lastX, m_lastY, 0);
  XAddVertex(m_posX, m_posY, 0);
}

void qePcbParserGBR::XAddDrillArc() {
  double sx = m_lastX, sy = m_lastY;
  XLastVertex(sx, sy);
  double r = m_givenA ? std::fabs(m_radiusA) : std::hypot(m_offsetI, m_offsetJ);
  const double asked = r;
  double cx = 0, cy = 0;
  const bool ccw = m_arcDirection == 1;
  const bool defined = qeArcCenterFromChord(ccw, m_posX, m_posY, cx, cy, r, sx, sy) &&
                       r >= QE_TOLERANCE;
  if (r > asked) ++m_degenerate;
  XAddVertex(sx, sy, 0);
  if (defined)
    XAddVertex(cx, cy, ccw ? r : -r);
  else
    ++m_degenerate;
  XAddVertex(m_posX, m_posY, 0);
  m_lastX = m_posX;
  m_lastY = m_posY;
}

}  // namespace qeLibrary
