/*
 * Turns a PADS ASCII board text into record objects in utilPad, then calls Bind to organize them
 * into the board. SplitLines cuts the text into views, NextLine takes one line at a time and
 * Tokenize cuts it into vecToken; ParseLines follows the section words and ParseSection creates a
 * record and passes it to its reader, which may pull further lines. The current line, its tokens
 * and nLineNo are shared state, so taking or peeking a line replaces the tokens of the one before.
 * The header must be read first and the unit scale settled before a section with lengths starts,
 * because numbers are scaled as they are read.
 */
#include "formats/pads/qePcbParserPAD.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/qeMsg.h"
#include "geometry/qePhysicalRange.h"
#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "platform/files.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kTranscript = 0x2040000;  // transcript window, level M
constexpr uint32_t kInfo = QE_LEVEL_INFO;
constexpr uint32_t kRaise = 0x10010;

// Section words, header keys, versions and piece words share one map, so a lookup alone does not
// tell which kind of word was found. Callers check the code's range, as IsSectionCode and
// ReadHeader do.
struct stKeyword {
  const char* word;
  uint32_t code;
};

// One table, matched exactly (case-sensitive).
constexpr stKeyword kKeywords[] = {
    {"*REMARK*", QE_PADS_SEC_REMARK}, {"*PCB*", QE_PADS_SEC_PCB},
    {"*REUSE*", QE_PADS_SEC_REUSE},   {"*TEXT*", QE_PADS_SEC_TEXT},
    {"*LINES*", QE_PADS_SEC_LINES},   {"*CLUSTER*", QE_PADS_SEC_CLUSTER},
    {"*VIA*", QE_PADS_SEC_VIA},       {"*PARTDECAL*", QE_PADS_SEC_PARTDECAL},
    {"*PARTTYPE*", QE_PADS_SEC_PARTTYPE}, {"*PARTT*", QE_PADS_SEC_PARTTYPE},
    {"*PART*", QE_PADS_SEC_PART},     {"*ROUTE*", QE_PADS_SEC_ROUTE},
    {"*SIGNAL*", QE_PADS_SEC_SIGNAL}, {"*SIG*", QE_PADS_SEC_SIGNAL},
    {"*POUR*", QE_PADS_SEC_POUR},     {"*TESTPOINT*", QE_PADS_SEC_TESTPOINT},
    {"*MISC*", QE_PADS_SEC_MISC},
    {"UNITS", QE_PADS_KEY_UNITS},     {"MAXIMUMLAYER", QE_PADS_KEY_MAXIMUMLAYER},
    {"WINDOWCENTER", QE_PADS_KEY_WINDOWCENTER},
    {"V3.0", QE_PADS_V3_0},           {"V4.0", QE_PADS_V4_0},
    {"V5.0", QE_PADS_V5_0},           {"V2005.0", QE_PADS_V2005_0},
    {"V2005.2", QE_PADS_V2005_2},     {"V2007.0", QE_PADS_V2007_0},
    {"V9.0", QE_PADS_V9_0},           {"V9.2", QE_PADS_V9_2},
    {"V9.3", QE_PADS_V9_3},           {"V9.4", QE_PADS_V9_4},
    {"V9.5", QE_PADS_V9_5},           {"V10.0", QE_PADS_V10_0},
    {"R", 0x100}, {"S", 0x200}, {"OF", 0x400}, {"RF", 0x200}, {"O", 0x80000},
    {"LINES", 1}, {"BOARD", 2}, {"COPPER", 3}, {"COPCUT", 4}, {"KEEPOUT", 5},
    {"BASPNT", 0x10000}, {"ARWLN1", 0x20000}, {"ARWLN2", 0x30000}, {"ARWHD1", 0x40000},
    {"ARWHD2", 0x50000}, {"EXTLN1", 0x60000}, {"EXTLN2", 0x70000},
};

// Relies on the section codes lying together between REMARK and MISC. A new section code outside
// that range would be handled as an unknown section, and NextRecordLine would not stop at its
// word.
bool IsSectionCode(uint32_t code) { return code >= QE_PADS_SEC_REMARK && code <= QE_PADS_SEC_MISC; }

