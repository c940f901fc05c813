// The technical glyph sets against the numbers their letterings are
// published with: every code's segments, count and box, the glyphs listed
// in full, the drawings shared between sets, and the repeated strokes the
// dots and bars are traced with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fonts/glyphs/GlyphSets.h"
#include "glyph_table_check.h"

namespace qeLibrary {
namespace {

using glyphtest::ByChar;
using glyphtest::Chain;
using glyphtest::Entry;
using glyphtest::Measure;
using glyphtest::Measured;
using glyphtest::Name;
using glyphtest::Points;
using glyphtest::SameSegments;
using glyphtest::Segments;

// ------------------------------------------------------- storage rules
// Each rule turns a grid index into the four-decimal constant the table
// holds, in whole ten-thousandths, with the font's own way of rounding.
enum class Tie { Up, Down };

// num/den to the nearest whole number, an exact half going the given way.
int64_t RoundRatio(int64_t num, int64_t den, Tie tie) {
  // Moves the sign to the numerator, because the remainder test below needs a positive divisor.
  // The value of the ratio does not change.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  // Integer division truncates towards zero, so a negative numerator leaves a negative remainder.
  // The correction below turns the pair into a floor and a remainder from 0 to den - 1. For
  // -220000 / 67 the pair -3283 and -39 becomes -3284 and 28.
  int64_t q = num / den;
  int64_t r = num % den;
  if (r < 0) {
    r += den;
    --q;
  }
  // Since q is the floor, Up means towards plus infinity for negative values too. With Up, -268650
  // / 100 has floor -2687 and remainder 50, an exact half, and gives -2686. With Down, 204850 /
  // 100 stays at 2048.
  if (2 * r > den || (2 * r == den && tie == Tie::Up)) ++q;
  return q;
}

// A whole number divided by 10000.0 is rounded once, to the double nearest the decimal. That is
// the same double a four-decimal literal gives, which is why the tests can compare with EXPECT_EQ
// and need no tolerance.
double Dec(int64_t tenThousandths) { return static_cast<double>(tenThousandths) / 10000.0; }

using Rule = std::function<double(int)>;

// Turns a grid index into the stored double, with separate functions for x and y. Most letterings
// shift x by a left margin but not y, and some round the two axes differently.
struct StorageRule {
  Rule x, y;
};

// Computes 0.175 + n / 67 over the common denominator 67, so that the sum is rounded once and not
// in two stages. For n = 8 this is 197250 / 67 = 2944.03, stored as 0.2944.
int64_t Shifted67(int n) { return RoundRatio(1750 * 67 + 10000 * n, 67, Tie::Up); }
// The same 1/67 grid without the margin, used for y. Index 67 is exactly 1.0, and descenders have
// negative indices.
int64_t Plain67(int n) { return RoundRatio(10000 * n, 67, Tie::Up); }
// Takes one ten-thousandth off the magnitude. A value of 0 would become 1, so it may be applied
// only at indices whose value is not zero, as in the lists below.
int64_t NearerZero(int64_t v) { return v > 0 ? v - 1 : v + 1; }
bool In(int n, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), n) != list.end(); }

const StorageRule kFixedRule{[](int i) { return Dec(RoundRatio(10000 * i, 64, Tie::Up)); },
                             [](int j) { return j / 64.0; }};
// A 1/91 grid with the margin 0.175 on x only. Index 58 gives 739250 / 91 = 8123.6, stored as
// 0.8124.
const StorageRule kIso91Rule{[](int i) { return Dec(RoundRatio(1750 * 91 + 10000 * i, 91, Tie::Up)); },
                             [](int j) { return Dec(RoundRatio(10000 * j, 91, Tie::Up)); }};
const StorageRule kMilRule{[](int i) { return Dec(RoundRatio(175000 + 14925 * i, 100, Tie::Down)); },
                           [](int j) { return Dec(RoundRatio(14925 * j, 100, Tie::Up)); }};
// The step is 0.015151 with no margin, so x and y follow the same formula. Index 50 is an exact
// half, 7575.5, and is stored as 0.7576.
const StorageRule kPlotRule{[](int k) { return Dec(RoundRatio(15151 * k, 100, Tie::Up)); },
                            [](int k) { return Dec(RoundRatio(15151 * k, 100, Tie::Up)); }};
// The rows of this font are already in thousandths, so there is nothing to round. The division
// gives the same double as the written decimal.
const StorageRule kIgesRule{[](int k) { return k / 1000.0; }, [](int k) { return k / 1000.0; }};
const StorageRule kStdRule{[](int i) {
                             const int64_t v = RoundRatio(175000 + 15151 * i, 100, Tie::Up);
                             // Three columns are stored one ten-thousandth below the rounded
                             // value. x(1) is 1901.51, which rounds to 1902 and is stored as
                             // 0.1901.
                             return Dec(In(i, {1, 3, 5}) ? v - 1 : v);
                           },
                           [](int j) { return Dec(RoundRatio(15151 * j, 100, Tie::Up)); }};
const StorageRule kIsoRule{[](int i) {
                             const int64_t v = Shifted67(i);
                             // These columns are stored one unit nearer to zero than plain
                             // rounding gives. x(34) is 457250 / 67 = 6824.6, which rounds to 6825
                             // and is stored as 0.6824.
                             return Dec(In(i, {2, 6, 10, 14, 18, 22, 26, 30, 34}) ? NearerZero(v) : v);
                           },
                           [](int j) {
                             const int64_t v = Plain67(j);
                             // For these rows nearer to zero means upwards, since they are below
                             // the baseline. y(-22) rounds to -3284 and is stored as -0.3283.
                             return Dec(In(j, {-2, -6, -18, -22}) ? NearerZero(v) : v);
                           }};
// Shares the 1/67 grid with kIsoRule but not its exceptions, so the two must stay separate. Column
// 42 is lowered here, from 8019 to 0.8018, and not there. The rows adjusted here are -18 and -14,
// so y(-14) goes from -2090 to -0.2089.
const StorageRule kLeroyRule{[](int i) {
                               const int64_t v = Shifted67(i);
                               return Dec(In(i, {2, 6, 10, 14, 18, 22, 26, 30, 34, 42}) ? NearerZero(v) : v);
                             },
                             [](int j) {
                               const int64_t v = Plain67(j);
                               return Dec(In(j, {-18, -14}) ? NearerZero(v) : v);
                             }};
// The margin is part of the grid: x is i + 11.55 steps of 0.015151. Index 0 gives 1155 * 15151 /
// 10000 = 1749.94, stored as 0.175, and index 40 gives 7810.34, stored as 0.781.
const StorageRule kMicrofilmRule{[](int i) { return Dec(RoundRatio((100 * i + 1155) * 15151, 10000, Tie::Up)); },
                                 [](int j) { return Dec(RoundRatio(15151 * j, 100, Tie::Up)); }};

// Gives the segments a table should hold for strokes written in grid units. The points are doubles
// because Points is shared with other checks. The indices are whole numbers, so the casts lose
// nothing.
std::vector<GlyphSegment> Stored(const std::vector<Points>& strokes, const StorageRule& rule) {
  return Chain(
      strokes, [&](double x) { return rule.x(static_cast<int>(x)); },
      [&](double y) { return rule.y(static_cast<int>(y)); });
}

// Polylines as written: points "x,y" separated by blanks, polylines by "/".
std::vector<Points> Row(const std::string& text) {
  // Begins with one open polyline, so a row without "/" still yields one. "0,66 42,66 / 21,66
  // 21,0" gives two polylines of two points each.
  std::vector<Points> out(1);
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    // The slash is recognised only as a token of its own and needs a blank on both sides. Each
    // slash opens a new polyline, so one at the end of a row would leave an empty polyline behind.
    if (token == "/") {
      out.emplace_back();
      continue;
    }
    // A point is written without a blank around its comma, since the stream splits at blanks. The
    // numbers may be negative.
    const size_t comma = token.find(',');
    out.back().emplace_back(std::stod(token.substr(0, comma)), std::stod(token.substr(comma + 1)));
  }
  return out;
}

// The grid rows the generator extracted, one line per code.
std::map<int, std::vector<Points>> ReadRows(const std::string& font) {
  // The rows live beside the generator, three levels above this folder's data.
  std::string root = NORVANE_TEST_DATA;
  // Each pass drops the last component of the path, so the data path must use forward slashes and
  // lie three folders below the root.
  for (int up = 0; up < 3; ++up) root = root.substr(0, root.find_last_of('/'));
  // A file that cannot be opened leaves the stream failed and the map empty. The caller then fails
  // at its check of the row count and not here.
  std::ifstream in(root + "/tools/glyphs/technical/rows/" + font + ".txt");
  std::map<int, std::vector<Points>> rows;
  std::string line;
  while (std::getline(in, line)) {
    // Takes off the carriage return that a file with Windows line ends leaves behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The code stands before the first blank and the drawing after it. Lines without a blank, such
    // as empty ones, are skipped.
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    rows[std::stoi(line.substr(0, blank))] = Row(line.substr(blank + 1));
  }
  return rows;
}

// ------------------------------------------------------ published tables
struct Published {
  // The points are counted stroke by stroke, so they equal segments plus strokes: a stroke of n
  // segments has n + 1 points. The box holds whole grid indices, which a StorageRule must convert
  // before they are compared with stored values.
  int segments, points;
  int box[4];  // xmin, xmax, ymin, ymax in grid units
};

std::map<int, Published> ParseTable(const char* text) {
  std::map<int, Published> out;
  std::string all(text);
  // The string literals of a table join into one text with commas between the entries. Turning the
  // commas into line ends lets getline split them.
  std::replace(all.begin(), all.end(), ',', '\n');
  std::istringstream in(all);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    int code;
    Published p;
    // An entry is kept only when all seven numbers can be read. A damaged one is dropped silently,
    // so the callers check the number of entries before they use the map.
    if (f >> code >> p.segments >> p.points >> p.box[0] >> p.box[1] >> p.box[2] >> p.box[3]) out[code] = p;
  }
  return out;
}

