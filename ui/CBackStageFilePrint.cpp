/*
 * Runs the backstage's print page: it collects what to print and how, turns that into a qePrintJob
 * and sends the job to the chosen printer. InitPage fills the lists and the page grid, whose rows
 * are the layers of a board or the sheets of a schematic, and the change handlers keep the members
 * (range, settings, colour mode, sizing) in step with the controls. OnPrint calls DoPrint, which
 * opens the printer, has BuildJob translate the grid's checks into pages, has SizeJob measure the
 * paper and leaves the drawing to the modal progress dialog. Most steps ask the host for the
 * active view afresh, so a change of document has to activate the view before the grid is
 * refilled.
 */
#include "ui/CBackStageFilePrint.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "foundation/qeArchiveFile.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "platform/codepage.h"
#include "platform/ui/controls.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeIconComboBox.h"
#include "ui/qePrintProgressDlg.h"
#include "view/qePCBView.h"
#include "view/qePrintJob.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;

// The paper names by Windows paper code, in the code page of the design
// texts (the half and three-quarter signs are single bytes of it).
const char* const kPaperNames[] = {
    "  padding",
    "  Letter 8 1 / 2 x 11 in",
    "  Letter Small 8 1 / 2 x 11 in",
    "  Tabloid 11 x 17 in",
    "  Ledger 17 x 11 in",
    "  Legal 8 1 / 2 x 14 in",
    "  Statement 5 1 / 2 x 8 1 / 2 in",
    "  Executive 7 1 / 4 x 10 1 / 2 in",
    "  A3 297 x 420 mm",
    "  A4 210 x 297 mm",
    "  A4 Small 210 x 297 mm",
    "  A5 148 x 210 mm",
    "  B4(JIS) 250 x 354",
    "  B5(JIS) 182 x 257 mm",
    "  Folio 8 1 / 2 x 13 in",
    "  Quarto 215 x 275 mm",
    "  10x14 in",
    "  11x17 in",
    "  Note 8 1 / 2 x 11 in",
    "  Envelope #9 3 7 / 8 x 8 7 / 8",
    "  Envelope #10 4 1 / 8 x 9 1 / 2",
    "  Envelope #11 4 1 / 2 x 10 3 / 8",
    "  Envelope #12 4 \xBE" " x 11",
    "  Envelope #14 5 x 11 1 / 2",
    "  C size sheet",
    "  D size sheet",
    "  E size sheet",
    "  Envelope DL 110 x 220mm",
    "  Envelope C5 162 x 229 mm",
    "  Envelope C3  324 x 458 mm",
    "  Envelope C4  229 x 324 mm",
    "  Envelope C6  114 x 162 mm",
    "  Envelope C65 114 x 229 mm",
    "  Envelope B4  250 x 353 mm",
    "  Envelope B5  176 x 250 mm",
    "  Envelope B6  176 x 125 mm",
    "  Envelope 110 x 230 mm",
    "  Envelope Monarch 3.875 x 7.5 in",
    "  6 3 / 4 Envelope 3 5 / 8 x 6 1 / 2 in",
    "  US Std Fanfold 14 7 / 8 x 11 in",
    "  German Std Fanfold 8 1 / 2 x 12 in",
    "  German Legal Fanfold 8 1 / 2 x 13 in",
    "  B4(ISO) 250 x 353 mm",
    "  Japanese Postcard 100 x 148 mm",
    "  9 x 11 in",
    "  10 x 11 in",
    "  15 x 11 in",
    "  Envelope Invite 220 x 220 mm",
    "  RESERVED--DO NOT USE",
    "  RESERVED--DO NOT USE",
    "  Letter Extra 9 \xBD" " x 12 in",
    "  Legal Extra 9 \xBD" " x 15 in",
    "  Tabloid Extra 11.69 x 18 in",
    "  A4 Extra 9.27 x 12.69 in",
    "  Letter Transverse 8 \xBD" " x 11 in",
    "  A4 Transverse 210 x 297 mm",
    "  Letter Extra Transverse 9\xBD" " x 12 in",
    "  SuperA / SuperA / A4 227 x 356 mm",
    "  SuperB / SuperB / A3 305 x 487 mm",
    "  Letter Plus 8.5 x 12.69 in",
    "  A4 Plus 210 x 330 mm",
    "  A5 Transverse 148 x 210 mm",
    "  B5(JIS) Transverse 182 x 257 mm",
    "  A3 Extra 322 x 445 mm",
    "  A5 Extra 174 x 235 mm",
    "  B5(ISO) Extra 201 x 276 mm",
    "  A2 420 x 594 mm",
    "  A3 Transverse 297 x 420 mm",
    "  A3 Extra Transverse 322 x 445 mm",
    "  Japanese Double Postcard 200 x 148 mm",
    "  A6 105 x 148 mm",
    "  Japanese Envelope Kaku #2",
    "  Japanese Envelope Kaku #3",
    "  Japanese Envelope Chou #3",
    "  Japanese Envelope Chou #4",
    "  Letter Rotated 11 x 8 1 / 2 11 in",
    "  A3 Rotated 420 x 297 mm",
    "  A4 Rotated 297 x 210 mm",
    "  A5 Rotated 210 x 148 mm",
    "  B4(JIS) Rotated 364 x 257 mm",
    "  B5(JIS) Rotated 257 x 182 mm",
    "  Japanese Postcard Rotated 148 x 100 mm",
    "  ED 82 Double Japanese Postcard Rotated 148 x 200 mm",
    "  A6 Rotated 148 x 105 mm",
    "  Japanese Envelope Kaku #2 Rotated",
    "  Japanese Envelope Kaku #3 Rotated",
    "  Japanese Envelope Chou #3 Rotated",
    "  Japanese Envelope Chou #4 Rotated",
    "  B6(JIS) 128 x 182 mm",
    "  B6(JIS) Rotated 182 x 128 mm",
    "  12 x 11 in",
    "  Japanese Envelope You #4",
    "  Japanese Envelope You #4 Rotated",
    "  PRC 16K 146 x 215 mm",
    "  PRC 32K 97 x 151 mm",
    "  PRC 32K(Big) 97 x 151 mm",
    "  PRC Envelope #1 102 x 165 mm",
    "  PRC Envelope #2 102 x 176 mm",
    "  PRC Envelope #3 125 x 176 mm",
    "  PRC Envelope #4 110 x 208 mm",
    "  PRC Envelope #5 110 x 220 mm",
    "  PRC Envelope #6 120 x 230 mm",
    "  PRC Envelope #7 160 x 230 mm",
    "  PRC Envelope #8 120 x 309 mm",
    "  PRC Envelope #9 229 x 324 mm",
    "  PRC Envelope #10 324 x 458 mm",
    "  PRC 16K Rotated",
    "  PRC 32K Rotated",
    "  PRC 32K(Big) Rotated",
    "  PRC Envelope #1 Rotated 165 x 102 mm",
    "  PRC Envelope #2 Rotated 176 x 102 mm",
    "  PRC Envelope #3 Rotated 176 x 125 mm",
    "  PRC Envelope #4 Rotated 208 x 110 mm",
    "  PRC Envelope #5 Rotated 220 x 110 mm",
    "  PRC Envelope #6 Rotated 230 x 120 mm",
    "  PRC Envelope #7 Rotated 230 x 160 mm",
    "  PRC Envelope #8 Rotated 309 x 120 mm",
    "  PRC Envelope #9 Rotated 324 x 229 mm",
    "  PRC Envelope #10 Rotated 458 x 324 mm"
};
// The position in the table is the paper code, so the count is fixed: entry 0 is padding, 9 is A4
// and 118 is the last. A line added or lost would shift the names of the codes behind it, and the
// limits of 118 in FillPaperList rest on this size.
static_assert(sizeof kPaperNames / sizeof kPaperNames[0] == 119);

