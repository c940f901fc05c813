// Four draw states on four threads, each drawing one of 2 x 2 tiles of a
// routed board as the design view does, give the picture one state draws
// of the whole frame, away from a 2-pixel band at the seams: the layer
// image at fit view and zoomed in, and the overlay of a selected net.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board_view.h"
#include "model/qeInstComp.h"
#include "model/qeNetTrace.h"
#include "model/qePcbGraphicLabel.h"
#include "render/qeFramePieces.h"

namespace {

// Pixels that differ outside the band of `band` pixels around the seams.
int Differences(const tools::TiledFrame& a, const tools::TiledFrame& b, int32_t band) {
  const int32_t w = a.GetWidth(), h = a.GetHeight();
  int n = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (std::abs(x - w / 2) < band || std::abs(y - h / 2) < band) continue;
      n += a.Frame()[static_cast<size_t>(y) * w + x] != b.Frame()[static_cast<size_t>(y) * w + x];
    }
  return n;
}

int Painted(const tools::TiledFrame& frame) {
  int n = 0;
  for (uint32_t p : frame.Frame()) n += p != 0;
  return n;
}

}  // namespace

// The pieces of a frame: their kept parts cover it once; each draws its
// kept part and a margin beyond every edge that is no edge of the frame
// (seamless) or of its tile, as far as there is room.
TEST(BoardTiles, FramePiecesCoverTheFrameOnceWithMarginsAtTheirInnerEdges) {
  struct Case {
    int32_t w, h, tiles, strips;
    bool seamless;
  };
  const Case cases[] = {{1920, 1080, 4, 1, true}, {1001, 777, 4, 1, false}, {1001, 777, 4, 3, true},
                        {1001, 777, 4, 3, false}, {70, 41, 4, 2, true},     {640, 480, 1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " tiles " << c.tiles << " strips " << c.strips
                                    << (c.seamless ? " seamless" : ""));
    const std::vector<qeLibrary::qeFramePiece> pieces =
        qeLibrary::qeSplitFrame(c.w, c.h, c.tiles, c.strips, c.seamless);
    ASSERT_EQ(pieces.size(), static_cast<size_t>(c.tiles == 4 ? 4 * c.strips : 1));
    std::vector<int> covered(static_cast<size_t>(c.w) * c.h, 0);
    for (const qeLibrary::qeFramePiece& p : pieces) {
      for (int32_t y = p.y; y < p.y + p.h; ++y)
        for (int32_t x = p.x; x < p.x + p.w; ++x) ++covered[static_cast<size_t>(y) * c.w + x];
      // Where the margins may reach: the frame, or the piece's tile.
      const bool right = c.tiles == 4 && p.x >= c.w / 2, bottom = c.tiles == 4 && p.y >= c.h / 2;
      const int32_t left = c.seamless || !right ? 0 : c.w / 2, rightEnd = c.seamless || right ? c.w : c.w / 2;
      const int32_t top = c.seamless || !bottom ? 0 : c.h / 2, bottomEnd = c.seamless || bottom ? c.h : c.h / 2;
      const int32_t m = qeLibrary::qeSeamMargin;
      EXPECT_EQ(p.rx, std::max(left, p.x - m));
      EXPECT_EQ(p.ry, std::max(top, p.y - m));
      EXPECT_EQ(p.rx + p.rw, std::min(rightEnd, p.x + p.w + m));
      EXPECT_EQ(p.ry + p.rh, std::min(bottomEnd, p.y + p.h + m));
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), static_cast<int64_t>(covered.size()));
  }
}

