// The clipboard of this session: text, a bitmap and registered formats
// side by side, as one set of contents.
//
// Writers open it, empty it, put each format and close it, as the system
// clipboard asks; ReplaceContents does the same in one step for callers that
// have the whole new content ready. Only one opener at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qeLibrary::plat {

constexpr uint32_t kClipText = 1;    // 8-bit text with its terminating NUL
constexpr uint32_t kClipBitmap = 2;  // a ClipBitmap, see EncodeBitmap

// 32-bit pixels, rows top first.
struct ClipBitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const ClipBitmap&) const = default;
};
// Bitmap bytes on the clipboard: width and height as little-endian 32-bit
// values, then the pixels as little-endian 32-bit values.
std::string EncodeBitmap(const ClipBitmap& bitmap);
bool DecodeBitmap(const std::string& bytes, ClipBitmap& bitmap);

class Clipboard {
 public:
  static Clipboard& Instance();

  // A number for a named format ("image/svg+xml"); the same name (ignoring
  // ASCII case) always gets the same number, from 0xC000 on. 0 for "".
  uint32_t RegisterFormat(const std::string& name);
  std::string FormatName(uint32_t format);

  bool Open();   // false while another opener holds it
  bool Close();  // false when it was not open
  bool IsOpen();
  bool Empty();  // only while open
  // Only while open. Takes the bytes over: a picture of several megabytes
  // handed in as a temporary is not copied.
  bool SetData(uint32_t format, std::string bytes);

  // Replaces the whole content at once (no need to open).
  bool ReplaceContents(const std::map<uint32_t, std::string>& contents);

  bool HasFormat(uint32_t format);
  bool GetData(uint32_t format, std::string& bytes);
  // The bytes of a format as stored, without a copy: they stay as they are
  // while the caller holds them, whatever later replaces them. Null when
  // the format is not there.
  std::shared_ptr<const std::string> Share(uint32_t format);
  std::vector<uint32_t> Formats();
  // How many times the content changed; lets tests see that nothing changed.
  uint64_t Sequence();

  // Empties everything and forgets registered formats (tests).
  void Reset();

 private:
  Clipboard() = default;
  struct Impl;
  Impl& impl();
};

}  // namespace qeLibrary::plat
