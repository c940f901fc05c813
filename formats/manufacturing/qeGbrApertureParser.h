// qeGbrApertureParser: turns the AD and AM commands of an RS-274X file into
// the design's qeGbrAperture records.
//
// An AD command becomes a standard template (circle, rectangle, obround,
// regular polygon) or an instance of an aperture macro: the macro body is
// run line by line, with the instance's values in $1, $2, ..., assignments
// and a small arithmetic evaluator (+ - x / ^, no parentheses), and each
// primitive adds closed outlines to the aperture's shapes.
//
// Body lines, the unit scale and the variables live here, while the AD is
// parsed; the design keeps only the resulting record and shapes.
//
// Hostile input: the file decides how many primitives a macro has and how
// many apertures use it, so every vertex and every executed body line is
// charged to the reader's per-file budget (qeGbrBudget); once it runs out
// the parser stops adding and the reader stops the file. Numbers that do not
// fit a double, primitives without a defined shape (a zero-length vector
// line, a thermal whose gap closes the ring) and refused powers add nothing
// undefined: they are counted for the reader to report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qeLibrary {

class qeGbrAperture;
class qeGbrApertureShape;

// A macro definition as the file gave it: the name (blanks removed) and
// the body lines.
struct qeGbrMacroDef {
  std::string name;
  std::vector<std::string> lines;
};

// Work allowed for one file: outline vertices made (macro shapes and the
// copies flashes take) plus body lines executed.
class qeGbrBudget {
 public:
  explicit qeGbrBudget(int64_t limit) : m_limit(limit) {}
  // Charges the work; false (and exhausted from then on) when it does not
  // fit.
  bool Take(int64_t units) {
    if (m_exhausted || units > m_limit - m_used) {
      m_exhausted = true;
      return false;
    }
    m_used += units;
    return true;
  }
  bool IsExhausted() const { return m_exhausted; }
  int64_t GetUsed() const { return m_used; }
  int64_t GetLimit() const { return m_limit; }

 private:
  int64_t m_limit;
  int64_t m_used = 0;
  bool m_exhausted = false;
};

// What went wrong while parsing, for the reader's warnings.
struct qeGbrApertureIssues {
  int32_t refusedPowers = 0;   // b^e with b <= 0 and a fractional or small e
  int32_t badNumbers = 0;      // not finite, or too large for a length
  int32_t degenerate = 0;      // primitives without a defined shape
  // Expressions with text after what the arithmetic could read (such as a
  // parenthesis, which it has not), each taken as the part before it.
  int32_t cutExpressions = 0;
};

class qeGbrApertureParser {
 public:
  // `scale` multiplies every length (the file's unit in the board's unit).
  // The budget may be null (no limit).
  qeGbrApertureParser(qeGbrAperture& target, double scale, qeGbrBudget* budget);

  // One AD command: its data blocks without "*" and line breaks (a circle
  // D10 of 0.5 arrives as the single line "ADD10C,0.5"). Template names
  // other than C, R, O and P look the macro up in `macros` (first match);
  // without a list nothing is defined.
  void ParseDefinition(const std::vector<qeGbrMacroDef>* macros,
                       const std::vector<std::string>& lines);
  // One AM command: "AM<name>" followed by the body lines.
  static qeGbrMacroDef ParseMacro(const std::vector<std::string>& lines);

  // The value of a macro expression: letters upper-cased, x multiplies;
  // sums, products, powers (left to right, 2^3^2 = 64) and a unary minus
  // that binds tighter than ^ (-2^2 = 4). A division by 0 keeps the left
  // operand; a refused power keeps its base. Whatever no rule accepts ends
  // the expression, which then counts as cut unless what is left is an
  // undefined variable (read as 0). Never gives an infinite or NaN value
  // (those count as a bad number and give 0).
  double Evaluate(std::string_view text);
  // Runs one body line: an assignment ($3=$1x0.75) or a primitive.
  void ExecuteLine(std::string_view line);
  // The instance values, $1 first.
  const std::vector<double>& GetVariables() const { return m_variables; }
  void SetVariables(std::vector<double> values) { m_variables = std::move(values); }
  const qeGbrApertureIssues& GetIssues() const { return m_issues; }