// code segments points xmin xmax ymin ymax, in grid units
constexpr const char* kStdTable =
    "33 5 7 19 22 0 66, 34 2 4 16 25 44 66, 35 4 8 0 42 -34 66, 36 21 24 0 42 0 66, 37 26 29 0 42 0 66,"
    "38 33 34 0 42 0 66, 39 6 7 19 22 46 65, 40 9 10 0 42 -34 66, 41 9 10 0 42 -34 66,"
    "42 3 6 0 42 9 47, 43 2 4 0 42 0 56, 44 7 8 19 22 -12 6, 45 1 2 0 42 28 28, 46 4 5 19 22 0 6,"
    "47 1 2 0 42 -10 66, 48 16 17 0 42 0 65, 49 3 4 16 25 0 65, 50 13 14 0 42 0 66, 51 14 15 0 42 0 65,"
    "52 3 5 0 42 0 65, 53 16 17 0 42 0 65, 54 22 23 0 42 0 65, 55 2 3 0 42 0 65, 56 28 29 0 42 0 65,"
    "57 22 23 0 42 0 65, 58 8 10 19 22 0 44, 59 11 13 19 22 -12 44, 60 2 3 0 42 0 56,"
    "61 2 4 0 42 19 37, 62 2 3 0 42 0 56, 63 17 19 0 42 0 66, 64 25 27 0 42 9 50, 65 3 5 0 42 0 66,"
    "66 18 19 0 42 0 66, 67 17 18 0 42 0 66, 68 12 13 0 42 0 66, 69 4 6 0 42 0 66, 70 3 5 0 42 0 66,"
    "71 19 20 0 42 0 66, 72 3 6 0 42 0 66, 73 1 2 21 21 0 66, 74 9 10 0 42 0 66, 75 3 6 0 42 0 66,"
    "76 2 3 0 42 0 66, 77 4 5 0 42 0 66, 78 3 4 0 42 0 66, 79 20 21 0 42 0 66, 80 10 11 0 42 0 66,"
    "81 21 23 0 42 -6 66, 82 11 13 0 42 0 66, 83 19 20 0 42 0 66, 84 2 4 0 42 0 66, 85 9 10 0 42 0 66,"
    "86 2 3 0 42 0 66, 87 4 5 0 42 0 66, 88 2 4 0 42 0 66, 89 3 5 0 42 0 66, 90 3 4 0 42 0 66,"
    "91 3 4 0 42 -34 66, 92 1 2 0 42 -10 66, 93 3 4 0 42 -34 66, 94 2 3 0 42 22 66,"
    "95 1 2 0 42 -22 -22, 96 6 7 19 22 47 66, 97 14 16 0 42 0 43, 98 14 16 0 42 0 65,"
    "99 13 14 0 42 0 43, 100 14 16 0 42 0 65, 101 16 17 0 42 0 43, 102 5 7 0 42 0 65,"
    "103 19 21 0 42 -22 43, 104 7 9 0 42 0 65, 105 5 7 19 22 0 66, 106 8 10 0 42 -25 66,"
    "107 3 6 0 42 0 65, 108 1 2 21 21 0 65, 109 13 16 0 42 0 43, 110 7 9 0 42 0 43,"
    "111 16 17 0 42 0 43, 112 14 16 0 42 -22 43, 113 14 16 0 42 -22 43, 114 5 7 0 42 0 43,"
    "115 16 17 0 42 0 43, 116 5 7 0 42 0 65, 117 7 9 0 42 0 43, 118 2 3 0 42 0 43, 119 4 5 0 42 0 43,"
    "120 2 4 0 42 0 43, 121 6 8 0 42 -22 43, 122 3 4 0 42 0 43, 123 18 19 0 42 -34 66,"
    "124 1 2 21 21 -9 66, 125 18 19 0 42 -34 66, 126 16 17 0 42 36 47,"
    ;
// code segments points xmin xmax ymin ymax, in grid units
constexpr const char* kIsoTable =
    "33 9 11 0 4 0 66, 34 2 4 0 17 52 66, 35 4 8 0 43 -33 67, 36 21 24 0 43 1 67, 37 35 38 0 43 0 66,"
    "38 27 28 1 30 0 64, 39 1 2 0 4 52 66, 40 8 9 0 8 0 65, 41 8 9 0 8 0 65, 43 2 4 0 21 6 39,"
    "44 11 12 0 4 -6 6, 45 1 2 0 23 23 23, 46 8 9 0 4 0 6, 47 1 2 0 28 0 66, 48 20 21 0 21 0 66,"
    "49 2 3 0 13 0 66, 50 12 13 0 21 0 66, 51 21 23 0 21 0 66, 52 3 5 0 26 0 66, 53 13 14 0 21 0 66,"
    "54 22 23 0 21 0 65, 55 3 4 0 21 0 66, 56 38 40 0 21 0 66, 57 21 22 0 21 1 66, 58 16 18 0 4 0 33,"
    "59 19 21 0 4 -6 33, 60 2 3 0 43 1 57, 61 2 4 0 21 13 33, 62 2 3 0 43 1 57, 63 23 25 6 24 0 66,"
    "64 25 27 0 43 10 51, 65 3 5 0 30 0 66, 66 23 25 0 26 0 66, 67 11 12 0 21 0 66, 68 12 13 0 26 0 66,"
    "69 4 6 0 21 0 66, 70 3 5 0 21 0 66, 71 13 14 0 26 0 66, 72 3 6 0 26 0 66, 73 1 2 8 8 0 66,"
    "74 6 7 0 17 0 66, 75 3 6 0 26 0 66, 76 2 3 0 21 0 66, 77 4 5 0 30 0 66, 78 3 4 0 26 0 66,"
    "79 22 23 0 26 0 66, 80 12 13 0 25 0 66, 81 23 25 0 30 0 66, 82 13 15 0 26 0 66,"
    "83 25 26 0 26 0 66, 84 2 4 0 26 0 66, 85 12 13 0 26 0 66, 86 2 3 0 30 0 66, 87 4 5 0 39 0 66,"
    "88 2 4 0 30 0 66, 89 3 5 0 30 0 66, 90 3 4 0 26 0 66, 91 3 4 0 14 -3 67, 92 1 2 0 28 0 66,"
    "93 3 4 14 28 -3 67, 94 2 3 0 43 23 67, 95 1 2 0 43 -21 -21, 96 12 13 0 18 36 66,"
    "97 16 17 0 21 0 46, 98 12 13 0 21 0 66, 99 11 12 0 17 0 46, 100 12 13 0 21 0 66,"
    "101 17 18 0 21 0 43, 102 7 9 0 17 0 66, 103 17 18 0 21 -23 46, 104 7 9 0 21 0 66,"
    "105 9 11 4 8 0 66, 106 14 16 0 15 -21 66, 107 3 6 0 21 0 66, 108 5 6 4 10 0 66,"
    "109 8 10 0 30 0 46, 110 7 8 0 21 0 46, 111 20 21 0 21 0 45, 112 12 13 0 21 -23 46,"
    "113 12 13 0 21 -23 46, 114 6 7 0 15 0 46, 115 24 25 0 21 0 44, 116 2 4 0 13 0 66,"
    "117 7 8 0 21 0 46, 118 2 3 0 21 0 46, 119 4 5 0 30 0 46, 120 2 4 0 21 0 46, 121 3 5 0 21 -23 46,"
    "122 3 4 0 21 0 46, 123 8 9 0 14 -3 67, 124 3 6 0 28 9 60, 125 8 9 14 28 -3 67,"
    "126 21 23 2 39 -8 66,"
    ;
// code segments points xmin xmax ymin ymax, in grid units
constexpr const char* kIsoPTable =
    "33 1 2 29 29 37 73, 34 2 4 20 39 49 73, 35 4 8 10 48 0 73, 36 12 14 10 48 0 73, 37 3 6 10 48 0 73,"
    "38 10 11 10 48 0 73, 39 1 2 29 29 49 73, 40 5 6 20 39 0 73, 41 5 6 20 39 0 73, 42 4 8 10 48 18 55,"
    "43 2 4 10 48 13 60, 44 2 3 25 32 -10 13, 45 1 2 16 42 37 37, 46 4 5 29 30 0 1, 47 1 2 10 48 0 73,"
    "48 10 11 10 48 0 73, 49 3 5 14 44 0 73, 50 9 10 10 48 0 73, 51 10 11 10 48 0 73,"
    "52 3 4 10 48 0 73, 53 10 11 10 48 0 73, 54 10 11 10 48 0 73, 55 4 5 10 48 0 73,"
    "56 12 13 10 48 0 73, 57 10 11 10 48 0 73, 58 8 10 29 30 0 49, 59 3 5 25 32 -10 49,"
    "60 2 3 10 48 0 49, 61 2 4 10 48 13 37, 62 2 3 10 48 0 49, 63 6 8 10 48 0 73, 64 12 13 10 48 0 73,"
    "65 3 5 10 48 0 73, 66 10 11 10 48 0 73, 67 9 10 10 48 0 73, 68 8 9 10 48 0 73, 69 4 6 10 48 0 73,"
    "70 3 5 10 48 0 73, 71 10 11 10 48 0 73, 72 3 6 10 48 0 73, 73 3 6 14 44 0 73, 74 5 6 10 48 0 73,"
    "75 3 5 10 48 0 73, 76 2 3 10 48 0 73, 77 4 5 10 48 0 73, 78 3 4 10 48 0 73, 79 10 11 10 48 0 73,"
    "80 6 7 10 48 0 73, 81 11 13 10 48 0 73, 82 7 8 10 48 0 73, 83 13 14 10 48 0 73, 84 2 4 10 48 0 73,"
    "85 5 6 10 48 0 73, 86 2 3 10 48 0 73, 87 4 5 10 48 0 73, 88 2 4 10 48 0 73, 89 3 5 10 48 0 73,"
    "90 3 4 10 48 0 73, 91 3 4 23 35 0 73, 92 1 2 10 48 0 73, 93 3 4 23 35 0 73, 94 2 3 16 42 49 73,"
    "95 1 2 10 48 0 0, 96 1 2 18 40 49 73, 97 11 13 10 48 0 49, 98 6 7 10 48 0 73, 99 7 8 10 48 0 49,"
    "100 6 7 10 48 0 73, 101 9 10 10 48 0 49, 102 5 7 13 44 0 73, 103 10 11 10 48 -18 49,"
    "104 5 7 10 48 0 73, 105 1 2 29 29 0 49, 106 5 6 10 48 -18 49, 107 3 5 10 48 0 73,"
    "108 3 5 23 36 0 73, 109 8 10 10 48 0 49, 110 5 7 10 48 0 49, 111 8 9 10 48 0 49,"
    "112 8 9 10 48 -18 49, 113 8 9 10 48 -18 49, 114 4 6 10 48 0 49, 115 8 9 10 48 0 49,"
    "116 4 6 16 41 0 73, 117 5 7 10 48 0 49, 118 2 3 10 48 0 49, 119 4 5 10 48 0 49,"
    "120 2 4 10 48 0 49, 121 8 10 10 48 -18 49, 122 3 4 10 48 0 49, 123 8 9 10 48 0 73,"
    "124 1 2 29 29 0 73, 125 8 9 10 48 0 73, 126 6 7 10 48 18 55, 127 4 5 0 59 0 73,"
    ;
