// The two text engines: FreeType outlines and fixed-metric boxes.
#include "platform/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qeLibrary::plat {
namespace {

// Writes one pixel of coverage (0..255) in the colour.
void Cover(const TextSurface& s, int32_t x, int32_t y, int coverage, uint8_t r, uint8_t g,
           uint8_t b) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height || coverage <= 0) return;
  const int64_t row = s.bottomUp ? s.height - 1 - y : y;
  const auto cover = static_cast<uint8_t>(std::min(coverage, 255));
  BlendCoverageRow(s.pixels + (row * s.width + x) * 4, &cover, 1, r, g, b);
}

}  // namespace

void BlendCoverageRow(uint8_t* pixels, const uint8_t* coverage, int64_t count, uint8_t red, uint8_t green,
                      uint8_t blue) {
  int64_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time in floats: a difference times a coverage is a
  // whole number of at most 255 x 255 either way, exact in a float, and its
  // quotient by 255 is either whole or at least 1/255 from the next whole
  // number, far more than the error of a multiplication by the float
  // nearest 1/255; so truncating that product gives the whole-number
  // division's result (the tests go through every channel, colour and
  // coverage).
  const __m128i zero = _mm_setzero_si128();
  const __m128 colour = _mm_setr_ps(blue, green, red, 0.0f);
  const __m128 by = _mm_set1_ps(1.0f / 255.0f);
  const __m128i reserved = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  for (; i + 4 <= count; i += 4) {
    uint32_t four;
    std::memcpy(&four, coverage + i, 4);
    if (four == 0) continue;  // the empty margins of a glyph
    uint8_t* p = pixels + i * 4;
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128 covers =
        _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(four)), zero), zero));
    const __m128i low = _mm_unpacklo_epi8(old, zero), high = _mm_unpackhi_epi8(old, zero);
    auto blend = [&](__m128i channels, __m128 cover) {
      const __m128 d = _mm_sub_ps(colour, _mm_cvtepi32_ps(channels));
      return _mm_add_epi32(channels, _mm_cvttps_epi32(_mm_mul_ps(_mm_mul_ps(d, cover), by)));
    };
    const __m128i p0 = blend(_mm_unpacklo_epi16(low, zero), _mm_shuffle_ps(covers, covers, 0x00));
    const __m128i p1 = blend(_mm_unpackhi_epi16(low, zero), _mm_shuffle_ps(covers, covers, 0x55));
    const __m128i p2 = blend(_mm_unpacklo_epi16(high, zero), _mm_shuffle_ps(covers, covers, 0xAA));
    const __m128i p3 = blend(_mm_unpackhi_epi16(high, zero), _mm_shuffle_ps(covers, covers, 0xFF));
    const __m128i blended = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_or_si128(_mm_andnot_si128(reserved, blended), _mm_and_si128(old, reserved)));
  }
#endif
  const int channels[3] = {blue, green, red};
  for (; i < count; ++i) {
    const int c = coverage[i];
    if (c == 0) continue;
    uint8_t* p = pixels + i * 4;
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] + (channels[k] - p[k]) * c / 255);
  }
}

namespace {

// ------------------------------------------------------------ fixed metrics

class FixedTextEngine : public TextEngine {
 public:
  bool SelectFont(const std::string&, int32_t height, int32_t angle) override {
    m_height = std::max(height, 0);
    m_angle = angle;
    return m_height > 0;
  }
  TextExtent Measure(const std::string& text) override {
    TextExtent e;
    if (m_height <= 0) return e;
    e.height = m_height;
    e.descent = m_height / 4;
    e.ascent = m_height - e.descent;
    e.width = Advance() * static_cast<int32_t>(std::min<size_t>(text.size(), 1u << 20));
    return e;
  }
  void Draw(const TextSurface& s, int32_t x, int32_t y, const std::string& text, uint8_t r,
            uint8_t g, uint8_t b) override {
    if (m_height <= 0 || s.pixels == nullptr) return;
    const TextExtent e = Measure(text);
    const int64_t top = static_cast<int64_t>(y) - e.height;
    const int64_t bottom = static_cast<int64_t>(y) - e.descent;  // baseline, exclusive
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') continue;
      const int64_t left = x + static_cast<int64_t>(i) * Advance() + 1;
      const int64_t right = x + static_cast<int64_t>(i + 1) * Advance();
      for (int64_t py = std::max<int64_t>(top, 0); py < std::min<int64_t>(bottom, s.height); ++py)
        for (int64_t px = std::max<int64_t>(left, 0); px < std::min<int64_t>(right, s.width); ++px)
          Cover(s, static_cast<int32_t>(px), static_cast<int32_t>(py), 255, r, g, b);
    }
  }
  std::string Describe() const override { return "fixed-metrics text"; }