// FillPageGrid sorts layers by these id ranges: 1 to 0x0FFFFFFF are listed as physical layers,
// 0x10000000 to 0x1FFFFFFF as logical ones together with id 0, and ids above that get no row.
constexpr uint32_t kDisplayFirst = 0x10000000, kDisplayLast = 0x1FFFFFFF, kPhysicalLast = 0x0FFFFFFF;
constexpr uint32_t kLeftOutLayer = 0x60001000, kGeneralLayer = 0xE0000000;
constexpr int32_t kPaperA4 = 9;

// Icon numbers of the three icon lists' images.
constexpr int32_t kImageLandscape = 0, kImagePortrait = 1, kImagePaper = 2, kImageColour = 3, kImageGray = 4,
                  kImageBlackWhite = 5;

// The index is the colour mode handed to the print job, so the order must match the images in
// FillColorModeList. The texts are also compared when the selection changes.
const char* const kColourModes[] = {"  Color", "  Grayscale", "  Pure Black and White"};

// Works byte by byte and keeps the length, which lets ReplaceNoCase use positions found in the
// upper-case copy on the original text. The cast to unsigned char is needed because toupper is
// undefined for negative values, which bytes above 127 can be.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every occurrence of `word` (any letter case) replaced by `by`.
std::string ReplaceNoCase(const std::string& text, const std::string& word, const std::string& by) {
  // The search runs on the upper-case copy while the output is cut from the original, so the rest
  // of the name keeps its case. `word` must be upper case and not empty. With "TOP" and "!",
  // "Top_Stop" matches at 0 and at 5 and becomes "!_S!".
  const std::string upper = Upper(text);
  std::string out;
  size_t at = 0;
  for (size_t hit = upper.find(word); hit != std::string::npos; hit = upper.find(word, at)) {
    out.append(text, at, hit - at);
    out += by;
    at = hit + word.size();
  }
  out.append(text, at, std::string::npos);
  return out;
}

// The sort key of a display layer: TOP before the digits and letters,
// BOTTOM after them, numbers by value.
std::string LayerSortKey(const std::string& name) {
  // In byte order "!" comes before the digits and "~" after the letters, which puts the outer
  // layers at the two ends. "TOP" becomes "!", "Inner2" becomes "Inner00002" and "BOTTOM" becomes
  // "~". A name with both words is treated as a top one, since that test comes first.
  const std::string upper = Upper(name);
  std::string key = name;
  if (upper.find("TOP") != std::string::npos)
    key = ReplaceNoCase(name, "TOP", "!");
  else if (upper.find("BOTTOM") != std::string::npos)
    key = ReplaceNoCase(name, "BOTTOM", "~");
  // The padding comes last so that the numbers in a replaced name are widened as well, as in
  // "TOP2", which gives "!00002".
  return qePadDigitRuns(key);
}

// Turns a position and a size into the edges a WindowRect holds: At(507, 418, 400, 32) is {507,
// 418, 907, 450}.
plat::WindowRect At(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }

// Gives an empty string for a null text, from which a std::string must not be built.
std::string Str(const qeString& s) {
  const char* text = static_cast<const char*>(s);
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

// Widens each run of digits to five places with leading zeros, so that comparing text also orders
// by number: "L2" and "L10" become "L00002" and "L00010", where the plain texts would sort the
// other way round. Runs of five digits or more are copied unchanged, so the numeric order holds up
// to 99999.
std::string qePadDigitRuns(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end - i < 5) out.append(5 - (end - i), '0');
    out.append(text, i, end - i);
    i = end;
  }
  return out;
}

// Lists the views that can be named, in the order given. Null views and views without any name are
// left out, so an index into the result is not an index into `views`; callers take the view from
// the entry instead.
std::vector<qeDocumentListEntry> qeListDesignViews(const std::vector<qePCBView*>& views) {
  std::vector<qeDocumentListEntry> entries;
  for (qePCBView* view : views) {
    if (view == nullptr) continue;
    std::string text = Str(view->GetDesignName());
    if (text.empty() && view->GetInputFile() != nullptr && view->GetInputFile()->GetName() != nullptr) {
      const std::filesystem::path path(view->GetInputFile()->GetName());
      std::error_code error;
      // A directory keeps its whole name, while a file loses its last extension: a directory
      // "main.v2" stays "main.v2", and a file "main.v2.brd" also gives "main.v2". With the error
      // code, a path that cannot be examined raises no exception and is treated as a file.
      text = std::filesystem::is_directory(path, error) ? path.filename().string() : path.stem().string();
    }
    if (text.empty()) continue;
    entries.push_back({view, plat::Cp1252ToUtf8(text)});
  }
  return entries;
}

// Converted to UTF-8 once, on the first call, and then shared. The bytes \xBD and \xBE in the
// table become the half and three-quarter signs. The index is still the paper code, which
// FillPaperList and OnPaperChange rely on.
const std::vector<std::string>& CBackStageFilePrint::PaperNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const char* name : kPaperNames) list.push_back(plat::Cp1252ToUtf8(name));
    return list;
  }();
  return names;
}

// Binds the handlers by control id. The orientation, paper and colour lists are bound here too,
// although InitPage creates them later under the same ids. The three print options at the end are
// copied into members at each click, so BuildJob and OnPrint need not ask the boxes.
CBackStageFilePrint::CBackStageFilePrint(qePrintPageHost* host, plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner), m_host(host) {
  OnCommand(kPrintId, [this] { OnPrint(); });
  OnNotify(kDocumentId, plat::ui::kNotifySelChange, [this] { OnDocumentChange(); });
  OnNotify(kPrinterId, plat::ui::kNotifySelChange, [this] { OnPrinterChange(); });
  OnNotify(kOrientationId, plat::ui::kNotifySelChange, [this] { OnOrientationChange(); });
  OnNotify(kPaperId, plat::ui::kNotifySelChange, [this] { OnPaperChange(); });
  OnNotify(kColourId, plat::ui::kNotifySelChange, [this] { OnColorModeChange(); });
  OnNotify(kSizingId, plat::ui::kNotifySelChange, [this] { OnPageSizingChange(); });
  // The arrows and the copies box show one number: an arrow steps from what
  // was typed, and the box shows where the arrows went.
  OnNotify(kCopiesSpinId, plat::ui::kNotifySelChange, [this] {
    auto* spin = ItemAs<plat::ui::Spin>(kCopiesSpinId);
    plat::ui::Widget* copies = Item(kCopiesId);
    if (spin != nullptr && copies != nullptr) copies->SetText(std::to_string(spin->Pos()));
  });
  OnNotify(kCopiesId, plat::ui::kNotifyChange, [this] {
    // Passes a typed number on to the arrows: after 12 has been typed, the next step starts from
    // 12 and not from where the arrows last stood.
    auto* spin = ItemAs<plat::ui::Spin>(kCopiesSpinId);
    plat::ui::Widget* copies = Item(kCopiesId);
    if (spin != nullptr && copies != nullptr) spin->SetPos(std::atoi(copies->Text().c_str()));
  });
  OnCommand(kPagesId, [this] { OnPagesRange(); });
  OnCommand(kCurrentViewId, [this] { OnCurrentViewRange(); });
  OnCommand(kMergeId, [this] { OnMergeCheck(); });
  OnCommand(kNothingId, [this] { OnNothing(); });
  OnCommand(kAnythingId, [this] { OnAnything(); });
  OnCommand(kDateTimeId, [this] { m_printDateTime = Checked(kDateTimeId); });
  OnCommand(kPageNameId, [this] { m_printPageName = Checked(kPageNameId); });
  OnCommand(kKeepOpenId, [this] { m_keepOpen = Checked(kKeepOpenId); });
}

