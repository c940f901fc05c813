// A board whose names carry underscores ("subc_23", "BL_ANALOG", the file
// "underscored_names") shows them whole on the screen: the underscore's ink
// is found where the list, the tree and the properties pane draw it. The
// status bar names the layers of a bottom pin, a through pin and a bottom
// trace as the properties pane does.
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/propgrid/propgrid.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

#include "app/qeProgramFrameParts.h"
#include "frame_on_screen.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "ui/qeBrowserRightTabDlg.h"
#include "ui/qeBrowserTreeDlg.h"
#include "ui/qePropertiesBar.h"
#include "ui/qeQBrowserDlg.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

constexpr const char* kBoard = "/tests/gui/data/underscored_names.asc";

// Whether the picture of a line of text shows ink under the character at
// `index` of `text`: the text starts at the first dark column of the row's
// band; the columns of that character (less a pixel at either side, where
// its neighbours may reach) must hold a dark pixel somewhere in the band.
// Only an underscore puts ink there for "_".
bool InkUnder(const wxImage& shot, const wxRect& band, const wxFont& font, const wxString& text, size_t index,
              std::string& why) {
  auto dark = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < shot.GetWidth() && y < shot.GetHeight() &&
           shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y) < 3 * 110;
  };
  int start = -1;
  for (int x = band.x; x < band.GetRight() && start < 0; ++x)
    for (int y = band.y; y <= band.GetBottom(); ++y)
      if (dark(x, y)) {
        start = x;
        break;
      }
  if (start < 0) {
    why = "no text in the band";
    return false;
  }
  wxBitmap scratch(8, 8);
  wxMemoryDC dc(scratch);
  dc.SetFont(font);
  const int from = start + dc.GetTextExtent(text.Left(index)).x + 1;
  const int to = start + dc.GetTextExtent(text.Left(index + 1)).x - 2;
  for (int x = from; x <= to; ++x)
    for (int y = band.y; y <= band.GetBottom(); ++y)
      if (dark(x, y)) return true;
  why = "no ink in columns " + std::to_string(from) + ".." + std::to_string(to) + " of the band at y " +
        std::to_string(band.y) + " height " + std::to_string(band.height);
  return false;
}

class DesignNames : public FrameOnScreen {
 protected:
  DesignNames() : FrameOnScreen("design_names_screen") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    presenter->SetApplication(&app);
    parts = std::make_unique<qeProgramFrameParts>(*frame);
    frame->SetParts(parts.get());
    view = ShowBoard(kBoard);
    ASSERT_TRUE(view);
    board = view->GetBoardPtr();
  }
  void TearDown() override {
    frame.reset();
    presenter->Sync();
    parts.reset();
    FrameOnScreen::TearDown();
  }
  template <class T>
  T* Find(const std::function<bool(T&)>& match) {
    for (int32_t i = 0; i < board->GetChildren().GetCount(); ++i)
      if (auto* o = dynamic_cast<T*>(board->GetChildren().GetAt(i)); o != nullptr && match(*o)) return o;
    return nullptr;
  }
  qeInstComp* Part(const char* name) {
    return Find<qeInstComp>([&](qeInstComp& c) { return std::string(c.GetRefDes()) == name; });
  }
  qeInstPin* Pin(const char* part, const char* number) {
    qeInstComp* comp = Part(part);
    return comp != nullptr ? comp->FindPin(number) : nullptr;
  }
  void Select(const qeObjCad* object) {
    std::vector<const qeObjCad*> selection = {object};
    frame->UpdateSelectionInfo(&selection);
    presenter->Sync();
  }
  std::string StatusText() { return presenter->Observe(frame->GetStatusBar()->Handle())["field.0"]; }
  std::string PropertyValue(const std::string& name) {
    ui::PropertyList* list = frame->GetPropertiesBar()->GetList();
    for (int32_t i = 1; i <= list->Count(); ++i)
      if (list->Name(i) == name) return list->Value(i);
    return "(no row " + name + ")";
  }

  std::unique_ptr<qeProgramFrameParts> parts;
  qePCBView* view = nullptr;
  qeLibBoard* board = nullptr;
};

