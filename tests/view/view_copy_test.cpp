// Copy of a schematic selection to the clipboard: picture size, the cap of
// both sides, what a board or an empty copy leaves, and the SVG document as
// an outside XML reader sees it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/qeMgrObjCad.h"
#include "platform/clipboard.h"
#include "render/sheet_fixture.h"
#include "render/svg_readers.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

// A schematic view at 10 pixels per unit showing the sheet fixture; the
// view owns the design, the fixture keeps the symbol alive beyond it.
struct CopyScene {
  SheetFixture fixture;
  qeSchematic* design = nullptr;
  std::unique_ptr<qePCBView> view = std::make_unique<qePCBView>();
  CopyScene() {
    // Ownership passes here: the fixture lets go of the schematic and the view deletes it. The raw
    // pointer in design is usable only while the view lives.
    design = fixture.design.release();
    view->m_schematic = design;
    view->GetDisplay().ResetGeneralColors(0);
    for (uint32_t key = 0; key <= 12; ++key) view->GetDisplay().SetLayerVisible(key, true);
    view->GetDisplay().SetSheetCount(1);
    view->GetDisplay().SetActiveSheet(fixture.sheet->GetNumber());
    view->m_toScreen = qeTransform();
    // The negative y factor turns world y, which grows upwards, into window y, which grows
    // downwards.
    view->m_toScreen.Scale(10, -10);
    // The clipboard is shared by the whole process, so old content could pass for this scene's
    // copy. A test that needs earlier content must put it there after building the scene.
    plat::Clipboard::Instance().Reset();
  }
  // The body runs before the members are destroyed, so the view and its schematic go while the
  // fixture's objects still exist.
  ~CopyScene() { view.reset(); }
  void Select(qeObjCad* object) { design->GetSelectionManager().SetObjectMode(object, true, 1); }
  // Gives a default-constructed bitmap when the clipboard holds none, so callers check the size or
  // the pixels.
  static plat::ClipBitmap Bitmap() {
    std::string bytes;
    plat::ClipBitmap bitmap;
    if (plat::Clipboard::Instance().GetData(plat::kClipBitmap, bytes)) plat::DecodeBitmap(bytes, bitmap);
    return bitmap;
  }
  static std::string Svg() {
    std::string bytes;
    plat::Clipboard& clipboard = plat::Clipboard::Instance();
    clipboard.GetData(clipboard.RegisterFormat("image/svg+xml"), bytes);
    return bytes;
  }
};

