// The traces file reader: parent lines announce how many child lines
// follow, and the children fill the lists so sized by index. Announced
// counts are bounded by the lines left in the file, so a damaged count
// cannot size a list beyond what the file could fill; lists whose children
// did not all come are cut to those that did.
#include <algorithm>

#include "formats/boardstation/qeMbsText.h"
#include "formats/boardstation/qePcbParserMBS.h"

namespace qeLibrary {

using mbstext::Integer;
using mbstext::Number;
using mbstext::Upper;

namespace {

// Limits what Split does with each line of the traces file; it is handed over unchanged for every
// line.
constexpr uint32_t kTracesSplit = 0xF02;

// The running indices and flags of one traces file.
struct stTraceState {
  // Each index counts the children received so far under the current parent, so it is both the
  // slot for the next child and the length to cut the list to afterwards.
  int32_t layerRef = 0, wire = 0, segment = 0, area = 0, island = 0, vertex = 0, tie = 0;
  // The accepted flags say whether child lines may be stored; the open flags say whether a parent
  // still has lists to cut.
  bool segmentsAccepted = false, fillAccepted = false, verticesAccepted = false;
  bool wireOpen = false, fillOpen = false, areaOpen = false;
};

}  // namespace

// Makes one pass over the lines, switching on the keyword in the first token. A parent line closes
// the previous run, stores its record with lists sized to the announced count and resets the child
// index; child lines then fill those lists by position.
void qePcbParserMBS::ReadTracesText(std::string_view text, stMbsFileContext& ctx) {
  const std::vector<std::string_view> lines = mbstext::Lines(text);
  ctx.linesTotal = static_cast<int32_t>(lines.size());
  stTraceState s;
  std::vector<std::string> t;
  qePcbTransUtilMBS& st = store;
  // A reference rather than a copy, so a units line changes the scale for the lines after it,
  // while lengths already read keep the old one.
  const double& div = tracesUnitDivisor;
  // Indexes the tokens without a range test, so the token count must be checked before it is used.
  auto coord = [&](size_t i) { return FileLength(Number(t[i]) / div); };
  auto bounded = [&](int32_t count) {
    const int32_t left = ctx.linesTotal - ctx.line;
    return std::clamp(count, 0, std::max(left, 0));
  };
  // Children still owed when their parent's run ends are cut off.
  auto closePoints = [&]() {
    // A list already cut to s.vertex loses nothing on a second call, so several closers may run
    // this for the same run.
    if (s.verticesAccepted) ctx.truncated += st.CutCurrentPoints(s.vertex);
  };
  auto closeArea = [&]() {
    if (s.areaOpen) ctx.truncated += st.CutCurrentTies(s.tie);
    s.areaOpen = false;
  };
  // Works from the inside out: points and ties belong to entries of the area and island lists,
  // which are cut last.
  auto closeFill = [&]() {
    closePoints();
    closeArea();
    if (s.fillOpen) ctx.truncated += st.CutCurrentFillAreas(s.area, s.island);
    s.fillOpen = false;
  };
  auto closeWire = [&]() {
    // With 3 segments announced and 2 received, this drops one entry and adds 1 to ctx.truncated.
    if (s.wireOpen) ctx.truncated += st.CutCurrentSegments(s.segment);
    s.wireOpen = false;
  };

  for (size_t li = 0; li < lines.size(); ++li) {
    // Set before anything else in the loop, because bounded() measures the remaining lines from
    // it.
    ctx.line = static_cast<int32_t>(li) + 1;
    if (StopRequested()) return;
    const std::string_view line = lines[li];
    if (line.empty()) continue;
    mbstext::Split(line, ' ', kTracesSplit, "", t);
    if (t.empty()) continue;
    const size_t n = t.size();
    auto check = [&](size_t min, size_t max) { return CheckTokenCount(ctx, line, n, min, max); };
    switch (keywords.Lookup(eMbsTable::TracesKeyword, t[0])) {
      case mbs::eFileComment:
        if (n < 2) break;
        // A comment line whose second token is the net keyword is data: its name applies to the
        // guides and wires that follow, until the next such line. Other comment lines are
        // collected as text.
        if (keywords.Lookup(eMbsTable::TracesKeyword, t[1]) == mbs::eTracesNet) {
          if (check(3, 0)) traceNetName = Upper(mbstext::StripSingleQuotes(t[2]));
        } else {
          tracesComment.append(line);
        }
        break;
      case mbs::eFileUnits:
        if (check(2, 0) && Upper(t[1]) == "TN") {
          // From here on a coordinate of 250000 becomes 2.5 before FileLength converts it.
          tracesUnitDivisor = 100000.0;
          st.unitFactor = 100000.0;
          tracesUnitMm = true;
        }
        break;
      case mbs::eTracesSt:
        if (!check(5, 9)) break;
        if (n == 5) {
          // The open wire has to be cut first, because PresizeTraces replaces the whole wire list
          // and forgets the current wire.
          closeWire();
          st.originX = coord(1);
          st.originY = coord(2);
          st.layerCount = bounded(Integer(t[3]));
          st.wireCount = bounded(Integer(t[4]));
          st.PresizeTraces(st.layerCount, st.wireCount);
        } else if (n == 9) {
          tracesStart.assign(line);
        }
        break;
      case mbs::eTracesXrf:
        if (!check(3, 0)) break;
        {
          stXRF_MBS r;
          r.number = Integer(t[1]);
          r.name = Upper(t[2]);
          // Null means more references came than were announced; such a layer is not mapped
          // either. The index still advances, so it counts the lines received.
          if (st.SetLayerRef(r, s.layerRef) != nullptr) mapPhysicalLayerNumber[r.name] = r.number;
          ++s.layerRef;
        }
        break;
      case mbs::eTracesTet: st.tetLines.push_back(stTET_MBS{std::string(line)}); break;
      case mbs::eTracesTtt:
        if (check(6, 0))
          st.traceTypes.push_back(stTTT_MBS{Integer(t[1]), coord(2), Integer(t[3]), Integer(t[4]), Integer(t[5])});
        break;
      case mbs::eTracesGui: {
        closeWire();
        s.segmentsAccepted = false;
        if (check(7, 0)) {
          st.guides.push_back(stGUI_MBS{coord(1), coord(2), Integer(t[3]), coord(4), coord(5), Integer(t[6]),
                                      traceNetName});
          s.segmentsAccepted = true;
        }
        s.segment = 0;
        break;
      }
      case mbs::eTracesWir:
      case mbs::eTracesInc:
      case mbs::eTracesAnt: {
        closeWire();
        const uint32_t code = keywords.Lookup(eMbsTable::TracesKeyword, t[0]);
        // The three wire keywords share one record but differ in the token counts they accept.
        const bool ok = code == mbs::eTracesInc ? check(8, 0) : code == mbs::eTracesWir ? check(6, 0) : check(6, 8);
        s.segmentsAccepted = false;
        if (ok) {
          stWIR_MBS r;
          r.netName = traceNetName;
          r.kind = static_cast<int32_t>(code);
          r.segmentCount = bounded(Integer(t[1]));
          r.x1 = coord(2);
          r.y1 = coord(3);
          // Eight tokens carry a layer number after each end point. Otherwise the two points stand
          // side by side and both layers keep their defaults.
          if (n == 8) {
            r.layer1 = Integer(t[4]);
            r.x2 = coord(5);
            r.y2 = coord(6);
            r.layer2 = Integer(t[7]);
          } else {
            r.x2 = coord(4);
            r.y2 = coord(5);
          }
          // A wire beyond the announced count is still kept, because AddWire appends when the
          // index is outside the list.
          s.segmentsAccepted = st.AddWire(r, s.wire);
          s.wireOpen = s.segmentsAccepted;
        }
        s.segment = 0;
        // Advances for a rejected line too, which leaves a default entry in its slot and keeps
        // later wires at their announced positions.
        ++s.wire;
        break;
      }
      case mbs::eTracesSeg:
        if (!check(5, 6) || !s.segmentsAccepted) break;
        {
          stSEG_MBS r;
          r.x = coord(1);
          r.y = coord(2);
          r.layer = Integer(t[3]);
          r.width = FileLength(Number(t[4]) / div);
          r.widthText = t[4];
          if (n == 6) r.extra = t[5];
          // Segments past the announced count are dropped by the store, yet still counted; the
          // later cut then finds nothing to remove.
          st.SetSegment(r, s.segment);
          ++s.segment;
        }
        break;
      case mbs::eTracesPrp:
        if (!check(3, 0)) break;
        // The segment is null until the current wire has received one, and the property is then
        // ignored.
        if (stSEG_MBS* seg = st.CurrentSegment()) seg->properties.push_back(stPRP_MBS{t[1], t[2]});
        break;
      case mbs::eTracesFil: {
        // Must run before AddFill, since the cuts act on the store's current fill, which AddFill
        // replaces.
        closeFill();
        s.fillAccepted = false;
        if (check(17, 22)) {
          stFIL_MBS r;
          r.netName = Upper(mbstext::StripSingleQuotes(t[1]));
          r.layerName = std::string(mbstext::StripSingleQuotes(t[2]));
          r.fillKind = static_cast<int32_t>(keywords.Lookup(eMbsTable::FillType, t[3]));
          r.vertexCount = bounded(Integer(t[4]));
          r.areaCount = bounded(Integer(t[5]));
          r.islandCount = bounded(Integer(t[6]));
          r.number7 = Integer(t[7]);
          r.number8 = Integer(t[8]);
          r.width = coord(9);
          r.number10 = Number(t[10]);
          r.number11 = Integer(t[11]);
          r.number12 = Integer(t[12]);
          r.hatched = n == 22;
          size_t k = 0;
          // The hatched form puts five tokens before the flag. With 22 tokens the flag is t[18]
          // and the texts are t[19] to t[21]; with 17 they are t[13] and t[14] to t[16].
          if (r.hatched) {
            r.hatch1 = FileLength(Number(t[14]));
            r.hatch2 = FileLength(Number(t[15]));
            r.hatch3 = FileLength(Number(t[16]));
            r.hatch4 = FileLength(Number(t[17]));
            k = 5;
          }
          r.flag = mbstext::IsTrue(t[13 + k]);
          if (14 + k < n) r.text1 = t[14 + k];
          if (15 + k < n) r.text2 = t[15 + k];
          if (16 + k < n) r.text3 = t[16 + k];
          s.fillAccepted = st.AddFill(r);
          s.fillOpen = s.fillAccepted;
        }
        s.area = s.island = s.vertex = 0;
        s.verticesAccepted = true;
        break;
      }
      case mbs::eTracesAre:
      case mbs::eTracesIsl:
        // Closing comes before the flag is cleared, because closePoints tests that flag. The
        // vertices after these two keywords are then ignored until a line that accepts them again.
        closePoints();
        s.verticesAccepted = false;
        break;
      case mbs::eTracesArs:
        if (!check(7, 14) || !s.fillAccepted) break;
        // Points and ties of the previous area are cut while it is still the store's current area;
        // SetArea moves on to the new one.
        closePoints();
        closeArea();
        {
          stARE_MBS r;
          r.kind = static_cast<int32_t>(mbs::eTracesArs);
          r.netName = std::string(mbstext::StripSingleQuotes(t[1]));
          r.layerName = std::string(mbstext::StripSingleQuotes(t[2]));
          r.fillWord = Upper(t[3]);
          r.vertexCount = bounded(Integer(t[4]));
          r.width = coord(5);
          r.number6 = Integer(t[6]);
          if (n > 7) {
            // The tie flag and tie count are the last two of 14 tokens, t[12] and t[13]; in the
            // shorter forms they are t[7] and, if present, t[8].
            const size_t j = n == 14 ? 12 : 7;
            r.hasTies = mbstext::IsTrue(t[j]);
            if (j + 1 < n) r.tieCount = bounded(Integer(t[j + 1]));
          }
          s.areaOpen = st.SetArea(r, s.area);
          // A refused area leaves the store pointing at the earlier points, so the target is
          // cleared to keep this area's vertices from overwriting them.
          if (!s.areaOpen) st.pointsKind = qePcbTransUtilMBS::ePoints::None;
          ++s.area;
        }
        s.vertex = s.tie = 0;
        s.verticesAccepted = true;
        break;
      case mbs::eTracesIss:
        if (!check(2, 0) || !s.fillAccepted) break;
        // Only the points are closed: an island does not end the open area, whose ties may still
        // follow and continue at s.tie.
        closePoints();
        {
          stISL_MBS r;
          r.kind = static_cast<int32_t>(mbs::eTracesIss);
          r.vertexCount = bounded(Integer(t[1]));
          if (!st.SetIsland(r, s.island)) st.pointsKind = qePcbTransUtilMBS::ePoints::None;
          ++s.island;
        }
        s.vertex = 0;
        s.verticesAccepted = true;
        break;
      case mbs::eTracesVer:
        if (!check(3, 0) || !s.fillAccepted || !s.verticesAccepted) break;
        if (std::vector<qePoint>* p = st.CurrentPoints()) {
          if (s.vertex >= 0 && static_cast<size_t>(s.vertex) < p->size())
            (*p)[static_cast<size_t>(s.vertex)] = qePoint(coord(1), coord(2));
        }
        // Counts vertices beyond the list as well. With 4 announced, a fifth is dropped here,
        // while only 3 received lead to a cut of one.
        ++s.vertex;
        break;
      case mbs::eTracesTti:
        // Both coordinates need t[1] and t[2], so a shorter line stops here. Beyond that the
        // result of check() is not used, and a line of another length still stores its point.
        if (n < 3 || !s.fillAccepted) {
          check(4, 8);
          break;
        }
        check(4, 8);
        {
          stTTI_MBS r;
          r.x = coord(1);
          r.y = coord(2);
          if (n == 4 && !t[3].empty()) r.code = static_cast<unsigned char>(t[3][0]);
          if (n == 8) {
            r.value3 = Integer(t[3]);
            r.value4 = Integer(t[4]);
            r.x2 = coord(5);
            r.y2 = coord(6);
            r.value7 = Integer(t[7]);
          }
          st.SetThermalTie(r, s.tie);
          ++s.tie;
        }
        break;
      // Listed so that the keyword alone is not counted as skipped; net names are taken from the
      // comment lines.
      case mbs::eTracesNet: break;
      default: ++ctx.skipped; break;
    }
  }
  // The last wire and fill have no following parent to close them. Their children are cut before
  // CutWires, which may clear the current wire.
  closeWire();
  closeFill();
  ctx.truncated += st.CutLayerRefs(s.layerRef);
  // Without an announced count the wires were appended one by one, so there is no unfilled tail to
  // cut.
  if (st.wireCount > 0) ctx.truncated += st.CutWires(s.wire);
}

}  // namespace qeLibrary