CBackStageFilePrint::~CBackStageFilePrint() {
  // The host keeps a plain pointer to the page; it is cleared here as well as when the window is
  // destroyed.
  if (m_host != nullptr) m_host->SetPrintPage(nullptr);
}

// Describes the standard controls. The three icon lists and the grid are missing from the items
// because InitPage adds them: the gap between the Settings and Print Information captions takes
// the lists (418 to 516), and the space above the Anything and Nothing buttons takes the grid (257
// to 617). Moving a control here means checking those rectangles too.
plat::ui::DialogTemplate CBackStageFilePrint::MakeTemplate() {
  plat::ui::DialogTemplate tmpl;
  tmpl.id = kTemplateId;
  tmpl.caption = "Print";
  tmpl.rect = {0, 0, 940, 680};
  tmpl.font = plat::ui::Font{"Segoe UI", 11, false};
  // Heights and caption widths leave room for GTK's themes: a combo box there
  // needs about 32 pixels, and a caption cut short wraps into the control below.
  tmpl.items = {
      DialogItem{kTitleId, ItemKind::Static, "Print", At(30, 20, 400, 40), plat::ui::kItemHidden},
      DialogItem{kDocumentId, ItemKind::Combo, "", At(32, 80, 400, 32), 0},
      DialogItem{kRangeCaptionId, ItemKind::Static, "Print Range", At(34, 135, 400, 30), 0},
      DialogItem{kCurrentViewId, ItemKind::Radio, " Current view", At(39, 170, 150, 30), plat::ui::kItemGroup},
      DialogItem{kPagesId, ItemKind::Radio, " Pages", At(39, 195, 150, 30), 0},
      DialogItem{kMergeId, ItemKind::Check, " Merge to one page", At(58, 220, 150, 30), 0},
      DialogItem{kAnythingId, ItemKind::Button, "Anything", At(278, 627, 73, 24), 0},
      DialogItem{kNothingId, ItemKind::Button, "Nothing", At(361, 627, 73, 24), 0},
      DialogItem{kLineId, ItemKind::Static, "", At(470, 135, 1, 500), 0},
      DialogItem{kPrintCaptionId, ItemKind::Static, "Print", At(503, 135, 45, 30), 0},
      DialogItem{kPrintId, ItemKind::Button, "Print", At(507, 178, 80, 80), 0},
      DialogItem{kCopiesCaptionId, ItemKind::Static, "Copies :", At(607, 185, 90, 24), 0},
      DialogItem{kCopiesId, ItemKind::Edit, "1", At(700, 181, 50, 28), 0},
      DialogItem{kCopiesSpinId, ItemKind::Spin, "", At(752, 181, 70, 28), 0},
      DialogItem{kSizingCaptionId, ItemKind::Static, "Page sizing :", At(607, 219, 90, 24), 0},
      DialogItem{kSizingId, ItemKind::Combo, "", At(700, 214, 120, 32), 0},
      DialogItem{kKeepOpenId, ItemKind::Check, " Do not close window after print", At(607, 252, 260, 24), 0},
      DialogItem{kPrinterCaptionId, ItemKind::Static, "Printer", At(503, 278, 400, 30), 0},
      DialogItem{kPrinterId, ItemKind::Combo, "", At(507, 318, 400, 32), 0},
      DialogItem{kSettingsCaptionId, ItemKind::Static, "Settings", At(503, 378, 400, 30), 0},
      DialogItem{kInfoCaptionId, ItemKind::Static, "Print Information", At(503, 548, 400, 32), 0},
      DialogItem{kDateTimeId, ItemKind::Check, " Date/Time", At(509, 583, 250, 30), 0},
      DialogItem{kPageNameId, ItemKind::Check, " Page name", At(509, 608, 250, 30), 0},
  };
  return tmpl;
}

bool CBackStageFilePrint::OnInitDialog() {
  Dialog::OnInitDialog();
  InitPage();
  return true;
}

void CBackStageFilePrint::OnWindowDestroyed() {
  // The added controls go with the window. Most methods test m_grid or their list for null, so
  // they turn into no-ops once the window is gone.
  m_grid = nullptr;
  m_orientation = m_paper = m_colour = nullptr;
  if (m_host != nullptr) m_host->SetPrintPage(nullptr);
}

qePCBView* CBackStageFilePrint::ActiveView() const { return m_host != nullptr ? m_host->ActiveDesignView() : nullptr; }

// Reads a check box or a radio button alike, by trying one kind and then the other. An id with no
// such control counts as not checked, so the answer before the window exists is false.
bool CBackStageFilePrint::Checked(int32_t id) const {
  if (auto* box = ItemAs<plat::ui::CheckBox>(id)) return box->Check() != 0;
  if (auto* radio = ItemAs<plat::ui::RadioButton>(id)) return radio->Checked();
  return false;
}

void CBackStageFilePrint::SetChecked(int32_t id, bool on) {
  if (auto* box = ItemAs<plat::ui::CheckBox>(id))
    box->SetCheck(on ? 1 : 0);
  else if (auto* radio = ItemAs<plat::ui::RadioButton>(id))
    radio->SetChecked(on);
}

void CBackStageFilePrint::EnableItem(int32_t id, bool on) {
  if (plat::ui::Widget* item = Item(id)) item->Enable(on);
}

void CBackStageFilePrint::ShowMessage(const std::string& text) {
  plat::ui::MessageBox(Window(), text, "Print", plat::ui::BoxButtons::Ok);
}

