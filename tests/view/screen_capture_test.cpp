// The screen capture: boxes dragged either way, clamped to the window, the
// least box, the picture without overlays, the clipboard held elsewhere, the
// reports (message level, never a box) and the completion notice with its
// "do not show again" choice kept in the settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "platform/clipboard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/driver.h"
#include "platform/ui/widget.h"
#include "render/qePainterDC.h"
#include "support/msg_capture.h"
#include "../foundation/file_temp_dir.h"
#include "view/qeScreenCapture.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

using plat::ui::ModalKind;

// When the clipboard holds no bitmap the result stays as constructed, and a failed decode is not
// reported either. The callers notice both only through the size and pixel checks they make next.
plat::ClipBitmap ClipboardBitmap() {
  plat::ClipBitmap bitmap;
  std::string bytes;
  if (plat::Clipboard::Instance().GetData(plat::kClipBitmap, bytes)) plat::DecodeBitmap(bytes, bitmap);
  return bitmap;
}

// The crop of a painter, rows top first, as the clipboard holds it.
std::vector<uint32_t> Crop(const qePainterDC& from, int32_t left, int32_t top, int32_t width, int32_t height) {
  // Rows are the outer loop, so pixel (x, y) of the painter lands at index (y - top) * width + (x
  // - left). The comparisons with the clipboard's pixels depend on this order.
  std::vector<uint32_t> out;
  for (int32_t y = top; y < top + height; ++y)
    for (int32_t x = left; x < left + width; ++x) out.push_back(from.GetPixel(x, y));
  return out;
}

// Counts over the whole modal history, so the number is a running total for the test, not the
// boxes since the last call.
int32_t BoxesShown() {
  int32_t n = 0;
  for (const auto& shown : plat::ui::ModalHistory()) n += shown.kind == ModalKind::MessageBox;
  return n;
}

// The kind alone is not enough, since other dialogs would count too; the template id picks out the
// notice. This is a running total as well: the restart test sees 1, then 2, and then wants it to
// stay at 2.
int32_t NoticesShown() {
  int32_t n = 0;
  for (const auto& shown : plat::ui::ModalHistory())
    n += shown.kind == ModalKind::Dialog && shown.id == qeSnapshotCompleteDlg::kTemplateId;
  return n;
}

class ScreenCaptureTest : public ::testing::Test {
 protected:
  // Modal history and clipboard are shared by the whole process, so both are reset before and
  // after each test; otherwise one test's counts or bitmap would show up in the next.
  void SetUp() override {
    plat::ui::ResetModalState();
    plat::Clipboard::Instance().Reset();
    view = LoadedView(frame, 400, 320, 240);
    // A rubber band on the window only: the view draws it while focused.
    view->SetFocus();
    // The band must be set before the paint, or the presented picture would not show it. The same
    // paint has to leave a back buffer in m_baseCopy, which the tests pass on as the source.
    view->m_rubberBand = qeRect(40, 30, 200, 150);
    PaintNow(*view);
    ASSERT_NE(view->m_baseCopy, nullptr);
  }
  void TearDown() override {
    // The view goes first, while the frame it was loaded with is still alive.
    view.reset();
    plat::ui::ResetModalState();
    plat::Clipboard::Instance().Reset();
  }

  // Declared before the view, so member destruction also takes the view first if TearDown has not
  // released it.
  RecordingFrame frame;
  std::unique_ptr<qePCBView> view;
  // Used by the tests that call Capture directly. A drag through the window goes to the frame's
  // own capture instead, so its last size has to be read there.
  qeCapture capture;
};

