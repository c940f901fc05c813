/*
 * Builds, fills, lays out and paints the start page. BuildItems creates the canvas, the lists and,
 * if the host offers one, the panel of running applications; OnInitDialog then sets fonts, fills
 * the lists and places everything, in that order. A navigation choice or a refill ends in
 * SetPageMode, which decides which list shows and invalidates the canvas, and the canvas calls
 * back into Paint. Paint draws its texts at the rectangles of hidden template items, so OnSize
 * moves painted text and real controls alike. The host supplies the data and carries out the
 * commands, and it may be null.
 */
#include "ui/qeStartPageDlg.h"

#include <algorithm>

#include "foundation/qeEnvironmentINI.h"
#include "ui/qeControlPicture.h"
#include "ui/qeRecentFileMgr.h"

namespace qeLibrary {

namespace {

// Set by CreateFonts and cleared when the window is destroyed or the object is deleted, whichever
// comes first. A page clears it only while it points to that page, so an old page going away does
// not unset a newer one.
qeStartPageDlg* g_current = nullptr;

constexpr uint32_t kThemeBand = 0x2B579A;  // the caption colour of the blue theme
constexpr uint32_t kThemeText = 0xFFFFFF;
constexpr uint32_t kRuleColour = 0xC6C6C6;

const char* const kNavigation[] = {"Recent", "Import", "Browse", "About"};

struct ImportSource {
  const char* text;
  bool enabled;
};
// The order matters: OnImport recognises a source by its row. Counted from 0 with the separator as
// row 10, "From Board Station Design Architect" is row 14, which IMPORT_DESIGN_ARCHITECT must
// match; a row added or removed above it shifts that number.
const ImportSource kImports[] = {
    {"From Allegro PCB Designer", true},
    {"From Altium Designer Layout", false},
    {"From Board Station Layout", true},
    {"From GDS", false},
    {"From Gerber", true},
    {"From Norvane Editor", true},
    {"From ODB++", true},
    {"From PADS Layout", true},
    {"From Xpedition Layout", true},
    {"From Zuken Layout", true},
    {nullptr, true},  // separator
    {"From EDIF Schematic", true},
    {"From Allegro Design Entry HDL", false},
    {"From Altium Designer Schematic", false},
    {"From Board Station Design Architect", true},
    {"From PADS Designer", true},
    {"From Xpedition xDX Designer", true},
    {"From Zuken Schematic", true},
};

plat::ui::DialogTemplate PageTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = qeStartPageDlg::TEMPLATE;
  t.caption = "Start Page";
  t.rect = {0, 0, 957, 507};
  // Items with these flags are never seen as controls. The title, version, heading and hint serve
  // as placeholders whose rectangles tell Paint where to draw.
  const uint32_t off = plat::ui::kItemHidden | plat::ui::kItemDisabled;
  t.items = {
      {plat::ui::kIdOk, ItemKind::Button, "OK", {0, 0, 75, 23}, off},
      {plat::ui::kIdCancel, ItemKind::Button, "Cancel", {0, 0, 75, 23}, off},
      {qeStartPageDlg::IDC_TITLE, ItemKind::Static, "", {42, 24, 294, 54}, off},
      {qeStartPageDlg::IDC_VERSION, ItemKind::Static, "", {42, 54, 294, 84}, off},
      {qeStartPageDlg::IDC_HEADING, ItemKind::Static, "", {331, 54, 583, 84}, off},
      {qeStartPageDlg::IDC_HINT, ItemKind::Static, "", {331, 270, 915, 300}, off},
      {qeStartPageDlg::IDC_NOSTARTUP, ItemKind::Check, "Do not show page on startup", {40, 340, 292, 370}, 0},
  };
  return t;
}

}  // namespace

// The painted ground of the page: it lies under every control.
class qeStartPageDlg::PageCanvas : public plat::ui::Widget {
 public:
  PageCanvas(plat::ui::Widget* parent, qeStartPageDlg& page) : Widget("View", parent, 0), page_(page) {
    SetProp("control", "qeStartPageCanvas");
    SetProp("underlay", "1");
  }
  // Makes a new picture of the current size on each paint, so a resize needs only an Invalidate.
  // The size is held at 0 or more.
  void OnPaint() override {
    const plat::WindowRect r = Rect();
    picture_ = qeMakePicture(std::max(0, r.right - r.left), std::max(0, r.bottom - r.top), 0xFFFFFF);
    page_.Paint(picture_);
    if (plat::ui::Presenter* p = plat::ui::GetPresenter()) p->OnPresent(Handle(), picture_);
  }
  const plat::ui::Bitmap& Picture() const { return picture_; }