// code segments points xmin xmax ymin ymax, in grid units
constexpr const char* kMicrofilmTable =
    "33 10 13 14 16 0 63, 34 2 4 9 33 34 64, 35 4 8 6 34 1 63, 36 20 22 9 33 1 63, 37 31 34 1 41 1 63,"
    "38 36 37 8 37 1 61, 39 1 2 18 24 34 63, 40 11 12 17 30 0 64, 41 11 12 12 24 0 64,"
    "42 3 6 4 28 10 54, 43 2 4 3 39 10 54, 44 21 23 17 24 1 21, 45 1 2 3 39 33 33, 46 22 24 18 24 1 10,"
    "47 1 2 6 35 1 63, 48 22 23 9 32 1 63, 49 1 2 21 21 1 63, 50 19 20 8 34 0 63, 51 21 23 6 35 0 64,"
    "52 3 5 8 32 1 63, 53 13 14 8 32 0 63, 54 25 26 9 33 1 65, 55 7 8 8 32 0 63, 56 41 42 9 33 0 63,"
    "57 27 28 8 34 0 66, 58 32 34 18 24 9 55, 59 34 36 18 24 1 51, 60 2 3 14 28 13 52,"
    "61 2 4 8 32 23 43, 62 2 3 14 28 13 52, 63 20 23 6 30 0 66, 64 45 47 4 39 3 55, 65 3 5 5 34 1 63,"
    "66 22 24 8 32 1 63, 67 14 15 9 32 1 63, 68 15 16 8 34 1 63, 69 4 6 8 34 1 63, 70 3 5 8 34 1 63,"
    "71 20 21 9 34 1 64, 72 3 6 8 32 1 63, 73 3 6 9 27 1 63, 74 12 13 8 32 1 63, 75 3 6 8 32 1 63,"
    "76 2 3 8 32 1 63, 77 4 5 8 34 1 63, 78 3 4 8 34 1 63, 79 28 29 6 35 1 63, 80 12 13 8 33 1 63,"
    "81 29 31 6 36 1 63, 82 13 15 8 33 1 63, 83 19 20 9 33 1 63, 84 2 4 8 34 1 63, 85 12 13 8 34 1 63,"
    "86 2 3 9 32 1 63, 87 4 5 6 35 1 63, 88 2 4 9 32 1 63, 89 3 5 9 32 1 63, 90 3 4 8 34 1 63,"
    "91 3 4 8 32 -1 66, 92 1 2 6 35 1 63, 93 3 4 8 32 -1 66, 94 2 3 8 34 37 62, 95 1 2 2 40 -8 -8,"
    "96 15 16 3 16 39 61, 97 3 5 5 34 1 63, 98 22 24 8 32 1 63, 99 14 15 9 32 1 63,"
    "100 15 16 8 34 1 63, 101 4 6 8 34 1 63, 102 3 5 8 34 1 63, 103 20 21 9 34 1 64, 104 3 6 8 32 1 63,"
    "105 3 6 9 27 1 63, 106 12 13 8 32 1 63, 107 3 6 8 32 1 63, 108 2 3 8 32 1 63, 109 4 5 8 34 1 63,"
    "110 3 4 8 34 1 63, 111 28 29 6 35 1 63, 112 12 13 8 33 1 63, 113 29 31 6 36 1 63,"
    "114 13 15 8 33 1 63, 115 19 20 9 33 1 63, 116 2 4 8 34 1 63, 117 12 13 8 34 1 63,"
    "118 2 3 9 32 1 63, 119 4 5 6 35 1 63, 120 2 4 9 32 1 63, 121 3 5 9 32 1 63, 122 3 4 8 34 1 63,"
    "123 8 9 0 14 -5 65, 124 3 6 3 39 7 54, 125 8 9 14 28 -5 65, 126 21 23 2 39 -8 66,"
    ;
// code segments points xmin xmax ymin ymax, in grid units
constexpr const char* kLeroyTable =
    "33 18 20 0 8 0 66, 34 2 4 0 8 43 63, 35 4 8 0 21 13 52, 36 21 23 0 26 0 66, 37 25 28 0 43 0 66,"
    "38 38 40 0 37 0 66, 39 1 2 0 0 43 63, 40 11 12 0 4 1 63, 41 10 11 3 7 1 63, 42 3 6 0 24 10 54,"
    "43 2 4 0 34 10 54, 44 15 17 0 3 -11 5, 45 1 2 0 34 33 33, 46 12 13 0 2 0 5, 47 1 2 0 28 0 66,"
    "48 32 33 0 31 0 66, 49 1 2 13 13 0 66, 50 28 29 0 27 0 66, 51 33 35 0 30 0 66, 52 5 6 0 32 0 66,"
    "53 33 34 0 28 0 66, 54 42 43 0 30 0 66, 55 12 13 0 29 0 66, 56 34 35 0 29 0 66,"
    "57 42 43 0 30 0 66, 58 24 28 0 2 17 48, 59 25 29 0 3 10 48, 60 2 3 0 14 13 52, 61 2 4 3 24 21 43,"
    "62 2 3 0 14 13 52, 63 23 26 0 23 0 66, 64 25 27 0 43 10 51, 65 6 8 0 33 0 66, 66 30 31 0 30 0 66,"
    "67 26 27 0 29 0 66, 68 18 19 0 29 0 66, 69 5 7 0 28 0 66, 70 3 5 0 28 0 66, 71 27 28 0 28 0 66,"
    "72 3 6 0 28 0 66, 73 1 2 13 13 0 66, 74 15 16 0 20 0 66, 75 3 6 0 28 0 66, 76 2 3 0 28 0 66,"
    "77 6 7 0 36 0 66, 78 3 4 0 27 0 66, 79 32 33 0 31 0 66, 80 18 19 0 28 0 66, 81 33 35 0 31 0 66,"
    "82 15 17 0 30 0 66, 83 38 39 0 28 0 66, 84 2 4 0 34 0 66, 85 15 16 0 28 0 66, 86 2 3 0 27 0 66,"
    "87 6 7 0 43 0 66, 88 2 4 0 30 0 66, 89 3 5 0 31 0 66, 90 3 4 0 30 0 66, 91 3 4 0 14 -3 67,"
    "92 1 2 0 28 0 66, 93 3 4 14 28 -3 67, 94 2 3 0 43 23 67, 95 1 2 0 43 -21 -21, 96 12 13 0 18 36 66,"
    "97 20 22 0 20 0 43, 98 20 22 0 20 0 66, 99 19 20 0 20 0 43, 100 20 22 0 20 0 66,"
    "101 22 23 0 21 0 43, 102 7 9 0 15 0 66, 103 30 32 0 20 -21 43, 104 9 11 0 18 0 66,"
    "105 5 7 12 14 0 66, 106 10 12 4 13 -19 66, 107 3 6 0 18 0 66, 108 1 2 8 8 0 66,"
    "109 17 20 0 37 0 43, 110 9 11 0 18 0 43, 111 20 21 0 21 0 43, 112 20 22 0 20 -24 43,"
    "113 20 22 0 20 -24 43, 114 6 8 0 13 0 43, 115 23 24 0 19 0 43, 116 2 4 0 11 0 62,"
    "117 13 15 0 18 0 43, 118 3 4 0 20 0 43, 119 6 7 0 33 0 43, 120 2 4 0 18 0 43,"
    "121 8 10 0 20 -18 43, 122 3 4 0 18 0 43, 123 8 9 0 14 -3 67, 124 3 6 0 28 9 60,"
    "125 8 9 14 28 -3 67, 126 21 23 2 39 -8 66,"
    ;
