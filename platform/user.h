// Who runs the program: the login name of the effective user, which the
// review tools write as the reviewer of new comments, and the computer's
// name, which signatures take as their author when none is stored.
#pragma once

#include <string>

namespace qeLibrary::plat {

// Longest login name handed out, in bytes: the reviewer field of a comment
// keeps at most this much.
constexpr size_t kMaxLoginName = 99;

// The login name of the effective user from the password database, cut to
// kMaxLoginName bytes; empty when the user has no entry.
std::string GetLoginName();

// Longest computer name handed out, in bytes.
constexpr size_t kMaxComputerName = 260;

// The computer's host name, cut to kMaxComputerName bytes; empty when the
// system does not tell.
std::string GetComputerName();

}  // namespace qeLibrary::plat