 private:
  qeStartPageDlg& page_;
  plat::ui::Bitmap picture_;
};

qeStartPageDlg* qeStartPageDlg::Current() { return g_current; }

qeStartPageDlg::qeStartPageDlg(qeStartPageHost* host, plat::ui::Widget* owner)
    : Dialog(PageTemplate(), owner), m_host(host) {
  OnNotify(IDC_NAVIGATION, plat::ui::kNotifySelChange, [this] { OnNavigation(); });
  OnNotify(IDC_IMPORT, plat::ui::kNotifySelChange, [this] { OnImport(); });
  OnNotify(IDC_RECENT, plat::ui::kNotifySelChange, [this] { OnRecent(); });
  OnCommand(IDC_NOSTARTUP, [this] { OnStartupCheck(); });
}

qeStartPageDlg::~qeStartPageDlg() {
  if (g_current == this) g_current = nullptr;
}

void qeStartPageDlg::BuildItems(plat::ui::Widget& window) {
  // The canvas comes first so that every control lies above it.
  m_canvas = window.Add<PageCanvas>(&window, *this);
  Dialog::BuildItems(window);
  auto* vsep = window.Add<plat::ui::Static>(&window, IDC_VSEPARATOR);
  vsep->SetProp("etched", "1");
  auto* hsep = window.Add<plat::ui::Static>(&window, IDC_HSEPARATOR);
  hsep->SetProp("etched", "1");
  m_navigation = window.Add<qeBCGPListBox>(&window, IDC_NAVIGATION);
  m_import = window.Add<plat::ui::ListBox>(&window, IDC_IMPORT);
  m_recent = window.Add<qeBCGPRecentFilesListBox>(&window, IDC_RECENT, m_host);
  if (m_host) m_apps = m_host->MakeAppsPanel();
  // A panel that cannot be created is dropped, so the later tests of m_apps also mean that its
  // creation succeeded.
  if (m_apps && !m_apps->CreatePanel(&window)) m_apps.reset();
  if (m_apps) m_apps->FindRunningApplications();
}

// CreateFonts and FillLists use the list pointers without a null check, so BuildItems must have
// run before them. OnSize comes last because the list heights depend on the row counts.
bool qeStartPageDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  CreateFonts();
  FillLists();
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeStartPageDlg::DoDataExchange(plat::ui::DataExchange& dx) { dx.Check(IDC_NOSTARTUP, m_bDoNotShow); }

void qeStartPageDlg::OnWindowDestroyed() {
  if (g_current == this) g_current = nullptr;
}

void qeStartPageDlg::CreateFonts() {
  g_current = this;
  m_smallFont = {"Segoe UI", 13, false};
  m_largeFont = {"Segoe UI", 20, false};
  m_mediumFont = {"Segoe UI", 16, false};
  m_fontsMade = true;
  ShowStartupSetting();
  m_navigation->SetFont(m_mediumFont);
  m_recent->SetFont(m_smallFont);
  m_import->SetFont(m_smallFont);
  if (plat::ui::Widget* check = Item(IDC_NOSTARTUP)) check->SetFont(m_smallFont);
  if (plat::ui::Widget* hint = Item(IDC_HINT)) {
    hint->SetFont(m_mediumFont);
    hint->SetText(HINT);
  }
  if (m_apps && m_host) m_apps->SetControlsFont(m_host->UserInterfaceFont());
}

// Without a host or settings the box is shown unticked.
void qeStartPageDlg::ShowStartupSetting() {
  qeEnvironmentINI* settings = m_host ? m_host->Settings() : nullptr;
  m_bDoNotShow = settings && settings->m_doNotShowStartPage ? 1 : 0;
  UpdateData(false);
}

