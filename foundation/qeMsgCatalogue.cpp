// Message catalogue: key -> printf text, filled once from the built-in table
// or from a plain "KEY=text" override file, then only read.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "foundation/qeMsg.h"
#include "foundation/qeMsgTable.h"
#include "foundation/qeString.h"

namespace qeLibrary {
namespace {

const char kNotFound[] = "Not found message";

struct Catalogue {
  std::mutex lock;
  bool loaded = false;
  std::map<std::string, std::string> texts;  // std::string orders by bytes
};

Catalogue& TheCatalogue() {
  static Catalogue* catalogue = new Catalogue;  // lives past every static destructor
  return *catalogue;
}

const char* FindBuiltIn(const char* key) {
  int lo = 0;
  int hi = kQeMsgBuiltInCount;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int c = std::strcmp(kQeMsgBuiltInTable[mid].key, key);
    if (c == 0) return kQeMsgBuiltInTable[mid].text;
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

void FillBuiltIn(std::map<std::string, std::string>& texts) {
  for (int i = 0; i < kQeMsgBuiltInCount; ++i)
    texts[kQeMsgBuiltInTable[i].key] = kQeMsgBuiltInTable[i].text;
}

// Argument letters of a key: the last word of QEMSG_AREA_SUBJECT_LETTERS when
// it is made only of S, D, X and F. X is an integer like D.
bool KeyLetters(const char* key, std::string* letters) {
  const char* last = std::strrchr(key, '_');
  int words = 0;
  for (const char* p = key; *p; ++p) words += (*p == '_');
  if (last == nullptr || words < 2 || last[1] == '\0') return false;
  std::string out;
  for (const char* p = last + 1; *p; ++p) {
    if (*p == 'S' || *p == 'D' || *p == 'F') out += *p;
    else if (*p == 'X') out += 'D';
    else return false;
  }
  *letters = out;
  return true;
}

// Skips the optional digits of a width or a precision; a '*' (an argument
// nobody passes) makes the conversion unsafe.
bool SkipNumber(const char*& p) {
  if (*p == '*') return false;
  while (*p >= '0' && *p <= '9') ++p;
  return true;
}

}  // namespace

// The argument kinds a printf text reads, as letters S (char*), D (int) and
// F (double). False for anything that would read another type, read an
// argument through '*' or '$', or write through %n.
bool qeMsgFormatKinds(const char* text, std::string* kinds) {
  kinds->clear();
  for (const char* p = text; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    if (!SkipNumber(p)) return false;
    if (*p == '.') {
      ++p;
      if (!SkipNumber(p)) return false;
    }
    std::string length;
    while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
    const char conv = *p;
    if (conv == '\0') return false;
    if (conv == 's' && length.empty()) *kinds += 'S';
    else if (std::strchr("diuxXoc", conv) && (length.empty() || length == "h" || length == "hh"))
      *kinds += 'D';
    else if (std::strchr("fFeEgGaA", conv) && (length.empty() || length == "l"))
      *kinds += 'F';
    else
      return false;
  }
  return true;
}

bool qeMsgTextFitsKey(const char* key, const char* text) {
  if (key == nullptr || text == nullptr) return false;
  std::string wanted;
  if (!KeyLetters(key, &wanted)) {
    // Keys without letters that still take arguments (a few do) are held to
    // what their built-in text reads.
    const char* builtIn = FindBuiltIn(key);
    if (builtIn == nullptr || !qeMsgFormatKinds(builtIn, &wanted)) wanted.clear();
  }
  std::string kinds;
  // Reading fewer arguments than the caller passes is harmless; reading more,
  // or another type, is not.
  return qeMsgFormatKinds(text, &kinds) && wanted.compare(0, kinds.size(), kinds) == 0;
}

int qeMsgBuiltInCount() { return kQeMsgBuiltInCount; }

const char* qeMsgBuiltInText(const char* key) { return key ? FindBuiltIn(key) : nullptr; }

void qeMsgLoadBuiltIn() {
  Catalogue& c = TheCatalogue();
  std::lock_guard<std::mutex> hold(c.lock);
  FillBuiltIn(c.texts);
  c.loaded = true;
}

bool qeMsgLoadFrom(const char* path) {
  std::string content;
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (f != nullptr) {
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) f = nullptr;
  }
  if (f == nullptr) {
    qeMsgLoadBuiltIn();
    return false;
  }
  std::map<std::string, std::string> texts;
  size_t pos = 0;
  while (pos < content.size()) {
    const size_t end = content.find_first_of("\r\n", pos);
    const size_t stop = end == std::string::npos ? content.size() : end;
    if (stop > pos) {
      const std::string line = content.substr(pos, stop - pos);
      const size_t eq = line.find('=');
      const std::string key = eq == std::string::npos ? std::string() : line.substr(0, eq);
      const std::string text = eq == std::string::npos ? line : line.substr(eq + 1);
      if (qeMsgTextFitsKey(key.c_str(), text.c_str())) {
        texts[key] = text;  // a later line wins
      } else if (texts.find(key) == texts.end()) {
        // A refused text leaves the key as the built-in table has it.
        if (const char* builtIn = FindBuiltIn(key.c_str())) texts[key] = builtIn;
      }
    }
    pos = stop + 1;
  }
  Catalogue& c = TheCatalogue();
  std::lock_guard<std::mutex> hold(c.lock);
  c.texts.swap(texts);
  c.loaded = true;
  return true;
}

void qeMsgLoad() { qeMsgLoadFrom("test"); }

qeString qeMsgLookup(const char* key) {
  Catalogue& c = TheCatalogue();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!c.loaded) {
    // Until a catalogue is loaded the built-in table answers as it stands:
    // filling the map from it took a short run (a tool reading one small
    // file) a tenth of its time for the one message it reports.
    const char* text = key != nullptr ? FindBuiltIn(key) : nullptr;
    return text != nullptr ? qeString(text) : qeString();
  }
  if (key != nullptr) {
    auto it = c.texts.find(key);
    if (it != c.texts.end()) return qeString(it->second.c_str());
  }
  return qeString();
}

qeString qeMsgLookup(const qeString& key) { return qeMsgLookup(key.GetText()); }

qeString qeMsgFormatV(const char* format, va_list args) {
  if (format == nullptr) return qeString(kNotFound);
  // Output of 4096 bytes or more is cut to the buffer.
  char buffer[QE_MSG_BUFFER_SIZE];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) buffer[0] = '\0';
  return qeString(buffer);
}

qeString qeMsgFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  qeString out = qeMsgFormatV(format, args);
  va_end(args);
  return out;
}

}  // namespace qeLibrary
