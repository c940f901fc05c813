/*
 * Reads and writes the current user's settings by key path and value name. Each access fetches the
 * store through one helper that first reports damage to its file, and each change passes its
 * result through a second helper that checks again afterwards. Numbers and texts are converted to
 * and from raw bytes here, with size limits checked on both sides. The key object holds no handle,
 * only a path and an open flag.
 */
#include "foundation/qeRegistry.h"

#include <algorithm>
#include <string>

#include "foundation/qeMsg.h"
#include "platform/registry.h"

namespace qeLibrary {

namespace {

using plat::RegAccess;
using plat::Registry;
using plat::RegType;
using plat::RegValue;

std::string Std(const qeString& s) { return std::string(static_cast<const char*>(s)); }

bool Acceptable(const qeString& key) { return !key.IsEmpty() && key.GetAt(0) != '\\'; }

// A damaged store file is said once per file: the values it still holds
// are used, and the file is kept aside before the first change replaces it.
void NoticeDamage(Registry& r) {
  // Remembers the file last reported, so repeated accesses to the same damaged file give one
  // warning. A different file, or new damage after a sound state, is reported again.
  static std::string reported;
  if (!r.Damaged()) {
    reported.clear();  // a later damage is news again
  } else if (reported != r.File()) {
    reported = r.File();
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_REGISTRY_DAMAGED_S", r.File().c_str());
  }
  std::string copy = r.TakeSetAsideCopy();
  if (!copy.empty()) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_REGISTRY_SETASIDE_S", copy.c_str());
}

Registry& Store() {
  Registry& r = Registry::CurrentUser();
  NoticeDamage(r);
  return r;
}

// After a change: the copy a damaged file was kept as.
template <typename T>
T Changed(T result) {
  // The argument was evaluated before this body runs, so the change is already made and a copy set
  // aside by it is reported now, not at the next access.
  NoticeDamage(Registry::CurrentUser());
  return result;
}

}  // namespace

bool qeRegCreateKey(const qeString& key) {
  return Changed(Acceptable(key) && Store().CreateKey(Std(key)));
}

bool qeRegDeleteValue(const qeString& key, const qeString& name) {
  if (!Acceptable(key) || !Store().CanOpen(Std(key), RegAccess::Write)) return false;
  return Changed(Store().DeleteValue(Std(key), Std(name)));
}

int qeRegGetValueType(const qeString& key, const qeString& name) {
  RegValue v;
  if (!Store().CanOpen(Std(key), RegAccess::Read) || !Store().QueryValue(Std(key), Std(name), v))
    return -1;
  return static_cast<int>(v.type);
}

bool qeRegKeyExists(const qeString& key) { return Store().CanOpen(Std(key), RegAccess::Read); }

bool qeRegValueExists(const qeString& key, const qeString& name) {
  RegValue v;
  return Acceptable(key) && Store().CanOpen(Std(key), RegAccess::Read) &&
         Store().QueryValue(Std(key), Std(name), v);
}

qeString qeRegGetString(const qeString& key, const qeString& name, const qeString& defaultText) {
  RegValue v;
  if (!Acceptable(key) || !Store().QueryValue(Std(key), Std(name), v)) return defaultText;
  if (v.type != RegType::String && v.type != RegType::ExpandString) return defaultText;
  // The limit includes a stored NUL, which matches the writer: 254 characters plus the NUL make
  // 255 bytes.
  if (v.data.size() > 255) return defaultText;
  // A value written without its NUL still comes back as a whole text.
  return qeString(v.data.c_str());
}

uint32_t qeRegGetDword(const qeString& key, const qeString& name, uint32_t defaultValue) {
  RegValue v;
  if (!Acceptable(key) || !Store().CanOpen(Std(key), RegAccess::Read) ||
      !Store().QueryValue(Std(key), Std(name), v) || v.data.size() > 4)
    return defaultValue;
  uint32_t n = 0;
  // The lowest byte comes first: 10 27 00 00 in hex gives 0x2710, which is 10000. Shorter data
  // leaves the upper bytes 0, and empty data gives 0. The cast through unsigned char keeps a byte
  // such as 0x90 from being sign-extended over the higher bits.
  for (size_t i = 0; i < v.data.size(); ++i)
    n |= static_cast<uint32_t>(static_cast<unsigned char>(v.data[i])) << (8 * i);
  return n;
}

bool qeRegSetString(const qeString& key, const qeString& name, const qeString& text) {
  if (!Acceptable(key) || text.GetLength() > 254) return false;
  std::string data = Std(text);
  // The NUL is stored as part of the data, since std::string does not count its own terminator in
  // the size.
  data.push_back('\0');
  return Changed(Store().SetValue(Std(key), Std(name), {RegType::String, data}));
}

bool qeRegSetDword(const qeString& key, const qeString& name, uint32_t value) {
  if (!Acceptable(key)) return false;
  std::string data;
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return Changed(Store().SetValue(Std(key), Std(name), {RegType::Dword, data}));
}

qeRegistry::qeRegistry() = default;
qeRegistry::~qeRegistry() { Close(); }

bool qeRegistry::Open(const qeString& key) {
  Close();
  // Only checks that the key can be read now; GetString looks the value up again at each call.
  // After a failure the object is closed but still holds the earlier path.
  if (!Store().CanOpen(Std(key), RegAccess::Read)) return false;
  m_open = true;
  m_path = key;
  return true;
}

void qeRegistry::Close() { m_open = false; }

qeString qeRegistry::GetString(const qeString& name, const qeString& defaultText) const {
  RegValue v;
  // The value must fit the 512-byte buffer it was always read into.
  if (!m_open || !Store().QueryValue(Std(m_path), Std(name), v) || v.data.size() > 512)
    return defaultText;
  // Data of exactly 512 bytes is accepted but loses its last byte, and 513 bytes give the default.
  // The conversion from c_str() then stops at the first NUL.
  std::string text(v.data.c_str(), std::min<size_t>(v.data.size(), 511));
  return qeString(text.c_str());
}

}  // namespace qeLibrary
