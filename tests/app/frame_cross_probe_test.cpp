// Selection across a board view and its schematic view through the real
// main frame: its child frames list the views, its queue carries the
// cross-probe requests to the cross-probe window, and a closing view takes
// its pending requests with it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "frame_fixture.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeSchInst.h"
#include "model/qeSchematic.h"
#include "model/qeSyntheticBoard.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "view/qeDesignReaders.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kBoardKind = 0x7D0000, kEmptyKind = 0x7C0000;

// U0 to U12 with their pins; the schematic view's document reads empty and
// gets its schematic from the test.
struct FixtureReader : qePcbParser {
  FixtureReader(int32_t kind, const qeFile& file) : qePcbParser(kind, file) {}
  void Parse(qeLibBoard* board) override {
    if (GetKind() == kBoardKind) qeFillSyntheticBoard(*board, 13 * 13);
  }
  bool Bind() override { return true; }
};

void RegisterFixtureReaders() {
  for (int32_t kind : {kBoardKind, kEmptyKind})
    qeRegisterDesignReader(kind, [kind](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
      return std::make_unique<FixtureReader>(kind, *input.file);
    });
}

// Sheet 1: U3 and U12A (pins 1 and 2).
qeSchematic* MakeSchematic(qeSchInst*& u3, qeSchInst*& u12a) {
  auto* schematic = new qeSchematic();
  auto* sheet = new qeSchSheet();
  schematic->AddSheet(sheet);
  u3 = new qeSchInst();
  u3->refDes = "U3";
  sheet->AddItem(u3);
  u12a = new qeSchInst();
  u12a->refDes = "U12A";
  sheet->AddItem(u12a);
  for (const char* name : {"1", "2"}) {
    auto* pin = new qeSchPin();
    pin->pinName = name;
    pin->netName = "N12";
    u12a->AddPin(pin);
  }
  sheet->BuildTypedLists();
  return schematic;
}

// What the cross-probe window was sent: the object's type (the window reads
// the object as the ECAD tool's channel does) and the 3-byte record.
struct ProbeMessage {
  const qeObjCad* object;
  uint32_t type;
  std::vector<uint8_t> bytes;
};
std::vector<ProbeMessage>* g_probed = nullptr;

class FrameCrossProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(qeTest::ResetFrameApp(tmp_, app_));
    plat::ui::ResetModalState();
    qeFrameShell::DesignViewFactory();
    RegisterFixtureReaders();
    app_.AddDocTemplate(std::make_unique<plat::ui::DocTemplate>(
        "qed", [] { return std::make_unique<qeEditorDoc>(); },
        [](plat::ui::MDIClient& client) { return client.AddFrame(std::make_unique<qeChildFrame>(&client)); },
        [](plat::ui::ChildFrame& frame, plat::ui::Document& doc) { return frame.Add<qePCBView>(&frame, &doc); }));
    frame_ = std::make_unique<CMainFrame>();
    app_.SetMainFrame(frame_.get());
    ASSERT_EQ(frame_->OnCreate(), 0);

    board_ = Open("board.brd", kBoardKind);
    schematicView_ = Open("schematic.brd", kEmptyKind);
    ASSERT_NE(board_, nullptr);
    ASSERT_NE(schematicView_, nullptr);
    schematicView_->DeleteDesign();
    schematicView_->m_schematic = MakeSchematic(u3a_, u12a_);
    schematicView_->GetDisplay().SetSheetCount(1);

    g_probed = &probed_;
    plat::WindowDesc desc;
    desc.className = "CrossProbe";
    desc.handler = [](plat::WindowHandle, uint32_t message, uintptr_t wparam, intptr_t lparam) -> intptr_t {
      if (message != 100) return 0;
      const auto* object = reinterpret_cast<const qeObjCad*>(wparam);
      const auto* bytes = reinterpret_cast<const uint8_t*>(lparam);
      g_probed->push_back({object, object != nullptr ? object->GetTypeCode() : 0, {bytes[0], bytes[1], bytes[2]}});
      return 0;
    };
    frame_->SetCrossProbeWindow(plat::CreateWindow(desc));
  }
  void TearDown() override {
    frame_.reset();
    qeMsgSetReportWindows(nullptr);
    plat::ui::ResetModalState();
    g_probed = nullptr;
  }
  qePCBView* Open(const std::string& name, int32_t kind) {
    const std::string path = tmp_ / name;
    std::ofstream(path) << "fixture\r\n";
    frame_->OpenDocument(path.c_str(), kind, "");
    frame_->WaitWhileLoading();
    frame_->JoinLoader();
    plat::PumpMessages();
    return dynamic_cast<qePCBView*>(frame_->ChildFrames().back()->GetView());
  }
  static std::vector<const qeObjCad*> Selected(const qeMgrObjCad& manager) {
    std::vector<const qeObjCad*> out;
    for (auto it = manager.GetList(1)->GetIterator(); it.GetNode() != nullptr;) out.push_back(it.GetNext());
    return out;
  }
  // The source view's selection becomes `objects` and is announced.
  static void Announce(qePCBView& source, const std::vector<qeObjCad*>& objects) {
    qeContainerLinear<qeObjCad*> list;
    for (qeObjCad* o : objects) list.AddTail(o);
    source.SelectObjects(&list, false, false);
    qeEventManager().SynchronizeSelection(&source, &list, 0);
  }
  void Close(qePCBView& view) {
    plat::SendWindowMessage(view.Parent()->Handle(), plat::kMsgClose);
    plat::PumpMessages();
  }

  qeTest::TempDir tmp_;
  CEditorApp app_;
  std::unique_ptr<CMainFrame> frame_;
  qePCBView *board_ = nullptr, *schematicView_ = nullptr;
  qeSchInst *u3a_ = nullptr, *u12a_ = nullptr;
  std::vector<ProbeMessage> probed_;
};

