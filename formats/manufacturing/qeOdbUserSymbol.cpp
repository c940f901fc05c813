// ODB++ user symbols: a symbol the job defines as a features file under its
// "symbols" folder, read into one shape (islands, holes, pads and lines),
// and the text-line reader shared with the EDA data.
#include <cmath>
#include <string>

#include "formats/manufacturing/qeOdbVocabulary.h"
#include "formats/manufacturing/qePcbParserODB.h"
#include "foundation/qeMsg.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qePcbGraphicShape.h"
#include "platform/files.h"

namespace qeLibrary {

qeContainerLinear<qeString>& qeReadTextLines(const qeString& path, qeContainerLinear<qeString>& lines) {
  lines.RemoveAll();
  std::string bytes;
  if (!plat::ReadWholeFile(static_cast<const char*>(path), bytes)) return lines;
  bool previousHasHash = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    if (end > start && bytes[end - 1] == '\r') --end;
    const std::string line = bytes.substr(start, end - start);
    if ((line.find("PKG") != std::string::npos || line.find("CMP") != std::string::npos) && !previousHasHash)
      lines.AddTail(qeString("#"));
    lines.AddTail(qeString(line.c_str()));
    previousHasHash = line.find('#') != std::string::npos;
    start = next;
  }
  return lines;
}

qePcbShape* qePcbParserODB::ReadUserSymbol(const qeString& name) {
  if (name.IsEmpty() || !IsSafeSymbolName(name) || !HasUserSymbol(name)) return new qePcbShape;
  for (int32_t i = 0; i < vecSymbolReading.GetCount(); ++i) {
    if (vecSymbolReading.GetAt(i).IsEqual(name, true)) {
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_INCOMPLETE_S",
                  qeMsgFormat("%s (a user symbol that contains itself)", name.GetText()).GetText());
      return nullptr;
    }
  }
  if (vecSymbolReading.GetCount() >= ODB_SYMBOL_NESTING) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_INCOMPLETE_S",
                qeMsgFormat("%s (user symbols nested deeper than %d)", name.GetText(),
                            static_cast<int>(ODB_SYMBOL_NESTING))
                    .GetText());
    return nullptr;
  }
  qeString relative("symbols/");
  relative += name;
  relative += "/features";
  qeContainerLinear<qeString> lines;
  if (!LoadJobFile(relative, lines)) return new qePcbShape;
  vecSymbolReading.Add(name);
  qePcbShape* shape = ReadUserSymbolLines(lines);
  vecSymbolReading.RemoveAt(vecSymbolReading.GetCount() - 1);
  return shape;
}

