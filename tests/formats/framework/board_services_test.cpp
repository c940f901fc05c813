#include <gtest/gtest.h>

#include "formats/framework/qeBoardSummary.h"
#include "formats/framework/qeLibBoardServices.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/framework/qePcbParser.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"

using namespace qeLibrary;

namespace {

// A reader that only attaches the board: deleting it runs the pipeline.
class AttachOnly : public qePcbParser {
 public:
  AttachOnly() : qePcbParser(0x30000, qeFile("/nowhere/x.qea")) {}
  void Parse(qeLibBoard* board) override {
    if (board != nullptr) AttachBoard(board);
  }
  bool Bind() override { return true; }
  qeMgrNet* Nets() const { return pMgrNet; }
  qeMgrPcbLib* Library() const { return pMgrPcbLib; }
};

qeNetSeg* Segment(double x1, double x2) {
  auto* s = new qeNetSeg();
  s->Set(x1, 0, x2, 0);
  s->width = 1;
  s->SetLayer(1);
  s->SetNetName(qeString("GND"));
  return s;
}

}  // namespace

TEST(BoardServices, DefaultServicesAreTheBoardsOwn) {
  qeBoardServices* initial = qeGetDefaultBoardServices();
  EXPECT_NE(dynamic_cast<qeLibBoardServices*>(initial), nullptr);
  qeBoardServices other;
  qeSetDefaultBoardServices(&other);
  EXPECT_EQ(qeGetDefaultBoardServices(), &other);
  qeSetDefaultBoardServices(nullptr);
  EXPECT_EQ(qeGetDefaultBoardServices(), initial);

  qeManagedBoard b;
  AttachOnly reader;
  reader.Parse(&b.board);
  EXPECT_EQ(reader.Nets(), &b.nets);
  EXPECT_EQ(reader.Library(), &b.library);
  qeLibBoardServices services;
  services.SetDesignKind(&b.board, 0x30000);
  services.SetUnit(&b.board, 1);
  EXPECT_EQ(b.board.GetDesignKind(), 0x30000);
  EXPECT_EQ(b.board.GetUnit(), 1);
  // Without a board nothing takes the object: it is deleted, not leaked.
  EXPECT_FALSE(services.AddChild(nullptr, Segment(0, 1)));
  EXPECT_TRUE(services.AddChild(&b.board, Segment(0, 1)));
  EXPECT_EQ(b.board.GetChildren().GetCount(), 1);
}

TEST(BoardServices, PipelineRunsTheBoardsLinkSteps) {
  qeManagedBoard b;
  auto* gnd = new qeCadNet();
  gnd->SetNetName(qeString("GND"));
  b.nets.AddNet(gnd);
  auto* comp = new qeInstComp();
  comp->SetRefDes(qeString("C1"));
  comp->SetAngle(-90);
  comp->GetAttributes().SetProperty(qeString("Value"), qeString("100n"));
  auto* pin = new qeInstPin();
  pin->SetNetName(qeString("GND"));
  pin->SetOwner(comp);
  comp->AddPin(pin);
  b.board.AddChild(comp);
  b.board.AddChild(Segment(0, 10));
  b.board.AddChild(Segment(10, 20));
  { AttachOnly reader; reader.Parse(&b.board); }

  EXPECT_DOUBLE_EQ(comp->GetAngle(), 270);                   // angles brought into 0..360
  EXPECT_TRUE(gnd->IsPower());                                // power nets found
  const stBoardSummary s = qeSummariseBoard(b.board);
  EXPECT_EQ(s.Count("traces"), 1);                            // the two segments chained
  EXPECT_EQ(s.Count("segments"), 2);
  for (int32_t i = 0; i < b.board.GetChildren().GetCount(); ++i) {
    const qeCadPcb* child = b.board.GetChildren().GetAt(i);
    if (child->GetTypeCode() == QE_TYPE_NETSEG) {
      EXPECT_EQ(static_cast<const qeNetSeg*>(child)->GetNet(), gnd);
    }
  }
  EXPECT_EQ(pin->GetDesignNet(), gnd);                        // nets linked
  EXPECT_TRUE(b.board.IsFollowingEdits());                    // spatial index built
  const auto* keys = b.board.GetUsedAttributes().Lookup(QE_TYPE_INSTCOMP);
  ASSERT_NE(keys, nullptr);                                   // attribute names registered
  EXPECT_TRUE(keys->Lookup(qeString("Value")));
}

// The power rules read the board's components and their pins in child
// order: a net is power by the count of pins on it (from the parts of
// every component, free pins and vias aside) and the two-pin parts that tie
// it to ground. A pin miscounted, or read from the wrong component, tips
// one of these nets over its rule.
TEST(BoardServices, PowerRulesCountEveryComponentsPins) {
  qeManagedBoard b;
  for (const char* name : {"GND", "P1", "P2", "SIG", "BIG", "MID"}) {
    auto* net = new qeCadNet();
    net->SetNetName(qeString(name));
    b.nets.AddNet(net);
  }
  auto part = [&](std::initializer_list<const char*> nets) {
    auto* comp = new qeInstComp();
    for (const char* name : nets) {
      auto* pin = new qeInstPin();
      pin->SetNetName(qeString(name));
      comp->AddPin(pin);
    }
    b.board.AddChild(comp);
  };
  auto freePin = [&](const char* name) {
    auto* via = new qeInstVia();
    via->SetNetName(qeString(name));
    b.board.AddChild(via);
  };
  // P1: tied to ground by four parts, ten pins in all: power.
  // P2: the same with nine pins, and a free via that does not count.
  // SIG: tied by three parts only. BIG: 25 pins; MID: 24.
  for (int i = 0; i < 4; ++i) part({"GND", "P1"});
  part({"P1", "P1", "P1", "P1", "P1", "P1"});
  for (int i = 0; i < 4; ++i) part({"P2", "GND"});
  part({"P2", "P2", "P2", "P2", "P2"});
  freePin("P2");
  for (int i = 0; i < 3; ++i) part({"GND", "SIG"});
  part({"SIG", "SIG", "SIG", "SIG", "SIG", "SIG", "SIG", "SIG", "SIG", "SIG"});
  for (int i = 0; i < 4; ++i) part({"BIG", "BIG", "BIG", "BIG", "BIG", "MID", "MID", "MID", "MID", "MID"});
  part({"MID", "MID", "MID", "MID"});
  part({"BIG", "BIG", "BIG", "BIG", "BIG"});
  freePin("MID");

  qeLibBoardServices().UpdatePowerNetNames(&b.board);
  const struct {
    const char* name;
    bool power;
  } expected[] = {{"GND", true}, {"P1", true}, {"P2", false}, {"SIG", false}, {"BIG", true}, {"MID", false}};
  for (const auto& e : expected) {
    const qeCadNet* net = b.nets.FindNet(qeString(e.name));
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->IsPower(), e.power) << e.name;
  }
}
