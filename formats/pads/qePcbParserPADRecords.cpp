// Record readers of pieces, labels, drawing items, vias and decals.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "formats/pads/qePcbParserPAD.h"
#include "geometry/qeMath.h"

namespace qeLibrary {

namespace {

// A linear search over a handful of words. It compares whole words and is case-sensitive, so
// "copcls" does not match "COPCLS".
bool IsAnyOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool IsDimensionWord(std::string_view w) {
  return IsAnyOf(w, {"BASPNT", "ARWLN1", "ARWLN2", "ARWHD1", "ARWHD2", "EXTLN1", "EXTLN2"});
}

// A number as the file writes one: digits, at most one '.', a leading '-';
// the empty text counts as one.
bool IsNumberText(std::string_view text) {
  // A second point makes the text a name: "1.2" is a number, "1.2.3" is not. The loop below
  // accepts '-' at index 0 only, so "-5" passes and "1-2" does not.
  if (std::count(text.begin(), text.end(), '.') > 1) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || c == '.' || (c == '-' && i == 0))) return false;
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------ pieces

bool qePcbParserPAD::ReadPiece(qePadsPiece* piece, double s) {
  if (!NextRecordLine()) return false;
  // A piece may have a .REUSE. line before its header. That line is passed over and nothing of it
  // is kept.
  if (Is(0, ".REUSE.") && !NextRecordLine()) return false;
  // From V9.4 on, the header carries a line style between width and level, so each later field
  // moves one place right: the level goes from index 3 to 4, and the optional last field from 4 to
  // 5.
  const bool v94 = utilPad.nVersion >= QE_PADS_V9_4;
  if (v94 ? (nToken < 5 || nToken > 6) : (nToken < 4 || nToken > 5)) return false;
  Text(piece->strType, 0);
  const std::string_view type = GetToken(0);
  // A TAG only brackets a group and has no corner lines, so it returns before a count is read. Its
  // line must still pass the field count check above.
  if (type == "TAG") return true;
  const int32_t corners = Count(1);
  piece->dWidth = Scaled(2, s);
  if (v94) {
    piece->nLineStyle = Int(3);
    piece->nLevel = Int(4);
  } else {
    piece->nLevel = Int(3);
  }
  const int32_t last = v94 ? 5 : 4;
  // The optional last field means something different for each piece type: a restriction, a
  // terminal number or a dimension text.
  if (nToken > last) {
    if (type == "KPTCLS" || type == "KPTCIR") {
      Text(piece->strRestrict, last);
    } else if (IsAnyOf(type, {"COPOPN", "COPCLS", "COPCIR", "COPCCO", "CIRCUT", "COPCUT"})) {
      // The file counts terminals from 0, the object from 1.
      piece->strPin.Format("%lld", static_cast<long long>(Int(last)) + 1);
    } else if (IsDimensionWord(type)) {
      Text(piece->strDimText, last);
    } else {
      // These types do not tell what the field is, so the same text goes into each member it could
      // belong to.
      Text(piece->strRestrict, last);
      Text(piece->strPin, last);
      if (v94) Text(piece->strDimText, last);
    }
  }
  for (int32_t i = 0; i < corners; ++i) {
    if (!NextRecordLine()) return false;
    // The corner joins the piece before its line is checked, so on a failing return it is still
    // reachable through the piece.
    auto* corner = new qePadsCorner;
    piece->vecCorner.Add(corner);
    if (nToken != 2 && nToken != 8) return false;
    corner->dX = Scaled(0, s);
    corner->dY = Scaled(1, s);
    if (nToken == 2) continue;
    // An arc line of eight fields yields two entries, the start point and then the arc itself.
    // vecCorner can therefore end up longer than the count in the header.
    auto* arc = new qePadsCorner;
    piece->vecCorner.Add(arc);
    arc->bArc = 1;
    // The file gives angles in tenths: 900 becomes 90.
    arc->dStartAngle = qeRoundValue(1, Real(2) * 0.1);
    arc->dSweepAngle = qeRoundValue(1, Real(3) * 0.1);
    // The last four fields are two opposite corners of the box around the full circle. The centre
    // is their midpoint and the radius is half the x extent: x from 100 to 300 gives centre 200
    // and radius 100.
    const double x1 = Scaled(4, s), y1 = Scaled(5, s), x2 = Scaled(6, s), y2 = Scaled(7, s);
    arc->dX = (x1 + x2) / 2;
    arc->dY = (y1 + y2) / 2;
    arc->dRadius = (x2 - x1) / 2;
  }
  return true;
}

// ------------------------------------------------------------ labels

bool qePcbParserPAD::ReadLabel(qePadsLabel* label, double s, bool bFree) {
  // The caller has already taken the label's first line. The font line, from V2005.0 on, and the
  // text line are taken here.
  const int32_t n = nToken;
  if (n < 9 || n > 12) return false;
  int32_t common = 0;  // index of the first common field
  int32_t orient = -1, ndim = -1, reuse = -1;
  // The number of fields decides the layout, and ten fields are ambiguous. A free text has its
  // extra field at the end. A decal label that starts with a number has no visibility word and
  // ends with the orientation; one that starts with any other word has that word first, and every
  // common field moves up by one.
  if (n == 10) {
    if (bFree) {
      ndim = 9;
    } else if (IsNumberText(GetToken(0))) {
      orient = 9;
    } else {
      common = 1;
    }
  } else if (n == 11) {
    // Index 9 is skipped for a free text of eleven fields, as index 10 is for twelve; the reuse
    // name follows the skipped word.
    if (bFree) {
      reuse = 10;
    } else {
      common = 1;
      orient = 10;
    }
  } else if (n == 12) {
    ndim = 9;
    reuse = 11;
  }
  if (common == 1) Text(label->strVisible, 0);
  label->dX = Scaled(common, s);
  label->dY = Scaled(common + 1, s);
  label->dRotation = Real(common + 2);
  label->nLevel = Int(common + 3);
  label->dHeight = Scaled(common + 4, s);
  label->dWidth = Scaled(common + 5, s);
  Text(label->strMirror, common + 6);
  Text(label->strHJust, common + 7);
  Text(label->strVJust, common + 8);
  if (orient >= 0) Text(label->strOrient, orient);
  if (ndim >= 0) Text(label->strNDim, ndim);
  if (reuse >= 0) Text(label->strReuse, reuse);
  if (utilPad.nVersion >= QE_PADS_V2005_0) {
    if (!NextRecordLine()) return false;
    // The font test below looks at index 1, so a shorter line is an error. The copy gives the
    // message format a zero-terminated text.
    if (nToken < 2) {
      const std::string line(strLine);
      qeMsgThrow(0x10010, qeMsgFormat(static_cast<const char*>(qeMsgLookup("QEMSG_PCBPARSER_INVALIDINDEX_DS")),
                                      nLineNo, line.c_str()));
    }
    // Only the two stroke fonts keep the file's stroke width.
    if (!Is(1, "<Romansim") && !Is(1, "<PADS")) label->dWidth = label->dHeight * 0.1;
  }
  // The face named in the file is not kept; it only settled the width above. A height of 100 in
  // any other font gives a width of 10.
  label->strFontFace = "<Romansim Stroke Font>";
  if (!NextRecordLine(false)) return false;
  // The text comes from the whole line and not from its tokens, so a label of several words stays
  // in one piece.
  Assign(label->strText, strLine);
  label->bFreeText = bFree ? 1 : 0;
  return true;
}

// ------------------------------------------------------------ drawing items

bool qePcbParserPAD::ReadLines(qePadsLines* lines) {
  const bool v2007 = utilPad.nVersion >= QE_PADS_V2007_0;
  const int32_t n = nToken;
  // V2007.0 inserts a flags field at index 5, which moves the optional text count and signal right
  // by one and raises the limit from 7 to 8.
  if (n < 5 || n > (v2007 ? 8 : 7)) return false;
  const double s = utilPad.dToUnit;
  Text(lines->strName, 0);
  Text(lines->strType, 1);
  lines->ptOrigin = qePoint(Scaled(2, s), Scaled(3, s));
  const int32_t pieces = Count(4);
  int32_t texts = 0;
  if (!v2007) {
    // With one optional field, a number is taken as the text count and anything else as the signal
    // name.
    if (n == 6) {
      if (IsNumberText(GetToken(5))) texts = Count(5);
      else Text(lines->strSignal, 5);
    } else if (n == 7) {
      texts = Count(5);
      Text(lines->strSignal, 6);
    }
  } else if (n >= 6) {
    lines->nFlags = Int(5);
    // Seven fields leave room for one value after the flags: copper items use it for the signal,
    // other items for the text count.
    if (n == 7) {
      if (lines->strType == "COPPER") Text(lines->strSignal, 6);
      else texts = Count(6);
    } else if (n == 8) {
      texts = Count(6);
      Text(lines->strSignal, 7);
    }
  }
  for (int32_t i = 0; i < pieces; ++i) {
    auto* piece = new qePadsPiece;
    lines->vecPiece.Add(piece);
    if (!ReadPiece(piece, s)) return false;
    // A single dimension piece is enough to mark the whole item.
    if (IsDimensionWord(std::string_view(static_cast<const char*>(piece->strType)))) lines->bDimension = 1;
  }
  for (int32_t i = 0; i < texts; ++i) {
    auto* label = new qePadsLabel;
    lines->vecText.Add(label);
    // ReadLabel works on a line already taken, unlike ReadPiece, which takes its own header.
    if (!NextRecordLine() || !ReadLabel(label, s, true)) return false;
  }
  return true;
}

// ------------------------------------------------------------ vias

bool qePcbParserPAD::ReadVia(qePadsVia* via) {
  if (nToken < 3 || nToken > 5) return false;
  Text(via->strName, 0);
  via->dDrill = Scaled(1, utilPad.dToUnit);
  const int32_t pads = Count(2);
  // Start and end level are read only as a pair. Without them the via keeps the values it was
  // constructed with.
  if (nToken == 5) {
    via->nStartLevel = Int(3);
    via->nEndLevel = Int(4);
  }
  for (int32_t i = 0; i < pads; ++i) {
    auto* pad = new qePadsPad;
    via->vecPad.Add(pad);
    if (!ReadViaPad(pad)) return false;
  }
  return true;
}

bool qePcbParserPAD::ReadViaPad(qePadsPad* pad) {
  if (!NextRecordLine()) return false;
  // Level, size and shape are needed: a shorter line is no pad line.
  if (nToken < 3) return false;
  const double s = utilPad.dToUnit;
  pad->nLevel = Int(0);
  pad->dSize = Scaled(1, s);
  Text(pad->strShape, 2);
  // The fourth field is an inner diameter for "A" and, from V9.0 on, a corner radius for "S" and
  // "RF". With any other shape it is reported, but the pad stays and the read goes on.
  if (nToken == 4) {
    const std::string_view shape = GetToken(2);
    const bool v90 = utilPad.nVersion >= QE_PADS_V9_0;
    if (shape == "A") {
      pad->dInner = Scaled(3, s);
    } else if (v90 && (shape == "S" || shape == "RF")) {
      pad->dCorner = Scaled(3, s);
    } else {
      ReportLine("QEMSG_PCBPARSER_UNKNOWN_PADTYPE_DS");
    }
  }
  return true;
}

// ------------------------------------------------------------ decals

bool qePcbParserPAD::ReadDecal(qePadsDecal* decal) {
  const int32_t n = nToken;
  if (n < 7 || n > 9) return false;
  Text(decal->strName, 0);
  Text(decal->strUnits, 1);
  // The origin keeps the file's own numbers, while all that follows is scaled by ds, which depends
  // on the decal's unit word.
  decal->ptOrigin = qePoint(Scaled(2, 1.0), Scaled(3, 1.0));
  const int32_t pieces = Count(4);
  const int32_t terminals = Count(5);
  const int32_t stacks = Count(6);
  // A missing count means none. The blocks do not follow the order of their counts: texts and
  // labels come right after the pieces, before the terminals and stacks.
  const int32_t texts = n >= 8 ? Count(7) : 0;
  const int32_t labels = n == 9 ? Count(8) : 0;
  const double ds = DecalScale(GetToken(1));
  uint8_t inTag = 0;
  for (int32_t i = 0; i < pieces; ++i) {
    auto* piece = new qePadsPiece;
    decal->vecPiece.Add(piece);
    if (!ReadPiece(piece, ds)) return false;
    // An opening TAG and the pieces after it are in the group; the closing
    // TAG and what follows are not.
    if (piece->strType == "TAG") inTag = inTag ? 0 : 1;
    // The pieces TAG, OPEN, TAG, CLOSED get the marks 1, 1, 0, 0.
    piece->bInTag = inTag;
  }
  for (int32_t i = 0; i < texts; ++i) {
    auto* label = new qePadsLabel;
    decal->vecText.Add(label);
    if (!NextRecordLine() || !ReadLabel(label, ds, true)) return false;
  }
  for (int32_t i = 0; i < labels; ++i) {
    auto* label = new qePadsLabel;
    decal->vecLabel.Add(label);
    if (!NextRecordLine() || !ReadLabel(label, ds, false)) return false;
  }
  if (!ReadTerminals(decal, terminals, ds)) return false;
  for (int32_t i = 0; i < stacks; ++i) {
    auto* stack = new qePadsStack;
    decal->vecStack.Add(stack);
    if (!ReadStack(stack, ds)) return false;
  }
  return true;
}

bool qePcbParserPAD::ReadTerminals(qePadsDecal* decal, int32_t count, double ds) {
  // Terminals are gathered first because their map keys depend on all the names together. Those
  // read before a failure still go into the decal below.
  std::vector<qePadsTerminal*> read;
  bool ok = true;
  for (int32_t j = 1; j <= count; ++j) {
    auto* terminal = new qePadsTerminal;
    if (!ReadTerminal(terminal, ds)) {
      // This terminal is in no container yet, so it has to be deleted here.
      delete terminal;
      ok = false;
      break;
    }
    // Up to V2005.2 an unnamed terminal is named after its position. This comes before the
    // numbering check, so a decal without any names passes as 1..m.
    if (terminal->strName.IsEmpty() && utilPad.nVersion <= QE_PADS_V2005_2) terminal->strName.Format("%d", j);
    terminal->nNumber = j;
    read.push_back(terminal);
  }
  // A clean numbering: every name a number, together exactly 1..m.
  bool clean = ok;
  std::vector<int32_t> values;
  for (const qePadsTerminal* t : read) {
    const std::string_view name(static_cast<const char*>(t->strName));
    if (!IsNumberText(name)) clean = false;
    values.push_back(ToInt(name));
  }
  if (clean) {
    // The check sorts a copy because values must stay parallel to read. Names 2, 1, 3 pass and
    // become the numbers; 1, 2, 4 or 1, 1, 2 fail, and the positions 1, 2, 3 stay.
    std::vector<int32_t> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i)
      if (sorted[i] != static_cast<int32_t>(i) + 1) clean = false;
  }
  for (size_t i = 0; i < read.size(); ++i) {
    if (clean) read[i]->nNumber = values[i];
    // Numbers are distinct either way, so no terminal is lost.
    decal->mapTerminal.SetAt(read[i]->nNumber, read[i]);
  }
  return ok;
}

