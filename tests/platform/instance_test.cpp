/*
 * Checks that the lock belongs to the normalised executable path: the same path is refused while
 * held, another path is independent.
 */
#include <gtest/gtest.h>

#include "platform/instance.h"

using namespace qeLibrary::plat;

TEST(InstanceLockTest, OneHolderPerExecutablePath) {
  const std::string exe = "C:\\Programs\\norvane-instance-test\\editor.exe";
  EXPECT_EQ(InstanceLock::KeyFor(exe), "C:/Programs/norvane-instance-test/editor.exe");
  // Both separator spellings name the same program.
  EXPECT_EQ(InstanceLock::LockFileFor(exe),
            InstanceLock::LockFileFor("C:/Programs/norvane-instance-test/editor.exe"));

  InstanceLock first;
  ASSERT_TRUE(first.TryAcquire(exe));
  InstanceLock second;
  EXPECT_FALSE(second.TryAcquire("C:/Programs/norvane-instance-test/editor.exe"));
  InstanceLock elsewhere;
  EXPECT_TRUE(elsewhere.TryAcquire("C:/Other/norvane-instance-test/editor.exe"));

  // The refused object is used again here, so a failed attempt must not spoil it for a later one.
  first.Release();
  EXPECT_TRUE(second.TryAcquire(exe));
}