TEST_F(FrameCrossProbeTest, TheFrameListsItsViewsAndCarriesTheirSelections) {
  qeContainerLinear<qePCBView*> open;
  frame_->GetOpenDesignViews(open);
  ASSERT_EQ(open.GetCount(), 2);
  EXPECT_EQ(open.GetAt(0), board_);
  EXPECT_EQ(open.GetAt(1), schematicView_);
  EXPECT_EQ(frame_->GetDesignViews(), (std::vector<qePCBView*>{board_, schematicView_}));
  ASSERT_NE(frame_->GetCrossProbeOptions() & 0x02u, 0u) << "a load turns cross-probing on";

  // A board component selects its instance; the frame's queue hands the
  // request to the window after the current handler.
  qeInstComp* u3 = board_->GetBoardPtr()->FindComponent("U3", false);
  ASSERT_NE(u3, nullptr);
  Announce(*board_, {u3});
  EXPECT_EQ(Selected(schematicView_->GetSchematic()->GetSelectionManager()), (std::vector<const qeObjCad*>{u3a_}));
  EXPECT_TRUE(probed_.empty());
  EXPECT_EQ(frame_->PendingCrossProbeRequests(), 1u);
  plat::PumpMessages();
  ASSERT_EQ(probed_.size(), 1u);
  EXPECT_EQ(probed_[0].object, u3);
  EXPECT_EQ(probed_[0].bytes, (std::vector<uint8_t>{1, 0, 0})) << "Fit Selected is on after a load";

  // A pin of U12A selects the same pin of U12 on the board.
  probed_.clear();
  qeSchPin* pin2 = u12a_->FindPin("2");
  Announce(*schematicView_, {pin2});
  qeInstComp* u12 = board_->GetBoardPtr()->FindComponent("U12", false);
  ASSERT_NE(u12, nullptr);
  EXPECT_EQ(Selected(board_->GetBoardPtr()->GetSelectionManager()), (std::vector<const qeObjCad*>{u12->FindPin("2")}));
  plat::PumpMessages();
  ASSERT_EQ(probed_.size(), 1u);
  EXPECT_EQ(probed_[0].object, pin2);

  // Activation through the frame's interface is the frame's own.
  static_cast<qeViewFrame&>(*frame_).ActivateView(*schematicView_);
  EXPECT_EQ(frame_->GetActiveView(), schematicView_);
  EXPECT_TRUE(frame_->IsActiveDesignView(*schematicView_));
}

TEST_F(FrameCrossProbeTest, AClosingViewDropsItsPendingRequests) {
  qeInstComp* u3 = board_->GetBoardPtr()->FindComponent("U3", false);
  // Pending: one for a schematic instance, one for a board component, one
  // for no object at all.
  Announce(*schematicView_, {u12a_});
  Announce(*board_, {u3});
  Announce(*board_, {});
  ASSERT_EQ(frame_->PendingCrossProbeRequests(), 3u);
  // The board's window closes before the window handles them: its design
  // is deleted, and the window never reads the component.
  Close(*board_);
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  plat::PumpMessages();
  ASSERT_EQ(probed_.size(), 2u);
  EXPECT_EQ(probed_[0].object, u12a_);
  EXPECT_EQ(probed_[1].object, nullptr);
  EXPECT_EQ(frame_->PendingCrossProbeRequests(), 0u);
  qeContainerLinear<qePCBView*> open;
  frame_->GetOpenDesignViews(open);
  ASSERT_EQ(open.GetCount(), 1);
  EXPECT_EQ(open.GetAt(0), schematicView_);
}

}  // namespace
