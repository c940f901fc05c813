// The current user's registry values (string and 32-bit number values under
// key paths such as "Software\brelmont\Norvane Editor\Common"), and the key
// object a reader uses to look up where a vendor tool lives.
#pragma once

#include <cstdint>

#include "foundation/qeString.h"

namespace qeLibrary {

// Registry value types.
constexpr int QE_REG_SZ = 1;
constexpr int QE_REG_EXPAND_SZ = 2;
constexpr int QE_REG_BINARY = 3;
constexpr int QE_REG_DWORD = 4;

// Every function but qeRegKeyExists and qeRegGetValueType refuses an empty
// key path and one that begins with '\' (false, or the default).
bool qeRegCreateKey(const qeString& key);
// Needs an existing key that may be written.
bool qeRegDeleteValue(const qeString& key, const qeString& name);
// The value's type, -1 when the key or the value is missing.
int qeRegGetValueType(const qeString& key, const qeString& name);
bool qeRegKeyExists(const qeString& key);
// True when the key can be read and holds the value.
bool qeRegValueExists(const qeString& key, const qeString& name);
// A text value (type 1 or 2) of at most 255 bytes with its NUL, else the
// default.
qeString qeRegGetString(const qeString& key, const qeString& name, const qeString& defaultText);
// A value of at most 4 bytes read as a little-endian number, else the default.
uint32_t qeRegGetDword(const qeString& key, const qeString& name, uint32_t defaultValue);
// Writes a text of at most 254 characters as type 1; the key must exist.
bool qeRegSetString(const qeString& key, const qeString& name, const qeString& text);
// Writes a 32-bit number as type 4; the key must exist.
bool qeRegSetDword(const qeString& key, const qeString& name, uint32_t value);

class qeRegistry {
 public:
  qeRegistry();
  // Closes a key that is still open.
  virtual ~qeRegistry();
  qeRegistry(const qeRegistry&) = delete;
  qeRegistry& operator=(const qeRegistry&) = delete;

  // Opens an existing key for reading; false when it is missing.
  bool Open(const qeString& key);
  void Close();
  bool IsOpen() const { return m_open; }
  const qeString& GetPath() const { return m_path; }

  // The value of the open key (of any type) as text, cut at its first NUL
  // and at 511 bytes; the default when it cannot be read.
  qeString GetString(const qeString& name, const qeString& defaultText) const;

 private:
  bool m_open = false;
  int32_t m_spare = 0;
  qeString m_path;
};

}  // namespace qeLibrary
