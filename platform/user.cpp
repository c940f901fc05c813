#include "platform/user.h"

#include <pwd.h>
#include <cerrno>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>

namespace qeLibrary::plat {

std::string GetLoginName() {
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  // The database may hold longer records than the hint says: grow and retry.
  while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (found == nullptr || found->pw_name == nullptr) return {};
  std::string name(found->pw_name);
  if (name.size() > kMaxLoginName) name.resize(kMaxLoginName);
  return name;
}

std::string GetComputerName() {
  char name[HOST_NAME_MAX + 2] = {};
  // A name as long as the buffer may come back without its terminator.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  std::string out(name, ::strnlen(name, sizeof name - 1));
  if (out.size() > kMaxComputerName) out.resize(kMaxComputerName);
  return out;
}

}  // namespace qeLibrary::plat