bool StartsWith(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

// Basic units per design unit (0 mils, 1 millimetres, 2 inches).
double BasicPerUnit(int32_t unit) {
  if (unit == 1) return QE_PADS_BASIC_PER_MM;
  if (unit == 2) return QE_PADS_BASIC_PER_INCH;
  return QE_PADS_BASIC_PER_MIL;
}

const char* UnitName(int32_t unit) {
  if (unit == 1) return "millimetres";
  if (unit == 2) return "inches";
  return "mils";
}

// The match is at the first character, so blanks before the word prevent it. Text after the word
// does not matter.
bool IsRemark(std::string_view line) { return line.size() > 7 && StartsWith(line, "*REMARK*"); }

// Removes line ends but leaves blanks: "AB \r\n" becomes "AB ". A line of blanks alone is
// therefore not empty here and yields zero tokens later, which ParseLines passes over.
std::string_view TrimLineEnds(std::string_view line) {
  size_t first = 0;
  while (first < line.size() && line[first] == '\n') ++first;
  size_t last = line.size();
  while (last > first && (line[last - 1] == '\n' || line[last - 1] == '\r')) --last;
  return line.substr(first, last - first);
}

}  // namespace

// ------------------------------------------------------------ construction

qePcbParserPAD::qePcbParserPAD(const qeFile& file) : qePcbParser(QE_KIND_PADS, file) {
  vecScratchPoint.SetCapacity(100);
  for (int i = 0; i < 100; ++i) vecScratchPoint.Add(qePoint());
  InitKeywords();
}

qePcbParserPAD::~qePcbParserPAD() { FreeLines(); }

void qePcbParserPAD::InitKeywords() {
  for (const stKeyword& k : kKeywords) mapKeyword.SetAt(qeString(k.word), k.code);
}

// ------------------------------------------------------------ conversions

int32_t qePcbParserPAD::ToInt(std::string_view text) {
  // Reads blanks, one sign and digits, then stops at the first other character: "12.7" gives 12,
  // and text without leading digits gives 0.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The limit is one above INT32_MAX so that "-2147483648" gets through and fits once negated;
    // the same digits without the minus are caught by the range test below. Leaving early also
    // keeps the 64-bit value from overflowing on long digit strings.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) return 0;  // overflow reads 0
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int32_t>(value);
}

// from_chars accepts neither leading blanks nor a plus sign, so both are consumed by hand first.
// The result may be infinite or NaN, which ToReal and Length treat differently.
double qePcbParserPAD::ToRealUnchecked(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  const char* const first = text.data() + i;
  const std::from_chars_result r =
      std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone where strtod overflows to infinity
    // or underflows to zero: the exponent's sign, else whether a digit
    // other than 0 comes before the point, tells which.
    const char* mark = std::find_if(first, r.ptr, [](char c) { return c == 'e' || c == 'E'; });
    const bool large = mark != r.ptr ? mark + 1 < r.ptr && mark[1] != '-'
                                     : std::find_if(first, r.ptr, [](char c) { return c >= '1' && c <= '9'; }) <
                                           std::find(first, r.ptr, '.');
    // "1e999" has no minus after its exponent mark and becomes infinity, while "1e-999" becomes 0.
    // Without an exponent, a long run of digits before the point is large, and "0." followed by
    // hundreds of zeros and a 1 is zero.
    value = large ? HUGE_VAL : 0.0;
  } else if (r.ec != std::errc()) {
    // No number at the start of the text, such as an empty token, reads 0. Characters after a
    // valid number are ignored.
    return 0;
  }
  return negative ? -value : value;
}

// Infinity and NaN become 0 silently here; Length is the variant that records a NaN for a later
// warning.
double qePcbParserPAD::ToReal(std::string_view text) {
  const double value = ToRealUnchecked(text);
  return std::isfinite(value) ? value : 0;
}

// Token views carry no terminating zero, hence the explicit copy and terminator. The text must not
// point into out itself, since Reserve may replace the buffer before the copy. The cap leaves room
// for the terminator within an int.
void qePcbParserPAD::Assign(qeString& out, std::string_view text) {
  const int n = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX - 1));
  char* buffer = out.Reserve(n);
  if (buffer == nullptr) return;
  if (n > 0) std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = 0;
}

