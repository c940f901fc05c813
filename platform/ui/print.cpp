/*
 * Holds the list of known printers, remembers the user's default in the registry, runs the print
 * dialogs and makes the device contexts that jobs draw on. A job's settings first become a
 * concrete page through PageFor; a factory, when set, takes over before that and gets the raw
 * settings. Otherwise a PDF printer gets a device that asks for its file at StartDoc and forwards
 * to a cairo device, and other printers get the recording PrintDevice. Both expect StartDoc, then
 * StartPage and EndPage for each page, then EndDoc or Abort. The printer list and the factory are
 * shared by the whole process.
 */
#include "platform/ui/print.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/registry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/pdf_print.h"

namespace qeLibrary::plat::ui {

namespace {
// Built on first use and handed out by reference, so SetPrinters replaces the list in place. The
// order matters: the front entry is the fallback when a setup names no printer.
std::vector<PrinterInfo>& Known() {
  static std::vector<PrinterInfo> printers{PdfPrinter()};
  return printers;
}

// Where the default printer is kept, as the system keeps its own.
constexpr const char* kPrinterKey = "Software\\Norvane\\Printers";
constexpr const char* kDefaultValue = "Default";

// The PDF printer's device: the file is chosen when the document starts,
// then a cairo PDF device does the work.
class PdfFileDevice : public PrinterDC {
 public:
  PdfFileDevice(const PrinterInfo& page, Widget* owner) : page_(page), owner_(owner) {}
  int32_t PageWidth() const override { return page_.pageWidth; }
  int32_t PageHeight() const override { return page_.pageHeight; }
  int32_t Dpi() const override { return page_.dpi; }
  bool StartDoc(const std::string& title) override {
    if (pdf_) return false;
    FileDialogOptions options;
    options.save = true;
    options.title = "Print to File";
    options.fileName = title.empty() ? std::string("print.pdf") : title + ".pdf";
    options.filters = {{"PDF Files (*.pdf)", "*.pdf"}};
    std::string path;
    // A cancelled dialog leaves `pdf_` null, so the job is refused before any device exists.
    if (!ChooseFile(owner_ && owner_->Alive() ? owner_ : nullptr, options, path) || path.empty()) return false;
    pdf_ = std::make_unique<PdfPrintDevice>(path, page_);
    if (pdf_->StartDoc(title)) return true;
    pdf_.reset();
    return false;
  }
  bool StartPage() override { return pdf_ && pdf_->StartPage(); }
  bool EndPage() override { return pdf_ && pdf_->EndPage(); }
  bool EndDoc() override {
    // The device is dropped even when EndDoc fails, so a later StartDoc begins afresh and asks for
    // a file again.
    const bool done = pdf_ && pdf_->EndDoc();
    pdf_.reset();
    return done;
  }
  void Abort() override {
    if (pdf_) pdf_->Abort();
    pdf_.reset();
  }
  bool CopyBits(const BitsView& from, int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w, int32_t h) override {
    return pdf_ && pdf_->CopyBits(from, sx, sy, x, y, w, h);
  }
  void SelectFont(const std::string& face, int32_t height, int32_t weight) override {
    // Kept here because a font may be selected before StartDoc, when there is no inner device to
    // tell. TextOut hands it on before each text.
    face_ = face;
    height_ = height;
    weight_ = weight;
    if (pdf_) pdf_->SelectFont(face, height, weight);
  }
  bool TextOut(int32_t x, int32_t y, const std::string& text) override {
    if (!pdf_) return false;
    pdf_->SelectFont(face_, height_, weight_);
    return pdf_->TextOut(x, y, text);
  }

