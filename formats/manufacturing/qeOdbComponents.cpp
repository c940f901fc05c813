// ODB++ components and packages: each component layer's components file
// makes the placed components with library components of their own and
// remembers their toeprints; the EDA data's packages give them outlines and
// put them on the board.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/manufacturing/qePcbParserODBView.h"
#include "foundation/qeMsg.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

// Layer of the package outlines in a library component.
constexpr int32_t kPlaceOutlineLayer = 0x1000D001;

// A coordinate or angle of the file; 0 for what is no finite number, so a
// damaged record never carries infinities into the board's boxes.
double FileNumber(const qeString& token) {
  const double value = token.ToDouble();
  return std::isfinite(value) ? value : 0.0;
}

qeString PinKey(const qeString& refDes, int32_t number) {
  qeString key(refDes);
  key += ".";
  key += std::to_string(number).c_str();
  return key;
}

// The value of the ".comp_height" attribute in a component record's
// attribute list ("0=0.06,2"): each item is an index into the file's
// attribute names, "=" and a value; the height is a number in the file's
// unit. No such attribute, or no number, gives 0.
double CompHeightOf(const qePcbTransUtilODB& record, const char* list) {
  std::string_view items(list);
  while (!items.empty()) {
    const size_t comma = items.find(',');
    const std::string_view item = items.substr(0, comma);
    items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    const int32_t index = qeOdbWholeNumber(qeString(std::string(item.substr(0, eq)).c_str()));
    if (index < 0 || !(record.GetAttributeName(index) == ".comp_height")) continue;
    const std::string_view text = item.substr(eq + 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : 0.0;
  }
  return 0.0;
}

}  // namespace

qePcbTransUtilODB* qePcbParserODBView::ComponentLayer(bool top) const {
  const int32_t row = top ? nCompTopRow : nCompBottomRow;
  return row > 0 ? mapLayerByRow.Lookup(row) : nullptr;
}

void qePcbParserODBView::ReadComponents(qePcbTransUtilODB* record) {
  if (!IsSafeJobName(strStepName) || !IsSafeJobName(record->strName)) return;
  qeString relative("steps/");
  relative += strStepName;
  relative += "/layers/";
  relative += record->strName;
  relative += "/components";
  qeContainerLinear<qeString> lines;
  if (!LoadJobFile(relative, lines)) return;
  ReadComponentLines(record, lines);
}

void qePcbParserODBView::ReadComponentLines(qePcbTransUtilODB* record, const qeContainerLinear<qeString>& lines) {
  if (pMgrPcbLib == nullptr) return;
  const bool bottom = record->strName == "COMP_+_BOT";
  qeInstComp* current = nullptr;
  int32_t toeprint = 0;
  int32_t skipped = 0;
  for (auto it = lines.GetIterator(); it.GetNode() != nullptr;) {
    const qeString& line = NextLine(it);
    if (line.IsEmpty() || line.GetAt(0) == '#') continue;
    if (ReadTableLine(record, line)) continue;
    // A record's attribute list follows its fields after ";".
    const char* text = line;
    const char* attributes = std::strchr(text, ';');
    const int32_t n = SplitLine(text, attributes != nullptr ? static_cast<size_t>(attributes - text) : std::strlen(text),
                                " \t");
    const qeString& head = GetToken(0);
    const bool known = head == "CMP" || head == "TOP" || head == "PRP";
    const int32_t fields = head == "PRP" ? 3 : 8;
    // Short records, and toeprints or properties before any component.
    if (known && (n < fields || (head != "CMP" && current == nullptr))) {
      ++skipped;
      continue;
    }
    if (head == "CMP") {
      const double f = FeatureFactor(record);
      qeString name("LIB_COMP.");
      name += std::to_string(nCompCounter++).c_str();
      auto* library = new qeLibComp;
      library->SetName(name);
      library->SetDesignKind(QE_KIND_ODB);
      library->SetUnit(nBoardUnit);
      if (!pMgrPcbLib->AddComp(library)) {
        delete library;
        library = pMgrPcbLib->FindComp(name);
      }
      auto* component = new qeInstComp;
      component->SetOwner(pBoard);
      // Bottom components carry their side from the start, so the pins of
      // nets read before their package are mirrored as well as those after.
      component->SetLayer(bottom ? 4094 : 1);
      component->SetLibItem(library);
      component->SetLinkName(name);
      component->SetRefDes(GetToken(6));
      component->SetPartName(GetToken(7));
      component->SetExtraValue(qeOdbWholeNumber(GetToken(1)));
      component->SetMirror(bottom);
      component->SetPlaced(true);
      component->SetValue(GetToken(5) == "M" ? qeString("MIRROR") : qeString(""));
      component->SetAngle(0.0 - FileNumber(GetToken(4)));
      if (attributes != nullptr) component->SetHeight(BoardLength(CompHeightOf(*record, attributes + 1) * f));
      component->XUpdateBoundBox();
      component->SetPosition(qePoint(BoardLength(FileNumber(GetToken(2)) * f), BoardLength(FileNumber(GetToken(3)) * f)));
      component->XUpdateBoundBox();
      record->AddComponent(component);
      current = component;
      toeprint = 0;
    } else if (head == "TOP") {
      const double f = FeatureFactor(record);
      stToeprint& entry = mapToeprint[static_cast<const char*>(PinKey(current->GetRefDes(), toeprint++))];
      entry.position = qePoint(BoardLength(FileNumber(GetToken(2)) * f), BoardLength(FileNumber(GetToken(3)) * f));
      entry.name = GetToken(8);
      entry.rotation = 0.0 - FileNumber(GetToken(4));
    } else if (head == "PRP") {
      std::string name(static_cast<const char*>(GetToken(1)));
      const size_t first = name.find_first_not_of('\'');
      const size_t last = name.find_last_not_of('\'');
      name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
      // The value is the text between the first pair of quotes, blanks kept.
      const std::string text(static_cast<const char*>(line));
      std::string value;
      const size_t open = text.find('\'');
      if (open != std::string::npos) {
        const size_t close = text.find('\'', open + 1);
        value = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
      }
      current->GetAttributes().SetProperty(qeString(name.c_str()), qeString(value.c_str()));
    }
  }
  if (skipped > 0) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_INCOMPLETE_S",
                qeMsgFormat("%s components: %d records short of fields or before any component skipped",
                            static_cast<const char*>(record->strName), skipped)
                    .GetText());
  }
}

