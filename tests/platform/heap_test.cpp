// The heap's reach in huge pages, read back from the kernel's own account of
// the process's mappings.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/heap.h"

using namespace qeLibrary::plat;

namespace {

bool KernelHasHugePages() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return !modes.empty() && modes.find("[never]") == std::string::npos;
}

// The smaps block of the mapping that holds `address`: its first line and
// whether the kernel would back it with huge pages.
struct Mapping {
  std::string head;
  bool hugeEligible = false;
};

Mapping MappingOf(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream in("/proc/self/smaps");
  Mapping found;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    uintptr_t low = 0, high = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> low >> dash >> high && dash == '-' && line.find(':') > line.find(' ')) {
      inside = low <= at && at < high;
      if (inside) found.head = line;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      found.hugeEligible = line.find('1') != std::string::npos;
    }
  }
  return found;
}

int64_t MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerHeap = true;
#else
constexpr bool kSanitizerHeap = false;
#endif

TEST(HeapTest, AScreenOfPixelsFaultsInHugePagesAndOnlyTheFirstCallActs) {
  for (int64_t reach : {int64_t{0}, int64_t{4096}, int64_t{4} << 30})
    EXPECT_FALSE(UseLargePagesForTheHeap(reach)) << "a reach outside the sane range is refused";
  const bool expected = KernelHasHugePages() && !kSanitizerHeap;
  EXPECT_EQ(UseLargePagesForTheHeap(), expected);
  EXPECT_FALSE(UseLargePagesForTheHeap()) << "a second call changes nothing";
  if (!expected) GTEST_SKIP() << "no transparent huge pages here, or a sanitizer's allocator";
  // A 16 MiB block (a large screen's pixels) comes from the heap, not from a
  // mapping of its own, and touching it all takes a fault per huge page, not
  // one per 4 KiB: fewer than half the small pages' count leaves room for a
  // kernel that falls back to small pages now and then.
  const size_t bytes = size_t{16} << 20;
  char* block = static_cast<char*>(std::malloc(bytes));
  ASSERT_NE(block, nullptr);
  const int64_t faultsBefore = MinorFaults();
  std::memset(block, 1, bytes);
  const int64_t faults = MinorFaults() - faultsBefore;
  const Mapping mapping = MappingOf(block + bytes - 1);
  EXPECT_NE(mapping.head.find("[heap]"), std::string::npos) << mapping.head;
  EXPECT_TRUE(mapping.hugeEligible) << mapping.head;
  EXPECT_LT(faults, static_cast<int64_t>(bytes / 4096 / 2));
  std::free(block);
}

}  // namespace
