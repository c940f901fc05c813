/*
 * Condenses a parsed exchange file into counts and a bounding box, then prints them as text, one
 * item per line. The counts come from the lengths of the record lists, not from the nCnt fields
 * read with them. One Extent gathers the box across board shapes, pins, components and nets while
 * the same pass adds up the per-component and per-net totals.
 */
#include "formats/qea/qeQeaSummary.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace qeLibrary {

namespace {

// Grows the bounds inside the summary it points to, so that summary must outlive it. The first
// point sets both limits, which keeps the origin out of the box unless something lies there.
struct Extent {
  stQeaSummary* s;
  void Add(double x, double y) {
    if (!s->hasBounds) {
      s->minX = s->maxX = x;
      s->minY = s->maxY = y;
      s->hasBounds = true;
      return;
    }
    s->minX = std::min(s->minX, x);
    s->maxX = std::max(s->maxX, x);
    s->minY = std::min(s->minY, y);
    s->maxY = std::max(s->maxY, y);
  }
  void Add(const qeQeaPoints& points) {
    for (int32_t i = 0; i < points.GetCount(); ++i) {
      const qePoint& p = points.GetAt(i);
      if (p.r == 0) Add(p.x, p.y);  // arc centres lie off the outline
    }
  }
};

// Segments a trace makes: an arc vertex takes the point after it along.
void CountSegments(const qeQeaPoints& points, stQeaSummary& s) {
  // Point 0 only starts the trace, so counting begins at 1. For A, B, centre, C, D the steps are B
  // (segment), centre with C (arc) and D (segment): two segments and one arc.
  for (int32_t i = 1; i < points.GetCount();) {
    if (points.GetAt(i).r != 0) {
      // An arc centre with no point after it has no end, so it is not counted.
      if (i + 1 >= points.GetCount()) break;
      ++s.arcs;
      i += 2;
    } else {
      ++s.segments;
      i += 1;
    }
  }
}

// Writes the shortest text that reads back as the same double, whatever the locale: 25.0 gives 25.
// That form fits well within 64 characters, so the result's error code is not checked.
std::string Number(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

stQeaSummary qeSummariseQea(const qePcbTransUtilQEA& r) {
  stQeaSummary s;
  Extent extent{&s};
  s.layers = r.layers.GetCount();
  s.pads = r.padLibs.GetCount();
  s.holes = r.holeLibs.GetCount();
  s.padstacks = r.stackLibs.GetCount();
  s.cells = r.compLibs.GetCount();
  s.boardPins = r.layoutPins.GetCount();
  s.boardTexts = r.layoutLabels.GetCount();
  s.boardShapes = r.layoutShapes.GetCount();
  s.components = r.comps.GetCount();
  s.nets = r.nets.GetCount();
  for (int32_t i = 0; i < r.layoutShapes.GetCount(); ++i) extent.Add(r.layoutShapes.GetAt(i).points);
  for (int32_t i = 0; i < r.layoutPins.GetCount(); ++i) extent.Add(r.layoutPins.GetAt(i).nX, r.layoutPins.GetAt(i).nY);
  for (int32_t i = 0; i < r.comps.GetCount(); ++i) {
    const stCOMP_QEA& c = r.comps.GetAt(i);
    // Summed over the components and kept apart from boardPins, which counts only the layout's own
    // pins.
    s.componentPins += c.pins.GetCount();
    extent.Add(c.nX, c.nY);
    for (int32_t k = 0; k < c.pins.GetCount(); ++k) extent.Add(c.pins.GetAt(k).nX, c.pins.GetAt(k).nY);
  }
  for (int32_t i = 0; i < r.nets.GetCount(); ++i) {
    const stNET_QEA& n = r.nets.GetAt(i);
    s.traces += n.traces.GetCount();
    for (int32_t k = 0; k < n.traces.GetCount(); ++k) {
      CountSegments(n.traces.GetAt(k).points, s);
      extent.Add(n.traces.GetAt(k).points);
    }
    s.fills += n.fills.GetCount();
    for (int32_t k = 0; k < n.fills.GetCount(); ++k) extent.Add(n.fills.GetAt(k).points);
    s.vias += n.vias.GetCount();
    for (int32_t k = 0; k < n.vias.GetCount(); ++k) extent.Add(n.vias.GetAt(k).nX, n.vias.GetAt(k).nY);
    // Teardrops and tie legs are counted but do not widen the bounds.
    s.teardrops += n.tears.GetCount();
    s.tieLegs += n.ties.GetCount();
  }
  return s;
}

std::string qeFormatQeaSummary(const stQeaSummary& s) {
  // The order of the rows is the order of the printed lines.
  const struct {
    const char* name;
    int32_t count;
  } rows[] = {
      {"layers", s.layers},       {"pads", s.pads},
      {"holes", s.holes},         {"padstacks", s.padstacks},
      {"cells", s.cells},         {"board pins", s.boardPins},
      {"board texts", s.boardTexts}, {"board shapes", s.boardShapes},
      {"components", s.components}, {"component pins", s.componentPins},
      {"nets", s.nets},           {"traces", s.traces},
      {"segments", s.segments},   {"arcs", s.arcs},
      {"fills", s.fills},         {"vias", s.vias},
      {"teardrops", s.teardrops}, {"tie legs", s.tieLegs},
  };
  std::string out;
  // The longest name has 14 characters and an int32_t takes at most 11, so a row stays far below
  // this size.
  char line[160];
  for (const auto& row : rows) {
    std::snprintf(line, sizeof line, "%s: %d\n", row.name, row.count);
    out += line;
  }
  // Without a single point the limits hold no meaning, so the word none replaces them; otherwise
  // the order is minimum x, minimum y, maximum x, maximum y.
  if (s.hasBounds) {
    out += "bounds: " + Number(s.minX) + " " + Number(s.minY) + " " + Number(s.maxX) + " " +
           Number(s.maxY) + "\n";
  } else {
    out += "bounds: none\n";
  }
  return out;
}

}  // namespace qeLibrary