bool qePcbParserPAD::ReadTerminal(qePadsTerminal* terminal, double s) {
  if (!NextRecordLine()) return false;
  if (nToken != 4 && nToken != 5) return false;
  // The line begins with the letter T joined to the x value.
  terminal->ptPos = qePoint(Length(GetToken(0).substr(1), s), Scaled(1, s));
  terminal->ptName = qePoint(Scaled(2, s), Scaled(3, s));
  if (nToken == 5) Text(terminal->strName, 4);
  return true;
}

bool qePcbParserPAD::ReadStack(qePadsStack* stack, double s) {
  if (!NextRecordLine()) return false;
  if (nToken != 3) return false;
  Text(stack->strName, 1);
  const int32_t pads = Count(2);
  for (int32_t i = 0; i < pads; ++i) {
    auto* pad = new qePadsPad;
    // The position before the read shows afterwards whether a line was consumed. If it was, a
    // refused line costs only its own pad.
    const size_t before = itLine;
    if (ReadStackPad(stack, pad, s)) {
      stack->vecPad.Add(pad);
    } else {
      delete pad;
      // A pad line that could not even be taken (the end, or the next
      // section's keyword) ends the stack: the loop must move on every turn.
      if (bCut || itLine == before) return false;
      ReportLine("QEMSG_PCBPARSER_UNKNOWN_PADTYPE_DS");
    }
  }
  return true;
}

