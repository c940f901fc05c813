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
std::string ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const uint32_t u = Cp1252ToUnicode(static_cast<uint8_t>(c));
    if (u == 0) {
      out += '?';
    } else if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}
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
  int64_t left = 0, top = 0, right = w, bottom = h;
  left = std::max({left, -static_cast<int64_t>(sx), -static_cast<int64_t>(x)});
  top = std::max({top, -static_cast<int64_t>(sy), -static_cast<int64_t>(y)});
  right = std::min({right, static_cast<int64_t>(from.width) - sx, static_cast<int64_t>(width_) - x});
  bottom = std::min({bottom, static_cast<int64_t>(from.height) - sy, static_cast<int64_t>(height_) - y});
  if (left >= right || top >= bottom) return true;
  const int cw = static_cast<int>(right - left), ch = static_cast<int>(bottom - top);
  // The rasteriser's bytes are cairo's RGB24 on a little-endian machine;
  // only the row order differs. cairo keeps the image until the page is
  // written, so the caller's picture may change at once.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cw, ch);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return false;
  }
  cairo_surface_flush(image);
  uint8_t* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int j = 0; j < ch; ++j) {
    const int64_t srcRow = from.height - 1 - (sy + top + j);
    std::memcpy(data + static_cast<size_t>(j) * stride, from.bits + (srcRow * from.width + sx + left) * 4,
                static_cast<size_t>(cw) * 4);
  }
  cairo_surface_mark_dirty(image);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, image, static_cast<double>(x + left), static_cast<double>(y + top));
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  // The image is exactly the copied rectangle: painting it needs no clip
  // path (whose fixed-point corners would not fall on whole pixels).
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(image);
  return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

void PdfPrintDevice::SelectFont(const std::string& face, int32_t height, int32_t weight) {
  face_ = face;
  fontHeight_ = height;
  fontWeight_ = weight;
}

bool PdfPrintDevice::TextOut(int32_t x, int32_t y, const std::string& text) {
  if (!inPage_) return false;
  cairo_save(cr_);
  cairo_select_font_face(cr_, face_.c_str(), CAIRO_FONT_SLANT_NORMAL,
                         fontWeight_ >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, std::max(1, fontHeight_));
  cairo_font_extents_t extents;
  cairo_font_extents(cr_, &extents);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_move_to(cr_, x, y + extents.ascent);
  cairo_show_text(cr_, ToUtf8(text).c_str());
  cairo_restore(cr_);
  return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

}  // namespace qeLibrary::plat::ui
