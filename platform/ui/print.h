// Printers, the print and print-setup dialogs, and a print device that
// records each page as a bitmap.
//
// There is no spooler here: a print job draws its pages into bitmaps of
// the printer's page size, which the device keeps (tests read them; an
// export may write them). Failures can be asked for at a given step and
// page, so the callers' error paths can be driven.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

// One paper a printer takes: its code (the Windows paper numbering, 9 A4,
// 8 A3) and its portrait size in millimetres.
struct PaperSize {
  int32_t code = 0;
  double widthMm = 0.0, heightMm = 0.0;
};

struct PrinterInfo {
  enum class Kind { Recording, Pdf };
  std::string name;
  int32_t dpi = 300;
  int32_t pageWidth = 2480;   // pixels of a portrait page (A4 at 300 dpi)
  int32_t pageHeight = 3508;
  // The papers it takes; none: only its own page size.
  std::vector<PaperSize> papers{};
  Kind kind = Kind::Recording;
  // Vertical resolution when it differs from `dpi` (0: the same).
  int32_t dpiY = 0;
};

// The printers known here, the default one first. The PDF printer unless
// set (the kit's tests start with one recording printer).
std::vector<PrinterInfo> Printers();
void SetPrinters(const std::vector<PrinterInfo>& printers);
// The system's printer: writes the document as a PDF file it asks for.
PrinterInfo PdfPrinter();

// The user's default printer, kept in the platform's registry file; empty
// when none is set or the one set is no longer known.
std::string DefaultPrinter();
bool SetDefaultPrinter(const std::string& name);

struct PrintSetup {
  std::string printer;  // empty: the default
  int32_t copies = 1;
  bool landscape = false;
  int32_t fromPage = 1;
  int32_t toPage = 0;  // 0: to the last
};

// The print dialog and the print-setup dialog: modals of kind Print that
// take scripted answers (the answer text names the printer; empty keeps
// the current one). True when confirmed; `setup` then holds the choice.
bool ShowPrintDialog(Widget* owner, PrintSetup& setup);
bool ShowPrintSetup(Widget* owner, PrintSetup& setup);

// Pixels in the rasteriser's layout (blue, green, red, unused; rows
// bottom-up, width * 4 bytes a row), read-only.
struct BitsView {
  const uint8_t* bits = nullptr;
  int32_t width = 0, height = 0;
};

// The part of a w x h copy from (sx, sy) of `from` to (x, y) on a page of
// pageWidth x pageHeight that lies inside both, as offsets from the copy's
// corner; in 64 bits so that no argument can overflow.
struct CopyClip {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
};
CopyClip ClipCopy(const BitsView& from, int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w, int32_t h,
                  int32_t pageWidth, int32_t pageHeight);

// A printer's device context as a print job sees it: a document of pages,
// pictures copied onto a page and texts in one selected font, in device
// pixels with (0, 0) at the page's top-left corner. Used by one thread at a
// time.
class PrinterDC {
 public:
  virtual ~PrinterDC() = default;
  virtual int32_t PageWidth() const = 0;
  virtual int32_t PageHeight() const = 0;
  virtual int32_t Dpi() const = 0;
  // The vertical resolution (most printers: the same as Dpi).
  virtual int32_t DpiY() const { return Dpi(); }
  virtual bool StartDoc(const std::string& title) = 0;
  virtual bool StartPage() = 0;
  virtual bool EndPage() = 0;
  virtual bool EndDoc() = 0;
  // Drops the document: nothing of it is kept.
  virtual void Abort() = 0;
  // Copies w x h pixels of `from`, starting at its pixel (sx, sy) (top-down
  // coordinates), to (x, y) of the current page; what lies outside either
  // is left out. False outside a page or when the device fails.
  virtual bool CopyBits(const BitsView& from, int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  // The font of TextOut: a face name, the character height in device
  // pixels and a weight (400 normal, 700 bold).
  virtual void SelectFont(const std::string& face, int32_t height, int32_t weight) = 0;
  // One line of text whose character cell's top-left corner is (x, y).
  virtual bool TextOut(int32_t x, int32_t y, const std::string& text) = 0;
};

// A printer that keeps what it was given: the pages as bitmaps, the texts
// (recorded with their place and font, not drawn), and the order of the
// calls. Failures can be asked for at a step and page.
class PrintDevice : public PrinterDC {
 public:
  enum class Step { StartDoc, StartPage, EndPage, EndDoc, Copy };
  explicit PrintDevice(const PrinterInfo& printer, bool landscape = false);

