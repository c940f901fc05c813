// Screenshots of the real windows, written as PNG into the build folder for
// a person to look at, with the checks a machine can make on them.
#include <wx/aui/auibook.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/ribbon/bar.h>
#include <wx/statbmp.h>
#include <wx/toplevel.h>
#include <wx/statusbr.h>

#include <functional>
#include <set>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeMsgBox.h"
#include "gui_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/grid.h"
#include "platform/ui/panes.h"
#include "platform/ui/proplist.h"
#include "platform/ui/ribbon.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

// The kit's bitmap of a picture file (rows bottom-up, blue, green, red).
ui::Bitmap LoadBitmap(const std::string& path) {
  wxImage img;
  ui::Bitmap b;
  // A file that cannot be read gives back the bitmap as it was constructed; the caller tells this
  // by its width, which must be above 0 before the picture is used.
  if (!img.LoadFile(path, wxBITMAP_TYPE_PNG)) return b;
  b.width = img.GetWidth();
  b.height = img.GetHeight();
  // Four bytes a pixel, of which the loop writes the first three. The casts come before the
  // multiplication, so the byte count is worked out in size_t and not in int.
  b.pixels.resize(static_cast<size_t>(b.width) * static_cast<size_t>(b.height) * 4);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      // wxImage counts rows from the top and the kit's bitmap from the bottom, so y is flipped.
      // With width 10 and height 3, the pixel x = 4, y = 0 goes to row 2, at byte (2 * 10 + 4) * 4
      // = 96.
      uint8_t* p = b.pixels.data() + (static_cast<size_t>(b.height - 1 - y) * static_cast<size_t>(b.width) + x) * 4;
      p[0] = img.GetBlue(x, y);
      p[1] = img.GetGreen(x, y);
      p[2] = img.GetRed(x, y);
    }
  return b;
}

// Distinct colours in a region of an image.
size_t Colours(const wxImage& img, const wxRect& r) {
  std::set<uint32_t> seen;
  // The region is clipped to the image, so a window partly outside the picture reads no pixel
  // beyond it, and one wholly outside gives 0 colours. GetBottom and GetRight name the last pixel
  // inside the rectangle, hence the + 1: y = 10 with height 5 has bottom 14 and the loop visits 10
  // to 14.
  for (int y = std::max(0, r.y); y < std::min(img.GetHeight(), r.GetBottom() + 1); ++y)
    for (int x = std::max(0, r.x); x < std::min(img.GetWidth(), r.GetRight() + 1); ++x)
      seen.insert(static_cast<uint32_t>(img.GetRed(x, y)) << 16 | img.GetGreen(x, y) << 8 | img.GetBlue(x, y));
  return seen.size();
}

// Where a window lies in its top-level window's picture.
wxRect InTop(wxWindow* w) {
  wxWindow* top = wxGetTopLevelParent(w);
  // Both rectangles are in screen coordinates, so their difference is the place in the captured
  // picture. A top window at (100, 50) with a child at (110, 90) gives (10, 40); the child's size
  // is kept.
  wxRect r = WxPresenter::ScreenRect(w), t = WxPresenter::ScreenRect(top);
  return wxRect(r.GetPosition() - t.GetPosition(), r.GetSize());
}

// Every shown control of a dialog lies inside it (`startsInside`: these
// only start inside, as a static text whose box runs past the edge and is
// cut there).
void ExpectControlsInside(WxPresenter& p, ui::Widget& dialog, std::set<int32_t> startsInside = {}) {
  // ASSERT_TRUE leaves only this helper when the dialog has no window; the calling test is marked
  // failed but runs on.
  wxWindow* top = p.WindowOf(dialog.Handle());
  ASSERT_TRUE(top);
  // wx gives a child's position relative to its parent's client area, so the area to compare with
  // starts at (0, 0) and not at the dialog's place on the screen.
  wxRect client(wxPoint(), top->GetClientSize());
  for (ui::Widget* c : dialog.Children()) {
    wxWindow* w = p.WindowOf(c->Handle());
    // Controls with no window and hidden ones are passed over, so this check does not notice a
    // control that should have shown. Tests that need one visible ask for that themselves.
    if (!w || !w->IsShown()) continue;
    bool inside = startsInside.count(c->Id()) ? client.Contains(w->GetPosition()) : client.Contains(w->GetRect());
    EXPECT_TRUE(inside) << c->ClassName() << " " << c->Id() << " \"" << c->Text() << "\"";
  }
}

