// Labels stroked through the font engine once it is registered as the
// labels' text stroker.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fonts/CFontLib.h"
#include "fonts/CVectorFontMgr.h"
#include "fonts/FontRegistry.h"
#include "fonts/qeFontTextStroker.h"
#include "foundation/qeString.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeTextStroker.h"

using namespace qeLibrary;

namespace {

class TextStrokerTest : public ::testing::Test {
 protected:
  void SetUp() override { qeRegisterFontTextStroker(); }
};

qeGfxLabel* MakeLabel(const char* text, const char* font) {
  qeGfxLabel* label = new qeGfxLabel;
  label->Set(text);
  label->fontName = font;
  label->position = qePoint(5, 7);
  label->angle = 30.7;
  label->mirror = 1;
  label->charWidth = 1.5;
  label->charHeight = 2;
  label->spacing = 0.25;
  label->angleMode = 0;
  label->hJustify = QE_JUSTIFY_RIGHT;
  label->vJustify = QE_JUSTIFY_TOP;
  return label;
}

}  // namespace

TEST_F(TextStrokerTest, LabelStrokesAreTheEnginesSegments) {
  for (const char* font : {"std", "<PADS Stroke Font>", "no such font"}) {
    SCOPED_TRACE(font);
    std::unique_ptr<qeGfxLabel> label(MakeLabel("R12-Ag", font));
    qeRect rect;
    label->BuildStrokes(&rect);

    CFontLib fonts;
    const int n = fonts.StrokeText(qeString("R12-Ag"), qeString(font), 30, 1, 0, 4, 16, 5, 7, 1.5, 2,
                                   0.25);
    ASSERT_GT(n, 0);
    ASSERT_EQ(label->GetStrokes().GetCount(), n);
    for (int i = 0; i < n; ++i) {
      const GlyphSegment& s = fonts.manager->GetSegment(i);
      const qeStrokeSegment& line = label->GetStrokes().GetAt(i);
      ASSERT_EQ(line.x1, s.x1);
      ASSERT_EQ(line.y1, s.y1);
      ASSERT_EQ(line.x2, s.x2);
      ASSERT_EQ(line.y2, s.y2);
    }
    // The rectangle covers the segments, grown by half the stroke width.
    const qeRect& b = fonts.manager->bounds;
    EXPECT_NEAR(rect.GetMinX(), b.GetMinX() - 0.0635, 1e-9);
    EXPECT_NEAR(rect.GetMaxY(), b.GetMaxY() + 0.0635, 1e-9);
    EXPECT_TRUE(label->HitTestPoint(-1, label->GetStrokes().GetAt(0).GetStart()));
  }
}

TEST_F(TextStrokerTest, UnknownFontsStrokeWithTheStandardFont) {
  std::unique_ptr<qeGfxLabel> standard(MakeLabel("Net 5", "std"));
  std::unique_ptr<qeGfxLabel> unknown(MakeLabel("Net 5", "NoSuchFont"));
  standard->BuildStrokes(nullptr);
  unknown->BuildStrokes(nullptr);
  ASSERT_EQ(standard->GetStrokes().GetCount(), unknown->GetStrokes().GetCount());
  for (int32_t i = 0; i < standard->GetStrokes().GetCount(); ++i)
    EXPECT_EQ(standard->GetStrokes().GetAt(i).GetEnd(), unknown->GetStrokes().GetAt(i).GetEnd());

  // Registering twice keeps one stroker.
  qeTextStroker* first = qeGetTextStroker();
  qeRegisterFontTextStroker();
  EXPECT_EQ(qeGetTextStroker(), first);
}

