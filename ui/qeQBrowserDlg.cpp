/*
 * Builds a two-column page: a splitter, two pane windows laid over it, and the tree and list
 * dialogs as children of those panes. OnSize positions all of these windows, so Create ends with
 * it and FitTreeColumn calls it again after moving the splitter. The dock at the end owns the
 * page, creates it once, and on a resize stores the new size and passes control to AdjustLayout.
 */
#include "ui/qeQBrowserDlg.h"

#include <algorithm>

#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

plat::ui::DialogTemplate BrowserTemplate(int32_t id) {
  plat::ui::DialogTemplate t;
  t.id = id;
  t.rect = {0, 0, 300, 400};
  return t;
}

}  // namespace

qeQBrowserDlg::qeQBrowserDlg() : Dialog(BrowserTemplate(IDD)) { m_left.SetRightDlg(&m_right); }

qeQBrowserDlg::~qeQBrowserDlg() = default;

// A false return can leave some of the windows already built. The caller is expected to drop the
// whole object then, as CreateBrowser does.
bool qeQBrowserDlg::Create(plat::ui::Widget* parent) {
  if (!parent || !CreateAsChild(parent)) return false;
  plat::ui::Widget* window = Window();
  m_splitter = window->Add<plat::ui::Splitter>(window, kSplitterId, true);
  if (!m_splitter || !m_splitter->Alive()) return false;
  m_splitter->SetPosition(kLeftWidth);
  // The pane windows lie over the splitter's two panes.
  if (!m_leftPane.Create({0, 0, 0, 0}, window, kSplitterId + 1)) return false;
  if (!m_left.CreateAsChild(m_leftPane.Window())) return false;
  m_left.onEntriesChanged = [this] { FitTreeColumn(); };
  m_leftPane.m_pContent = m_left.Window();
  m_left.Window()->Show(true);
  if (!m_rightPane.Create({0, 0, 0, 0}, window, kSplitterId + 2)) return false;
  if (!m_right.CreateAsChild(m_rightPane.Window())) return false;
  m_rightPane.m_pContent = m_right.Window();
  m_right.Window()->Show(true);
  window->Show(true);
  // The panes were created with empty rectangles, so this call gives them their first real size.
  const plat::WindowRect r = window->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeQBrowserDlg::OnSize(int32_t width, int32_t height) {
  if (!m_splitter) return;
  width = std::max(0, width);
  height = std::max(0, height);
  m_splitter->SetRect({0, 0, width, height});
  // The clamp keeps the bar inside a narrow page. At width 480 and position 150 the tree gets 0 to
  // 150 and the lists 154 to 480; at width 100 the tree takes all 100 and the right pane is empty.
  const int32_t split = std::clamp(m_splitter->Position(), 0, width);
  constexpr int32_t kBar = 4;
  m_leftPane.MoveWindow({0, 0, split, height});
  const int32_t rightLeft = std::min(width, split + kBar);
  m_rightPane.MoveWindow({rightLeft, 0, width, height});
  if (m_left.Window()) m_left.Window()->SetRect({0, 0, split, height});
  m_left.OnSize(split, height);
  if (m_right.Window()) m_right.Window()->SetRect({0, 0, width - rightLeft, height});
  m_right.OnSize(width - rightLeft, height);
  m_splitter->Invalidate();
  // FitTreeColumn may call OnSize again, but it clears m_fitPending once the window has a width,
  // so this does not repeat.
  if (m_fitPending && width > 0) FitTreeColumn();
}

// "Attachments (3)" and a board's layer names were cut at 150 pixels.
void qeQBrowserDlg::FitTreeColumn() {
  plat::ui::TreeView* tree = m_left.GetTree();
  if (!m_splitter || !tree || !Window()) return;
  int32_t need = 0;
  for (const plat::ui::TreeItem item : tree->VisibleItems()) {
    int32_t depth = 0;
    for (plat::ui::TreeItem up = tree->ParentOf(item); up; up = tree->ParentOf(up)) ++depth;
    int32_t text = plat::ui::FitWidth(*tree, tree->ItemText(item));
    // A bold entry measured at 80 pixels counts as 90.
    if (tree->ItemBold(item)) text += text / 8;  // measured in the plain face
    if (text > 0) need = std::max(need, text + depth * plat::ui::TreeView::kIndent);
  }
  const plat::WindowRect r = Window()->Rect();
  const int32_t width = r.right - r.left;
  // A page not laid out yet fits its column when it first gets a size.
  m_fitPending = width <= 0;
  // On a page 480 wide, a need of 200 moves the bar to 200 and a need of 300 stops at 240.
  const int32_t want = std::min(need, width / 2);
  if (want <= m_splitter->Position()) return;
  m_splitter->SetPosition(want);
  OnSize(width, r.bottom - r.top);
}

void qeQBrowserDlg::RefreshTabs() {
  plat::ui::Widget* window = Window();
  if (window) window->SetProp("updating", "1");
  m_right.GetPage(0).Refresh();
  m_right.GetPage(1).Refresh();
  if (window) window->EraseProp("updating");
}

bool qeQBrowserDlg::IsNetSelection(const qeContainerLinear<qeObjCad*>& objects) const {
  // The Nets list is the page that names nets.
  return const_cast<qeBrowserRightDlg&>(m_right).GetPage(1).IsSameNetSelection(objects);
}

qeQuickMenuItemsDock::qeQuickMenuItemsDock(plat::ui::Widget* frame, int32_t id, const std::string& caption,
                                           uint32_t dockSides)
    : Pane(frame, id, caption, dockSides) {
  // Wide enough for the tree and the four list columns side by side.
  SetSize(kBrowserWidth);
}

qeQuickMenuItemsDock::~qeQuickMenuItemsDock() = default;

// A second call returns true and ignores both arguments. m_browser is set after Create succeeds,
// so a failed attempt can be repeated.
bool qeQuickMenuItemsDock::CreateBrowser(qeBrowserHost* host, const plat::ui::Font* font) {
  if (m_browser) return true;
  auto browser = std::make_unique<qeQBrowserDlg>();
  browser->SetHost(host);
  if (!browser->Create(this)) return false;
  m_browser = std::move(browser);
  if (font) m_browser->GetRightDlg().SetPageFont(font);
  const plat::WindowRect r = Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeQuickMenuItemsDock::OnSize(int32_t width, int32_t height) {
  m_width = width;
  m_height = height;
  AdjustLayout();
}

}  // namespace qeLibrary
