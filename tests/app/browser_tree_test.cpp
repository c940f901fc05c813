// The browser tree on a real frame: the designs with their layers and
// sheets, label edits through the frame's renames, deleting Gerber layers,
// choosing items and following the view, the attachments of the open
// documents and the layer-name files of a board's menu.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/qeMsgBox.h"
#include "app/qeProgramFrameParts.h"
#include "foundation/qeMsg.h"
#include "frame_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qePcbLayer.h"
#include "model/qePcbReview.h"
#include "model/qeSchematic.h"
#include "platform/ui/driver.h"
#include "platform/ui/shell.h"
#include "render/qeDisplayDB.h"
#include "support/msg_capture.h"
#include "ui/qeBrowserTreeDlg.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeReviewPage.h"
#include "view/qePCBView.h"

namespace {

using namespace qeLibrary;
namespace ui = plat::ui;
using Item = ui::TreeItem;

// The program's parts, counting the frame's refreshes of all panes and
// the compare slots a layer import must reach.
class CountingParts : public qeProgramFrameParts {
 public:
  using qeProgramFrameParts::qeProgramFrameParts;
  int paneRefreshes = 0, layerPairs = 0, comparePages = 0;
  void ResetReports() override { ++paneRefreshes; }
  void FillLayerPairs() override {
    ++layerPairs;
    qeProgramFrameParts::FillLayerPairs();
  }
  void RefreshComparePage() override { ++comparePages; }
};

class BrowserTree : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    FrameWithViewsTest::SetUp();
    parts_ = std::make_unique<CountingParts>(*frame_);
    frame_->SetParts(parts_.get());
    boxes_ = qeMsgBoxesEnabled();
  }
  void TearDown() override {
    ui::SetShellRunner({});
    qeMsgEnableBoxes(boxes_);
    FrameWithViewsTest::TearDown();
    parts_.reset();
  }
  qeBrowserLeftDlg& Tree() {
    qeBrowserLeftDlg* tree = parts_->GetBrowserTree();
    EXPECT_NE(tree, nullptr);
    return *tree;
  }
  void Rebuild() { parts_->RebuildBrowser(); }
  // The visible labels, top to bottom.
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (Item i : Tree().GetTree()->VisibleItems()) out.push_back(Tree().GetTree()->ItemText(i));
    return out;
  }
  Item Find(const std::string& label) {
    for (Item i : Tree().GetTree()->VisibleItems())
      if (Tree().GetTree()->ItemText(i) == label) return i;
    ADD_FAILURE() << "no item " << label;
    return 0;
  }
  std::string Data(const std::string& name) {
    return std::string(norvane_source_dir()) + "/tests/app/data/browser/" + name;
  }
  qePCBView* OpenBrowserBoard(const std::string& name) { return Open(Data(name)); }
  ui::TestDriver Driver() { return ui::TestDriver(Tree()); }
  // Items that are selected and bold.
  std::vector<std::string> Marked() {
    std::vector<std::string> out;
    for (Item i : Tree().GetTree()->VisibleItems())
      if (Tree().GetTree()->Selected(i) && Tree().GetTree()->ItemBold(i)) out.push_back(Tree().GetTree()->ItemText(i));
    return out;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = tmp_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Answers the next message box with its button (0 Yes, 1 No).
  static void AnswerBox(int32_t button) {
    ui::ScriptModal(ui::ModalKind::Dialog, qeMsgBox::IDD, [button](ui::ModalSession& s) {
      s.dialog->HandleControl(button == 0 ? qeMsgBox::IDC_BUTTON1 : qeMsgBox::IDC_BUTTON2, ui::kNotifyClicked);
      return true;
    });
  }
  static int BoxCount() {
    int n = 0;
    for (const ui::ShownModal& m : ui::ModalHistory()) n += m.id == qeMsgBox::IDD;
    return n;
  }

  std::unique_ptr<CountingParts> parts_;
  bool boxes_ = true;
};