// code segments strokes xmin xmax ymin ymax, in thousandths
constexpr const char* kIgesTable =
    "33 18 20 265 395 200 860, 34 2 4 305 465 630 830, 35 3 6 175 355 190 540,"
    "36 12 13 175 305 400 620, 37 33 36 175 725 200 860, 38 27 28 195 625 200 840,"
    "39 1 2 335 365 630 830, 40 15 16 265 385 170 870, 41 14 15 325 445 170 870,"
    "42 4 8 235 595 300 740, 43 2 4 175 595 300 740, 44 15 17 265 315 90 250, 45 1 2 175 695 530 530,"
    "46 12 13 265 305 200 250, 47 1 2 175 595 200 860, 48 32 33 175 645 200 860,"
    "49 1 2 355 355 200 860, 50 28 29 175 575 200 860, 51 29 30 175 675 200 860,"
    "52 3 4 175 655 200 860, 53 31 32 175 595 200 860, 54 42 43 175 625 200 860,"
    "55 11 12 175 645 200 860, 56 37 38 175 675 200 860, 57 42 43 175 625 200 860,"
    "58 24 28 305 335 370 680, 59 25 29 305 355 300 680, 60 2 3 265 485 330 720,"
    "61 2 4 285 595 410 630, 62 2 3 265 485 330 720, 63 23 26 235 595 200 860,"
    "64 25 27 175 625 300 710, 65 6 8 175 665 200 860, 66 29 30 175 615 200 860,"
    "67 23 24 175 565 200 860, 68 18 19 175 575 200 860, 69 5 7 175 565 200 860,"
    "70 3 5 175 565 200 860, 71 27 28 175 565 200 860, 72 3 6 175 595 200 860, 73 1 2 365 365 200 860,"
    "74 15 16 175 565 200 860, 75 3 6 175 595 200 860, 76 2 3 175 565 200 860, 77 4 5 175 645 200 860,"
    "78 3 4 175 575 200 860, 79 32 33 175 595 200 860, 80 18 19 175 595 200 860,"
    "81 34 36 175 595 120 860, 82 19 21 175 595 200 860, 83 39 40 175 595 200 860,"
    "84 2 4 175 565 200 860, 85 15 16 175 595 200 860, 86 2 3 175 575 200 860, 87 4 5 175 825 200 860,"
    "88 2 4 175 595 200 860, 89 3 5 175 595 200 860, 90 3 4 175 625 200 860, 91 3 4 175 385 170 870,"
    "92 1 2 175 595 200 860, 93 3 4 385 595 170 870, 94 2 3 235 665 630 860, 95 1 2 175 725 0 0,"
    "96 3 6 235 665 290 800, 97 2 3 175 655 250 680, 98 2 4 175 825 120 860, 99 4 5 175 825 250 750,"
    "100 21 22 175 825 280 620, 101 40 41 175 815 160 820, 102 2 4 175 645 120 870,"
    "103 32 35 175 815 120 870, 104 5 6 175 655 120 870, 105 3 6 175 825 250 750,"
    "106 32 35 175 825 120 870, 107 20 21 175 825 280 620, 108 42 44 175 815 160 820,"
    "109 44 46 175 815 160 820, 110 31 33 175 605 120 870, 111 4 5 285 775 250 750,"
    "112 50 52 175 815 160 820, 113 17 19 355 725 120 720, 114 70 72 175 815 160 820,"
    "115 63 65 175 815 160 820, 116 11 13 175 825 90 840, 117 1 2 175 825 500 500,"
    "118 3 4 175 825 250 750, 119 2 3 175 825 250 750, 120 4 7 175 495 250 750,"
    "121 4 6 175 825 400 600, 122 3 4 175 825 330 600, 123 8 9 175 385 170 870,"
    "124 1 2 385 385 170 870, 125 8 9 385 595 170 870, 126 12 13 175 445 560 860,"
    ;

// Groups the characters by number of segments, and ByChar turns the groups round into one entry
// per character. The test expects 94 characters, codes 33 to 126, so a character left out of the
// groups is noticed.
const std::vector<std::pair<int, std::string>> kFixedSegments = {
    {1, "-./\\_`|"},
    {2, "!\"'+,7:<=>LTVX^vx"},
    {3, "*14;AFHINYZ[]lyz~"},
    {4, "#EKMWfikw"},
    {5, "JUhnrt"},
    {6, "()DPju"},
    {7, "Cc"},
    {8, "0?Obdop{}"},
    {9, "5GQRemq"},
    {10, "23"},
    {11, "69BSas"},
    {12, "$g"},
    {13, "&"},
    {14, "@"},
    {15, "8"},
    {17, "%"},
};
// Ends its group of four with 127, the box this set draws, so it lists 95 characters and not 94.
// The test takes the last code it checks from that entry.
const std::vector<std::pair<int, std::string>> kIsoMSegments = {
    {1, "'-/\\_`|"},
    {2, "!\"+,<=>LTVX^ivx"},
    {3, "%14;AFHIKNYZ[]klz"},
    {4, "#*.7EMWrtw\x7f"},
    {5, "()JUfhnu"},
    {6, "?Pbdj~"},
    {7, "Rc"},
    {8, ":Dmopqsy{}"},
    {9, "2Ce"},
    {10, "&03569BGOg"},
    {11, "Qa"},
    {12, "$8@"},
    {13, "S"},
};
// The key is a pair of segments and strokes. "Ei" under {5, 2} means that each of the two has five
// segments in two strokes, and so a stored count of 7.
const std::vector<std::pair<std::pair<int, int>, std::string>> kMilCounts = {
    {{1, 1}, "'-/1I\\_l"},
    {{2, 1}, "7<>LV^"},
    {{2, 2}, "\"+=TXtx"},
    {{3, 1}, "NZ[]vz"},
    {{3, 2}, "4FY"},
    {{3, 3}, "*HKk|"},
    {{4, 1}, "MW"},
    {{4, 4}, "#"},
    {{5, 2}, "Ei"},
    {{6, 1}, "w"},
    {{6, 2}, "Ar"},
    {{7, 2}, "f"},
    {{8, 1}, "{}"},
    {{8, 2}, "y"},
    {{9, 2}, "hn"},
    {{10, 2}, "j"},
    {{12, 1}, ".`"},
    {{13, 2}, "u"},
    {{14, 1}, ")"},
    {{15, 1}, "(JU"},
    {{15, 2}, ","},
    {{17, 3}, "m"},
    {{18, 1}, "DP"},
    {{18, 2}, "!"},
    {{19, 1}, "c"},
    {{19, 2}, "R"},
    {{20, 1}, "o"},
    {{20, 2}, "abdpq"},
    {{21, 2}, "$~"},
    {{22, 1}, "e"},
    {{23, 1}, "Cs"},
    {{23, 3}, "?"},
    {{24, 4}, ":"},
    {{25, 2}, "@"},
    {{25, 4}, ";"},
    {{27, 1}, "3G"},
    {{28, 1}, "02"},
    {{30, 1}, "B"},
    {{30, 2}, "g"},
    {{32, 1}, "O"},
    {{33, 1}, "5"},
    {{33, 2}, "Q"},
    {{33, 3}, "%"},
    {{37, 1}, "8"},
    {{38, 1}, "6"},
    {{38, 2}, "&"},
    {{39, 1}, "S"},
    {{40, 1}, "9"},
};
// Has the same form as the table above. The strokes matter here because bars that are drawn twice
// count twice: '*' is {4, 4} and has the stored count 8.
const std::vector<std::pair<std::pair<int, int>, std::string>> kPlotCounts = {
    {{1, 1}, "-/\\_`|"},
    {{2, 1}, "7<>LV^v"},
    {{2, 2}, "\"+=TXx"},
    {{3, 1}, "4NZ[]z"},
    {{3, 2}, "1AFYly"},
    {{3, 3}, "HI"},
    {{4, 1}, ".MWw"},
    {{4, 2}, "E"},
    {{4, 3}, "Kik"},
    {{4, 4}, "#*"},
    {{5, 2}, "!"},
    {{6, 2}, "f"},
    {{7, 2}, "',"},
    {{8, 2}, ":"},
    {{8, 3}, "j"},
    {{9, 3}, "t"},
    {{10, 1}, "J"},
    {{10, 2}, "r"},
    {{11, 1}, "U"},
    {{11, 2}, "hn"},
    {{11, 3}, ";"},
    {{12, 1}, "DP~"},
    {{12, 2}, "u"},
    {{13, 1}, "()"},
    {{15, 3}, "R"},
    {{16, 1}, "{}"},
    {{17, 3}, "m"},
    {{18, 1}, "02"},
    {{19, 1}, "5C"},
    {{19, 2}, "?"},
    {{20, 1}, "Oc"},
    {{21, 1}, "G"},
    {{21, 2}, "Q"},
    {{22, 2}, "a"},
    {{23, 1}, "es"},
    {{24, 1}, "o"},
    {{24, 2}, "bdpq"},
    {{25, 2}, "&"},
    {{27, 1}, "B"},
    {{29, 1}, "S"},
    {{29, 2}, "3"},
    {{30, 2}, "$"},
    {{31, 2}, "g"},
    {{32, 1}, "@"},
    {{33, 3}, "%"},
    {{34, 1}, "69"},
    {{41, 1}, "8"},
};

// The box kept for a code without a glyph. It lies inside the unit cell, so it cannot reach beyond
// the cell of a text.
constexpr double kNoInkBox[4] = {0.0, 0.7, 0.0, 0.7};

// Checks both counters, because drawing and counting use separate fields of the entry. The box is
// checked too, exactly, since a blank code still has an entry.
void ExpectNoGlyph(const GlyphSetData& set, int code) {
  const GlyphEntry& e = Entry(set, code);
  EXPECT_EQ(e.segmentCount, 0u) << Name(code);
  EXPECT_EQ(e.count, 0) << Name(code);
  EXPECT_EQ(e.xMin, kNoInkBox[0]);
  EXPECT_EQ(e.xMax, kNoInkBox[1]);
  EXPECT_EQ(e.yMin, kNoInkBox[2]);
  EXPECT_EQ(e.yMax, kNoInkBox[3]);
}

// One vector font with its published table. The rule converts the box of each row, and glyphs is
// the number of rows that must survive parsing, which guards against an entry that ParseTable
// dropped.
struct TableCase {
  const char* font;
  const GlyphSetData* set;
  const char* table;
  StorageRule rule;
  size_t glyphs;
};

