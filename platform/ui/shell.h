// Handing files and addresses to the desktop: opening a file with its
// program, opening a web address, showing a file in its folder.
//
// Everything goes to xdg-open (Debian package xdg-utils) with an argument
// vector, never a command line, so a path or address is always exactly one
// argument. Tests install a recording runner in place of the real one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qeLibrary::plat::ui {

// Runs a program with arguments; answers whether it could be started.
using ShellRunner = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

// Installs the runner; an empty one returns to starting xdg-open for real.
void SetShellRunner(ShellRunner runner);

// Opens a web address. Only http and https addresses are opened; anything
// else (file:, javascript:, a program path) is refused with a log line,
// since addresses come from packages and documents.
bool OpenAddress(const std::string& address);
// Opens a file with the program the desktop associates with it.
bool OpenFile(const std::string& path);
// Shows a file in its folder (the file manager opens the folder).
bool ShowInFolder(const std::string& path);

}  // namespace qeLibrary::plat::ui