qeIteratorLinear<qeString> qePcbParserODBView::ReadPackage(qeIteratorLinear<qeString> line, int32_t packageIndex,
                                                           int32_t unit) {
  const qeString name = GetToken(1);
  qeContainerVector<qePcbShape*> outlines;
  // The package outline is the record after the "PKG" line; every later
  // record but "PRP" and "PIN" is a further (pin) outline.
  bool first = true;
  while (line.GetNode() != nullptr) {
    const qeIteratorLinear<qeString> at = line;
    const qeString& text = NextLine(line);
    const int32_t n = SplitLine(text, " \t");
    const qeString& head = GetToken(0);
    if (n > 0 && (std::string(static_cast<const char*>(head)).find('#') != std::string::npos || head == "PKG" ||
                  head == "NET")) {
      line = at;
      break;
    }
    if (n == 0) continue;
    if (!first && (head == "PRP" || head == "PIN")) continue;
    first = false;
    auto* outline = new qePcbShape;
    line = ReadOutline(outline, line, unit);
    outlines.Add(outline);
  }
  PlacePackage(ComponentLayer(true), outlines, name, packageIndex);
  PlacePackage(ComponentLayer(false), outlines, name, packageIndex);
  for (int32_t i = 0; i < outlines.GetCount(); ++i) delete outlines.GetAt(i);
  return line;
}

void qePcbParserODBView::PlacePackage(qePcbTransUtilODB* record, const qeContainerVector<qePcbShape*>& outlines,
                                      const qeString& name, int32_t packageIndex) {
  if (record == nullptr || pBoard == nullptr) return;
  const bool bottom = record->strName == "COMP_+_BOT";
  for (int32_t i = 0; i < record->vecComponent.GetCount(); ++i) {
    qeInstComp* component = record->vecComponent.GetAt(i);
    if (component == nullptr || record->IsComponentPlaced(i) || component->GetExtraValue() != packageIndex) continue;
    component->SetGeometryName(name);
    auto* library = static_cast<qeLibComp*>(component->GetLibItem());
    const bool mirror = component->GetValue() == "MIRROR";
    for (int32_t k = 0; k < outlines.GetCount(); ++k) {
      const qePcbShape* outline = outlines.GetAt(k);
      if (outline->GetOutline() == nullptr || outline->GetOutline()->GetCount() == 0) continue;
      qePcbShape* copy = outline->Clone();
      copy->SetLayer(kPlaceOutlineLayer);
      copy->filled = 0;
      if (mirror) {
        // Turned back by the component's angle, mirrored in x, turned again.
        qeTransform flip;
        flip.Rotate(component->GetAngle());
        flip.Scale(-1, 1);
        flip.Rotate(0.0 - component->GetAngle());
        flip.TransformPolygon(copy->GetOutline());
        ReverseArcDirections(copy->GetOutline());
      }
      copy->XUpdateBoundBox();
      // A library component keeps every child it is given.
      if (library == nullptr) {
        delete copy;
      } else {
        library->AddChild(copy);
      }
    }
    component->SetValue(qeString(""));
    if (bottom) component->SetLayer(4094);
    if (library != nullptr) library->XUpdateBoundBox();
    component->XUpdateBoundBox();
    // The board owns it now; the record keeps it by number for later nets.
    record->MarkComponentPlaced(i);
    GetBoardServices()->AddChild(pBoard, component);
  }
}

}  // namespace qeLibrary