// Segments, points and box of every code, as each vector font's table
// publishes them; the box is what the extents merge, so it must also be the
// drawn glyph's own extent.
TEST(TechnicalTables, VectorFontsMatchTheirPublishedTables) {
  // The number of glyphs differs by font. vf_iso has 93 because it has no '*', and vf_iso88591-p
  // has 95 because it draws 127.
  const TableCase cases[] = {
      {"vf_std", &kGlyphSet_CCADFont_VF_STD, kStdTable, kStdRule, 94},
      {"vf_iso", &kGlyphSet_CCADFont_VF_ISO, kIsoTable, kIsoRule, 93},
      {"vf_iso88591-p", &kGlyphSet_CCADFont_VF_ISO88591_P, kIsoPTable, kIso91Rule, 95},
      {"vf_microfilm", &kGlyphSet_CCADFont_VF_MICROFILM, kMicrofilmTable, kMicrofilmRule, 94},
      {"vf_leroy", &kGlyphSet_CCADFont_VF_LEROY, kLeroyTable, kLeroyRule, 94},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.font);
    const std::map<int, Published> table = ParseTable(c.table);
    ASSERT_EQ(table.size(), c.glyphs);
    // The range is asserted first because the loop looks up an entry for each code from 32 to 127.
    ASSERT_EQ(c.set->firstCode, 32);
    ASSERT_EQ(c.set->lastCode, 127);
    for (int code = 32; code <= 127; ++code) {
      const auto it = table.find(code);
      // A code that the table does not name must be blank in the set. This covers the space, 127
      // in four of the fonts, and '*' in vf_iso.
      if (it == table.end()) {
        ExpectNoGlyph(*c.set, code);
        continue;
      }
      const Published& p = it->second;
      const GlyphEntry& e = Entry(*c.set, code);
      const Measured m = Measure(*c.set, code);
      EXPECT_EQ(m.segments, p.segments) << Name(code);
      // Each stroke has one point more than it has segments. '"' of vf_std has 2 segments in 2
      // strokes and therefore 4 points.
      EXPECT_EQ(m.segments + m.strokes, p.points) << Name(code);
      EXPECT_EQ(e.count, p.points) << Name(code);
      // The four checks from here compare the stored box with the published one, converted by the
      // rule of the font.
      EXPECT_EQ(e.xMin, c.rule.x(p.box[0])) << Name(code);
      EXPECT_EQ(e.xMax, c.rule.x(p.box[1])) << Name(code);
      EXPECT_EQ(e.yMin, c.rule.y(p.box[2])) << Name(code);
      EXPECT_EQ(e.yMax, c.rule.y(p.box[3])) << Name(code);
      // The same box must also follow from the segments themselves. The comparison is exact, so a
      // box computed with another rounding than the segments would fail.
      EXPECT_EQ(m.xMin, e.xMin) << Name(code);
      EXPECT_EQ(m.xMax, e.xMax) << Name(code);
      EXPECT_EQ(m.yMin, e.yMin) << Name(code);
      EXPECT_EQ(m.yMax, e.yMax) << Name(code);
    }
  }
}

TEST(TechnicalTables, IgesMatchesItsPublishedCountsAndInk) {
  const GlyphSetData& set = kGlyphSet_CCADFont_VF_IGES1003;
  // The third number of an IGES row is the sum of segments and strokes: '%' has 33 segments in 3
  // strokes and the row says 36. It can therefore be compared with the stored count directly.
  const std::map<int, Published> table = ParseTable(kIgesTable);
  ASSERT_EQ(table.size(), 94u);
  int total = 0;
  for (int code = 33; code <= 126; ++code) {
    const Published& p = table.at(code);
    const Measured m = Measure(set, code);
    EXPECT_EQ(m.segments, p.segments) << Name(code);
    EXPECT_EQ(m.segments + m.strokes, p.points) << Name(code);
    EXPECT_EQ(Entry(set, code).count, p.points) << Name(code);
    // For this font the published box is the ink, and it is compared with the measured segments
    // only. The box stored in the entry plays no part here.
    EXPECT_EQ(m.xMin, p.box[0] / 1000.0) << Name(code);
    EXPECT_EQ(m.xMax, p.box[1] / 1000.0) << Name(code);
    EXPECT_EQ(m.yMin, p.box[2] / 1000.0) << Name(code);
    EXPECT_EQ(m.yMax, p.box[3] / 1000.0) << Name(code);
    total += m.segments;
  }
  // The sum is a second check on the table: a mistake made alike in a row and in its glyph would
  // still disturb the total.
  EXPECT_EQ(total, 1388);
  ExpectNoGlyph(set, 32);
  ExpectNoGlyph(set, 127);
}

// The fully listed sets: segments (and polylines where published) per code,
// every count being segments plus strokes, nothing but space and 127 blank.
TEST(TechnicalTables, FullyListedSetsMatchTheirCounts) {
  // A zero stands for a figure that is not published, both for the polylines and for the total.
  // The matching check is then left out.
  struct Case {
    const char* font;
    const GlyphSetData* set;
    std::map<char, std::pair<int, int>> counts;  // segments, polylines (0: not published)
    int total;
  };
  std::vector<Case> cases;
  // Brings the lists that give segments only into the form of the lists that give both, with 0 for
  // the strokes, so that one loop can check all four sets.
  auto segmentsOnly = [](const std::vector<std::pair<int, std::string>>& groups) {
    std::map<char, std::pair<int, int>> out;
    for (const auto& [c, n] : ByChar(groups)) out[c] = {n, 0};
    return out;
  };
  cases.push_back({"vf_fixed", &kGlyphSet_CCADFont_VF_FIXED, segmentsOnly(kFixedSegments), 0});
  cases.push_back({"vf_iso88591-m", &kGlyphSet_CCADFont_VF_ISO88591_M, segmentsOnly(kIsoMSegments), 0});
  cases.push_back({"vf_mil_std", &kGlyphSet_CCADFont_VF_MIL_STD, ByChar(kMilCounts), 1215});
  cases.push_back({"vf_plot", &kGlyphSet_CCADFont_VF_PLOT, ByChar(kPlotCounts), 1074});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    // Only the vf_iso88591-m list names code 127. The entry in the list decides how far the loop
    // runs and whether 127 must be blank.
    const int last = c.counts.count('\x7f') ? 127 : 126;
    // Codes 33 to last are last - 32 characters, 94 or 95. Together with the lookups by at()
    // below, which throw for an absent key, this means that the list names exactly these codes.
    EXPECT_EQ(c.counts.size(), static_cast<size_t>(last - 32));
    int total = 0;
    for (int code = 33; code <= last; ++code) {
      const auto [segments, polylines] = c.counts.at(static_cast<char>(code));
      const Measured m = Measure(*c.set, code);
      EXPECT_EQ(m.segments, segments) << Name(code);
      if (polylines != 0) {
        EXPECT_EQ(m.strokes, polylines) << Name(code);
      }
      // Holds for the sets without published strokes as well, since it uses the measured ones. A
      // count that was not updated after a stroke was split would fail here.
      EXPECT_EQ(Entry(*c.set, code).count, m.segments + m.strokes) << Name(code);
      total += m.segments;
    }
    if (c.total != 0) {
      EXPECT_EQ(total, c.total);
    }
    ExpectNoGlyph(*c.set, 32);
    if (last == 126) ExpectNoGlyph(*c.set, 127);
  }
}

// Every glyph of the fully listed sets is its published row, value by value.
TEST(TechnicalTables, FullyListedRowsAreStoredExactly) {
  // The first field is the name of the row file, which differs from the name of the font. The last
  // field is the final code that has a row, 127 only for the set that draws it.
  const struct {
    const char* rows;
    const GlyphSetData* set;
    StorageRule rule;
    int last;
  } cases[] = {
      {"fixed", &kGlyphSet_CCADFont_VF_FIXED, kFixedRule, 126},
      {"iso88591-m", &kGlyphSet_CCADFont_VF_ISO88591_M, kIso91Rule, 127},
      {"mil_std", &kGlyphSet_CCADFont_VF_MIL_STD, kMilRule, 126},
      {"plot", &kGlyphSet_CCADFont_VF_PLOT, kPlotRule, 126},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    const auto rows = ReadRows(c.rows);
    // Also catches a row file that was not found, since ReadRows then returns an empty map.
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.last - 32));
    // The comparison is exact and depends on the order of the segments, so the rule has to
    // reproduce each stored decimal and not merely come close.
    for (int code = 33; code <= c.last; ++code)
      EXPECT_TRUE(SameSegments(Segments(*c.set, code), Stored(rows.at(code), c.rule))) << Name(code);
  }
}

