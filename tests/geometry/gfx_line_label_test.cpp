#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/qeArchive.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeTextStroker.h"
#include "geometry/qeTransform.h"

using namespace qeLibrary;

namespace {

// Strokes each character as one segment of the character width along the
// baseline, from x, ignoring font, angle and justification; remembers the
// last request.
class FakeStroker : public qeTextStroker {
 public:
  int32_t StrokeText(const qeTextStrokeRequest& r, qeContainerVector<qeLine*>& strokes) const override {
    last = r;
    const int32_t n = r.text.GetLength();
    for (int32_t i = 0; i < n; ++i)
      strokes.Add(new qeLine(r.x + i * r.charWidth, r.y, r.x + (i + 1) * r.charWidth, r.y));
    return n;
  }
  mutable qeTextStrokeRequest last;
};

class GfxLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = qeGetTextStroker();
    qeSetTextStroker(&stroker_);
  }
  void TearDown() override { qeSetTextStroker(previous_); }

  FakeStroker stroker_;
  qeTextStroker* previous_ = nullptr;
};

// The bytes written to `out`, to be read at `version` (with an optional
// presence word in front).
std::unique_ptr<qeArchiveString> Reopen(const qeArchiveString& out, uint32_t version,
                                        bool presence = false) {
  auto in = std::make_unique<qeArchiveString>();
  std::string bytes(presence ? 4 : 0, '\0');
  if (presence) bytes[0] = 1;
  bytes.append(out.GetData(), out.GetLength());
  in->Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  in->SetVersion(version);
  return in;
}

}  // namespace

// ---------------------------------------------------------------- lines

