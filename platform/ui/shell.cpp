/*
 * Hands files, folders and web addresses to xdg-open through one helper, Run, which the three
 * public calls reach after checking and shaping their argument. An installed runner, kept in a
 * function-local static, replaces the real process start, and its answer becomes the caller's.
 */
#include "platform/ui/shell.h"

#include "platform/process.h"
#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

namespace {

ShellRunner& Runner() {
  static ShellRunner runner;
  return runner;
}

bool Run(const std::vector<std::string>& arguments) {
  if (Runner()) return Runner()("xdg-open", arguments);
  Process p;
  StartOptions options;
  options.quiet = true;
  return p.Start("xdg-open", arguments, options);
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A relative path that starts with '-' would read as an option.
std::string AsArgument(const std::string& path) { return path[0] == '-' ? "./" + path : path; }

}  // namespace

void SetShellRunner(ShellRunner runner) { Runner() = std::move(runner); }

bool OpenAddress(const std::string& address) {
  size_t rest = StartsWithNoCase(address, "http://")    ? 7
                : StartsWithNoCase(address, "https://") ? 8
                                                        : 0;
  bool clean = rest != 0 && address.size() > rest;
  // Without the unsigned cast, bytes from 0x80 up would compare as negative where char is signed,
  // and non-ASCII addresses would be refused.
  for (char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) clean = false;
  if (!clean) {
    KitLog("Refused to open the address \"" + address + "\": only http and https addresses are opened.");
    return false;
  }
  return Run({address});
}

bool OpenFile(const std::string& path) {
  if (path.empty()) return false;
  return Run({AsArgument(path)});
}

bool ShowInFolder(const std::string& path) {
  if (path.empty()) return false;
  size_t slash = path.find_last_of('/');
  // "/a/b.txt" gives "/a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return Run({AsArgument(folder)});
}

}  // namespace qeLibrary::plat::ui
