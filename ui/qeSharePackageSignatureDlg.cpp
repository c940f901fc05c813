/*
 * Backs a dialog page whose five texts and logo path live in members, with the controls acting as
 * a view of them. LoadSignature fills the members from the owner's host and the registry and then
 * shows them; edit notifications copy typed text back. State gathers the members into one struct,
 * which SaveSignature and ShowTexts walk through the kValues table. A logo change sets m_logoPath
 * and calls ShowLogo, which decodes the file and refits the view; the Add and Delete buttons then
 * also tell the host. Typed text reaches the registry when SaveSignature is called, not before.
 */
#include "ui/qeSharePackageSignatureDlg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "foundation/qeMsg.h"
#include "foundation/qeRegistry.h"
#include "platform/files.h"
#include "platform/user.h"
#include "platform/ui/picture.h"
#include "ui/qeControlPicture.h"
#include "ui/qeLogoPicture.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;
using plat::WindowRect;

// Takes a size where WindowRect wants edges: At(9, 151, 602, 49) gives {9, 151, 611, 200}.
WindowRect At(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left, top, left + width, top + height};
}

// Ties an edit control to its registry value name and its struct member, so loading, saving and
// showing can share one loop.
struct Value {
  int32_t id;
  const char* name;
  std::string qeSharePackageSignature::*text;
};

// A further text needs a row here and also its own lines in ReadRegistry, State and LoadSignature,
// plus a change handler in the constructor.
const Value kValues[] = {
    {qeSharePackageSignatureDlg::kCompanyId, "Company Name", &qeSharePackageSignature::company},
    {qeSharePackageSignatureDlg::kAuthorId, "Author", &qeSharePackageSignature::author},
    {qeSharePackageSignatureDlg::kEmailId, "E-Mail", &qeSharePackageSignature::email},
    {qeSharePackageSignatureDlg::kPhoneId, "Phone Number", &qeSharePackageSignature::phone},
    {qeSharePackageSignatureDlg::kWebsiteId, "Website", &qeSharePackageSignature::website},
};

}  // namespace

// The logo: a window that shows the decoded picture like a view's.
class qeSharePackageSignatureDlg::LogoView : public qeLogoView {
 public:
  LogoView(plat::ui::Widget* parent, const plat::ui::Bitmap& picture) : qeLogoView(parent, kLogoId, picture) {}
};

// MakeTemplate runs before the base class and m_owner exist, so it is static and gets the font
// from the `owner` parameter. An owner font without a face name is passed as null, which selects
// the default font.
qeSharePackageSignatureDlg::qeSharePackageSignatureDlg(qeSharePackageSetupDlg& owner)
    : Dialog(MakeTemplate(owner.Template().font.face.empty() ? nullptr : &owner.Template().font), nullptr),
      m_owner(owner) {
  OnCommand(kAddId, [this] { OnBtnAdd(); });
  OnCommand(kDeleteId, [this] { OnBtnDelete(); });
  // These handlers keep the members equal to the edits, so State never has to ask the controls.
  OnNotify(kCompanyId, plat::ui::kNotifyChange, [this] { TakeEdit(kCompanyId, m_company); });
  OnNotify(kAuthorId, plat::ui::kNotifyChange, [this] { TakeEdit(kAuthorId, m_author); });
  OnNotify(kEmailId, plat::ui::kNotifyChange, [this] { TakeEdit(kEmailId, m_email); });
  OnNotify(kPhoneId, plat::ui::kNotifyChange, [this] { TakeEdit(kPhoneId, m_phone); });
  OnNotify(kWebsiteId, plat::ui::kNotifyChange, [this] { TakeEdit(kWebsiteId, m_website); });
}

qeSharePackageSignatureDlg::~qeSharePackageSignatureDlg() = default;