TEST_F(ScreenCaptureTest, BoxesAreNormalisedClampedToTheWindowAndRefusedUnderOnePixel) {
  // For a refused box the four numbers are not read, because the loop moves on before it reaches
  // them; they stand as zeros.
  struct Case {
    const char* what;
    qeRect box;
    bool captured;
    int32_t left, top, width, height;
  };
  // The window is 320 x 240. A box from (300, 200) to (400, 300) is cut to 20 x 40, and one from
  // (-50, -20) to (30, 25) starts at (0, 0) with 30 x 25. Corners round down, not to the nearest
  // pixel: 20.7 and 50.9 give top 20 and height 30. From 5 to 5.9 both ends fall on pixel 5, which
  // leaves no width.
  const Case cases[] = {
      {"dragged down-right", {10, 20, 60, 50}, true, 10, 20, 50, 30},
      {"dragged up-left", {60, 50, 10, 20}, true, 10, 20, 50, 30},
      {"dragged up-right", {10, 50, 60, 20}, true, 10, 20, 50, 30},
      {"corners between pixels", {10.4, 20.7, 60.2, 50.9}, true, 10, 20, 50, 30},
      {"one pixel", {5, 6, 6, 7}, true, 5, 6, 1, 1},
      {"0.9 wide", {5, 6, 5.9, 40}, false, 0, 0, 0, 0},
      {"0.9 high", {5, 6, 40, 6.9}, false, 0, 0, 0, 0},
      {"over the right and bottom edges", {300, 200, 400, 300}, true, 300, 200, 20, 40},
      {"over the left and top edges", {-50, -20, 30, 25}, true, 0, 0, 30, 25},
      {"wholly outside", {330, 10, 400, 60}, false, 0, 0, 0, 0},
      {"wholly above", {10, -80, 60, -10}, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this a bitmap from the previous case could pass for the result of this one.
    plat::Clipboard::Instance().Reset();
    // The length 7 takes in the closing zero byte of the six letters. The text gives a refused
    // capture something to leave alone.
    ASSERT_TRUE(plat::Clipboard::Instance().ReplaceContents({{plat::kClipText, std::string("before", 7)}}));
    // A new recorder for each case, so a message from an earlier one cannot satisfy Contains.
    MsgCapture reports;
    EXPECT_EQ(capture.Capture(view.get(), view->m_baseCopy.get(), c.box), c.captured);
    if (!c.captured) {
      EXPECT_TRUE(reports.Contains("Do not Capture, box is too small."));
      EXPECT_FALSE(plat::Clipboard::Instance().HasFormat(plat::kClipBitmap));
      EXPECT_TRUE(plat::Clipboard::Instance().HasFormat(plat::kClipText)) << "the old content stays";
      continue;
    }
    const plat::ClipBitmap bitmap = ClipboardBitmap();
    // Fatal, so the pixels are compared only once the sizes agree.
    ASSERT_EQ(bitmap.width, c.width);
    ASSERT_EQ(bitmap.height, c.height);
    EXPECT_EQ(bitmap.pixels, Crop(*view->m_baseCopy, c.left, c.top, c.width, c.height));
    EXPECT_EQ(capture.GetLastLeft(), c.left);
    EXPECT_EQ(capture.GetLastTop(), c.top);
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    // Capture fills the notice's text itself, even though no notice runs here. The two texts write
    // the size differently: 50x30 in the notice, 50 X 30 in the report.
    EXPECT_NE(capture.GetCompleteDlg().m_strMessage.find("The selected area has been copied. " + size + "\n"),
              std::string::npos);
    EXPECT_TRUE(reports.Contains("Complete Capture to clipboard (" + std::to_string(c.width) + " X " +
                                 std::to_string(c.height) + ")."));
  }
  // Checked once after the loop, as the history is not cleared between cases and covers them all.
  EXPECT_EQ(BoxesShown(), 0);
}

TEST_F(ScreenCaptureTest, TheBackBufferCarriesNoRubberBandAndTheWindowPictureDoes) {
  const plat::ui::Bitmap& shown = view->Presented();
  // The band's top edge runs along y 30 from x 40 to 200 on the window.
  int32_t banded = 0;
  // Samples 120 pixels well inside the band's top edge, away from its corners. More than 100 must
  // differ, which leaves room for a few where band and picture have the same colour.
  for (int32_t x = 60; x < 180; ++x) banded += shown.Pixel(x, 30) != view->m_baseCopy->GetPixel(x, 30);
  // If the window showed no band, finding none in the copied bitmap below would prove nothing.
  ASSERT_GT(banded, 100) << "the window shows the band";

  // The box spans y 20 to 60 and so crosses the band's edge at y 30. A copy taken from the window
  // would contain it.
  ASSERT_TRUE(capture.Capture(view.get(), view->m_baseCopy.get(), qeRect(20, 20, 220, 60)));
  EXPECT_EQ(ClipboardBitmap().pixels, Crop(*view->m_baseCopy, 20, 20, 200, 40)) << "no band in the bitmap";

  // Without a back buffer the window's own picture is copied, band and all.
  ASSERT_TRUE(capture.Capture(view.get(), nullptr, qeRect(20, 20, 220, 60)));
  const plat::ClipBitmap window = ClipboardBitmap();
  // The index below uses 200 as the row length, so the width has to be settled first.
  ASSERT_EQ(window.width, 200);
  int32_t differing = 0;
  // Clipboard pixel (x, y) is window pixel (20 + x, 20 + y). Index 2030 is x 30, y 10, which is
  // (50, 30) on the window and lies on the band.
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 200; ++x)
      differing += window.pixels[static_cast<size_t>(y * 200 + x)] != shown.Pixel(20 + x, 20 + y);
  EXPECT_EQ(differing, 0);
}

