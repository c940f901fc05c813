/*
 * Instantiates the quad container for board objects; a new one has no root.
 */
#include <gtest/gtest.h>

#include "model/qeContainerQuad.h"
#include "model/qeMgrLayer.h"
#include "model/qeCadPcb.h"

TEST(Smoke, Builds) {
  qeLibrary::qeContainerQuad<qeLibrary::qeCadPcb> quad;
  EXPECT_EQ(quad.GetRoot(), nullptr);
}