TEST_F(BrowserTree, DesignsListTheirLayersAndSheetsInOrder) {
  struct Case {
    const char* what;
    std::function<void()> open;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {"a four-layer board", [&] { OpenBoard(); }, {"*", "1:TOP", "2:GND", "3:PWR", "4:BOTTOM", "Attachments"}},
      {"a one-layer board", [&] { OpenBrowserBoard("one_layer.qea"); }, {"*", "1:ONLY", "Attachments"}},
      {"a hidden layer closes the gap",
       [&] {
         OpenBoard()->GetBoardPtr()->FindLayer(2)->SetExcluded(true);
         Rebuild();
       },
       {"*", "1:TOP", "2:PWR", "3:BOTTOM", "Attachments"}},
      {"a board, then a schematic",
       [&] {
         OpenBoard();
         OpenSchematic();
       },
       {"*", "1:*", "2:*", "*", "1:TOP", "2:GND", "3:PWR", "4:BOTTOM", "Attachments"}},
      {"a schematic, then a board",
       [&] {
         OpenSchematic();
         OpenBoard();
       },
       {"*", "1:*", "2:*", "*", "1:TOP", "2:GND", "3:PWR", "4:BOTTOM", "Attachments"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame_->CloseAllDocuments();
    plat::PumpMessages();
    c.open();
    Rebuild();
    std::vector<std::string> labels = Labels();
    ASSERT_EQ(labels.size(), c.labels.size());
    for (size_t i = 0; i < labels.size(); ++i)
      if (c.labels[i] != "*" && c.labels[i].back() != '*') {
        EXPECT_EQ(labels[i], c.labels[i]);
      }
    // The schematic's node comes first whatever the order of opening.
    const std::vector<Item> roots = Tree().GetTree()->ChildrenOf(0);
    const auto first = Tree().ItemOf(roots.front()).kind;
    EXPECT_TRUE(first == qeBrowserLeftDlg::Kind::Schematic || roots.size() == 1 ||
                Tree().ItemOf(roots[1]).kind == qeBrowserLeftDlg::Kind::AttachmentsNode);
  }
  // The four-layer board's last item is the bottom layer, with its image.
  frame_->CloseAllDocuments();
  OpenBoard();
  Rebuild();
  const Item bottom = Find("4:BOTTOM");
  EXPECT_EQ(static_cast<qePcbLayer*>(Tree().GetDesignObject(bottom))->GetLayer(), 4094);
  EXPECT_EQ(Tree().GetTree()->ItemImage(bottom), qeBrowserLeftDlg::IMG_BOTTOM);
  EXPECT_EQ(Tree().GetTree()->ItemImage(Find("1:TOP")), qeBrowserLeftDlg::IMG_TOP);
  EXPECT_EQ(Tree().GetTree()->ItemImage(Find("2:GND")), qeBrowserLeftDlg::IMG_LAYER);
}

// A layer item's picture is the layer's colour as the view draws it (top
// green, bottom red and the inner layers their own on a fresh board), and
// follows a colour changed later: the Layer page and the colour dialog
// refresh the frame's panes after every change, and so does a colour file.
TEST_F(BrowserTree, LayerItemsShowTheirLayersColoursAndFollowChanges) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  Rebuild();
  qeDisplayDB* display = view->GetDisplayDB(0);
  ASSERT_NE(display, nullptr);
  const auto drawn = [&](uint32_t layer) {
    qeColor c;
    display->GetColor(layer, QE_CLASS_LAYER, c);
    return c.GetRed() << 16 | c.GetGreen() << 8 | c.GetBlue();
  };
  const struct {
    const char* item;
    uint32_t layer;
    int32_t colour;  // -1: the view's, whatever the palette gives
  } cases[] = {{"1:TOP", 1, 0x268026}, {"2:GND", 2, 0x0A3D09}, {"3:PWR", 3, -1}, {"4:BOTTOM", 4094, 0xDF2E34}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const int32_t swatch = Tree().GetTree()->ItemSwatch(Find(c.item));
    EXPECT_EQ(swatch, drawn(c.layer));
    if (c.colour >= 0) EXPECT_EQ(swatch, c.colour);
  }
  // The board's own item has no swatch.
  EXPECT_EQ(Tree().GetTree()->ItemSwatch(Tree().GetTree()->ChildrenOf(0).front()), -1);

  // The top layer made blue, as the Layer page does: the item follows at the
  // frame's pane refresh, without a rebuild of the tree.
  const Item top = Find("1:TOP");
  display->SetColor(1, QE_CLASS_LAYER, qeColor(0, 0, 255));
  frame_->UpdateDisplayPanes(0x19);
  EXPECT_EQ(Find("1:TOP"), top);
  EXPECT_EQ(Tree().GetTree()->ItemSwatch(top), 0x0000FF);
  EXPECT_EQ(Tree().GetTree()->ItemSwatch(Find("4:BOTTOM")), 0xDF2E34);
  // A rebuilt tree keeps the changed colour.
  Rebuild();
  EXPECT_EQ(Tree().GetTree()->ItemSwatch(Find("1:TOP")), 0x0000FF);
}

TEST_F(BrowserTree, LabelEditsRenameThroughTheFrameAndEscapeRestoresTheNumber) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  Rebuild();
  ui::TestDriver driver = Driver();
  ASSERT_TRUE(driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, Find("2:GND")));
  Tree().GetTree()->SetFocus();

  // F2 shows the bare name for editing; Esc restores "position:name".
  ASSERT_TRUE(driver.Key(ui::kKeyF2));
  Item gnd = Tree().GetTree()->Editing();
  ASSERT_NE(gnd, 0);
  EXPECT_EQ(Tree().GetTree()->ItemText(gnd), "GND");
  EXPECT_TRUE(Tree().m_editing);
  ASSERT_TRUE(driver.Key(ui::kKeyEscape));
  EXPECT_EQ(Tree().GetTree()->Editing(), 0);
  EXPECT_EQ(Tree().GetTree()->ItemText(gnd), "2:GND");

  // A name the frame refuses shows its message and relabels.
  Tree().GetTree()->BeginLabelEdit(gnd);
  const std::string taken = "TOP";
  Tree().GetTree()->EndLabelEdit(&taken);
  ASSERT_FALSE(ui::ModalHistory().empty());
  EXPECT_NE(ui::ModalHistory().back().text.find("Can not change to the same layer name."), std::string::npos);
  EXPECT_EQ(Tree().GetTree()->ItemText(gnd), "2:GND");
  EXPECT_EQ(std::string(view->GetBoardPtr()->FindLayer(2)->GetName()), "GND");

  // An accepted name renames the layer and the rebuilt tree shows it.
  Tree().GetTree()->BeginLabelEdit(Find("2:GND"));
  const std::string name = "GROUND";
  Tree().GetTree()->EndLabelEdit(&name);
  EXPECT_EQ(std::string(view->GetBoardPtr()->FindLayer(2)->GetName()), "GROUND");
  const std::vector<std::string> renamed = Labels();
  EXPECT_NE(std::find(renamed.begin(), renamed.end(), "2:GROUND"), renamed.end());
  // The board node is not a layer: its label edit renames the design.
  const Item node = Tree().GetTree()->ChildrenOf(0).front();
  Tree().GetTree()->BeginLabelEdit(node);
  const std::string design = "Renamed board";
  Tree().GetTree()->EndLabelEdit(&design);
  EXPECT_EQ(std::string(view->GetBoardPtr()->GetName()), design);
  EXPECT_EQ(Labels().front(), design);
}

