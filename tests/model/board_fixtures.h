// A real board with its own managers for the tests of the board's link
// steps and of the edits that run them: conductor layers 1 and 4094, a round
// pad, one through padstack and the design nets the test names.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "library_fixtures.h"
#include "model/qeCadPart.h"
#include "model/qeLibBoard.h"

namespace qeTest {

class ManagedBoardTest : public ::testing::Test {
 protected:
  ManagedBoardTest(const char* stackName, std::initializer_list<const char*> netNames) {
    for (int32_t id : {1, 4094}) AddLayer(layers_, id);
    board_.SetLayerManager(&layers_);
    board_.SetLibraryManager(&library_);
    board_.SetNetManager(&nets_);
    qeLibPad* pad = MakePad("Round", QE_SHAPE_CIRCLE, 2, 2);
    library_.AddPad(pad);
    stack_ = MakeStack(stackName, pad, {1, 4094});
    library_.AddStack(stack_);
    for (const char* name : netNames) {
      auto* net = new qeCadNet();
      net->SetNetName(name);
      nets_.AddNet(net);
    }
  }

  // A pin of the padstack on the net at (x, y), a child of the board.
  qeInstPin* Pin(const char* net, double x, double y) {
    qeInstPin* pin = MakePin(stack_, net, x, y);
    board_.AddChild(pin);
    return pin;
  }

  // Declared before the board: its children use them until it is gone.
  qeMgrLayer layers_;
  qeMgrPcbLib library_;
  qeMgrNet nets_;
  qeLibStack* stack_ = nullptr;
  qeLibBoard board_;
};

}  // namespace qeTest
