// Small objects and byte builders shared by the model tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/qeArchive.h"
#include "geometry/qePolygon.h"
#include "model/qeCadPcb.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbGfx.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypedObject.h"

namespace qeTest {

using namespace qeLibrary;

// A board object of any code with one value of its own.
template <uint32_t Code>
class Probe : public qeCadPcb {
 public:
  Probe() : qeCadPcb(nullptr, Code) {}
  void Write(qeArchive& ar) const override {
    qeCadPcb::Write(ar);
    ar << value;
  }
  void Read(qeArchive& ar) override {
    qeCadPcb::Read(ar);
    ar >> value;
  }
  void Reset() override {
    qeCadPcb::Reset();
    value = 0;
    ++resets;
  }
  void Transform(const qeTransform&) override {}
  void XUpdateBoundBox() override {}
  void Link(qeCadPcb*) override {}
  Probe* Clone() const override { return new Probe(*this); }

  int32_t value = 0;
  int resets = 0;
};

// A graphic object of any code with one value of its own.
template <uint32_t Code>
class GfxProbe : public qePcbGfx {
 public:
  GfxProbe() : qePcbGfx(nullptr, Code) {}
  void Write(qeArchive& ar) const override {
    qePcbGfx::Write(ar);
    ar << value;
  }
  void Read(qeArchive& ar) override {
    qePcbGfx::Read(ar);
    ar >> value;
  }
  void Reset() override {
    qePcbGfx::Reset();
    value = 0;
  }
  void Transform(const qeTransform&) override {}
  void XUpdateBoundBox() override {}
  void Link(qeCadPcb*) override {}
  GfxProbe* Clone() const override {
    auto* copy = new GfxProbe();
    copy->XCopyPcb(*this, true);
    copy->XCopyChildren(*this);
    copy->value = value;
    return copy;
  }

  int32_t value = 0;
};

// A board object standing for the board: it has the board's code and may
// keep a layer manager.
class BoardProbe : public Probe<QE_TYPE_LIBBOARD> {
 public:
  qeMgrLayer* GetLayerManager() const override { return layers; }
  qeMgrLayer* layers = nullptr;
};

// Registers T for a code while it lives and puts back what was there.
template <class T>
class ScopedClass {
 public:
  explicit ScopedClass(uint32_t code) : m_code(code), m_before(qeRegisterTypedClass<T>(code)) {}
  ~ScopedClass() { qeRegisterTypedClass(m_code, m_before); }
  ScopedClass(const ScopedClass&) = delete;
  ScopedClass& operator=(const ScopedClass&) = delete;

 private:
  uint32_t m_code;
  qeTypedClass m_before;
};

// A board shape whose closed outline spans the rectangle, with a text.
inline qePcbShape* BoxShape(double x1, double y1, double x2, double y2, const char* text = "") {
  auto* shape = new qePcbShape();
  auto* outline = new qePolygon;
  for (const qePoint& p : {qePoint(x1, y1), qePoint(x2, y1), qePoint(x2, y2), qePoint(x1, y2),
                           qePoint(x1, y1)})
    outline->AddPoint(p, true);
  shape->SetOutline(outline);
  shape->SetText(text);
  shape->XUpdateBoundBox();
  return shape;
}

// Little-endian record builder for archives laid out by hand.
class Bytes {
 public:
  Bytes& u8(uint8_t v) { return raw(&v, 1); }
  Bytes& u16(uint16_t v) { return raw(&v, 2); }
  Bytes& u32(uint32_t v) { return raw(&v, 4); }
  Bytes& i32(int32_t v) { return raw(&v, 4); }
  Bytes& f32(float v) { return raw(&v, 4); }
  Bytes& f64(double v) { return raw(&v, 8); }
  Bytes& str(const std::string& s) {
    u16(static_cast<uint16_t>(s.size()));
    return raw(s.data(), s.size());
  }
  Bytes& raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    data.insert(data.end(), b, b + n);
    return *this;
  }
  std::vector<uint8_t> data;
};

inline std::vector<uint8_t> Contents(const qeArchiveString& ar) {
  const auto* b = reinterpret_cast<const uint8_t*>(ar.GetData());
  return std::vector<uint8_t>(b, b + ar.GetLength());
}

// An archive to read the bytes back from, at a version.
inline void LoadInto(qeArchiveString& in, const std::vector<uint8_t>& bytes, uint32_t version) {
  in.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  in.SetVersion(version);
}

}  // namespace qeTest
