// The geometry file reader: one AMPLE command per line, a create command
// opening each geometry and the commands after it adding to that geometry.
#include <algorithm>

#include "formats/boardstation/qeMbsText.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "geometry/qeUnits.h"

namespace qeLibrary {

using mbstext::Integer;
using mbstext::Lower;
using mbstext::Number;

namespace {

constexpr uint32_t kCommandSplit = 0x2000F01;
constexpr uint32_t kArgumentSplit = 0x82000241;

// Rotation and mirror of the sixteen orientation codes.
void Orientation(int32_t code, int32_t& angle, bool& mirrored) {
  // Indexed directly by the code, with entry 0 as filler. Each angle has two neighbouring codes,
  // one plain and one mirrored, but their order varies: 1 is plain and 2 mirrored at 0 degrees,
  // while 3 is mirrored and 4 plain at 180.
  static const int32_t kAngle[17] = {0, 0, 0, 180, 180, 90, 90, 270, 270, 315, 315, 135, 135, 45, 45, 225, 225};
  static const bool kMirror[17] = {false, false, true, true,  false, true,  false, false, true,
                                   false, true,  true, false, true,  false, false, true};
  // Keeps the index inside the tables: a code such as 0 or 17 reads as unrotated and unmirrored.
  if (code < 1 || code > 16) {
    angle = 0;
    mirrored = false;
    return;
  }
  angle = kAngle[code];
  mirrored = kMirror[code];
}

std::string_view TrimSpaces(std::string_view s) { return mbstext::TrimSet(s, " "); }

}  // namespace

// The unit is the one the current geometry holds at the moment of the call, or millimetres when
// there is no geometry. Lengths are converted as they are read, so a page command affects the
// commands after it, not those before.
double qePcbParserMBS::GeomLength(std::string_view token) {
  const stGEO_MBS* g = store.CurrentGeometry();
  return PhysicalLength(Number(token), g != nullptr ? g->pageUnit : QE_UNIT_MM);
}

// Used for values that do not depend on a geometry's page unit, such as component positions and
// reference text sizes.
double qePcbParserMBS::FileLength(double millimetres) const { return PhysicalLength(millimetres, QE_UNIT_MM); }

// Only the line counter is reset. Pending points, current point, terminals and templates are
// members that carry over from one command to the next, so the lines must be read in file order.
void qePcbParserMBS::ReadGeomText(std::string_view text, stMbsFileContext& ctx) {
  ctx.line = 0;
  mbstext::ForEachLine(text, [&](std::string_view line) {
    ++ctx.line;
    if (StopRequested()) return;
    ReadGeomLine(line, ctx);
  });
}

// Lines are trimmed here, so an indented command is accepted, unlike in ReadTechText. Blank lines
// and lines starting with '/' pass silently, while anything else without a '$' counts as skipped.
void qePcbParserMBS::ReadGeomLine(std::string_view raw, stMbsFileContext& ctx) {
  const std::string_view line = TrimSpaces(raw);
  if (line.empty() || line[0] == '/') return;
  if (line[0] != '$') {
    ++ctx.skipped;
    return;
  }
  // The buffers are reused for each line on the same thread. A reader gets a reference to them, so
  // it has to copy what it wants to keep.
  thread_local std::vector<std::string> parts;
  thread_local std::vector<std::string> a;
  mbstext::Split(line, '(', kCommandSplit, " );", parts);
  if (parts.size() != 2) {
    ++ctx.skipped;
    return;
  }
  mbstext::Split(parts[1], ',', kArgumentSplit, " \"", a);
  const uint32_t code = keywords.Lookup(eMbsTable::GeomCommand, parts[0]);
  const size_t n = a.size();
  // Where the result guards a reader, the minimum is what lets that reader index its first
  // arguments without testing the size again.
  auto check = [&](size_t min, size_t max) { return CheckTokenCount(ctx, line, n, min, max); };
  // Create commands are recognised by a shared bit rather than by single codes, so they are
  // handled ahead of the switch; ReadCreateGeometry keeps the exact code.
  if (code != 0 && (code & mbs::kCreateFamily) != 0) {
    check(1, 2);
    ReadCreateGeometry(a, code);
    geometryGiven = true;
    return;
  }
  switch (code) {
    case mbs::eGeomAdd: if (check(5, 9)) ReadAdd(a); break;
    case mbs::eGeomAddDimension: if (check(4, 6)) ReadAddDimension(a); break;
    case mbs::eGeomAttribute: if (check(2, 6)) ReadAttribute(a); break;
    case mbs::eGeomArc: if (check(8, 12)) ReadArc(a); break;
    case mbs::eGeomCircle: if (check(5, 7)) ReadCircle(a); break;
    case mbs::eGeomInitial:
      check(1, 3);
      pendingPoints.clear();
      // Starts a new point list, dropping unused points. Terminal commands then append to it until
      // a path, polygon or attribute takes the whole list.
      ReadPointList(a[0], false);
      break;
    case mbs::eGeomInternalName: if (check(2, 3)) ReadInternalName(a); break;
    case mbs::eGeomPage:
      // Six arguments are read as seven; fewer are skipped.
      if (n == 6 || check(7, 0)) ReadPage(a);
      break;
    case mbs::eGeomPath: if (check(2, 4)) ReadPath(a); break;
    case mbs::eGeomTemplatePathWidth:
      check(1, 0);
      // Converted with the page unit in force now, then kept as the width for arcs that leave
      // theirs empty.
      templatePathWidth = GeomLength(a[0]);
      break;
    case mbs::eGeomPointMode: check(1, 0); break;
    case mbs::eGeomPolygon:
      check(1, 3);
      ReadPolygon(a);
      break;
    case mbs::eGeomSelectPoint: if (check(2, 3)) ReadSelectPoint(a); break;
    case mbs::eGeomTemplateDimension: if (check(10, 30)) ReadTemplateDimension(a); break;
    case mbs::eGeomTemplateLayer:
      check(1, 2);
      // Kept as text; ReadAddDimension resolves it to a layer id only when a dimension is added.
      templateLayer = a[0];
      break;
    case mbs::eGeomTemplateLineStyle: check(1, 2); break;
    case mbs::eGeomTerminal:
      check(1, 2);
      // Appends, where the initial command replaces: an initial point [0,0] followed by a terminal
      // [10,0] leaves two pending points.
      ReadPointList(a[0], true);
      if (!pendingPoints.empty()) currentPoint = qePoint(pendingPoints.back().x, pendingPoints.back().y);
      break;
    case mbs::eGeomText: if (check(6, 16)) ReadText(a); break;
    case mbs::eGeomComment:
    case mbs::eGeomLockWindows: break;
    default: ++ctx.skipped; break;
  }
}

// From here on the readers attach their records to whatever geometry the store reports as current.
// The replace flag is looked up only when a second argument is given.
void qePcbParserMBS::ReadCreateGeometry(const std::vector<std::string>& a, uint32_t code) {
  stGEO_MBS g;
  g.command = static_cast<int32_t>(code);
  g.name = a[0];
  if (a.size() >= 2) g.replace = keywords.Lookup(eMbsTable::Option, Lower(a[1])) == mbs::eOptReplace;
  store.AddGeometry(g);
}

void qePcbParserMBS::ReadAdd(const std::vector<std::string>& a) {
  stADD_MBS r;
  r.name = a[0];
  r.x = GeomLength(a[1]);
  r.y = GeomLength(a[2]);
  r.pinName = a[3];
  r.orientation = Integer(a[4]);
  // The raw code is kept beside the angle and mirror flag worked out from it.
  Orientation(r.orientation, r.angle, r.mirrored);
  const size_t n = a.size();
  // The sixth and seventh arguments are taken only together: with exactly six arguments the sixth
  // is not stored.
  if (n >= 7 && n <= 9) {
    r.sixthArg = Integer(a[5]);
    r.seventhArg = Integer(a[6]);
    if (n >= 8) r.eighthArg = a[7];
    if (n == 9) r.ninthArg = a[8];
  }
  // Without a current geometry the record is dropped; the path, polygon, text, attribute and
  // dimension readers do the same.
  if (stGEO_MBS* g = store.CurrentGeometry()) g->adds.push_back(std::move(r));
}

// The number is what follows the first character, so T3 sets terminal 3 and a single character
// sets terminal 0. An empty argument sets nothing, and setting a number again replaces its point.
void qePcbParserMBS::SetTerminal(const std::string& argument, const qePoint& p) {
  if (argument.empty()) return;
  const int32_t number = argument.size() < 2 ? 0 : Integer(std::string_view(argument).substr(1));
  terminalPoints[number] = qePoint(p.x, p.y);
}

// Numbers are derived as in SetTerminal, except that an empty argument reads terminal 0. The
// lookup inserts a default point for an unknown number, which is why this method cannot be const.
qePoint qePcbParserMBS::GetTerminal(const std::string& argument) {
  const int32_t number = argument.size() < 2 ? 0 : Integer(std::string_view(argument).substr(1));
  return terminalPoints[number];
}

void qePcbParserMBS::ReadInternalName(const std::vector<std::string>& a) {
  if (a[1].empty()) return;
  const uint32_t option = keywords.Lookup(eMbsTable::Option, Lower(a[0]));
  if (option == mbs::eOptTerminal) {
    // Gives a number to the point reached by the latest point list or select command.
    SetTerminal(a[1], currentPoint);
  } else if (option == mbs::eOptNewtype) {
    if (a.size() < 3) {
      SetTerminal(a[1], currentPoint);
    } else {
      // Copies another terminal: arguments T2 and T1 give terminal 2 the point of terminal 1. The
      // lookup uses find, so an unknown source is not added to the map; the target then gets a
      // default point.
      const int32_t m = a[2].size() < 2 ? 0 : Integer(std::string_view(a[2]).substr(1));
      auto it = terminalPoints.find(m);
      SetTerminal(a[1], it == terminalPoints.end() ? qePoint() : it->second);
    }
  }
}

// Only the second argument is used, a pair such as [10, 20]. The current point moves while the
// pending points stay as they are.
void qePcbParserMBS::ReadSelectPoint(const std::vector<std::string>& a) {
  std::vector<std::string> pair;
  mbstext::Split(a[1], ',', mbstext::kTrim, "[ ]", pair);
  currentPoint.x = GeomLength(pair[0]);
  // A pair with one part has no y: it reads as 0.
  currentPoint.y = pair.size() > 1 ? GeomLength(pair[1]) : 0.0;
}

// The unit stored here drives each later GeomLength call for this geometry. The page's own numbers
// are kept as written, without conversion.
void qePcbParserMBS::ReadPage(const std::vector<std::string>& a) {
  stGEO_MBS* g = store.CurrentGeometry();
  if (g == nullptr) return;
  g->pageX = Number(a[0]);
  g->pageY = Number(a[1]);
  g->pageZ = Number(a[2]);
  g->pageUnit = static_cast<int32_t>(keywords.Lookup(eMbsTable::Option, Lower(a[3])));
  // Only the unit codes count; another option word is no unit.
  if (g->pageUnit > 6) g->pageUnit = 0;
  g->pageA = Number(a[4]);
  g->pageB = Number(a[5]);
}

// The text is cut at each comma and the brackets are stripped from the pieces: [0,0],[10,5] gives
// "[0", "0]", "[10", "5]" and so the points (0,0) and (10,5). With append false the earlier points
// are dropped even if the argument yields none.
void qePcbParserMBS::ReadPointList(const std::string& argument, bool append) {
  std::vector<std::string> parts;
  mbstext::Split(argument, ',', 0, "", parts);
  if (!append) pendingPoints.clear();
  // A lone x at the end of the list has no y: it reads as 0.
  for (size_t i = 0; i < parts.size(); i += 2) {
    auto strip = [](std::string_view s) {
      while (!s.empty() && s.front() == '[') s.remove_prefix(1);
      while (!s.empty() && s.back() == ']') s.remove_suffix(1);
      return s;
    };
    const double x = GeomLength(strip(parts[i]));
    const double y = i + 1 < parts.size() ? GeomLength(strip(parts[i + 1])) : 0.0;
    pendingPoints.emplace_back(x, y);
  }
  // Callers rely on this: a terminal named in the same command as the points is set at the last of
  // them. A list without parts leaves the current point alone.
  if (!pendingPoints.empty() && !parts.empty()) currentPoint = qePoint(pendingPoints.back().x, pendingPoints.back().y);
}

// The arc is given by three points, written in the command or taken from the pending list.
void qePcbParserMBS::ReadArc(const std::vector<std::string>& a) {
  const size_t n = std::min<size_t>(a.size(), 12);
  stARC_MBS r;
  r.layer = mbstext::Upper(a[0]);
  bool anyEmpty = false;
  for (size_t i = 0; i < 5; ++i) anyEmpty = anyEmpty || a[i].empty();
  // An empty value among the first five arguments means the points were given beforehand. The
  // first three pending points are then used and, unlike in ReadPath, remain pending. With fewer
  // than three, the arguments are read after all.
  if (anyEmpty && pendingPoints.size() >= 3) {
    r.x1 = pendingPoints[0].x, r.y1 = pendingPoints[0].y;
    r.x2 = pendingPoints[1].x, r.y2 = pendingPoints[1].y;
    r.x3 = pendingPoints[2].x, r.y3 = pendingPoints[2].y;
  } else {
    r.x1 = GeomLength(a[1]), r.y1 = GeomLength(a[2]), r.x2 = GeomLength(a[3]);
    r.y2 = GeomLength(a[4]), r.x3 = GeomLength(a[5]), r.y3 = GeomLength(a[6]);
  }
  // An empty width falls back to the template path width, already converted when it was read.
  r.width = a[7].empty() ? templatePathWidth : GeomLength(a[7]);
  auto option = [&](size_t i) { return keywords.Lookup(eMbsTable::Option, Lower(a[i])); };
  if (n >= 12) r.fitArc = option(11) == mbs::eOptFitarc;
  if (n >= 11) r.radius = option(10) == mbs::eOptRadius;
  if (n >= 10) r.center = option(9) == mbs::eOptCenter;
  // The terminal goes to the arc's third point, not to the current point.
  if (n >= 9 && !a[8].empty()) SetTerminal(a[8], qePoint(r.x3, r.y3));
  store.AddArc(r);
}

void qePcbParserMBS::ReadCircle(const std::vector<std::string>& a) {
  stCIR_MBS r;
  r.layer = mbstext::Upper(a[0]);
  r.x = GeomLength(a[1]);
  r.y = GeomLength(a[2]);
  r.diameter = GeomLength(a[3]);
  r.width = GeomLength(a[4]);
  const size_t n = a.size();
  // The radius option is the seventh argument; with fewer the record keeps its default.
  if (n == 7) r.isRadius = keywords.Lookup(eMbsTable::Option, Lower(a[6])) == mbs::eOptRadius;
  // A named terminal is placed at the centre of the circle.
  if ((n == 6 || n == 7) && !a[5].empty()) SetTerminal(a[5], qePoint(r.x, r.y));
  store.AddCircle(r);
}

void qePcbParserMBS::ReadPath(const std::vector<std::string>& a) {
  const size_t n = std::min<size_t>(a.size(), 4);
  stPATH_MBS r;
  r.layer = mbstext::Upper(a[0]);
  r.width = GeomLength(a[1]);
  // The order matters: inline points replace the pending ones and move the current point, the
  // terminal is then set there, and only after that is the list handed over. Without a fourth
  // argument the path takes the points of earlier commands.
  if (n == 4) ReadPointList(a[3], false);
  if (n >= 3 && !a[2].empty()) SetTerminal(a[2], currentPoint);
  r.points = std::move(pendingPoints);
  // A moved-from vector has no guaranteed content, so it is cleared to let the next command start
  // with an empty list.
  pendingPoints.clear();
  if (stGEO_MBS* g = store.CurrentGeometry()) g->paths.push_back(std::move(r));
}

// Works as ReadPath does, but there is no width, so the terminal and the points each stand one
// argument earlier.
void qePcbParserMBS::ReadPolygon(const std::vector<std::string>& a) {
  const size_t n = std::min<size_t>(a.size(), 3);
  stPOLY_MBS r;
  r.layer = mbstext::Upper(a[0]);
  if (n == 3) ReadPointList(a[2], false);
  if (n >= 2 && !a[1].empty()) SetTerminal(a[1], currentPoint);
  r.points = std::move(pendingPoints);
  pendingPoints.clear();
  if (stGEO_MBS* g = store.CurrentGeometry()) g->polygons.push_back(std::move(r));
}

void qePcbParserMBS::ReadText(const std::vector<std::string>& a) {
  const size_t n = std::min<size_t>(a.size(), 16);
  stTEXT_MBS r;
  r.layer = mbstext::Upper(a[0]);
  r.text = a[1];
  r.x = GeomLength(a[2]);
  r.y = GeomLength(a[3]);
  r.height = GeomLength(a[4]);
  auto option = [&](size_t i) { return keywords.Lookup(eMbsTable::Option, Lower(a[i])); };
  // The sixth argument is certain to exist because the caller requires at least six.
  r.justification = static_cast<int32_t>(option(5));
  // Each further argument is optional by position; one that is not there leaves the record's
  // default.
  if (n >= 7) r.rotation = Integer(a[6]);
  if (n >= 8) r.ratio = Number(a[7]);
  if (n >= 9) r.strokeWidth = GeomLength(a[8]);
  if (n >= 10) r.font = a[9];
  if (n >= 11) r.style = Lower(a[10]);
  if (n >= 12) r.value12 = Number(a[11]);
  if (n >= 13) r.value13 = Number(a[12]);
  // The last three options also keep their default when given but empty, so a later one can be set
  // without the earlier.
  if (n >= 14 && !a[13].empty()) r.vertical = option(13) == mbs::eOptVertical;
  // Any word other than the mirror option, even an unknown one, marks the text as not mirrored.
  if (n >= 15 && !a[14].empty()) r.notMirrored = option(14) != mbs::eOptMirror;
  if (n >= 16 && !a[15].empty()) r.rightReading = option(15) == mbs::eOptRightReading;
  if (stGEO_MBS* g = store.CurrentGeometry()) g->texts.push_back(std::move(r));
}

void qePcbParserMBS::ReadAttribute(const std::vector<std::string>& a) {
  const size_t n = std::min<size_t>(a.size(), 6);
  stATTR_MBS r;
  std::string name = a[0];
  // Names with something between the two parts, such as ARTWORK_3_LAYER_DEFINITION, share one
  // code, since a table of fixed names could not list each number. BindLayer finds the definitions
  // by this code.
  if (mbstext::ContainsNoCase(name, "ARTWORK_") && mbstext::ContainsNoCase(name, "_LAYER_DEFINITION")) {
    r.code = static_cast<int32_t>(mbs::kArtworkLayerDefinition);
  } else {
    mbstext::MakeUpper(name);
    r.code = static_cast<int32_t>(keywords.Lookup(eMbsTable::Property, name));
  }
  r.name = name;
  r.value = a[1];
  // Points come before the terminal for the same reason as in ReadPath. An attribute without
  // inline points takes over the pending ones.
  if (n == 6) ReadPointList(a[5], false);
  if (n >= 5 && !a[4].empty()) SetTerminal(a[4], currentPoint);
  // The two flags are looked up as written.
  if (n >= 4) r.scale = keywords.Lookup(eMbsTable::Option, a[3]) == mbs::eOptScale;
  if (n >= 3) r.mark = keywords.Lookup(eMbsTable::Option, a[2]) == mbs::eOptMark;
  r.points = std::move(pendingPoints);
  pendingPoints.clear();
  // The board default is also kept in the parser, so it is recorded even when there is no current
  // geometry.
  if (r.name == "BOARD_DEFAULT_PADSTACK") boardDefaultPadstack = r.value;
  if (stGEO_MBS* g = store.CurrentGeometry()) {
    // Has to come before the push below, which moves the name and value out of the record.
    if (r.name == "BOARD_DEFAULT_PADSTACK" || r.name == "COMPONENT_DEFAULT_PADSTACK") g->defaultPadstack = r.value;
    g->attributes.push_back(std::move(r));
  }
}

void qePcbParserMBS::ReadAddDimension(const std::vector<std::string>& a) {
  const size_t n = std::min<size_t>(a.size(), 6);
  stDIM_MBS r;
  // Resolving can add a layer: an unknown template layer name is registered as a user layer by
  // ResolveLayerName.
  r.layer = static_cast<int32_t>(ResolveLayerName(templateLayer, 1));
  r.kind = static_cast<int32_t>(keywords.Lookup(eMbsTable::Option, Lower(a[0])));
  r.from = GetTerminal(a[1]);
  r.to = GetTerminal(a[2]);
  std::vector<std::string> pos;
  mbstext::Split(a[3], ',', mbstext::kTrim | mbstext::kDropEmpty, " []", pos);
  // A position with fewer than two parts reads its missing parts as 0.
  r.textX = pos.size() > 0 ? Number(pos[0]) : 0.0;
  r.textY = pos.size() > 1 ? Number(pos[1]) : 0.0;
  if (n == 6) ReadPointList(a[5], false);
  if (n >= 5) r.clearanceCheck = keywords.Lookup(eMbsTable::Option, Lower(a[4])) == mbs::eOptClearanceCheck;
  r.dimTemplate = dimensionTemplate;
  stGEO_MBS* g = store.CurrentGeometry();
  // A layer id with nothing above its low twelve bits drops the dimension: 1 is dropped, while a
  // user layer such as 0x11000001 is kept.
  if (g != nullptr && (static_cast<uint32_t>(r.layer) & ~0xFFFu) != 0) g->dimensions.push_back(std::move(r));
}

// Starts from a fresh template, so arguments left out return to their defaults instead of keeping
// the previous template's values.
void qePcbParserMBS::ReadTemplateDimension(const std::vector<std::string>& a) {
  stDimTemplateMBS t;
  const size_t n = std::min<size_t>(a.size(), 30);
  auto opt = [&](size_t i) { return keywords.Lookup(eMbsTable::Option, Lower(a[i])); };
  // k is the one-based argument position, so argument k is a[k - 1] and the loop ends at the last
  // one given.
  for (size_t k = 1; k <= n; ++k) {
    const std::string& v = a[k - 1];
    switch (k) {
      case 1: t.s1 = Integer(v); break;
      case 2: t.s2 = Lower(v); break;
      case 3: t.s3 = Integer(v); break;
      case 4: t.s4 = Number(v); break;
      case 5: t.s5 = Number(v); break;
      case 6: t.s6 = Integer(v); break;
      case 7: t.s7 = Lower(v); break;
      case 8: t.s8 = Integer(v); break;
      case 9: t.s9 = Number(v); break;
      case 10: t.s10 = Number(v); break;
      case 11: t.s11 = v; break;
      case 12: t.s12 = Number(v); break;
      case 13: t.s13 = Number(v); break;
      case 14: t.s14 = Integer(v); break;
      case 15: t.s15 = Number(v); break;
      case 16: t.s16 = Lower(v); break;
      // Looked up as written, while positions 28 to 30 are lower-cased first.
      case 17: t.s17 = keywords.Lookup(eMbsTable::Option, v) == mbs::eOptCenter; break;
      case 18: t.s18 = Number(v); break;
      case 19: t.s19 = v; break;
      case 20: t.s20 = v; break;
      case 21: t.s21 = Number(v); break;
      case 22: t.s22 = Number(v); break;
      case 23: t.s23 = v; break;
      case 24: t.s24 = Number(v); break;
      case 25: t.s25 = Integer(v); break;
      case 26: t.s26 = Integer(v); break;
      case 27: t.s27 = Integer(v); break;
      case 28: t.s28 = opt(k - 1) == mbs::eOptValue; break;
      case 29: t.s29 = opt(k - 1) == mbs::eOptBox; break;
      case 30: t.s30 = opt(k - 1) == mbs::eOptLeadzero; break;
      default: break;
    }
  }
  dimensionTemplate = t;
}

}  // namespace qeLibrary
