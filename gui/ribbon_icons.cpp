// The ribbon's pictures (and the message box's icons): one icon of the desktop's icon theme (Adwaita,
// adwaita-icon-theme) per command, by the kit's command id; a command with
// no fitting icon shows its label's initials as a text picture.
#include <wx/artprov.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cctype>

#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

namespace {

struct CommandIcon {
  int32_t id;
  const char* icon;  // a freedesktop icon name; the theme's symbolic form is asked first
};

// Command ids of the ribbon, the design view's menus and the panes.
constexpr CommandIcon kIcons[] = {
    // Select and find.
    {1197, "edit-select"},
    {1248, "input-touchpad"},
    {1779, "object-select"},
    {1146, "view-sort-descending"},
    {1031, "edit-find"},
    {1247, "camera-photo"},
    // View.
    {1173, "zoom-in"},
    {1174, "zoom-out"},
    {1118, "view-refresh"},
    {1178, "zoom-fit-best"},
    {1177, "zoom-original"},
    {1667, "zoom-original"},
    {1161, "starred"},
    {1244, "starred"},
    {1245, "non-starred"},
    {1246, "edit-clear-all"},
    {1663, "view-reveal"},
    {1121, "view-grid"},
    {1354, "view-grid"},
    {1182, "view-grid"},
    {1242, "preferences-desktop-display"},
    {118, "preferences-desktop-display"},
    {1120, "view-continuous"},
    {1845, "object-flip-horizontal"},
    // Layers.
    {1501, "view-paged"},
    {1467, "view-paged"},
    {1180, "go-previous"},
    {1181, "go-next"},
    {1472, "go-top"},
    {1473, "go-bottom"},
    {1497, "go-jump"},
    {1139, "view-list"},
    // Report and documents.
    {1128, "applications-engineering"},
    {1264, "format-justify-fill"},
    {1137, "accessories-calculator"},
    {1565, "emblem-documents"},
    {1638, "view-list-bullet"},
    // Setup.
    {1328, "preferences-system"},
    {1352, "preferences-desktop-keyboard-shortcuts"},
    {1140, "preferences-desktop-keyboard-shortcuts"},
    {32856, "preferences-other"},
    // Review comments.
    {1528, "mail-message-new"},
    {1262, "insert-object"},
    {1532, "mail-reply-sender"},
    {1529, "edit-delete"},
    {1530, "go-previous"},
    {1047, "go-next"},
    // Windows and panes.
    {1238, "document-properties"},
    {1239, "utilities-terminal"},
    {1240, "open-menu"},
    {1687, "view-dual"},
    // The status bar's grid-preset drop-down.
    {1493, "pan-down"},
    {32825, "view-app-grid"},
    // Files and the application.
    {57600, "document-new"},
    {57601, "document-open"},
    {57602, "window-close"},
    {57603, "document-save"},
    {57604, "document-save-as"},
    {57607, "document-print"},
    {57634, "edit-copy"},
    {57635, "edit-cut"},
    {57637, "edit-paste"},
    {57643, "edit-undo"},
    {57644, "edit-redo"},
    {57664, "help-about"},
    {57665, "application-exit"},
    // The quick-access bar: open the backstage, Save, Undo, Redo.
    {1552, "document-open"},
    {1110, "document-save"},
    {1153, "edit-undo"},
    {1154, "edit-redo"},
};

// The kit's bitmap numbers of the message box's four icons.
constexpr CommandIcon kBitmaps[] = {
    {453, "dialog-error"},
    {452, "dialog-warning"},
    {366, "dialog-question"},
    {249, "dialog-information"},
    // The PADS translator's sign beside its note on the copper width.
    {447, "dialog-warning"},
    // The icon buttons of the browser's list pages.
    {377, "document-save"},
    {375, "edit-copy"},
    // The report pages' Execute button.
    {462, "media-playback-start"},
    {394, "document-properties"},
    {409, "preferences-system"},
    {424, "view-dual"},
    {425, "view-paged"},
    // The layer page's scheme buttons, plain and under the pointer.
    {431, "list-add"},
    {430, "list-add"},
    {429, "list-remove"},
    {428, "list-remove"},
    // The backstage pages' buttons: About, Mouse, Preferences, Copy link
    // and Open file location.
    {309, "help-about"},
    {310, "input-mouse"},
    {311, "preferences-system"},
    {492, "edit-copy"},
    {493, "folder-open"},
    // The review page's buttons.
    {295, "document-new"},
    {315, "mail-reply-sender"},
    {296, "edit-delete"},
    {298, "go-previous"},
    {297, "go-next"},
    {299, "edit-find"},
    {300, "view-list"},
    // The running-application panel's icon.
    {451, "system-run"},
};

// Elements whose image number tells a state: Auto Select keeps an on and an
// off picture in each of its two ribbon looks (2/3 in the editing
// categories, 4/5 elsewhere).
struct StateIcon {
  int32_t id, image;
  const char* icon;
  bool off;
};
constexpr StateIcon kStateIcons[] = {
    {1779, 2, "object-select", false},
    {1779, 3, "object-select", true},
    {1779, 4, "edit-select", false},
    {1779, 5, "edit-select", true},
};

// The picture struck through from corner to corner in red: the state is off.
wxBitmap StruckThrough(const wxBitmap& picture) {
  wxImage image = picture.ConvertToImage();
  if (!image.HasAlpha()) image.InitAlpha();
  const int n = std::min(image.GetWidth(), image.GetHeight());
  const int thick = std::max(1, n / 10);
  for (int i = 0; i < n; ++i)
    for (int t = -thick; t <= thick; ++t) {
      const int x = i + t, y = n - 1 - i;
      if (x < 0 || x >= n) continue;
      image.SetRGB(x, y, 0xCC, 0x00, 0x00);
      image.SetAlpha(x, y, 0xFF);
    }
  return wxBitmap(image);
}

}  // namespace

