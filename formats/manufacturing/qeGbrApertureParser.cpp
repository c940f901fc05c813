// Aperture definitions (AD), macro definitions (AM), instance variables and
// body lines. The primitive outlines are in qeGbrApertureShapes.cpp, the
// evaluator in qeGbrMacroEval.cpp.
#include "formats/manufacturing/qeGbrApertureParser.h"

#include <cmath>

#include "formats/manufacturing/qeGbrText.h"
#include "model/qeGbrAperture.h"

namespace qeLibrary {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t') out.push_back(c);
  return out;
}

}  // namespace

qeGbrApertureParser::qeGbrApertureParser(qeGbrAperture& target, double scale,
                                         qeGbrBudget* budget)
    : m_target(target), m_scale(std::isfinite(scale) ? scale : 1.0), m_budget(budget) {}

void qeGbrApertureParser::ParseDefinition(const std::vector<qeGbrMacroDef>* macros,
                                          const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string first = lines.front();
  // Without the leading "ADD" the line is split all the same, but its first
  // token carries no D code and nothing is defined.
  const bool isDefinition = first.compare(0, 3, "ADD") == 0;
  if (isDefinition) first.erase(0, 3);
  first = WithoutBlanks(first);
  std::vector<std::string> modifiers;
  qeGbrSplit(first, ',', modifiers);
  XBuildVariables(modifiers);
  if (!isDefinition || modifiers.empty() || modifiers[0].empty() || !IsDigit(modifiers[0][0]))
    return;
  const std::string& head = modifiers[0];
  size_t digits = 0;
  while (digits < head.size() && IsDigit(head[digits])) ++digits;
  const std::string dcodeText = head.substr(0, digits);
  const std::string templ = head.substr(digits);
  const std::string second = modifiers.size() > 1 ? modifiers[1] : std::string();
  if (templ == "C" || templ == "R" || templ == "O" || templ == "P")
    XSetStandard(dcodeText, templ, second);
  else
    XSetMacro(macros, dcodeText, templ, second);
}

qeGbrMacroDef qeGbrApertureParser::ParseMacro(const std::vector<std::string>& lines) {
  qeGbrMacroDef macro;
  if (lines.empty()) return macro;
  std::string_view head = lines.front();
  if (head.substr(0, 2) == "AM") head.remove_prefix(2);
  // Instances name the macro without blanks; comparing blank-free names
  // lets "AM DONUT" match "ADD10DONUT".
  macro.name = WithoutBlanks(head);
  macro.lines.assign(lines.begin() + 1, lines.end());
  return macro;
}

void qeGbrApertureParser::XBuildVariables(const std::vector<std::string>& modifiers) {
  m_variables.clear();
  for (size_t i = 1; i < modifiers.size(); ++i) {
    std::string piece = modifiers[i];
    qeGbrUpper(piece);
    std::vector<std::string> values;
    qeGbrSplit(piece, 'X', values);
    for (const std::string& value : values) {
      bool overflow = false;
      m_variables.push_back(qeGbrLeadingReal(value, &overflow));
      if (overflow) ++m_issues.badNumbers;
    }
  }
}

void qeGbrApertureParser::XSetStandard(const std::string& dcodeText, const std::string& templ,
                                       const std::string& modifierText) {
  m_target.name = qeString(("D" + dcodeText).c_str());
  m_target.dcode = qeGbrLeadingInt(dcodeText);
  std::string upper = modifierText;
  qeGbrUpper(upper);
  std::vector<std::string> parts;
  qeGbrSplit(upper, 'X', parts);
  auto m = [&](size_t k) {
    if (k >= parts.size()) return 0.0;
    bool overflow = false;
    const double v = qeGbrLeadingReal(parts[k], &overflow);
    if (overflow) ++m_issues.badNumbers;
    return v;
  };
  const double s = m_scale;
  const size_t count = parts.size();
  // The hole modifiers follow the outer sizes: one value a round hole, two
  // a rectangular one.
  auto setHole = [&](size_t first) {
    if (count < first + 1) return;
    m_target.holeKind = 1;
    m_target.holeX = s * m(first);
    m_target.holeY = m_target.holeX;
    if (count >= first + 2) {
      m_target.holeKind = 2;
      m_target.holeY = s * m(first + 1);
    }
  };
  if (templ == "C") {
    m_target.kind = qeGbrAperture::KIND_CIRCLE;
    m_target.sizeX = m_target.sizeY = s * m(0);
    setHole(1);
  } else if (templ == "R" || templ == "O") {
    m_target.kind = templ == "R" ? qeGbrAperture::KIND_RECTANGLE : qeGbrAperture::KIND_OBROUND;
    m_target.sizeX = s * m(0);
    m_target.sizeY = s * m(1);
    setHole(2);
  } else {
    m_target.kind = qeGbrAperture::KIND_POLYGON;
    const double diameter = s * m(0);
    const int32_t vertices = count > 1 ? qeGbrLeadingInt(parts[1]) : 0;
    const double rotation = m(2);
    setHole(3);
    AddRegularPolygon(vertices, diameter, rotation, 0, 0);
  }
  // Sizes that no double product can hold would make every box infinite.
  for (double* v : {&m_target.sizeX, &m_target.sizeY, &m_target.holeX, &m_target.holeY}) {
    if (!std::isfinite(*v)) {
      *v = 0;
      ++m_issues.badNumbers;
    }
  }
  if (m_target.holeKind != 0 && m_target.holeX > 0 && m_target.holeY > 0) XCutStandardHole(templ);
}