TEST(BoardTiles, FourTilesOnFourThreadsMatchOneStateDrawingTheFrame) {
  tools::SyntheticBoard board(4000);
  tools::BoardView view(&board.board);
  for (double zoom : {1.0, 3.5}) {
    SCOPED_TRACE(zoom);
    const qeLibrary::qeTransform T = view.Fit(321, 181, zoom);
    tools::TiledFrame whole(321, 181, 1, true);
    tools::TiledFrame tiled(321, 181, 4, true);
    // The design view's pieces, with margins at the seams: on this board,
    // whose shapes are clipped at no piece's edge in sight, the picture of
    // one state to the last pixel.
    tools::TiledFrame seamless(321, 181, 4, true, true);
    whole.DrawMain(&board.board, view, T);
    tiled.DrawMain(&board.board, view, T);
    seamless.DrawMain(&board.board, view, T);
    EXPECT_GT(Painted(whole), 321 * 181 / 2);
    EXPECT_EQ(Differences(whole, tiled, 2), 0);
    EXPECT_EQ(Differences(whole, seamless, 0), 0);
    const tools::FramePixels layerImage = whole.Frame();
    board.board.GetSelectionManager().SetObjectMode(&board.bigNet, true, 1);
    whole.DrawOverlay(&board.board, view, T);
    tiled.DrawOverlay(&board.board, view, T);
    board.board.GetSelectionManager().ClearSelection();
    int changed = 0;
    for (size_t i = 0; i < layerImage.size(); ++i) changed += layerImage[i] != whole.Frame()[i];
    EXPECT_GT(changed, 100);  // the net's pins and traces in the Select colour
    EXPECT_EQ(Differences(whole, tiled, 2), 0);
  }
}

namespace {

// The board's centre at the frame's centre, turned by `angle` degrees,
// mirrored in x when asked, `magnify` times the fit scale.
qeLibrary::qeTransform TurnedView(tools::BoardView& view, int32_t w, int32_t h, double angle, bool mirrored,
                                  double magnify) {
  view.Fit(w, h, magnify);
  const qeLibrary::qeRect box = view.board->GetBoundBox();
  qeLibrary::qeTransform t;
  t.Translate(w / 2.0, h / 2.0);
  t.Rotate(angle);
  t.Scale(mirrored ? -view.zoom : view.zoom, -view.zoom);
  t.Translate(-(box.x1 + box.x2) / 2, -(box.y1 + box.y2) / 2);
  view.viewRect = t.GetInverse().GetTransformedRect(qeLibrary::qeRect(0, 0, w, h));
  return t;
}

}  // namespace