int32_t qePcbParserPAD::Int(int32_t i) const { return ToInt(GetToken(i)); }

double qePcbParserPAD::Real(int32_t i) const { return ToReal(GetToken(i)); }

// Scales the number by s and passes it through Physical. A NaN counts as 0; only the first such
// line is remembered, cut to 200 characters, and ReadRecords issues one warning with the total
// instead of one per number.
double qePcbParserPAD::Length(std::string_view text, double s) const {
  double value = ToRealUnchecked(text);
  if (std::isnan(value)) {
    if (nNotNumber++ == 0) {
      nNotNumberLine = nLineNo;
      strNotNumberLine.assign(strLine.substr(0, 200));
    }
    value = 0;
  }
  return Physical(value * s, s);
}

// The unit is chosen by exact comparison of s with dToUnit, and a different scale is taken as
// mils. Callers that mean the design unit must pass utilPad.dToUnit itself, not a recomputed value
// that could differ in the last bit.
double qePcbParserPAD::Physical(double value, double s) const {
  return PhysicalLength(value, s == utilPad.dToUnit ? utilPad.nUnit : QE_UNIT_MIL);
}

void qePcbParserPAD::Text(qeString& out, int32_t i) const { Assign(out, GetToken(i)); }

// A negative count in the file reads as 0.
int32_t qePcbParserPAD::Count(int32_t i) const { return std::max(Int(i), 0); }

// strLine is a view without a terminator, so it is copied before c_str is needed.
void qePcbParserPAD::ReportLine(const char* key) {
  const std::string line(strLine);
  qeMsgReport(kInfo, key, nLineNo, line.c_str());
}

// ------------------------------------------------------------ lines

void qePcbParserPAD::SetText(std::string text) {
  // Supplies the text from memory. The flag makes LoadFile leave the disk alone until FreeLines
  // clears it, so the text has to be set again for another parse after that.
  bufFile = std::move(text);
  bTextSet = true;
  SplitLines();
}

// The views point into bufFile, which must stay unchanged while they are in use. Each keeps its
// newline so that KeepMiscLine sees the line as read: "A\r\nB" gives "A\r\n" and "B", the last one
// needing no newline.
void qePcbParserPAD::SplitLines() {
  vecLine.clear();
  const char* p = bufFile.data();
  const char* end = p + bufFile.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = nl == nullptr ? end : nl + 1;
    vecLine.emplace_back(p, static_cast<size_t>(stop - p));
    p = stop;
  }
  itLine = 0;
  // SIZE_MAX stands for no peeked line.
  nPeekLine = SIZE_MAX;
}

void qePcbParserPAD::LoadFile() {
  if (bTextSet) return;
  bufFile.clear();
  // A file that cannot be read gives no line, which Parse reports.
  if (!plat::ReadWholeFile(static_cast<const char*>(fileInput.GetPath()), bufFile)) bufFile.clear();
  SplitLines();
}

// Drops the views together with the buffer they point into, and swaps the string to give its
// memory back. Anything needed from strLine or the tokens must be copied before this call.
void qePcbParserPAD::FreeLines() {
  vecLine.clear();
  vecLine.shrink_to_fit();
  std::string().swap(bufFile);
  vecToken.clear();
  vecToken.shrink_to_fit();
  nToken = 0;
  strLine = {};
  itLine = 0;
  nPeekLine = SIZE_MAX;
  bTextSet = false;
}