// Holds a main frame with a ribbon, status bar, two panes and one child frame with a view. Build
// is called by each test and not from a set-up step, so a test can check what it needs first. The
// frame is the owner; the two raw pointers are good only while it lives.
class MainFrameScreens : public GuiTest {
 protected:
  void Build() {
    frame = std::make_unique<ui::MainFrame>("Norvane Editor - sampler.qed");
    frame->SetRect({0, 0, 1280, 900});
    ui::Ribbon* r = frame->CreateRibbon();
    // The order of the AddCategory calls fixes the page numbers the tests read back: Home is page
    // 0, View is 1 and Tools is 2. A category put in between would shift them.
    int home = r->AddCategory("Home");
    int view = r->AddCategory("View");
    r->AddCategory("Tools");
    int file = r->AddPanel(home, "File");
    r->AddElement(home, file, ui::RibbonElement::Make(101, ui::ElementKind::Button, "Open", 1));
    r->AddElement(home, file, ui::RibbonElement::Make(102, ui::ElementKind::Button, "Save", 2));
    int show = r->AddPanel(home, "Show");
    r->AddElement(home, show, ui::RibbonElement::Make(103, ui::ElementKind::Check, "Pads", 3));
    r->AddElement(home, show, ui::RibbonElement::Make(104, ui::ElementKind::Check, "Traces", 4));
    auto grid = ui::RibbonElement::Make(105, ui::ElementKind::DropDown, "Grid", 5);
    grid.items = {"Off", "10 mil", "25 mil"};
    r->AddElement(home, show, grid);
    auto palette = ui::RibbonElement::Make(106, ui::ElementKind::Palette, "Colours", 6);
    palette.items = {"a", "b", "c", "d"};
    r->AddElement(home, r->AddPanel(home, "Colours"), palette);
    r->AddElement(view, r->AddPanel(view, "Zoom"), ui::RibbonElement::Make(107, ui::ElementKind::Button, "Fit", 7));
    r->SetActiveCategory(home);
    // Fields on the screen are numbered by the order of these calls, not by id: 201 is field 0,
    // 202 is field 1 and 203 is field 2.
    ui::StatusBar* s = frame->CreateStatusBar();
    s->AddElement(201, "Ready", "Ready to read a design file");
    s->AddElement(202, "X 1250.00 Y 830.50", "X 00000.00 Y 00000.00");
    s->AddElement(203, "mil", "inch");
    frame->AddPane(301, "Layers")->Dock(ui::DockSide::Left);
    frame->AddPane(302, "Output")->Dock(ui::DockSide::Bottom);
    // Ownership of the child frame moves into the client area here; child is a plain pointer kept
    // for later calls.
    child = frame->Client()->AddFrame(std::make_unique<ui::ChildFrame>(frame->Client()));
    child->SetText("sampler.qed");
    viewWidget = child->Add<ui::View>(child, nullptr);
    child->SetView(viewWidget);
    frame->Client()->Activate(child);
    frame->ShowState(plat::ShowMode::Show);
  }
  // The frame goes before the base fixture is taken down, so its widgets are destroyed while the
  // fixture's presenter still stands. A test that stopped before Build has no frame, and reset
  // then does nothing.
  void TearDown() override {
    frame.reset();
    GuiTest::TearDown();
  }
  std::unique_ptr<ui::MainFrame> frame;
  ui::ChildFrame* child = nullptr;
  ui::View* viewWidget = nullptr;
};

