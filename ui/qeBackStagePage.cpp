/*
 * Builds, lays out and paints the common part of a backstage page, and holds the helpers for the
 * document list and for reading links. BuildItems makes the ground and the controls, then Relayout
 * passes the window's size to OnSize, which has LayoutPage place the controls, stretches the
 * ground and invalidates it. The ground's OnPaint makes a bitmap and calls back into PaintPage,
 * which draws background, title and extras. m_canvas is null until BuildItems and again after
 * OnWindowDestroyed, so OnSize, Repaint and Picture check it first.
 */
#include "ui/qeBackStagePage.h"

#include <unistd.h>

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/window.h"
#include "ui/CBackStageFilePrint.h"
#include "ui/qeControlPicture.h"

namespace qeLibrary {

// The painted ground: it lies under every control of the page.
class qeBackStagePage::Ground : public plat::ui::Widget {
 public:
  Ground(plat::ui::Widget* parent, qeBackStagePage& page) : Widget("View", parent, 0), m_page(page) {
    SetProp("control", "qeBackStagePageGround");
    SetProp("underlay", "1");
  }
  // The picture is made anew at the present size on every paint and kept in m_picture, so
  // Picture() can answer it even when no presenter is there to show it.
  void OnPaint() override {
    const plat::WindowRect r = Rect();
    m_picture = qeMakePicture(std::max(0, r.right - r.left), std::max(0, r.bottom - r.top), kGroundColour);
    m_page.PaintPage(m_picture);
    if (plat::ui::Presenter* p = plat::ui::GetPresenter()) p->OnPresent(Handle(), m_picture);
  }
  const plat::ui::Bitmap& Picture() const { return m_picture; }

