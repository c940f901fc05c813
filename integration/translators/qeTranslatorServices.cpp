#include <mutex>

#include "integration/translators/qeTranslatorFrame.h"

namespace qeLibrary {

namespace {

// The task a worker hands to the user-interface thread: wparam points to a
// std::function<void()> that lives until the send returns.
constexpr uint32_t kMsgRunTask = plat::kMsgUser + 0x1A1;

struct Registry {
  std::mutex lock;
  qeTranslatorServices services;
  plat::WindowHandle taskWindow = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void qeSetTranslatorServices(const qeTranslatorServices& services) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.services = services;
  // The window belongs to the thread that makes it: remake it when a new
  // window system (a test's) left the old handle dangling.
  if (r.taskWindow == 0 || !plat::IsWindow(r.taskWindow)) {
    plat::WindowDesc desc;
    desc.className = "qeTranslatorTasks";
    desc.handler = [](plat::WindowHandle, uint32_t message, uintptr_t wparam, intptr_t) -> intptr_t {
      if (message != kMsgRunTask || wparam == 0) return 0;
      (*reinterpret_cast<const std::function<void()>*>(wparam))();
      return 1;
    };
    r.taskWindow = plat::CreateWindow(desc);
  }
}

qeTranslatorServices qeGetTranslatorServices() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.services;
}

void qeRunOnTranslatorUiThread(const std::function<void()>& task) {
  if (plat::IsUiThread()) {
    task();
    return;
  }
  plat::WindowHandle window = 0;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    window = r.taskWindow;
  }
  // The kit's windows live on the user-interface thread: without a way
  // there, the box is left out rather than built on a worker.
  if (window != 0) plat::SendWindowMessage(window, kMsgRunTask, reinterpret_cast<uintptr_t>(&task));
}

}  // namespace qeLibrary