bool qePcbParserPAD::NextLine(bool bSkipBlank) {
  if (nPeekLine != SIZE_MAX && nPeekLine >= itLine && nPeekLine < vecLine.size() && bSkipBlank) {
    // The line LookAhead tokenized: the blank and remark lines before it are
    // counted and kept as NextLine would, and the line is taken as it stands.
    while (itLine <= nPeekLine) {
      KeepMiscLine(vecLine[itLine]);
      ++itLine;
      ++nLineNo;
    }
    nPeekLine = SIZE_MAX;
    return true;
  }
  nPeekLine = SIZE_MAX;
  bool taken = false;
  while (itLine < vecLine.size()) {
    const std::string_view raw = vecLine[itLine];
    ++itLine;
    ++nLineNo;
    taken = true;
    KeepMiscLine(raw);
    strLine = TrimLineEnds(raw);
    // With bSkipBlank false an empty line is returned as a line with no tokens.
    if (strLine.empty() && bSkipBlank) continue;
    if (IsRemark(strLine)) continue;
    Tokenize(strLine);
    return true;
  }
  // If the text was already used up on entry, strLine and the tokens stay as they were, so a
  // message can still quote the last line.
  if (taken) {
    // Only blank or remark lines were left.
    strLine = {};
    nToken = 0;
  }
  return false;
}

void qePcbParserPAD::KeepMiscLine(std::string_view raw) {
  // The board keeps the *MISC* lines as read, for the PADS writer.
  if (pBoard == nullptr || nSection == QE_PADS_SEC_PCB) return;
  // This runs before HandleSectionWord changes nSection, so the opening line of the section has to
  // be recognized by its text.
  if (nSection != QE_PADS_SEC_MISC && !(raw.size() > 5 && StartsWith(raw, "*MISC*"))) return;
  qeString kept;
  Assign(kept, raw);
  pBoard->GetTexts().Add(kept);
}

// Looks ahead without moving itLine or nLineNo, and returns vecLine.size() when nothing is left.
// Lines made of blanks count as blank here, whereas NextLine skips only empty ones.
size_t qePcbParserPAD::NextContentLine() const {
  size_t i = itLine;
  while (i < vecLine.size()) {
    const std::string_view line = TrimLineEnds(vecLine[i]);
    if (line.find_first_not_of(' ') != std::string_view::npos && !IsRemark(line)) return i;
    ++i;
  }
  return i;
}

bool qePcbParserPAD::IsSectionLine(size_t index) const {
  if (index >= vecLine.size()) return false;
  const std::string_view line = TrimLineEnds(vecLine[index]);
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos || line[start] != '*') return false;
  const size_t end = line.find(' ', start);
  const std::string_view word = line.substr(start, end == std::string_view::npos ? end : end - start);
  // *END* is not in the keyword table, so it needs its own test. Star words missing from the table
  // give false and do not stop a record.
  if (word == "*END*") return true;
  qeString key;
  Assign(key, word);
  return IsSectionCode(mapKeyword.Lookup(key));
}

bool qePcbParserPAD::NextRecordLine(bool bSkipBlank) {
  // A record whose count promises more lines than it has must not swallow
  // the next section's keyword line: the record fails and the section loop
  // reads the keyword.
  if (bSkipBlank && IsSectionLine(NextContentLine())) return false;
  if (NextLine(bSkipBlank)) return true;
  // Set only when the text runs out inside a record, which ReadRecords reports as a cut-off file.
  // Stopping at a section word leaves it alone.
  bCut = true;
  return false;
}

// Tokenizes the next content line without consuming it: itLine and nLineNo stay, and the next
// NextLine(true) returns the same line. The current line's tokens are overwritten, so finish with
// them before calling.
bool qePcbParserPAD::LookAhead() {
  // Blank and remark lines between the records of a route are passed over:
  // pcb-rnd writes a blank line after every pin pair.
  const size_t next = NextContentLine();
  if (next >= vecLine.size()) return false;
  strLine = TrimLineEnds(vecLine[next]);
  Tokenize(strLine);
  nPeekLine = next;
  return true;
}