void CBackStageFilePrint::InitPage() {
  plat::ui::Widget* window = Window();
  if (window == nullptr) return;
  // The order matters from here on: the grid is made before the range is set, because OnPagesRange
  // works on its columns, and the host learns of the page last, when it is ready to be used.
  FillDocumentList();
  if (auto* print = ItemAs<plat::ui::Button>(kPrintId)) print->SetImage(442);
  // The range choices take the width of their text as the screen draws it
  // (" Merge to one page" was cut in 150 pixels), short of the line that
  // parts the page's two halves.
  for (int32_t id : {kCurrentViewId, kPagesId, kMergeId})
    if (plat::ui::Widget* choice = Item(id)) {
      plat::WindowRect r = choice->Rect();
      // The right edge moves out if the text needs it but stops at 465, five pixels short of the
      // dividing line at 470. The merge box starts at 58 with its edge at 208: a text 170 wide
      // moves the edge to 228, one 420 wide would reach 478 and is held at 465.
      r.right = std::min(465, std::max(r.right, r.left + plat::ui::FitWidth(*choice, choice->Text())));
      choice->SetRect(r);
    }
  m_copies = 1;
  if (plat::ui::Widget* copies = Item(kCopiesId)) copies->SetText("1");
  // The limits for the arrows beside the copies box, which start with the box at 1.
  if (auto* spin = ItemAs<plat::ui::Spin>(kCopiesSpinId)) spin->SetRange(1, 100);

  // The icon lists and the grid are controls of their own kind.
  m_orientation = window->Add<qeIconComboBox>(window, kOrientationId);
  m_orientation->SetRect(At(507, 418, 400, 32));
  m_paper = window->Add<qeIconComboBox>(window, kPaperId);
  m_paper->SetRect(At(507, 451, 400, 32));
  m_colour = window->Add<qeIconComboBox>(window, kColourId);
  m_colour->SetRect(At(507, 484, 400, 32));
  CreatePageGrid();

  // With no printer found this has already shown the message, and the page then stays visible but
  // disabled.
  const bool printers = EnumeratePrinters();
  if (printers) {
    for (qeIconComboBox* list : {m_orientation, m_paper, m_colour}) list->SetImageList(445, 16, 16);
    // Comes before the paper list, which is made from the papers of m_currentPrinter, set in here.
    FillPrinterList();
    FillPageSizingList();
    // Reset before the orientation and paper lists are filled, since both write their starting
    // choice into m_settings.
    m_settings = plat::ui::PrinterSettings{};
    FillOrientationList();
    FillPaperList();
    FillColorModeList();
    // The page starts on the range of pages: this sets m_range and the columns, and the next line
    // makes the radio button agree.
    OnPagesRange();
    SetChecked(kPagesId, true);
  } else {
    DisableAll();
  }
  UpdateMergeCheck();
  // Repeated after UpdateMergeCheck, which may set the state of the merge box, so that without a
  // printer the disabled state has the last word.
  if (!printers) DisableAll();
  if (m_host != nullptr) m_host->SetPrintPage(this);
}

void CBackStageFilePrint::DisableAll() {
  // The template covers just the controls it created; the icon lists and the grid were added by
  // hand and are disabled separately.
  for (const DialogItem& item : Template().items) EnableItem(item.id, false);
  for (int32_t id : {kOrientationId, kPaperId, kColourId}) EnableItem(id, false);
  SetGridEnabled(false);
}

// ---- Document list -----------------------------------------------------------

void CBackStageFilePrint::FillDocumentList() {
  // m_views runs parallel to the list: entry n of the list is the view m_views[n], which is how
  // OnDocumentChange finds it. Both are filled in the same loop and must be cleared together. If
  // the active view has no entry, nothing is selected.
  m_views.clear();
  auto* list = ItemAs<plat::ui::ComboBox>(kDocumentId);
  if (list == nullptr || m_host == nullptr) return;
  list->ResetContent();
  qePCBView* active = ActiveView();
  for (const qeDocumentListEntry& entry : qeListDesignViews(m_host->DesignViews())) {
    m_views.push_back(entry.view);
    const int32_t index = list->AddString(entry.text);
    if (entry.view == active) list->SetCurSel(index);
  }
}

void CBackStageFilePrint::OnDocumentChange() {
  auto* list = ItemAs<plat::ui::ComboBox>(kDocumentId);
  if (list == nullptr || m_host == nullptr) return;
  const int32_t sel = list->CurSel();
  if (sel < 0 || sel >= static_cast<int32_t>(m_views.size())) return;
  qePCBView* view = m_views[static_cast<size_t>(sel)];
  // Choosing the active document again changes nothing, so the checks made in the grid are kept.
  if (view == ActiveView()) return;
  // Must come first: FillPageGrid, OnPagesRange and UpdateMergeCheck work on ActiveView(), which
  // has to be the new view by then. The range goes back to pages because the grid now holds other
  // rows.
  m_host->ActivateDesignView(view);
  FillPageGrid();
  SetChecked(kPagesId, true);
  SetChecked(kCurrentViewId, false);
  OnPagesRange();
  UpdateMergeCheck();
}

// ---- Printers and settings -----------------------------------------------------

bool CBackStageFilePrint::EnumeratePrinters() {
  // Takes one snapshot of the printers. The lists and FindPrinter work from it, so a printer added
  // later is not known to the page until this runs again.
  m_printers = plat::ui::Printers();
  if (m_printers.empty()) {
    ShowMessage(std::string(kErrorPrefix) + "Cannot find printer device.");
    return false;
  }
  return true;
}

const plat::ui::PrinterInfo* CBackStageFilePrint::FindPrinter(const std::string& name) const {
  // The result points into m_printers and is good until that vector is filled again. An unknown
  // name gives null, which DoPrint reports as a missing printer.
  for (const plat::ui::PrinterInfo& p : m_printers)
    if (p.name == name) return &p;
  return nullptr;
}

// Needs at least one printer in m_printers, as InitPage ensures, because an entry is selected and
// its text read at the end. The names are sorted by their bytes, so capitals come before small
// letters and a position in the list says nothing about one in m_printers; the printer is looked
// up by name instead.
void CBackStageFilePrint::FillPrinterList() {
  auto* list = ItemAs<plat::ui::ComboBox>(kPrinterId);
  if (list == nullptr) return;
  list->ResetContent();
  std::vector<std::string> names;
  for (const plat::ui::PrinterInfo& p : m_printers) names.push_back(p.name);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) list->AddString(name);
  const std::string preferred = plat::ui::DefaultPrinter();
  // A default printer that is not in the list gives a negative index too and is handled like
  // having none.
  int32_t sel = preferred.empty() ? -1 : list->FindExact(preferred);
  // Without a default the second entry is taken; with one printer only,
  // that one (there is no second).
  if (sel < 0) sel = list->Count() > 1 ? 1 : 0;
  list->SetCurSel(sel);
  m_currentPrinter = list->ItemText(sel);
}

void CBackStageFilePrint::OnPrinterChange() {
  auto* list = ItemAs<plat::ui::ComboBox>(kPrinterId);
  if (list == nullptr || list->CurSel() < 0) return;
  // Set before FillPaperList, which looks the printer up under this name. The chosen paper stays
  // if the new printer offers it, otherwise A4 takes its place.
  m_currentPrinter = list->ItemText(list->CurSel());
  ChangePrinter();
  FillPaperList();
  FillOrientationList();
}

// The choice stays with this page: the user's default printer, which other
// programs use too, is left as it is. Paper and orientation carry over.
void CBackStageFilePrint::ChangePrinter() {}

void CBackStageFilePrint::FillPageSizingList() {
  auto* list = ItemAs<plat::ui::ComboBox>(kSizingId);
  if (list == nullptr) return;
  list->ResetContent();
  list->AddString("Actual Size");
  list->AddString("Fit");
  // The selected entry and m_actualSize have to say the same: "Fit" goes with 0, "Actual Size"
  // with 1.
  list->SetCurSel(list->FindExact("Fit"));
  m_actualSize = 0;
}

void CBackStageFilePrint::OnPageSizingChange() {
  auto* list = ItemAs<plat::ui::ComboBox>(kSizingId);
  if (list == nullptr || list->CurSel() < 0) return;
  // The choice is read from the text and not the index, with trailing blanks removed first; any
  // text other than "Actual Size" means fitting to the page.
  std::string text = list->ItemText(list->CurSel());
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  m_actualSize = text == "Actual Size" ? 1 : 0;
}

