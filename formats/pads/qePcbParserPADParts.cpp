// Record readers of part types, parts, routes, pours and the *MISC* tree.
#include <string>

#include "foundation/qeMsg.h"
#include "formats/pads/qePcbParserPAD.h"

namespace qeLibrary {

namespace {

// Splits at `sep`, keeping empty parts.
template <class F>
void SplitEach(std::string_view text, char sep, F&& each) {
  // `each` runs one time more than there are separators, so an empty text still gives one empty
  // part and "A::B" gives "A", "" and "B".
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    each(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return;
    start = at + 1;
  }
}

// Starts at one so that it agrees with the number of parts SplitEach hands out: "1.0.U.VCC" gives
// 4, and an empty text gives 1.
size_t CountParts(std::string_view text, char sep) {
  size_t n = 1;
  for (char c : text) n += c == sep;
  return n;
}

// The character whose code is the low 8 bits of the value (0: empty text).
void CharText(qeString& out, int32_t value) {
  // Higher bits are dropped by the mask: 65 gives "A", and so does 321, since 321 & 0xFF is 65.
  const char text[2] = {static_cast<char>(value & 0xFF), 0};
  out = text;
}

}  // namespace

// ------------------------------------------------------------ part types

bool qePcbParserPAD::ReadPartType(qePadsPartType* type) {
  // The header line must be current on entry. Its token count is checked against the version
  // before anything is stored, so a header of the wrong length leaves the type untouched.
  const bool v2007 = utilPad.nVersion >= QE_PADS_V2007_0;
  const int32_t n = nToken;
  if (v2007 ? (n != 7 && n != 8) : (n != 8 && n != 9)) return false;
  // The offset shifts the fields behind the decal list: with o = 1 the family is token 3 and the
  // flags token 7, with o = 0 they are tokens 2 and 6.
  const int32_t o = v2007 ? 0 : 1;  // the units word is gone from V2007.0 on
  Text(type->strName, 0);
  const std::string_view decals = GetToken(1);
  // Copied rather than viewed, because the gate records move on to other lines before DecalScale
  // needs the word. The decals view is used up before that happens.
  const std::string units(v2007 ? std::string_view() : GetToken(2));
  Text(type->strFamily, 2 + o);
  const int32_t gates = Count(3 + o);
  const int32_t sigpins = Count(4 + o);
  const int32_t names = Count(5 + o);
  type->nFlags = Int(6 + o);
  if (n == 8 + o) Text(type->strTail, 7 + o);
  // "DIP14:SO14" becomes two entries in the order written. An empty part between two colons is
  // added as an empty name.
  SplitEach(decals, ':', [&](std::string_view part) {
    qeString name;
    Assign(name, part);
    type->vecDecal.Add(name);
  });
  for (int32_t i = 0; i < gates; ++i) {
    auto* gate = new qePadsGate;
    // The gate joins the type before it is read, so a failing ReadGate leaves no loose object,
    // though the list then ends with a partly filled gate. The signal pins follow the same
    // pattern.
    type->vecGate.Add(gate);
    if (!ReadGate(gate)) return false;
  }
  const double s = DecalScale(units);
  for (int32_t i = 0; i < sigpins; ++i) {
    auto* pin = new qePadsSignalPin;
    type->vecSigPin.Add(pin);
    if (!ReadSignalPin(pin, s)) return false;
  }
  return ReadPinNames(type, names);
}

// Takes a three-token header with the pin count last, then pin tokens spread over as many lines as
// the count needs.
bool qePcbParserPAD::ReadGate(qePadsGate* gate) {
  if (!NextRecordLine()) return false;
  if (nToken != 3) return false;
  Text(gate->strSwap, 1);
  const int32_t pins = Int(2);
  int64_t read = 0;
  // The count is tested between lines, so a line is taken whole: with 3 pins announced and two
  // tokens a line, the second line brings the total to 4. The 64-bit total cannot overflow while
  // it is compared with a 32-bit count.
  while (read < pins) {
    if (!NextRecordLine()) return false;
    for (int32_t i = 0; i < nToken; ++i) {
      const std::string_view token = GetToken(i);
      // The name is the optional fourth part: "1.0.U" fills pin, swap and type and leaves strName
      // empty.
      if (CountParts(token, '.') < 3) return false;
      auto* pin = new qePadsGatePin;
      gate->vecPin.Add(pin);
      int k = 0;
      SplitEach(token, '.', [&](std::string_view part) {
        qeString* field[] = {&pin->strPin, &pin->strSwap, &pin->strType, &pin->strName};
        // Parts after the fourth are ignored; the test also keeps the index inside the field
        // array.
        if (k < 4) Assign(*field[k], part);
        ++k;
      });
    }
    read += nToken;
    // Without this the total would not grow and the loop could not end. The gate is then accepted
    // with fewer pins than its header announced.
    if (nToken == 0) break;  // only blank lines were left
  }
  return true;
}

// Before V2007.0 the record has a width between pin and signal. The newer form has none, so `s`
// goes unused there and dWidth keeps its initial value.
bool qePcbParserPAD::ReadSignalPin(qePadsSignalPin* pin, double s) {
  if (!NextRecordLine()) return false;
  if (utilPad.nVersion < QE_PADS_V2007_0) {
    if (nToken != 4) return false;
    Text(pin->strPin, 1);
    pin->dWidth = Scaled(2, s);
    Text(pin->strSignal, 3);
  } else {
    if (nToken != 3) return false;
    Text(pin->strPin, 1);
    Text(pin->strSignal, 2);
  }
  return true;
}

// The names wrap over several lines and their order matters: ApplyPinNames gives the pin with
// index k the entry k - 1.
bool qePcbParserPAD::ReadPinNames(qePadsPartType* type, int32_t count) {
  int64_t read = 0;
  while (read < count) {
    if (!NextRecordLine()) return false;
    for (int32_t i = 0; i < nToken; ++i) {
      qeString name;
      Text(name, i);
      type->vecPinName.Add(name);
    }
    read += nToken;
  }
  return true;
}

// ------------------------------------------------------------ parts

bool qePcbParserPAD::ReadPart(qePadsPart* part) {
  const int32_t n = nToken;
  // The short form sets two texts and leaves type, position and labels at their initial values.
  if (n == 2) {
    Text(part->strName, 0);
    Text(part->strShortLine, 1);
    return true;
  }
  // The twelve-token form is the eight-token one plus cluster id, cluster attribute, brother id
  // and label count; without those four the part has no label records.
  if (n != 8 && n != 12) return false;
  Text(part->strName, 0);
  const std::string_view type = GetToken(1);
  // "RES@0805" gives part type RES and decal 0805, and a second "@" rejects the record. Without
  // "@" strDecal stays empty, and PlacePart picks the decal through nAltDecal instead.
  if (type.find('@') != std::string_view::npos) {
    if (CountParts(type, '@') != 2) return false;
    const size_t at = type.find('@');
    Assign(part->strPartType, type.substr(0, at));
    Assign(part->strDecal, type.substr(at + 1));
  } else {
    Assign(part->strPartType, type);
  }
  const double s = utilPad.dToUnit;
  part->ptPos = qePoint(Scaled(2, s), Scaled(3, s));
  part->dRotation = Real(4);
  part->bGlued = Is(5, "G") ? 1 : 0;
  part->bMirror = Is(6, "M") ? 1 : 0;
  part->nAltDecal = Int(7);
  int32_t labels = 0;
  if (n == 12) {
    Text(part->strClusterId, 8);
    Text(part->strClusterAttr, 9);
    Text(part->strBrotherId, 10);
    labels = Count(11);
  }
  if (GetToken(0).find('{') != std::string_view::npos) {
    qeString text;
    // The %s below needs a zero-terminated text, which the std::string copy supplies.
    const std::string line(strLine);
    text.Format("PART Shortcut Line:%d, %s", nLineNo, line.c_str());
    qeMsgReport(QE_LEVEL_INFO, "QEMSG_PCBPARSER_NOTIMPLEMENT_S", static_cast<const char*>(text));
    return true;
  }
  for (int32_t i = 0; i < labels; ++i) {
    auto* label = new qePadsLabel;
    part->vecLabel.Add(label);
    if (!NextRecordLine() || !ReadLabel(label, s, false)) return false;
  }
  return true;
}

// ------------------------------------------------------------ routes

bool qePcbParserPAD::ReadRouteSignal(qePadsSignal* signal) {
  // The signal header is current on entry, with the keyword in token 0 and the name in token 1.
  const int32_t n = nToken;
  if (n < 2) return false;
  Text(signal->strName, 1);
  // These tokens are numbers that hold character codes, so 65 is stored as "A". A header with more
  // than six tokens keeps just its name.
  if (n >= 3 && n <= 6) {
    CharText(signal->str2, Int(2));
    if (n >= 4) CharText(signal->str3, Int(3));
    if (n >= 5) CharText(signal->str4, Int(4));
  }
  // The next line is judged through LookAhead before NextLine takes it. A signal header can have
  // two tokens like a pin pair, so both keywords are tested to end this signal there.
  while (LookAhead() && nToken == 2 && !Is(0, "*SIGNAL*") && !Is(0, "*SIG*")) {
    NextLine(true);
    auto* pair = new qePadsPinPair;
    signal->vecPinPair.Add(pair);
    if (!ReadPinPair(pair)) return false;
    // Both ends are pin references that PlacePart later looks up to find a pin's net. SetIfAbsent
    // lets the first signal that names a pin keep it.
    for (const qeString* end : {&pair->strFrom, &pair->strTo})
      if (!end->IsEmpty()) utilPad.mapSignal.SetIfAbsent(*end, signal);
  }
  return true;
}

// A corner line has five tokens or more and a pin pair has two. The loop therefore stops in front
// of the next pair and leaves that line to ReadRouteSignal.
bool qePcbParserPAD::ReadPinPair(qePadsPinPair* pair) {
  if (nToken != 2) return false;
  Text(pair->strFrom, 0);
  Text(pair->strTo, 1);
  // A section or signal keyword line is never a corner, whatever its length.
  while (LookAhead() && nToken > 4 && GetToken(0)[0] != '*') {
    NextLine(true);
    auto* segment = new qePadsSegment;
    pair->vecSegment.Add(segment);
    if (!ReadSegment(segment)) return false;
  }
  return true;
}

bool qePcbParserPAD::ReadSegment(qePadsSegment* segment) {
  const double s = utilPad.dToUnit;
  segment->dX = Scaled(0, s);
  segment->dY = Scaled(1, s);
  segment->nLevel = Int(2);
  segment->dWidth = Scaled(3, s);
  segment->nFlags = Int(4);
  if (nToken > 5) {
    // The keywords are tested first because the last branch takes whatever word is left as a via
    // name. A sixth token "X" followed by "S" goes to the two extra fields, while "X" with nothing
    // behind it becomes strVia.
    const std::string_view t5 = GetToken(5);
    if (t5 == "THERMAL") {
      segment->bFlag = 1;
    } else if (t5 == "CW" || t5 == "CCW") {
      segment->bArc = 1;
      segment->bClockwise = t5 == "CW" ? 1 : 0;
    } else if (t5 == "REUSE" || t5 == "R" || t5 == "TEARDROP") {
    } else if (nToken > 6 && (Is(6, "S") || Is(6, "E"))) {
      Text(segment->strExtra1, 5);
      Text(segment->strExtra2, 6);
    } else {
      Text(segment->strVia, 5);
    }
  }
  if (bTeardrop) ReadTeardrop(segment);
  return true;
}

// Reads up to two groups after the TEARDROP word. "TEARDROP P 90 80 L N 60 50" sets P width 90,
// length 80 and flag "L", then N width 60 and length 50 with its flag untouched. A line that ends
// inside a group keeps what was read so far.
void qePcbParserPAD::ReadTeardrop(qePadsSegment* segment) {
  int32_t i = 5;
  while (i < nToken && !Is(i, "TEARDROP")) ++i;
  if (i >= nToken) return;
  ++i;
  char done = 0;
  for (int group = 0; group < 2 && i < nToken; ++group) {
    const std::string_view letter = GetToken(i);
    const bool p = letter == "P";
    // P and N may come in either order but not twice. letter[0] is reached only for "P" or "N", so
    // it does not index an empty token.
    if ((!p && letter != "N") || letter[0] == done) return;
    done = letter[0];
    int16_t& width = p ? segment->nTearPWidth : segment->nTearNWidth;
    int16_t& length = p ? segment->nTearPLength : segment->nTearNLength;
    qeString& flag = p ? segment->strTearP : segment->strTearN;
    ++i;
    if (i >= nToken) return;
    width = static_cast<int16_t>(Int(i++));
    if (i >= nToken) return;
    length = static_cast<int16_t>(Int(i++));
    if (i < nToken && (Is(i, "L") || Is(i, "LA") || Is(i, "C") || Is(i, "CA"))) Text(flag, i++);
  }
}

// ------------------------------------------------------------ pours

bool qePcbParserPAD::ReadPour(qePadsPour* pour) {
  // Six to eleven tokens are valid, and the meaning of those from the seventh on depends on how
  // many there are.
  const int32_t n = nToken;
  if (n < 6 || n > 11) return false;
  const double s = utilPad.dToUnit;
  Text(pour->strName, 0);
  Text(pour->strType, 1);
  pour->ptPos = qePoint(Scaled(2, s), Scaled(3, s));
  const int32_t pieces = Count(4);
  pour->nFlags = Int(5);
  // A record without an owner token names itself as owner.
  if (n == 6) pour->strOwner = pour->strName;
  else Text(pour->strOwner, 6);
  // Nine tokens are left out because token 7 is then the first of the two alternative words, not a
  // signal.
  if (n == 8 || n >= 10) Text(pour->strSignal, 7);
  if (n == 9) {
    Text(pour->strAlt1, 7);
    Text(pour->strAlt2, 8);
  }
  if (n >= 10) {
    pour->dHatchGrid = Scaled(8, s);
    pour->dHatchRad = Scaled(9, s);
  }
  if (n == 11) pour->nPriority = Int(10);
  for (int32_t i = 0; i < pieces; ++i) {
    auto* piece = new qePadsPiece;
    pour->vecPiece.Add(piece);
    if (!ReadPourPiece(piece)) return false;
  }
  // The first outline registered under a name stays the one that later records find as their
  // owner.
  if ((pour->strType == "HATOUT" || pour->strType == "POUROUT") && !utilPad.mapPour.Contains(pour->strName))
    utilPad.mapPour.SetAt(pour->strName, pour);
  if (pour->strType == "POUROUT") return true;
  // The owner is looked up at once, so its record must come before those of its children; a miss
  // fails the record. POUROUT records have returned by now and hang under nobody.
  qePadsPour* owner = utilPad.mapPour.Lookup(pour->strOwner);
  if (owner == nullptr) return false;
  owner->vecChild.Add(pour);
  return true;
}

bool qePcbParserPAD::ReadPourPiece(qePadsPiece* piece) {
  if (!NextRecordLine()) return false;
  // A three-token line is accepted only as a reuse line. Its other tokens are not kept, and the
  // piece header must follow it.
  if (nToken == 3) {
    if (!Is(0, ".REUSE.")) return false;
    if (!NextRecordLine()) return false;
  }
  // The piece header after a reuse line is checked like any other.
  if (nToken != 5) return false;
  const double s = utilPad.dToUnit;
  Text(piece->strType, 0);
  // Corners and arcs share one loop and are told apart by token count. The sum is widened first
  // because two large 32-bit counts could overflow.
  const int64_t lines = static_cast<int64_t>(Count(1)) + Count(2);
  piece->dWidth = Scaled(3, s);
  piece->nLevel = Int(4);
  for (int64_t i = 0; i < lines; ++i) {
    if (!NextRecordLine()) return false;
    auto* corner = new qePadsCorner;
    piece->vecCorner.Add(corner);
    if (nToken == 2) {
      corner->dX = Scaled(0, s);
      corner->dY = Scaled(1, s);
    } else if (nToken == 4 && i > 0) {
      corner->bArc = 1;
      corner->dX = Scaled(0, s);
      corner->dY = Scaled(1, s);
      // Angles are written in tenths: 900 becomes 90.
      corner->dStartAngle = Real(2) * 0.1;
      corner->dSweepAngle = Real(3) * 0.1;
      // The new corner is already in the list, so the one before it is at count - 2. That is why
      // an arc may not come first. The radius is the distance between the two points: (0, 0)
      // followed by (3, 4) gives 5.
      const qePadsCorner* prev = piece->vecCorner.GetAt(piece->vecCorner.GetCount() - 2);
      corner->dRadius = qePoint(prev->dX, prev->dY).GetDistance(qePoint(corner->dX, corner->dY));
    } else {
      return false;
    }
  }
  return true;
}

// ------------------------------------------------------------ *MISC*

bool qePcbParserPAD::ReadMisc() {
  // Handles one line per call. Between calls pAux2 keeps the root, pAux1 the node that receives
  // new entries, and the two counters the brace levels.
  if (nToken == 0) return false;
  qePcbTransUtilPAD& u = utilPad;
  if (u.pAux2 == nullptr) {
    u.pAux2 = new qePadsMiscNode;
    u.pAux1 = u.pAux2;
    nMiscDepth = 0;
    nMiscSkipped = 0;
  }
  // An opening brace belongs to the entry added just before it: after "PARENT" and "{", the line
  // "A 1" becomes a child of PARENT.
  if (Is(0, "{")) {
    qePadsMiscNode* last = nullptr;
    if (u.pAux1->children != nullptr && u.pAux1->children->GetTail() != nullptr)
      last = u.pAux1->children->GetTail()->value;
    // A refused "{" also makes its "}" pass over, so the levels stay paired.
    if (nMiscDepth >= kMaxMiscDepth) {
      ReportLine("QEMSG_PCBPARSER_PADS_MISCDEEP_DS");
      ++nMiscSkipped;
    } else if (last == nullptr) {
      ReportLine("QEMSG_PCBPARSER_PADS_MISCBRACE_DS");
      ++nMiscSkipped;
    } else {
      u.pAux1 = last;
      ++nMiscDepth;
    }
    return true;
  }
  if (Is(0, "}")) {
    if (nMiscSkipped > 0) {
      --nMiscSkipped;
    } else if (u.pAux1->parent == nullptr) {
      ReportLine("QEMSG_PCBPARSER_PADS_MISCBRACE_DS");
    } else {
      u.pAux1 = u.pAux1->parent;
      --nMiscDepth;
    }
    return true;
  }
  // Element 0 is the key and element 1 the value, which stays empty on a one-token line. Being an
  // array, it has to be freed with delete[].
  auto* pair = new qeString[2];
  std::string_view key = GetToken(0);
  // One pair of enclosing quotes is removed; the size test keeps a lone quote character as it is.
  if (key.size() >= 2 && key.front() == '"' && key.back() == '"') key = key.substr(1, key.size() - 2);
  Assign(pair[0], key);
  if (nToken >= 2) {
    // The value is the rest of the line from the second token on, with its
    // inner blanks.
    const size_t at0 = strLine.find(GetToken(0));
    // The search for the value starts behind the key, since its text may also occur inside the
    // key: in "A1 1" a search from the start would hit position 1 instead of 3.
    const size_t from = at0 == std::string_view::npos ? 0 : at0 + GetToken(0).size();
    const size_t at1 = strLine.find(GetToken(1), from);
    Assign(pair[1], at1 == std::string_view::npos ? GetToken(1) : strLine.substr(at1));
  }
  auto* node = new qePadsMiscNode;
  node->value = pair;
  node->parent = u.pAux1;
  // The list takes the node over only when AddTail succeeds; otherwise both allocations are still
  // held here and must be freed.
  if (u.pAux1->children == nullptr || u.pAux1->children->AddTail(node) == nullptr) {
    delete[] pair;
    delete node;
    return false;
  }
  return true;
}

}  // namespace qeLibrary