void qePcbParserPAD::Tokenize(std::string_view text) {
  // Slots from nToken upward keep views from earlier lines, so readers have to check nToken before
  // relying on a slot.
  if (vecToken.size() < static_cast<size_t>(kTokenSlots)) vecToken.resize(kTokenSlots);
  // Quotes are honoured only when they pair up. An odd count, as with a lone inch mark, falls back
  // to splitting at blanks, so one stray quote cannot swallow the rest of the line.
  const size_t quotes = static_cast<size_t>(std::count(text.begin(), text.end(), '"'));
  int64_t total = 0;
  if (quotes != 0 && quotes % 2 == 0) {
    // Blanks inside brackets or double quotes do not split; the quotes stay.
    qeString copy;
    Assign(copy, text);
    copy.Split(' ', &vecQuoted, 0x2F3, " \n'");
    total = vecQuoted.GetCount();
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(total, kTokenSlots));
    for (int32_t i = 0; i < n; ++i) {
      const qeString& t = vecQuoted.GetAt(i);
      // These tokens point into vecQuoted, not the file buffer, so the next quoted line
      // invalidates them.
      vecToken[i] = std::string_view(static_cast<const char*>(t), static_cast<size_t>(t.GetLength()));
    }
    nToken = n;
  } else {
    size_t i = 0;
    int32_t n = 0;
    while (i < text.size()) {
      while (i < text.size() && text[i] == ' ') ++i;
      if (i >= text.size()) break;
      const size_t start = i;
      while (i < text.size() && text[i] != ' ') ++i;
      // Tokens beyond the slots are dropped but still counted in total, which triggers the message
      // below.
      if (n < kTokenSlots) vecToken[n++] = text.substr(start, i - start);
      ++total;
    }
    nToken = n;
  }
  // Remembering the line number keeps a line that is tokenized more than once from being reported
  // again.
  if (total > kTokenSlots && nLongLine != static_cast<uint32_t>(nLineNo)) {
    nLongLine = static_cast<uint32_t>(nLineNo);
    qeString where;
    where.Format("Line:%d", nLineNo);
    qeMsgReport(kInfo, "QEMSG_PCBPARSER_TOOMANYTOKEN_S", static_cast<const char*>(where));
  }
}

// Tokenizes a caller's string in place of a file line; strLine is untouched. The tokens may point
// into text, so it must outlive them and stay unmodified while they are used.
void qePcbParserPAD::TokenizeText(qeString& text) {
  const std::string_view trimmed = TrimLineEnds(std::string_view(static_cast<const char*>(text)));
  // trimmed points into text, so a temporary copy is made before text is overwritten.
  Assign(text, std::string(trimmed));
  if (text.IsEmpty()) {
    nToken = 0;
    return;
  }
  Tokenize(std::string_view(static_cast<const char*>(text), static_cast<size_t>(text.GetLength())));
}

// ------------------------------------------------------------ header, units

bool qePcbParserPAD::ReadHeader() {
  qeContainerVector<qeString> parts;
  // The header needs exactly six blank-separated tokens, the first with at least four parts joined
  // by hyphens. In "!A-B-V9.5-MILS-250L!" part 2 is the version, part 3 with any '!' removed is
  // the unit, and a later 250L sets b250L.
  if (nToken == 6) {
    qeString first;
    Text(first, 0);
    first.Split("-", &parts);
  }
  if (nToken != 6 || parts.GetCount() < 4) {
    ReportLine("QEMSG_PCBPARSER_NOTIFY_LINE_DS");
    return false;
  }
  const qeString& word = parts.GetAt(2);
  const uint32_t code = mapKeyword.Lookup(word);
  // The range test rejects words that are in the map but are not versions, such as "R". It depends
  // on the version codes being ordered from V3.0 to V10.0. An unknown version only causes a
  // warning and stores 0.
  const bool known = code >= static_cast<uint32_t>(QE_PADS_V3_0) && code <= static_cast<uint32_t>(QE_PADS_V10_0);
  utilPad.nVersion = known ? static_cast<int32_t>(code) : 0;
  qeMsgReport(kTranscript, "QEMSG_PCBPARSER_NOTIFY_VERSION_S", static_cast<const char*>(word));
  if (!known) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_PADS_UNKNOWNVERSION_S", static_cast<const char*>(word));
  for (int32_t i = 3; i < parts.GetCount(); ++i) {
    qeString unit = parts.GetAt(i);
    unit.RemoveAll('!');
    if (i == 3) {
      utilPad.bBasic = unit == "BASIC";
      if (unit == "MILS") nHeaderUnit = 0;
      if (unit == "METRIC") nHeaderUnit = 1;
      if (unit == "INCHES") nHeaderUnit = 2;
    } else if (unit == "250L") {
      utilPad.b250L = 1;
    }
  }
  return true;
}