void CBackStageFilePrint::FillOrientationList() {
  if (m_orientation == nullptr) return;
  m_orientation->ResetContent();
  m_orientation->SetItemImage(m_orientation->AddString(kLandscape), kImageLandscape);
  m_orientation->SetItemImage(m_orientation->AddString(kPortrait), kImagePortrait);
  // Written together with the selection, so that the settings agree with the list before the user
  // touches it.
  m_settings.landscape = true;
  m_orientation->SetCurSel(0);
}

void CBackStageFilePrint::OnOrientationChange() {
  if (m_orientation == nullptr || m_orientation->CurSel() < 0) return;
  // Anything but the portrait text counts as landscape.
  m_settings.landscape = m_orientation->ItemText(m_orientation->CurSel()) != kPortrait;
}

// Offers the papers of the current printer by name. Only codes 1 to 118 have a name in the table,
// so others, such as a driver's own sizes, are left out. Since the names are sorted, a row's index
// is not the paper code, and OnPaperChange goes back from the text to the code.
void CBackStageFilePrint::FillPaperList() {
  if (m_paper == nullptr) return;
  m_paper->ResetContent();
  const std::vector<std::string>& names = PaperNames();
  const plat::ui::PrinterInfo* printer = FindPrinter(m_currentPrinter);
  std::vector<std::string> texts;
  if (printer != nullptr)
    for (const plat::ui::PaperSize& paper : printer->papers)
      if (paper.code >= 1 && paper.code <= 118) texts.push_back(names[static_cast<size_t>(paper.code)]);
  std::sort(texts.begin(), texts.end());
  for (const std::string& text : texts) m_paper->SetItemImage(m_paper->AddString(text), kImagePaper);
  // Checked before the code is used as an index into the names. A code out of range, or a paper
  // this printer lacks, leads to the A4 fallback below.
  const bool known = m_settings.paper >= 1 && m_settings.paper <= 118;
  int32_t sel = known ? m_paper->FindExact(names[static_cast<size_t>(m_settings.paper)]) : -1;
  if (sel < 0) {
    sel = m_paper->FindExact(names[kPaperA4]);
    m_settings.paper = kPaperA4;
  }
  m_paper->SetCurSel(sel);
}

void CBackStageFilePrint::OnPaperChange() {
  if (m_paper == nullptr || m_paper->CurSel() < 0) return;
  const std::string text = m_paper->ItemText(m_paper->CurSel());
  const std::vector<std::string>& names = PaperNames();
  // Searches from code 0 upwards and takes the first match. Two codes can share a text: 48 and 49
  // are both the reserved entry, and the answer is then 48.
  for (size_t code = 0; code < names.size(); ++code)
    if (names[code] == text) {
      m_settings.paper = static_cast<int32_t>(code);
      return;
    }
}

void CBackStageFilePrint::FillColorModeList() {
  if (m_colour == nullptr) return;
  m_colour->ResetContent();
  const int32_t images[] = {kImageColour, kImageGray, kImageBlackWhite};
  // The row, the text, the image and the mode number share one index, so mode 1 is grayscale with
  // the gray image.
  for (int32_t i = 0; i < 3; ++i) m_colour->SetItemImage(m_colour->AddString(kColourModes[i]), images[i]);
  m_colour->SetCurSel(0);
  m_colorMode = 0;
}

void CBackStageFilePrint::OnColorModeChange() {
  if (m_colour == nullptr || m_colour->CurSel() < 0) return;
  // Matched by text against the same table that filled the list; the index of the match is the
  // mode for the job.
  const std::string text = m_colour->ItemText(m_colour->CurSel());
  for (int32_t i = 0; i < 3; ++i)
    if (text == kColourModes[i]) m_colorMode = i;
}

// ---- Page grid -------------------------------------------------------------------

void CBackStageFilePrint::CreatePageGrid() {
  plat::ui::Widget* window = Window();
  m_grid = window->Add<qeCBCGPGridCtrl>(window, kGridId);
  m_grid->SetRect(At(59, 257, 375, 360));
  m_grid->m_pOwner = this;
  // The grid takes plain functions with an owner pointer, so the lambdas capture nothing and get
  // the page back by a cast from m_pOwner, which must be this page. The press is noted in phase 0
  // and the release is handled in phase 1, so that OnGridRelease can compare the box with its
  // value at the press.
  m_grid->m_pfnOnLButtonDown = [](void* owner, uint32_t, int32_t x, int32_t y, int32_t phase) {
    if (phase == 0) static_cast<CBackStageFilePrint*>(owner)->OnGridPress(x, y);
  };
  m_grid->m_pfnOnLButtonUp = [](void* owner, uint32_t, int32_t x, int32_t y, int32_t phase) {
    if (phase == 1) static_cast<CBackStageFilePrint*>(owner)->OnGridRelease(x, y);
  };
  // The other methods address the columns through the kCol constants, so the order here has to
  // stay the same. The first column has no width and no title: it carries the layer id or sheet
  // number of the row as text.
  m_grid->AddColumn("", 0);
  m_grid->AddColumn("All", 37);
  m_grid->AddColumn("Print", 37);
  m_grid->AddColumn("Name", 262);
  FillPageGrid();
}

// Creates a group when its first row arrives and returns the same one afterwards; `group` is the
// caller's variable, with 0 for "not yet made". A design without physical layers therefore shows
// no empty Physical Layer heading.
int32_t CBackStageFilePrint::AddGroupRow(int32_t& group, const std::string& caption) {
  if (group != 0) return group;
  group = m_grid->AddGroup(caption);
  // The caption stands over the All, Print and Name cells.
  m_grid->SetCell(group, kColAll, plat::ui::GridCell::Text(caption));
  // Merging works on display positions, not row handles, so the handle is translated first; a
  // group that is not displayed is left unmerged.
  const int32_t shown = m_grid->DisplayIndex(group);
  if (shown >= 0) m_grid->MergeCells(kColAll, shown, kColName, shown);
  return group;
}

// Adds one line with two unchecked boxes; `parent` is a group, or 0 for a row at the top level, as
// the sheets use. The id is written as decimal text, which the readers turn back with strtoul or
// atoi; the largest 32-bit value has ten digits and fits the buffer.
void CBackStageFilePrint::AddLayerRow(int32_t parent, uint32_t id, const std::string& name) {
  const int32_t row = m_grid->AddRow(parent);
  char text[16];
  std::snprintf(text, sizeof text, "%u", id);
  m_grid->SetCell(row, kColId, plat::ui::GridCell::Text(text));
  m_grid->ReplaceItem(row, kColAll, std::make_unique<qeBCGPGridCheckItem>(false));
  m_grid->ReplaceItem(row, kColPrint, std::make_unique<qeBCGPGridCheckItem>(false));
  // Keeps the name in the design's own code page for the printer, while the cell below shows it as
  // UTF-8. The map is keyed by row handle and has to be cleared whenever the rows are deleted.
  m_rowNames[row] = name;
  plat::ui::GridCell nameCell = plat::ui::GridCell::Text(plat::Cp1252ToUtf8(name));
  nameCell.readOnly = true;
  m_grid->SetCell(row, kColName, nameCell);
}