// The states' shared cull index must file exactly what the plain walk over
// every visible object files: whole frames compared pixel for pixel, on one
// state and on 2 x 2 tiles, at fit, zoomed into a corner, turned and
// mirrored.
TEST(BoardTiles, SharedCullIndexDrawsThePlainWalksPicture) {
  tools::SyntheticBoard board(6000);
  tools::BoardView view(&board.board);
  constexpr int32_t kW = 300, kH = 170;
  struct Case {
    const char* name;
    double angle;
    bool mirrored;
    double magnify;
    double shiftX, shiftY;  // pixels, after the view
  };
  const Case cases[] = {
      {"fit", 0, false, 1.0, 0, 0},        {"corner", 0, false, 6.0, 700, 350}, {"turned", 30, false, 2.5, 0, 0},
      {"mirrored", 0, true, 2.0, -90, 40}, {"both", 135, true, 4.0, 120, -60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeLibrary::qeTransform T = TurnedView(view, kW, kH, c.angle, c.mirrored, c.magnify);
    T.m[2] += c.shiftX;
    T.m[5] += c.shiftY;
    view.viewRect = T.GetInverse().GetTransformedRect(qeLibrary::qeRect(0, 0, kW, kH));
    for (int32_t tiles : {1, 4}) {
      SCOPED_TRACE(tiles);
      tools::TiledFrame culled(kW, kH, tiles, true), plain(kW, kH, tiles, true);
      plain.SetCulling(false);
      culled.DrawMain(&board.board, view, T);
      plain.DrawMain(&board.board, view, T);
      EXPECT_GT(Painted(plain), kW * kH / 4);
      ASSERT_EQ(culled.Frame().size(), plain.Frame().size());
      int differing = 0;
      for (size_t i = 0; i < plain.Frame().size(); ++i) differing += culled.Frame()[i] != plain.Frame()[i];
      EXPECT_EQ(differing, 0);
      int64_t filedCulled = 0, filedPlain = 0;
      for (int32_t i = 0; i < culled.GetTileCount(); ++i) {
        ASSERT_NE(culled.State(i).GetCullIndex(), nullptr);
        qeLibrary::qeContainerVector<int32_t> keys;
        culled.State(i).GetFilledKeys(keys);
        for (int32_t k = 0; k < keys.GetCount(); ++k) filedCulled += culled.State(i).GetListFill(keys.GetAt(k));
        qeLibrary::qeContainerVector<int32_t> plainKeys;
        plain.State(i).GetFilledKeys(plainKeys);
        for (int32_t k = 0; k < plainKeys.GetCount(); ++k) filedPlain += plain.State(i).GetListFill(plainKeys.GetAt(k));
      }
      EXPECT_EQ(filedCulled, filedPlain);
    }
  }
}

// The cull index packs the paths of traces of straight segments, and the
// states draw those traces from the packed points: the same pixels as the
// plain walk drawing every trace from its vertices, whatever the object
// style, with net names along wide traces (drawn from the trace itself),
// at fit and zoomed in so that segments cross the tile edges. A trace with
// an arc, or of one point, is drawn from the trace.
TEST(BoardTiles, PackedTracePathsDrawWhatTheirTracesDraw) {
  using qeLibrary::qePoint;
  tools::SyntheticBoard board(3000);
  const qeLibrary::qeRect box = board.board.GetBoundBox();
  const double cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
  auto add = [&](std::initializer_list<qePoint> points, double width) {
    auto* trace = new qeLibrary::qeNetTrace();
    trace->SetLayer(1);
    trace->SetNetName("WIDE");
    trace->SetWidth(width);
    for (const qePoint& p : points) trace->AddPoint(p, true);
    trace->UpdateBounds();
    board.board.AddChild(trace);
    return trace;
  };
  const auto* wide = add({{box.x1 + 50, cy}, {cx, cy + 300}, {box.x2 - 50, cy - 200}}, 120);
  const auto* arc = add({{cx - 400, cy - 400}, {cx - 300, cy - 400, 0, 100}, {cx - 200, cy - 400}}, 60);
  const auto* dot = add({{cx + 300, cy + 300}}, 80);
  tools::BoardView view(&board.board);
  qeLibrary::qeDisplayDB& display = view.display;

  qeLibrary::qeCullIndex index;
  index.Build(display);
  const qeLibrary::qeContainerVector<qeLibrary::qeCadPcb*>& objects = display.GetVisibleObjects();
  int32_t packed = 0;
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    const qeLibrary::qePackedPathPoint* path = index.GetPath(i);
    if (objects.GetAt(i) == arc || objects.GetAt(i) == dot) {
      EXPECT_EQ(path, nullptr);
    }
    if (objects.GetAt(i) != wide) {
      packed += path != nullptr;
      continue;
    }
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path[0].x, 120);
    ASSERT_EQ(path[0].y, 3);
    EXPECT_EQ(path[2].x, cx);
    EXPECT_EQ(path[2].y, cy + 300);
    EXPECT_EQ(path[3].x, box.x2 - 50);
  }
  EXPECT_GT(packed, 3 * (3000 / 13));  // the synthetic board's four traces a cell
  EXPECT_GT(index.GetPathBytes(), 0);

  // Packed for a frame's area: only the traces meeting it get paths.
  qeLibrary::qeCullIndex framed;
  framed.Prepare(display, qeLibrary::qeRect(cx + 1, cy + 1, cx - 1, cy - 1));
  framed.PackRange(0, framed.GetCount());
  int32_t framedPaths = 0;
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    framedPaths += framed.GetPath(i) != nullptr;
    if (objects.GetAt(i) == wide) {
      EXPECT_NE(framed.GetPath(i), nullptr);
    }
  }
  EXPECT_GT(framedPaths, 1);
  EXPECT_LT(framedPaths, packed / 10);

  constexpr int32_t kW = 320, kH = 180;
  struct Case {
    const char* name;
    uint32_t style;  // 0 outline, 1 centre line, 2 filled
    bool netLabels;
    double magnify;
  };
  const Case cases[] = {
      {"filled at fit", 2, false, 1.0},     {"filled, zoomed", 2, false, 5.0},
      {"outline, zoomed", 0, false, 5.0},   {"centre lines", 1, false, 2.0},
      {"net names, fit", 2, true, 1.0},     {"net names, zoomed", 2, true, 5.0},
  };
  // One pair of frames for every case: each build of a state files its
  // own packages, with nothing of an earlier build's paths left.
  tools::TiledFrame culled(kW, kH, 4, true), plain(kW, kH, 4, true);
  plain.SetCulling(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display.SetOption(qeLibrary::QE_OPT_OBJECT_STYLE, c.style);
    display.SetOption(qeLibrary::QE_OPT_NET_LABEL_ON, c.netLabels ? 1 : 0);
    const qeLibrary::qeTransform T = view.Fit(kW, kH, c.magnify);
    culled.DrawMain(&board.board, view, T);
    plain.DrawMain(&board.board, view, T);
    EXPECT_GT(Painted(plain), kW * kH / 8);
    int differing = 0;
    for (size_t i = 0; i < plain.Frame().size(); ++i) differing += culled.Frame()[i] != plain.Frame()[i];
    EXPECT_EQ(differing, 0);
    // The overlay on the same states files other packages into the same
    // pools: none of them is drawn from a path of the layer image's build.
    board.board.GetSelectionManager().SetObjectMode(&board.bigNet, true, 1);
    culled.DrawOverlay(&board.board, view, T);
    plain.DrawOverlay(&board.board, view, T);
    board.board.GetSelectionManager().ClearSelection();
    differing = 0;
    for (size_t i = 0; i < plain.Frame().size(); ++i) differing += culled.Frame()[i] != plain.Frame()[i];
    EXPECT_EQ(differing, 0);
  }
}