// dToUnit multiplies a number from the file into the design unit. With INCHES in the header and
// UNITS 0, the factor is inches over mils, 1000, so 2.5 becomes 2500. It must be recomputed
// whenever nUnit changes.
void qePcbParserPAD::ApplyUnits() {
  if (utilPad.bBasic) {
    utilPad.dToUnit = 1.0 / BasicPerUnit(utilPad.nUnit);
    return;
  }
  // The numbers are in the header's unit; the design unit is the UNITS
  // line's. PADS's own files agree; other writers' files need not.
  const int32_t from = nHeaderUnit >= 0 ? nHeaderUnit : utilPad.nUnit;
  utilPad.dToUnit = from == utilPad.nUnit ? 1.0 : BasicPerUnit(from) / BasicPerUnit(utilPad.nUnit);
}

// Called when a known section other than *PCB* starts and again after the last line; bUnitsSet
// makes the later calls do nothing. Without a unit in the header either, mils are used.
void qePcbParserPAD::DefaultUnits() {
  if (bUnitsSet) return;
  bUnitsSet = true;
  // Without a UNITS line every length would read 0: take the header's unit.
  utilPad.nUnit = nHeaderUnit >= 0 ? nHeaderUnit : 0;
  ApplyUnits();
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_PADS_NOUNITS_S", UnitName(utilPad.nUnit));
}

double qePcbParserPAD::DecalScale(std::string_view units) const {
  // Outside basic units a decal is in the file's unit like everything else:
  // 1.0 where the header and UNITS agree, as in PADS's own files.
  if (!utilPad.bBasic) return utilPad.dToUnit;
  // "I" scales to mils and other letters to millimetres. DecalUnit must return the matching code,
  // 0 or 1, so change the two together.
  return units == "I" ? 1.0 / QE_PADS_BASIC_PER_MIL : 1.0 / QE_PADS_BASIC_PER_MM;
}

int32_t qePcbParserPAD::DecalUnit(std::string_view units) const {
  // The unit the decal's numbers are in once DecalScale has run. Outside
  // basic units they were converted into the design unit already, like the
  // parts' positions: taking the decal's own letter as well would scale
  // them a second time when the component is placed on the board.
  if (!utilPad.bBasic) return pBoard != nullptr ? pBoard->GetUnit() : utilPad.nUnit;
  return units == "I" ? 0 : 1;
}

bool qePcbParserPAD::ReadPcbLine() {
  if (Is(0, "*PCB*")) return true;
  const bool units = Is(0, "UNITS");
  const bool teardrop = Is(0, "TEARDROP");
  // A keyword without its value fails rather than reading a stale slot.
  if ((units || teardrop) && nToken < 2) return false;
  qeString word;
  Text(word, 0);
  const uint32_t code = mapKeyword.Lookup(word);
  // The whole line is kept under its keyword's code as well as being interpreted below; words not
  // in the table are accepted without being kept.
  if (code != 0) {
    qeString line;
    Assign(line, strLine);
    utilPad.mapHeaderLine.SetAt(code, line);
  }
  if (units) {
    const int32_t v = Int(1);
    // 0 is mils and 2 is inches; other values, including negative ones, become millimetres. Text
    // that is not a number reads 0 and so selects mils.
    utilPad.nUnit = v == 0 ? 0 : (v == 2 ? 2 : 1);
    bUnitsSet = true;
    ApplyUnits();
  } else if (teardrop) {
    // The flag is true when bit 0x80000 is clear: a value of 0 turns it on, 524288 turns it off.
    bTeardrop = (Int(1) & 0x80000) == 0;
  }
  return true;
}

// ------------------------------------------------------------ parse

void qePcbParserPAD::Parse(qeLibBoard* board) {
  if (board == nullptr) return;
  ReadRecords(board);
  qeMsgReport(kTranscript, "QEMSG_COMMON_PROCESSSTART_S", "Convert Database");
  // Bind runs after the whole text is read, so records can refer to others that come later in the
  // file.
  if (!Bind()) {
    FreeLines();
    qeMsgThrow(kRaise, qeMsgLookup("QEMSG_FAILED_ORGANIZE"));
  }
  qeMsgReport(kInfo, "QEMSG_COMMON_PROCESSEND_S", "Convert Database");
  StepProgress();
}