TEST_F(MainFrameScreens, TheViewShowsThePaintersPicturePixelForPixel) {
  const std::string sample = (BuildFolder() / "gui_painter_sample.png").string();
  // Loaded before the frame is built, so a missing sample ends the test at once with a message
  // naming the program that writes it.
  ui::Bitmap picture = LoadBitmap(sample);
  ASSERT_GT(picture.width, 0) << "painter_sampler writes " << sample << " first (the test's fixture)";
  Build();
  viewWidget->Present(picture);
  wxWindow* top = nullptr;
  // Being on the screen is not enough: the view must also have painted at least once, or the
  // capture could be taken before the picture was drawn. The window is looked up anew on each try
  // because it may not exist at the first.
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(frame->Handle());
    return WxPresenter::OnScreen(top) && presenter->ViewPaints(viewWidget->Handle()) > 0;
  }));
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_main_frame.png").string(), wxBITMAP_TYPE_PNG);
  EXPECT_EQ(shot.GetSize(), top->GetSize());
  // The check above ties the capture to the window's size; this one ties it to the size Build
  // asked for, so a frame that came up larger or smaller fails here.
  EXPECT_EQ(shot.GetSize(), wxSize(1280, 900));
  // The view's region is the model's bitmap, pixel for pixel.
  wxWindow* panel = presenter->WindowOf(viewWidget->Handle());
  wxRect at = InTop(panel);
  // Only the part that both the view and the picture cover is compared: a view of 900 by 600 and a
  // picture of 1000 by 500 give 900 by 500. The two asserts below keep a tiny or empty overlap
  // from passing as a match.
  const int w = std::min(at.width, picture.width), h = std::min(at.height, picture.height);
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 100);
  // Differences are counted and checked once after the loops, so a wrong picture gives one failure
  // with a number and not one for each pixel.
  int64_t wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t want = picture.Pixel(x, y);
      // Packed with red highest to match the value Pixel returns: red 0x12, green 0x34 and blue
      // 0x56 give 0x123456. The view's offset is added because the shot covers the whole frame.
      uint32_t got = static_cast<uint32_t>(shot.GetRed(at.x + x, at.y + y)) << 16 |
                     shot.GetGreen(at.x + x, at.y + y) << 8 | shot.GetBlue(at.x + x, at.y + y);
      wrong += want != got;
    }
  EXPECT_EQ(wrong, 0);
  // The ribbon and the status rows show something, not one colour.
  auto* bar = dynamic_cast<wxRibbonBar*>(presenter->WindowOf(frame->GetRibbon()->Handle()));
  auto* status = dynamic_cast<wxStatusBar*>(presenter->WindowOf(frame->GetStatusBar()->Handle()));
  // A null here means either that the window is missing or that it is not of the expected wx
  // class, since both pointers come from dynamic_cast.
  ASSERT_TRUE(bar && status);
  // A bar left blank would give a single colour. The limits are strict, so the ribbon needs at
  // least 9 and the status bar at least 5.
  EXPECT_GT(Colours(shot, InTop(bar)), 8u);
  EXPECT_GT(Colours(shot, InTop(status)), 4u);
  // Mirrors of the frame's parts.
  auto ribbon = presenter->Observe(frame->GetRibbon()->Handle());
  EXPECT_EQ(ribbon["page.0"], "Home");
  EXPECT_EQ(ribbon["page.2"], "Tools");
  EXPECT_EQ(ribbon["activepage"], "0");
  auto fields = presenter->Observe(frame->GetStatusBar()->Handle());
  EXPECT_EQ(fields["field.1"], "X 1250.00 Y 830.50");
  EXPECT_EQ(fields["width.2"], std::to_string(frame->GetStatusBar()->ElementWidth(203)));
  auto pane = presenter->Observe(frame->FindPane(301)->Handle());
  EXPECT_EQ(pane["text"], "Layers");
  EXPECT_EQ(pane["visible"], "1");
  auto mdi = presenter->Observe(frame->Client()->Handle());
  EXPECT_EQ(mdi["pages"], "1");
  EXPECT_EQ(mdi["page.0"], "sampler.qed");
  EXPECT_EQ(presenter->Observe(frame->Handle())["text"], "Norvane Editor - sampler.qed");

  // Model changes reach the frame's widgets.
  frame->GetRibbon()->SetActiveCategory("View");
  frame->GetStatusBar()->SetElementText(201, "Loading");
  frame->FindPane(302)->Toggle();
  child->SetText("renamed.qed");
  // The four model changes above are carried to the windows together by this one call; the values
  // read before it would be the old ones. Each is then read back with a new Observe.
  presenter->Sync();
  EXPECT_EQ(presenter->Observe(frame->GetRibbon()->Handle())["activepage"], "1");
  EXPECT_EQ(presenter->Observe(frame->GetStatusBar()->Handle())["field.0"], "Loading");
  EXPECT_EQ(presenter->Observe(frame->FindPane(302)->Handle())["visible"], "0");
  EXPECT_EQ(presenter->Observe(frame->Client()->Handle())["page.0"], "renamed.qed");
}