// The shorter side is brought down to 2000 first, then the longer to 8000, in proportion. So 40000
// x 4000 becomes 20000 x 2000 and then 8000 x 800; for 100000 x 5 the height would be 0.4 and is
// raised to 1. A side of zero length gets 0.3 of the other, 300 beside 1000. The copy is refused
// when both sides come out below a pixel.
TEST(ViewCopyTest, PictureSizeFollowsZoomWithBothSidesCapped) {
  struct Case {
    const char* name;
    double width, height, scale;
    int32_t cx, cy;
    bool copies;
  } const cases[] = {
      {"30 x 20 grown by 3 % at 10 per unit", 31.2, 21.2, 10, 312, 212, true},
      {"5000 x 3000: shorter side 2000", 500, 300, 10, 3333, 2000, true},
      {"shorter side at the cap stays", 400, 200, 10, 4000, 2000, true},
      {"long and thin: longer side capped", 100000, 5, 1, 8000, 1, true},
      {"shorter over 2000, then longer over 8000", 40000, 4000, 1, 8000, 800, true},
      {"beyond the int range", 1e12, 100, 1, 8000, 1, true},
      {"no height: a third of the width", 100, 0, 10, 1000, 300, true},
      {"no width: a third of the height", 0, 100, 10, 300, 1000, true},
      {"a point", 0, 0, 10, 0, 0, false},
      {"under a pixel both ways", 0.05, 0.05, 10, 0, 0, false},
      {"zero scale", 10, 10, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double f = -1;
    int32_t cx = 0, cy = 0;
    const bool copies = qePCBView::ComputeCopySize(qeRect(0, 0, c.width, c.height), c.scale, f, cx, cy);
    EXPECT_EQ(copies, c.copies);
    // The zeros in the refused rows are not compared; there only the return value counts.
    if (!c.copies) continue;
    EXPECT_EQ(cx, c.cx);
    EXPECT_EQ(cy, c.cy);
    EXPECT_LE(std::max(cx, cy), qePCBView::kCopyLongSide);
  }
}

TEST(ViewCopyTest, SymbolCopiesAsBitmapAndSvgAtTheViewsZoom) {
  CopyScene scene;
  // A 30 x 20 symbol without dots: 0.6 units of margin on each side.
  scene.fixture.instance->SetBoundBox(qeRect(100, 100, 130, 120));
  scene.Select(scene.fixture.instance);
  scene.view->CopySelectionToClipboard();
  const plat::ClipBitmap bitmap = CopyScene::Bitmap();
  // 30 + 2 x 0.6 = 31.2 units at 10 pixels each make 312, and 20 + 1.2 = 21.2 make 212.
  EXPECT_EQ(bitmap.width, 312);
  EXPECT_EQ(bitmap.height, 212);
  const std::string svg = CopyScene::Svg();
  ASSERT_FALSE(svg.empty());
  EXPECT_EQ(svg.back(), '\0');  // a text block, terminated
  EXPECT_NE(svg.find("<svg"), std::string::npos);
}

TEST(ViewCopyTest, NothingToCopyEmptiesAndABoardLeavesTheClipboardAlone) {
  plat::Clipboard& clipboard = plat::Clipboard::Instance();
  // An ASSERT inside a lambda returns from the lambda only, so after a failed Open the calling
  // block still goes on.
  auto PutText = [&] {
    ASSERT_TRUE(clipboard.Open());
    clipboard.Empty();
    clipboard.SetData(plat::kClipText, std::string("before", 7));
    clipboard.Close();
  };
  {
    SCOPED_TRACE("a one-point selection");
    CopyScene scene;
    scene.fixture.instance->SetBoundBox(qeRect(5, 5, 5, 5));
    scene.Select(scene.fixture.instance);
    PutText();
    scene.view->CopySelectionToClipboard();
    EXPECT_TRUE(clipboard.Formats().empty());
    // A refused copy must still close the clipboard, or the next opener would be turned away.
    EXPECT_FALSE(clipboard.IsOpen());
  }
  {
    SCOPED_TRACE("no selection");
    CopyScene scene;
    PutText();
    scene.view->CopySelectionToClipboard();
    EXPECT_TRUE(clipboard.Formats().empty());
  }
  {
    SCOPED_TRACE("a clipboard held by another opener");
    CopyScene scene;
    scene.Select(scene.fixture.instance);
    PutText();
    ASSERT_TRUE(clipboard.Open());
    // Read after the text was written, so an equal number later means the view, unable to open the
    // clipboard, wrote nothing.
    const uint64_t before = clipboard.Sequence();
    scene.view->CopySelectionToClipboard();
    EXPECT_EQ(clipboard.Sequence(), before);
    clipboard.Close();
    EXPECT_TRUE(clipboard.HasFormat(plat::kClipText));
  }
  {
    SCOPED_TRACE("a board");
    RecordingFrame frame;
    std::unique_ptr<qePCBView> board = LoadedView(frame, 50);
    // With objects selected, an untouched clipboard cannot be put down to an empty selection.
    board->SelectAll();
    PutText();
    const uint64_t before = clipboard.Sequence();
    board->CopySelectionToClipboard();
    EXPECT_EQ(clipboard.Sequence(), before);
    EXPECT_TRUE(clipboard.HasFormat(plat::kClipText));
  }
}

TEST(ViewCopyTest, SvgOfWiresSymbolAndShapeIsWellFormedXml) {
  CopyScene scene;
  scene.Select(scene.fixture.instance);
  scene.Select(scene.fixture.shape);
  scene.Select(scene.fixture.text);
  const auto& segments = scene.fixture.net->GetSegments();
  for (int32_t i = 0; i < segments.GetCount(); ++i) scene.Select(segments.GetAt(i));
  scene.view->CopySelectionToClipboard();
  std::string svg = CopyScene::Svg();
  ASSERT_FALSE(svg.empty());
  svg.pop_back();  // the terminating NUL is the clipboard's, not the document's
  EXPECT_NE(svg.find("<path"), std::string::npos) << svg.substr(0, 400);
  EXPECT_NE(svg.find("Hello"), std::string::npos);
  qeLibrary::test::ExpectSvgReadable(svg, "view_copy");
  // The bitmap shows something besides the background.
  const plat::ClipBitmap bitmap = CopyScene::Bitmap();
  ASSERT_GT(bitmap.pixels.size(), 0u);
  bool drawn = false;
  // The first pixel serves as the background colour: it is a corner, which the margin around the
  // selection keeps free of drawing.
  for (uint32_t p : bitmap.pixels) drawn = drawn || p != bitmap.pixels[0];
  EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace qeTest
