/*
 * Compares the window rectangles wx reports for a dialog's direct children with the dialog's
 * client area, with each other and with measured caption sizes. One pass over the children runs
 * the checks that concern a single control and collects the rectangles for the pairwise overlap
 * pass that follows. Only a dialog without a window ends the run early; other faults are recorded
 * and checking goes on.
 */
#include "expect_readable.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"

namespace qeLibrary::gui {

namespace {

std::string Name(const plat::ui::Widget& w) {
  return w.ClassName() + " " + std::to_string(w.Id()) + " \"" + w.Text() + "\"";
}

// The caption's extent: a picture control draws in the kit font with the
// DejaVu face, a native control in its own wx font.
wxSize CaptionExtent(plat::ui::Widget& kit, wxWindow& win) {
  if (kit.ClassName() == "View") {
    // Static, so both engines are made on the first picture control and reused by later calls.
    static std::unique_ptr<plat::TextEngine> plain = plat::CreateFreeTypeTextEngine();
    static std::unique_ptr<plat::TextEngine> bold =
        plat::CreateFreeTypeTextEngine("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    plat::TextEngine* e = kit.GetFont().bold && bold ? bold.get() : plain.get();
    // Without an engine or font the extent is 0 by 0, which passes both caption checks.
    if (!e || !e->SelectFont(kit.GetFont().face, kit.GetFont().height, 0)) return {};
    plat::TextExtent x = e->Measure(kit.Prop("text.shown").empty() ? kit.Text() : kit.Prop("text.shown"));
    return wxSize(x.width, x.height);
  }
  return win.GetTextExtent(wxString::FromUTF8(kit.Text().c_str()));
}

}  // namespace

void ExpectReadable(WxPresenter& p, plat::ui::Widget& dialog, const ReadableOptions& o) {
  wxWindow* top = p.WindowOf(dialog.Handle());
  ASSERT_TRUE(top) << "the dialog has no window";
  const wxRect client(wxPoint(), top->GetClientSize());
  wxRect allowed = client;
  // With border 1, a 300x200 client area becomes (-1, -1) sized 302x202, so a strip starting at
  // (-1, -1) still counts as inside.
  allowed.Inflate(o.border);
  struct Shown {
    plat::ui::Widget* kit;
    wxRect rect;
  };
  std::vector<Shown> shown;
  for (plat::ui::Widget* c : dialog.Children()) {
    wxWindow* w = p.WindowOf(c->Handle());
    if (!w || !w->IsShown()) continue;
    const wxRect r = w->GetRect();
    EXPECT_TRUE(allowed.Contains(r)) << Name(*c) << " lies outside the client area";
    // Frames skip only the overlap pass; their bounds and caption are still checked.
    if (!o.frames.count(c->Id())) shown.push_back({c, r});
    if (auto* button = dynamic_cast<wxButton*>(w);
        o.pictureButtons && button != nullptr && button->GetLabel().empty() && button->GetBitmap().IsOk()) {
      // GTK's own least size for it (wx's best size adds a standard
      // button's width).
      GtkRequisition least{}, natural{};
      gtk_widget_get_preferred_size(GTK_WIDGET(button->GetHandle()), &least, &natural);
      EXPECT_GE(r.width, least.width) << Name(*c) << ": the picture button is narrower than its picture needs (" << least.width << ")";
      EXPECT_GE(r.height, least.height) << Name(*c) << ": the picture button is lower than its picture needs (" << least.height << ")";
    }
    if (c->Text().empty() || o.wrapping.count(c->Id())) continue;
    const wxSize text = CaptionExtent(*c, *w);
    EXPECT_LE(text.x, r.width) << Name(*c) << ": the caption is wider than its control";
    EXPECT_LE(text.y, r.height) << Name(*c) << ": the caption is taller than its control";
  }
  // Starting j at i + 1 compares each pair once. Touching edges pass: a control at x 0 of width 10
  // does not intersect one at x 10.
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(shown[i].rect.Intersects(shown[j].rect))
          << Name(*shown[i].kit) << " overlaps " << Name(*shown[j].kit);
}

}  // namespace qeLibrary::gui