 private:
  qeBackStagePage& m_page;
  plat::ui::Bitmap m_picture;
};

qeBackStagePage::qeBackStagePage(plat::ui::DialogTemplate tmpl, std::string title, plat::ui::Widget* owner)
    : Dialog(std::move(tmpl), owner), m_title(std::move(title)) {}

qeBackStagePage::~qeBackStagePage() = default;

plat::ui::Widget* qeBackStagePage::Canvas() const { return m_canvas; }

// While there is no ground, the shared empty bitmap gives the returned reference something to
// refer to.
const plat::ui::Bitmap& qeBackStagePage::Picture() const {
  static const plat::ui::Bitmap none;
  return m_canvas != nullptr ? m_canvas->Picture() : none;
}

// A null engine is allowed: the next PaintPage then makes the default one.
void qeBackStagePage::SetTextEngine(std::unique_ptr<plat::TextEngine> engine) {
  m_engine = std::move(engine);
  Repaint();
}

void qeBackStagePage::BuildItems(plat::ui::Widget& window) {
  // The ground comes first so that every control lies above it.
  m_canvas = window.Add<Ground>(&window, *this);
  Dialog::BuildItems(window);
  // LayoutPage counts on the controls being there, so the first layout waits until
  // Dialog::BuildItems has made them.
  Relayout();
}

void qeBackStagePage::Relayout() {
  plat::ui::Widget* window = Window();
  if (window == nullptr) return;
  const plat::WindowRect r = window->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
}

void qeBackStagePage::OnSize(int32_t cx, int32_t cy) {
  if (m_canvas == nullptr) return;
  LayoutPage(cx, cy);
  m_canvas->SetRect({0, 0, cx, cy});
  Repaint();
}

void qeBackStagePage::OnWindowDestroyed() {
  DropFonts();
  // Cleared so that a late Repaint, OnSize or Picture does not touch the destroyed ground.
  m_canvas = nullptr;
}

void qeBackStagePage::Repaint() {
  if (m_canvas != nullptr && m_canvas->Alive()) m_canvas->Invalidate();
}

void qeBackStagePage::PaintPage(plat::ui::Bitmap& picture) {
  qeFillPicture(picture, {0, 0, picture.width, picture.height}, kGroundColour);
  if (!m_engine) m_engine = qeMakeFaceEngine(false);
  const plat::ui::Font font = m_titleFont ? *m_titleFont : Template().font;
  WriteText(picture, *m_engine, kTitleX, kTitleY, m_title, font, kTextColour);
  // WriteText returns before choosing a font when the title is empty, so the font is selected
  // again before measuring. If that fails, m_titleRect keeps its earlier value.
  if (m_engine->SelectFont(font.face, font.height, 0)) {
    const plat::TextExtent e = m_engine->Measure(m_title);
    m_titleRect = {kTitleX, kTitleY, kTitleX + e.width, kTitleY + e.height};
  }
  // Runs last, so the extras are drawn over the title.
  PaintExtras(picture, *m_engine);
}

void qeBackStagePage::WriteText(plat::ui::Bitmap& picture, plat::TextEngine& engine, int32_t x, int32_t top,
                                const std::string& text, const plat::ui::Font& font, uint32_t rgb) {
  if (text.empty() || !engine.SelectFont(font.face, font.height, 0)) return;
  qeDrawTextLine(picture, engine, x, top, text, rgb, {0, 0, picture.width, picture.height});
}

void qeBackStagePage::CloseBackstage() {
  plat::ui::Widget* page = Window();
  plat::ui::Widget* backstage = page != nullptr ? page->Parent() : nullptr;
  if (backstage != nullptr && backstage->Alive()) plat::SendWindowMessage(backstage->Handle(), plat::kMsgClose);
}

void qeBackStagePage::Place(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Negative sizes become zero: x 30 with w -12 gives left and right both 30, not a reversed
  // rectangle.
  if (plat::ui::Widget* c = Item(id)) c->SetRect({x, y, x + std::max(0, w), y + std::max(0, h)});
}

void qeBackStagePage::ShowItem(int32_t id, bool on) {
  if (plat::ui::Widget* c = Item(id)) c->Show(on);
}

void qeBackStagePage::EnableItem(int32_t id, bool on) {
  if (plat::ui::Widget* c = Item(id)) c->Enable(on);
}

// The answered vector and the combo box run in parallel: qeActivateListedView looks the view up by
// the box's selected index, so the box must keep its strings in the order they are added. No entry
// is selected here when `active` is not listed.
std::vector<qePCBView*> qeFillDocumentList(plat::ui::ComboBox& list, const std::vector<qePCBView*>& views,
                                           const qePCBView* active) {
  std::vector<qePCBView*> listed;
  list.ResetContent();
  for (const qeDocumentListEntry& entry : qeListDesignViews(views)) {
    listed.push_back(entry.view);
    const int32_t index = list.AddString(entry.text);
    if (entry.view == active) list.SetCurSel(index);
  }
  return listed;
}

void qeActivateListedView(const plat::ui::ComboBox& list, const std::vector<qePCBView*>& listed,
                          qeDocumentPageHost& host) {
  const int32_t sel = list.CurSel();
  if (sel < 0 || sel >= static_cast<int32_t>(listed.size())) return;
  qePCBView* view = listed[static_cast<size_t>(sel)];
  // Activating refreshes every pane, so a choice of the view that is already active is skipped.
  if (view != nullptr && view != host.ActiveDesignView()) host.ActivateDesignView(view);
}

std::string qeReadLinkWhole(const std::string& link) {
  // The link's length is not known before it is read: the buffer doubles
  // until the whole target fits.
  for (size_t size = 256; size <= (1u << 20); size *= 2) {
    std::string target(size, '\0');
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n < 0) return {};
    // readlink cuts a long target without an error, so a completely filled buffer may hold only
    // part of it. A target of 300 bytes fills the 256 buffer, then fits in 512; one of exactly 256
    // is also read twice.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
  }
  // Targets of 1 MiB or more give an empty string, just as a failed read does.
  return {};
}

}  // namespace qeLibrary
