// The quick menu: the strip, its picture with hot spots, and the page
// switching of the page pane.
#include "ui/qeQuickMenuDock.h"

#include <algorithm>
#include <string>

#include "render/qeDisplayDB.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// These numbers are also the strip's hot spot ids. Layer to Review must stay contiguous, because
// IsPageShown and ShowPage test them as the range 3 to 6.
constexpr int32_t kPageNone = 2, kPageLayer = 3, kPageFind = 4, kPageBrowser = 5, kPageReview = 6;
// The page area a first opening widens to.
constexpr int32_t kOpenWidth = 391;

// The rectangle is only a starting size; AdjustLayout gives the strip and a visible page their
// real one.
plat::ui::DialogTemplate EmptyTemplate(int32_t id) {
  plat::ui::DialogTemplate t;
  t.id = id;
  t.rect = {0, 0, 60, 300};
  return t;
}

}  // namespace

int32_t qeQuickMenuPicture(int32_t page) {
  switch (page) {
    case kPageNone: return 354;
    case kPageLayer: return 355;
    case kPageFind: return 353;
    case kPageBrowser: return 352;
    case kPageReview: return 356;
    default: return 198;
  }
}

const char* qeQuickMenuCaption(int32_t page) {
  switch (page) {
    case kPageLayer: return "Layer";
    case kPageFind: return "Find";
    case kPageBrowser: return "Browser";
    case kPageReview: return "Review";
    default: return "";
  }
}

// ------------------------------------------------------------------ strip

qeQuickMenuDlg::qeQuickMenuDlg() : Dialog(EmptyTemplate(IDD)) {}

qeQuickMenuDlg::~qeQuickMenuDlg() = default;

bool qeQuickMenuDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  plat::ui::Widget* window = Window();
  m_picture = window->Add<plat::ui::HotSpotPicture>(window, IDC_PICTURE);
  m_picture->SetBackground(kBackground);
  m_picture->Show(true);
  // LastHotSpot 0 is taken as no icon hit, which works because the page numbers used as ids start
  // at 2.
  OnCommand(IDC_PICTURE, [this] {
    if (m_picture != nullptr && m_picture->LastHotSpot() != 0) OnHotSpot(m_picture->LastHotSpot());
  });
  SetPageImage(kPageNone);
  FitImage();
  return true;
}

void qeQuickMenuDlg::OnSize(int32_t, int32_t) { FitImage(); }

// The old hot spots are cleared before the five are added again, so repeated page switches do not
// pile them up. The entry's index gives its place and its value the page: Find has index 2, so it
// covers y 120 to 180.
void qeQuickMenuDlg::SetPageImage(int32_t page) {
  if (m_picture == nullptr) return;
  m_picture->SetImage(qeQuickMenuPicture(page));
  m_picture->ClearHotSpots();
  // Top to bottom: collapse, Browser, Find, Layer, Review.
  const int32_t order[] = {kPageNone, kPageBrowser, kPageFind, kPageLayer, kPageReview};
  for (int32_t i = 0; i < 5; ++i) m_picture->AddHotSpot(order[i], {0, 60 * i, 60, 60 * (i + 1)});
  m_picture->Invalidate();
}

// Sizing can be asked for before the picture or the window exists, hence the guards. The picture's
// rectangle starts at 0, 0 because it is relative to the dialog, not to the dock.
void qeQuickMenuDlg::FitImage() {
  if (m_picture == nullptr || Window() == nullptr) return;
  // The dialog fills the strip's client area (the dock places it there).
  const plat::WindowRect r = Window()->Rect();
  m_picture->SetRect({0, 0, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top)});
}

// Each icon works as a toggle: a click on the open page's icon collapses the pane, a click on
// another icon switches to its page. All switching goes through the strip's ShowPage, so picture,
// pages and published number change together.
void qeQuickMenuDlg::OnHotSpot(int32_t spot) {
  if (m_strip == nullptr) return;
  qeQuickMenuItemsDock* pages = m_pages;
  // Collapsing does nothing when no page is open or there is no page pane.
  if (spot == kPageNone && (pages == nullptr || pages->IsPageShown(kPageNone))) return;
  qeQuickMenuHost* host = m_strip->GetHost();
  qePCBView* view = host != nullptr ? host->GetActiveView() : nullptr;
  // With a view that has no board, an open layer page is closed whichever icon was clicked. A
  // click on Layer ends there, while one on Find goes on to open Find.
  if (view != nullptr && view->GetBoardPtr() == nullptr) {
    // A schematic has no layer page.
    if (pages != nullptr && pages->IsPageShown(kPageLayer)) m_strip->ShowPage(kPageNone);
    if (spot == kPageLayer) return;
  }
  if (pages != nullptr && pages->IsPageShown(spot))
    m_strip->ShowPage(kPageNone);
  else
    m_strip->ShowPage(spot);
}

