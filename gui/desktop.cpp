/*
 * Mirrors the program's clipboard to the desktop's and lets a second start hand over to the
 * running one through a Unix socket. The presenter's turn hook drives the clipboard half, which
 * skips contents whose sequence number it has seen. For the hand-over, a later start sends one
 * fixed word and waits briefly for the answer, while a listener thread in the running program
 * queues the raise callback onto the wx event loop. Both sides derive the socket path from the
 * same lock file name and check the peer's user id.
 */
#include "gui/desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

#include "gui/clipboard_picture.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/instance.h"

namespace qeLibrary::gui {

namespace {

std::string ThisProgram() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Refuses a path that would fill sun_path completely: with the 108 bytes Linux gives it, 107
// characters fit and the zeroed last byte ends the string.
bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof(addr));
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

// The peer at the other end runs as this user.
bool PeerIsThisUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// Both words travel without their terminating NUL (6 and 3 bytes); the receivers zero their
// buffers and read one byte less than the size, so strcmp finds an end.
constexpr char kRaise[] = "raise\n";
constexpr char kDone[] = "ok\n";

}  // namespace

std::string InstanceSocketPath(const std::string& executablePath) {
  std::string lock = plat::InstanceLock::LockFileFor(executablePath.empty() ? ThisProgram() : executablePath);
  // A lock named app.lock gives app.sock; a name without that ending just gets .sock appended.
  if (lock.size() > 5 && lock.ends_with(".lock")) lock.resize(lock.size() - 5);
  return lock + ".sock";
}

bool AskRunningInstanceToRaise(const std::string& executablePath) {
  const std::string path = InstanceSocketPath(executablePath);
  struct stat st {};
  // Only a socket of this user, which no one else may open.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
    return false;
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool answered = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && PeerIsThisUser(fd) &&
      ::send(fd, kRaise, sizeof(kRaise) - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(kRaise) - 1)) {
    // The running editor answers once it has taken the request; a hung one
    // is not waited for long.
    pollfd p{fd, POLLIN, 0};
    char reply[8] = {};
    // Five seconds outlast the two that the single listener thread may spend on a silent
    // connection ahead of this one.
    if (::poll(&p, 1, 5000) == 1 && ::recv(fd, reply, sizeof(reply) - 1, 0) > 0)
      answered = std::strcmp(reply, kDone) == 0;
  }
  ::close(fd);
  return answered;
}

struct Desktop::Impl {
  WxPresenter& presenter;
  uint64_t seenSequence = 0;
  int64_t writes = 0;
  int listenFd = -1;
  int stopPipe[2] = {-1, -1};
  std::string socketPath;
  std::thread listener;
  explicit Impl(WxPresenter& p) : presenter(p) {}

  // The program's clipboard changed: the desktop gets the same contents.
  void CopyClipboard() {
    plat::Clipboard& clip = plat::Clipboard::Instance();
    uint64_t seq = clip.Sequence();
    // While the program's clipboard is open, seenSequence stays as it was, so a later turn still
    // notices the change.
    if (seq == seenSequence || clip.IsOpen()) return;
    seenSequence = seq;
    auto* all = new wxDataObjectComposite;
    bool any = false;
    std::string bytes;
    if (clip.GetData(plat::kClipText, bytes)) {
      if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
      all->Add(new wxTextDataObject(wxString::FromUTF8(bytes.c_str())), true);
      any = true;
    }
    uint32_t width = 0, height = 0;
    if (std::shared_ptr<const std::string> picture = clip.Share(plat::kClipBitmap);
        picture != nullptr && PictureSize(*picture, width, height)) {
      // Held as the program's clipboard has it (no copy of the megabytes)
      // and made into PNG only when a program pastes it.
      all->Add(new ClipboardPicture(std::move(picture)));
      any = true;
    }
    uint32_t svg = clip.RegisterFormat("image/svg+xml");
    if (clip.GetData(svg, bytes)) {
      auto* data = new wxCustomDataObject(wxDataFormat("image/svg+xml"));
      data->SetData(bytes.size(), bytes.data());
      all->Add(data);
      any = true;
    }
    if (!any) {
      delete all;
      return;
    }
    if (wxTheClipboard->Open()) {
      wxTheClipboard->SetData(all);  // the clipboard owns it now
      wxTheClipboard->Close();
      ++writes;
    } else {
      delete all;
    }
  }

