// Trees brought up to the model (grids: grid_table.cpp).
#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

namespace {

// A theme picture by its plain name first (the coloured one), else its
// symbolic one; null when the theme has neither.
wxBitmap ColouredIcon(const char* name, int size) {
  const wxSize want(size, size);
  wxBitmap b = wxArtProvider::GetBitmap(name, wxART_OTHER, want);
  if (!b.IsOk()) return ThemeIcon(name, size);
  if (b.GetSize() != want) b = wxBitmap(b.ConvertToImage().Rescale(size, size, wxIMAGE_QUALITY_HIGH));
  return b;
}

// A layer sheet: a slanted plate in the layer's colour with a dark edge.
wxBitmap LayerPicture(const wxColour& fill, int size) {
  wxBitmap b(size, size, 32);
  b.UseAlpha();
  {
    wxMemoryDC dc(b);
    dc.SetBackground(*wxTRANSPARENT_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(fill.ChangeLightness(50), 1));
    dc.SetBrush(wxBrush(fill));
    const wxPoint plate[] = {{size / 4, size / 4}, {size - 1, size / 4}, {size * 3 / 4, size * 3 / 4},
                             {0, size * 3 / 4}};
    dc.DrawPolygon(4, plate);
  }
  return b;
}

// The pictures of the browser's strip, by their numbers there.
std::vector<wxBitmap> BrowserPictures(int size) {
  static const char* const kIcons[] = {
      "x-office-drawing",       // 0 schematic
      "image-x-generic",        // 1 Gerber job
      "x-office-presentation",  // 2 board
      "x-office-document",      // 3 sheet
      nullptr, nullptr, nullptr, nullptr, nullptr,  // 4 to 8: layers, drawn below
      "folder",                 // 9
      "text-x-generic",         // 10 any file
      "package-x-generic",      // 11 archives
      "x-office-document",      // 12 PDF
      "x-office-presentation",  // 13 slides
      "x-office-document",      // 14 documents
      "x-office-spreadsheet",   // 15 sheets
      "x-office-document",      // 16 word processor
      "text-x-generic",         // 17 plain text
      "image-x-generic",        // 18 pictures
      "video-x-generic",        // 19 videos
      "text-html",              // 20 web pages
      "application-x-executable",  // 21 programs
      "text-x-generic",         // 22
      "folder-open",            // 23
  };
  std::vector<wxBitmap> out;
  for (int i = 0; i < static_cast<int>(std::size(kIcons)); ++i) {
    wxBitmap b;
    switch (i) {
      case 4: b = LayerPicture(wxColour(0x2E, 0x9E, 0x3A), size); break;   // a layer
      case 5: b = LayerPicture(wxColour(0xD0, 0x30, 0x30), size); break;   // the top layer
      case 6: b = LayerPicture(wxColour(0x30, 0x50, 0xD0), size); break;   // the bottom layer
      case 7: b = LayerPicture(wxColour(0x9A, 0x9A, 0x9A), size); break;   // a Gerber layer
      case 8: b = LayerPicture(wxColour(0xE8, 0x90, 0x20), size); break;   // a Gerber drill layer
      default: b = ColouredIcon(kIcons[i], size);
    }
    if (!b.IsOk()) b = TextPicture("?", size);
    out.push_back(b);
  }
  return out;
}

}  // namespace

wxBitmap StripPicture(const std::string& strip, int32_t image, int size) {
  if (strip != "browser" || image < 0) return wxBitmap();
  // Made once per size: grid cells draw them at every paint.
  static std::map<int, std::vector<wxBitmap>> made;
  auto found = made.find(size);
  if (found == made.end()) found = made.emplace(size, BrowserPictures(size)).first;
  const std::vector<wxBitmap>& pictures = found->second;
  return image < static_cast<int32_t>(pictures.size()) ? pictures[static_cast<size_t>(image)] : wxBitmap();
}

void WxPresenter::ApplyTree(ui::TreeView& tree, wxTreeCtrl& tc, Node& n) {
  // The strip's pictures, once.
  if (tree.Prop("images") == "browser" && tc.GetImageList() == nullptr) {
    const int size = std::max(8, std::atoi(tree.Prop("images.size").c_str()));
    auto* list = new wxImageList(size, size, true);
    for (const wxBitmap& b : BrowserPictures(size)) list->Add(b);
    tc.AssignImageList(list);
  }
  // The structure: every item's parent, text and expansion.
  std::string sig;
  std::vector<ui::TreeItem> order;
  std::vector<ui::TreeItem> stack = tree.ChildrenOf(0);
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    ui::TreeItem item = stack.back();
    stack.pop_back();
    order.push_back(item);
    sig += I(item) + "<" + I(tree.ParentOf(item)) + ":" + tree.ItemText(item) + ";";
    auto kids = tree.ChildrenOf(item);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  if (sig != n.signature) {
    n.signature = sig;
    n.treeItems.clear();
    tc.DeleteChildren(tc.GetRootItem());
    for (ui::TreeItem item : order) {
      ui::TreeItem parent = tree.ParentOf(item);
      wxTreeItemId under = parent ? n.treeItems[parent] : tc.GetRootItem();
      n.treeItems[item] = tc.AppendItem(under, W(tree.ItemText(item)));
    }
  }
  for (auto& [item, id] : n.treeItems) {
    bool open = tree.Expanded(item);
    if (tc.ItemHasChildren(id) && tc.IsExpanded(id) != open) {
      if (open)
        tc.Expand(id);
      else
        tc.Collapse(id);
    }
    if (tc.IsSelected(id) != tree.Selected(item)) tc.SelectItem(id, tree.Selected(item));
    if (tc.IsBold(id) != tree.ItemBold(item)) tc.SetItemBold(id, tree.ItemBold(item));
    if (tc.GetImageList() != nullptr) {
      int image = tree.ItemImage(item) < tc.GetImageList()->GetImageCount() ? tree.ItemImage(item) : -1;
      // A swatch: the strip's layer picture in the item's colour, added to
      // the list once per colour.
      if (const int32_t rgb = tree.ItemSwatch(item); rgb >= 0) {
        auto found = n.swatchImages.find(rgb);
        if (found == n.swatchImages.end()) {
          int w = 0, h = 0;
          tc.GetImageList()->GetSize(0, w, h);
          const wxColour colour(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
          const int at = tc.GetImageList()->Add(LayerPicture(colour, std::max(8, w)));
          found = n.swatchImages.emplace(rgb, at).first;
        }
        image = found->second;
      }
      if (tc.GetItemImage(id) != image) tc.SetItemImage(id, image);
    }
  }
  // Files dropped on a tree that takes them reach its model.
  if ((tc.GetDropTarget() != nullptr) != tree.AcceptsFiles()) tc.DragAcceptFiles(tree.AcceptsFiles());
}

}  // namespace qeLibrary::gui
