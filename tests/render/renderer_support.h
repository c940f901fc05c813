// Shared pieces of the draw-state tests: a fake view, transforms from design
// to pixels and pictures of a bitmap with one character per colour.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "geometry/qeTransform.h"
#include "render/qeDisplayDB.h"
#include "render/qePainterDC.h"
#include "render/qeRenderView.h"

namespace qeTest {

// The fixed-metrics engine, recording what the painter asks of it.
class RecordingEngine : public qeLibrary::plat::TextEngine {
 public:
  struct Output {
    int32_t x, y, height, angle;
    std::string text;
    uint32_t rgb;  // 0xRRGGBB
  };
  bool SelectFont(const std::string& face, int32_t height, int32_t angle) override {
    m_height = height;
    m_angle = angle;
    return m_fixed->SelectFont(face, height, angle);
  }
  qeLibrary::plat::TextExtent Measure(const std::string& text) override {
    return m_fixed->Measure(text);
  }
  void Draw(const qeLibrary::plat::TextSurface& surface, int32_t x, int32_t y,
            const std::string& text, uint8_t red, uint8_t green, uint8_t blue) override {
    outputs.push_back({x, y, m_height, m_angle, text,
                       static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue});
    m_fixed->Draw(surface, x, y, text, red, green, blue);
  }
  std::string Describe() const override { return "recording"; }
  std::vector<Output> outputs;

 private:
  std::unique_ptr<qeLibrary::plat::TextEngine> m_fixed =
      qeLibrary::plat::CreateFixedTextEngine();
  int32_t m_height = 0, m_angle = 0;
};

class FakeView : public qeLibrary::qeRenderView {
 public:
  qeLibrary::qeDisplayDB* GetDisplayDB(int32_t index) const override {
    return index == 0 && hasDisplay ? const_cast<qeLibrary::qeDisplayDB*>(&display) : nullptr;
  }
  double GetZoomScale() const override { return zoom; }
  int32_t GetCurrentLayer() const override { return layer; }
  qeLibrary::qeRect GetViewRect() const override { return viewRect; }
  void DrawGrid(qeLibrary::qePainterDC& painter) const override {
    ++gridCalls;
    gridAlpha = painter.GetAlpha();
  }
  int32_t GetMappedLayer(uint32_t id) const override { return static_cast<int32_t>(id); }
  bool IsNetListSelection(const qeLibrary::qeContainerLinear<qeLibrary::qeObjCad*>&) const override {
    return hasMainFrame && netListAnswer;
  }
  const qeLibrary::qeContainerVector<qeLibrary::qePcbShape*>& GetBoardOutlineShapes() const override {
    return outlines;
  }

  qeLibrary::qeDisplayDB display;
  bool hasDisplay = true;
  double zoom = 1.0;
  int32_t layer = 1;
  qeLibrary::qeRect viewRect;
  bool hasMainFrame = false;
  bool netListAnswer = true;
  qeLibrary::qeContainerVector<qeLibrary::qePcbShape*> outlines;
  mutable int gridCalls = 0;
  mutable int32_t gridAlpha = -1;
};

// Design to pixels for a bitmap `height` pixels high: `scale` pixels per
// unit, y up, design (ox, oy) at pixel (0, height).
inline qeLibrary::qeTransform DesignToPixel(double scale, int32_t height, double ox = 0,
                                            double oy = 0) {
  qeLibrary::qeTransform t;
  t.Translate(0, height);
  t.Scale(scale, -scale);
  t.Translate(-ox, -oy);
  return t;
}

// One character per pixel: '.' for black, else the character the colour
// is given in `names`, '?' for any other colour.
inline std::string Picture(const qeLibrary::qePainterDC& dc,
                           const std::map<uint32_t, char>& names = {{0xFFFFFFu, '#'}}) {
  std::string s;
  for (int y = 0; y < dc.GetHeight(); ++y) {
    for (int x = 0; x < dc.GetWidth(); ++x) {
      const uint32_t p = dc.GetPixel(x, y);
      if (p == 0) {
        s += '.';
        continue;
      }
      auto it = names.find(p);
      s += it != names.end() ? it->second : '?';
    }
    s += '\n';
  }
  return s;
}

inline int CountPainted(const qeLibrary::qePainterDC& dc) {
  int n = 0;
  for (int y = 0; y < dc.GetHeight(); ++y)
    for (int x = 0; x < dc.GetWidth(); ++x) n += dc.GetPixel(x, y) != 0;
  return n;
}

}  // namespace qeTest
