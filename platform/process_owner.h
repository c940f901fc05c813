// The user a process runs as.
//
// Windows of other programs are served only when their process belongs to
// the user running this program. The owner is read from /proc (the real
// user id of the process); tests replace the source, as they replace the
// clock, to stand for a process of another user.
#pragma once

#include <cstdint>
#include <functional>

namespace qeLibrary::plat {

// The user id a process runs as; -1 when the process does not exist or
// cannot be read.
int64_t ProcessOwner(int32_t pid);
// The user id of this program.
int64_t CurrentUserId();
// True when the process runs as the same user as this program.
bool IsProcessOfCurrentUser(int32_t pid);

// Replaces the source of ProcessOwner (empty: /proc again).
using ProcessOwnerSource = std::function<int64_t(int32_t pid)>;
void SetProcessOwnerSource(ProcessOwnerSource source);

}  // namespace qeLibrary::plat
