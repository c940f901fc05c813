// The arithmetic of aperture macro bodies. The grammar has no parentheses,
// so every level is a loop and nothing recurses on the input: a megabyte
// of expression costs a megabyte of steps and no stack.
#include <cmath>

#include "formats/manufacturing/qeGbrApertureParser.h"
#include "formats/manufacturing/qeGbrText.h"

namespace qeLibrary {

namespace {

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

double qeGbrApertureParser::Evaluate(std::string_view text) {
  m_expression.assign(text);
  qeGbrUpper(m_expression);
  for (char& c : m_expression)
    if (c == 'X') c = '*';
  if (m_expression.empty()) return 0;
  m_position = 0;
  XNextToken();
  const double value = XParseSum();
  // Text the rules did not take is not dropped without a word: a macro of
  // nested parentheses reads as the nothing before its first one. A "$"
  // left is a variable the instance does not give, read as 0 on purpose.
  if (m_token != 0 && m_token != '$') ++m_issues.cutExpressions;
  if (!std::isfinite(value)) {
    ++m_issues.badNumbers;
    return 0;
  }
  return value;
}

void qeGbrApertureParser::XNextToken() {
  while (m_position < m_expression.size() &&
         (m_expression[m_position] == ' ' || m_expression[m_position] == '\t'))
    ++m_position;
  if (m_position >= m_expression.size()) {
    m_token = 0;
    return;
  }
  m_token = m_expression[m_position++];
}

double qeGbrApertureParser::XParseSum() {
  double value = XParseProduct();
  while (m_token == '+' || m_token == '-') {
    const char op = m_token;
    XNextToken();
    const double right = XParseProduct();
    value = op == '+' ? value + right : value - right;
  }
  return value;
}

double qeGbrApertureParser::XParseProduct() {
  double value = XParsePower();
  while (m_token == '*' || m_token == '/') {
    const char op = m_token;
    XNextToken();
    const double right = XParsePower();
    if (op == '*')
      value *= right;
    else if (right != 0)
      value /= right;
  }
  return value;
}

double qeGbrApertureParser::XParsePower() {
  double value = XParseUnary();
  while (m_token == '^') {
    XNextToken();
    const double exponent = XParseUnary();
    const bool whole = std::isfinite(exponent) && std::trunc(exponent) == exponent;
    if (value > 0 || (whole && std::fabs(exponent) > 1)) {
      value = std::pow(value, exponent);
    } else {
      // "No SQRT from neg. values!": the power keeps its base.
      ++m_issues.refusedPowers;
    }
  }
  return value;
}

double qeGbrApertureParser::XParseUnary() {
  if (m_token == '-') {
    XNextToken();
    return -XParseNumber();
  }
  return XParseNumber();
}

double qeGbrApertureParser::XParseNumber() {
  if (m_token == 0 || !IsNumberChar(m_token)) return 0;
  // The number's text runs to the first token that is neither a digit nor
  // a point (blanks between belong to it); its value is its leading number,
  // so 1.2.3 is 1.2 and "2 3" is 2.
  const size_t start = m_position - 1;
  while (m_token != 0 && IsNumberChar(m_token)) XNextToken();
  const size_t end = m_token == 0 ? m_expression.size() : m_position - 1;
  bool overflow = false;
  const double value =
      qeGbrLeadingReal(std::string_view(m_expression).substr(start, end - start), &overflow);
  if (overflow) ++m_issues.badNumbers;
  return value;
}

}  // namespace qeLibrary