TEST(BoardTiles, PackedLabelsDrawWhatTheirLabelsDraw) {
  using qeLibrary::qePoint;
  tools::SyntheticBoard board(3000);
  const qeLibrary::qeRect box = board.board.GetBoundBox();
  const double cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
  constexpr uint32_t kSilk = 0x10002001;
  // A label of the board itself: its text stroked, then the strokes given
  // appended.
  auto add = [&](const char* text, double x, double y, double size,
                 std::initializer_list<std::pair<qePoint, qePoint>> strokes, bool visible = true) {
    auto* label = new qeLibrary::qePcbLabel();
    label->SetLayer(static_cast<int32_t>(kSilk));
    label->SetLabelKind(1);
    static_cast<qeLibrary::qeString&>(*label) = text;
    label->position = qePoint(x, y);
    label->charHeight = label->charWidth = size;
    label->strokeWidth = size / 6;
    label->fontName = "std";
    label->visible = visible ? 1 : 0;
    label->SetBoundBox(qeLibrary::qeRect(x - 1, y - 1, x + 1, y + 1));
    // The board strokes the text as it takes the label.
    board.board.AddChild(label);
    qeLibrary::qeRect bounds = label->GetBoundBox();
    for (const auto& [a, b] : strokes) {
      label->AppendStroke(a, b);
      bounds.Merge(qeLibrary::qeRect(a.x, a.y, b.x, b.y));
    }
    label->SetBoundBox(bounds);
    return label;
  };
  // Two joined strokes, one apart and one starting at the x alone of the
  // one before: runs of three, two and two points.
  const auto* runs = add("", cx - 300, cy + 200, 40, {{{cx - 300, cy + 200}, {cx - 200, cy + 200}},
                                                      {{cx - 200, cy + 200}, {cx - 200, cy + 300}},
                                                      {{cx - 150, cy + 150}, {cx - 100, cy + 100}},
                                                      {{cx - 100, cy + 50}, {cx - 100, cy}}});
  // A stroke through the middle whose ends lie beyond 32 bits of pixels
  // when the frame is magnified deep about the middle.
  add("", cx + 4, cy + 4, 10, {{{cx - 5000, cy - 1}, {cx + 5000, cy + 2}}});
  // Text with a frame, across the frame's left edge and bottom (ends off
  // the bitmap, negative pixels), and one that is not shown.
  add("EDGE 42", box.x1 - 20, cy, 60, {{{box.x1 - 80, cy - 40}, {box.x1 + 200, cy + 80}}});
  add("LOW", cx, box.y1 - 10, 50, {});
  add("GONE", cx + 100, cy - 100, 80, {{{cx + 100, cy - 100}, {cx + 400, cy - 100}}}, false);
  add("MID", cx + 3, cy - 7, 30, {});
  tools::BoardView view(&board.board);
  qeLibrary::qeDisplayDB& display = view.display;

  // Not asked for, none are packed (a caller packing for every frame would
  // read every stroke twice).
  qeLibrary::qeCullIndex plainIndex;
  plainIndex.Build(display);
  const qeLibrary::qeContainerVector<qeLibrary::qeCadPcb*>& objects = display.GetVisibleObjects();
  for (int32_t i = 0; i < objects.GetCount(); ++i) EXPECT_EQ(plainIndex.GetLabels(i), nullptr);
  EXPECT_EQ(plainIndex.GetLabelBytes(), 0);

  qeLibrary::qeCullIndex index;
  index.SetPackLabels(true);
  index.Build(display);
  int32_t components = 0;
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    const qeLibrary::qeCadPcb* object = objects.GetAt(i);
    const qeLibrary::qePackedPathPoint* packed = index.GetLabels(i);
    if (object == runs) {
      ASSERT_NE(packed, nullptr);
      const qeLibrary::qePackedLabelHead head = qeLibrary::ReadLabelHead(packed);
      EXPECT_EQ(head.label, runs);
      EXPECT_EQ(head.packed, 1);
      EXPECT_EQ(head.strokeWidth, runs->strokeWidth);
      ASSERT_EQ(head.entries, 10);
      const qeLibrary::qePackedPathPoint* at = packed + 2;
      EXPECT_EQ(at[0].x, 3);
      EXPECT_EQ(at[1].x, cx - 300);
      EXPECT_EQ(at[3].y, cy + 300);
      EXPECT_EQ(at[4].x, 2);
      EXPECT_EQ(at[6].x, cx - 100);
      EXPECT_EQ(at[7].x, 2);
      EXPECT_EQ(at[8].y, cy + 50);
    } else if (object->GetTypeCode() == qeLibrary::QE_TYPE_INSTCOMP) {
      // One head per label of the component, in its order.
      const auto& labels = static_cast<const qeLibrary::qeInstComp*>(object)->GetLabels();
      ASSERT_NE(packed, nullptr);
      for (int32_t k = 0; k < labels.GetCount(); ++k) {
        const qeLibrary::qePackedLabelHead head = qeLibrary::ReadLabelHead(packed);
        EXPECT_EQ(head.label, labels.GetAt(k));
        EXPECT_GT(head.entries, static_cast<const qeLibrary::qePcbLabel*>(labels.GetAt(k))->GetStrokes().GetCount());
        packed += 2 + head.entries;
      }
      // Then one naming the component, with nothing after it.
      const qeLibrary::qePackedLabelHead end = qeLibrary::ReadLabelHead(packed);
      EXPECT_EQ(end.label, object);
      EXPECT_EQ(end.packed, -1);
      EXPECT_EQ(end.entries, 0);
      ++components;
    } else if (object->GetTypeCode() != qeLibrary::QE_TYPE_PCBLABEL) {
      EXPECT_EQ(packed, nullptr);
    }
  }
  EXPECT_GE(components, 200);  // one a cell of the synthetic board
  EXPECT_GT(index.GetLabelBytes(), 0);

  constexpr int32_t kW = 320, kH = 180;
  struct Case {
    const char* name;
    uint32_t textStyle;  // 0 outline, 1 centre line, 2 filled
    double magnify;
  };
  const Case cases[] = {
      {"filled at fit", 2, 1.0},         {"filled, zoomed", 2, 12.0},    {"outline, zoomed", 0, 12.0},
      {"centre lines, zoomed", 1, 12.0}, {"outline at fit", 0, 1.0},
      // Points far beyond 32 bits of pixels: the scalar truncation.
      {"deep zoom", 2, 3e8},
  };
  // The tools' frame packs labels; with culling off every label is drawn
  // from its own strokes.
  tools::TiledFrame culled(kW, kH, 4, true), plain(kW, kH, 4, true);
  plain.SetCulling(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display.SetOption(qeLibrary::QE_OPT_TEXT_STYLE, c.textStyle);
    const qeLibrary::qeTransform T = view.Fit(kW, kH, c.magnify);
    culled.DrawMain(&board.board, view, T);
    plain.DrawMain(&board.board, view, T);
    EXPECT_GT(Painted(plain), 0);
    int differing = 0;
    for (size_t i = 0; i < plain.Frame().size(); ++i) differing += culled.Frame()[i] != plain.Frame()[i];
    EXPECT_EQ(differing, 0);
  }

  // Components given labels after the index was packed (its owner should
  // have packed it again): their heads no longer match, and the new labels
  // are drawn from themselves, the walk going no further than the heads.
  display.SetOption(qeLibrary::QE_OPT_TEXT_STYLE, 2);
  const qeLibrary::qeTransform T = view.Fit(kW, kH, 1.0);
  culled.DrawMain(&board.board, view, T);
  ASSERT_TRUE(culled.Index().IsFor(display));
  int32_t given = 0;
  for (int32_t i = objects.GetCount() - 1; i >= 0 && given < 40; --i) {
    if (objects.GetAt(i)->GetTypeCode() != qeLibrary::QE_TYPE_INSTCOMP) continue;
    auto* component = static_cast<qeLibrary::qeInstComp*>(objects.GetAt(i));
    const qeLibrary::qeRect at = component->GetBoundBox();
    // Two each: the walk of heads must not run into the next component's.
    for (const char* text : {"NEW", "TWO"}) {
      auto* label = new qeLibrary::qePcbLabel();
      label->SetLayer(static_cast<int32_t>(kSilk));
      label->SetLabelKind(1);
      static_cast<qeLibrary::qeString&>(*label) = text;
      // A component's labels lie in the board's coordinates.
      label->position = qePoint((at.x1 + at.x2) / 2, std::min(at.y1, at.y2) - (text[0] == 'N' ? 20 : 60));
      label->charHeight = label->charWidth = 40;
      label->strokeWidth = 4;
      label->fontName = "std";
      qeLibrary::qeRect bounds;
      label->BuildStrokes(&bounds);
      label->SetBoundBox(bounds);
      component->AddLabel(label);
    }
    ++given;
  }
  ASSERT_EQ(given, 40);
  ASSERT_TRUE(culled.Index().IsFor(display));
  culled.DrawMain(&board.board, view, T);
  plain.DrawMain(&board.board, view, T);
  int differing = 0;
  for (size_t i = 0; i < plain.Frame().size(); ++i) differing += culled.Frame()[i] != plain.Frame()[i];
  EXPECT_EQ(differing, 0);
}