// Rebuilds the rows from the active view. For a board, the physical layers come first in the order
// of the layer map, then the logical ones by sort key; for a schematic, the sheets in their own
// order. That order is more than looks, since BuildJob numbers a board's pages by walking the rows
// from the top.
void CBackStageFilePrint::FillPageGrid() {
  if (m_grid == nullptr) return;
  m_grid->ClearSelection();
  m_grid->DeleteAll();
  m_rowNames.clear();
  qePCBView* view = ActiveView();
  if (view == nullptr) return;
  m_grid->BeginUpdate();
  if (view->GetBoardPtr() != nullptr) {
    ShowMergedColumns();
    std::map<std::string, std::pair<uint32_t, std::string>> sorted;
    std::vector<std::pair<uint32_t, std::string>> physical;
    if (const qeMgrLayer::LayerMap* layers = view->GetLayerMap()) {
      for (auto it = layers->GetIterator(); it.GetNode() != nullptr;) {
        // The key is read before GetNext, which returns the layer and moves the iterator on to the
        // next one.
        const uint32_t id = it.GetKey();
        const qePcbLayer* layer = it.GetNext();
        if (layer == nullptr) continue;
        const std::string name = Str(layer->GetName());
        if (id >= kDisplayFirst && id <= kDisplayLast) {
          if (!layer->IsExcluded()) sorted[LayerSortKey(name)] = {id, name};
        } else if (id >= 1 && id <= kPhysicalLast) {
          if (!layer->IsExcluded() && id != kLeftOutLayer) physical.emplace_back(id, name);
        } else if (id == 0) {
          // Id 0 is listed among the logical layers without asking whether it is excluded, unlike
          // the other two kinds.
          sorted[LayerSortKey(name)] = {id, name};
        }
      }
    }
    int32_t physicalGroup = 0, logicalGroup = 0;
    for (const auto& [id, name] : physical) AddLayerRow(AddGroupRow(physicalGroup, "Physical Layer"), id, name);
    for (const auto& [key, layer] : sorted)
      AddLayerRow(AddGroupRow(logicalGroup, "Logical Layer"), layer.first, layer.second);
  } else if (const qeSchematic* schematic = view->GetSchematic()) {
    ShowMergedColumns();
    const qeContainerVector<qeSchSheet*>& sheets = schematic->GetSheets();
    for (int32_t i = 0; i < sheets.GetCount(); ++i) {
      const qeSchSheet* sheet = sheets.GetAt(i);
      if (sheet == nullptr) continue;
      AddLayerRow(0, static_cast<uint32_t>(sheet->GetNumber()), Str(sheet->GetName()));
    }
  }
  m_grid->EndUpdate();
  // New rows start unchecked; this checks the ones the view is showing, so the page opens with the
  // current picture selected.
  MirrorViewVisibility();
  m_grid->Invalidate();
}

// Gives the handles of the layer or sheet rows in display order, without the group headings. Loops
// over the grid go through here so that they never treat a heading as a layer. Without a grid the
// result is empty.
std::vector<int32_t> CBackStageFilePrint::DataRows() const {
  std::vector<int32_t> rows;
  if (m_grid == nullptr) return rows;
  for (int32_t row : m_grid->DisplayRows())
    if (!m_grid->IsGroup(row)) rows.push_back(row);
  return rows;
}

// A missing cell and a cell that is no check box both count as unchecked, so group rows and the
// Name column can be asked without a test beforehand.
bool CBackStageFilePrint::RowChecked(int32_t row, int32_t col) const {
  const plat::ui::GridCell* cell = m_grid != nullptr ? m_grid->Cell(row, col) : nullptr;
  return cell != nullptr && cell->type == plat::ui::CellType::Check && cell->check;
}

void CBackStageFilePrint::SetRowChecked(int32_t row, int32_t col, bool on) {
  if (m_grid == nullptr) return;
  const plat::ui::GridCell* cell = m_grid->Cell(row, col);
  if (cell == nullptr || cell->type != plat::ui::CellType::Check || cell->check == on) return;
  // Changes a copy of the cell, so its other properties survive, and writes nothing if the box
  // already has the wanted value.
  plat::ui::GridCell changed = *cell;
  changed.check = on;
  m_grid->SetCell(row, col, changed);
}

// Gives the name as displayed, in UTF-8; the name sent to the printer comes from m_rowNames
// instead.
std::string CBackStageFilePrint::RowName(int32_t row) const {
  const plat::ui::GridCell* cell = m_grid != nullptr ? m_grid->Cell(row, kColName) : nullptr;
  return cell != nullptr ? cell->text : std::string();
}

// A check column is as wide as its title as the screen draws it, at the
// least: "Print" in 37 pixels read "Pr...".
void CBackStageFilePrint::SetCheckColumnWidth(int32_t col, int32_t width) {
  // A width of 0 hides the column and must stay 0, so only other widths are raised to fit the
  // title: 37 becomes 45 if the title needs 45.
  if (width > 0) width = std::max(width, plat::ui::FitWidth(*m_grid, m_grid->ColumnTitle(col)));
  m_grid->SetColumnWidth(col, width);
}

// The columns for separate pages: a layer checked under Print gets a page of its own, one checked
// under All is added to each of those pages.
void CBackStageFilePrint::ShowPageColumns() {
  if (m_grid == nullptr) return;
  SetCheckColumnWidth(kColAll, 37);
  SetCheckColumnWidth(kColPrint, 37);
  m_grid->SetColumnWidth(kColName, 262);
}

// The columns where All has no meaning, for a merged page or a schematic. Print takes 74, the 37
// of both check columns together, so that the Name column hardly moves. The boxes in the hidden
// column keep their values, and BuildJob does not read them in these cases.
void CBackStageFilePrint::ShowMergedColumns() {
  if (m_grid == nullptr) return;
  SetCheckColumnWidth(kColAll, 0);
  SetCheckColumnWidth(kColPrint, 74);
  m_grid->SetColumnWidth(kColName, 262);
}

// Sets the Print column to what the view shows now, replacing the checks that were there; the All
// column is not touched. A board can have several visible layers, a schematic has one active
// sheet, so the search ends at the first match there.
void CBackStageFilePrint::MirrorViewVisibility() {
  qePCBView* view = ActiveView();
  if (m_grid == nullptr || view == nullptr) return;
  const std::vector<int32_t> rows = DataRows();
  for (int32_t row : rows) SetRowChecked(row, kColPrint, false);
  const qeDisplayDB& display = view->GetDisplay();
  for (int32_t row : rows) {
    const plat::ui::GridCell* id = m_grid->Cell(row, kColId);
    if (id == nullptr) continue;
    if (view->GetBoardPtr() != nullptr) {
      if (display.IsLayerVisible(static_cast<uint32_t>(std::strtoul(id->text.c_str(), nullptr, 10))))
        SetRowChecked(row, kColPrint, true);
    } else if (std::atoi(id->text.c_str()) == display.GetActiveSheet()) {
      SetRowChecked(row, kColPrint, true);
      break;
    }
  }
}

// Checks All for the layers that the view maps to kGeneralLayer, so they appear on each page by
// default. It adds checks and removes none, so boxes the user has set under All stay set.
void CBackStageFilePrint::PresetAllColumn() {
  qePCBView* view = ActiveView();
  if (m_grid == nullptr || view == nullptr) return;
  for (int32_t row : DataRows()) {
    const plat::ui::GridCell* id = m_grid->Cell(row, kColId);
    if (id == nullptr) continue;
    const auto layer = static_cast<uint32_t>(std::strtoul(id->text.c_str(), nullptr, 10));
    if (view->GetDisplay().GetLayerMapping(layer) == kGeneralLayer) SetRowChecked(row, kColAll, true);
  }
}