void qeGbrApertureParser::XSetMacro(const std::vector<qeGbrMacroDef>* macros,
                                    const std::string& dcodeText, const std::string& macroName,
                                    const std::string& modifierText) {
  if (macros == nullptr) return;
  m_target.kind = qeGbrAperture::KIND_POLYGON;
  m_target.name = qeString(("D" + dcodeText).c_str());
  m_target.dcode = qeGbrLeadingInt(dcodeText);
  (void)modifierText;  // the values already became the variables
  for (const qeGbrMacroDef& macro : *macros) {
    if (macro.name != macroName) continue;
    for (const std::string& line : macro.lines) {
      // Each line costs one unit plus its length, so that a long body used
      // by many apertures cannot run without end even when it adds no
      // vertex.
      if (m_budget != nullptr &&
          !m_budget->Take(1 + static_cast<int64_t>(line.size() / 64)))
        return;
      ExecuteLine(line);
      if (m_budget != nullptr && m_budget->IsExhausted()) return;
    }
    return;
  }
}

void qeGbrApertureParser::ExecuteLine(std::string_view line) {
  if (line.find('=') != std::string_view::npos) {
    XAssign(line);
    return;
  }
  std::string upper(line);
  qeGbrUpper(upper);
  m_tokens.clear();
  qeGbrSplit(upper, ',', m_tokens);
  for (std::string& token : m_tokens) token = XSubstitute(token);
  const int32_t code = m_tokens.empty() ? 0 : qeGbrLeadingInt(m_tokens[0]);
  const int32_t before = m_target.shapes.GetCount();
  switch (code) {
    case 1: XAddCircle(); break;
    case 2:
    case 20: XAddVectorLine(); break;
    case 4: XAddOutline(); break;
    case 5: XAddPolygon(); break;
    case 6: XAddMoire(); break;
    case 7: XAddThermal(); break;
    case 21: XAddCenterLine(); break;
    case 22: XAddLowerLeftLine(); break;
    default: break;  // comments (0) and unknown codes add nothing
  }
  // The second token of these primitives is the exposure: 0 clears.
  const bool exposed = code == 1 || code == 2 || code == 20 || code == 4 || code == 5 ||
                       code == 21 || code == 22;
  if (exposed && XTokenCount() > 1 && XValue(1) == 0) XClearShapes(before);
}

void qeGbrApertureParser::XAssign(std::string_view line) {
  std::vector<std::string> pieces;
  qeGbrSplit(line, '=', pieces);
  if (pieces.size() != 2) return;
  const double value = Evaluate(XSubstitute(pieces[1]));
  // Only "$<n>" names exist; an assignment never makes a new variable.
  const std::string& name = pieces[0];
  if (name.size() < 2 || name[0] != '$' || name[1] == '0') return;
  for (size_t i = 1; i < name.size(); ++i)
    if (!IsDigit(name[i])) return;
  if (name.size() > 11) return;
  const int64_t index = std::stoll(name.substr(1));
  if (index >= 1 && index <= static_cast<int64_t>(m_variables.size()))
    m_variables[static_cast<size_t>(index - 1)] = value;
}

// Every "$<n>" with n a defined variable becomes its value with six
// decimals. At a "$" followed by digits the longest run naming a defined
// variable is taken, which is what replacing $12 before $1 gives.
std::string qeGbrApertureParser::XSubstitute(std::string_view token) const {
  if (token.find('$') == std::string_view::npos) return std::string(token);
  std::string out;
  out.reserve(token.size());
  const uint64_t count = m_variables.size();
  size_t i = 0;
  while (i < token.size()) {
    if (token[i] != '$' || i + 1 >= token.size() || token[i + 1] == '0' || !IsDigit(token[i + 1])) {
      out.push_back(token[i++]);
      continue;
    }
    size_t best = 0;
    uint64_t number = 0;
    for (size_t j = i + 1; j < token.size() && IsDigit(token[j]) && j - i <= 10; ++j) {
      number = number * 10 + static_cast<uint64_t>(token[j] - '0');
      if (number <= count) best = j - i;
    }
    if (best == 0) {
      out.push_back(token[i++]);
      continue;
    }
    const uint64_t index = std::stoull(std::string(token.substr(i + 1, best)));
    out += qeGbrFormatFixed6(m_variables[static_cast<size_t>(index - 1)]);
    i += 1 + best;
  }
  return out;
}

double qeGbrApertureParser::XValue(size_t k) {
  if (k >= m_tokens.size()) return 0;
  return Evaluate(m_tokens[k]);
}

int32_t qeGbrApertureParser::XCount(size_t k) const {
  return k < m_tokens.size() ? qeGbrLeadingInt(m_tokens[k]) : 0;
}

}  // namespace qeLibrary