wxBitmap ThemeIcon(const char* name, int size) {
  const wxSize want(size, size);
  wxBitmap b = wxArtProvider::GetBitmap(wxString(name) + "-symbolic", wxART_TOOLBAR, want);
  if (!b.IsOk()) b = wxArtProvider::GetBitmap(wxString(name), wxART_TOOLBAR, want);
  if (b.IsOk() && b.GetSize() != want) {
    wxImage img = b.ConvertToImage();
    img.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
    b = wxBitmap(img);
  }
  return b;
}

const char* BitmapIconName(int32_t bitmapId) {
  for (const CommandIcon& c : kBitmaps)
    if (c.id == bitmapId) return c.icon;
  return nullptr;
}

const char* CommandIconName(int32_t id) {
  for (const CommandIcon& c : kIcons)
    if (c.id == id) return c.icon;
  return nullptr;
}

// Up to two initials of a label ("Display Preferences..." gives "DP"), in
// the theme's text colour on a clear ground.
wxBitmap TextPicture(const std::string& label, int size) {
  std::string initials;
  bool start = true;
  for (char ch : label) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) && start && initials.size() < 2) initials += static_cast<char>(std::toupper(c));
    start = !std::isalnum(c);
  }
  if (initials.empty()) initials.push_back('?');
  wxBitmap b(size, size, 32);
  b.UseAlpha();
  {
    wxMemoryDC dc(b);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(0x2E, 0x34, 0x36), std::max(1, size / 16)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(0, 0, size, size, size / 6.0);
    wxFont f(wxFontInfo(std::max(6, size * 2 / 5)).Bold());
    dc.SetFont(f);
    dc.SetTextForeground(wxColour(0x2E, 0x34, 0x36));
    const wxSize t = dc.GetTextExtent(W(initials));
    dc.DrawText(W(initials), (size - t.x) / 2, (size - t.y) / 2);
  }
  return b;
}

wxBitmap CommandBitmap(int32_t id, const std::string& label, int size, int32_t image) {
  for (const StateIcon& s : kStateIcons) {
    if (s.id != id || s.image != image) continue;
    const wxBitmap b = ThemeIcon(s.icon, size);
    if (b.IsOk()) return s.off ? StruckThrough(b) : b;
  }
  if (const char* name = CommandIconName(id)) {
    wxBitmap b = ThemeIcon(name, size);
    if (b.IsOk()) return b;
  }
  return TextPicture(label, size);
}

}  // namespace qeLibrary::gui
