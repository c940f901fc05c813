// The reader object, Parse's steps, the keyword trees and the value readers.
#include "formats/zuken/qePcbParserZKN.h"

#include <cstdint>
#include <iterator>

#include "formats/zuken/qeZukenNumber.h"
#include "formats/zuken/qeZukenShapes.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qeObjCad.h"
#include "platform/files.h"

namespace qeLibrary {

namespace {

constexpr int32_t kOwnSteps = 5;

// Section keywords the binders start from.
const char* const kSections[] = {"boardContainer", "boardLayout", "nets",      "components",
                                 "pads",           "padstacks",   "footprints", "parameter"};

// Supplies the last argument of the syntax message in ITokenizeFile. The default gives an empty
// text rather than null, so a kind not listed here still formats.
const char* SyntaxText(qeZukenSyntax kind) {
  switch (kind) {
    case qeZukenSyntax::UnopenedClose: return "\")\" closes no list";
    case qeZukenSyntax::OpenList: return "a list is not closed";
    case qeZukenSyntax::OpenString: return "a quoted text is not closed";
    default: return "";
  }
}

[[noreturn]] void RaiseInvalid() {
  qeMsgThrow(QE_LEVEL_ERROR | QE_ZUKEN_STOP, qeMsgLookup("QEMSG_PCBPARSER_INVALIDFORMAT"));
}

}  // namespace

qePcbParserZKN::qePcbParserZKN(const qeFile& file) : qePcbParser(QE_KIND_ZUKEN, file) {}

// Also cleans up after a Parse that was left by a raised failure, since Parse itself has no
// handler that frees the trees.
qePcbParserZKN::~qePcbParserZKN() {
  FreeTrees();
  IRemoveConversion();
}

void qePcbParserZKN::Step(const char* text) { qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_INFORMATION_S", text); }

// The total is set again before each step, so a change of nPostStep between two steps is taken
// into account.
void qePcbParserZKN::Advance() {
  nTotalStep = nPostStep + kOwnSteps;
  StepProgress();
}

void qePcbParserZKN::Parse(qeLibBoard* board) {
  Step("initiating ...");
  if (board == nullptr) return;
  // Must stay a named object: it then lasts until Parse returns or raises, whereas an unnamed
  // temporary would end on this line.
  const qeZukenLengthScope lengths(*this);
  // A second Parse on the same reader starts without the trees, sections and byte count of the
  // first.
  FreeTrees();
  Advance();
  // The binding steps write to pBoard, not to the parameter, so the board is attached before any
  // of them runs.
  AttachBoard(board);
  GetBoardServices()->SetDesignKind(board, QE_KIND_ZUKEN);
  ConvertInput();
  Tokenize();
  Advance();
  IRemoveConversion();

  // Turns a step's false into a raised failure, so the first failing step ends Parse. What earlier
  // steps put into the board is not undone here.
  const auto check = [](bool ok) {
    if (!ok) RaiseInvalid();
  };
  Step("parsing and binding board informations ...");
  check(BindHeader());
  Advance();
  Step("parsing and binding layers ...");
  check(BindLayers());
  Advance();
  check(CreateKindLayers());
  Advance();
  Step("parsing and binding pads ...");
  check(BindPads());
  Advance();
  Step("parsing and binding padstacks ...");
  check(BindPadstacks());
  Advance();
  // Before every step that binds figures, so dimensions see the parameters.
  Step("parsing and binding design parameters ...");
  check(BindParameters());
  Step("parsing and binding components ...");
  check(BindComponents());
  Advance();
  Step("parsing and binding boardlayout ...");
  // Without a "boardLayout" section GetSection gives null, BindBoardLayout answers false and the
  // design is refused.
  check(BindBoardLayout(GetSection("boardLayout"), pBoard));
  Advance();
  Step("parsing and binding nets infomations ...");
  check(BindNets());
}

// ------------------------------------------------------------------ trees

void qePcbParserZKN::FreeTrees() {
  // The section map and m_technology hold plain pointers into these trees, so they are reset
  // together with them.
  for (qeZukenTree& tree : m_trees) tree.Clear();
  m_sections.clear();
  m_technology = nullptr;
  m_inputBytes = 0;
  m_padsPlaced = 0;
}

// Roles count from 1 and the array from 0: role 1 (pcf) is m_trees[0], role 3 is m_trees[2]. A
// role outside that range gives null.
qeZukenNode* qePcbParserZKN::GetRoot(int32_t role) const {
  if (role < QE_ZUKEN_PCF || role > QE_ZUKEN_PRF) return nullptr;
  return m_trees[role - 1].GetRoot();
}

qeZukenNode* qePcbParserZKN::GetSection(std::string_view name) const {
  if (name == "technologyContainer") return m_technology;
  const auto it = m_sections.find(name);
  return it == m_sections.end() ? nullptr : it->second.first;
}

// Called by the tokenizer's list hook while a tree is being built. The parent test below therefore
// needs the node to be linked to its parent already.
bool qePcbParserZKN::RegisterSection(qeZukenNode* node) {
  const std::string_view name = node->GetName();
  if (name == "technologyContainer") {
    // Only the container directly in the pcf file describes the board.
    if (node->GetParent() == nullptr || !node->GetParent()->IsNamed("pcf")) return false;
    m_technology = node;
    return true;
  }
  for (const char* section : kSections) {
    if (name == section) {
      // The key is the name alone, so a later section of the same name replaces the earlier one,
      // even across files. As Tokenize reads ftf, pcf, then prf, a "nets" list in prf would win
      // over one in pcf.
      m_sections[section] = {node, m_tokenizingRole};
      return true;
    }
  }
  return false;
}

bool qePcbParserZKN::TokenizeText(std::string_view text, int32_t role, stZukenSyntaxError* error) {
  if (role < QE_ZUKEN_PCF || role > QE_ZUKEN_PRF) return false;
  // The old tree of this role goes: forget the sections that lie in it.
  for (auto it = m_sections.begin(); it != m_sections.end();)
    it = it->second.second == role ? m_sections.erase(it) : std::next(it);
  if (role == QE_ZUKEN_PCF) m_technology = nullptr;
  // Set before tokenizing because RegisterSection, run from the hook, stores it with each section.
  // A wrong role would make the erase loop above miss that section on the next reading.
  m_tokenizingRole = role;
  // Counted before the text is checked and summed over all calls; only FreeTrees sets it back to
  // 0.
  m_inputBytes += static_cast<int64_t>(text.size());
  // The answer of RegisterSection is dropped: a list that is no section is normal and must not
  // stop the tokenizer.
  const qeZukenTokenizer::ListHook hook = [this](qeZukenNode* node) { RegisterSection(node); };
  return m_tokenizer.Tokenize(text, role, m_trees[role - 1], hook, error);
}

void qePcbParserZKN::ITokenizeFile(const std::string& path, int32_t role) {
  std::string text;
  if (!plat::ReadWholeFile(path, text)) {
    IRaiseRemoving(QE_ZUKEN_STOP, qeMsgFormat(static_cast<const char*>(qeMsgLookup("QEMSG_PCBPARSERZKN_NOTFOUND_S")),
                                              path.c_str()));
  }
  // Node counts, depths and line numbers are 32-bit: a larger file cannot
  // be a keyword file this reader can number.
  if (text.size() > static_cast<size_t>(INT32_MAX)) IRaiseRemoving(QE_ZUKEN_STOP, qeMsgLookup("QEMSG_PCBPARSER_INVALIDFORMAT"));
  stZukenSyntaxError error;
  if (!TokenizeText(text, role, &error)) {
    // Reports file, line and kind of damage first, because the failure raised next carries only
    // the general text.
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBPARSERZKN_SYNTAX_SDS", path.c_str(), static_cast<int>(error.line),
                SyntaxText(error.kind));
    IRaiseRemoving(QE_ZUKEN_STOP, qeMsgLookup("QEMSG_PCBPARSER_INVALIDFORMAT"));
  }
}

void qePcbParserZKN::Tokenize() {
  Step("tokenizing ftf ...");
  ITokenizeFile(m_ftfPath, QE_ZUKEN_FTF);
  Step("tokenizing pcf ...");
  ITokenizeFile(m_pcfPath, QE_ZUKEN_PCF);
  Step("tokenizing prf ...");
  ITokenizeFile(m_prfPath, QE_ZUKEN_PRF);
}

// ----------------------------------------------------------- value readers

qeString qePcbParserZKN::GetKeywordValue(qeZukenNode* node, std::string_view keyword, int32_t index) {
  if (node == nullptr) return qeString("");
  const qeZukenNode* found = node->Find(keyword);
  // Callers cannot tell a missing keyword from an empty value; both arrive as an empty text.
  if (found == nullptr) return qeString("");
  return found->GetValue(index);
}

double qePcbParserZKN::GetKeywordNumber(qeZukenNode* node, std::string_view keyword) {
  // Kept in a local because the view passed on the next line points into it.
  const qeString text = GetKeywordValue(node, keyword, 0);
  return qeZukenToDouble(std::string_view(static_cast<const char*>(text)));
}

bool qePcbParserZKN::ReadExactPoint(const qeZukenNode* pt, qePoint& point) {
  // On false the point is left untouched. Unlike ReadPoint, a "pt" with a third value is refused
  // here.
  if (pt == nullptr || pt->GetChildCount() != 2) return false;
  point.x = qeZukenToLength(pt->GetValueView(0));
  point.y = qeZukenToLength(pt->GetValueView(1));
  return true;
}

bool qePcbParserZKN::ReadPoint(qeZukenNode* node, qePoint& point) {
  if (node == nullptr) return false;
  // Accepts either the "pt" itself or a node that holds one; values after the second are ignored.
  const qeZukenNode* pt = node->IsNamed("pt") ? node : node->Find("pt");
  if (pt == nullptr || pt->GetChildCount() < 2) return false;
  point.x = qeZukenToLength(pt->GetValueView(0));
  point.y = qeZukenToLength(pt->GetValueView(1));
  return true;
}

bool qePcbParserZKN::AddProperties(qeZukenNode* node, qeObjCad* object) {
  if (node == nullptr || object == nullptr) return false;
  for (const qeZukenNode* c = node->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
    // A property needs both a name and a value. One with a name only is skipped, and the rest are
    // still read.
    if (c->GetChildCount() <= 1) continue;
    if (c->IsNamed("property") || c->IsNamed("propertyI") || c->IsNamed("propertyF") || c->IsNamed("propertyS"))
      object->GetAttributes().SetAttribute(c->GetValue(0), c->GetValue(1));
  }
  return true;
}

bool qePcbParserZKN::BindHeader() {
  qeZukenNode* root = GetRoot(QE_ZUKEN_PCF);
  if (root == nullptr) return false;
  qeZukenNode* header = root->Find("header");
  if (header == nullptr) return false;
  const qeZukenNode* unit = header->Find("unit");
  if (unit == nullptr || unit->GetChildCount() < 1) return false;
  const std::string_view word = unit->GetValueView(0);
  // Needs no start value: each branch below either sets it or leaves the method. The match is
  // case-sensitive, so "mm" is refused and Parse raises.
  int32_t code;
  if (word == "MM")
    code = 1;
  else if (word == "INCH")
    code = 2;
  else if (word == "MIL")
    code = 0;
  else if (word == "DBUNIT")
    code = 7;  // ten nanometres
  else
    return false;
  GetBoardServices()->SetUnit(pBoard, code);
  // The result is ignored on purpose: a design without a "boardContainer" still has a valid
  // header.
  AddProperties(GetSection("boardContainer"), pBoard);
  return true;
}

bool qePcbParserZKN::ReadShape(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement) {
  return qeZukenReadShape(node, shape, placement, &m_errorText);
}

const std::string& qePcbParserZKN::GetFootName(bool through, int which) const {
  // An index outside 0 to 2 falls back to the inner layer's name, so GetFootName(false, 5) reads
  // m_footNames[1][2].
  return m_footNames[through ? 0 : 1][which < 0 || which > 2 ? 2 : which];
}

}  // namespace qeLibrary
