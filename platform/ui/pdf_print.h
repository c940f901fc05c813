// A printer that writes a PDF file with cairo.
//
// Each page is a PDF page of the printer's page size (device pixels at its
// resolution, so 72 / dpi points a pixel); the pictures copied onto a page
// become losslessly compressed images at the device resolution (strips of the
// rectangles they cover), under the page's texts, which are PDF text. The
// document is written beside the target and takes its place at EndDoc, so
// an aborted or failed job leaves any earlier file untouched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/print.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace qeLibrary::plat::ui {

class PdfPrintDevice : public PrinterDC {
 public:
  // `printer` gives the resolution and the page size in device pixels.
  PdfPrintDevice(const std::string& path, const PrinterInfo& printer, bool landscape = false);
  ~PdfPrintDevice() override;
  PdfPrintDevice(const PdfPrintDevice&) = delete;
  PdfPrintDevice& operator=(const PdfPrintDevice&) = delete;

  int32_t PageWidth() const override { return width_; }
  int32_t PageHeight() const override { return height_; }
  int32_t Dpi() const override { return dpi_; }
  bool StartDoc(const std::string& title) override;
  bool StartPage() override;
  bool EndPage() override;
  bool EndDoc() override;
  void Abort() override;
  bool CopyBits(const BitsView& from, int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w, int32_t h) override;
  void SelectFont(const std::string& face, int32_t height, int32_t weight) override;
  bool TextOut(int32_t x, int32_t y, const std::string& text) override;

  const std::string& Path() const { return path_; }
  // The most bytes one image strip costs cairo when it writes the page
  // (three a pixel); a picture is cut into strips of whole rows below it.
  void SetStripBytes(int64_t bytes) { stripBytes_ = bytes < 1 ? 1 : bytes; }

 private:
  void XDrop();
  bool XWriteTexts();
  struct PendingText {
    int32_t x, y;
    std::string text, face;
    int32_t height, weight;
  };
  std::vector<PendingText> texts_;
  std::string path_, partPath_;
  int32_t dpi_, width_, height_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool inPage_ = false;
  int64_t stripBytes_ = int64_t{16} << 20;
  std::string face_ = "Sans";
  int32_t fontHeight_ = 12, fontWeight_ = 400;
};

}  // namespace qeLibrary::plat::ui