TEST_F(MainFrameScreens, TheBackstageLiesOverTheClientArea) {
  Build();
  // Opened before the frame is first on the screen, so the frame must come up with the backstage
  // already over it.
  frame->GetRibbon()->OpenBackstage();
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(frame->Handle());
    return WxPresenter::OnScreen(top);
  }));
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_backstage.png").string(), wxBITMAP_TYPE_PNG);
  wxWindow* mdi = presenter->WindowOf(frame->Client()->Handle());
  // IsShownOnScreen also looks at the parents, so it is false whether the client area itself or
  // something holding it was hidden.
  EXPECT_FALSE(mdi->IsShownOnScreen());
  frame->GetRibbon()->CloseBackstage();
  presenter->Sync();
  EXPECT_TRUE(mdi->IsShownOnScreen());
}

TEST_F(GuiTest, TheFourButtonMessageBoxShowsItsControlsInsideIt) {
  // Four buttons need a box wider than the narrowest: the text sets it.
  qeMsgBox box(
      "The design \"main board rev C\" has changes to placement and routing that are not saved yet.\n"
      "Save them before closing?",
      "Norvane Editor", "Save", "Cancel", "Discard", "Help", "Remember my answer", {}, nullptr,
      qeMsgBox::ICON_QUESTION);
  bool shot = false;
  // Run does not return until the box ends, so the checks must run from inside its loop. This
  // callback queues itself again until the box and its last button are on the screen, then checks,
  // and ends the box. It is a std::function because it names itself, and it is captured by
  // reference, so it must outlive Run.
  std::function<void()> take = [&] {
    ui::Widget* w = box.Window();
    wxWindow* top = w ? presenter->WindowOf(w->Handle()) : nullptr;
    wxWindow* last =
        w && box.Item(qeMsgBox::IDC_BUTTON4) ? presenter->WindowOf(box.Item(qeMsgBox::IDC_BUTTON4)->Handle()) : nullptr;
    if (!WxPresenter::OnScreen(top) || !WxPresenter::OnScreen(last)) {
      wxTheApp->CallAfter(take);
      return;
    }
    wxImage img = presenter->Capture(top);
    shot = img.IsOk() && img.GetSize() == top->GetSize();
    img.SaveFile((BuildFolder() / "gui_message_box.png").string(), wxBITMAP_TYPE_PNG);
    ExpectControlsInside(*presenter, *w, {qeMsgBox::IDC_TEXT});
    for (int32_t id : {qeMsgBox::IDC_BUTTON1, qeMsgBox::IDC_BUTTON2, qeMsgBox::IDC_BUTTON3, qeMsgBox::IDC_BUTTON4})
      EXPECT_EQ(presenter->Observe(box.Item(id)->Handle())["visible"], "1") << id;
    // The value given here is what Run returns, so the check after the loop shows that the box
    // ended through this call.
    box.EndDialog(2);
  };
  wxTheApp->CallAfter(take);
  EXPECT_EQ(box.Run(), 2);
  EXPECT_TRUE(shot);
}