TEST_F(DesignNames, TheListTreeAndPropertiesDrawUnderscores) {
  auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(frame->GetQuickItemsPane());
  ASSERT_TRUE(dock && dock->GetBrowser());
  qeBrowserRightDlg& right = dock->GetBrowser()->GetRightDlg();
  // The lists: a part's name on the Parts tab, a net's on the Nets tab.
  struct ListCase {
    int page;
    const char* name;
  };
  for (const ListCase& c : {ListCase{0, "subc_23"}, ListCase{1, "BL_ANALOG"}}) {
    SCOPED_TRACE(c.name);
    right.ShowTab(c.page);
    qeBrowserRightTabDlg& page = right.GetPage(c.page);
    wxGrid* g = nullptr;
    int row = -1;
    ASSERT_TRUE(presenter->ProcessUntil([&] {
      wxWindow* box = presenter->WindowOf(page.GetGrid()->Handle());
      g = nullptr;
      for (wxWindow* child : box ? box->GetChildren() : wxWindowList())
        if (auto* grid = dynamic_cast<wxGrid*>(child)) g = grid;
      if (g == nullptr || !WxPresenter::OnScreen(g)) return false;
      for (int r = 0; r < g->GetNumberRows(); ++r)
        if (g->GetCellValue(r, 0) == c.name) row = r;
      return row >= 0;
    })) << "the list does not hold the name";
    wxImage shot = presenter->Capture(g);
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / ("gui_design_names_list_" + std::to_string(c.page) + ".png")).string(),
                  wxBITMAP_TYPE_PNG);
    wxRect cell = g->CellToRect(row, 0);
    cell.Offset(g->GetGridWindow()->GetPosition());
    const wxString name = c.name;
    std::string why;
    EXPECT_TRUE(InkUnder(shot, cell, g->GetCellFont(row, 0), name, name.find('_'), why)) << why;
  }

  // The tree: the board's name, from its file's.
  ui::TreeView* kitTree = dock->GetBrowser()->GetLeftDlg().GetTree();
  ASSERT_TRUE(kitTree);
  wxTreeCtrl* tree = nullptr;
  wxTreeItemId item;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    tree = dynamic_cast<wxTreeCtrl*>(presenter->WindowOf(kitTree->Handle()));
    if (tree == nullptr || !WxPresenter::OnScreen(tree)) return false;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId i = tree->GetFirstChild(tree->GetRootItem(), cookie); i.IsOk();
         i = tree->GetNextChild(tree->GetRootItem(), cookie))
      if (tree->GetItemText(i) == "underscored_names") item = i;
    return item.IsOk();
  })) << "the tree does not name the board";
  tree->UnselectAll();  // dark text on the tree's ground
  presenter->Sync();
  wxImage treeShot = presenter->Capture(tree);
  ASSERT_TRUE(treeShot.IsOk());
  treeShot.SaveFile((BuildFolder() / "gui_design_names_tree.png").string(), wxBITMAP_TYPE_PNG);
  wxRect label;
  ASSERT_TRUE(tree->GetBoundingRect(item, label, true));
  std::string why;
  EXPECT_TRUE(InkUnder(treeShot, label, tree->GetFont(), "underscored_names", 11, why)) << "tree: " << why;

  // The properties pane: the part's sheet names it and its part type.
  for (plat::ui::Pane* quick : {frame->GetQuickMenuPane(), frame->GetQuickItemsPane()})
    if (quick) quick->Show(false);
  frame->OnBtnWinProperties();
  Select(Part("subc_23"));
  ui::PropertyList* list = frame->GetPropertiesBar()->GetList();
  wxPropertyGrid* pg = nullptr;
  wxPGProperty* ref = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    pg = dynamic_cast<wxPropertyGrid*>(presenter->WindowOf(list->Handle()));
    if (pg == nullptr || !WxPresenter::OnScreen(pg)) return false;
    ref = nullptr;
    for (wxPropertyGridIterator p = pg->GetIterator(wxPG_ITERATE_PROPERTIES); !p.AtEnd(); ++p)
      if ((*p)->GetLabel() == "Ref.Des" && (*p)->GetValueAsString() == "subc_23") ref = *p;
    return ref != nullptr;
  })) << "the pane names no Ref.Des subc_23";
  presenter->Sync();
  wxImage paneShot = presenter->Capture(pg);
  ASSERT_TRUE(paneShot.IsOk());
  paneShot.SaveFile((BuildFolder() / "gui_design_names_properties.png").string(), wxBITMAP_TYPE_PNG);
  wxRect row = pg->GetPropertyRect(ref, ref);
  const int split = pg->GetSplitterPosition();
  wxRect value(split + 1, row.y, row.width - split - 1, row.height - 1);
  EXPECT_TRUE(InkUnder(paneShot, value, pg->GetFont(), "subc_23", 4, why)) << "properties: " << why;
}

// The status bar's layers are the properties pane's: a pin of a part placed
// on the bottom of a two-layer board is on layer 2, a through pin runs
// from 1 to 2, a trace on the bottom is on layer 2.
TEST_F(DesignNames, TheStatusBarNamesTheLayersThePropertiesPaneShows) {
  frame->OnBtnWinProperties();
  qeInstPin* smd = Pin("U_BOT1", "1");
  qeInstPin* through = Pin("subc_23", "1");
  ASSERT_TRUE(smd && through);
  const qeNetSeg* bottomTrace = Find<qeNetSeg>([](qeNetSeg& s) { return std::string(s.GetNetName()) == "BL_ANALOG"; });
  ASSERT_TRUE(bottomTrace);
  struct Case {
    const qeObjCad* object;
    const char* status;  // what the main element holds
    const char* layer;   // the properties pane's Layer row
  };
  const Case cases[] = {
      {smd, "Layer : 2", "2 - 2"},
      {through, "Through 1 to 2.", "1 - 2"},
      {bottomTrace, "Layer: 2", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Select(c.object);
    std::string shown;
    EXPECT_TRUE(presenter->ProcessUntil([&] {
      shown = StatusText();
      return shown.find(c.status) != std::string::npos;
    })) << "the status bar shows \"" << shown << "\"";
    EXPECT_EQ(PropertyValue("Layer"), c.layer);
  }
  wxImage shot = presenter->Capture(presenter->WindowOf(frame->Handle()));
  if (shot.IsOk()) shot.SaveFile((BuildFolder() / "gui_design_names_status.png").string(), wxBITMAP_TYPE_PNG);
}

}  // namespace
}  // namespace qeLibrary::gui
