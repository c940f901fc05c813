// A picture on the desktop clipboard. Turning a full-screen picture into
// PNG takes far longer than copying it, and most copies are never pasted:
// the picture is kept as it is and encoded only when a program asks for it.
#pragma once

#include <wx/dataobj.h>

#include <cstdint>
#include <memory>
#include <string>


namespace qeLibrary::gui {

// The width and height the program clipboard's bitmap bytes give, when
// both are above 0 and the bytes hold exactly that many pixels.
bool PictureSize(const std::string& bitmapBytes, uint32_t& width, uint32_t& height);

// The program clipboard's bitmap bytes (plat::EncodeBitmap) as an 8-bit
// RGB PNG, quickly compressed: each row stored as its differences from the
// pixel to the left, which leaves long runs of zeros in flat areas, and the
// fastest zlib level. Empty for an empty picture or bytes whose length does
// not match the size they give.
std::string EncodeFastPng(const std::string& bitmapBytes);

// Offers "image/png" for the clipboard's bitmap bytes; the PNG is made at
// the first request and kept for later ones.
class ClipboardPicture : public wxDataObjectSimple {
 public:
  explicit ClipboardPicture(std::shared_ptr<const std::string> bitmapBytes);
  size_t GetDataSize() const override;
  bool GetDataHere(void* buffer) const override;
  bool SetData(size_t length, const void* buffer) override;
  // Whether a program has asked for the picture yet (the PNG was made).
  bool Encoded() const { return encoded_; }

 private:
  const std::string& Png() const;
  std::shared_ptr<const std::string> picture_;
  mutable std::string png_;
  mutable bool encoded_ = false;
};

}  // namespace qeLibrary::gui
