// The Cross Probe button of the Tools tab on the screen: pressed while
// cross-probing is on (every load switches it on), released after a click.
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/window.h>

#include <cstring>

#include "frame_on_screen.h"
#include "platform/ui/ribbon.h"

namespace qeLibrary::gui {
namespace {

class CrossProbeOnScreen : public FrameOnScreen {
 protected:
  CrossProbeOnScreen() : FrameOnScreen("cross_probe") {}
};

// The ribbon's band at the top of the frame's picture.
wxImage RibbonBand(const wxImage& shot) { return shot.GetSubImage(wxRect(0, 0, shot.GetWidth(), 150)); }

bool SamePixels(const wxImage& a, const wxImage& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

TEST_F(CrossProbeOnScreen, TheCrossProbeButtonShowsWhetherCrossProbingIsOn) {
  qePCBView* view = ShowBoard();
  ASSERT_NE(view, nullptr);
  plat::ui::Ribbon* ribbon = frame->GetRibbonBar();
  ASSERT_NE(ribbon, nullptr);
  ASSERT_TRUE(ribbon->SetActiveCategory("Tools"));
  app.UpdatePass();
  Settle();
  ASSERT_TRUE(frame->IsCrossProbeOn());
  EXPECT_EQ(ribbon->Element(1249)->checked, 1);
  const wxImage on = presenter->Capture(top);
  ASSERT_TRUE(on.IsOk());
  on.SaveFile((BuildFolder() / "gui_cross_probe_on.png").string(), wxBITMAP_TYPE_PNG);

  EXPECT_TRUE(ribbon->Click(1249));
  app.UpdatePass();
  Settle();
  EXPECT_FALSE(frame->IsCrossProbeOn());
  EXPECT_EQ(ribbon->Element(1249)->checked, 0);
  const wxImage off = presenter->Capture(top);
  ASSERT_TRUE(off.IsOk());
  off.SaveFile((BuildFolder() / "gui_cross_probe_off.png").string(), wxBITMAP_TYPE_PNG);
  EXPECT_FALSE(SamePixels(RibbonBand(on), RibbonBand(off)));
}

}  // namespace
}  // namespace qeLibrary::gui