  // Appends a regular polygon of n vertices (1 to 360; others add nothing)
  // of the diameter, turned about its own centre, then moved to (cx, cy).
  void AddRegularPolygon(int32_t n, double diameter, double rotation, double cx, double cy);

 private:
  void XBuildVariables(const std::vector<std::string>& modifiers);
  void XSetStandard(const std::string& dcodeText, const std::string& templ,
                    const std::string& modifierText);
  void XSetMacro(const std::vector<qeGbrMacroDef>* macros, const std::string& dcodeText,
                 const std::string& macroName, const std::string& modifierText);
  void XAssign(std::string_view line);
  std::string XSubstitute(std::string_view token) const;

  // Token k of the current body line (0 when absent), as a length (scaled)
  // or as it is; counts are integers.
  double XValue(size_t k);
  double XLength(size_t k) { return XValue(k) * m_scale; }
  int32_t XCount(size_t k) const;
  size_t XTokenCount() const { return m_tokens.size(); }

  qeGbrApertureShape* XNewShape();
  // Charges one vertex; false when the budget is spent.
  bool XAddVertex(qeGbrApertureShape* shape, double x, double y);
  // (x, y) turned counterclockwise about the origin by whole degrees.
  bool XAddTurned(qeGbrApertureShape* shape, double x, double y, int32_t degrees);
  // Closes the outline with its first vertex again.
  void XCloseShape(qeGbrApertureShape* shape);

  // A standard aperture with a hole becomes one outline: the outer edge,
  // then the hole the other way round, so that filling it leaves a ring.
  void XCutStandardHole(const std::string& templ);
  // The shapes from `first` on (an exposure-off primitive) are cut out of
  // the earlier shape that holds them whole, the same way; one that no
  // earlier shape holds is marked as clearing.
  void XClearShapes(int32_t first);

  void XAddCircle();
  void XAddVectorLine();
  void XAddCenterLine();
  void XAddLowerLeftLine();
  void XAddOutline();
  void XAddPolygon();
  void XAddThermal();
  // Concentric rings (each an outline with its hole) and a cross hair, all
  // turned about the origin.
  void XAddMoire();
  // A closed counterclockwise circle of whole-degree points about (cx, cy),
  // turned about the origin; with `hole` > 0 the hole follows the other way
  // round, so that filling the outline leaves a ring.
  void XAddRing(double cx, double cy, double radius, double hole, int32_t turn);
  void XAddThermalQuadrant(const double corners[4][2], double cx, double cy, double outer,
                           double inner, double rotation, int32_t turn);
  void XAddArcSamples(qeGbrApertureShape* shape, bool ccw, const double start[2],
                      const double end[2], double cx, double cy, double radius, double rotation);

  // Evaluator.
  void XNextToken();
  double XParseSum();
  double XParseProduct();
  double XParsePower();
  double XParseUnary();
  double XParseNumber();

  qeGbrAperture& m_target;
  double m_scale;
  qeGbrBudget* m_budget;
  qeGbrApertureIssues m_issues;
  std::vector<double> m_variables;
  std::vector<std::string> m_tokens;
  std::string m_expression;
  size_t m_position = 0;
  char m_token = 0;  // 0 at the end
};

// Whole degrees of an angle, the fraction cut toward zero, folded into
// -359..359; 0 for a value that is not finite.
int32_t qeGbrWholeDegrees(double angle);

// The centre of the arc of at most half a turn from start s to end e with
// the radius r, left of the chord when counterclockwise. False, with the
// centre at the chord's midpoint, when start and end coincide; a radius
// shorter than half the chord gives the half circle over the chord (its
// radius in `r`).
bool qeArcCenterFromChord(bool counterclockwise, double ex, double ey, double& cx, double& cy,
                          double& r, double sx, double sy);

}  // namespace qeLibrary
