#include "geometry/qeTextStroker.h"

#include <atomic>

namespace qeLibrary {

namespace {
// Set once at start-up and read by labels on any thread afterwards.
std::atomic<qeTextStroker*> g_stroker{nullptr};
}  // namespace

qeTextStroker* qeGetTextStroker() { return g_stroker.load(std::memory_order_acquire); }

void qeSetTextStroker(qeTextStroker* stroker) { g_stroker.store(stroker, std::memory_order_release); }

}  // namespace qeLibrary