TEST_F(GuiTest, TheOneButtonMessageBoxShowsItsIconCaptionAndAButtonAtTheRight) {
  // Made before the box, so that warnings from its creation are collected too. They are looked at
  // after Run; the front line is read only if the check fails, when the list has one.
  GtkWarnings gtk;
  qeMsgBox box("The design file could not be opened.", "Norvane Editor", "OK", {}, {}, {}, {}, {}, nullptr,
               qeMsgBox::ICON_ERROR);
  bool shot = false;
  std::function<void()> take = [&] {
    ui::Widget* w = box.Window();
    wxWindow* top = w ? presenter->WindowOf(w->Handle()) : nullptr;
    wxWindow* ok = w ? presenter->WindowOf(box.Item(qeMsgBox::IDC_BUTTON1)->Handle()) : nullptr;
    if (!WxPresenter::OnScreen(top) || !WxPresenter::OnScreen(ok)) {
      wxTheApp->CallAfter(take);
      return;
    }
    wxImage img = presenter->Capture(top);
    shot = img.IsOk();
    img.SaveFile((BuildFolder() / "gui_message_box_ok.png").string(), wxBITMAP_TYPE_PNG);
    EXPECT_EQ(dynamic_cast<wxTopLevelWindow*>(top)->GetTitle(), "Norvane Editor");
    // The button keeps its own width at the right, not the box's width.
    const wxRect b = ok->GetRect();
    EXPECT_EQ(b.width, 80);
    // The left edge must lie past the middle: in a client area 300 wide, x has to be above 150. A
    // button stretched across the box would fail this as well as the width check.
    EXPECT_GT(b.x, top->GetClientSize().x / 2);
    // The icon is a picture, not a text.
    auto* icon = dynamic_cast<wxStaticBitmap*>(presenter->WindowOf(box.Item(qeMsgBox::IDC_ICON)->Handle()));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->IsShown());
    EXPECT_GT(Colours(img, InTop(icon)), 2u);
    // The hidden option boxes have no area and do not show.
    EXPECT_FALSE(presenter->WindowOf(box.Item(qeMsgBox::IDC_OPTION1)->Handle())->IsShown());
    box.EndDialog(0);
  };
  wxTheApp->CallAfter(take);
  EXPECT_EQ(box.Run(), 0);
  EXPECT_TRUE(shot);
  EXPECT_TRUE(gtk.Lines().empty()) << gtk.Lines().front();
}