// Glyphs published in full, in the order and direction they are drawn.
TEST(TechnicalTables, GlyphsGivenInFullAreExact) {
  // The rows are in grid units and pass through Row, the rule and Chain before they are compared.
  // '-' of vf_iso88591-p, "16,37 42,37", becomes the single segment from (0.3508, 0.4066) to
  // (0.6365, 0.4066). The same row under another rule would give other decimals, so the rule must
  // be the one of the set.
  const struct {
    const char* font;
    const GlyphSetData* set;
    StorageRule rule;
    int code;
    const char* row;
  } cases[] = {
      {"vf_fixed", &kGlyphSet_CCADFont_VF_FIXED, kFixedRule, '%',
       "15,12 39,56 / 19,56 15,52 15,48 19,44 23,44 27,48 27,52 23,56 19,56 / 31,24 27,20 27,16 31,12 35,12 "
       "39,16 39,20 35,24 31,24"},
      {"vf_iso88591-m", &kGlyphSet_CCADFont_VF_ISO88591_M, kIso91Rule, 127, "0,0 0,71 58,71 58,0 0,0"},
      {"vf_mil_std", &kGlyphSet_CCADFont_VF_MIL_STD, kMilRule, '8',
       "8,36 4,33 1,28 0,21 0,17 0,13 1,9 3,5 6,1 10,0 15,0 18,1 22,5 24,9 25,13 26,17 26,21 24,28 21,33 17,36 "
       "8,36 4,40 2,46 1,51 2,56 3,60 5,62 8,64 12,66 13,66 17,64 20,62 22,60 23,56 24,51 23,46 20,40 17,36"},
      {"vf_plot", &kGlyphSet_CCADFont_VF_PLOT, kPlotRule, 't',
       "41,41 24,41 / 45,18 43,16 41,15 32,15 30,16 28,18 27,20 27,54 / 45,41 19,41"},
      {"vf_std", &kGlyphSet_CCADFont_VF_STD, kStdRule, ',',
       "22,3 21,0 19,3 21,6 22,3 22,-3 21,-9 19,-12"},
      {"vf_std", &kGlyphSet_CCADFont_VF_STD, kStdRule, '.', "21,6 19,3 21,0 22,3 21,6"},
      {"vf_std", &kGlyphSet_CCADFont_VF_STD, kStdRule, '#', "0,6 39,6 / 2,25 42,25 / 22,66 2,-34 / 39,66 19,-34"},
      {"vf_std", &kGlyphSet_CCADFont_VF_STD, kStdRule, 'R',
       "0,0 0,66 27,66 36,62 39,59 42,53 42,47 39,41 36,37 27,34 0,34 / 21,34 42,0"},
      {"vf_std", &kGlyphSet_CCADFont_VF_STD, kStdRule, 'y', "3,43 22,0 / 42,43 22,0 16,-13 9,-19 3,-22 0,-22"},
      {"vf_iso", &kGlyphSet_CCADFont_VF_ISO, kIsoRule, '#', "0,7 40,7 / 2,26 43,26 / 23,67 2,-33 / 40,67 20,-33"},
      {"vf_iso", &kGlyphSet_CCADFont_VF_ISO, kIsoRule, 'R',
       "0,0 0,66 15,66 18,64 22,62 24,57 25,52 25,46 24,40 22,36 18,33 15,33 0,33 / 17,33 26,0"},
      {"vf_iso", &kGlyphSet_CCADFont_VF_ISO, kIsoRule, 'g',
       "21,0 6,0 3,1 1,2 0,5 0,9 0,36 0,39 1,42 3,44 6,46 21,46 21,-11 20,-15 19,-19 17,-21 15,-22 0,-23"},
      {"vf_iso", &kGlyphSet_CCADFont_VF_ISO, kIsoRule, '|', "0,9 28,9 / 0,39 28,39 / 14,16 14,60"},
      {"vf_iso88591-p", &kGlyphSet_CCADFont_VF_ISO88591_P, kIso91Rule, '-', "16,37 42,37"},
      {"vf_iso88591-p", &kGlyphSet_CCADFont_VF_ISO88591_P, kIso91Rule, 'A', "10,0 29,73 48,0 / 16,24 42,24"},
      {"vf_iso88591-p", &kGlyphSet_CCADFont_VF_ISO88591_P, kIso91Rule, 'p',
       "10,-18 10,37 23,49 35,49 48,37 48,13 35,0 23,0 10,13"},
      {"vf_iso88591-p", &kGlyphSet_CCADFont_VF_ISO88591_P, kIso91Rule, 127, "0,0 0,73 59,73 59,0 0,0"},
      {"vf_microfilm", &kGlyphSet_CCADFont_VF_MICROFILM, kMicrofilmRule, 'A', "5,1 19,63 34,1 / 8,17 30,17"},
      {"vf_microfilm", &kGlyphSet_CCADFont_VF_MICROFILM, kMicrofilmRule, '|', "3,7 39,7 / 3,33 39,33 / 21,54 21,12"},
      {"vf_microfilm", &kGlyphSet_CCADFont_VF_MICROFILM, kMicrofilmRule, '`',
       "3,50 3,45 5,42 7,39 10,39 13,40 15,43 16,48 16,52 15,56 13,60 10,61 7,60 5,58 3,54 3,50"},
      {"vf_microfilm", &kGlyphSet_CCADFont_VF_MICROFILM, kMicrofilmRule, '~',
       "3,-8 36,66 / 39,27 39,32 36,42 32,48 27,52 22,55 18,55 13,52 8,48 4,42 2,32 2,27 4,17 8,11 13,7 18,5 "
       "22,5 27,7 32,11 36,17 39,27"},
      {"vf_microfilm", &kGlyphSet_CCADFont_VF_MICROFILM, kMicrofilmRule, '!',
       "15,21 15,63 / 16,1 16,3 16,4 15,4 14,3 14,1 15,0 16,0 16,1 / 16,2 15,2"},
      {"vf_leroy", &kGlyphSet_CCADFont_VF_LEROY, kLeroyRule, 'M', "0,0 0,66 2,66 17,0 33,66 36,66 36,0"},
      {"vf_leroy", &kGlyphSet_CCADFont_VF_LEROY, kLeroyRule, '4', "24,0 24,66 20,66 0,30 0,23 32,23"},
      {"vf_leroy", &kGlyphSet_CCADFont_VF_LEROY, kLeroyRule, 'j',
       "4,-18 6,-19 7,-19 9,-18 11,-15 12,-11 12,43 / 11,62 11,66 13,66 13,62 11,62"},
      {"vf_leroy", &kGlyphSet_CCADFont_VF_LEROY, kLeroyRule, '|', "0,9 28,9 / 0,39 28,39 / 14,16 14,60"},
      {"vf_leroy", &kGlyphSet_CCADFont_VF_LEROY, kLeroyRule, '{', "14,67 8,67 4,57 4,42 0,32 4,22 4,7 8,-3 14,-3"},
      {"vf_leroy", &kGlyphSet_CCADFont_VF_LEROY, kLeroyRule, '}',
       "14,67 20,67 24,57 24,42 28,32 24,22 24,7 20,-3 14,-3"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, '#', "175,190 355,190 / 175,400 355,400 / 265,260 265,540"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, 'A',
       "175,200 225,350 405,860 435,860 615,350 665,200 / 615,350 225,350"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, 'h', "175,120 465,580 545,470 655,870 395,700 465,580"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, 'q',
       "465,620 465,120 725,120 / 615,630 595,670 565,700 525,720 455,720 395,690 365,670 355,630 355,400 395,350 "
       "435,330 465,320 515,320 575,340 615,380 615,400"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, '`', "235,290 665,290 / 235,590 665,590 / 445,360 445,800"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, 't',
       "175,90 525,90 695,480 775,410 825,840 595,570 695,480 / 175,90 335,480 415,410 465,840 245,570 335,480"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, 'x', "175,750 495,750 / 225,550 335,250 445,550 / 335,750 335,250"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, 'y', "175,500 825,500 / 695,500 305,600 305,400 695,500"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, 'M', "175,200 175,860 405,210 645,860 645,200"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, 'E', "175,540 495,540 / 565,200 175,200 175,540 175,860 565,860"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, '.',
       "305,210 305,200 275,200 265,210 265,240 275,250 305,250 305,230 305,210 275,210 275,230 305,230 305,210"},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, kIgesRule, ';',
       "305,400 335,400 335,380 305,380 305,400 / 305,660 335,660 335,640 305,640 305,660 / 305,680 335,680 "
       "335,660 335,640 335,630 305,630 305,640 305,660 305,680 / 315,300 335,330 355,380 335,410 305,410 "
       "305,400 305,380 305,370 335,370 355,380"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + Name(c.code));
    EXPECT_TRUE(SameSegments(Segments(*c.set, c.code), Stored(Row(c.row), c.rule)));
  }
  // The large and middle rings of IGES concentricity are the circled
  // letters' and the position sign's rings.
  const auto r = Segments(kGlyphSet_CCADFont_VF_IGES1003, 'r');
  // Stops the test if 'r' has another size, because the two slices below split it at 40 and expect
  // 30 more.
  ASSERT_EQ(r.size(), 70u);
  const std::vector<GlyphSegment> large(r.begin(), r.begin() + 40), middle(r.begin() + 40, r.end());
  // These five symbols begin with the large ring, so it must stay their first stroke. Drawing the
  // inner parts first would look the same on paper but fail here.
  for (char c : std::string("elmps")) {
    const auto s = Segments(kGlyphSet_CCADFont_VF_IGES1003, c);
    EXPECT_TRUE(SameSegments(std::vector<GlyphSegment>(s.begin(), s.begin() + 40), large)) << c;
  }
  // The position sign uses the middle ring, the last 30 segments of 'r', as its first 30. Its
  // cross follows as two further segments.
  const auto j = Segments(kGlyphSet_CCADFont_VF_IGES1003, 'j');
  EXPECT_TRUE(SameSegments(std::vector<GlyphSegment>(j.begin(), j.begin() + 30), middle));
}

// The strokes of a glyph (runs of segments, each starting where the one
// before ended).
std::vector<std::vector<GlyphSegment>> Strokes(const std::vector<GlyphSegment>& segs) {
  std::vector<std::vector<GlyphSegment>> out;
  for (size_t i = 0; i < segs.size(); ++i) {
    // A stroke goes on only when a segment starts at exactly the point where the one before it
    // ended. Exact comparison works because both ends come from the same stored decimal. Two
    // strokes that meet end to start would be taken as one. The test for i == 0 comes first so
    // that no segment before the first is read.
    if (i == 0 || segs[i].x1 != segs[i - 1].x2 || segs[i].y1 != segs[i - 1].y2) out.emplace_back();
    out.back().push_back(segs[i]);
  }
  return out;
}

// The IGES symbols described by their parts: each part's segments, its ends
// and its extent, in thousandths.
TEST(TechnicalTables, IgesSymbolsKeepTheirDescribedParts) {
  // The stroke is the index in drawing order, counted from 0. Equal first and last points mark a
  // closed figure. '%' is described by a ring of 16 segments, a slash of one and a second ring of
  // 16, which add up to its 33.
  const struct {
    char code;
    size_t stroke;
    int segments;
    int first[2], last[2];
    int box[4];
  } cases[] = {
      {'$', 0, 12, {205, 610}, {205, 610}, {175, 305, 400, 620}},
      {'~', 0, 12, {255, 840}, {255, 840}, {175, 445, 560, 860}},
      {'r', 0, 40, {175, 500}, {175, 500}, {175, 815, 160, 820}},
      {'r', 1, 30, {275, 500}, {275, 500}, {275, 705, 270, 720}},
      {'g', 1, 30, {335, 500}, {335, 500}, {335, 655, 320, 660}},
      {'n', 0, 30, {175, 500}, {175, 500}, {175, 605, 270, 720}},
      {'n', 1, 1, {205, 120}, {565, 870}, {205, 565, 120, 870}},
      {'k', 0, 20, {825, 280}, {175, 280}, {175, 825, 280, 620}},
      {'d', 0, 21, {825, 280}, {825, 280}, {175, 825, 280, 620}},
      {'p', 1, 10, {375, 300}, {375, 500}, {375, 635, 300, 700}},
      {'s', 1, 23, {355, 380}, {615, 610}, {355, 615, 300, 700}},
      {'%', 0, 16, {175, 710}, {175, 710}, {175, 415, 560, 860}},
      {'%', 1, 1, {305, 200}, {585, 860}, {305, 585, 200, 860}},
      {'%', 2, 16, {485, 340}, {485, 340}, {485, 725, 200, 480}},
      {'!', 0, 10, {335, 300}, {335, 300}, {275, 385, 200, 300}},
      {'!', 1, 8, {335, 390}, {335, 390}, {265, 395, 390, 860}},
      {'?', 1, 4, {355, 210}, {355, 210}, {355, 375, 210, 230}},
      {'?', 2, 8, {345, 250}, {345, 250}, {335, 385, 200, 250}},
      {'(', 0, 15, {385, 870}, {385, 170}, {265, 385, 170, 870}},
      {')', 0, 14, {325, 870}, {325, 170}, {325, 445, 170, 870}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.code) + " stroke " + std::to_string(c.stroke));
    const auto strokes = Strokes(Segments(kGlyphSet_CCADFont_VF_IGES1003, c.code));
    // Has to come before the indexing: a glyph whose strokes have merged would have fewer of them
    // than the table expects.
    ASSERT_LT(c.stroke, strokes.size());
    const auto& st = strokes[c.stroke];
    EXPECT_EQ(static_cast<int>(st.size()), c.segments);
    EXPECT_EQ(st.front().x1, c.first[0] / 1000.0);
    EXPECT_EQ(st.front().y1, c.first[1] / 1000.0);
    EXPECT_EQ(st.back().x2, c.last[0] / 1000.0);
    EXPECT_EQ(st.back().y2, c.last[1] / 1000.0);
    // Measures this stroke alone and not the whole glyph. For 'r' the outer ring spans 175 to 815
    // in x, while its second stroke spans only 275 to 705.
    const Measured m = Measure(st);
    EXPECT_EQ(m.xMin, c.box[0] / 1000.0);
    EXPECT_EQ(m.xMax, c.box[1] / 1000.0);
    EXPECT_EQ(m.yMin, c.box[2] / 1000.0);
    EXPECT_EQ(m.yMax, c.box[3] / 1000.0);
  }
}