TEST_F(ScreenCaptureTest, NoWindowAndAHeldClipboardAreReportedAndLeaveTheClipboard) {
  plat::Clipboard& clipboard = plat::Clipboard::Instance();
  ASSERT_TRUE(clipboard.ReplaceContents({{plat::kClipText, std::string("kept", 5)}}));
  MsgCapture reports;
  // A back buffer alone is not enough: without a view the capture is refused.
  EXPECT_FALSE(capture.Capture(nullptr, view->m_baseCopy.get(), qeRect(10, 10, 50, 50)));
  EXPECT_TRUE(reports.Contains("Do not Capture, invalid DC."));

  // Another opener holds the clipboard: a failure, not "Complete".
  ASSERT_TRUE(clipboard.Open());
  // Read while the clipboard is held and before the attempt, so an equal number afterwards shows
  // that nothing was written.
  const uint64_t sequence = clipboard.Sequence();
  EXPECT_FALSE(capture.Capture(view.get(), view->m_baseCopy.get(), qeRect(10, 10, 50, 50)));
  // The test gives up its own hold before it reads the text back.
  clipboard.Close();
  EXPECT_TRUE(reports.Contains("Do not Capture, the clipboard did not take the picture."));
  EXPECT_FALSE(reports.Contains("Complete Capture"));
  EXPECT_EQ(clipboard.Sequence(), sequence);
  std::string text;
  EXPECT_TRUE(clipboard.GetData(plat::kClipText, text));
  EXPECT_EQ(capture.GetLastWidth(), 0) << "nothing counts as captured";
  // The mask keeps only bits 16 to 23 of the level, and the loop covers the reports of both
  // refusals.
  for (const Report& r : reports.reports()) EXPECT_EQ(r.level & 0xFF0000u, QE_LEVEL_MESSAGE) << r.message;
  EXPECT_EQ(BoxesShown(), 0);
}