plat::ui::DialogTemplate qeSharePackageSignatureDlg::MakeTemplate(const plat::ui::Font* font) {
  plat::ui::DialogTemplate tmpl;
  tmpl.id = kTemplateId;
  tmpl.rect = {0, 0, 632, 300};
  tmpl.font = font != nullptr ? *font : plat::ui::Font{"MS Shell Dlg", 8, false};
  // The items carry empty rectangles here; Layout gives them their places once the window exists.
  tmpl.items = {
      DialogItem{kCompanyLabelId, ItemKind::Static, "Company :", {}, 0},
      DialogItem{kCompanyId, ItemKind::Edit, "", {}, 0},
      DialogItem{kAuthorLabelId, ItemKind::Static, "Author :", {}, 0},
      DialogItem{kAuthorId, ItemKind::Edit, "", {}, 0},
      DialogItem{kEmailLabelId, ItemKind::Static, "E-mail :", {}, 0},
      DialogItem{kEmailId, ItemKind::Edit, "", {}, 0},
      DialogItem{kPhoneLabelId, ItemKind::Static, "Phone :", {}, 0},
      DialogItem{kPhoneId, ItemKind::Edit, "", {}, 0},
      DialogItem{kWebsiteLabelId, ItemKind::Static, "Website :", {}, 0},
      DialogItem{kWebsiteId, ItemKind::Edit, "", {}, 0},
      DialogItem{kLogoLabelId, ItemKind::Static, "Logo Image", {}, 0},
      DialogItem{kLineId, ItemKind::Group, "", {}, 0},
      DialogItem{kLogoFrameId, ItemKind::Group, "", {}, 0},
      DialogItem{kAddId, ItemKind::Button, "Add", {}, 0},
      DialogItem{kDeleteId, ItemKind::Button, "Delete", {}, 0},
      DialogItem{kSizeHintId, ItemKind::Static, "Image size should be 600x47 pixels", {}, 0},
      DialogItem{kFileSizeHintId, ItemKind::Static, "# The file size can be up to more than 1mb.", {},
                 plat::ui::kItemHidden | plat::ui::kItemDisabled},
  };
  return tmpl;
}

// The base class must build the template's items first, because the lookups and the Layout call
// below work on them.
void qeSharePackageSignatureDlg::BuildItems(plat::ui::Widget& window) {
  Dialog::BuildItems(window);
  m_logoView = window.Add<LogoView>(&window, m_logo);
  // The rule under "Logo Image" and the white field the logo sits in.
  if (auto* line = dynamic_cast<plat::ui::Static*>(window.FindChild(kLineId))) line->SetSwatch(kShadowColour);
  if (auto* frame = dynamic_cast<plat::ui::Static*>(window.FindChild(kLogoFrameId))) frame->SetSwatch(0xFFFFFF);
  const WindowRect r = window.Rect();
  Layout(r.right - r.left, r.bottom - r.top);
}

bool qeSharePackageSignatureDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  ShowLogo(true);
  return true;
}

void qeSharePackageSignatureDlg::OnSize(int32_t width, int32_t height) { Layout(width, height); }

void qeSharePackageSignatureDlg::Layout(int32_t w, int32_t h) {
  // The page has two equal columns split at m. At a width of 632, m is 316 and the edits are 226
  // wide: the left ones span 80 to 306, the right ones 396 to 622, leaving 10 at the page's edge.
  const int32_t m = w / 2;
  // The text rows and the logo frame keep fixed distances from the top, while the buttons and
  // hints hang from the bottom edge through h.
  const std::pair<int32_t, WindowRect> places[] = {
      {kCompanyLabelId, At(10, 18, 70, 20)},       {kCompanyId, At(80, 14, m - 90, 22)},
      {kAuthorLabelId, At(10, 50, 70, 20)},        {kAuthorId, At(80, 46, m - 90, 22)},
      {kEmailLabelId, At(10, 82, 70, 20)},         {kEmailId, At(80, 78, m - 90, 22)},
      {kPhoneLabelId, At(m + 10, 50, 70, 20)},     {kPhoneId, At(m + 80, 46, m - 90, 22)},
      {kWebsiteLabelId, At(m + 10, 18, 70, 20)},   {kWebsiteId, At(m + 80, 14, m - 90, 22)},
      {kLogoLabelId, At(10, 114, 82, 20)},         {kLineId, At(96, 124, w - 106, 1)},
      {kLogoFrameId, At(9, 151, 602, 49)},         {kAddId, At(10, h - 32, 80, 22)},
      {kDeleteId, At(100, h - 32, 80, 22)},        {kSizeHintId, At(190, h - 28, 232, 20)},
      {kFileSizeHintId, At(390, h - 50, 232, 20)},
  };
  for (const auto& [id, rect] : places)
    if (plat::ui::Widget* item = Item(id)) item->SetRect(rect);
  // The view is null until BuildItems has added it, and a layout may be asked for before that.
  if (m_logoView != nullptr && m_logoView->Alive()) m_logoView->SetRect(LogoRect());
}

// The right edge stays at 610, one pixel inside the frame that ends at 611. A 300x40 picture gets
// {310, 152, 610, 192}; without a picture the full 600x47 field is used, and larger pictures are
// capped to it.
WindowRect qeSharePackageSignatureDlg::LogoRect() const {
  const int32_t width = m_logo.width > 0 ? std::min(m_logo.width, kLogoWidth) : kLogoWidth;
  const int32_t height = m_logo.height > 0 ? std::min(m_logo.height, kLogoHeight) : kLogoHeight;
  return At(610 - width, 152, width, height);
}

// Input goes to the owning dialog instead of the base class, so keys act on the whole dialog; this
// page's own OnOK and OnCancel do nothing.
bool qeSharePackageSignatureDlg::PreTranslate(const plat::ui::InputEvent& event) {
  return m_owner.PreTranslate(event);
}