 private:
  int32_t Advance() const { return std::max(m_height / 2, 1); }
  int32_t m_height = 0;
  int32_t m_angle = 0;
};

// ------------------------------------------------------------------ FreeType

class FreeTypeTextEngine : public TextEngine {
 public:
  ~FreeTypeTextEngine() override {
    if (m_face != nullptr) FT_Done_Face(m_face);
    if (m_library != nullptr) FT_Done_FreeType(m_library);
  }

  // Slant and weight made by FreeType from the upright outlines, for a
  // style whose own face is not installed.
  void Synthesize(bool bold, bool italic) {
    m_embolden = bold;
    m_oblique = italic;
  }

  bool Init(const std::string& file) {
    m_file = file;
    if (FT_Init_FreeType(&m_library) != 0) return false;
    if (FT_New_Face(m_library, file.c_str(), 0, &m_face) != 0) {
      m_face = nullptr;
      return false;
    }
    return FT_IS_SCALABLE(m_face);
  }

  // Every face name maps to the engine's one file: the selection only
  // changes height and angle.
  bool SelectFont(const std::string&, int32_t height, int32_t angle) override {
    m_ready = false;
    if (height <= 0 || height > 4096) return false;
    // The painter selects its font before every text: the same size again
    // keeps the face as it is.
    if (m_sized && height == m_height && angle == m_angle) {
      m_ready = true;
      return true;
    }
    m_sized = false;
    // A platform font's height is its cell (ascender + descender); FreeType
    // sizes by the em, so scale the em to make the cell the asked height.
    const double cellUnits = static_cast<double>(m_face->ascender) - m_face->descender;
    const double em = height * m_face->units_per_EM / (cellUnits > 0 ? cellUnits : m_face->units_per_EM);
    if (FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(em * 64.0 + 0.5), 72, 72) != 0)
      return false;
    if (height != m_height || m_advances == nullptr) {
      // Labels fitted into boxes come in many sizes, chosen one after the
      // other: each size keeps its own advances rather than loading every
      // glyph again whenever the size changes back.
      if (m_advancesBySize.size() >= kAdvanceSizeLimit && m_advancesBySize.count(height) == 0)
        m_advancesBySize.clear();
      m_advances = &m_advancesBySize[height];
    }
    m_sized = true;
    m_height = height;
    m_angle = angle;
    const double a = angle * 3.14159265358979323846 / 180.0;
    m_cos = std::cos(a);
    m_sin = std::sin(a);
    m_ready = true;
    return true;
  }

  TextExtent Measure(const std::string& text) override {
    TextExtent e;
    if (!m_ready) return e;
    FT_Set_Transform(m_face, nullptr, nullptr);
    e.ascent = static_cast<int32_t>((m_face->size->metrics.ascender + 32) >> 6);
    e.descent = static_cast<int32_t>((-m_face->size->metrics.descender + 32) >> 6);
    e.height = e.ascent + e.descent;
    int64_t advance = 0;
    // Advances depend on the size only (no transform here), so a repaint
    // loads each character's outline once per size, not once per text.
    Advances& known = *m_advances;
    for (unsigned char c : text) {
      if (!known.known[c]) {
        known.known[c] = true;
        if (FT_Load_Char(m_face, c, FT_LOAD_DEFAULT) != 0) {
          known.advance[c] = kNoGlyph;
        } else {
          if (m_embolden) FT_GlyphSlot_Embolden(m_face->glyph);  // emboldening widens the advance
          known.advance[c] = m_face->glyph->advance.x;
        }
      }
      if (known.advance[c] != kNoGlyph) advance += known.advance[c];
    }
    e.width = static_cast<int32_t>(std::min<int64_t>((advance + 32) >> 6, INT32_MAX));
    return e;
  }

  void Draw(const TextSurface& s, int32_t x, int32_t y, const std::string& text, uint8_t r,
            uint8_t g, uint8_t b) override {
    if (!m_ready || s.pixels == nullptr) return;
    const TextExtent e = Measure(text);
    // Screen y grows downwards: the text's direction is (cos, -sin), its up
    // (-sin, -cos). The baseline starts descent above the given corner.
    double penX = x - m_sin * e.descent;
    double penY = y - m_cos * e.descent;
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(m_cos * 0x10000);
    m.xy = static_cast<FT_Fixed>(-m_sin * 0x10000);
    m.yx = static_cast<FT_Fixed>(m_sin * 0x10000);
    m.yy = static_cast<FT_Fixed>(m_cos * 0x10000);
    for (unsigned char c : text) {
      // The pen's fraction goes into FreeType's delta so glyphs keep their
      // sub-pixel places along a turned baseline.
      FT_Vector delta;
      const double fx = std::floor(penX), fy = std::floor(penY);
      delta.x = static_cast<FT_Pos>((penX - fx) * 64);
      delta.y = static_cast<FT_Pos>(-(penY - fy) * 64);
      const Glyph* glyph = XGlyph(c, delta, m);
      if (glyph == nullptr) continue;
      XBlit(s, glyph->bitmap.data(), glyph->rows, glyph->width, static_cast<int64_t>(fx) + glyph->left,
            static_cast<int64_t>(fy) - glyph->top, r, g, b);
      penX += glyph->advanceX / 64.0;
      penY -= glyph->advanceY / 64.0;
      if (std::fabs(penX) > 1e9 || std::fabs(penY) > 1e9) break;
    }
  }

  std::string Describe() const override {
    return "FreeType text, " + m_file + (m_embolden ? ", emboldened" : "") + (m_oblique ? ", slanted" : "");
  }

 private:
  // A rendered glyph: its coverage rows (width bytes each), where they sit
  // from the pen and how far the pen moves on.
  struct Glyph {
    std::vector<unsigned char> bitmap;
    unsigned rows = 0, width = 0;
    int64_t left = 0, top = 0;
    int64_t advanceX = 0, advanceY = 0;
  };

  // Rendering is a function of size, angle, character and the pen's
  // fraction, so each glyph is rendered once and then copied: a repaint of
  // the same labels runs no hinting. Null when the character has no glyph.
  const Glyph* XGlyph(unsigned char c, const FT_Vector& delta, FT_Matrix& m) {
    // Angles under 36000 degrees either way and pen fractions of 0..63/64
    // give distinct keys; a glyph outside that is rendered every time.
    const int64_t dx = delta.x, dy = -delta.y;
    const bool cacheable = m_angle > -36000 && m_angle < 36000 && dx >= 0 && dx < 64 && dy >= 0 && dy < 64;
    const uint64_t key = (static_cast<uint64_t>(m_height) << 37) | (static_cast<uint64_t>(m_angle + 36000) << 20) |
                         (static_cast<uint64_t>(c) << 12) | (static_cast<uint64_t>(dx) << 6) |
                         static_cast<uint64_t>(dy);
    if (cacheable) {
      const auto found = m_glyphs.find(key);
      if (found != m_glyphs.end()) return found->second.has_value() ? &*found->second : nullptr;
    }
    FT_Vector d = delta;
    FT_Set_Transform(m_face, &m, &d);
    std::optional<Glyph> made;
    const bool synthetic = m_embolden || m_oblique;
    bool loaded = FT_Load_Char(m_face, c, synthetic ? FT_LOAD_DEFAULT : FT_LOAD_RENDER) == 0;
    if (loaded && synthetic && m_face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (m_oblique) FT_GlyphSlot_Oblique(m_face->glyph);
      if (m_embolden) FT_GlyphSlot_Embolden(m_face->glyph);
      loaded = FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    }
    if (loaded) {
      const FT_GlyphSlot slot = m_face->glyph;
      Glyph glyph;
      glyph.left = slot->bitmap_left;
      glyph.top = slot->bitmap_top;
      glyph.advanceX = slot->advance.x;
      glyph.advanceY = slot->advance.y;
      const FT_Bitmap& bm = slot->bitmap;
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        glyph.rows = bm.rows;
        glyph.width = bm.width;
        glyph.bitmap.resize(static_cast<size_t>(bm.rows) * bm.width);
        for (unsigned row = 0; row < bm.rows; ++row)
          std::memcpy(glyph.bitmap.data() + static_cast<size_t>(row) * bm.width,
                      bm.buffer + static_cast<int64_t>(row) * bm.pitch, bm.width);
      }
      made = std::move(glyph);
    }
    if (!cacheable) {
      m_uncached = std::move(made);
      return m_uncached.has_value() ? &*m_uncached : nullptr;
    }
    // Many sizes and angles in one session: the cache starts over rather
    // than grow without end.
    if (m_glyphs.size() >= kGlyphCacheLimit) m_glyphs.clear();
    const auto placed = m_glyphs.emplace(key, std::move(made)).first;
    return placed->second.has_value() ? &*placed->second : nullptr;
  }

  // The glyph's rows and columns are clipped to the surface once; each row
  // is then blended as a run.
  static void XBlit(const TextSurface& s, const unsigned char* bitmap, unsigned rows, unsigned width, int64_t left,
                    int64_t top, uint8_t r, uint8_t g, uint8_t b) {
    const int64_t firstRow = std::max<int64_t>(0, -top), endRow = std::min<int64_t>(rows, s.height - top);
    const int64_t firstCol = std::max<int64_t>(0, -left), endCol = std::min<int64_t>(width, s.width - left);
    if (firstRow >= endRow || firstCol >= endCol) return;
    for (int64_t row = firstRow; row < endRow; ++row) {
      const int64_t py = top + row;
      const unsigned char* src = bitmap + static_cast<size_t>(row) * width;
      uint8_t* line = s.pixels + ((s.bottomUp ? s.height - 1 - py : py) * s.width + left + firstCol) * 4;
      BlendCoverageRow(line, src + firstCol, endCol - firstCol, r, g, b);
    }
  }

  static constexpr size_t kGlyphCacheLimit = 16384;
  static constexpr int64_t kNoGlyph = INT64_MIN;

  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  // Horizontal advance per character code at one size.
  struct Advances {
    std::array<int64_t, 256> advance{};
    std::array<bool, 256> known{};
  };
  static constexpr size_t kAdvanceSizeLimit = 256;
  // By size; m_advances is the entry of m_height (map entries stay put).
  std::unordered_map<int32_t, Advances> m_advancesBySize;
  Advances* m_advances = nullptr;
  std::string m_file;
  std::unordered_map<uint64_t, std::optional<Glyph>> m_glyphs;
  std::optional<Glyph> m_uncached;
  bool m_ready = false;
  // The face is set to m_height and m_angle.
  bool m_sized = false;
  int32_t m_height = 0;
  int32_t m_angle = 0;
  double m_cos = 1;
  double m_sin = 0;
  bool m_embolden = false;
  bool m_oblique = false;
};

}  // namespace