// Merging applies to boards. With a schematic the box is cleared as well as disabled, because
// OnPagesRange and BuildJob read its value and not whether it can be clicked.
void CBackStageFilePrint::UpdateMergeCheck() {
  qePCBView* view = ActiveView();
  if (view != nullptr && view->GetBoardPtr() == nullptr && view->GetSchematic() != nullptr) {
    SetChecked(kMergeId, false);
    EnableItem(kMergeId, false);
  } else {
    EnableItem(kMergeId, HasPrinters());
  }
}

void CBackStageFilePrint::SetGridEnabled(bool on) {
  if (m_grid == nullptr) return;
  m_grid->Enable(on);
  // Disabling, write protection and colours are switched together, so the grid looks the way it
  // behaves.
  m_grid->SetReadOnly(!on);
  // Enabled: white with black text; disabled: greyed.
  m_grid->SetProp("colours", on ? "FFFFFF,000000" : "FAFAFA,C8C8C8");
}

// ---- Range ------------------------------------------------------------------------

void CBackStageFilePrint::OnPagesRange() {
  // Must run before the test below: it can clear the merge box, whose value then decides which
  // columns are shown.
  UpdateMergeCheck();
  qePCBView* view = ActiveView();
  if (view != nullptr && view->GetBoardPtr() != nullptr && !Checked(kMergeId)) {
    ShowPageColumns();
    PresetAllColumn();
  } else {
    ShowMergedColumns();
  }
  // BuildJob goes by this member and not by the radio buttons, so both range handlers have to set
  // it.
  m_range = qePrintJob::kRangePages;
  SetGridEnabled(true);
  EnableItem(kAnythingId, true);
  EnableItem(kNothingId, true);
  if (m_grid != nullptr) m_grid->ClearSelection();
}

void CBackStageFilePrint::OnCurrentViewRange() {
  m_range = qePrintJob::kRangeCurrentView;
  EnableItem(kMergeId, false);
  EnableItem(kAnythingId, false);
  EnableItem(kNothingId, false);
  // Brings the Print column back to what is on the screen before the grid is locked. The page
  // names of a current-view job are taken from these checks, so they must describe the view and
  // not an earlier choice by the user.
  MirrorViewVisibility();
  SetGridEnabled(false);
  if (m_grid != nullptr) {
    m_grid->ClearSelection();
    m_grid->Invalidate();
  }
}

void CBackStageFilePrint::OnMergeCheck() {
  // Merging is a way of printing pages, so a click on the box also moves the range there. The two
  // radio buttons are set one by one, and OnPagesRange then reads the new state of the box and
  // picks the columns.
  SetChecked(kCurrentViewId, false);
  SetChecked(kPagesId, true);
  OnPagesRange();
}

// ---- Check columns ---------------------------------------------------------------

void CBackStageFilePrint::OnNothing() {
  // Both columns are cleared, as a layer left under All would otherwise still be added to pages
  // chosen later.
  for (int32_t row : DataRows()) {
    SetRowChecked(row, kColPrint, false);
    SetRowChecked(row, kColAll, false);
  }
  if (m_grid != nullptr) {
    m_grid->ClearSelection();
    m_grid->SetFocus();
  }
}

void CBackStageFilePrint::OnAnything() {
  // Sets Print alone. Under All, a layer would be added to each page, which selecting the whole
  // list does not ask for.
  for (int32_t row : DataRows()) SetRowChecked(row, kColPrint, true);
  if (m_grid != nullptr) {
    m_grid->ClearSelection();
    m_grid->SetFocus();
  }
}

void CBackStageFilePrint::OnGridPress(int32_t x, int32_t y) {
  if (m_grid == nullptr) return;
  // Notes the place and the value of the box before the click takes effect, for OnGridRelease to
  // compare. A press below the last row leaves m_pressRow at 0, the value for no row.
  m_pressInHeader = y < m_grid->HeaderHeight();
  m_pressRow = 0;
  m_pressCol = m_grid->HitTestColumn(x);
  const int32_t index = m_grid->HitTestRow(y);
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  if (index >= 0 && index < static_cast<int32_t>(shown.size())) m_pressRow = shown[static_cast<size_t>(index)];
  m_pressValue = m_pressRow != 0 && RowChecked(m_pressRow, m_pressCol);
}

void CBackStageFilePrint::OnGridRelease(int32_t x, int32_t y) {
  // While a cell is being edited the mouse belongs to the editor, and a click within the header is
  // no click on a box.
  if (m_grid == nullptr || m_grid->Editing()) return;
  if (y < m_grid->HeaderHeight() && m_pressInHeader) return;
  const int32_t col = m_grid->HitTestColumn(x);
  if (col != kColAll && col != kColPrint) return;
  const int32_t index = m_grid->HitTestRow(y);
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  if (index < 0 || index >= static_cast<int32_t>(shown.size())) return;
  const int32_t row = shown[static_cast<size_t>(index)];
  if (m_grid->IsGroup(row)) return;
  const plat::ui::GridCell* cell = m_grid->Cell(row, col);
  if (cell == nullptr || cell->type != plat::ui::CellType::Check) return;
  // The click may already have flipped the box; otherwise this release does.
  const bool toggled = row == m_pressRow && col == m_pressCol && cell->check != m_pressValue;
  // Both cases give the same result. A box that was off at the press and is on now was flipped by
  // the grid, so its value is taken as it is; if it is still off, the opposite is taken, which is
  // on again. Flipping without this test would undo the grid's own change.
  ApplyCheckToSelection(row, col, toggled ? cell->check : !cell->check);
}

// Gives the clicked row and the selected rows the same value in that column, rather than flipping
// each, so a mixed selection ends up uniform.
void CBackStageFilePrint::ApplyCheckToSelection(int32_t row, int32_t col, bool value) {
  SetRowChecked(row, col, value);
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  for (const plat::ui::GridRange& range : m_grid->SelectionRanges()) {
    // Selection ranges count display positions. They are cut to the rows that exist, and headings
    // inside them are skipped: a range from 3 to 9 in a grid of 8 rows touches positions 3 to 7.
    for (int32_t i = std::max(0, range.top); i <= range.bottom && i < static_cast<int32_t>(shown.size()); ++i) {
      const int32_t r = shown[static_cast<size_t>(i)];
      if (!m_grid->IsGroup(r)) SetRowChecked(r, col, value);
    }
  }
  m_grid->Invalidate();
}

// ---- Printing ------------------------------------------------------------------------

void CBackStageFilePrint::OnPrint() {
  // Read from the box at this moment, so a number typed last counts even if no arrow was used.
  if (plat::ui::Widget* copies = Item(kCopiesId)) m_copies = std::atoi(copies->Text().c_str());
  std::string message;
  const bool done = DoPrint(message);
  if (done) {
    // Last use of the page on success: closing the backstage may take the page with it. The
    // success text in `message` is not shown, since this path returns first.
    if (!m_keepOpen && m_host != nullptr) m_host->CloseBackstage();
    return;
  }
  // An empty message means there is nothing to report, and the page simply stays open.
  if (!message.empty()) ShowMessage(message);
}

