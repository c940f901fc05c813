// Hand-made GDSII streams for the reader's tests, written record by record
// from the public layout of the stream format, and a board to read them
// into.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "formats/framework/qeManagedBoard.h"
#include "formats/gds/qePcbParserGDS.h"
#include "model/qeInstComp.h"
#include "model/qeLibComp.h"
#include "model/qeTypeCodes.h"

namespace qeTest {

// Record types and data types used by the tests.
enum : uint8_t {
  HEADER = 0x00,
  BGNLIB = 0x01,
  LIBNAME = 0x02,
  UNITS = 0x03,
  ENDLIB = 0x04,
  BGNSTR = 0x05,
  STRNAME = 0x06,
  ENDSTR = 0x07,
  BOUNDARY = 0x08,
  PATH = 0x09,
  SREF = 0x0A,
  AREF = 0x0B,
  TEXT = 0x0C,
  LAYER = 0x0D,
  DATATYPE = 0x0E,
  WIDTH = 0x0F,
  XY = 0x10,
  ENDEL = 0x11,
  SNAME = 0x12,
  COLROW = 0x13,
  NODE = 0x15,
  TEXTTYPE = 0x16,
  PRESENTATION = 0x17,
  STRING = 0x19,
  STRANS = 0x1A,
  MAG = 0x1B,
  ANGLE = 0x1C,
  BOX = 0x2D,
  BOXTYPE = 0x2E,
};
// Data type codes, written as the fourth byte of a record header.
enum : uint8_t { NODATA = 0, BITS = 1, INT2 = 2, INT4 = 3, REAL4 = 4, REAL8 = 5, ASCII = 6 };

// The eight-byte real of the stream format for a value.
inline std::vector<uint8_t> Real8(double v) {
  std::vector<uint8_t> b(8, 0);
  // Zero has to leave early: multiplying it by 16 never reaches 1/16, so the second loop below
  // would not end.
  if (v == 0) return b;
  uint8_t sign = 0;
  if (v < 0) {
    sign = 0x80;
    v = -v;
  }
  int e = 0;
  // These two loops bring the value into the range from 1/16 up to but not including 1 and count
  // the powers of 16 in e. For 1.0 that gives 1/16 with e = 1.
  while (v >= 1) {
    v /= 16;
    ++e;
  }
  while (v < 1.0 / 16) {
    v *= 16;
    --e;
  }
  // The fraction as a 56-bit integer, rounded to the nearest.
  auto m = static_cast<uint64_t>(std::ldexp(v, 56) + 0.5);
  // The power is stored with 64 added, beside the sign bit: e = 1 gives 0x41. It must fit in seven
  // bits, so the value has to lie within the format's range.
  b[0] = static_cast<uint8_t>(sign | (e + 64));
  // Filled from the last byte backwards, as the most significant byte comes first.
  for (int i = 7; i >= 1; --i) {
    b[static_cast<size_t>(i)] = static_cast<uint8_t>(m & 0xFF);
    m >>= 8;
  }
  return b;
}

// A builder that appends records to data and returns itself for chaining. It checks neither order
// nor completeness, which lets a test write faulty elements on purpose.
class GdsStream {
 public:
  GdsStream& Raw(std::initializer_list<uint8_t> bytes) {
    data.insert(data.end(), bytes);
    return *this;
  }
  // Writes the four-byte header and the payload. The length counts the header too, so an ENDEL
  // without payload is 00 04 11 00; it has two bytes, so the payload must stay below 65532 bytes.
  GdsStream& Record(uint8_t type, uint8_t dataType, const std::vector<uint8_t>& payload = {}) {
    const size_t n = payload.size() + 4;
    data.push_back(static_cast<uint8_t>(n >> 8));
    data.push_back(static_cast<uint8_t>(n));
    data.push_back(type);
    data.push_back(dataType);
    data.insert(data.end(), payload.begin(), payload.end());
    return *this;
  }
  // Keeps the low 16 bits of each value, high byte first: 600 becomes 02 58.
  GdsStream& Int2(uint8_t type, std::initializer_list<int32_t> values) {
    std::vector<uint8_t> p;
    for (int32_t v : values) {
      p.push_back(static_cast<uint8_t>(v >> 8));
      p.push_back(static_cast<uint8_t>(v));
    }
    return Record(type, INT2, p);
  }
  GdsStream& Int4(uint8_t type, const std::vector<int32_t>& values) {
    std::vector<uint8_t> p;
    // The cast to unsigned makes the shifts work on the two's complement pattern: -100 becomes FF
    // FF FF 9C.
    for (int32_t v : values)
      for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
    return Record(type, INT4, p);
  }
  GdsStream& Reals(uint8_t type, std::initializer_list<double> values) {
    std::vector<uint8_t> p;
    for (double v : values) {
      const auto r = Real8(v);
      p.insert(p.end(), r.begin(), r.end());
    }
    return Record(type, REAL8, p);
  }
  GdsStream& Ascii(uint8_t type, const std::string& text) {
    std::vector<uint8_t> p(text.begin(), text.end());
    // Records have an even length, so an odd text gets a zero byte: "TOP" is written as four
    // bytes.
    if (p.size() % 2 != 0) p.push_back(0);
    return Record(type, ASCII, p);
  }
  GdsStream& Flags(uint8_t type, uint16_t word) {
    return Record(type, BITS, {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
  }

  // HEADER, BGNLIB, LIBNAME and UNITS.
  GdsStream& Begin(double u0 = 0.001, double u1 = 1e-9) {
    Int2(HEADER, {600});
    // Twelve numbers for two dates, each from year to second.
    Int2(BGNLIB, {2024, 1, 1, 0, 0, 0, 2024, 1, 1, 0, 0, 0});
    Ascii(LIBNAME, "LIB");
    return Reals(UNITS, {u0, u1});
  }
  // Leaves the structure open; elements belong to it until EndStructure is called.
  GdsStream& Structure(const std::string& name) {
    Int2(BGNSTR, {2024, 1, 1, 0, 0, 0, 2024, 1, 1, 0, 0, 0});
    return Ascii(STRNAME, name);
  }
  GdsStream& EndStructure() { return Record(ENDSTR, NODATA); }
  GdsStream& End() { return Record(ENDLIB, NODATA); }
  // The points are written as given, so the caller must repeat the first one at the end to close
  // the outline.
  GdsStream& Boundary(int32_t layer, int32_t type, const std::vector<int32_t>& xy) {
    Record(BOUNDARY, NODATA);
    Int2(LAYER, {layer});
    Int2(DATATYPE, {type});
    Int4(XY, xy);
    return Record(ENDEL, NODATA);
  }
  GdsStream& Path(int32_t layer, int32_t type, int32_t width, const std::vector<int32_t>& xy) {
    Record(PATH, NODATA);
    Int2(LAYER, {layer});
    Int2(DATATYPE, {type});
    Int4(WIDTH, {width});
    Int4(XY, xy);
    return Record(ENDEL, NODATA);
  }
  // A reference; strans 0x8000 reflects. angle/mag written when not 0/1.
  GdsStream& Sref(const std::string& name, int32_t x, int32_t y, uint16_t strans = 0, double angle = 0,
                  double mag = 1) {
    Record(SREF, NODATA);
    Ascii(SNAME, name);
    Transform(strans, angle, mag);
    Int4(XY, {x, y});
    return Record(ENDEL, NODATA);
  }
  // Expects three points in xy: the origin, then the far ends of the columns and of the rows.
  GdsStream& Aref(const std::string& name, int32_t cols, int32_t rows, const std::vector<int32_t>& xy,
                  uint16_t strans = 0, double angle = 0, double mag = 1) {
    Record(AREF, NODATA);
    Ascii(SNAME, name);
    Transform(strans, angle, mag);
    Int2(COLROW, {cols, rows});
    Int4(XY, xy);
    return Record(ENDEL, NODATA);
  }
  GdsStream& Transform(uint16_t strans, double angle, double mag) {
    // STRANS comes before MAG and ANGLE in the format, so it is written with 0 even when just one
    // of those two is needed.
    if (strans != 0 || angle != 0 || mag != 1) Flags(STRANS, strans);
    if (mag != 1) Reals(MAG, {mag});
    if (angle != 0) Reals(ANGLE, {angle});
    return *this;
  }

  std::string Bytes() const { return std::string(data.begin(), data.end()); }
  std::vector<uint8_t> data;
};

// A managed board with shortcuts for the tests: Read fills it, then Structure, Of and Refs find
// what the reader made.
struct GdsBoard : qeLibrary::qeManagedBoard {
  // Reads the bytes into the board (the reader is deleted, so the post-read
  // steps run).
  void Read(const std::string& bytes) {
    qeLibrary::qePcbParserGDS reader(qeLibrary::qeFile(""));
    // The bytes must be set before Parse, which takes them as its input.
    reader.SetInputBytes(bytes);
    reader.Parse(&board);
    // Copied now, because the reader ends with this function.
    scale = reader.GetScale();
  }
  qeLibrary::qeLibComp* Structure(const char* name) const { return library.FindComp(qeLibrary::qeString(name)); }
  // Children of a structure (or of the board) of one type code.
  template <class T>
  static std::vector<T*> Of(const qeLibrary::qeLibComp* owner, uint32_t type) {
    std::vector<T*> out;
    // A structure that was not found gives an empty list, so the test fails on a size instead of
    // using a null pointer.
    if (owner == nullptr) return out;
    const auto& c = owner->GetChildren();
    // The type code is the sole guard for the static_cast, so T has to match the code passed in.
    for (int32_t i = 0; i < c.GetCount(); ++i)
      if (c.GetAt(i) != nullptr && c.GetAt(i)->GetTypeCode() == type) out.push_back(static_cast<T*>(c.GetAt(i)));
    return out;
  }
  static std::vector<qeLibrary::qeInstCompGDS*> Refs(const qeLibrary::qeLibComp* owner) {
    std::vector<qeLibrary::qeInstCompGDS*> out;
    // Instances of other classes share the type code; the dynamic_cast drops them.
    for (auto* c : Of<qeLibrary::qeInstComp>(owner, qeLibrary::QE_TYPE_INSTCOMP))
      if (auto* g = dynamic_cast<qeLibrary::qeInstCompGDS*>(c)) out.push_back(g);
    return out;
  }
  double scale = 0;
};

}  // namespace qeTest