void qePcbParserPAD::ReadRecords(qeLibBoard* board) {
  vecToken.assign(kTokenSlots, std::string_view());
  nToken = 0;
  nTotalStep = nPostStep + 5;
  StepProgress();
  LoadFile();
  nLineNo = 0;
  if (vecLine.empty()) {
    FreeLines();
    qeMsgThrow(kRaise, qeMsgLookup("QEMSG_PCBPARSER_UNKNOWNVERSION_PADS"));
  }
  // The manager pointers are copied into utilPad and tested only after the board is attached.
  AttachBoard(board);
  board->GetSourceFile().SetPath(fileInput.GetPath());
  utilPad.pBoard = board;
  utilPad.pMgrPcbLib = pMgrPcbLib;
  utilPad.pMgrPart = pMgrPart;
  utilPad.pMgrLayer = pMgrLayer;
  utilPad.pMgrNet = pMgrNet;
  utilPad.MakeCurrent();
  if (pMgrPcbLib == nullptr || pMgrPart == nullptr || pMgrLayer == nullptr || pMgrNet == nullptr) {
    // Reading into a board that cannot hold the design would end in a
    // silent empty board. Nothing was read, so nothing runs afterwards.
    pBoard = nullptr;
    FreeLines();
    qeMsgThrow(kRaise, qeMsgLookup("QEMSG_PCBPARSER_PADS_NOMANAGER"));
  }
  qeMsgReport(kTranscript, "QEMSG_COMMON_PROCESSSTART_S", "Read Ascii");
  // Going through NextLine lets blank and remark lines stand before the header.
  NextLine(true);
  if (!ReadHeader()) {
    FreeLines();
    qeMsgThrow(kRaise, qeMsgLookup("QEMSG_PCBPARSER_UNKNOWNVERSION_PADS"));
  }
  ParseLines();
  // A valid header with no known section word after it fails with the same message as a bad
  // header.
  if (!bSection) {
    FreeLines();
    qeMsgThrow(kRaise, qeMsgLookup("QEMSG_PCBPARSER_UNKNOWNVERSION_PADS"));
  }
  // Covers a text whose sections end with *PCB*, where no later section word triggered the
  // default.
  DefaultUnits();
  if (nNotNumber > 0) {
    while (!strNotNumberLine.empty() && (strNotNumberLine.back() == '\n' || strNotNumberLine.back() == '\r'))
      strNotNumberLine.pop_back();
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_PADS_NOTANUMBER_DDS", nNotNumber, nNotNumberLine,
                strNotNumberLine.c_str());
  }
  // A cut-off file is reported as an error but does not stop the parse: the records read so far
  // stay and Parse goes on to Bind.
  if (bCut || !bEndSeen) {
    const std::string line(strLine);
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBPARSER_PADS_CUTOFF_DS", nLineNo, line.c_str());
  }
  qeMsgReport(kTranscript, "QEMSG_COMMON_PROCESSEND_S", "Read Ascii");
}

void qePcbParserPAD::ParseLines() {
  while (itLine < vecLine.size()) {
    // The last line is handled like every other: a file without *END*
    // keeps its last record.
    if (!NextLine(true)) break;
    if (nToken == 0) continue;
    if (!vecToken[0].empty() && vecToken[0][0] == '*') {
      if (vecToken[0] == "*END*") {
        bEndSeen = true;
        break;
      }
      // After the section switches, the same line still goes to ParseSection, which is why the
      // cases there return true on their own keyword.
      HandleSectionWord();
    }
    // A failed record does not end the parse. The reader may have pulled several lines by then, so
    // the message quotes the last line taken, and reading resumes after it.
    if (!ParseSection(nSection)) {
      const std::string line(strLine);
      qeMsgReport(kInfo, "QEMSG_PCBPARSER_SKIPLINE_DSS", nLineNo, line.c_str(),
                  static_cast<const char*>(strSection));
    }
  }
}