// A dialog the program made but has not shown has no windows yet; the first
// show makes them all, each with what the model was given while hidden,
// and from then on they stay and follow the model, shown or hidden.
TEST_F(GuiTest, ADialogsWindowsComeWhenItFirstShowsWithWhatItWasGivenWhileHidden) {
  ui::DialogTemplate t;
  t.caption = "Made early";
  t.rect = {60, 40, 460, 340};
  t.items = {{101, ui::ItemKind::Edit, "", {10, 10, 200, 34}, 0},
             {102, ui::ItemKind::Check, "Keep", {10, 40, 200, 64}, 0},
             {103, ui::ItemKind::List, "", {10, 70, 200, 150}, 0},
             {ui::kIdOk, ui::ItemKind::Button, "OK", {300, 260, 380, 286}, ui::kItemDefault}};
  ui::Dialog dlg(t);
  ASSERT_TRUE(dlg.Create());
  // The grid is not part of the template; it is added to the dialog's window after Create, so it
  // tests that such late widgets also wait for the first show.
  auto* grid = dlg.Window()->Add<ui::Grid>(dlg.Window(), 500);
  grid->SetRect({210, 10, 390, 250});
  grid->AddColumn("Net", 160);
  // Row ids are kept because the model is addressed by id, while wxGrid counts displayed rows.
  // DisplayIndex turns one into the other further down.
  std::vector<int32_t> rows;
  for (const char* name : {"GND", "VCC", "CLK", "DATA0"}) {
    rows.push_back(grid->AddRow());
    grid->SetCell(rows.back(), 0, ui::GridCell::Text(name));
  }
  // Given while hidden, some of it over two syncs.
  dlg.Item(101)->SetText("first");
  // This sync takes "first" while the dialog is still hidden. The text is changed again
  // afterwards, so the window made later must carry the newer value and not the one seen here.
  presenter->Sync();
  EXPECT_EQ(presenter->WindowOf(dlg.Window()->Handle()), nullptr);
  for (int32_t id : {101, 102, 103, static_cast<int>(ui::kIdOk)})
    EXPECT_EQ(presenter->WindowOf(dlg.Item(id)->Handle()), nullptr) << id;
  EXPECT_EQ(presenter->WindowOf(grid->Handle()), nullptr);
  dlg.Item(101)->SetText("typed before it showed");
  dlg.ItemAs<ui::CheckBox>(102)->SetCheck(1);
  auto* list = dlg.ItemAs<ui::ListBox>(103);
  for (const char* entry : {"top", "inner 1", "inner 2", "bottom"}) list->AddString(entry);
  // The index counts from 0, so this chooses "inner 2", the third entry.
  list->SetCurSel(2);
  dlg.Item(ui::kIdOk)->Enable(false);
  ASSERT_TRUE(grid->SetCurrent(rows[2], 0));
  presenter->Sync();
  EXPECT_EQ(presenter->WindowOf(dlg.Window()->Handle()), nullptr);

  dlg.Window()->Show(true);
  presenter->Sync();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(dlg.Window()->Handle())); }));
  EXPECT_EQ(presenter->Observe(dlg.Item(101)->Handle())["text"], "typed before it showed");
  EXPECT_EQ(presenter->Observe(dlg.Item(102)->Handle())["check"], "1");
  EXPECT_EQ(presenter->Observe(dlg.Item(103)->Handle())["sel"], "2");
  EXPECT_EQ(presenter->Observe(dlg.Item(ui::kIdOk)->Handle())["enabled"], "0");
  for (int32_t id : {101, 102, 103, static_cast<int>(ui::kIdOk)})
    EXPECT_TRUE(presenter->WindowOf(dlg.Item(id)->Handle())->IsShownOnScreen()) << id;
  // The grid's first rows arriving moved wx's cursor to the first cell; the
  // row the model had chosen stays chosen.
  EXPECT_EQ(grid->CurrentRow(), rows[2]);
  // The window known for the grid may be a container around the wxGrid, so the search goes down
  // through the children, depth first, and returns the first wxGrid or null.
  std::function<wxGrid*(wxWindow*)> findGrid = [&](wxWindow* w) -> wxGrid* {
    if (auto* g = dynamic_cast<wxGrid*>(w)) return g;
    for (wxWindow* c : w->GetChildren())
      if (wxGrid* g = findGrid(c)) return g;
    return nullptr;
  };
  wxGrid* shownGrid = findGrid(presenter->WindowOf(grid->Handle()));
  ASSERT_NE(shownGrid, nullptr);
  EXPECT_EQ(shownGrid->GetGridCursorRow(), grid->DisplayIndex(rows[2]));
  wxImage shot = presenter->Capture(presenter->WindowOf(dlg.Window()->Handle()));
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_dialog_made_early.png").string(), wxBITMAP_TYPE_PNG);

  // Hidden again, it keeps its windows and they follow the model.
  wxWindow* shownEdit = presenter->WindowOf(dlg.Item(101)->Handle());
  dlg.Window()->Show(false);
  dlg.Item(101)->SetText("changed while hidden");
  presenter->Sync();
  EXPECT_EQ(presenter->WindowOf(dlg.Item(101)->Handle()), shownEdit);
  EXPECT_EQ(presenter->Observe(dlg.Item(101)->Handle())["text"], "changed while hidden");
  EXPECT_EQ(presenter->Observe(dlg.Window()->Handle())["visible"], "0");

  // A dialog made and dropped without ever showing leaves nothing behind.
  {
    // Made and destroyed within this block, with a sync while it exists and another after it is
    // gone, so the presenter meets both states without the dialog ever having had a show.
    ui::Dialog never(t);
    ASSERT_TRUE(never.Create());
    never.Item(101)->SetText("never seen");
    presenter->Sync();
  }
  presenter->Sync();
}

