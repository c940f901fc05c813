/*
 * Keeps one process-wide set of clipboard contents in memory, as a map from format number to
 * immutable bytes, and turns bitmaps into such bytes and back. The methods that touch this state
 * fetch the same Impl and hold its mutex for the whole call, so a single call is atomic but a
 * series of calls is not. The open flag governs the stepwise path of Open, Empty, SetData per
 * format and Close, and ReplaceContents is refused while it is set. Readers do not look at the
 * flag. Each successful change of the contents raises the sequence number.
 */
#include "platform/clipboard.h"

#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace qeLibrary::plat {

namespace {
// Byte i takes bits 8*i to 8*i+7, so 0x01020304 is appended as 04 03 02 01 whatever the machine's
// byte order.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t GetU32(const std::string& in, size_t at) {
  uint32_t v = 0;
  // Going through unsigned char keeps a byte such as 0xFF at 255; where char is signed it would
  // sign-extend and set all higher bits.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}
std::string Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
}  // namespace

std::string EncodeBitmap(const ClipBitmap& bitmap) {
  std::string out;
  out.reserve(8 + bitmap.pixels.size() * 4);
  PutU32(out, static_cast<uint32_t>(bitmap.width));
  PutU32(out, static_cast<uint32_t>(bitmap.height));
  // A full-screen picture is millions of pixels: on a little-endian machine
  // they are the bytes wanted already and go in one copy.
  if constexpr (std::endian::native == std::endian::little) {
    // The resize keeps the 8 header bytes already written and makes room for the pixels behind
    // them.
    out.resize(8 + bitmap.pixels.size() * 4);
    if (!bitmap.pixels.empty()) std::memcpy(out.data() + 8, bitmap.pixels.data(), bitmap.pixels.size() * 4);
  } else {
    for (uint32_t p : bitmap.pixels) PutU32(out, p);
  }
  return out;
}

bool DecodeBitmap(const std::string& bytes, ClipBitmap& bitmap) {
  if (bytes.size() < 8) return false;
  int32_t w = static_cast<int32_t>(GetU32(bytes, 0));
  int32_t h = static_cast<int32_t>(GetU32(bytes, 4));
  if (w < 0 || h < 0) return false;
  // Both factors are at most 2^31 - 1, so in 64 bits neither the product nor 8 + count * 4 wraps.
  // A 2 by 3 picture must have exactly 8 + 6 * 4 = 32 bytes; on a mismatch the caller's bitmap
  // stays untouched.
  uint64_t count = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  if (bytes.size() != 8 + count * 4) return false;
  bitmap.width = w;
  bitmap.height = h;
  bitmap.pixels.resize(count);
  if constexpr (std::endian::native == std::endian::little) {
    if (count > 0) std::memcpy(bitmap.pixels.data(), bytes.data() + 8, count * 4);
  } else {
    for (uint64_t i = 0; i < count; ++i) bitmap.pixels[i] = GetU32(bytes, 8 + i * 4);
  }
  return true;
}

struct Clipboard::Impl {
  std::mutex mutex;
  bool open = false;
  // Shared, so that a reader of a large picture can hold it without a copy
  // (see Share); never changed once stored.
  std::map<uint32_t, std::shared_ptr<const std::string>> contents;
  std::map<std::string, uint32_t> formatsByName;  // folded name -> number
  std::map<uint32_t, std::string> formatNames;
  uint32_t nextFormat = 0xC000;
  uint64_t sequence = 0;
};

Clipboard& Clipboard::Instance() {
  static Clipboard c;
  return c;
}

Clipboard::Impl& Clipboard::impl() {
  static Impl i;
  return i;
}

uint32_t Clipboard::RegisterFormat(const std::string& name) {
  if (name.empty()) return 0;
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  auto it = i.formatsByName.find(Fold(name));
  // After "image/png", a request for "IMAGE/PNG" gets the same number, and FormatName keeps giving
  // the spelling registered first.
  if (it != i.formatsByName.end()) return it->second;
  uint32_t id = i.nextFormat++;
  i.formatsByName[Fold(name)] = id;
  i.formatNames[id] = name;
  return id;
}

std::string Clipboard::FormatName(uint32_t format) {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  if (format == kClipText) return "text";
  if (format == kClipBitmap) return "bitmap";
  auto it = i.formatNames.find(format);
  return it == i.formatNames.end() ? std::string() : it->second;
}

bool Clipboard::Open() {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  if (i.open) return false;
  i.open = true;
  return true;
}

bool Clipboard::Close() {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  if (!i.open) return false;
  i.open = false;
  return true;
}

bool Clipboard::IsOpen() {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  return i.open;
}

bool Clipboard::Empty() {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  if (!i.open) return false;
  // Registered format numbers survive this; only Reset forgets them.
  i.contents.clear();
  ++i.sequence;
  return true;
}

bool Clipboard::SetData(uint32_t format, std::string bytes) {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  if (!i.open || format == 0) return false;
  // A new string replaces the pointer and the old bytes are not altered, so a holder from Share
  // keeps what it got.
  i.contents[format] = std::make_shared<const std::string>(std::move(bytes));
  ++i.sequence;
  return true;
}

bool Clipboard::ReplaceContents(const std::map<uint32_t, std::string>& contents) {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  // Checked before anything is cleared, so a refused call leaves the old contents in place.
  if (i.open || contents.count(0)) return false;
  i.contents.clear();
  for (const auto& [format, bytes] : contents) i.contents[format] = std::make_shared<const std::string>(bytes);
  ++i.sequence;
  return true;
}

bool Clipboard::HasFormat(uint32_t format) {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  return i.contents.count(format) != 0;
}

bool Clipboard::GetData(uint32_t format, std::string& bytes) {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  auto it = i.contents.find(format);
  if (it == i.contents.end()) return false;
  bytes = *it->second;
  return true;
}

std::shared_ptr<const std::string> Clipboard::Share(uint32_t format) {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  auto it = i.contents.find(format);
  return it == i.contents.end() ? nullptr : it->second;
}

std::vector<uint32_t> Clipboard::Formats() {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  std::vector<uint32_t> out;
  for (auto& [f, b] : i.contents) out.push_back(f);
  return out;
}

uint64_t Clipboard::Sequence() {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  return i.sequence;
}

void Clipboard::Reset() {
  Impl& i = impl();
  std::lock_guard<std::mutex> lock(i.mutex);
  i.open = false;
  i.contents.clear();
  i.formatsByName.clear();
  i.formatNames.clear();
  i.nextFormat = 0xC000;
  // Counts on instead of restarting, so a number noted before the reset still differs afterwards.
  ++i.sequence;
}

}  // namespace qeLibrary::plat