// Across placements, fonts and layouts a label's strokes are the engine's
// segments bit for bit, and its rectangle is the segments' rectangles merged
// one by one through qeRect::Merge, grown by half the stroke width.
TEST_F(TextStrokerTest, LabelStrokesAndRectangleMatchTheEngineAcrossPlacements) {
  struct Case {
    const char* text;
    const char* font;
    double angle;
    uint8_t mirror;
    uint8_t angleMode;
    uint8_t hJustify, vJustify;
  } const cases[] = {
      {"U17", "std", 0, 0, 3, QE_JUSTIFY_CENTRE, QE_JUSTIFY_MIDDLE},
      {"R12-Ag", "std", 200, 0, 0, QE_JUSTIFY_LEFT, QE_JUSTIFY_BOTTOM},
      {"C 3", "ansifont", 90, 1, 1, QE_JUSTIFY_RIGHT, QE_JUSTIFY_TOP},
      {"VCC_3V3", "<PADS Stroke Font>", 135, 0, 0, QE_JUSTIFY_CENTRE, QE_JUSTIFY_BOTTOM},
      {"[x]~%", "<Romansim Stroke Font>", 271, 1, 3, QE_JUSTIFY_LEFT, QE_JUSTIFY_MIDDLE},
      {"Gothic", "vf_gothic", -45, 0, 0, QE_JUSTIFY_RIGHT, QE_JUSTIFY_MIDDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.font);
    std::unique_ptr<qeGfxLabel> label(MakeLabel(c.text, c.font));
    label->angle = c.angle;
    label->mirror = c.mirror;
    label->angleMode = c.angleMode;
    label->hJustify = c.hJustify;
    label->vJustify = c.vJustify;
    qeRect rect;
    label->BuildStrokes(&rect);

    CFontLib fonts;
    const int n = fonts.StrokeText(qeString(c.text), qeString(c.font), static_cast<int>(c.angle), c.mirror,
                                   c.angleMode, c.hJustify, c.vJustify, 5, 7, 1.5, 2, 0.25);
    ASSERT_GT(n, 0);
    ASSERT_EQ(label->GetStrokes().GetCount(), n);
    qeRect merged;
    for (int i = 0; i < n; ++i) {
      const GlyphSegment& s = fonts.manager->GetSegment(i);
      const qeStrokeSegment& line = label->GetStrokes().GetAt(i);
      ASSERT_EQ(std::memcmp(&line, &s, sizeof s), 0) << "stroke " << i;
      merged.Merge(qeRect(s.x1, s.y1, s.x2, s.y2));
    }
    merged.Inflate(label->strokeWidth / 2, label->strokeWidth / 2, 0);
    EXPECT_EQ(std::memcmp(&rect, &merged, sizeof rect), 0);
    const qeRect bound = label->GetBoundRect();
    EXPECT_EQ(std::memcmp(&bound, &merged, sizeof bound), 0);
  }
}

// A label's cover merges its strokes as qeRect::Merge does: an all-zero
// stroke adds nothing, one after an all-zero start replaces it, and a single
// stroke keeps its ends' order.
TEST(LabelCover, MergesStrokesAsRectanglesMerge) {
  using Strokes = std::vector<qeStrokeSegment>;
  const Strokes cases[] = {
      {{3, 4, 1, 2}},
      {{0, 0, 0, 0}, {5, -1, 2, 6}},
      {{1, 1, 2, 2}, {0, 0, 0, 0}, {-3, 0.5, -1, 9}},
      {{-0.0, 0, 0, 0}, {0, 0, 0, 0}, {7, 7, 7, 7}, {0, 0, 0, 0}},
      {{2, 9, 4, -9}, {1e300, -1e300, 3, 3}},
  };
  for (const Strokes& strokes : cases) {
    qeGfxLabel label;
    label.strokeWidth = 0.5;
    qeRect merged;
    for (const qeStrokeSegment& s : strokes) {
      label.AppendStroke(s.GetStart(), s.GetEnd());
      merged.Merge(qeRect(s.x1, s.y1, s.x2, s.y2));
    }
    merged.Inflate(0.25, 0.25, 0);
    const qeRect cover = label.GetBoundRect();
    EXPECT_EQ(std::memcmp(&cover, &merged, sizeof cover), 0) << strokes.size() << " strokes from " << strokes[0].x1;
  }
}