TEST_F(BrowserTree, DeletingThreeChosenGerberLayersRefreshesOnceAfterTheLast) {
  qePCBView* view = OpenBrowserBoard("six_layers.qea");
  ASSERT_NE(view, nullptr);
  qeLibBoard* board = view->GetBoardPtr();
  board->SetFlags(board->GetFlags() | QE_BOARD_FLAG_GERBER);
  Rebuild();
  ui::TestDriver driver = Driver();
  ASSERT_TRUE(driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, Find("2:L2")));
  ASSERT_TRUE(driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, Find("3:L3"), ui::kModControl));
  ASSERT_TRUE(driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, Find("4:L4"), ui::kModControl));
  ASSERT_EQ(Tree().GetTree()->m_lstSelected.size(), 3u);
  const int before = parts_->paneRefreshes;
  Tree().GetTree()->SetFocus();
  ASSERT_TRUE(driver.Key(ui::kKeyDelete));
  EXPECT_EQ(parts_->paneRefreshes - before, 1);
  EXPECT_EQ(board->GetConductorLayerCount(), 3);
  const std::vector<std::string> labels = Labels();
  EXPECT_EQ(std::vector<std::string>(labels.begin() + 1, labels.begin() + 4),
            (std::vector<std::string>{"1:L1", "2:L5", "3:L6"}));

  // A board that is not a Gerber design keeps its layers.
  board->SetFlags(board->GetFlags() & ~QE_BOARD_FLAG_GERBER);
  Rebuild();
  EXPECT_FALSE(Tree().DeleteItem(Find("2:L5")));
  EXPECT_EQ(board->GetConductorLayerCount(), 3);
}

