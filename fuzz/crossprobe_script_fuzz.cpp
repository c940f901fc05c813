// Names from design files going into the cross-probe scripts: any bytes, as
// a list of probed items (a kind byte, then the name up to a 0x01 byte),
// written into the ViewDraw and Xpedition scripts. Every line's quotes must
// pair, and every name a script takes must read back from its literals.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "integration/crossprobe/qeCrossProbeScripts.h"

using namespace qeLibrary;

namespace {

// The literals of a script by VBScript's rule; traps on a line whose
// quotes do not pair.
std::vector<std::string> Literals(const std::string& script) {
  std::vector<std::string> literals;
  bool inside = false;
  std::string current;
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '\n' || c == '\r') {
      if (inside) __builtin_trap();
      continue;
    }
    if (!inside) {
      if (c == '"') {
        inside = true;
        current.clear();
      }
    } else if (c == '"' && i + 1 < script.size() && script[i + 1] == '"') {
      current += '"';
      ++i;
    } else if (c == '"') {
      inside = false;
      literals.push_back(current);
    } else {
      current += c;
    }
  }
  if (inside) __builtin_trap();
  return literals;
}

bool Holds(const std::vector<std::string>& literals, const std::string& name) {
  for (const std::string& l : literals)
    if (l == name) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
  std::vector<std::string> names;
  size_t at = 0;
  while (at < bytes.size()) {
    const int kind = static_cast<unsigned char>(bytes[at]) % 4;
    size_t end = bytes.find('\x01', at + 1);
    if (end == std::string::npos) end = bytes.size();
    // A name is a C text: it ends at its first NUL.
    std::string name = bytes.substr(at + 1, end - at - 1);
    name = name.substr(0, name.find('\0'));
    kinds.Add(kind);
    texts.Add(qeString(name.c_str()));
    names.push_back(name);
    at = end + 1;
  }
  const std::string path = "/tmp/norvane \"x\"/cp2.vbs";
  std::string script;
  if (qeViewDrawProbeScript(kinds.GetAt(0), names[0], (bytes[0] & 0x10) != 0, path, &script)) {
    const std::vector<std::string> literals = Literals(script);
    if (!Holds(literals, path)) __builtin_trap();
    if (kinds.GetAt(0) != 3 && !Holds(literals, names[0])) __builtin_trap();
  }
  qeXpeditionScriptOptions options;
  options.fit = (bytes[0] & 0x10) != 0;
  options.move = (bytes[0] & 0x20) != 0;
  options.cancelMove = (bytes[0] & 0x40) != 0;
  options.keepScript = (bytes[0] & 0x80) != 0;
  if (!qeXpeditionProbeScript(kinds, texts, options, path, &script)) __builtin_trap();
  const std::vector<std::string> literals = Literals(script);
  for (size_t i = 0; i < names.size(); ++i)
    if ((kinds.GetAt(static_cast<int32_t>(i)) == 1 || kinds.GetAt(static_cast<int32_t>(i)) == 2) &&
        !names[i].empty() && names[i].find_first_of("\r\n") == std::string::npos && !Holds(literals, names[i]))
      __builtin_trap();
  return 0;
}