// A state emptied by Clear (its pools and their keys freed) files the next
// frame into new pools: the same picture, with nothing of the freed pools
// used again (which the sanitiser build would report).
TEST(BoardTiles, ClearedStatesFileTheNextFrameIntoNewPools) {
  tools::SyntheticBoard board(3000);
  tools::BoardView view(&board.board);
  const qeLibrary::qeTransform T = view.Fit(200, 120, 2.0);
  tools::TiledFrame frame(200, 120, 4, true);
  frame.DrawMain(&board.board, view, T);
  const tools::FramePixels first = frame.Frame();
  EXPECT_GT(Painted(frame), 200 * 120 / 4);
  for (int32_t i = 0; i < frame.GetTileCount(); ++i) frame.State(i).Clear();
  frame.DrawMain(&board.board, view, T);
  EXPECT_TRUE(frame.Frame() == first);
}

// A frame done drawing gives back its states, painters and index (the
// overlay's painters too) and keeps the finished picture.
TEST(BoardTiles, ReleasedDrawingKeepsTheFinishedFrame) {
  tools::SyntheticBoard board(3000);
  tools::BoardView view(&board.board);
  const qeLibrary::qeTransform T = view.Fit(200, 120, 2.0);
  tools::TiledFrame frame(200, 120, 4, true);
  frame.DrawMain(&board.board, view, T);
  board.board.GetSelectionManager().SetObjectMode(&board.bigNet, true, 1);
  frame.DrawOverlay(&board.board, view, T);
  board.board.GetSelectionManager().ClearSelection();
  const tools::FramePixels drawn = frame.Frame();
  EXPECT_GT(Painted(frame), 200 * 120 / 4);
  frame.ReleaseDrawing();
  EXPECT_EQ(frame.GetTileCount(), 0);
  EXPECT_TRUE(frame.Frame() == drawn);
}