TEST_F(BrowserTree, ChoosingItemsShowsThemAndTheTreeFollowsTheView) {
  qePCBView* board = OpenBoard();
  qePCBView* schematic = OpenSchematic();
  ASSERT_TRUE(board && schematic);
  Rebuild();
  ui::TestDriver driver = Driver();
  auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(frame_->GetQuickItemsPane());
  ASSERT_TRUE(dock && dock->GetBrowser());
  qeBrowserRightDlg& right = dock->GetBrowser()->GetRightDlg();

  // A layer item shows its layer alone in the board's view.
  ASSERT_TRUE(driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, Find("3:PWR")));
  EXPECT_EQ(frame_->GetActiveDesignView(), board);
  EXPECT_TRUE(board->GetDisplay().IsActiveLayerOnly());
  EXPECT_EQ(board->GetDisplay().GetActiveLayer(), 3);
  EXPECT_EQ(Marked(), std::vector<std::string>{"3:PWR"});

  // The board node: all layers, the node marked.
  const Item boardNode = Tree().GetTree()->ChildrenOf(0)[1];
  ASSERT_TRUE(driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, boardNode));
  EXPECT_FALSE(board->GetDisplay().IsActiveLayerOnly());
  EXPECT_EQ(Marked(), std::vector<std::string>{Tree().GetTree()->ItemText(boardNode)});

  // A schematic node clears both pages' active-sheet-only flag; a sheet
  // item sets it and shows that sheet.
  for (int page : {0, 1}) right.GetPage(page).SetActiveSheetOnly(true);
  const Item schematicNode = Tree().GetTree()->ChildrenOf(0)[0];
  ASSERT_TRUE(driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, schematicNode));
  EXPECT_EQ(frame_->GetActiveDesignView(), schematic);
  for (int page : {0, 1}) EXPECT_FALSE(right.GetPage(page).GetActiveSheetOnly());
  const Item sheet2 = Tree().GetTree()->ChildrenOf(schematicNode)[1];
  ASSERT_TRUE(driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, sheet2));
  for (int page : {0, 1}) EXPECT_TRUE(right.GetPage(page).GetActiveSheetOnly());
  EXPECT_EQ(schematic->GetDisplay().GetActiveSheet(), static_cast<qeSchSheet*>(Tree().GetDesignObject(sheet2))->GetNumber());
  EXPECT_EQ(Marked(), std::vector<std::string>{Tree().GetTree()->ItemText(sheet2)});

  // The view's own change of layer is followed: active layer 2 of the
  // board in one-layer view marks "2:GND".
  frame_->ActivateView(*board);
  board->GetDisplay().SetActiveLayerOnly(1);
  board->GetDisplay().SetActiveLayer(2);
  Tree().SyncWithView();
  EXPECT_EQ(Marked(), std::vector<std::string>{"2:GND"});
}