void qeStartPageDlg::FillLists() {
  // The image option follows the theme; the screen draws the images alike.
  const int32_t theme = m_host ? m_host->VisualTheme() : 20;
  // Without a host the theme counts as 20, which gives image option "0".
  const bool plainImages = theme == 19 || theme == 20 || theme == 21 || (theme >= 25 && theme <= 27);
  m_navigation->SetProp("imageoption", plainImages ? "0" : "4");
  m_import->SetProp("imageoption", plainImages ? "0" : "4");

  m_navigation->ResetContent();
  for (int32_t i = 0; i < 4; ++i) {
    m_navigation->AddString(kNavigation[i]);
    m_navigation->SetItemImage(i, i);
    m_navigation->SetItemHeight(i, 60);
  }
  m_navigation->SetCurSel(0);

  // Both lists stay hidden while they are rebuilt; SetPageMode at the end shows the right one. The
  // selected row is read before ResetContent and set again by index afterwards.
  m_import->Show(false);
  const int32_t importSel = m_import->CurSel();
  m_import->ResetContent();
  for (const ImportSource& source : kImports) {
    if (!source.text) {
      m_import->AddSeparator();
      continue;
    }
    const int32_t i = m_import->AddString(source.text);
    m_import->SetItemImage(i, 1);
    m_import->SetItemHeight(i, 26);
    if (!source.enabled) m_import->EnableItem(i, false);
  }
  m_import->SetCurSel(importSel);

  m_recent->Show(false);
  const int32_t recentSel = m_recent->CurSel();
  m_recent->ResetContent();
  if (qeRecentFileMgr* mgr = m_host ? m_host->RecentFiles() : nullptr) {
    mgr->RemoveFirstMissing();
    for (int32_t i = 0; i < qeRecentFileMgr::COUNT; ++i) {
      if (mgr->m_files[i].IsEmpty()) continue;
      const bool missing = mgr->IsMissing(i);
      // The list index stays the manager's index: free slots come last.
      const int32_t row = m_recent->AddString(std::string(mgr->m_files[i].GetText()) + (missing ? " (missing)" : ""));
      m_recent->SetItemHeight(row, 44);
      m_recent->SetItemImage(row, 0);
      m_recent->SetItemGrey(row, missing);
    }
  }
  m_recent->SetCurSel(recentSel);

  // A refill picks the mode anew: Recent when there is at least one document, otherwise Import
  // with the navigation list moved to match. A mode the user chose earlier is not kept.
  if (m_recent->Count() > 0) {
    SetPageMode(0);
  } else {
    m_navigation->SetCurSel(1);
    SetPageMode(1);
  }
  // The first fill comes before any size is known and leaves the placing to OnInitDialog. Later
  // refills place again, as the row counts may have changed.
  if (m_cx > 0) OnSize(m_cx, m_cy);
}

void qeStartPageDlg::SetPageMode(int32_t mode) {
  m_pageMode = mode;
  m_import->Show(mode == 1);
  // An empty recent list stays hidden even in its own mode. That uncovers the hint, which Paint
  // draws in every mode at a place the visible list otherwise covers.
  m_recent->Show(mode == 0 && m_recent->Count() > 0);
  Redraw();
}

void qeStartPageDlg::Redraw() {
  if (m_canvas) m_canvas->Invalidate();
}

void qeStartPageDlg::OnNavigation() {
  switch (m_navigation->CurSel()) {
    case 0:
      SetPageMode(0);
      break;
    case 1:
      SetPageMode(1);
      break;
    // About leaves the page mode alone, so the list on the right stays as it was.
    case 3:
      if (m_host) m_host->ShowAbout();
      break;
    default:
      break;  // Browse: nothing yet
  }
}

void qeStartPageDlg::OnImport() {
  const int32_t sel = m_import->CurSel();
  if (sel < 0) return;
  // A disabled source or the separator can still become the selected row, so the selection is
  // taken back here and the focus returns to the page.
  if (!m_import->ItemEnabled(sel) || m_import->IsSeparator(sel)) {
    m_import->SetCurSel(-1);
    if (Window()) Window()->SetFocus();
    return;
  }
  if (sel == IMPORT_DESIGN_ARCHITECT && m_host) m_host->ImportDesignArchitect();
}

void qeStartPageDlg::OnRecent() {
  const int32_t sel = m_recent->CurSel();
  // The row is passed on as the recent-file manager's index, which holds only while FillLists
  // keeps the two equal.
  if (sel >= 0 && m_host) m_host->OpenRecentDocument(sel, nullptr);
}