// A rebuild measures the strokes into the rectangle without making them;
// they are made at their first use from the fields the label had at the
// rebuild, whatever was set on it since, as if made at the rebuild.
TEST_F(TextStrokerTest, StrokesMadeLaterAreThoseOfTheRebuild) {
  struct Change {
    const char* what;
    void (*apply)(qeGfxLabel&);
  } const changes[] = {
      {"text", [](qeGfxLabel& l) { l.Set("WXYZ 12345"); }},
      {"font", [](qeGfxLabel& l) { l.fontName = "<PADS Stroke Font>"; }},
      {"angle", [](qeGfxLabel& l) { l.angle = 200; }},
      {"place", [](qeGfxLabel& l) { l.position = qePoint(-3, 11); }},
      {"size", [](qeGfxLabel& l) { l.charWidth = 4; l.charHeight = 5; l.spacing = 1; }},
      {"layout", [](qeGfxLabel& l) { l.mirror = 0; l.angleMode = 1; l.hJustify = QE_JUSTIFY_LEFT; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    std::unique_ptr<qeGfxLabel> made(MakeLabel("R12-Ag", "std"));
    made->angle = 390.7;
    qeRect madeRect;
    made->BuildStrokes(&madeRect);
    const int32_t n = made->GetStrokes().GetCount();
    ASSERT_GT(n, 0);

    std::unique_ptr<qeGfxLabel> later(MakeLabel("R12-Ag", "std"));
    later->angle = 390.7;
    qeRect laterRect;
    later->BuildStrokes(&laterRect);
    EXPECT_EQ(std::memcmp(&laterRect, &madeRect, sizeof laterRect), 0);
    EXPECT_EQ(later->GetStrokeCount(), n);
    EXPECT_EQ(later->GetStrokesIfMade(), nullptr) << "measured, not made";
    change.apply(*later);

    const qeContainerVector<qeStrokeSegment>& strokes = later->GetStrokes();
    ASSERT_EQ(strokes.GetCount(), n);
    EXPECT_EQ(std::memcmp(&strokes.GetAt(0), &made->GetStrokes().GetAt(0), n * sizeof(qeStrokeSegment)), 0);
    EXPECT_EQ(later->GetStrokesIfMade(), &strokes);
  }
  // A rebuild after the change strokes the new fields.
  std::unique_ptr<qeGfxLabel> label(MakeLabel("R1", "std"));
  label->BuildStrokes(nullptr);
  const int32_t shortText = label->GetStrokeCount();
  label->Set("R1 R1 R1");
  label->BuildStrokes(nullptr);
  EXPECT_GT(label->GetStrokes().GetCount(), shortText);
}

// A label's extent asked before its strokes are made is measured, not
// stroked: the strokes stay unmade, and the rectangle and count are those
// the made strokes give, to the bit, in every font whatever the placement.
// The engine's measure gives its segments' count and cover without holding
// them. A text of a hundred thousand characters kept millions of strokes
// only for its box.
TEST_F(TextStrokerTest, ExtentsAreMeasuredWithoutMakingTheStrokes) {
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "ABCD efgh [x]~%_{} ";
  const char* const texts[] = {"R12-Ag", "two\nlines\r\nthree", "  A B  C  ", "'`\\<>{}[]_~%", "\xE9\xB5\x7F!",
                               "   ", "", longText.c_str()};
  struct Placement {
    double angle;
    uint8_t mirror;
    int32_t angleMode;
    int32_t hJustify, vJustify;
  } const placements[] = {
      {0, 0, 3, QE_JUSTIFY_LEFT, QE_JUSTIFY_BOTTOM},      {30.7, 1, 0, QE_JUSTIFY_RIGHT, QE_JUSTIFY_TOP},
      {90, 0, 1, QE_JUSTIFY_CENTRE, QE_JUSTIFY_MIDDLE},   {200, 0, 0, QE_JUSTIFY_LEFT, QE_JUSTIFY_TOP},
      {271, 1, 3, QE_JUSTIFY_CENTRE, QE_JUSTIFY_BOTTOM},  {-45, 0, 0, QE_JUSTIFY_RIGHT, QE_JUSTIFY_MIDDLE},
      {180, 1, 1, QE_JUSTIFY_LEFT, QE_JUSTIFY_MIDDLE},    {135, 1, 0, QE_JUSTIFY_RIGHT, QE_JUSTIFY_BOTTOM},
  };
  int fontCount = 0;
  const FontNameEntry* names = qeFontNames(&fontCount);
  std::vector<const char*> fonts{"no such font"};
  for (int f = 0; f < fontCount; ++f) fonts.push_back(names[f].name);
  ASSERT_GT(fonts.size(), 10u);
  int measuredTexts = 0;
  CVectorFontMgr engine;
  for (const char* font : fonts) {
    for (const char* text : texts) {
      for (const Placement& p : placements) {
        SCOPED_TRACE(std::string(font) + " / " + std::string(text).substr(0, 20) + " / " + std::to_string(p.angle));
        auto place = [&](qeGfxLabel& label) {
          label.Set(text);
          label.fontName = font;
          label.position = qePoint(5.5, -7.25);
          label.charWidth = 1.5;
          label.charHeight = 2;
          label.spacing = 0.25;
          label.strokeWidth = 0.3;
          label.angle = p.angle;
          label.mirror = p.mirror;
          label.angleMode = p.angleMode;
          label.hJustify = p.hJustify;
          label.vJustify = p.vJustify;
        };
        // As measured: the extent asked of a label whose strokes wait.
        qeGfxLabel asked;
        place(asked);
        asked.BuildStrokes(nullptr);
        const qeRect bound = asked.GetBoundRect();
        const int32_t count = asked.GetStrokeCount();
        EXPECT_EQ(asked.GetStrokesIfMade(), nullptr) << "the extent made the strokes";
        qeGfxLabel measured;
        place(measured);
        qeRect rect;
        measured.BuildStrokes(&rect);

        // As stroked: the strokes made, then merged one by one.
        const qeContainerVector<qeStrokeSegment>& strokes = asked.GetStrokes();
        ASSERT_EQ(count, strokes.GetCount());
        qeStrokeCover cover;
        for (int32_t i = 0; i < strokes.GetCount(); ++i) {
          const qeStrokeSegment& s = strokes.GetAt(i);
          cover.Add(s.x1, s.y1, s.x2, s.y2);
        }
        qeRect stroked = cover.Get();
        stroked.Inflate(0.15, 0.15, 0);
        if (count == 0) {
          EXPECT_TRUE(bound.IsEmpty());
          continue;
        }
        ++measuredTexts;
        EXPECT_EQ(std::memcmp(&bound, &stroked, sizeof bound), 0);
        EXPECT_EQ(std::memcmp(&rect, &stroked, sizeof rect), 0);
        const qeRect again = asked.GetBoundRect();
        EXPECT_EQ(std::memcmp(&again, &stroked, sizeof again), 0);

        // The engine: its measure against the segments it holds.
        const int held = engine.StrokeSegments(qeString(text), qeString(font), static_cast<int>(p.angle), p.mirror,
                                               p.angleMode, p.hJustify, p.vJustify, 5.5, -7.25, 1.5, 2, 0.25);
        qeStrokeCover heldCover;
        for (int i = 0; i < held; ++i) {
          const GlyphSegment& s = engine.GetSegment(i);
          heldCover.Add(s.x1, s.y1, s.x2, s.y2);
        }
        qeStrokeCover measuredCover;
        const int n = CVectorFontMgr::MeasureSegments(qeString(text), qeString(font), static_cast<int>(p.angle),
                                                      p.mirror, p.angleMode, p.hJustify, p.vJustify, 5.5, -7.25,
                                                      1.5, 2, 0.25, measuredCover);
        EXPECT_EQ(n, held);
        EXPECT_EQ(std::memcmp(&measuredCover.Get(), &heldCover.Get(), sizeof(qeRect)), 0);
        EXPECT_EQ(engine.GetSegmentCount(), held) << "the measure left the held segments alone";
      }
    }
  }
  EXPECT_GT(measuredTexts, static_cast<int>(fonts.size()) * 20);
}