TEST_F(BrowserTree, DuplicateAttachmentsAskOnceAndCaseIsIgnored) {
  ASSERT_NE(OpenBoard(), nullptr);
  Rebuild();
  qeMsgEnableBoxes(true);
  Tree().AddAttachmentFile("/d/b/x.pdf", true);
  Tree().AddAttachmentFile("/d/b/X.TXT", true);
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    int32_t answer;
    std::vector<std::string> files;  // the user list afterwards
  };
  const std::vector<Case> cases = {
      {"No keeps the old record; three duplicates ask once",
       {"/c/a/x.pdf", "/e/x.pdf", "/f/x.pdf"}, 1, {"/d/b/x.pdf", "/d/b/X.TXT"}},
      {"another case is the same name", {"/c/a/x.txt"}, 0, {"/d/b/x.pdf", "/c/a/x.txt"}},
      {"Yes replaces it", {"/c/a/x.pdf"}, 0, {"/c/a/x.txt", "/c/a/x.pdf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int boxes = BoxCount();
    AnswerBox(c.answer);
    Tree().AddAttachmentFiles(c.paths, false);
    EXPECT_EQ(BoxCount() - boxes, 1);
    EXPECT_EQ(frame_->lists["Attachments"], c.files);
  }
  EXPECT_EQ(ui::PendingScripts(), 0u);
  EXPECT_EQ(Tree().GetTree()->ItemText(Tree().GetAttachmentsNode()), "Attachments (2)");
  // Dropped files take the same road; a folder is skipped.
  const int boxes = BoxCount();
  AnswerBox(1);
  Tree().GetTree()->DropFiles({tmp_.path(), "/g/x.pdf", "/g/new.docx"});
  EXPECT_EQ(BoxCount() - boxes, 1);
  EXPECT_EQ(frame_->lists["Attachments"], (std::vector<std::string>{"/c/a/x.txt", "/c/a/x.pdf", "/g/new.docx"}));
}

TEST_F(BrowserTree, AddTakesSeveralFilesFromOneOpenDialog) {
  ASSERT_NE(OpenBoard(), nullptr);
  Rebuild();
  // The dialog offers several files at once; three chosen come in one go,
  // each with its kind's picture, and the node is opened on them.
  std::string multiple, title;
  ui::ScriptModal(ui::ModalKind::File, 0, [&](ui::ModalSession& s) {
    multiple = s.window->Prop("multiple");
    title = s.text;
    s.answer = "/c/notes.pdf\n/c/stack up.xlsx\n/c/drill.png";
    s.End(ui::kIdOk);
    return true;
  });
  Tree().AddAttachments();
  EXPECT_EQ(multiple, "1");
  EXPECT_EQ(title, "Add File to Attachments Folder");
  EXPECT_EQ(frame_->lists["Attachments"], (std::vector<std::string>{"/c/notes.pdf", "/c/stack up.xlsx", "/c/drill.png"}));
  const ui::TreeItem node = Tree().GetAttachmentsNode();
  EXPECT_EQ(Tree().GetTree()->ItemText(node), "Attachments (3)");
  EXPECT_TRUE(Tree().GetTree()->Expanded(node));
  std::vector<int32_t> images;
  for (ui::TreeItem child : Tree().GetTree()->ChildrenOf(node)) images.push_back(Tree().GetTree()->ItemImage(child));
  std::sort(images.begin(), images.end());
  EXPECT_EQ(images, (std::vector<int32_t>{12, 15, 18}));  // PDF, sheet, picture
  EXPECT_EQ(Tree().GetTree()->Prop("images"), qeBrowserLeftDlg::kImageStrip);
  // A cancelled dialog adds nothing.
  ui::ScriptAnswer(ui::ModalKind::File, ui::kIdCancel);
  Tree().AddAttachments();
  EXPECT_EQ(frame_->lists["Attachments"].size(), 3u);
}

TEST_F(BrowserTree, AttachmentsListEveryRecordWithItsImageAndDeleteRemovesOne) {
  ASSERT_NE(OpenBoard(), nullptr);
  // Two documents each carry an a.pdf: both are listed.
  frame_->AddAttachment({"/docs/one.qed", "a.pdf"});
  frame_->AddAttachment({"/docs/two.qed", "a.pdf"});
  frame_->AddAttachment({"Attachments", "/u/report.DOCX"});
  Rebuild();
  const Item node = Tree().GetAttachmentsNode();
  ASSERT_NE(node, 0);
  EXPECT_EQ(Tree().GetTree()->ItemText(node), "Attachments (3)");
  EXPECT_EQ(Tree().GetTree()->ItemImage(node), qeBrowserLeftDlg::IMG_OPEN_FOLDER);
  std::vector<std::string> names;
  for (Item i : Tree().GetTree()->ChildrenOf(node)) names.push_back(Tree().GetTree()->ItemText(i));
  EXPECT_EQ(names, (std::vector<std::string>{"a.pdf", "a.pdf", "report.DOCX"}));
  EXPECT_EQ(Tree().GetTree()->ItemImage(Tree().GetTree()->ChildrenOf(node)[2]), 14);
  EXPECT_EQ(Tree().GetTree()->ItemImage(Tree().GetTree()->ChildrenOf(node)[0]), 12);

  // Delete on one a.pdf removes that record only.
  Tree().GetTree()->Select(Tree().GetTree()->ChildrenOf(node)[1]);
  const stAttachmentInfo chosen = *Tree().RecordOf(Tree().GetTree()->Caret());
  ASSERT_TRUE(Tree().DeleteItem());
  EXPECT_EQ(frame_->CountAttachments(), 2);
  EXPECT_TRUE(frame_->lists[chosen.key].empty());
  EXPECT_EQ(Tree().GetTree()->ItemText(node), "Attachments (2)");
  // The rest one by one: the last leaves "Attachments".
  while (!Tree().GetTree()->ChildrenOf(node).empty()) {
    Tree().GetTree()->Select(Tree().GetTree()->ChildrenOf(node)[0]);
    ASSERT_TRUE(Tree().DeleteItem());
  }
  EXPECT_EQ(Tree().GetTree()->ItemText(node), "Attachments");
  EXPECT_EQ(frame_->CountAttachments(), 0);
  EXPECT_FALSE(Tree().DeleteItem(node));
}

TEST_F(BrowserTree, ASavedDocumentCarriesItsAttachmentsAndOpensThemPrivately) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  Rebuild();
  const std::string notes = Write("notes.txt", "first notes");
  const std::string run = Write("run.sh", "#!/bin/sh\necho hi\n");
  Tree().AddAttachmentFile(notes, true);
  Tree().AddAttachmentFile(run, true);
  const std::string doc = tmp_ / "with_files.qed";
  view->SetInput(doc.c_str(), QE_VIEW_KIND_QED);
  ASSERT_TRUE(view->WritePackedDocument());
  frame_->CloseAllDocuments();
  plat::PumpMessages();
  EXPECT_EQ(frame_->CountAttachments(), 0);

  ASSERT_NE(Open(doc), nullptr);
  Rebuild();
  const Item node = Tree().GetAttachmentsNode();
  std::vector<std::string> names;
  for (Item i : Tree().GetTree()->ChildrenOf(node)) names.push_back(Tree().GetTree()->ItemText(i));
  ASSERT_EQ(names, (std::vector<std::string>{"notes.txt", "run.sh"}));

  // "Open" unpacks into the program's own folder and hands the path alone
  // to the desktop.
  std::vector<std::vector<std::string>> runs;
  ui::SetShellRunner([&](const std::string& program, const std::vector<std::string>& args) {
    runs.push_back(args);
    (void)program;
    return true;
  });
  Tree().GetTree()->Select(Tree().GetTree()->ChildrenOf(node)[0]);
  Tree().OpenAttachment();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].size(), 1u);
  const std::string folder = Tree().AttachmentsFolder();
  EXPECT_EQ(runs[0][0], folder + "/notes.txt");
  EXPECT_EQ(Read(runs[0][0]), "first notes");
  struct stat info;
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(runs[0][0].c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);
  EXPECT_EQ(frame_->GetToolMode(), 0);

  // A script is opened only when the user says so; headless it is refused.
  Tree().GetTree()->Select(Tree().GetTree()->ChildrenOf(node)[1]);
  struct Case {
    const char* what;
    bool boxes;
    int32_t answer;  // -1: no box
    bool opened;
  } cases[] = {{"no one to ask", false, -1, false}, {"No", true, 1, false}, {"Yes", true, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runs.clear();
    qeMsgEnableBoxes(c.boxes);
    if (c.answer >= 0) AnswerBox(c.answer);
    qeTest::MsgCapture capture;
    Tree().OpenAttachment();
    EXPECT_EQ(runs.size(), c.opened ? 1u : 0u);
    EXPECT_EQ(capture.Contains("was not opened"), !c.boxes);
  }
  EXPECT_EQ(ui::PendingScripts(), 0u);
  // A desktop that cannot start a program is reported.
  ui::SetShellRunner([](const std::string&, const std::vector<std::string>&) { return false; });
  Tree().GetTree()->Select(Tree().GetTree()->ChildrenOf(node)[0]);
  qeTest::MsgCapture capture;
  Tree().OpenAttachment();
  EXPECT_TRUE(capture.Contains("could not be opened"));
}

