// The technology, nets and components file readers.
#include "formats/boardstation/qeMbsText.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "model/qeInstPad.h"
#include "model/qePcbLib.h"

namespace qeLibrary {

using mbstext::Integer;
using mbstext::Lower;
using mbstext::Number;
using mbstext::Upper;

namespace {

// Each mode belongs to one kind of cut and is passed to Split along with that cut's own delimiter
// and trim set.
constexpr uint32_t kCommandSplit = 0x2000F01;
constexpr uint32_t kTechArgumentSplit = 0x2000241;
constexpr uint32_t kLineSplit = 0x3000F13;
constexpr uint32_t kContinuationSplit = 0x2000F13;
constexpr uint32_t kPropertySplit = 0x2000203;
constexpr uint32_t kRefLocSplit = 0x2000003;
constexpr const char* kLineTrim = "'\"\t ;";

}  // namespace

// ---------------------------------------------------------------- technology

void qePcbParserMBS::ReadTechText(std::string_view text, stMbsFileContext& ctx) {
  // Both vectors sit outside the lambda so their storage is reused; the size test below relies on
  // Split replacing what the previous line left.
  std::vector<std::string> parts, a;
  ctx.line = 0;
  mbstext::ForEachLine(text, [&](std::string_view line) {
    ++ctx.line;
    // The callback cannot end the loop, so after a stop request each remaining line is still
    // counted and then passed over.
    if (StopRequested() || line.empty()) return;
    // Lines are not trimmed: an indented command is no command.
    if (line[0] != '$') return;
    // The '(' parts the command name from its argument text. A line that does not give exactly two
    // parts is dropped without raising ctx.skipped, unlike in ReadGeomLine.
    mbstext::Split(line, '(', kCommandSplit, " );", parts);
    if (parts.size() != 2) return;
    mbstext::Split(parts[1], ',', kTechArgumentSplit, " \"')", a);
    switch (keywords.Lookup(eMbsTable::TechCommand, parts[0])) {
      case mbs::eTechDefinePhysicalLayer: ReadPhysicalLayer(a, line, ctx); break;
      case mbs::eTechDefineRuleVia: ReadViaRule(a, line, ctx); break;
      case mbs::eTechDefineRulePin: ReadPinRule(a, line, ctx); break;
      default: break;  // the technology's other commands carry nothing read here
    }
  });
}

// The first argument is the physical layer number and the rest are free words. Nothing is
// interpreted here; BindLayer later searches the words for side and conductor names.
void qePcbParserMBS::ReadPhysicalLayer(const std::vector<std::string>& a, std::string_view line,
                                       stMbsFileContext& ctx) {
  CheckTokenCount(ctx, line, a.size(), 2, 999);
  stPHYLAY_MBS r;
  r.number = Integer(a[0]);
  for (size_t i = 1; i < a.size(); ++i) r.words.push_back(Upper(a[i]));
  store.physicalLayers.push_back(std::move(r));
}

// The count check has to pass first because a[0] to a[2] are read without further tests. The first
// argument keeps its case, the other two are upper-cased.
void qePcbParserMBS::ReadViaRule(const std::vector<std::string>& a, std::string_view line, stMbsFileContext& ctx) {
  if (!CheckTokenCount(ctx, line, a.size(), 3, 0)) return;
  store.viaRules.push_back(stVIARULE_MBS{a[0], Upper(a[1]), Upper(a[2])});
}

void qePcbParserMBS::ReadPinRule(const std::vector<std::string>& a, std::string_view line, stMbsFileContext& ctx) {
  if (!CheckTokenCount(ctx, line, a.size(), 3, 4)) return;
  // With three arguments the rule applies to the top side; a fourth replaces that default through
  // the Option table, which is asked in lower case.
  stPINRULE_MBS r{a[0], Upper(a[1]), Upper(a[2]), static_cast<int32_t>(mbs::eOptTop)};
  if (a.size() >= 4) r.side = static_cast<int32_t>(keywords.Lookup(eMbsTable::Option, Lower(a[3])));
  store.pinRules.push_back(std::move(r));
}

// ---------------------------------------------------------------------- nets

void qePcbParserMBS::ReadNetsText(std::string_view text, stMbsFileContext& ctx) {
  std::vector<std::string> t;
  ctx.line = 0;
  mbstext::ForEachLine(text, [&](std::string_view line) {
    ++ctx.line;
    if (StopRequested() || line.empty()) return;
    mbstext::Split(line, ' ', kLineSplit, kLineTrim, t);
    if (t.empty()) return;
    // Only net lines carry data. Other lines count as skipped unless they begin with '#', and the
    // empty test comes first so that t[0][0] is not read from an empty token.
    if (keywords.Lookup(eMbsTable::NetsKeyword, t[0]) == mbs::eNetsNet) ReadNet(t, line, ctx);
    else if (t[0].empty() || t[0][0] != '#') ++ctx.skipped;
  });
}

// The token vector is not const because the fields are upper-cased and rewritten in place; the
// caller refills it for the next line.
void qePcbParserMBS::ReadNet(std::vector<std::string>& t, std::string_view line, stMbsFileContext& ctx) {
  if (!CheckTokenCount(ctx, line, t.size(), 2, 999)) return;
  // Upper-casing the net name makes its pins and its type meet under one key, however the file
  // spells it.
  const std::string net = Upper(mbstext::StripSingleQuotes(t[1]));
  for (size_t i = 2; i < t.size(); ++i) {
    std::string& field = t[i];
    mbstext::MakeUpper(field);
    if (mbstext::ContainsNoCase(field, "NET_TYPE")) {
      // The type is what follows the first comma, less blanks, quotes and closing brackets at its
      // ends: (NET_TYPE,"POWER") gives POWER. A later type item for the same net replaces the
      // earlier one.
      const size_t comma = field.find(',');
      // A type item without a comma names no type.
      std::string_view type = comma == std::string::npos ? std::string_view() : std::string_view(field).substr(comma + 1);
      while (!type.empty() && (type.front() == ' ' || type.front() == '"')) type.remove_prefix(1);
      while (!type.empty() && (type.back() == ' ' || type.back() == '"' || type.back() == ')')) type.remove_suffix(1);
      store.FindOrAddNet(net).netType = std::string(type);
    } else {
      // Pins are keyed with dots, so U1-3 is stored as U1.3. Every dash is changed, also one
      // inside the reference: U1-A-3 becomes U1.A.3.
      for (char& c : field)
        if (c == '-') c = '.';
      // A pin listed under two nets ends up on the one read last.
      store.pinNets[field] = net;
    }
  }
}

// ---------------------------------------------------------------- components

void qePcbParserMBS::ReadCompsText(std::string_view text, stMbsFileContext& ctx) {
  // The lines are collected first, rather than visited one at a time, because a component may need
  // to look ahead to its continuation.
  const std::vector<std::string_view> lines = mbstext::Lines(text);
  std::vector<std::string> t, more;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Set before continuation lines are joined, so for a component spread over several lines it
    // stays at the number of the first.
    ctx.line = static_cast<int32_t>(i) + 1;
    if (StopRequested()) return;
    std::string_view line = lines[i];
    if (line.empty()) continue;
    mbstext::Split(line, ' ', kLineSplit, kLineTrim, t);
    if (t.empty()) continue;
    const uint32_t code = keywords.Lookup(eMbsTable::CompsKeyword, t[0]);
    if (code == mbs::eFileComment) {
      if (t.size() >= 2) compsComment.append(line);
    } else if (code == mbs::eFileUnits) {
      // The divisor affects only components read after this line, so the units line has to come
      // before the placements. The count check guards the read of t[1].
      if (CheckTokenCount(ctx, line, t.size(), 2, 0) && Upper(t[1]) == "TN") compsUnitDivisor = 100000.0;
    } else if (code == 0) {
      // A last token beginning with '-' continues the line on the next one.
      while (!t.empty() && !t.back().empty() && t.back()[0] == '-' && i + 1 < lines.size()) {
        // The next line's tokens are appended and the loop tests the new last token, so a
        // component can run over many lines. A continuation without tokens ends the joining.
        mbstext::Split(lines[i + 1], ' ', kContinuationSplit, "'\"\t\n\r ;", more);
        if (more.empty()) break;
        // Moving the outer index keeps the joined line from being read again as a component of its
        // own.
        ++i;
        line = lines[i];
        for (std::string& m : more) t.push_back(std::move(m));
      }
      ReadComponent(t, line, ctx);
    }
  }
}

