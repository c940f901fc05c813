#include "platform/ui/pdf_print.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/codepage.h"

namespace qeLibrary::plat::ui {

namespace {
// Design texts are bytes of Windows-1252; cairo takes UTF-8 only (and a
// context given anything else stops drawing for good).
std::string ToUtf8(const std::string& text) { return Cp1252ToUtf8(text); }
}  // namespace

PdfPrintDevice::PdfPrintDevice(const std::string& path, const PrinterInfo& printer, bool landscape)
    : path_(path),
      partPath_(path + ".part"),
      dpi_(printer.dpi),
      width_(printer.pageWidth),
      height_(printer.pageHeight) {
  if (landscape) std::swap(width_, height_);
}

PdfPrintDevice::~PdfPrintDevice() {
  if (surface_ != nullptr) Abort();
}

void PdfPrintDevice::XDrop() {
  texts_.clear();
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) {
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
  }
  cr_ = nullptr;
  surface_ = nullptr;
  inPage_ = false;
}

bool PdfPrintDevice::StartDoc(const std::string& title) {
  if (surface_ != nullptr || dpi_ < 1 || width_ < 1 || height_ < 1) return false;
  const double points = 72.0 / dpi_;
  surface_ = cairo_pdf_surface_create(partPath_.c_str(), width_ * points, height_ * points);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    std::remove(partPath_.c_str());
    return false;
  }
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, ToUtf8(title).c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Norvane Editor");
  cr_ = cairo_create(surface_);
  // Everything after this works in device pixels.
  cairo_scale(cr_, points, points);
  return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

bool PdfPrintDevice::StartPage() {
  if (surface_ == nullptr || inPage_) return false;
  inPage_ = true;
  return true;
}

bool PdfPrintDevice::EndPage() {
  if (!inPage_) return false;
  inPage_ = false;
  if (!XWriteTexts()) return false;
  cairo_show_page(cr_);
  return cairo_status(cr_) == CAIRO_STATUS_SUCCESS && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
}

bool PdfPrintDevice::EndDoc() {
  if (surface_ == nullptr || inPage_) return false;
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  const bool written = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (!written || std::rename(partPath_.c_str(), path_.c_str()) != 0) {
    std::remove(partPath_.c_str());
    return false;
  }
  return true;
}

void PdfPrintDevice::Abort() {
  XDrop();
  std::remove(partPath_.c_str());
}

bool PdfPrintDevice::CopyBits(const BitsView& from, int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w,
                              int32_t h) {
  if (!inPage_) return false;
  if (from.bits == nullptr) return true;
  const CopyClip clip = ClipCopy(from, sx, sy, x, y, w, h, width_, height_);
  if (clip.Empty()) return true;
  const int64_t left = clip.left, top = clip.top, right = clip.right, bottom = clip.bottom;
  // Each picture goes into the document at once, as strips of whole rows
  // copied out of the caller's picture (which may change as soon as this
  // returns). cairo keeps every strip until the page is written and then
  // turns each into a buffer of three bytes a pixel: the page costs about
  // its own bitmap plus one strip, never a second page. Strips meet on
  // whole device pixels, and a later picture covers an earlier one as on a
  // printer's page.
  const int64_t width = right - left;
  const int64_t strip = std::max<int64_t>(1, stripBytes_ / (width * 3));
  for (int64_t first = top; first < bottom; first += strip) {
    const int64_t rows = std::min(strip, bottom - first);
    cairo_surface_t* part =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(rows));
    if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(part);
      return false;
    }
    // The rasteriser's bytes are cairo's RGB24 on a little-endian machine;
    // only the row order differs.
    cairo_surface_flush(part);
    uint8_t* data = cairo_image_surface_get_data(part);
    const int stride = cairo_image_surface_get_stride(part);
    for (int64_t j = 0; j < rows; ++j) {
      const int64_t srcRow = from.height - 1 - (sy + first + j);
      std::memcpy(data + j * stride, from.bits + (srcRow * from.width + sx + left) * 4,
                  static_cast<size_t>(width) * 4);
    }
    cairo_surface_mark_dirty(part);
    cairo_save(cr_);
    cairo_set_source_surface(cr_, part, static_cast<double>(x + left), static_cast<double>(y + first));
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    // The image is exactly its rectangle: painting it needs no clip path
    // (whose fixed-point corners would not fall on whole pixels).
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(part);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) return false;
  }
  return true;
}

void PdfPrintDevice::SelectFont(const std::string& face, int32_t height, int32_t weight) {
  face_ = face;
  fontHeight_ = height;
  fontWeight_ = weight;
}

bool PdfPrintDevice::TextOut(int32_t x, int32_t y, const std::string& text) {
  if (!inPage_) return false;
  // Written at EndPage, over the page's image.
  texts_.push_back(PendingText{x, y, text, face_, fontHeight_, fontWeight_});
  return true;
}

bool PdfPrintDevice::XWriteTexts() {
  for (const PendingText& t : texts_) {
    cairo_save(cr_);
    cairo_select_font_face(cr_, t.face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           t.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, std::max(1, t.height));
    cairo_font_extents_t extents;
    cairo_font_extents(cr_, &extents);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_move_to(cr_, t.x, t.y + extents.ascent);
    cairo_show_text(cr_, ToUtf8(t.text).c_str());
    cairo_restore(cr_);
  }
  texts_.clear();
  return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

}  // namespace qeLibrary::plat::ui
