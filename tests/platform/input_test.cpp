/*
 * Checks the lookup from characters to key positions and the recorded state of sent input. That
 * state outlives a single call, so the second test clears the sent batches and sets Caps Lock
 * before it counts anything.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/pointer.h"

using namespace qeLibrary::plat;

TEST(InputTest, KeyPositionsOfTheUsLayout) {
  struct Case {
    char c;
    uint16_t scan;
    bool shift;
  } cases[] = {{'a', 0x1E, false}, {'A', 0x1E, true}, {'1', 0x02, false}, {'!', 0x02, true},
               {' ', 0x39, false}, {'_', 0x0C, true}, {'\\', 0x2B, false}, {'.', 0x34, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    KeyPosition k = KeyForCharacter(c.c);
    EXPECT_TRUE(k.found);
    EXPECT_EQ(k.scanCode, c.scan);
    EXPECT_EQ(k.shift, c.shift);
  }
  EXPECT_FALSE(KeyForCharacter('\x01').found);
}

TEST(InputTest, SentBatchesAreRecordedAndCapsLockToggles) {
  ClearSentKeys();
  SetCapsLock(true);
  // Both events of the key go in one batch. The lock was just set on, so one toggle per press
  // leaves it off, while a toggle per event would leave it on.
  SendKeyEvents({{kScanCapsLock, false}, {kScanCapsLock, true}});
  EXPECT_FALSE(CapsLockOn());
  SendKeyEvents({{kScanEnter, false}});
  auto batches = SentKeyBatches();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[1][0], (KeyEvent{kScanEnter, false}));
  SetCursorPosition({5, 6});
  EXPECT_EQ(GetCursorPosition(), (CursorPoint{5, 6}));
  EXPECT_EQ(CursorMoves().size(), 1u);
  // The user's own pointer moves are the position, not moves of the
  // program's.
  NoteCursorPosition({70, 80});
  EXPECT_EQ(GetCursorPosition(), (CursorPoint{70, 80}));
  EXPECT_EQ(CursorMoves().size(), 1u);
}