void qeSharePackageSignatureDlg::TakeEdit(int32_t id, std::string& text) {
  if (auto* edit = ItemAs<plat::ui::Edit>(id)) text = edit->Text();
}

std::string qeSharePackageSignatureDlg::ComputerName() { return plat::GetComputerName(); }

// The texts are cleared first because ReadRegistry leaves them untouched when the key does not
// exist, and those of an earlier load would remain.
void qeSharePackageSignatureDlg::LoadSignature() {
  m_logoPath = m_owner.Host().GetPackageLogoPath();
  m_company.clear();
  m_author.clear();
  m_email.clear();
  m_phone.clear();
  m_website.clear();
  ReadRegistry();
  // The computer's name becomes an ordinary author text here, so a later SaveSignature stores it
  // like a typed one.
  if (m_author.empty()) m_author = ComputerName();
  ShowTexts();
  ShowLogo(false);
}

// A value missing under an existing key reads as "" and so empties its text. The logo path is not
// among the values and keeps its content.
void qeSharePackageSignatureDlg::ReadRegistry() {
  if (!qeRegKeyExists(QE_SIGNATURE_KEY)) return;
  qeSharePackageSignature texts;
  for (const Value& value : kValues)
    texts.*value.text = static_cast<const char*>(qeRegGetString(QE_SIGNATURE_KEY, value.name, ""));
  m_company = texts.company;
  m_author = texts.author;
  m_email = texts.email;
  m_phone = texts.phone;
  m_website = texts.website;
}

void qeSharePackageSignatureDlg::SaveSignature() {
  // The first save creates the key; if that fails, nothing is written.
  if (!qeRegKeyExists(QE_SIGNATURE_KEY) && !qeRegCreateKey(QE_SIGNATURE_KEY)) return;
  const qeSharePackageSignature texts = State();
  for (const Value& value : kValues) {
    const std::string& text = texts.*value.text;
    // A removed value reads back as empty, so an author cleared by the user returns as the
    // computer's name at the next LoadSignature.
    if (text.empty())
      qeRegDeleteValue(QE_SIGNATURE_KEY, value.name);
    else
      qeRegSetString(QE_SIGNATURE_KEY, value.name, text.c_str());
  }
}

void qeSharePackageSignatureDlg::ShowTexts() {
  // Works on a copy, so a change notification raised by SetText can write the members without
  // altering the texts still to be shown.
  const qeSharePackageSignature texts = State();
  for (const Value& value : kValues)
    if (plat::ui::Widget* edit = Item(value.id)) edit->SetText(texts.*value.text);
}

// A logo may come from a received package: its file is read within a size
// bound and its header's size is checked before it is decoded.
void qeSharePackageSignatureDlg::ShowLogo(bool reload) {
  // With `reload` the host's path replaces the page's own, including one just chosen or cleared.
  if (reload) m_logoPath = m_owner.Host().GetPackageLogoPath();
  // Decoding comes before placing, because LogoRect takes its size from m_logo. A width of 0
  // counts as no picture below.
  qeReadLogoPicture(m_logoPath, kFaceColour, m_logo);
  if (plat::ui::Widget* frame = Item(kLogoFrameId)) frame->SetRect(At(9, 151, 602, 49));
  if (m_logoView != nullptr && m_logoView->Alive()) {
    m_logoView->SetRect(LogoRect());
    m_logoView->SetProp("picture", m_logo.width > 0 ? m_logoPath : std::string());
    m_logoView->Invalidate();
    m_logoView->Paint();
  }
}

void qeSharePackageSignatureDlg::OnBtnAdd() {
  plat::ui::FileDialogOptions options;
  options.title = "Select Image File";
  options.filters = {{"Image File (*.png)", "*.png"}};
  std::string chosen;
  // Leaving the file dialog without a choice returns before OnBtnDelete, so the present logo
  // stays.
  if (!plat::ui::ChooseFile(Window(), options, chosen) || chosen.empty()) return;
  // The old logo is dropped first, so the host gets two calls: an empty path, then the chosen one.
  OnBtnDelete();
  m_logoPath = chosen;
  ShowLogo(false);
  m_owner.Host().SetBackgroundImage(m_logoPath);
}

void qeSharePackageSignatureDlg::OnBtnDelete() {
  m_logoPath.clear();
  // Passing true would fetch the host's path again and undo the clearing above, as the host is
  // told afterwards.
  ShowLogo(false);
  m_owner.Host().SetBackgroundImage(std::string());
}

qeSharePackageSignature qeSharePackageSignatureDlg::State() const {
  qeSharePackageSignature state;
  state.company = m_company;
  state.author = m_author;
  state.email = m_email;
  state.phone = m_phone;
  state.website = m_website;
  state.logoPath = m_logoPath;
  return state;
}

}  // namespace qeLibrary
