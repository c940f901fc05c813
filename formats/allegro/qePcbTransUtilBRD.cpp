/*
 * Collects placement, padstack, trace, fill and shape records into lists, and remembers for each
 * kind which record is current. A find-or-add looks its name or number up in a map, appends a
 * record on a miss, and moves the current position to the result. Shape pads differ, being
 * compared with the current one alone. Nested records hang on that state: a geometry must be
 * selected before its shapes, and a shape or fill before its voids. Selecting a different parent
 * sets the positions below it back to -1, so a void cannot land in a shape of the previous parent.
 */
#include "formats/allegro/qePcbTransUtilBRD.h"

#include <charconv>
#include <cstring>

namespace qeLibrary {

namespace {

// Position -1 stands for no current record, and the range check turns it into null, so the
// accessors below need no test of their own.
template <class T>
T* At(qeContainerVector<T>& list, int32_t index) {
  return index >= 0 && index < list.GetCount() ? &list.GetAt(index) : nullptr;
}

// Appends a default record and answers its position.
template <class T>
int32_t Append(qeContainerVector<T>& list, const T& value) {
  list.Add(value);
  return list.GetCount() - 1;
}

// Appends a default record where it lies and answers its position; -1 when
// the list cannot grow (reported by the list).
template <class T>
int32_t AppendInPlace(qeContainerVector<T>& list) {
  return list.AddDefault() != nullptr ? list.GetCount() - 1 : -1;
}

void AppendFixed4(std::string& out, double value) {
  // The longest finite double has 309 digits before the point; with sign, point and four decimals
  // that is 315 characters, so 400 always suffice. Unlike printf, to_chars ignores the locale,
  // which keeps the decimal point a '.' in keys.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
  if (r.ec == std::errc()) out.append(buf, r.ptr);
}

}  // namespace

void qePcbTransUtilBRD::SetText(qeString& text, std::string_view bytes) {
  const int n = static_cast<int>(bytes.size());
  char* buffer = text.Reserve(n);
  if (buffer == nullptr) return;
  // An empty view may carry a null data pointer, which memcpy must not be given even for zero
  // bytes. The terminator is still written at position 0.
  if (n > 0) std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[n] = 0;
}

// ------------------------------------------------------------------ current

stGEOM_BRD* qePcbTransUtilBRD::CurrentGeometry() { return At(geometries, curGeometry); }
stSTK_BRD* qePcbTransUtilBRD::CurrentPadstack() { return At(padstacks, curPadstack); }
stSHPPAD_BRD* qePcbTransUtilBRD::CurrentShapePad() { return At(shapePads, curShapePad); }
stSHAPE_BRD* qePcbTransUtilBRD::CurrentFill() { return At(fills, curFill); }
stTRACE_BRD* qePcbTransUtilBRD::CurrentTrace() { return At(traces, curTrace); }

// The shape is a member of the pad and so always exists; the flag tells whether
// RestartShapePadShape has run since this pad was appended.
stSHAPE_BRD* qePcbTransUtilBRD::CurrentShapePadShape() {
  stSHPPAD_BRD* pad = CurrentShapePad();
  return pad != nullptr && shapePadShapeCurrent ? &pad->shape : nullptr;
}

stSHAPE_BRD* qePcbTransUtilBRD::CurrentGeometryShape() {
  stGEOM_BRD* geometry = CurrentGeometry();
  return geometry != nullptr ? At(geometry->shapes, curGeometryShape) : nullptr;
}

stVOID_BRD* qePcbTransUtilBRD::CurrentGeometryVoid() {
  stSHAPE_BRD* shape = CurrentGeometryShape();
  return shape != nullptr ? At(shape->voids, curGeometryVoid) : nullptr;
}

stVOID_BRD* qePcbTransUtilBRD::CurrentFillVoid() {
  stSHAPE_BRD* fill = CurrentFill();
  return fill != nullptr ? At(fill->voids, curFillVoid) : nullptr;
}

stPOLY_BRD* qePcbTransUtilBRD::CurrentGeometryPath() {
  stGEOM_BRD* geometry = CurrentGeometry();
  return geometry != nullptr ? At(geometry->polys, curGeometryPath) : nullptr;
}

// ------------------------------------------------------------- find or add

stSHPPAD_BRD* qePcbTransUtilBRD::FindOrAddShapePad(const qeString& name, int32_t number) {
  // Only the current pad is compared, so a name that returns after another pad gets a second
  // record. For lines (A,1), (A,1), (A,2), (B,3) the answers are a new pad, the same pad with
  // isNew cleared, null, and a new pad. The null answer leaves (A,1) current.
  if (stSHPPAD_BRD* current = CurrentShapePad()) {
    current->isNew = false;
    if (current->number == number) return current;
    // A later record of the same pad shape name: only the first is kept.
    if (current->name == name) return nullptr;
  }
  stSHPPAD_BRD pad;
  pad.isNew = true;
  pad.number = number;
  pad.name = name;
  curShapePad = Append(shapePads, pad);
  shapePadShapeCurrent = false;
  return CurrentShapePad();
}

stSHAPE_BRD* qePcbTransUtilBRD::RestartShapePadShape(int32_t number) {
  stSHPPAD_BRD* pad = CurrentShapePad();
  if (pad == nullptr) return nullptr;
  pad->shape = stSHAPE_BRD();
  pad->shape.number = number;
  shapePadShapeCurrent = true;
  return &pad->shape;
}

stSTK_BRD* qePcbTransUtilBRD::FindOrAddPadstack(const qeString& name) {
  // A null text would be undefined behaviour in the std::string constructor, so it is keyed as "".
  const std::string key(name.GetText() != nullptr ? name.GetText() : "");
  auto it = padstackIndex.find(key);
  if (it != padstackIndex.end()) {
    curPadstack = it->second;
  } else {
    stSTK_BRD stack;
    stack.name = name;
    curPadstack = Append(padstacks, stack);
    padstackIndex.emplace(key, curPadstack);
  }
  return CurrentPadstack();
}

stTRACE_BRD* qePcbTransUtilBRD::FindOrAddTrace(int32_t number, std::string_view netName) {
  auto it = traceIndex.find(number);
  if (it != traceIndex.end()) {
    curTrace = it->second;
  } else {
    curTrace = AppendInPlace(traces);
    // If the append failed, curTrace is -1 and nothing is indexed, so the next line with this
    // number tries again. The net name is taken from the first line only; later lines find the
    // trace as it stands.
    if (stTRACE_BRD* trace = CurrentTrace()) {
      trace->number = number;
      SetText(trace->netName, netName);
      traceIndex.emplace(number, curTrace);
    }
  }
  return CurrentTrace();
}

stSHAPE_BRD* qePcbTransUtilBRD::FindOrAddFill(int32_t number, std::string_view layerText,
                                              bool crossHatched, std::string_view netName) {
  const int32_t before = curFill;
  auto it = fillIndex.find(number);
  if (it != fillIndex.end()) {
    curFill = it->second;
  } else {
    curFill = AppendInPlace(fills);
    if (stSHAPE_BRD* fill = CurrentFill()) {
      fill->number = number;
      SetText(fill->layerText, layerText);
      fill->crossHatched = crossHatched;
      SetText(fill->netName, netName);
      GiveBuffers(fill->className, fill->subclassName);
      fillIndex.emplace(number, curFill);
    }
  }
  // Void positions count within one fill. Staying on the same fill keeps the current void, while a
  // switch or a failed append drops it.
  if (curFill != before) curFillVoid = -1;
  return CurrentFill();
}

bool qePcbTransUtilBRD::FindOrAddFillVoid(int32_t number) {
  stSHAPE_BRD* fill = CurrentFill();
  if (fill == nullptr) return false;
  // Void numbers may repeat between fills, so the fill's position goes in the upper 32 bits: fill
  // 2 with void 5 gives 0x0000000200000005.
  const uint64_t key = Pair(curFill, number);
  auto it = fillVoidIndex.find(key);
  if (it != fillVoidIndex.end()) {
    curFillVoid = it->second;
  } else {
    stVOID_BRD v;
    v.number = number;
    curFillVoid = Append(fill->voids, v);
    fillVoidIndex.emplace(key, curFillVoid);
  }
  return true;
}

bool qePcbTransUtilBRD::IsSameGeometry(const stGEOM_BRD& existing, const stGEOM_BRD& added) {
  // A shared non-empty reference settles it, whatever the position. Without one, type, name, side
  // and the exact coordinates must all agree.
  if (!existing.refDes.IsEmpty() && existing.refDes == added.refDes) return true;
  return existing.symType == added.symType && existing.x == added.x && existing.y == added.y &&
         existing.symName == added.symName && existing.mirror == added.mirror;
}

// Symbol "SOIC8", reference "U1" at 1.5, -2 and not mirrored gives "SOIC8_U1_1.5000_-2.0000_F".
// Coordinates that agree to four decimals share a key.
qeString qePcbTransUtilBRD::GeometryKey(const stGEOM_BRD& geometry) {
  std::string key(static_cast<const char*>(geometry.symName));
  key += '_';
  key += static_cast<const char*>(geometry.refDes);
  key += '_';
  AppendFixed4(key, geometry.x);
  key += '_';
  AppendFixed4(key, geometry.y);
  key += geometry.mirror ? "_T" : "_F";
  return qeString(key.c_str());
}

stGEOM_BRD* qePcbTransUtilBRD::FindOrAddGeometry(const stGEOM_BRD& geometry) {
  const int32_t before = curGeometry;
  curGeometry = SelectGeometry(geometry);
  // The current shape, void and path are positions inside one geometry: they
  // carry over to the next line of the same geometry only.
  if (curGeometry != before) curGeometryShape = curGeometryVoid = curGeometryPath = -1;
  return CurrentGeometry();
}

int32_t qePcbTransUtilBRD::SelectGeometry(const stGEOM_BRD& geometry) {
  // Type 0 has a single record: the first one is stored whole, and later ones answer it without
  // any comparison. It never enters geometryKeys.
  if (geometry.symType == 0) {
    if (boardGeometryIndex == -1) boardGeometryIndex = Append(geometries, geometry);
    return boardGeometryIndex;
  }
  const qeString key = GeometryKey(geometry);
  // A key that is not there reads as index 0, which can only stand for the
  // first record when that record is the same placement.
  const int index = geometryKeys.Lookup(key);
  if (geometries.GetCount() > 0) {
    if (index != 0) return index;
    if (IsSameGeometry(geometries.GetAt(0), geometry)) return 0;
  }
  const int32_t added = AppendInPlace(geometries);
  if (added < 0) return -1;
  // The reference is taken after the append, since growth may move the records. Just the six
  // fields that identify a placement are copied; anything else set in the argument is not carried
  // over.
  stGEOM_BRD& made = geometries.GetAt(added);
  made.symType = geometry.symType;
  made.symName = geometry.symName;
  made.refDes = geometry.refDes;
  made.x = geometry.x;
  made.y = geometry.y;
  made.mirror = geometry.mirror;
  geometryKeys.SetAt(key, added);
  return added;
}

stSHAPE_BRD* qePcbTransUtilBRD::FindOrAddGeometryShape(int32_t number, bool& added) {
  // Set before the early return, so the caller can read it even when the answer is null.
  added = false;
  stGEOM_BRD* geometry = CurrentGeometry();
  if (geometry == nullptr) return nullptr;
  const int32_t before = curGeometryShape;
  const uint64_t key = Pair(curGeometry, number);
  auto it = geometryShapeIndex.find(key);
  if (it != geometryShapeIndex.end()) {
    curGeometryShape = it->second;
  } else {
    curGeometryShape = AppendInPlace(geometry->shapes);
    if (curGeometryShape >= 0) {
      geometry->shapes.GetAt(curGeometryShape).number = number;
      geometryShapeIndex.emplace(key, curGeometryShape);
      added = true;
    }
  }
  // A void position belongs to one shape, so it survives only while consecutive lines name the
  // same shape.
  if (curGeometryShape != before) curGeometryVoid = -1;
  return CurrentGeometryShape();
}

bool qePcbTransUtilBRD::FindOrAddGeometryVoid(int32_t number) {
  stSHAPE_BRD* shape = CurrentGeometryShape();
  if (shape == nullptr) return false;
  // Keyed by the shape's position, whereas geometryShapeIndex is keyed by its number. The brackets
  // create an empty inner map on the first void of a shape.
  auto& index = geometryVoidIndex[Pair(curGeometry, curGeometryShape)];
  auto it = index.find(number);
  if (it != index.end()) {
    curGeometryVoid = it->second;
  } else {
    stVOID_BRD v;
    v.number = number;
    curGeometryVoid = Append(shape->voids, v);
    index.emplace(number, curGeometryVoid);
  }
  return true;
}

stPOLY_BRD* qePcbTransUtilBRD::AddGeometryPoly() {
  stGEOM_BRD* geometry = CurrentGeometry();
  if (geometry == nullptr) return nullptr;
  // Paths have no number to be found by, so each call appends another and makes it current. A
  // failed append leaves -1 here and answers null.
  curGeometryPath = AppendInPlace(geometry->polys);
  return CurrentGeometryPath();
}

}  // namespace qeLibrary