// Tokens are positional: reference, part number, symbol and geometry, then x, y, side and
// rotation, then properties from the ninth on. A component that passes the count check is stored
// even if it has no location.
void qePcbParserMBS::ReadComponent(const std::vector<std::string>& t, std::string_view line, stMbsFileContext& ctx) {
  if (!CheckTokenCount(ctx, line, t.size(), 4, 999)) return;
  stCMP_MBS r;
  // Only the reference is upper-cased; part number, symbol and geometry keep the case of the file.
  r.reference = Upper(mbstext::StripSingleQuotes(t[0]));
  r.partNumber = std::string(mbstext::StripSingleQuotes(t[1]));
  r.symbol = std::string(mbstext::StripSingleQuotes(t[2]));
  r.geometry = std::string(mbstext::StripSingleQuotes(t[3]));
  // A location needs all four of its fields; with fewer the component is
  // unplaced.
  if (t.size() >= 8 && mbstext::IsNumber(t[4])) {
    // With a divisor of 100000, a written 250000 becomes 2.5, which FileLength then takes as
    // millimetres. Only the x token is tested for being a number.
    r.x = FileLength(Number(t[4]) / compsUnitDivisor);
    r.y = FileLength(Number(t[5]) / compsUnitDivisor);
    r.side = Integer(t[6]);
    r.rotation = Integer(t[7]);
    r.placed = true;
  }
  std::vector<std::string> p;
  // Each remaining token should be a bracketed name and value; one that does not split into
  // exactly two parts is passed over.
  for (size_t i = 8; i < t.size(); ++i) {
    mbstext::Split(t[i], ',', kPropertySplit, "() ", p);
    if (p.size() != 2) continue;
    std::string_view value = p[1];
    // Quotes come off only as a pair, so a lone quote remains part of the value. Blanks are
    // trimmed afterwards to catch those that stood inside the quotes.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    value = mbstext::TrimSet(value, " ");
    // Reference placements go to their own list and do not appear among the properties. Any other
    // name given twice keeps its last value.
    if (p[0] == "REFLOC") ReadRefLoc(std::string(value), r);
    else r.properties[p[0]] = std::string(value);
  }
  store.components.push_back(std::move(r));
}