  void Listen(std::function<void()> raise) {
    for (;;) {
      pollfd p[2] = {{listenFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) continue;
      // Tested before the socket, so a stop wins over a waiting connection.
      if (p[1].revents) return;
      if (!(p[0].revents & POLLIN)) continue;
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Only this user's programs are heard, and only the one request.
      char buf[16] = {};
      pollfd in{fd, POLLIN, 0};
      if (PeerIsThisUser(fd) && ::poll(&in, 1, 2000) == 1 && ::recv(fd, buf, sizeof(buf) - 1, 0) > 0 &&
          std::strcmp(buf, kRaise) == 0) {
        // Windows belong to the main thread, so the callback is queued for it; the answer sent
        // next means the request was taken, not that the window is already up.
        wxTheApp->CallAfter(raise);
        ::send(fd, kDone, sizeof(kDone) - 1, MSG_NOSIGNAL);
      }
      ::close(fd);
    }
  }

  // Can run repeatedly, also when nothing was started: the join, the -1 descriptors and the
  // cleared path each make the next call skip that step.
  void Stop() {
    if (listener.joinable()) {
      (void)!::write(stopPipe[1], "x", 1);
      listener.join();
    }
    // Closed only after the join, since the thread polls these descriptors until it returns.
    for (int& fd : {std::ref(listenFd), std::ref(stopPipe[0]), std::ref(stopPipe[1])}) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    // The path is set only once this object's own bind and listen succeeded, so a refused start
    // leaves another instance's socket file alone.
    if (!socketPath.empty()) ::unlink(socketPath.c_str());
    socketPath.clear();
  }
};

Desktop::Desktop(WxPresenter& presenter) : impl_(std::make_unique<Impl>(presenter)) {
  // Contents already on the program's clipboard count as seen; only later changes are copied out.
  impl_->seenSequence = plat::Clipboard::Instance().Sequence();
  Impl* impl = impl_.get();
  presenter.SetTurnHook([impl] { impl->CopyClipboard(); });
}

Desktop::~Desktop() {
  // The hook holds a bare pointer to Impl, so it must go before Impl does.
  impl_->presenter.SetTurnHook(nullptr);
  impl_->Stop();
}

int64_t Desktop::ClipboardWrites() const { return impl_->writes; }

bool Desktop::ListenForOtherInstances(std::function<void()> raise, const std::string& executablePath) {
  impl_->Stop();
  const std::string path = InstanceSocketPath(executablePath);
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return false;
  plat::MakeFolder(path.substr(0, path.rfind('/')), true);
  // A socket left by an editor that ended goes; a live one (or anything
  // that is not our socket) stays and this start does not listen.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return false;
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool live = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    if (probe >= 0) ::close(probe);
    if (live) return false;
    ::unlink(path.c_str());
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Made 0600 from the start: no moment in which another user may connect.
  mode_t old = ::umask(077);
  bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  ::umask(old);
  // pipe2 comes last, so a failure anywhere in the chain leaves no pipe ends to close, just the
  // socket and, after a successful bind, its file.
  if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0 || ::pipe2(impl_->stopPipe, O_CLOEXEC) != 0) {
    ::close(fd);
    if (bound) ::unlink(path.c_str());
    return false;
  }
  // Filled in before the thread starts, because Listen reads listenFd at once.
  impl_->listenFd = fd;
  impl_->socketPath = path;
  Impl* impl = impl_.get();
  impl_->listener = std::thread([impl, raise = std::move(raise)] { impl->Listen(raise); });
  return true;
}

}  // namespace qeLibrary::gui