// The snapshot tool end to end: a band released in tool mode 4 copies, then
// the notice runs; ticked and confirmed, it never comes again, not even after
// the settings are read back from the file.
TEST_F(ScreenCaptureTest, TheNoticeTickedAndConfirmedStaysAwayAcrossARestart) {
  TempDir dir;
  const std::string path = dir.path() + "/settings.ini";
  { std::ofstream(path) << "[GENERAL]\nAUTOSELECT=1\n"; }
  frame.Settings().SetPath(path.c_str());
  // With the flag already on, the first notice would never come and the test would show nothing.
  ASSERT_FALSE(frame.Settings().m_doNotAgainSnapshot);

  // Sends a whole press, move and release through the window's input. The tool mode is set again
  // for each drag, so no drag depends on the mode the last one left. The release reuses the end
  // point of the move.
  const auto drag = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    frame.SetToolMode(4);
    plat::ui::InputEvent e;
    e.button = plat::ui::InputEvent::Button::Left;
    e.kind = plat::ui::InputEvent::Kind::ButtonDown;
    e.x = x1, e.y = y1;
    plat::ui::DeliverInput(view->Handle(), e);
    e.kind = plat::ui::InputEvent::Kind::MouseMove;
    e.x = x2, e.y = y2;
    plat::ui::DeliverInput(view->Handle(), e);
    e.kind = plat::ui::InputEvent::Kind::ButtonUp;
    plat::ui::DeliverInput(view->Handle(), e);
  };

  // First a notice closed without the box: it comes again next time.
  std::string shownText;
  // The script has to be in place before the drag, because the notice runs inside the delivery of
  // the release. It keeps the text for checking after the dialog has gone.
  plat::ui::ScriptModal(ModalKind::Dialog, qeSnapshotCompleteDlg::kTemplateId,
                        [&](plat::ui::ModalSession& s) {
                          plat::ui::TestDriver driver(s);
                          shownText = driver.Text(qeSnapshotCompleteDlg::kMessageId);
                          EXPECT_EQ(s.dialog->ItemAs<plat::ui::CheckBox>(qeSnapshotCompleteDlg::kCheckId)->Check(), 0)
                              << "the box starts cleared";
                          driver.Press(plat::ui::kIdOk);
                          return true;
                        });
  drag(10, 20, 60, 50);
  EXPECT_EQ(NoticesShown(), 1);
  // The band snaps to the grid, so its size is the capture's to tell.
  const qeCapture& used = *frame.GetCapture();
  // The drag asks for 50 pixels, from 10 to 60. Only a lower limit is checked, as snapping may
  // shift the edges.
  ASSERT_GT(used.GetLastWidth(), 40);
  EXPECT_NE(shownText.find("has been copied. " + std::to_string(used.GetLastWidth()) + "x" +
                           std::to_string(used.GetLastHeight()) + "\n"),
            std::string::npos)
      << shownText;
  EXPECT_FALSE(frame.Settings().m_doNotAgainSnapshot);

  // Ticked and confirmed: the setting is on and in the file.
  plat::ui::ScriptModal(ModalKind::Dialog, qeSnapshotCompleteDlg::kTemplateId, [](plat::ui::ModalSession& s) {
    plat::ui::TestDriver driver(s);
    driver.SetCheck(qeSnapshotCompleteDlg::kCheckId, 1);
    driver.Press(plat::ui::kIdOk);
    return true;
  });
  drag(10, 20, 60, 50);
  EXPECT_EQ(NoticesShown(), 2);
  EXPECT_TRUE(frame.Settings().m_doNotAgainSnapshot);
  // No script is set for this drag, since no dialog may open to need one.
  drag(30, 30, 90, 90);
  EXPECT_EQ(NoticesShown(), 2) << "no notice once it was declined";
  // An unchanged notice count would also fit a drag that did nothing; the rising sequence shows
  // that the copy still took place.
  const uint64_t sequence = plat::Clipboard::Instance().Sequence();
  drag(40, 40, 100, 100);
  EXPECT_GT(plat::Clipboard::Instance().Sequence(), sequence) << "the capture itself goes on";
  EXPECT_EQ(NoticesShown(), 2);

  // A fresh settings object knows only what Load reads from the file, so it stands in for a new
  // start of the program.
  qeEnvironmentINI restarted;
  restarted.SetPath(path.c_str());
  restarted.Load();
  EXPECT_TRUE(restarted.m_doNotAgainSnapshot);
  EXPECT_TRUE(restarted.m_autoSelect) << "the rest of the file is kept";
}

TEST_F(ScreenCaptureTest, ANoticeCancelledWithTheBoxTickedChangesNothing) {
  plat::ui::ScriptModal(ModalKind::Dialog, qeSnapshotCompleteDlg::kTemplateId, [](plat::ui::ModalSession& s) {
    plat::ui::TestDriver driver(s);
    driver.SetCheck(qeSnapshotCompleteDlg::kCheckId, 1);
    // Esc comes after the tick, so the dialog closes with the box set but not confirmed.
    driver.Key(plat::ui::kKeyEscape);
    return true;
  });
  ASSERT_TRUE(capture.Capture(view.get(), view->m_baseCopy.get(), qeRect(0, 0, 10, 10)));
  // Capture only prepares the notice's text; this call runs the dialog. The count of 1 below
  // covers both calls.
  capture.ShowCompleteNotice(frame.Settings());
  EXPECT_EQ(NoticesShown(), 1);
  EXPECT_FALSE(frame.Settings().m_doNotAgainSnapshot);
}

}  // namespace
}  // namespace qeTest