std::unique_ptr<TextEngine> CreateFreeTypeTextEngine(const std::string& fontFile) {
  auto engine = std::make_unique<FreeTypeTextEngine>();
  if (!engine->Init(fontFile)) return nullptr;
  return engine;
}

std::unique_ptr<TextEngine> CreateStyledTextEngine(bool bold, bool italic, const std::string& folder) {
  static const char* const kFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                       "DejaVuSans-BoldOblique.ttf"};
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  // The style's own face first; then the nearest installed one with the
  // missing slant or weight made by FreeType.
  struct Try {
    int file;
    bool emboldenIt, slantIt;
  };
  const int want = (bold ? 1 : 0) + (italic ? 2 : 0);
  std::vector<Try> tries{{want, false, false}};
  if (bold && italic) {
    tries.push_back({2, true, false});
    tries.push_back({1, false, true});
  }
  if (want != 0) tries.push_back({0, bold, italic});
  for (const Try& t : tries) {
    auto engine = std::make_unique<FreeTypeTextEngine>();
    if (!engine->Init(base + kFiles[t.file])) continue;
    engine->Synthesize(t.emboldenIt, t.slantIt);
    return engine;
  }
  return nullptr;
}

std::unique_ptr<TextEngine> CreateFixedTextEngine() { return std::make_unique<FixedTextEngine>(); }

std::unique_ptr<TextEngine> CreateDefaultTextEngine() {
  if (auto engine = CreateFreeTypeTextEngine()) return engine;
  return CreateFixedTextEngine();
}

}  // namespace qeLibrary::plat