qePcbShape* qePcbParserODB::ReadUserSymbolLines(const qeContainerLinear<qeString>& lines) {
  auto* shape = new qePcbShape;
  double S = qeGetUnitFactor(QE_UNIT_INCH, nBoardUnit);
  qePcbTransUtilODB record;
  qePolygon* contour = nullptr;
  qeString polarity;
  qeContainerVector<qeString> tok;
  auto token = [&tok](int32_t n, int32_t i) -> qeString { return i < n ? tok.GetAt(i) : qeString(""); };
  auto drop = [&contour]() {
    delete contour;
    contour = nullptr;
  };
  auto fail = [&]() {
    delete contour;
    delete shape;
    return nullptr;
  };

  for (auto it = lines.GetIterator(); it.GetNode() != nullptr;) {
    const qeString& line = it.GetNext();
    if (line.IsEmpty()) continue;
    int32_t n = SplitLineInto(line, " \t", tok);
    // "UNITS=MM" is one token until split at its "=".
    if (n == 1 && tok.GetAt(0).FindIndex("=") >= 0) n = SplitLineInto(line, "=", tok);
    if (n == 0) continue;
    const qeString first = tok.GetAt(0);
    if (first.GetAt(0) == '#') continue;
    if (first.GetAt(0) == '$') {
      record.vecSymbolName.Add(token(n, 1));
      record.vecSymbolUnit.Add(n > 2 ? token(n, 2) : qeString(""));
      continue;
    }
    switch (GetKeywordCode(first)) {
      case ODB_KW_UNITS:
        record.strUnits = token(n, 1);
        S = qeGetUnitFactor(UnitFromWord(record.strUnits), nBoardUnit);
        break;
      // A contour with a number that is not finite is dropped up to its OE.
      case ODB_KW_OB: {
        delete contour;
        contour = new qePolygon;
        const double x = BoardLength(token(n, 1).ToDouble() * S), y = BoardLength(token(n, 2).ToDouble() * S);
        contour->AddPointXY(x, y, true);
        polarity = token(n, 3);
        if (!AllFinite({x, y})) drop();
        break;
      }
      case ODB_KW_OS: {
        const double x = BoardLength(token(n, 1).ToDouble() * S), y = BoardLength(token(n, 2).ToDouble() * S);
        if (contour != nullptr) contour->AddPointXY(x, y, true);
        if (!AllFinite({x, y})) drop();
        break;
      }
      case ODB_KW_OC: {
        if (contour == nullptr) break;
        const qePoint end(BoardLength(token(n, 1).ToDouble() * S), BoardLength(token(n, 2).ToDouble() * S));
        qePoint centre(BoardLength(token(n, 3).ToDouble() * S), BoardLength(token(n, 4).ToDouble() * S));
        centre.r = end.GetDistance(centre);
        if (!AllFinite({end.x, end.y, centre.x, centre.y, centre.r})) {
          drop();
          break;
        }
        centre.SetClockwise(GetKeywordCode(token(n, 5)) != ODB_KW_N);
        contour->AddArc(centre, end);
        break;
      }
      case ODB_KW_OE:
        if (contour == nullptr) break;
        if (polarity == "I") {
          if (shape->GetOutline() == nullptr) {
            shape->SetOutline(contour);
          } else {
            auto* island = new qePcbShape;
            island->SetOutline(contour);
            island->XUpdateBoundBox();
            shape->AddChild(island);
          }
        } else {
          shape->AddVoid(contour);
        }
        contour = nullptr;
        break;
      case ODB_KW_SOLDER_PASTE: {  // pad
        if (n < 6) return fail();
        const double x = BoardLength(token(n, 1).ToDouble() * S);
        const double y = BoardLength(token(n, 2).ToDouble() * S);
        // "x y -1 number resize polarity dcode orient" names the symbol in
        // the token after -1; "x y number polarity dcode orient" is the rest.
        const bool resized = token(n, 3).ToDouble() == -1.0;
        const int32_t number = resized ? token(n, 4).ToInt() : token(n, 3).ToInt();
        const qeString symbol = record.GetSymbolName(number);
        if (symbol.IsEmpty()) return fail();
        qePcbShape* pad = MakeSymbolShape(symbol, record.GetSymbolUnit(number), S);
        if (pad == nullptr) break;
        // The pad is turned and mirrored in the symbol's frame as a layer's
        // pad is on the board; attributes after a ";" are not part of it.
        auto word = [&](int32_t i) {
          qeString text = token(n, i);
          const int32_t cut = text.FindIndex(";");
          if (cut >= 0) text.Truncate(cut);
          return text;
        };
        const int32_t orient = resized ? 8 : 6;
        double rotation = 0;
        bool mirrored = false;
        PadOrientation(qeOdbWholeNumber(word(orient)), word(orient + 1), rotation, mirrored);
        if (mirrored) MirrorSymbolShape(pad);
        if (rotation != 0) RotateSymbolShape(pad, rotation);
        // A user symbol is drawn and converted one level deep: its own
        // figure and its pieces, each piece at its offset from the symbol's
        // origin. So every pad lands where the file puts it: the pad's
        // figure as a piece, or as the symbol's own figure when it is the
        // first; its own pieces (a thermal's arcs, a nested symbol's pads)
        // as pieces at their offsets plus the pad's.
        const int32_t sized = pad->kind & ~0xFF;
        if (sized == 0 && pad->GetOutline() == nullptr) {
          // No figure of its own, only pieces.
        } else if (shape->GetOutline() != nullptr) {
          qePcbShape* piece = pad->Clone();
          piece->position = qePoint(x, y, 0, 0);
          piece->XUpdateBoundBox();
          shape->AddChild(piece);
        } else if (sized != 0 && x == 0 && y == 0) {
          shape->kind = (shape->kind & 0xFF) | sized;
          shape->size = pad->size;
          shape->UpdateOutline();
        } else if (pad->GetOutline() != nullptr) {
          // The symbol's own position is not the place for the offset: the
          // pad that uses the symbol sets it to where the symbol's origin
          // goes. The outline carries it (a sized kind stands centred on
          // the position, so off the origin it becomes a free outline).
          qePolygon* outline = pad->GetOutline()->Clone();
          qeMovePolygon(outline, x, y);
          shape->SetOutline(outline);
          for (int32_t v = 0; v < pad->GetVoids().GetCount(); ++v) {
            if (pad->GetVoids().GetAt(v) == nullptr) continue;
            qePolygon* hole = pad->GetVoids().GetAt(v)->Clone();
            qeMovePolygon(hole, x, y);
            shape->AddVoid(hole);
          }
        }
        for (auto child = pad->GetIterator(); child.GetNode() != nullptr; child++) {
          const auto* piece = dynamic_cast<const qePcbShape*>(child.GetNode()->value);
          if (piece == nullptr) continue;
          qePcbShape* copy = CopySymbolShape(*piece);
          copy->position = qePoint(piece->position.x + x, piece->position.y + y, 0, 0);
          shape->AddChild(copy);
        }
        delete pad;
        break;
      }
      case ODB_KW_L: {  // a pen stroke of a round symbol: an oblong
        const int32_t fileUnit = UnitFromWord(record.strUnits);
        const int32_t number = token(n, 5).ToInt();
        const int32_t letterUnit = UnitFromLetter(record.GetSymbolUnit(number));
        const double g = letterUnit < 0 ? 0.001 * S : 0.001 * qeGetUnitFactor(letterUnit, fileUnit) * S;
        shape->kind = (shape->kind & 0xFF) | QE_SHAPE_OBLONG;
        const double dx = std::fabs(token(n, 3).ToDouble() - token(n, 1).ToDouble());
        const double dy = std::fabs(token(n, 4).ToDouble() - token(n, 2).ToDouble());
        qeString pen = record.GetSymbolName(number);
        pen.RemoveAll('r');
        const double d = pen.ToDouble();
        shape->size = dx != 0 ? qeSize(d * g + dx * S, d * g) : qeSize(d * g, d * g + dy * S);
        shape->UpdateOutline();
        break;
      }
      default:
        break;
    }
  }
  delete contour;
  ReportNonFinite("user symbol");
  shape->XUpdateBoundBox();
  return shape;
}

}  // namespace qeLibrary