qeQuickMenuDock::qeQuickMenuDock(plat::ui::Widget* frame, int32_t id, const std::string& caption,
                                 uint32_t dockSides)
    : Pane(frame, id, caption, dockSides) {
  SetSize(qeQuickMenuDlg::kStripWidth);
  // The strip runs along the frame's edge, outside the page pane, with
  // neither caption nor resizing.
  SetProp("dock.layer", "1");
  SetProp("caption.bar", "0");
  SetProp("minsize", std::to_string(qeQuickMenuDlg::kStripWidth));
}

qeQuickMenuDock::~qeQuickMenuDock() = default;

// A second call takes over the new host and page pane but keeps the strip window already built.
bool qeQuickMenuDock::CreateStrip(qeQuickMenuHost* host, qeQuickMenuItemsDock* pages) {
  m_host = host;
  m_pages = pages;
  if (m_strip.Window() == nullptr && !m_strip.CreateAsChild(this)) return false;
  m_strip.SetDocks(this, pages);
  // The page pane's close button runs this callback, so closing there also resets the strip's
  // picture and page number. The callback holds this dock's pointer, so the dock must outlive its
  // use.
  if (pages != nullptr) pages->SetCollapse([this] { ShowPage(kPageNone); });
  m_strip.Window()->Show(true);
  AdjustLayout();
  return true;
}

void qeQuickMenuDock::ShowPage(int32_t page) {
  m_strip.SetPageImage(page);
  if (m_host != nullptr && m_pages != nullptr) {
    // All pages are hidden first because the page pane's ShowPage only shows the wanted one, and
    // its AdjustLayout sizes just the first visible page. Going from Find to Layer without this
    // would leave Find visible and Layer unsized.
    m_pages->HidePages();
    m_pages->ShowPage(page);
  }
  // The ribbon follows the Review page only for a view with a board; for other views the page
  // opens alone.
  if (page == kPageReview && m_host != nullptr)
    if (qePCBView* view = m_host->GetActiveView(); view != nullptr && view->GetBoardPtr() != nullptr)
      m_host->ShowReviewCategory();
  if (m_pages != nullptr) m_pages->SetCurrentPage(page);
  // The page number is the strip's published state too.
  SetProp("page", std::to_string(page));
}

// The width is fixed, so only the height is worked out. Until OnSize has delivered a height,
// m_height is 0 and the dock's own rectangle is used.
void qeQuickMenuDock::AdjustLayout() {
  if (m_strip.Window() == nullptr) return;
  const plat::WindowRect r = Rect();
  const int32_t height = std::max(0, m_height > 0 ? m_height : r.bottom - r.top);
  m_strip.Window()->SetRect({0, 0, qeQuickMenuDlg::kStripWidth, height});
  m_strip.FitImage();
}

void qeQuickMenuDock::OnSize(int32_t, int32_t height) {
  m_height = height;
  AdjustLayout();
  Invalidate();
}

// ------------------------------------------------------------ page pane

bool& qeQuickMenuItemsDock::FirstPageShown() {
  // A function-level static is shared by all page panes and lasts for the run. It is returned by
  // reference so that ShowPage can set it.
  static bool shown = false;
  return shown;
}

// Each page is stored in its member only once its window exists, so after a failure a later call
// builds just what is still missing. Pages start hidden, since ShowPage decides which one is seen.
// The browser page is not built here.
bool qeQuickMenuItemsDock::CreatePages(qeQuickMenuHost* host) {
  m_host = host;
  if (!m_layerHost) {
    auto layer = std::make_shared<qeQuickMenuLayerDlg>();
    layer->SetHost(host);
    if (!layer->Create(this)) return false;
    layer->Window()->Show(false);
    m_layerHost = std::move(layer);
  }
  // Find and Review stand in as empty pages until their own are given.
  auto standIn = [this](std::shared_ptr<plat::ui::Dialog>& slot, int32_t id) {
    if (slot) return true;
    auto page = std::make_shared<plat::ui::Dialog>(EmptyTemplate(id));
    if (!page->CreateAsChild(this)) return false;
    page->Window()->Show(false);
    slot = std::move(page);
    return true;
  };
  if (!standIn(m_findStandIn, 345) || !standIn(m_reviewStandIn, 242)) return false;
  if (m_find == nullptr) m_find = m_findStandIn.get();
  if (m_review == nullptr) m_review = m_reviewStandIn.get();
  return true;
}

void qeQuickMenuItemsDock::SetPageDialog(int32_t page, plat::ui::Dialog* dialog) {
  if (page == kPageFind) m_find = dialog != nullptr ? dialog : m_findStandIn.get();
  if (page == kPageReview) m_review = dialog != nullptr ? dialog : m_reviewStandIn.get();
  AdjustLayout();
}

// The result can be null for a page that has not been created, so callers test both the dialog and
// its window.
plat::ui::Dialog* qeQuickMenuItemsDock::GetPageDialog(int32_t page) const {
  switch (page) {
    case kPageLayer: return m_layerHost.get();
    case kPageFind: return m_find;
    case kPageBrowser: return m_browser.get();
    case kPageReview: return m_review;
    default: return nullptr;
  }
}