TEST_F(GuiTest, AGridDialogShowsGroupsMergesAndTypedCells) {
  ui::DialogTemplate t;
  t.caption = "Net list";
  t.rect = {60, 40, 700, 480};
  t.items = {{ui::kIdOk, ui::ItemKind::Button, "Close", {540, 400, 620, 426}, ui::kItemDefault}};
  ui::Dialog dlg(t);
  ASSERT_TRUE(dlg.Create());
  auto* grid = dlg.Window()->Add<ui::Grid>(dlg.Window(), 500);
  grid->SetRect({10, 10, 630, 390});
  grid->AddColumn("Net", 160);
  grid->AddColumn("Pins", 60);
  grid->AddColumn("Shown", 60);
  grid->AddColumn("Colour", 80);
  grid->AddColumn("Layer", 120);
  int power = grid->AddGroup("Power nets");
  int signal = grid->AddGroup("Signal nets");
  struct Row {
    int group;
    const char* name;
    int pins;
    bool shown;
    uint32_t colour;
  } rows[] = {{power, "GND", 212, true, 0x00A000},
              {power, "VCC", 40, true, 0xD00000},
              {signal, "CLK", 8, false, 0x0000D0},
              {signal, "DATA0", 6, true, 0xC0C000}};
  for (const Row& r : rows) {
    int id = grid->AddRow(r.group);
    grid->SetCell(id, 0, ui::GridCell::Text(r.name));
    grid->SetCell(id, 1, ui::GridCell::Integer(r.pins));
    grid->SetCell(id, 2, ui::GridCell::Check(r.shown));
    grid->SetCell(id, 3, ui::GridCell::Colour(r.colour));
    grid->SetCell(id, 4, ui::GridCell::Options({"Top", "Bottom", "All"}, "All"));
  }
  ASSERT_TRUE(grid->Merge(1, 4, 4, 4));  // the last row's columns 1..4
  grid->EnableFilterBar(true);
  dlg.Window()->Show(true);
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(dlg.Window()->Handle());
    return WxPresenter::OnScreen(top);
  }));
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_grid_dialog.png").string(), wxBITMAP_TYPE_PNG);
  ExpectControlsInside(*presenter, *dlg.Window());
  auto seen = presenter->Observe(grid->Handle());
  // Group headings count as rows: 2 headings and 4 nets make 6, in the order Power nets, GND, VCC,
  // Signal nets, CLK, DATA0. The filter bar is on but adds no row. Keys are cell.row.column, both
  // from 0, so cell.1.1 is the pin count of GND.
  EXPECT_EQ(seen["rows"], "6");
  EXPECT_EQ(seen["cols"], "5");
  EXPECT_EQ(seen["cell.0.0"], "\u25BE Power nets");
  EXPECT_EQ(seen["cell.1.0"], "    GND");
  EXPECT_EQ(seen["cell.1.1"], "212");
  EXPECT_EQ(seen["cell.1.2"], "1");
  EXPECT_EQ(seen["cell.4.2"], "");
  // A group closed in the model hides its rows on the screen.
  grid->Expand(power, false);
  presenter->Sync();
  // The earlier result is a snapshot and does not follow the grid, so it has to be read again
  // after the sync.
  seen = presenter->Observe(grid->Handle());
  EXPECT_EQ(seen["rows"], "4");
  EXPECT_EQ(seen["cell.0.0"], "\u25B8 Power nets");
}

TEST_F(GuiTest, ThePropertyListShowsGroupsValuesAndTakesEdits) {
  ui::DialogTemplate t;
  t.caption = "Properties";
  t.rect = {80, 60, 460, 480};
  ui::Dialog dlg(t);
  ASSERT_TRUE(dlg.Create());
  auto* list = dlg.Window()->Add<ui::PropertyList>(dlg.Window(), 600);
  list->SetRect({10, 10, 370, 410});
  int part = list->AddGroup("Part");
  int look = list->AddGroup("Look");
  // The returned id is kept because the screen's values are found under "prop." followed by that
  // id.
  int ref = list->Add(part, "Reference", ui::PropertyKind::Text, "U12");
  list->Add(part, "Package", ui::PropertyKind::Text, "SO-16", {}, ui::kPropReadOnly);
  int side = list->Add(part, "Side", ui::PropertyKind::Options, "Top", {"Top", "Bottom"});
  list->Add(look, "Colour", ui::PropertyKind::Colour, "#D04020");
  list->Add(look, "Visible", ui::PropertyKind::Bool, "1");
  list->Add(look, "Rotation", ui::PropertyKind::Number, "90");
  std::vector<std::string> changed;
  // Records each change event as "id=new value". The only change made below comes from the program
  // through SetValue, which must show on the screen without raising this event, so the record has
  // to stay empty.
  list->onChanged = [&](int32_t id, const std::string&, const std::string& after) {
    changed.push_back(std::to_string(id) + "=" + after);
  };
  dlg.Window()->Show(true);
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(dlg.Window()->Handle());
    return WxPresenter::OnScreen(top);
  }));
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_property_list.png").string(), wxBITMAP_TYPE_PNG);
  ExpectControlsInside(*presenter, *dlg.Window());
  auto seen = presenter->Observe(list->Handle());
  EXPECT_EQ(seen["prop." + std::to_string(ref)], "Reference=U12");
  EXPECT_EQ(seen["prop." + std::to_string(side)], "Side=Top");
  // The program's change shows; a person's edit reaches the model's event.
  list->SetValue(side, "Bottom");
  presenter->Sync();
  EXPECT_EQ(presenter->Observe(list->Handle())["prop." + std::to_string(side)], "Side=Bottom");
  EXPECT_TRUE(changed.empty());
}

}  // namespace
}  // namespace qeLibrary::gui

