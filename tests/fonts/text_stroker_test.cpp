// Labels stroked through the font engine once it is registered as the
// labels' text stroker.
#include <gtest/gtest.h>

#include <memory>

#include "fonts/CFontLib.h"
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