std::vector<GlyphSegment> Part(const GlyphSetData& set, int code, size_t from, size_t count) {
  const auto s = Segments(set, code);
  // A range beyond the end gives an empty list and not a shortened one. The comparison that uses
  // it then fails instead of reading past the segments.
  if (from + count > s.size()) return {};
  return std::vector<GlyphSegment>(s.begin() + from, s.begin() + from + count);
}

// Takes the first list by value, so the caller's list is not changed by the insertion.
std::vector<GlyphSegment> Concat(std::vector<GlyphSegment> a, const std::vector<GlyphSegment>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using SegKey = std::tuple<double, double, double, double>;

// Makes segments sortable and usable in a set. The direction is part of the key, so a segment and
// its reverse have different keys.
SegKey Key(const GlyphSegment& s) { return {s.x1, s.y1, s.x2, s.y2}; }

// Sets that draw characters with the drawings of another set, or one
// character with the beginning or end of another.
TEST(TechnicalTables, SharedDrawingsAreTheSame) {
  const GlyphSetData& mil = kGlyphSet_CCADFont_VF_MIL_STD;
  const GlyphSetData& leroy = kGlyphSet_CCADFont_VF_LEROY;
  const GlyphSetData& iso = kGlyphSet_CCADFont_VF_ISO;
  const GlyphSetData& mf = kGlyphSet_CCADFont_VF_MICROFILM;
  // This string and the next one together name each code from 33 to 126, so every vf_leroy glyph
  // is either claimed to equal the vf_mil_std one or claimed to differ. A redrawn glyph has to
  // move from one string to the other.
  for (char c : std::string("!#$&,:;@APU`abcdefghimnopqrsuwy{}~\"'*-/1<=>HINV[\\]^_ktvx|"))
    EXPECT_TRUE(SameSegments(Segments(leroy, c), Segments(mil, c))) << "vf_leroy " << c;
  // The full stop stands here although its segments are the same ones, because SameSegments minds
  // the order. The sorted comparison below deals with that case.
  for (char c : std::string("%()+.0234556789?BCDEFGJKLMOQRSTWXYZjlz"))
    EXPECT_FALSE(SameSegments(Segments(leroy, c), Segments(mil, c))) << "vf_leroy " << c;
  for (char c : std::string("@`{}~/[\\]^_|"))
    EXPECT_TRUE(SameSegments(Segments(iso, c), Segments(mil, c))) << "vf_iso " << c;

  // The leroy full stop: the vf_mil_std segments, drawn in another order.
  auto sorted = [](const std::vector<GlyphSegment>& v) {
    // Sorting the keys removes the drawing order but keeps the direction of each segment. Repeated
    // segments stay in the list, so they must occur equally often on both sides.
    std::vector<SegKey> k;
    for (const auto& s : v) k.push_back(Key(s));
    std::sort(k.begin(), k.end());
    return k;
  };
  EXPECT_EQ(sorted(Segments(leroy, '.')), sorted(Segments(mil, '.')));
  EXPECT_EQ(Segments(leroy, '.').size(), 12u);

  // Each pair gives two ways to reach one drawing. Part takes a start index and a number of
  // segments: the dot of the vf_microfilm '?' is its segments 11 to 19, which equal segments 1 to
  // 9 of '!'. Its '$' is the 'S' with one vertical bar added at the end, so the bar must be drawn
  // last.
  const struct {
    const char* what;
    std::vector<GlyphSegment> a, b;
  } same[] = {
      {"mil 1 = I", Segments(mil, '1'), Segments(mil, 'I')},
      {"leroy 0 = O", Segments(leroy, '0'), Segments(leroy, 'O')},
      {"leroy 1 = I", Segments(leroy, '1'), Segments(leroy, 'I')},
      {"leroy degree = first ring of %", Segments(leroy, '`'), Part(leroy, '%', 0, 12)},
      {"iso88591-m 0 = O", Segments(kGlyphSet_CCADFont_VF_ISO88591_M, '0'),
       Segments(kGlyphSet_CCADFont_VF_ISO88591_M, 'O')},
      {"iso88591-p 0 = O", Segments(kGlyphSet_CCADFont_VF_ISO88591_P, '0'),
       Segments(kGlyphSet_CCADFont_VF_ISO88591_P, 'O')},
      {"iso apostrophe", Segments(iso, '\''), Part(iso, '"', 0, 1)},
      {"iso full stop", Segments(iso, '.'), Part(iso, '!', 0, 8)},
      {"iso O", Segments(iso, 'O'), Part(iso, 'Q', 0, 22)},
      {"iso P", Segments(iso, 'P'), Part(iso, 'R', 0, 12)},
      {"iso upper dots", Part(iso, ';', 0, 8), Part(iso, ':', 8, 8)},
      {"microfilm $", Segments(mf, '$'),
       Concat(Segments(mf, 'S'), {{kMicrofilmRule.x(21), kMicrofilmRule.y(1), kMicrofilmRule.x(21), kMicrofilmRule.y(63)}})},
      {"microfilm ? dot", Part(mf, '?', 11, 9), Part(mf, '!', 1, 9)},
      {"microfilm degree", Segments(mf, '`'), Part(mf, '%', 0, 15)},
      {"microfilm -", Segments(mf, '-'), Part(mf, '+', 0, 1)},
      {"microfilm P", Segments(mf, 'P'), Part(mf, 'R', 0, 12)},
  };
  for (const auto& s : same) {
    // Two empty lists would count as the same, so a pair whose first part could not be cut out
    // must not pass by accident.
    EXPECT_FALSE(s.a.empty()) << s.what;
    EXPECT_TRUE(SameSegments(s.a, s.b)) << s.what;
  }
  // In ASCII a capital is 32 below its small letter. vf_microfilm draws both alike, which is why
  // its extra pairs are also added in the test below.
  for (char c = 'a'; c <= 'z'; ++c)
    EXPECT_TRUE(SameSegments(Segments(mf, c), Segments(mf, c - 32))) << "vf_microfilm " << c;
}

// No two codes of a set share a glyph beyond the pairs the sets name.
TEST(TechnicalTables, OnlyTheNamedCodesShareAGlyph) {
  // The pairs are written with the smaller code first, as the search below finds them: '0' is 48
  // and 'O' is 79. A pair written the other way round would never match.
  const struct {
    const char* font;
    const GlyphSetData* set;
    std::set<std::pair<int, int>> shared;
  } cases[] = {
      {"vf_fixed", &kGlyphSet_CCADFont_VF_FIXED, {}},
      {"vf_iso88591-m", &kGlyphSet_CCADFont_VF_ISO88591_M, {{'0', 'O'}}},
      {"vf_iges1003", &kGlyphSet_CCADFont_VF_IGES1003, {}},
      {"vf_mil_std", &kGlyphSet_CCADFont_VF_MIL_STD, {{'1', 'I'}}},
      {"vf_plot", &kGlyphSet_CCADFont_VF_PLOT, {}},
      {"vf_std", &kGlyphSet_CCADFont_VF_STD, {}},
      {"vf_iso", &kGlyphSet_CCADFont_VF_ISO, {}},
      {"vf_iso88591-p", &kGlyphSet_CCADFont_VF_ISO88591_P, {{'0', 'O'}}},
      {"vf_leroy", &kGlyphSet_CCADFont_VF_LEROY, {{'0', 'O'}, {'1', 'I'}}},
      {"vf_microfilm", &kGlyphSet_CCADFont_VF_MICROFILM, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    // Works on a copy, because the cases are constant and the 26 letter pairs of vf_microfilm are
    // added only here.
    std::set<std::pair<int, int>> shared = c.shared;
    if (c.set == &kGlyphSet_CCADFont_VF_MICROFILM)
      for (int u = 'A'; u <= 'Z'; ++u) shared.insert({u, u + 32});
    std::set<std::pair<int, int>> found;
    // Compares each code with all the codes above it, so a pair is met once and a glyph is not
    // compared with itself.
    for (int a = 33; a <= c.set->lastCode; ++a)
      for (int b = a + 1; b <= c.set->lastCode; ++b) {
        const auto sa = Segments(*c.set, a);
        // Blank codes are left out, since two glyphs without segments would otherwise count as a
        // shared drawing.
        if (!sa.empty() && SameSegments(sa, Segments(*c.set, b))) found.insert({a, b});
      }
    // Comparing whole sets fails in both directions: for a shared glyph that is not named, and for
    // a named pair that is no longer the same.
    EXPECT_EQ(found, shared);
  }
}

// Dots are small figures, never points: no set stores a segment of zero length.
TEST(TechnicalTables, NoSegmentHasZeroLength) {
  for (const GlyphSetData* set :
       {&kGlyphSet_CCADFont_VF_FIXED, &kGlyphSet_CCADFont_VF_ISO88591_M, &kGlyphSet_CCADFont_VF_IGES1003,
        &kGlyphSet_CCADFont_VF_MIL_STD, &kGlyphSet_CCADFont_VF_PLOT, &kGlyphSet_CCADFont_VF_STD,
        &kGlyphSet_CCADFont_VF_ISO, &kGlyphSet_CCADFont_VF_ISO88591_P, &kGlyphSet_CCADFont_VF_MICROFILM,
        &kGlyphSet_CCADFont_VF_LEROY}) {
    // Runs over the whole segment array of the set and not over the codes, so each stored segment
    // is seen without going through an entry.
    for (uint32_t i = 0; i < set->segmentTotal; ++i) {
      const GlyphSegment& s = set->segments[i];
      EXPECT_FALSE(s.x1 == s.x2 && s.y1 == s.y2) << set->fontName << " segment " << i;
    }
  }
}

int Repeats(const std::vector<GlyphSegment>& segs) {
  std::set<SegKey> seen;
  int n = 0;
  for (const GlyphSegment& s : segs) {
    // The key of the reversed segment finds a bar that is drawn out and then back, which would
    // otherwise look like two different segments.
    const SegKey k = Key(s), r{s.x2, s.y2, s.x1, s.y1};
    if (seen.count(k) || seen.count(r)) ++n;
    // Storing the forward key is enough, since both directions are looked up. Each further copy
    // counts again, so a segment drawn three times gives 2.
    seen.insert(k);
  }
  return n;
}

// Dots traced twice and bars drawn twice stay as drawn.
TEST(TechnicalTables, RepeatedSegmentsAreKept) {
  const GlyphSetData& iges = kGlyphSet_CCADFont_VF_IGES1003;
  const GlyphSetData& mil = kGlyphSet_CCADFont_VF_MIL_STD;
  // The repeats are part of the published drawings. Removing them as duplicates would lower the
  // segments and the counts checked above.
  const struct {
    const char* what;
    const GlyphSetData* set;
    int code;
    int segments, repeats;
  } cases[] = {
      {"iges .", &iges, '.', 12, 1}, {"iges :", &iges, ':', 24, 4}, {"iges ;", &iges, ';', 25, 3},
      {"iges 3", &iges, '3', 29, 1}, {"mil .", &mil, '.', 12, 2},   {"mil ,", &mil, ',', 15, 1},
      {"mil :", &mil, ':', 24, 4},   {"mil ;", &mil, ';', 25, 3},
  };
  for (const auto& c : cases) {
    const auto s = Segments(*c.set, c.code);
    EXPECT_EQ(static_cast<int>(s.size()), c.segments) << c.what;
    EXPECT_EQ(Repeats(s), c.repeats) << c.what;
  }
  // IGES 3 draws its middle bar out and back; the full stop's 12th segment
  // is its 8th again.
  const auto three = Segments(iges, '3');
  // Indices 14 and 15 are the 15th and 16th segments, the same bar from right to left and back.
  // This pair is the one repeat that the table above gives for '3'.
  EXPECT_TRUE(SameSegments({three[14], three[15]}, {{0.505, 0.56, 0.335, 0.56}, {0.335, 0.56, 0.505, 0.56}}));
  const auto stop = Segments(iges, '.');
  // Both run from (0.305, 0.23) to (0.305, 0.21), where the outline of the dot passes a second
  // time. Index 11 is the 12th segment and index 7 is the 8th.
  EXPECT_TRUE(SameSegments({stop[11]}, {stop[7]}));
  // Plot: the asterisk's bar and the t's crossbar are each drawn twice.
  const GlyphSetData& plot = kGlyphSet_CCADFont_VF_PLOT;
  const double y41 = kPlotRule.y(41);
  const auto star = Segments(plot, '*');
  ASSERT_EQ(star.size(), 4u);
  // The two bars lie on the same height but have different ends, 19 to 43 and then 44 to 20. They
  // are therefore no repeats in the sense of Repeats, and so they are checked here by their
  // coordinates.
  EXPECT_TRUE(SameSegments({star[0], star[3]}, {{kPlotRule.x(19), y41, kPlotRule.x(43), y41},
                                                {kPlotRule.x(44), y41, kPlotRule.x(20), y41}}));
  const auto t = Segments(plot, 't');
  ASSERT_EQ(t.size(), 9u);
  // The crossbar is both the first and the last stroke of the letter, once from 41 to 24 and once
  // from 45 to 19. The order of the strokes matters here, since the two are picked by index.
  EXPECT_TRUE(SameSegments({t[0], t[8]}, {{kPlotRule.x(41), y41, kPlotRule.x(24), y41},
                                          {kPlotRule.x(45), y41, kPlotRule.x(19), y41}}));
  // The doubled bars are counted like any other stroke: 4 segments in 4 strokes give 8, and the 9
  // segments of 't' in 3 strokes give 12.
  EXPECT_EQ(Entry(plot, '*').count, 8);
  EXPECT_EQ(Entry(plot, 't').count, 12);
}

// The vector fonts write the strokes of a glyph in ascending order of their
// first points, x first.
TEST(TechnicalTables, VectorFontStrokesStartInAscendingOrder) {
  for (const GlyphSetData* set : {&kGlyphSet_CCADFont_VF_STD, &kGlyphSet_CCADFont_VF_ISO, &kGlyphSet_CCADFont_VF_ISO88591_P,
                                  &kGlyphSet_CCADFont_VF_MICROFILM, &kGlyphSet_CCADFont_VF_LEROY}) {
    for (int code = 33; code <= 127; ++code) {
      const auto segs = Segments(*set, code);
      // Starts below any coordinate of the glyphs, so the first stroke always passes.
      std::pair<double, double> last{-1e9, -1e9};
      for (size_t i = 0; i < segs.size(); ++i) {
        // Skips segments that continue a stroke, because only the starting points are ordered. The
        // later points of a stroke may go anywhere.
        if (i > 0 && segs[i].x1 == segs[i - 1].x2 && segs[i].y1 == segs[i - 1].y2) continue;
        const std::pair<double, double> first{segs[i].x1, segs[i].y1};
        // Pairs compare x first and y second, and equal starts are allowed. '|' of vf_microfilm
        // starts its strokes at (3, 7), (3, 33) and (21, 54) in grid units, which is in order.
        EXPECT_LE(last, first) << set->fontName << " " << Name(code);
        last = first;
      }
    }
  }
}

TEST(TechnicalTables, StorageRulesGiveThePublishedDecimals) {
  // Tests the rules alone, without a table, so that a mistake in the rounding shows up here and
  // not as many failing glyphs. Among the values are exact halves such as kMilRule.x(2), negative
  // ones such as kIso91Rule.y(-18), and indices from the lists of exceptions such as
  // kLeroyRule.x(42).
  const struct {
    double stored, published;
  } cases[] = {
      {kFixedRule.x(15), 0.2344},      {kFixedRule.x(43), 0.6719},     {kFixedRule.y(60), 0.9375},
      {kIso91Rule.x(58), 0.8124},      {kIso91Rule.y(-18), -0.1978},   {kIso91Rule.y(71), 0.7802},
      {kIso91Rule.x(48), 0.7025},      {kIso91Rule.y(73), 0.8022},     {kMilRule.x(2), 0.2048},
      {kMilRule.x(42), 0.8018},        {kMilRule.y(10), 0.1493},       {kMilRule.y(-18), -0.2686},
      {kMilRule.y(67), 1.0},           {kPlotRule.x(36), 0.5454},      {kPlotRule.x(44), 0.6666},
      {kPlotRule.x(50), 0.7576},       {kPlotRule.y(67), 1.0151},      {kStdRule.x(1), 0.1901},
      {kStdRule.x(42), 0.8113},        {kStdRule.y(-34), -0.5151},     {kStdRule.y(50), 0.7576},
      {kIsoRule.x(34), 0.6824},        {kIsoRule.y(-22), -0.3283},     {kIsoRule.x(8), 0.2944},
      {kLeroyRule.x(42), 0.8018},      {kLeroyRule.y(-14), -0.2089},   {kMicrofilmRule.x(0), 0.175},
      {kMicrofilmRule.x(40), 0.781},   {kMicrofilmRule.y(34), 0.5151}, {kMicrofilmRule.y(-8), -0.1212},
  };
  for (const auto& c : cases) EXPECT_EQ(c.stored, c.published);
  // Every stored coordinate of vf_fixed is one of its eight x or sixteen y values.
  std::set<double> xs, ys;
  // Columns 15, 19 and so on up to 43 are the eight x values, and rows 0, 4 and so on up to 60 are
  // the sixteen y values.
  for (int i = 15; i <= 43; i += 4) xs.insert(kFixedRule.x(i));
  for (int j = 0; j <= 60; j += 4) ys.insert(kFixedRule.y(j));
  const GlyphSetData& fixed = kGlyphSet_CCADFont_VF_FIXED;
  for (uint32_t i = 0; i < fixed.segmentTotal; ++i) {
    const GlyphSegment& s = fixed.segments[i];
    // Looks the doubles up exactly, which works because the sets were filled by the same rule that
    // describes the stored values.
    EXPECT_TRUE(xs.count(s.x1) && xs.count(s.x2) && ys.count(s.y1) && ys.count(s.y2)) << i;
  }
}

// vf_std is the "std" lettering on the 1/66 grid: the same drawings, code for
// code ("std" closes its '~' with one extra segment of zero length).
TEST(TechnicalTables, StdAndVfStdShareTheirDrawings) {
  const GlyphSetData& std66 = kGlyphSet_CCADFont_VF_STD;
  const GlyphSetData& std100 = kGlyphSet_CMGCStdFont;
  for (int code = 33; code <= 126; ++code) {
    // The extra segment belongs to the "std" side, so it is added to the vf_std size before the
    // two are compared.
    const size_t extra = code == '~' ? 1 : 0;
    // Compares the number of segments only. The two letterings lie on different grids, so their
    // coordinates are not expected to be equal.
    EXPECT_EQ(Segments(std66, code).size() + extra, Segments(std100, code).size()) << Name(code);
  }
}

}  // namespace
}  // namespace qeLibrary