TEST_F(BrowserTree, SaveAsCopiesBesideTheTargetSoAFailureKeepsTheOldFile) {
  ASSERT_NE(OpenBoard(), nullptr);
  Rebuild();
  const std::string source = Write("plan.pdf", "new plan");
  Tree().AddAttachmentFile(source, true);
  Tree().GetTree()->Select(Tree().GetTree()->ChildrenOf(Tree().GetAttachmentsNode())[0]);
  const std::string target = Write("old.pdf", "old plan");
  ui::ScriptAnswer(ui::ModalKind::File, ui::kIdOk, target);
  Tree().SaveAttachmentAs();
  EXPECT_EQ(Read(target), "new plan");
  // A target that cannot be replaced (a folder) is reported and stays.
  const std::string folder = tmp_ / "taken.pdf";
  ASSERT_TRUE(plat::MakeFolder(folder));
  ui::ScriptAnswer(ui::ModalKind::File, ui::kIdOk, folder);
  qeTest::MsgCapture capture;
  Tree().SaveAttachmentAs();
  EXPECT_TRUE(capture.Contains("could not be saved as"));
  EXPECT_TRUE(plat::IsFolder(folder));
  EXPECT_EQ(Read(source), "new plan");
}

TEST_F(BrowserTree, TheBoardMenuExportsAndImportsLayerNames) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  Rebuild();
  ui::TestDriver driver = Driver();
  const Item boardNode = Tree().GetTree()->ChildrenOf(0).front();
  const std::string path = tmp_ / "names.ini";
  // Right click, "Export Layer...", a file.
  ui::ScriptAnswer(ui::ModalKind::Popup, qeBrowserLeftDlg::ID_EXPORT_LAYER);
  ui::ScriptAnswer(ui::ModalKind::File, ui::kIdOk, path);
  ASSERT_TRUE(driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, boardNode, 0, true));
  EXPECT_EQ(Read(path), "[LAYER_NAME]\n1=TOP\n2=GND\n3=PWR\n4=BOTTOM\n");

  // The file edited and imported: the layers and the tree take the names
  // and the compare pages follow.
  Write("names.ini", "[LAYER_NAME]\n2=INNER1\n3=INNER2\n");
  const int pairs = parts_->layerPairs, pages = parts_->comparePages;
  ui::ScriptAnswer(ui::ModalKind::Popup, qeBrowserLeftDlg::ID_IMPORT_LAYER);
  ui::ScriptAnswer(ui::ModalKind::File, ui::kIdOk, path);
  ASSERT_TRUE(driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, Tree().GetTree()->ChildrenOf(0).front(), 0, true));
  EXPECT_EQ(ui::PendingScripts(), 0u);
  EXPECT_EQ(std::string(view->GetBoardPtr()->FindLayer(2)->GetName()), "INNER1");
  EXPECT_EQ(std::string(view->GetBoardPtr()->FindLayer(3)->GetName()), "INNER2");
  const std::vector<std::string> labels = Labels();
  EXPECT_NE(std::find(labels.begin(), labels.end(), "2:INNER1"), labels.end());
  EXPECT_EQ(parts_->layerPairs - pairs, 1);
  EXPECT_EQ(parts_->comparePages - pages, 1);
}

}  // namespace

