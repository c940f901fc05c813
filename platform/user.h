// Who runs the program: the login name of the effective user, which the
// review tools write as the reviewer of new comments.
#pragma once

#include <string>

namespace qeLibrary::plat {

// Longest login name handed out, in bytes: the reviewer field of a comment
// keeps at most this much.
constexpr size_t kMaxLoginName = 99;

// The login name of the effective user from the password database, cut to
// kMaxLoginName bytes; empty when the user has no entry.
std::string GetLoginName();

}  // namespace qeLibrary::plat