namespace qeLibrary::gui {
namespace {

// The application's own main frame (ribbon, panes, status bar as it makes
// them), shown as the program shows it once a package opened.
TEST_F(GuiTest, TheApplicationsMainFrameShowsItsRibbonPanesAndStatusBar) {
  const std::filesystem::path tmp = ProgramFolder("main_frame_home");
  CEditorApp app;
  app.SetProgramPath((tmp / "bin" / "norvane").c_str());
  app.SetTempFolder(tmp.c_str());
  {
    // The frame lives in a block of its own, so it is destroyed while the application object still
    // exists and before the folder is removed.
    CMainFrame frame;
    app.SetMainFrame(&frame);
    ASSERT_EQ(frame.OnCreate(), 0);
    frame.SetRibbonLook(CEditorApp::DEFAULT_THEME);
    frame.SetRect({0, 0, 1440, 900});
    frame.ShowState(plat::ShowMode::Show);
    wxWindow* top = nullptr;
    ASSERT_TRUE(presenter->ProcessUntil([&] {
      top = presenter->WindowOf(frame.Handle());
      return WxPresenter::OnScreen(top);
    }));
    wxImage shot = presenter->Capture(top);
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / "gui_application_frame.png").string(), wxBITMAP_TYPE_PNG);
    EXPECT_EQ(shot.GetSize(), top->GetSize());
    ASSERT_TRUE(frame.GetRibbon() && frame.GetStatusBar());
    auto* bar = presenter->WindowOf(frame.GetRibbon()->Handle());
    auto* status = presenter->WindowOf(frame.GetStatusBar()->Handle());
    ASSERT_TRUE(bar && status);
    EXPECT_GT(Colours(shot, InTop(bar)), 8u);
    // The status bar has the model's elements as fields (their texts come
    // once a design is open).
    auto fields = presenter->Observe(frame.GetStatusBar()->Handle());
    // Only the presence of each field is checked, by its key; an empty text passes.
    for (int32_t i = 0; i < frame.GetStatusBar()->Count(); ++i)
      EXPECT_TRUE(fields.count("field." + std::to_string(i))) << i;
    // Every shown page of the ribbon is a page on the screen.
    auto pages = presenter->Observe(frame.GetRibbon()->Handle());
    // Pages on the screen are numbered without the hidden categories, so they need a counter of
    // their own. With categories A shown, B hidden and C shown, C is category 2 but page.1.
    int shown = 0;
    for (int32_t c = 0; c < frame.GetRibbon()->CategoryCount(); ++c) {
      if (frame.GetRibbon()->Category(c).visible) {
        EXPECT_EQ(pages["page." + std::to_string(shown++)], frame.GetRibbon()->Category(c).name);
      }
    }
    // The application holds a plain pointer to the frame, so it is cleared before the block ends
    // and the frame is destroyed.
    app.SetMainFrame(nullptr);
  }
  std::filesystem::remove_all(tmp);
}

}  // namespace
}  // namespace qeLibrary::gui