bool qePcbParserPAD::ReadStackPad(qePadsStack* stack, qePadsPad* pad, double s) {
  if (!NextRecordLine()) return false;
  const int32_t n = nToken;
  if (n <= 2) return false;
  pad->nLevel = Int(0);
  pad->dSize = Scaled(1, s);
  Text(pad->strShape, 2);
  const std::string_view shape = GetToken(2);
  // V9.0 changes the meaning of "RF": before it a plain finger, from it on a finger with a corner
  // radius.
  const bool v90 = utilPad.nVersion >= QE_PADS_V9_0;
  // Thermal shapes have a fixed form and return here, so they never reach the drill fields further
  // down.
  if (shape == "RT" || shape == "ST") {
    if (n != 7) return false;
    pad->dThermAngle = Real(3);
    pad->dThermInner = Scaled(4, s);
    pad->dSpokeWidth = Scaled(5, s);
    pad->nSpokeCount = Int(6);
    return true;
  }
  if (shape == "RA") return n == 3;
  const bool finger = shape == "OF" || (shape == "RF" && !v90);
  const bool fingerCorner = shape == "RF" && v90;
  // All finger forms have the same three fields at indexes 3 to 5; what follows them differs.
  auto fingers = [&] {
    pad->dFingerAngle = Real(3);
    pad->dFingerLength = Scaled(4, s);
    pad->dFingerOffset = Scaled(5, s);
  };
  // Only the line of level -2 goes on to the drill. On other levels the field count has to fit the
  // shape.
  if (pad->nLevel != -2) {
    if (shape == "A") {
      if (n != 4) return false;
      pad->dInner = Scaled(3, s);
    } else if (shape == "S" && v90) {
      if (n != 4) return false;
      pad->dCorner = Scaled(3, s);
    } else if (finger) {
      if (n != 6) return false;
      fingers();
    } else if (fingerCorner) {
      // pcb-rnd writes a finger without its corner radius (six fields):
      // a corner of 0, as before V9.0.
      if (n != 6 && n != 7 && n != 8) return false;
      fingers();
      if (n > 6) pad->dCorner = Scaled(6, s);
    } else {
      return n == 3;
    }
    return true;
  }
  // The top line carries the stack's drill at index d.
  int32_t d = 3;
  if (shape == "A" || (shape == "S" && v90)) {
    if (n < 5 || n > 9) return false;
    if (shape == "A") pad->dInner = Scaled(3, s);
    else pad->dCorner = Scaled(3, s);
    d = 4;
  } else if (finger) {
    if (n < 7 || n > 11) return false;
    fingers();
    d = 6;
  } else if (fingerCorner && n == 7) {
    fingers();  // no corner radius (pcb-rnd): the drill follows the offset
    d = 6;
  } else if (fingerCorner) {
    if (n < 8 || n > 12) return false;
    fingers();
    pad->dCorner = Scaled(6, s);
    d = 7;
  } else if (n < 4 || n > 8) {
    return false;
  }
  // A round hole is stored as a slot as long as its diameter. The stack counts as plated unless an
  // "N" follows.
  stack->dDrill = stack->dSlotLength = Scaled(d, s);
  stack->bPlated = 1;
  // k is the number of fields after the drill: 1 is the plating mark, 3 is a slot (angle, length,
  // offset), and 4 is the mark and then the slot. A plain shape with 8 fields has d = 3 and k = 4,
  // so the mark is at index 4 and the slot at 5 to 7. The range checks above keep k between 0 and
  // 4.
  const int32_t k = n - d - 1;
  int32_t slot = -1;
  if (k == 1 && Is(d + 1, "N")) stack->bPlated = 0;
  if (k == 3) slot = d + 1;
  if (k == 4) {
    if (Is(d + 1, "N")) stack->bPlated = 0;
    slot = d + 2;
  }
  if (slot >= 0) {
    stack->dSlotAngle = Real(slot);
    stack->dSlotLength = Scaled(slot + 1, s);
    stack->dSlotOffset = Scaled(slot + 2, s);
  }
  return true;
}

}  // namespace qeLibrary