TEST(GfxLine, RecordAtTheStyleGate) {
  qeGfxLine line;
  line.Set(1, 2, 3, 4);
  line.end.r = 0.5;
  line.width = 0.25;
  line.style = 7;
  for (uint32_t version : {20190200u, 20190201u, 20190324u}) {
    SCOPED_TRACE(version);
    qeArchiveString out;
    out.SetVersion(version);
    line.Write(out);
    const bool styled = version >= QE_ARCHIVE_VERSION_LINE_STYLE;
    EXPECT_EQ(out.GetLength(), 64 + 8 + (styled ? 4 : 0));

    // Read back by the reader of the same version (the record was written
    // with doubles, so only the current version reads it unchanged).
    if (version < 20190324) continue;
    auto in = Reopen(out, version);
    qeGfxLine back;
    back.Read(*in);
    EXPECT_EQ(in->GetRemaining(), 0);
    EXPECT_EQ(back.start, line.start);
    EXPECT_EQ(back.end, line.end);
    EXPECT_EQ(back.width, 0.25);
    EXPECT_EQ(back.style, 7);
  }

  // An old record: floats, and no style before 20190201.
  for (uint32_t version : {20190200u, 20190201u}) {
    qeArchiveString old;
    old << 1.0f << 2.0f << 0.0f << 0.0f << 3.0f << 4.0f << 0.0f << 0.0f << 0.5f;
    if (version >= 20190201) old << int32_t{9};
    qeGfxLine* back = nullptr;
    auto in = Reopen(old, version, true);
    qeReadOptionalGfxLine(*in, back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(in->GetRemaining(), 0);
    EXPECT_EQ(back->end.y, 4);
    EXPECT_EQ(back->width, 0.5);
    EXPECT_EQ(back->style, version >= 20190201 ? 9 : 0);
    delete back;
  }
}

TEST(GfxLine, CloneResetTransformRect) {
  qeGfxLine line;
  line.Set(0, 0, 2, 0);
  line.end.r = 1;
  line.width = 0.5;
  line.style = 3;
  std::unique_ptr<qeGfxLine> copy(line.Clone());
  EXPECT_EQ(copy->end, line.end);
  EXPECT_EQ(copy->width, 0.5);
  EXPECT_EQ(copy->style, 3);

  const qeRect circle = line.GetRect();  // the end's circle
  EXPECT_DOUBLE_EQ(circle.GetMinX(), 1);
  EXPECT_DOUBLE_EQ(circle.GetMaxY(), 1);
  line.end.r = 0;
  const qeRect plain = line.GetRect();
  EXPECT_EQ(plain.x2, 2);
  line.end.r = 1;

  qeTransform t;
  t.Scale(-2, 2);
  line.Transform(t);
  EXPECT_EQ(line.end.x, -4);
  EXPECT_EQ(line.end.r, 1);  // the radius is kept
  EXPECT_EQ(line.width, 1);

  line.Reset();
  EXPECT_EQ(line.width, 0);
  EXPECT_EQ(line.style, 0);
  EXPECT_EQ(line.end.x, -4);
}

TEST(GfxLine, HitTestWithMinimumWidth) {
  qeGfxLine line;
  line.Set(0, 0, 10, 0);
  // Width 0 at 4 pixels per unit: 20 pixels = 5 units wide.
  EXPECT_TRUE(line.HitTestPoint(0, 4, qePoint(5, 2.5), true));
  EXPECT_FALSE(line.HitTestPoint(0, 4, qePoint(5, 2.6), true));
  EXPECT_FALSE(line.HitTestPoint(0, 4, qePoint(5, 1), false));
  // 9 and 11 pixels off at scale 1.
  EXPECT_TRUE(line.HitTestPoint(0, 1, qePoint(5, 9), true));
  EXPECT_FALSE(line.HitTestPoint(0, 1, qePoint(5, 11), true));
  // Clamped to the segment; a degenerate segment measures to its start.
  EXPECT_FALSE(line.HitTestPoint(2, -1, qePoint(12, 0), false));
  EXPECT_TRUE(line.HitTestPoint(4, -1, qePoint(12, 0), false));
  qeGfxLine dot;
  dot.Set(1, 1, 1, 1);
  EXPECT_TRUE(dot.HitTestPoint(2, 0, qePoint(1.5, 1), false));
}

// ---------------------------------------------------------------- labels

TEST_F(GfxLabelTest, DefaultsAndReset) {
  qeGfxLabel label;
  EXPECT_STREQ(label.GetFontName().GetText(), "std");
  EXPECT_EQ(label.charHeight, 1.27);
  EXPECT_EQ(label.charWidth, 1.27);
  EXPECT_EQ(label.strokeWidth, 0.127);
  EXPECT_EQ(label.angleMode, 3);
  EXPECT_EQ(label.hJustify, 2);
  EXPECT_EQ(label.vJustify, 32);
  EXPECT_EQ(label.visible, 1);
  EXPECT_EQ(label.mirror, 0);
  EXPECT_EQ(label.GetStrokes().GetCount(), 0);

  label.Set("U1");
  label.name = "RefDes";
  label.fontName = "ansifont";
  label.position = qePoint(3, 4);
  label.secondFlag = 1;
  label.angle = 90;
  label.BuildStrokes(nullptr);
  EXPECT_EQ(label.GetStrokes().GetCount(), 2);
  label.Reset();
  EXPECT_STREQ(label.GetText(), "U1");
  EXPECT_STREQ(label.GetName().GetText(), "RefDes");
  EXPECT_STREQ(label.GetFontName().GetText(), "std");
  EXPECT_EQ(label.position.x, 3);
  EXPECT_EQ(label.secondFlag, 1);
  EXPECT_EQ(label.angle, 0);
  EXPECT_EQ(label.GetStrokes().GetCount(), 0);
}

TEST_F(GfxLabelTest, StrokesAndBounds) {
  qeGfxLabel label;
  label.Set("AB");
  label.position = qePoint(1, 2);
  label.angle = 371.9;
  label.mirror = 1;
  label.charWidth = 2;
  qeRect rect(9, 9, 9, 9);
  label.BuildStrokes(&rect);
  EXPECT_EQ(stroker_.last.angle, 11);  // whole degrees
  EXPECT_EQ(stroker_.last.mirror, 1);
  EXPECT_STREQ(stroker_.last.fontName.GetText(), "std");
  ASSERT_EQ(label.GetStrokes().GetCount(), 2);
  EXPECT_DOUBLE_EQ(rect.GetMinX(), 1 - 0.0635);
  EXPECT_DOUBLE_EQ(rect.GetMaxX(), 5 + 0.0635);
  EXPECT_DOUBLE_EQ(rect.GetMaxY(), 2 + 0.0635);
  const qeRect bounds = label.GetBoundRect();
  EXPECT_DOUBLE_EQ(bounds.GetMaxX(), 5.0635);

  // Empty text: the rectangle is only grown; invisible: left alone and no
  // strokes kept.
  label.Set("");
  qeRect grown(0, 0, 1, 1);
  label.BuildStrokes(&grown);
  EXPECT_DOUBLE_EQ(grown.GetMaxX(), 1.0635);
  EXPECT_TRUE(label.GetStrokes().GetCount() == 0);
  // Without strokes the label covers nothing, not a box about the origin.
  EXPECT_TRUE(label.GetBoundRect().IsEmpty());
  label.Set("AB");
  label.visible = 0;
  qeRect untouched(1, 2, 3, 4);
  label.BuildStrokes(&untouched);
  EXPECT_EQ(label.GetStrokes().GetCount(), 0);
  EXPECT_EQ(untouched.x2, 3);

  // Without a stroker nothing is stroked.
  qeSetTextStroker(nullptr);
  label.visible = 1;
  label.BuildStrokes(nullptr);
  EXPECT_EQ(label.GetStrokes().GetCount(), 0);
}

// The stroker's segments and the frame segments appended after them share
// one array: appending keeps the text's strokes as they were, in order, and
// a rebuild drops the frames.
TEST_F(GfxLabelTest, StrokesKeptWhileFramesAreAppended) {
  qeGfxLabel label;
  label.Set("ABC");
  label.BuildStrokes(nullptr);
  ASSERT_EQ(label.GetStrokes().GetCount(), 3);
  for (int i = 0; i < 5; ++i) label.AppendStroke(qePoint(i, 0), qePoint(i, 1));
  ASSERT_EQ(label.GetStrokes().GetCount(), 8);
  EXPECT_EQ(label.GetStrokes().GetAt(0).GetStart(), qePoint(0, 0));
  EXPECT_EQ(label.GetStrokes().GetAt(2).GetEnd(), qePoint(3 * 1.27, 0));
  EXPECT_EQ(label.GetStrokes().GetAt(7).GetStart(), qePoint(4, 0));
  EXPECT_EQ(label.GetStrokes().GetAt(7).GetEnd(), qePoint(4, 1));
  // The frames count for the bounds and picks like any stroke.
  EXPECT_DOUBLE_EQ(label.GetBoundRect().GetMaxY(), 1 + 0.0635);
  EXPECT_TRUE(label.HitTestPoint(-1, qePoint(4, 0.5)));
  // The frames go with a rebuild; the strokes come back the same.
  label.BuildStrokes(nullptr);
  ASSERT_EQ(label.GetStrokes().GetCount(), 3);
  EXPECT_EQ(label.GetStrokes().GetAt(2).GetEnd(), qePoint(3 * 1.27, 0));
  EXPECT_FALSE(label.HitTestPoint(-1, qePoint(4, 0.5)));
  // A label of frames only.
  label.DeleteStrokes();
  label.AppendStroke(qePoint(0, 0), qePoint(1, 1));
  EXPECT_EQ(label.GetStrokes().GetCount(), 1);
}

TEST_F(GfxLabelTest, Transform) {
  qeGfxLabel label;
  label.Set("X");
  label.position = qePoint(1, 0);
  label.angle = 350;
  qeTransform turn;
  turn.Rotate(20);
  label.Transform(turn);
  EXPECT_NEAR(label.angle, 10, 1e-12);
  EXPECT_NEAR(label.position.y, qeSinDeg(20), 1e-12);
  EXPECT_EQ(label.GetStrokes().GetCount(), 1);

  label.angle = 360;
  label.Transform(qeTransform());
  EXPECT_EQ(label.angle, 360);

  label.angle = 30;
  qeTransform mirror;
  mirror.Scale(-2, 2);
  label.Transform(mirror);
  EXPECT_EQ(label.mirror, 1);
  EXPECT_EQ(label.angle, -30);
  EXPECT_DOUBLE_EQ(label.charHeight, 2.54);
  EXPECT_DOUBLE_EQ(label.strokeWidth, 0.254);
  label.Transform(mirror);
  EXPECT_EQ(label.mirror, 0);
}

TEST_F(GfxLabelTest, RecordRoundTripsAndFloatLengths) {
  qeGfxLabel label;
  label.Set("R12");
  label.name = "RefDes";
  label.extraText = "x";
  label.fontName = "vf_std";
  label.position = qePoint(1.5, -2, 0, 0);
  label.angle = 90;
  label.spacing = 0.1;
  label.charHeight = 2;
  label.charWidth = 1.5;
  label.extraLength = 4;
  label.strokeWidth = 0.2;
  label.angleMode = 1;
  label.hJustify = 4;
  label.vJustify = 16;
  label.visible = 1;
  label.mirror = 1;
  label.secondFlag = 1;

  for (uint32_t version : {20190201u, 20190324u}) {
    SCOPED_TRACE(version);
    qeArchiveString out;
    out.SetVersion(version);
    label.Write(out);
    // Strings (3 + 6 + 6 + 1 text bytes and four lengths), position, six
    // doubles, four integers, two bytes: writers always write doubles.
    EXPECT_EQ(out.GetLength(), (8 + 16) + 32 + 48 + 16 + 2);
    auto in = Reopen(out, 20190324);
    qeGfxLabel back;
    back.Read(*in);
    EXPECT_EQ(in->GetRemaining(), 0);
    EXPECT_STREQ(back.GetText(), "R12");
    EXPECT_STREQ(back.GetName().GetText(), "RefDes");
    EXPECT_STREQ(back.GetExtraText().GetText(), "x");
    EXPECT_STREQ(back.GetFontName().GetText(), "vf_std");
    EXPECT_EQ(back.position, label.position);
    EXPECT_EQ(back.spacing, 0.1);
    EXPECT_EQ(back.extraLength, 4);
    EXPECT_EQ(back.angleMode, 1);
    EXPECT_EQ(back.hJustify, 4);
    EXPECT_EQ(back.vJustify, 16);
    EXPECT_EQ(back.mirror, 1);
    EXPECT_EQ(back.secondFlag, 1);
    EXPECT_EQ(back.GetStrokes().GetCount(), 3);  // rebuilt on reading
  }

  // A record of archive version 20190323 holds the six lengths as floats.
  qeArchiveString old;
  old.WriteString("T").WriteString("").WriteString("std").WriteString("");
  old << 0.0f << 0.0f << 0.0f << 0.0f;
  old << 45.0f << 0.5f << 3.0f << 2.5f << 0.0f << 0.25f;
  old << int32_t{3} << int32_t{1} << int32_t{64} << int32_t{0} << uint8_t{0} << uint8_t{0};
  qeGfxLabel* back = nullptr;
  auto in = Reopen(old, 20190323, true);
  qeReadOptionalGfxLabel(*in, back);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(in->GetRemaining(), 0);
  EXPECT_EQ(back->angle, 45);
  EXPECT_EQ(back->charWidth, 2.5);
  EXPECT_EQ(back->strokeWidth, 0.25);
  EXPECT_EQ(back->visible, 0);
  EXPECT_EQ(back->GetStrokes().GetCount(), 0);
  delete back;
}

TEST_F(GfxLabelTest, Picking) {
  qeGfxLabel label;
  label.Set("AB");
  label.position = qePoint(0, 0);
  label.charWidth = 1;
  label.strokeWidth = 0.2;
  label.BuildStrokes(nullptr);  // (0,0)-(1,0) and (1,0)-(2,0)
  // At 10 pixels per unit the 20-pixel minimum is 2 units: half 1, strict.
  EXPECT_TRUE(label.HitTestPoint(10, qePoint(1, 0.9)));
  EXPECT_FALSE(label.HitTestPoint(10, qePoint(1, 1.0)));
  EXPECT_FALSE(label.HitTestPoint(-1, qePoint(1, 0.5)));
  EXPECT_TRUE(label.HitTestPoint(-1, qePoint(1, 0.05)));

  EXPECT_TRUE(label.HitTestRect(qeRect(0.5, 1, 1.5, -1)));     // crossed by a stroke
  EXPECT_TRUE(label.HitTestRect(qeRect(-1, 2, 0.5, 0.05)));    // lower right corner near
  EXPECT_FALSE(label.HitTestRect(qeRect(-1, 2, 0.5, 0.5)));
}

TEST_F(GfxLabelTest, FramesAndWidthEstimate) {
  qeGfxLabel label;
  label.Set("IM");
  label.charHeight = 2;
  label.position = qePoint(10, 20);
  label.hJustify = QE_JUSTIFY_LEFT;
  label.vJustify = QE_JUSTIFY_BOTTOM;
  label.EstimateTextFrame();
  EXPECT_EQ(label.fixedFrame, 1);
  const qeRect frame = label.GetBoundRect();
  EXPECT_DOUBLE_EQ(frame.GetWidth(), 2.2);
  EXPECT_DOUBLE_EQ(frame.GetHeight(), 2);
  EXPECT_DOUBLE_EQ(frame.GetMinX(), 10);

  struct Factor {
    unsigned char c;
    double f;
  };
  for (Factor f : {Factor{'\'', 0.16}, Factor{'|', 0.18}, Factor{' ', 0.23}, Factor{'t', 0.25},
                   Factor{127, 0.26}, Factor{'`', 0.3}, Factor{'s', 0.35}, Factor{'"', 0.37},
                   Factor{'z', 0.4}, Factor{'^', 0.42}, Factor{'}', 0.43}, Factor{'0', 0.45},
                   Factor{'\t', 0.453}, Factor{200, 0.453}, Factor{'~', 0.49}, Factor{'P', 0.5},
                   Factor{'=', 0.51}, Factor{'Z', 0.55}, Factor{'R', 0.6}, Factor{'w', 0.65},
                   Factor{'m', 0.7}, Factor{'%', 0.75}, Factor{'M', 0.8}, Factor{'@', 0.83},
                   Factor{'W', 0.85}})
    EXPECT_EQ(qeGfxLabel::GetCharWidthFactor(f.c), f.f) << f.c;

  // Centred and middle, turned a quarter: the corners are placed about the
  // position and the frame spans them.
  label.hJustify = QE_JUSTIFY_CENTRE;
  label.vJustify = QE_JUSTIFY_MIDDLE;
  label.angle = 90;
  const qePoint ll = label.PlaceFrameLowerLeft(4, 2);
  EXPECT_NEAR(ll.x, 11, 1e-12);
  EXPECT_NEAR(ll.y, 18, 1e-12);
  const qePoint ur = label.PlaceFrameUpperRight(4, 2);
  EXPECT_NEAR(ur.x, 9, 1e-12);
  EXPECT_NEAR(ur.y, 22, 1e-12);
  EXPECT_NEAR(label.frame.GetWidth(), 2, 1e-12);
  EXPECT_NEAR(label.frame.GetHeight(), 4, 1e-12);
}

TEST_F(GfxLabelTest, FontConversions) {
  qeGfxLabel label;
  label.Set("ABC");
  label.charWidth = 1;
  label.charHeight = 2;
  label.hJustify = QE_JUSTIFY_LEFT;
  label.vJustify = QE_JUSTIFY_MIDDLE;

  // "std" to the PADS stroke font: moved by (0.175 w, 0.09523 h), taller.
  qeGfxLabel pads;
  label.ConvertToFont("<PADS Stroke Font>", pads, 1, false);
  EXPECT_STREQ(pads.GetFontName().GetText(), "<PADS Stroke Font>");
  EXPECT_NEAR(pads.position.x, 0.175, 1e-12);
  EXPECT_NEAR(pads.position.y, 0.19046, 1e-12);
  EXPECT_NEAR(pads.charHeight, 2 * 1.52381, 1e-12);
  EXPECT_EQ(label.charHeight, 2);  // the source is unchanged

  // Back from "<Romansim Stroke Font>" undoes the height within 1e-5.
  qeGfxLabel roman;
  pads.ConvertToFont("<Romansim Stroke Font>", roman, 1, false);  // PADS -> stroke: name only
  EXPECT_EQ(roman.charHeight, pads.charHeight);
  roman.ConvertFontInPlace("std", 1);
  EXPECT_STREQ(roman.GetFontName().GetText(), "std");
  EXPECT_NEAR(roman.charHeight, 2, 1e-5);
  EXPECT_NEAR(roman.charWidth, 0.8 * roman.charHeight, 1e-12);
  EXPECT_NEAR(roman.charHeight, 2 * 1.52381 * 0.65625, 1e-12);

  // From "<PADS Stroke Font>" to "std" only the name changes.
  qeGfxLabel plain;
  pads.ConvertToFont("std", plain, 1, false);
  EXPECT_EQ(plain.position, pads.position);
  EXPECT_EQ(plain.charHeight, pads.charHeight);

  // To "ansifont": upside down on the bottom layer the text is turned half
  // round, mirrored, and its insertion point moves to the baseline.
  qeGfxLabel turned;
  turned.Set("ABC");
  turned.charWidth = 1;
  turned.charHeight = 2;
  turned.spacing = 0.5;
  turned.angle = 180;
  turned.angleMode = 0;
  turned.hJustify = QE_JUSTIFY_LEFT;
  turned.vJustify = QE_JUSTIFY_TOP;
  turned.position = qePoint(10, 10, 1, 0);
  turned.ConvertFontInPlace("ansifont", QE_LAYER_BOTTOM);
  EXPECT_STREQ(turned.GetFontName().GetText(), "ansifont");
  EXPECT_EQ(turned.mirror, 1);
  EXPECT_EQ(turned.angle, 0);
  // t = 2 x 0.5 + 3 x 1 = 4; dx = -t, mirrored in x, rotated by 0; dy = -h.
  EXPECT_NEAR(turned.position.x, 14, 1e-12);
  EXPECT_NEAR(turned.position.y, 8, 1e-12);
  EXPECT_EQ(turned.position.z, 0);
  EXPECT_EQ(turned.vJustify, QE_JUSTIFY_BOTTOM);
  EXPECT_EQ(turned.angleMode, 3);

  // Upright conversions into a stroke font with the angle mode 0: an
  // upside-down label is shifted the other way.
  qeGfxLabel down;
  down.Set("A");
  down.charWidth = 1;
  down.charHeight = 1;
  down.angle = 180;
  down.angleMode = 0;
  down.hJustify = QE_JUSTIFY_RIGHT;
  down.vJustify = QE_JUSTIFY_BOTTOM;
  qeGfxLabel downPads;
  down.ConvertToFont("<PADS Stroke Font>", downPads, 1, false);
  // (-0.175, -0.19046) turned by 180 degrees.
  EXPECT_NEAR(downPads.position.x, 0.175, 1e-12);
  EXPECT_NEAR(downPads.position.y, 0.19046, 1e-12);
  down.ConvertToFont("<PADS Stroke Font>", downPads, 1, true);  // treated as upright
  EXPECT_NEAR(downPads.position.x, 0.035, 1e-12);
  EXPECT_NEAR(downPads.position.y, 0, 1e-12);

  // Other pairs change only the name.
  qeGfxLabel other;
  label.ConvertToFont("SomeFont", other, 1, false);
  EXPECT_EQ(other.position, label.position);
  EXPECT_STREQ(other.GetFontName().GetText(), "SomeFont");
}

namespace {

// Strokes each character as one segment, as the fake stroker does, and
// counts the texts it strokes, from any thread.
class CountingStroker : public qeTextStroker {
 public:
  int32_t StrokeText(const qeTextStrokeRequest& r, qeContainerVector<qeLine*>& strokes) const override {
    calls.fetch_add(1, std::memory_order_relaxed);
    const int32_t n = r.text.GetLength();
    for (int32_t i = 0; i < n; ++i)
      strokes.Add(new qeLine(r.x + i * r.charWidth, r.y, r.x + (i + 1) * r.charWidth, r.y + i));
    return n;
  }
  mutable std::atomic<int32_t> calls{0};
};

}  // namespace

// Draw threads meet the same labels: each label's strokes are made once,
// and every thread, asking first or last, sees all of them. A label dropped
// or rebuilt before its strokes were made never has the old ones made.
TEST(GfxLabelStrokesLater, MadeOnceWhenThreadsMeetTheSameLabels) {
  CountingStroker stroker;
  qeTextStroker* before = qeGetTextStroker();
  qeSetTextStroker(&stroker);
  constexpr int32_t kLabels = 64;
  std::vector<std::unique_ptr<qeGfxLabel>> labels;
  for (int32_t i = 0; i < kLabels; ++i) {
    labels.push_back(std::make_unique<qeGfxLabel>());
    labels.back()->Set(std::string(1 + i % 7, 'A').c_str());
    labels.back()->position = qePoint(i, 0);
    labels.back()->BuildStrokes(nullptr);
  }
  EXPECT_EQ(stroker.calls.load(), 0);
  std::vector<std::thread> threads;
  std::vector<int32_t> seen(4, 0);
  for (int32_t t = 0; t < 4; ++t)
    threads.emplace_back([&labels, &seen, t] {
      for (int32_t i = 0; i < kLabels; ++i) {
        const qeGfxLabel& label = *labels[(i + t * 16) % kLabels];
        const qeContainerVector<qeStrokeSegment>& strokes = label.GetStrokes();
        for (int32_t k = 0; k < strokes.GetCount(); ++k)
          if (strokes.GetAt(k).x1 == label.position.x + k * 1.27 && strokes.GetAt(k).y2 == k) ++seen[t];
      }
    });
  for (std::thread& thread : threads) thread.join();
  int32_t all = 0;
  for (int32_t i = 0; i < kLabels; ++i) all += 1 + i % 7;
  for (int32_t t = 0; t < 4; ++t) EXPECT_EQ(seen[t], all) << "thread " << t;
  EXPECT_EQ(stroker.calls.load(), kLabels);

  // Rebuilt, deleted or reset before use: nothing made for the old fields.
  stroker.calls = 0;
  labels[0]->BuildStrokes(nullptr);
  labels[0]->Set("BB");
  labels[0]->BuildStrokes(nullptr);
  labels[1]->BuildStrokes(nullptr);
  labels[1]->DeleteStrokes();
  labels[2]->BuildStrokes(nullptr);
  labels[2]->Reset();
  labels[3]->BuildStrokes(nullptr);
  labels[3].reset();
  EXPECT_EQ(labels[0]->GetStrokes().GetCount(), 2);
  EXPECT_EQ(labels[1]->GetStrokes().GetCount(), 0);
  EXPECT_EQ(labels[2]->GetStrokes().GetCount(), 0);
  EXPECT_EQ(stroker.calls.load(), 1);
  qeSetTextStroker(before);
}
