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
  if (page_ != nullptr) cairo_surface_destroy(page_);
  page_ = nullptr;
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
  if (!XPaintPage() || !XWriteTexts()) return false;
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
  // Pictures are gathered on one white page image, written at EndPage: a
  // page drawn in bands becomes one image, and the caller's picture may
  // change at once. The rasteriser's bytes are cairo's RGB24 on a
  // little-endian machine; only the row order differs.
  if (page_ == nullptr) {
    page_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    if (cairo_surface_status(page_) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(page_);
      page_ = nullptr;
      return false;
    }
    cairo_surface_flush(page_);
    std::memset(cairo_image_surface_get_data(page_), 0xFF,
                static_cast<size_t>(cairo_image_surface_get_stride(page_)) * height_);
    inkLeft_ = width_, inkTop_ = height_, inkRight_ = 0, inkBottom_ = 0;
  }
  uint8_t* data = cairo_image_surface_get_data(page_);
  const int stride = cairo_image_surface_get_stride(page_);
  for (int64_t j = top; j < bottom; ++j) {
    const int64_t srcRow = from.height - 1 - (sy + j);
    std::memcpy(data + (y + j) * stride + (x + left) * 4, from.bits + (srcRow * from.width + sx + left) * 4,
                static_cast<size_t>(right - left) * 4);
  }
  inkLeft_ = std::min<int64_t>(inkLeft_, x + left);
  inkTop_ = std::min<int64_t>(inkTop_, y + top);
  inkRight_ = std::max<int64_t>(inkRight_, x + right);
  inkBottom_ = std::max<int64_t>(inkBottom_, y + bottom);
  return true;
}

bool PdfPrintDevice::XPaintPage() {
  if (page_ == nullptr) return true;
  cairo_surface_mark_dirty(page_);
  // Only the part that received pictures becomes the page's image.
  cairo_surface_t* inked =
      cairo_surface_create_for_rectangle(page_, inkLeft_, inkTop_, inkRight_ - inkLeft_, inkBottom_ - inkTop_);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, inked, static_cast<double>(inkLeft_), static_cast<double>(inkTop_));
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  // The image is exactly the inked rectangle: painting it needs no clip
  // path (whose fixed-point corners would not fall on whole pixels).
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(inked);
  cairo_surface_destroy(page_);
  page_ = nullptr;
  return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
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