void qePcbParserPAD::HandleSectionWord() {
  const std::string_view word = vecToken[0];
  Assign(strSection, word);
  const uint32_t code = mapKeyword.Lookup(strSection);
  if (!IsSectionCode(code)) {
    // An unknown section: its lines must not reach the previous section's
    // reader, where they would make false records.
    if (setUnknownWord.insert(std::string(word)).second)
      qeMsgReport(kInfo, "QEMSG_PCBPARSER_SKIP_SECTION_S", static_cast<const char*>(strSection));
    // With no section set, ParseSection accepts the lines silently, so the skipped section gives
    // one message for its word and none for its contents.
    nSection = QE_PADS_SEC_NONE;
    return;
  }
  bSection = true;
  // *SIGNAL* opens a net within the current section, so nSection stays and the line reaches the
  // *ROUTE* case as a record.
  if (code == QE_PADS_SEC_SIGNAL) return;
  nSection = code;
  if (code != QE_PADS_SEC_PCB) DefaultUnits();
  if (code == QE_PADS_SEC_ROUTE || code == QE_PADS_SEC_POUR) StepProgress();
}

// Records are added to their utilPad list before being read, so one whose reader fails stays there
// partly filled. Code that walks these lists must cope with incomplete records.
bool qePcbParserPAD::ParseSection(uint32_t section) {
  qePcbTransUtilPAD& u = utilPad;
  switch (section) {
    case QE_PADS_SEC_PCB:
      return ReadPcbLine();
    case QE_PADS_SEC_TEXT: {
      if (Is(0, "*TEXT*")) return true;
      auto* label = new qePadsLabel;
      u.vecText.Add(label);
      return ReadLabel(label, u.dToUnit, true);
    }
    case QE_PADS_SEC_LINES: {
      if (Is(0, "*LINES*")) return true;
      auto* lines = new qePadsLines;
      u.vecLines.Add(lines);
      return ReadLines(lines);
    }
    case QE_PADS_SEC_VIA: {
      if (Is(0, "*VIA*")) return true;
      auto* via = new qePadsVia;
      u.vecVia.Add(via);
      return ReadVia(via);
    }
    case QE_PADS_SEC_PARTDECAL: {
      if (Is(0, "*PARTDECAL*")) return true;
      auto* decal = new qePadsDecal;
      u.vecDecal.Add(decal);
      const bool ok = ReadDecal(decal);
      // The map entry is made after ReadDecal so that the key is the name it read, and it is made
      // even when the read failed. Part types below follow the same order.
      u.mapDecal.SetAt(decal->strName, decal);
      return ok;
    }
    case QE_PADS_SEC_PARTTYPE: {
      if (Is(0, "*PARTTYPE*") || Is(0, "*PARTT*")) return true;
      auto* type = new qePadsPartType;
      u.vecPartType.Add(type);
      const bool ok = ReadPartType(type);
      u.mapPartType.SetAt(type->strName, type);
      return ok;
    }
    case QE_PADS_SEC_PART: {
      if (Is(0, "*PART*")) return true;
      auto* part = new qePadsPart;
      u.vecPart.Add(part);
      return ReadPart(part);
    }
    case QE_PADS_SEC_ROUTE: {
      if (Is(0, "*ROUTE*") || nToken < 2) return true;
      qeString name;
      Text(name, 1);
      // A net named again continues its first record: two "*SIGNAL* GND" lines give one
      // qePadsSignal holding the routes of both.
      qePadsSignal* signal = u.mapSignalRead.Lookup(name);
      if (signal == nullptr) {
        signal = new qePadsSignal;
        u.vecSignal.Add(signal);
        u.mapSignalRead.SetAt(name, signal);
      }
      return ReadRouteSignal(signal);
    }
    case QE_PADS_SEC_POUR: {
      if (Is(0, "*POUR*")) return true;
      auto* pour = new qePadsPour;
      u.vecPour.Add(pour);
      return ReadPour(pour);
    }
    case QE_PADS_SEC_MISC:
      if (Is(0, "*MISC*")) return true;
      return ReadMisc();
    // Known sections without a reader, such as *REUSE*, *CLUSTER* and *TESTPOINT*, end up here and
    // their lines pass without a message.
    default:
      return true;
  }
}

}  // namespace qeLibrary