// The box is read into m_bDoNotShow first; the settings object and the settings file then both get
// that value.
void qeStartPageDlg::OnStartupCheck() {
  UpdateData(true);
  if (qeEnvironmentINI* settings = m_host ? m_host->Settings() : nullptr) {
    settings->m_doNotShowStartPage = m_bDoNotShow != 0;
    settings->WriteBool("GENERAL", "DONOTSHOWSTARTPAGE", m_bDoNotShow != 0);
  }
}

// The size is stored before the check for the title item, so a call that comes before the items
// exist is still remembered for FillLists.
void qeStartPageDlg::OnSize(int32_t cx, int32_t cy) {
  m_cx = cx;
  m_cy = cy;
  plat::ui::Widget* title = Item(IDC_TITLE);
  if (!title) return;
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* c = Item(id)) c->SetRect({x, y, x + w, y + h});
  };
  place(IDC_TITLE, 42, 24, 252, 30);
  place(IDC_VERSION, 42, 54, 252, 30);
  place(IDC_HEADING, 331, 54, 252, 30);
  place(IDC_VSEPARATOR, 293, 88, 1, std::max(0, cy - 88));
  place(IDC_HSEPARATOR, 40, 331, 254, 1);
  place(IDC_NAVIGATION, 0, 90, 293, 240);
  // The box keeps to the bottom edge but never rises above 340, just under the separator at 331. A
  // height of 507 puts it at 477, a height of 350 at 340.
  place(IDC_NOSTARTUP, 40, std::max(340, cy - 30), 252, 30);
  if (m_apps && m_apps->Window()) m_apps->Window()->SetRect({324, 103, 324 + 578, 103 + 157});
  // A list gets its full height only when the client height is at least that number; otherwise it
  // ends 13 pixels above the bottom edge. With 18 import rows the full height is 18 * 63 = 1134,
  // so a client height of 507 gives 507 - 274 = 233, and the list runs from 261 to 494.
  const int32_t importRows = m_import->Count() * 63, recentRows = m_recent->Count() * 63 + 279;
  place(IDC_IMPORT, 324, 261, 578, cy < importRows ? cy - 274 : importRows);
  place(IDC_RECENT, 324, 261, 578, cy < recentRows ? cy - 274 : recentRows);
  place(IDC_HINT, 331, 270, 584, 30);
  if (m_canvas) m_canvas->SetRect({0, 0, cx, cy});
  Redraw();
}

// The area below the left band is not filled here; it keeps the white that the canvas picture
// starts with.
void qeStartPageDlg::Paint(plat::ui::Bitmap& picture) {
  const int32_t w = picture.width, h = picture.height;
  qeFillPicture(picture, {0, 0, std::min(w, 293), std::min(h, 88)}, kThemeBand);
  qeFillPicture(picture, {293, 0, w, std::min(h, 88)}, BACKGROUND);
  qeFillPicture(picture, {293, 88, w, h}, 0xFFFFFF);
  // The text engine is made at the first paint and kept for the later ones.
  if (!m_engine) m_engine = qeMakeFaceEngine(false);
  auto area = [this](int32_t id) {
    plat::ui::Widget* c = Item(id);
    return c ? c->Rect() : plat::WindowRect{};
  };
  auto write = [&](int32_t id, const std::string& text, const plat::ui::Font& font, uint32_t colour) {
    const plat::WindowRect r = area(id);
    if (r.right <= r.left || !m_engine->SelectFont(font.face, font.height, 0)) return;
    const std::string shown = qeEllipsis(*m_engine, text, r.right - r.left);
    const int32_t top = r.top + (r.bottom - r.top - m_engine->Measure("Ag").height) / 2;
    qeDrawTextLine(picture, *m_engine, r.left, top, shown, colour, r);
  };
  write(IDC_TITLE, m_host ? m_host->EditionName() : "", m_largeFont, kThemeText);
  write(IDC_HEADING, m_pageMode == 0 ? "Recent" : "Import", m_largeFont, kThemeText);
  write(IDC_VERSION, m_host ? m_host->BuildDateText() : "", m_smallFont, kThemeText);
  write(IDC_HINT, HINT, m_smallFont, 0x000000);
  // A rule one pixel high, between the applications panel, which ends at 260, and the lists, which
  // start at 261.
  qeFillPicture(picture, {326, 260, 902, 261}, kRuleColour);
}

}  // namespace qeLibrary