// The value is one unit word followed by groups of ten values, and each group becomes one
// placement of the reference text.
void qePcbParserMBS::ReadRefLoc(const std::string& value, stCMP_MBS& cmp) {
  std::vector<std::string> v;
  mbstext::Split(value, ',', kRefLocSplit, "\")(", v);
  const size_t c = v.size();
  if (c == 0) return;
  // Up to 11 parts make one placement, even an incomplete one. Beyond that only full groups count:
  // 21 parts give (21 - 1) / 10 = 2, and 25 also give 2, leaving the last four unread.
  const size_t count = c <= 11 ? 1 : (c - 1) / 10;
  const int32_t unit = static_cast<int32_t>(keywords.Lookup(eMbsTable::CompsKeyword, Lower(v[0])));
  // A placement with fewer than ten values reads its missing values as
  // empty.
  auto at = [&](size_t i) -> const std::string& {
    // Static, because the lambda returns a reference and a local string would be gone by the time
    // the caller reads it.
    static const std::string empty;
    return i < c ? v[i] : empty;
  };
  for (size_t g = 0; g < count; ++g) {
    // The unit word at index 0 shifts each group by one: group 0 reads indexes 1 to 10, group 1
    // reads 11 to 20.
    const size_t b = 10 * g;
    stREF_MBS r;
    r.unit = unit;
    r.x = FileLength(Number(at(b + 1)));
    r.y = FileLength(Number(at(b + 2)));
    r.rotation = Integer(at(b + 3));
    r.justification = static_cast<int32_t>(keywords.Lookup(eMbsTable::Option, Lower(at(b + 4))));
    r.height = FileLength(Number(at(b + 5)));
    r.width = FileLength(Number(at(b + 6)));
    r.strokeWidth = FileLength(Number(at(b + 7)));
    r.font = at(b + 8);
    r.mirrored = mbstext::IsTrue(at(b + 9));
    r.layer = at(b + 10);
    cmp.refLocations.push_back(std::move(r));
  }
}

// ------------------------------------------------------------- pad instance

qeInstPad* qePcbParserMBS::CreatePadInstance(qePcbLib* item, uint32_t layerId) {
  // A null item gives a null result, so callers have to test for it. Otherwise the pad is newly
  // allocated and is not put into any container here; the caller takes it over.
  if (item == nullptr) return nullptr;
  auto* pad = new qeInstPad();
  pad->SetLibItem(item);
  pad->SetGeometryName(item->GetName());  // also the link name, which is empty
  pad->SetPosition(qePoint(0, 0));
  pad->SetLayer(static_cast<int32_t>(layerId));
  // Called last, once the library item, position and layer are set.
  pad->XUpdateBoundBox();
  return pad;
}

}  // namespace qeLibrary
