// Printers, the print and print-setup dialogs, and a print device that
// records each page as a bitmap.
//
// There is no spooler here: a print job draws its pages into bitmaps of
// the printer's page size, which the device keeps (tests read them; an
// export may write them). Failures can be asked for at a given step and
// page, so the callers' error paths can be driven.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

struct PrinterInfo {
  std::string name;
  int32_t dpi = 300;
  int32_t pageWidth = 2480;   // pixels of a portrait page (A4 at 300 dpi)
  int32_t pageHeight = 3508;
};

// The printers known here, the default one first. One recording printer
// unless set.
std::vector<PrinterInfo> Printers();
void SetPrinters(const std::vector<PrinterInfo>& printers);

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

class PrintDevice {
 public:
  enum class Step { StartDoc, StartPage, EndPage, EndDoc };
  explicit PrintDevice(const PrinterInfo& printer, bool landscape = false);

  // Makes `step` fail on page `page` (1-based; any page for StartDoc and
  // EndDoc).
  void FailAt(Step step, int32_t page = 1);

  bool StartDoc(const std::string& title);
  // Begins a page: a white bitmap of the page size to draw into.
  bool StartPage();
  Bitmap* Page() { return inPage_ ? &current_ : nullptr; }
  bool EndPage();
  bool EndDoc();
  // Drops the job: nothing of it is kept.
  void Abort();

  int32_t PageWidth() const { return width_; }
  int32_t PageHeight() const { return height_; }
  int32_t Dpi() const { return printer_.dpi; }
  bool InDoc() const { return inDoc_; }
  const std::string& Title() const { return title_; }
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
};

}  // namespace qeLibrary::plat::ui