 private:
  PrinterInfo page_;
  Widget* owner_;
  std::unique_ptr<PdfPrintDevice> pdf_;
  std::string face_ = "Sans";
  int32_t height_ = 12, weight_ = 400;
};

// Null when the resolution or the page size is below 1, checked after the paper and orientation
// are applied. PrintDevice also gets the turned page, so passing `landscape` on would swap the
// sides back.
std::unique_ptr<PrinterDC> StandardDC(const PrinterInfo& printer, const PrinterSettings& settings, Widget* owner) {
  const PrinterInfo page = PageFor(printer, settings);
  if (page.dpi < 1 || page.pageWidth < 1 || page.pageHeight < 1) return nullptr;
  if (printer.kind == PrinterInfo::Kind::Pdf) return std::make_unique<PdfFileDevice>(page, owner);
  return std::make_unique<PrintDevice>(page);
}

PrinterDCFactory& Factory() {
  static PrinterDCFactory factory;
  return factory;
}

// `setup` changes only when the dialog is confirmed and any printer named in the answer is known.
// With an empty answer the current name stays, or the first known printer fills an empty one. The
// copies, orientation and page range are not touched here.
bool RunPrintModal(Widget* owner, PrintSetup& setup, const char* title) {
  Widget window("PrintDialog", nullptr, 0, title);
  window.SetProp("printer", setup.printer);
  window.Show(true);
  ModalSession s;
  s.kind = ModalKind::Print;
  s.text = title;
  s.window = &window;
  s.owner = owner && owner->Alive() ? owner->Handle() : 0;
  RunModal(s, nullptr, kIdCancel);
  if (s.result != kIdOk) return false;
  if (!s.answer.empty()) {
    bool known = false;
    for (const PrinterInfo& p : Known()) known |= p.name == s.answer;
    if (!known) return false;
    setup.printer = s.answer;
  }
  if (setup.printer.empty() && !Known().empty()) setup.printer = Known().front().name;
  return true;
}
}  // namespace

std::vector<PrinterInfo> Printers() { return Known(); }
void SetPrinters(const std::vector<PrinterInfo>& printers) { Known() = printers; }

PrinterInfo PdfPrinter() {
  PrinterInfo pdf;
  pdf.name = "PDF Printer";
  pdf.kind = PrinterInfo::Kind::Pdf;
  pdf.dpi = 600;
  pdf.pageWidth = 4960;  // A4 at 600 dpi
  pdf.pageHeight = 7016;
  pdf.papers = {{1, 215.9, 279.4},  {3, 279.4, 431.8}, {5, 215.9, 355.6}, {8, 297.0, 420.0},
                {9, 210.0, 297.0},  {11, 148.0, 210.0}, {66, 420.0, 594.0}};
  return pdf;
}

// The stored name counts only while a known printer still bears it, so a removed printer reads as
// no default.
std::string DefaultPrinter() {
  RegValue value;
  if (!Registry::CurrentUser().QueryValue(kPrinterKey, kDefaultValue, value) || value.type != RegType::String)
    return {};
  std::string name = value.data;
  // SetDefaultPrinter stores the text with a closing NUL, which would make the comparison below
  // fail.
  if (!name.empty() && name.back() == '\0') name.pop_back();
  for (const PrinterInfo& p : Known())
    if (p.name == name) return name;
  return {};
}

bool SetDefaultPrinter(const std::string& name) {
  bool known = false;
  for (const PrinterInfo& p : Known()) known |= p.name == name;
  if (!known) return false;
  Registry& reg = Registry::CurrentUser();
  // The key may not exist yet on first use, so it is created before the value is written.
  if (!reg.KeyExists(kPrinterKey) && !reg.CreateKey(kPrinterKey)) return false;
  return reg.SetValue(kPrinterKey, kDefaultValue, RegValue{RegType::String, name + std::string(1, '\0')});
}

// The first entry with the code wins; `paper` is left as it was when none matches.
bool FindPaper(const PrinterInfo& printer, int32_t code, PaperSize& paper) {
  for (const PaperSize& p : printer.papers)
    if (p.code == code) {
      paper = p;
      return true;
    }
  return false;
}

// Works on a copy, so the printer's own entry stays portrait. A paper that is not listed, or has
// no positive size, leaves the printer's page size in place, which is still turned for landscape.
PrinterInfo PageFor(const PrinterInfo& printer, const PrinterSettings& settings) {
  PrinterInfo page = printer;
  PaperSize paper;
  if (FindPaper(printer, settings.paper, paper) && paper.widthMm > 0.0 && paper.heightMm > 0.0) {
    const int32_t dpiY = printer.dpiY > 0 ? printer.dpiY : printer.dpi;
    // Millimetres to pixels, rounded to nearest: 210 mm at 300 dpi is 2480.3, so 2480, and 297 mm
    // is 3507.9, so 3508. Landscape then makes it 3508 x 2480.
    page.pageWidth = static_cast<int32_t>(paper.widthMm * printer.dpi / 25.4 + 0.5);
    page.pageHeight = static_cast<int32_t>(paper.heightMm * dpiY / 25.4 + 0.5);
  }
  if (settings.landscape) {
    std::swap(page.pageWidth, page.pageHeight);
    // The resolutions turn with the page.
    if (printer.dpiY > 0) {
      page.dpi = printer.dpiY;
      page.dpiY = printer.dpi;
    }
  }
  return page;
}

std::unique_ptr<PrinterDC> CreatePrinterDC(const PrinterInfo& printer, const PrinterSettings& settings,
                                           Widget* owner) {
  if (Factory()) return Factory()(printer, settings, owner);
  return StandardDC(printer, settings, owner);
}

void SetPrinterDCFactory(PrinterDCFactory factory) { Factory() = std::move(factory); }

bool ShowPrintDialog(Widget* owner, PrintSetup& setup) { return RunPrintModal(owner, setup, "Print"); }
bool ShowPrintSetup(Widget* owner, PrintSetup& setup) { return RunPrintModal(owner, setup, "Print Setup"); }

PrintDevice::PrintDevice(const PrinterInfo& printer, bool landscape)
    : printer_(printer), width_(printer.pageWidth), height_(printer.pageHeight) {
  if (landscape) std::swap(width_, height_);
}

void PrintDevice::FailAt(Step step, int32_t page) {
  hasFailure_ = true;
  failStep_ = step;
  failPage_ = page;
}

// The page number is worked out from the pages kept so far. With two finished, StartPage checks 2
// + 0 + 1 = 3, and EndPage or Copy inside that page checks 2 + 1 = 3 as well.
bool PrintDevice::Fails(Step step) const {
  if (!hasFailure_ || failStep_ != step) return false;
  if (step == Step::StartDoc || step == Step::EndDoc) return true;
  return static_cast<int32_t>(pages_.size()) + (inPage_ ? 1 : 0) + (step == Step::StartPage ? 1 : 0) == failPage_;
}

// Clears the pages of the document before, but the texts, copies and calls run on across
// documents.
bool PrintDevice::StartDoc(const std::string& title) {
  if (inDoc_ || Fails(Step::StartDoc)) {
    calls_.push_back("StartDoc failed");
    return false;
  }
  calls_.push_back("StartDoc");
  inDoc_ = true;
  title_ = title;
  pages_.clear();
  done_.clear();
  pageNumber_ = 0;
  return true;
}

bool PrintDevice::StartPage() {
  const std::string call = "StartPage " + std::to_string(pageNumber_ + 1);
  if (!inDoc_ || inPage_ || Fails(Step::StartPage)) {
    calls_.push_back(call + " failed");
    return false;
  }
  // A page too large for memory is a failing page, as a driver's would be.
  const int64_t bytes = static_cast<int64_t>(width_) * height_ * 4;
  if (width_ < 1 || height_ < 1 || bytes > INT32_MAX) {
    calls_.push_back(call + " failed");
    return false;
  }
  try {
    // 0xFF in every byte makes the page white. A4 at 600 dpi, 4960 x 7016, takes 139197440 bytes.
    current_.pixels.assign(static_cast<size_t>(bytes), 0xFF);
  } catch (const std::bad_alloc&) {
    current_ = Bitmap();
    calls_.push_back(call + " failed");
    return false;
  }
  current_.width = width_;
  current_.height = height_;
  inPage_ = true;
  ++pageNumber_;
  calls_.push_back(call);
  // Called last, so a hook already sees the page through Page(); in the EndPage hook Page() is
  // null again.
  if (hook_) hook_(Step::StartPage, pageNumber_);
  return true;
}

bool PrintDevice::EndPage() {
  const std::string call = "EndPage " + std::to_string(pageNumber_);
  // A failed EndPage leaves the page open, so EndDoc refuses too and Abort is the way out.
  if (!inPage_ || Fails(Step::EndPage)) {
    calls_.push_back(call + " failed");
    return false;
  }
  inPage_ = false;
  if (keepPages_) pages_.push_back(std::move(current_));
  current_ = Bitmap();
  calls_.push_back(call);
  if (hook_) hook_(Step::EndPage, pageNumber_);
  return true;
}

bool PrintDevice::EndDoc() {
  if (!inDoc_ || inPage_ || Fails(Step::EndDoc)) {
    calls_.push_back("EndDoc failed");
    return false;
  }
  calls_.push_back("EndDoc");
  inDoc_ = false;
  // Only here do the pages become visible through Pages(); until then they are held back, and
  // Abort discards them.
  done_ = std::move(pages_);
  pages_.clear();
  return true;
}

void PrintDevice::Abort() {
  calls_.push_back("AbortDoc");
  inDoc_ = inPage_ = false;
  pages_.clear();
  current_ = Bitmap();
}

// The bounds are offsets into the copy, not page positions. With x = -10, sx = 0, w = 50, a source
// 30 wide and a page 100 wide, left is 10 and right is min(50, 30, 110) = 30: source columns 10 to
// 29 land on page columns 0 to 19. A negative w or h gives an empty clip.
CopyClip ClipCopy(const BitsView& from, int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w, int32_t h,
                  int32_t pageWidth, int32_t pageHeight) {
  CopyClip c;
  c.left = std::max({c.left, -static_cast<int64_t>(sx), -static_cast<int64_t>(x)});
  c.top = std::max({c.top, -static_cast<int64_t>(sy), -static_cast<int64_t>(y)});
  c.right =
      std::min({static_cast<int64_t>(w), static_cast<int64_t>(from.width) - sx, static_cast<int64_t>(pageWidth) - x});
  c.bottom =
      std::min({static_cast<int64_t>(h), static_cast<int64_t>(from.height) - sy, static_cast<int64_t>(pageHeight) - y});
  return c;
}

bool PrintDevice::CopyBits(const BitsView& from, int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w, int32_t h) {
  const std::string call = "Copy " + std::to_string(pageNumber_);
  if (!inPage_ || Fails(Step::Copy)) {
    calls_.push_back(call + " failed");
    return false;
  }
  calls_.push_back(call);
  // Records the rectangle as asked for, before clipping, so a copy wholly off the page or without
  // pixels is still listed and succeeds.
  copies_.push_back(Copy{pageNumber_, x, y, w, h, sx, sy, from.width, from.height});
  if (from.bits == nullptr) return true;
  const CopyClip clip = ClipCopy(from, sx, sy, x, y, w, h, width_, height_);
  if (clip.Empty()) return true;
  const int64_t left = clip.left, top = clip.top, right = clip.right, bottom = clip.bottom;
  const size_t rowBytes = static_cast<size_t>(right - left) * 4;
  for (int64_t j = top; j < bottom; ++j) {
    // Both bitmaps keep their rows bottom-up.
    const int64_t srcRow = from.height - 1 - (sy + j), dstRow = height_ - 1 - (y + j);
    const uint8_t* src = from.bits + (srcRow * from.width + sx + left) * 4;
    uint8_t* dst = current_.pixels.data() + (dstRow * width_ + x + left) * 4;
    std::memcpy(dst, src, rowBytes);
  }
  return true;
}

void PrintDevice::SelectFont(const std::string& face, int32_t height, int32_t weight) {
  face_ = face;
  fontHeight_ = height;
  fontWeight_ = weight;
}

bool PrintDevice::TextOut(int32_t x, int32_t y, const std::string& text) {
  const std::string call = "Text " + std::to_string(pageNumber_);
  if (!inPage_) {
    calls_.push_back(call + " failed");
    return false;
  }
  calls_.push_back(call);
  // Each text carries its own copy of the font, so a later SelectFont leaves earlier records
  // alone.
  texts_.push_back(Text{pageNumber_, x, y, text, face_, fontHeight_, fontWeight_});
  return true;
}

}  // namespace qeLibrary::plat::ui
