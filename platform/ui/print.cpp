#include "platform/ui/print.h"

#include <utility>

#include "platform/ui/dialog.h"

namespace qeLibrary::plat::ui {

namespace {
std::vector<PrinterInfo>& Known() {
  static std::vector<PrinterInfo> printers{PrinterInfo{"Recording printer"}};
  return printers;
}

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

bool PrintDevice::Fails(Step step) const {
  if (!hasFailure_ || failStep_ != step) return false;
  if (step == Step::StartDoc || step == Step::EndDoc) return true;
  return static_cast<int32_t>(pages_.size()) + (inPage_ ? 1 : 0) + (step == Step::StartPage ? 1 : 0) == failPage_;
}

bool PrintDevice::StartDoc(const std::string& title) {
  if (inDoc_ || Fails(Step::StartDoc)) return false;
  inDoc_ = true;
  title_ = title;
  pages_.clear();
  done_.clear();
  return true;
}

bool PrintDevice::StartPage() {
  if (!inDoc_ || inPage_ || Fails(Step::StartPage)) return false;
  inPage_ = true;
  current_.width = width_;
  current_.height = height_;
  current_.pixels.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0xFF);
  return true;
}

bool PrintDevice::EndPage() {
  if (!inPage_) return false;
  if (Fails(Step::EndPage)) return false;
  inPage_ = false;
  pages_.push_back(std::move(current_));
  current_ = Bitmap();
  return true;
}

bool PrintDevice::EndDoc() {
  if (!inDoc_ || inPage_ || Fails(Step::EndDoc)) return false;
  inDoc_ = false;
  done_ = std::move(pages_);
  pages_.clear();
  return true;
}

void PrintDevice::Abort() {
  inDoc_ = inPage_ = false;
  pages_.clear();
  current_ = Bitmap();
}

}  // namespace qeLibrary::plat::ui