// Closing the last document, by File > Close or the tab's close, leaves the
// tree, the Parts and the Nets lists and the review list with nothing of
// it; with another document open, the lists show that one.
TEST_F(BrowserTree, ClosingTheLastDocumentEmptiesTheTreeAndBothLists) {
  auto pages = [&] {
    auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(frame_->GetQuickItemsPane());
    EXPECT_TRUE(dock != nullptr && dock->GetBrowser() != nullptr);
    qeBrowserRightDlg& right = dock->GetBrowser()->GetRightDlg();
    return std::vector<qeBrowserRightTabDlg*>{&right.GetPage(0), &right.GetPage(1)};
  };
  // Rows a person sees in a list: none while the list is hidden.
  auto shownRows = [](qeBrowserRightTabDlg* page) {
    ui::Widget* grid = page->GetGrid();
    return grid != nullptr && grid->Visible() ? page->GetGrid()->DisplayRows().size() : 0u;
  };
  struct Case {
    const char* how;
    std::function<void(qePCBView&)> close;
  };
  const Case cases[] = {
      {"File > Close", [&](qePCBView&) { frame_->CloseActiveDocument(); }},
      {"the tab's close",
       [&](qePCBView& view) { plat::SendWindowMessage(view.Parent()->Handle(), plat::kMsgClose); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    qePCBView* view = OpenBoard();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(Labels().empty());
    for (qeBrowserRightTabDlg* page : pages()) ASSERT_EQ(shownRows(page), 2u) << "R1 and R2, GND and VCC";
    qePcbReview* review = view->m_reviewProc.CreateReview(view);
    view->m_reviewProc.CommitReview(view, review);
    qeQReviewDlg* reviews = frame_->GetReviewPage();
    ASSERT_NE(reviews, nullptr);
    reviews->RefreshReviews();
    ASSERT_EQ(reviews->GetGrid()->Entries().size(), 1u);
    c.close(*view);
    plat::PumpMessages();
    ASSERT_TRUE(frame_->ChildFrames().empty());
    EXPECT_TRUE(Labels().empty());
    for (qeBrowserRightTabDlg* page : pages()) EXPECT_EQ(shownRows(page), 0u);
    EXPECT_TRUE(reviews->GetGrid()->Entries().empty());
    EXPECT_TRUE(reviews->GetGrid()->DisplayRows().empty());
  }
  // A board and a schematic: closing the schematic leaves the board's.
  OpenBoard();
  qePCBView* schematic = OpenSchematic();
  ASSERT_NE(schematic, nullptr);
  frame_->CloseActiveDocument();
  plat::PumpMessages();
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  EXPECT_EQ(Labels().size(), 6u) << "the board, its four layers and its attachments";
  for (qeBrowserRightTabDlg* page : pages()) EXPECT_EQ(shownRows(page), 2u);
  frame_->CloseAllDocuments();
  plat::PumpMessages();
}