void qeQuickMenuItemsDock::HidePages() {
  for (int32_t page : {kPageLayer, kPageFind, kPageBrowser, kPageReview})
    if (plat::ui::Dialog* d = GetPageDialog(page); d != nullptr && d->Window() != nullptr) d->Window()->Show(false);
}

// A page counts as shown only if the pane itself is visible too, so a hidden pane reports page 2,
// nothing open, even if a page window is still marked visible. Numbers outside 2 to 6 give true.
bool qeQuickMenuItemsDock::IsPageShown(int32_t page) const {
  auto shown = [this](int32_t p) {
    const plat::ui::Dialog* d = GetPageDialog(p);
    return Visible() && d != nullptr && d->Window() != nullptr && d->Window()->Visible();
  };
  if (page == kPageNone) {
    for (int32_t p : {kPageLayer, kPageFind, kPageBrowser, kPageReview})
      if (shown(p)) return false;
    return true;
  }
  if (page >= kPageLayer && page <= kPageReview) return shown(page);
  return true;
}

void qeQuickMenuItemsDock::ShowPage(int32_t page) {
  if (page == kPageNone) {
    // With a host, the frame shows or hides the pane; without one the pane does it itself. The
    // opening branch below follows the same rule.
    if (m_host != nullptr)
      m_host->ShowPagePane(false);
    else
      Show(false);
    HidePages();
    // Collapsing gives the area back; the pane keeps the width the user
    // gave it for its next opening.
    AdjustLayout();
    return;
  }
  if (page < kPageLayer || page > kPageReview) return;
  if (m_host != nullptr)
    m_host->ShowPagePane(true);
  else
    Show(true);
  // Only the first opening of the run widens a narrow page area.
  if (!FirstPageShown()) {
    FirstPageShown() = true;
    // A width of 390 or less becomes 391; 391 or more is kept. The flag is set either way, so a
    // later narrowing by the user is respected.
    if (Size() <= kOpenWidth - 1) SetSize(kOpenWidth);
  }
  if (page == kPageLayer && m_layerHost && m_host != nullptr) {
    // The page shows the active board's settings, whatever bound it last.
    qePCBView* view = m_host->GetActiveView();
    qeDisplayDB* display = view != nullptr && view->GetBoardPtr() != nullptr ? &view->GetDisplay() : nullptr;
    // Binding refills the layer grid, so it is skipped when the page already shows these settings.
    // A view without a board gives null, which unbinds the page.
    if (m_layerHost->GetPage().GetDisplay() != display) m_layerHost->BindDisplayDB(display);
  }
  // The page must be visible before AdjustLayout runs, because that skips hidden windows.
  if (plat::ui::Dialog* d = GetPageDialog(page); d != nullptr && d->Window() != nullptr) d->Window()->Show(true);
  SetText(qeQuickMenuCaption(page));
  AdjustLayout();
  Invalidate();
}

// The callback leads back to the strip's ShowPage, which hides this pane and updates the strip.
// The base handling serves only a pane with no strip attached.
void qeQuickMenuItemsDock::OnCloseButton() {
  if (m_collapse)
    m_collapse();
  else
    Pane::OnCloseButton();
}

// Only the first visible page is sized. Hidden pages keep their old rectangle until ShowPage shows
// them and calls this again.
void qeQuickMenuItemsDock::AdjustLayout() {
  // The screen's client size, else the model's rectangle.
  const plat::WindowRect r = Rect();
  const int32_t width = std::max(0, m_width > 0 ? m_width : r.right - r.left);
  const int32_t height = std::max(0, m_height > 0 ? m_height : r.bottom - r.top);
  for (int32_t page : {kPageFind, kPageBrowser, kPageLayer, kPageReview}) {
    plat::ui::Dialog* d = GetPageDialog(page);
    if (d == nullptr || d->Window() == nullptr || !d->Window()->Visible()) continue;
    d->Window()->SetRect({0, 0, width, height});
    if (page == kPageBrowser) m_browser->OnSize(width, height);
    return;
  }
}

// Bit 0x04 stands for the layer page. A value of -1 has it set and rebinds the page, while -5 has
// every bit but this one and leaves it alone.
void qeQuickMenuItemsDock::BindDisplayDB(qeDisplayDB* display, int bits) {
  if ((bits & 0x04) == 0 || !m_layerHost) return;
  m_layerHost->BindDisplayDB(display);
}

void qeQuickMenuItemsDock::SetPagesFont(const plat::ui::Font& font) {
  SetFont(font);
  if (m_layerHost) m_layerHost->SetPagesFont(font);
  if (m_browser) m_browser->GetRightDlg().SetPageFont(&font);
}

// Sending the key to the view does not use it up: the event goes on to the pane's own handling in
// either case.
bool qeQuickMenuItemsDock::PreTranslate(const plat::ui::InputEvent& event) {
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && m_host != nullptr) {
    // Typed text stays in the field it is typed into (a net name in the
    // find box, a set name in the set box); keys over any other control
    // are the view's hot keys too.
    if (!qeIsTextField(plat::ui::Widget::Focused())) m_host->SendKeyToView(event.key);
  }
  return Pane::PreTranslate(event);
}

}  // namespace qeLibrary