  // Makes `step` fail on page `page` (1-based; any page for StartDoc and
  // EndDoc).
  void FailAt(Step step, int32_t page = 1);

  bool StartDoc(const std::string& title) override;
  // Begins a page: a white bitmap of the page size to draw into.
  bool StartPage() override;
  Bitmap* Page() { return inPage_ ? &current_ : nullptr; }
  bool EndPage() override;
  bool EndDoc() override;
  // Drops the job: nothing of it is kept.
  void Abort() override;
  bool CopyBits(const BitsView& from, int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w, int32_t h) override;
  void SelectFont(const std::string& face, int32_t height, int32_t weight) override;
  bool TextOut(int32_t x, int32_t y, const std::string& text) override;

  int32_t PageWidth() const override { return width_; }
  int32_t PageHeight() const override { return height_; }
  int32_t Dpi() const override { return printer_.dpi; }
  int32_t DpiY() const override { return printer_.dpiY > 0 ? printer_.dpiY : printer_.dpi; }

  struct Text {
    int32_t page = 0;  // 1-based page of the document
    int32_t x = 0, y = 0;
    std::string text, face;
    int32_t height = 0, weight = 0;
  };
  // Every text written, in order (kept after Abort, for the callers' tests).
  const std::vector<Text>& Texts() const { return texts_; }
  struct Copy {
    int32_t page = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;  // the rectangle asked for on the page
    int32_t sx = 0, sy = 0;              // its corner in the source
    int32_t sourceWidth = 0, sourceHeight = 0;
  };
  // Every picture copied, in order.
  const std::vector<Copy>& Copies() const { return copies_; }
  // The calls in order: "StartDoc", "StartPage 2", "Copy 2", "Text 2",
  // "EndPage 2", "EndDoc", "AbortDoc" (a failed call ends in " failed").
  const std::vector<std::string>& Calls() const { return calls_; }
  // Called on the printing thread after every successful StartPage and
  // EndPage with the step and the page number, so a test can hold the job
  // there while it looks or cancels.
  void SetPageHook(std::function<void(Step, int32_t)> hook) { hook_ = std::move(hook); }
  bool InDoc() const { return inDoc_; }
  const std::string& Title() const { return title_; }
  // With false, finished pages are counted but not kept (a long job whose
  // pages nobody reads).
  void SetKeepPages(bool keep) { keepPages_ = keep; }
  int32_t PagesPrinted() const { return pageNumber_; }
  // Pages of the finished document (empty until EndDoc succeeded).
  const std::vector<Bitmap>& Pages() const { return done_; }

 private:
  bool Fails(Step step) const;
  PrinterInfo printer_;
  int32_t width_, height_;
  bool hasFailure_ = false;
  Step failStep_ = Step::StartDoc;
  int32_t failPage_ = 1;
  bool inDoc_ = false, inPage_ = false;
  std::string title_;
  Bitmap current_;
  std::vector<Bitmap> pages_, done_;
  std::vector<Text> texts_;
  std::vector<Copy> copies_;
  std::vector<std::string> calls_;
  std::function<void(Step, int32_t)> hook_;
  std::string face_;
  int32_t fontHeight_ = 0, fontWeight_ = 0;
  int32_t pageNumber_ = 0;
  bool keepPages_ = true;
};

// What a print job asks of the printer: paper, orientation and copies.
struct PrinterSettings {
  int32_t paper = 9;  // A4
  bool landscape = true;
  int32_t copies = 1;
};

// The size of `code` in `printer`'s paper list (false when it is not
// there).
bool FindPaper(const PrinterInfo& printer, int32_t code, PaperSize& paper);
// The printer's page for the settings: the paper's size at its resolution
// (its own page size when it lists no such paper), turned for landscape.
PrinterInfo PageFor(const PrinterInfo& printer, const PrinterSettings& settings);

// A device context for `printer` with the settings; null when the printer
// cannot print. The PDF printer asks for its file (the save-file dialog,
// owned by `owner`) when the document starts, and refuses the document when
// none is chosen.
using PrinterDCFactory =
    std::function<std::unique_ptr<PrinterDC>(const PrinterInfo&, const PrinterSettings&, Widget* owner)>;
std::unique_ptr<PrinterDC> CreatePrinterDC(const PrinterInfo& printer, const PrinterSettings& settings,
                                           Widget* owner = nullptr);
// Replaces how device contexts are made (tests hand out their own recording
// devices); an empty factory restores the standard one.
void SetPrinterDCFactory(PrinterDCFactory factory);

}  // namespace qeLibrary::plat::ui