// Random traces and stroke labels, many of them crossing the tiles' edges,
// drawn from their packed points and from themselves under random views
// (shifted, magnified from a fraction of the fit to far into the board,
// turned and mirrored), in both object styles the packed traces take and
// all three text styles: every picture the same to the pixel. The traces'
// widths run from far below a pixel to several, their segments from none
// (a point repeated) to across the board.
TEST(BoardTiles, RandomPackedTracesAndLabelsDrawWhatTheObjectsDraw) {
  using qeLibrary::qePoint;
  tools::SyntheticBoard board(2000);
  const qeLibrary::qeRect box = board.board.GetBoundBox();
  const double bw = box.GetWidth(), bh = box.GetHeight();
  uint64_t seed = 29;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(seed >> 33);
  };
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (next() % 1000001) / 1e6; };
  // A point of the board's box grown by a tenth, and the next of a chain
  // from it: a step of a few thousandths of the board, of a tenth, or across.
  auto anywhere = [&] {
    return qePoint(uniform(box.x1 - bw / 10, box.x2 + bw / 10), uniform(box.y1 - bh / 10, box.y2 + bh / 10));
  };
  auto step = [&](const qePoint& from) {
    if (next() % 10 == 0) return from;
    const double reach = next() % 8 == 0 ? bw : next() % 3 == 0 ? bw / 10 : bw / 300;
    qePoint to(from.x + uniform(-reach, reach), from.y + uniform(-reach, reach));
    if (next() % 3 == 0) to = qePoint(std::round(to.x), std::round(to.y));
    return to;
  };
  constexpr int32_t kTraces = 400, kLabels = 150;
  for (int32_t n = 0; n < kTraces; ++n) {
    auto* trace = new qeLibrary::qeNetTrace();
    trace->SetLayer(1);
    trace->SetNetName("RANDOM");
    const double widths[] = {bw * 1e-5, bw * 4e-4, bw * 2e-3, bw * 1e-2};
    trace->SetWidth(widths[next() % 4] * uniform(0.5, 1.5));
    qePoint at = anywhere();
    const int32_t points = 2 + static_cast<int32_t>(next() % 12);
    for (int32_t k = 0; k < points; ++k) {
      trace->AddPoint(at, true);
      at = step(at);
    }
    trace->UpdateBounds();
    board.board.AddChild(trace);
  }
  for (int32_t n = 0; n < kLabels; ++n) {
    auto* label = new qeLibrary::qePcbLabel();
    label->SetLayer(0x10002001);
    label->SetLabelKind(1);
    label->strokeWidth = bw * (next() % 2 == 0 ? 1e-5 : 3e-3);
    label->fontName = "std";
    qePoint at = anywhere();
    label->position = at;
    label->SetBoundBox(qeLibrary::qeRect(at.x, at.y, at.x, at.y));
    board.board.AddChild(label);
    qeLibrary::qeRect bounds = label->GetBoundBox();
    const int32_t strokes = 1 + static_cast<int32_t>(next() % 30);
    for (int32_t k = 0; k < strokes; ++k) {
      // Mostly a chain; now and then a loose stroke from elsewhere.
      const qePoint from = next() % 6 == 0 ? anywhere() : at;
      at = step(from);
      label->AppendStroke(from, at);
      bounds.Merge(qeLibrary::qeRect(from.x, from.y, at.x, at.y));
    }
    label->SetBoundBox(bounds);
  }
  tools::BoardView view(&board.board);
  qeLibrary::qeDisplayDB& display = view.display;
  constexpr int32_t kW = 240, kH = 140;
  tools::TiledFrame culled(kW, kH, 4, true), plain(kW, kH, 4, true);
  plain.SetCulling(false);
  int64_t painted = 0;
  for (int32_t view_ = 0; view_ < 24; ++view_) {
    const double magnify = view_ % 6 == 0 ? uniform(0.3, 1) : view_ % 6 == 1 ? 1.0 : uniform(1, 40);
    const double angles[] = {0, 90, 30, uniform(0, 360)};
    qeLibrary::qeTransform T = TurnedView(view, kW, kH, angles[next() % 4], next() % 3 == 0, magnify);
    T.m[2] += uniform(-kW, kW) * std::min(magnify, 4.0) / 4;
    T.m[5] += uniform(-kH, kH) * std::min(magnify, 4.0) / 4;
    view.viewRect = T.GetInverse().GetTransformedRect(qeLibrary::qeRect(0, 0, kW, kH));
    for (uint32_t style : {2u, 0u}) {
      const uint32_t textStyle = next() % 3;
      SCOPED_TRACE(testing::Message() << "view " << view_ << " style " << style << " text " << textStyle);
      display.SetOption(qeLibrary::QE_OPT_OBJECT_STYLE, style);
      display.SetOption(qeLibrary::QE_OPT_TEXT_STYLE, textStyle);
      culled.DrawMain(&board.board, view, T);
      plain.DrawMain(&board.board, view, T);
      painted += Painted(plain);
      int differing = 0;
      for (size_t i = 0; i < plain.Frame().size(); ++i) differing += culled.Frame()[i] != plain.Frame()[i];
      ASSERT_EQ(differing, 0);
    }
  }
  EXPECT_GT(painted, 48 * kW * kH / 8);
}