// Turns the page's choices into the list of layers or sheets for each printed page. On failure it
// returns false with `message` set, and the job may be partly filled, so the caller has to drop
// it. It does not set the paper size; SizeJob does that.
bool CBackStageFilePrint::BuildJob(qePrintJob& job, std::string& message) {
  const std::string error = kErrorPrefix;
  qePCBView* view = ActiveView();
  if (view == nullptr) {
    message = error + "View is null or empty.";
    return false;
  }
  job.range = m_range;
  job.colorMode = m_colorMode;
  job.actualSize = m_actualSize;
  job.printDateTime = m_printDateTime ? 1 : 0;
  job.printPageName = m_printPageName ? 1 : 0;
  const bool board = view->GetBoardPtr() != nullptr;
  if (!board && view->GetSchematic() == nullptr) {
    message = error + "There is no any design opened.";
    return false;
  }
  auto idOf = [this](int32_t row) {
    const plat::ui::GridCell* cell = m_grid->Cell(row, kColId);
    return cell != nullptr ? cell->text : std::string();
  };
  // The page names go to the printer as the design holds them.
  auto nameOf = [this](int32_t row) {
    auto it = m_rowNames.find(row);
    return qeString(it != m_rowNames.end() ? it->second.c_str() : "");
  };
  // Empty without a grid, so the two lambdas above, which use m_grid or its rows, are not reached
  // in that case.
  const std::vector<int32_t> rows = m_grid != nullptr ? DataRows() : std::vector<int32_t>();
  if (m_range == qePrintJob::kRangePages) {
    int32_t counter = 0;
    if (board) {
      const bool merged = Checked(kMergeId);
      for (int32_t row : rows) {
        if (!RowChecked(row, kColPrint)) continue;
        // Merged layers all go to page 1, so the counter stays there; otherwise each checked row
        // opens the next page.
        counter = merged ? 1 : counter + 1;
        job.AddToPage(counter, static_cast<uint32_t>(std::strtoul(idOf(row).c_str(), nullptr, 10)));
        job.pageNames.Add(nameOf(row));
      }
      if (!merged) {
        // Counted after the Print rows have made their pages, as the All layers are spread over
        // the existing pages and open none themselves. With layers 1 and 2 under Print and layer
        // 28 under All, page 1 holds 1 and 28, and page 2 holds 2 and 28.
        const int32_t pages = job.pages.GetCount();
        for (int32_t row : rows) {
          if (!RowChecked(row, kColAll)) continue;
          for (int32_t page = 1; page <= pages; ++page)
            job.AddToPage(page, static_cast<uint32_t>(std::strtoul(idOf(row).c_str(), nullptr, 10)));
        }
      }
    } else {
      for (size_t i = 0; i < rows.size(); ++i) {
        if (!RowChecked(rows[i], kColPrint)) continue;
        ++counter;
        const int32_t position = m_grid->DisplayIndex(rows[i]);
        job.AddToPage(position + 1, static_cast<uint32_t>(std::atoi(idOf(rows[i]).c_str())));
        job.pageNames.Add(nameOf(rows[i]));
      }
    }
    // Checks under All do not count here: without a row under Print there is no page to add them
    // to.
    if (counter < 1) {
      message = error + "There is no any selected page.";
      return false;
    }
    job.pageCount = counter;
  } else {
    const qeDisplayDB& display = view->GetDisplay();
    // A board takes its layers from the view's own visibility table and not from the grid, so
    // visible layers that have no row are printed too. Either way the result is a single page.
    if (board) {
      for (auto v = display.GetLayerVisibilityIterator(); v.GetNode() != nullptr; v++)
        if (display.IsLayerVisible(v.GetKey())) job.AddToPage(1, v.GetKey());
    } else {
      job.AddToPage(1, static_cast<uint32_t>(display.GetActiveSheet()));
    }
    // The names come from the Print column, which OnCurrentViewRange has set to match the view.
    for (int32_t row : rows)
      if (RowChecked(row, kColPrint)) job.pageNames.Add(nameOf(row));
    job.pageCount = 1;
  }

  return true;
}

// Sets the page size in dots by way of whole millimetres, so a fraction of a millimetre is dropped
// at the edge. At 600 dpi a width of 4960 dots is 209.97 mm, cut to 209, which gives 4937 dots.
// The area for drawing starts out the same as the page.
void CBackStageFilePrint::SizeJob(qePrintJob& job, const plat::ui::PrinterDC& dc) {
  // A resolution of 0 would divide by zero below, so 1 is the least.
  const int32_t dpiX = std::max(1, dc.Dpi()), dpiY = std::max(1, dc.DpiY());
  const auto horzMm = static_cast<int32_t>(dc.PageWidth() * 25.4 / dpiX);
  const auto vertMm = static_cast<int32_t>(dc.PageHeight() * 25.4 / dpiY);
  job.resolution = dpiX;
  job.pageWidth = job.areaWidth = static_cast<int32_t>(horzMm * dpiX / 25.4);
  job.pageHeight = job.areaHeight = static_cast<int32_t>(vertMm * dpiY / 25.4);
}

// Prints one job from start to end and returns true only if the document was completed. The checks
// run from cheap to costly, and each failure leaves its text in `message` for OnPrint to show.
// Once the dialog has run, each path ends the printer's document either with EndDoc or with Abort.
bool CBackStageFilePrint::DoPrint(std::string& message) {
  const std::string error = kErrorPrefix;
  if (m_host == nullptr) {
    message = error + "Frame is null or empty.";
    return false;
  }
  qePCBView* view = ActiveView();
  if (view == nullptr) {
    message = error + "View is null or empty.";
    return false;
  }
  const plat::ui::PrinterInfo* printer = FindPrinter(m_currentPrinter);
  // A copy, so that the number of copies goes to this print and m_settings keeps only what the
  // lists have set.
  plat::ui::PrinterSettings settings = m_settings;
  settings.copies = m_copies;
  std::unique_ptr<plat::ui::PrinterDC> dc =
      printer != nullptr ? plat::ui::CreatePrinterDC(*printer, settings, Window()) : nullptr;
  if (dc == nullptr) {
    message = error + "Cannot find printer device.";
    return false;
  }

  qePrintJob job;
  // The printer context is freed by its unique_ptr if this fails; no dialog has used it by then.
  if (!BuildJob(job, message)) return false;

  SizeJob(job, *dc);

  std::string docName;
  if (auto* list = ItemAs<plat::ui::ComboBox>(kDocumentId); list != nullptr && list->CurSel() >= 0)
    docName = list->ItemText(list->CurSel());
  // The context points to the job, the printer and the view without owning them. They are locals
  // or belong to the host, and they outlive the dialog because DoModal returns only when it is
  // finished.
  qePrintJobContext context;
  context.job = &job;
  context.dc = dc.get();
  context.docName = docName;
  context.view = view;
  const plat::ui::Font font{"Segoe UI", 11, false};
  qePrintProgressDlg dialog(&context, docName, m_currentPrinter, Window(), &font);
  dialog.DoModal();
  // The document is closed here and not in the dialog, so printing counts as done only after
  // EndDoc has succeeded too.
  if (dialog.Printed()) {
    if (!dc->EndDoc()) {
      dc->Abort();
      message = error + "Failed to complete printing";
      return false;
    }
    message = "successfully printed";
    return true;
  }
  if (dialog.WaitError()) {
    dc->Abort();
    message = error + "Failed to start printing";
    return false;
  }
  // Neither printed nor failed while waiting: the dialog's own text is passed on, and if it is
  // empty OnPrint shows no box.
  message = dialog.Message();
  dc->Abort();
  return false;
}

}  // namespace qeLibrary
