/*
 * Runs the output pane: a tab control over four child dialogs, a bounded text log with Save and
 * Copy buttons and three report pages. The pane keeps a visibility flag for each tab and passes it
 * on to the tab control, while the selection lives in the control alone. ShowPage and HidePage
 * change these and then make the page windows match. They do nothing until CreatePages has made
 * the tab control. Tab picks and close buttons arrive as command messages and lead to the same
 * routines.
 */
#include "app/COutputBar.h"

#include <cstdio>
#include <cstdlib>

#include "platform/clipboard.h"
#include "platform/files.h"
#include "ui/qeDesignCompareOutputDlg.h"
#include "ui/qeOutputNetlengthDlg.h"
#include "ui/qeOutputPartListDlg.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

using plat::ui::DialogTemplate;
using plat::ui::ItemKind;

namespace {

DialogTemplate TranscriptTemplate() {
  DialogTemplate t;
  t.id = qeOutputTranscriptDlg::IDD;
  t.caption = "Transcript";
  t.items = {
      {qeOutputTranscriptDlg::IDC_EDIT,
       ItemKind::Edit,
       "",
       {0, 29, 0, 29},
       plat::ui::kItemMultiLine | plat::ui::kItemReadOnly},
      {qeOutputTranscriptDlg::IDC_SAVE, ItemKind::Button, "", {8, 2, 32, 26}, 0},
      {qeOutputTranscriptDlg::IDC_COPY, ItemKind::Button, "", {32, 2, 56, 26}, 0},
  };
  return t;
}

}  // namespace

qeOutputTranscriptDlg::qeOutputTranscriptDlg() : Dialog(TranscriptTemplate()) {}

bool qeOutputTranscriptDlg::OnInitDialog() {
  if (auto* save = Item(IDC_SAVE)) {
    save->SetProp("tooltip", "Save");
    save->SetProp("image", "377");
  }
  if (auto* copy = Item(IDC_COPY)) {
    copy->SetProp("tooltip", "Copy");
    copy->SetProp("image", "375");
  }
  return true;
}

// The string is the master copy and grows even while there is no edit control; the next append
// that finds the control shows the whole text.
void qeOutputTranscriptDlg::AppendLine(const std::string& line) {
  // The separator goes in front of a new line, so the text does not end in an extra line break.
  if (!m_text.empty()) m_text += "\r\n";
  m_text += line;
  // The cut counts characters, not lines: 9990 characters plus CR LF and a 20-character line make
  // 10012, so the first 12 go and the oldest line may lose its start.
  if (m_text.size() > CAPACITY) m_text.erase(0, m_text.size() - CAPACITY);
  if (plat::ui::Widget* edit = Item(IDC_EDIT)) {
    edit->SetText(m_text);
    // Scrolled down so that the last line shows.
    size_t lines = 1;
    // Each line feed adds one to a count that starts at 1, so two separators give 3 lines.
    for (char c : m_text) lines += c == '\n';
    edit->SetProp("scroll", plat::ui::IntText(static_cast<int64_t>(lines)));
  }
}

bool qeOutputTranscriptDlg::SaveTo(const std::string& path) const {
  // Binary mode, so that the C library leaves the line ends as they are built below.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Lines are separated by CR LF already; a line feed inside a message gets
  // its carriage return, and none is ever doubled.
  std::string out;
  out.reserve(m_text.size() + 64);
  for (size_t i = 0; i < m_text.size(); ++i) {
    char c = m_text[i];
    // "a\nb" gains a carriage return and "a\r\nb" stays as it is. The test for index 0 keeps the
    // look-back inside the text.
    if (c == '\n' && (i == 0 || m_text[i - 1] != '\r')) out += '\r';
    out += c;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The close stands first in the expression so that it runs even after a short write. Its result
  // counts too, because buffered data may reach the disk only then.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

void qeOutputTranscriptDlg::OnSave() {
  plat::ui::FileDialogOptions options;
  options.save = true;
  options.title = "Save";
  const char* homeEnv = std::getenv("HOME");
  std::string home = homeEnv ? homeEnv : "";
  options.folder = home.empty() ? "/" : home + "/Documents";
  // The choice falls from the Documents folder to the home folder, and to the root when HOME is
  // unset or empty.
  if (!plat::IsFolder(options.folder)) options.folder = home.empty() ? "/" : home;
  options.filters = {{"log file (*.log)", "*.log"}};
  std::string path;
  if (!plat::ui::ChooseFile(Window(), options, path)) return;
  if (!SaveTo(path)) return;
  // Reached only after a completed write; the slot may be empty.
  if (m_savedNotice) m_savedNotice("Complete save file.\n", path);
}

void qeOutputTranscriptDlg::OnCopy() {
  std::string bytes = m_text;
  // The terminating zero is made part of the clipboard data, so even an empty transcript puts one
  // byte there.
  bytes.push_back('\0');
  plat::Clipboard::Instance().ReplaceContents({{plat::kClipText, bytes}});
}

// The pane calls this directly with the size of the page area. Only the edit box follows that
// size; the buttons keep their places in the 29-unit strip above it.
void qeOutputTranscriptDlg::OnSize(int32_t cx, int32_t cy) {
  if (auto* edit = Item(IDC_EDIT)) edit->SetRect({0, 29, cx, cy});
  if (auto* save = Item(IDC_SAVE)) save->SetRect({8, 2, 32, 26});
  if (auto* copy = Item(IDC_COPY)) copy->SetRect({32, 2, 56, 26});
}

bool qeOutputTranscriptDlg::HandleControl(int32_t id, uint16_t code) {
  if (code == plat::ui::kNotifyClicked && id == IDC_SAVE) {
    OnSave();
    return true;
  }
  if (code == plat::ui::kNotifyClicked && id == IDC_COPY) {
    OnCopy();
    return true;
  }
  return Dialog::HandleControl(id, code);
}

COutputBar::COutputBar(plat::ui::Widget* frame) : Pane(frame, COMMAND_ID, "Output") {}

COutputBar::~COutputBar() = default;

bool COutputBar::CreatePages() {
  if (m_tabs) return true;
  m_tabs = Add<plat::ui::TabControl>(this, 0);
  m_tabs->Show(true);
  m_transcript = std::make_unique<qeOutputTranscriptDlg>();
  m_pages[0] = std::make_unique<qeOutputNetlengthDlg>();
  // The cast gives null when the parent is not a qeViewFrame, and the page is then built with that
  // null.
  m_pages[1] = std::make_unique<qeOutputPartListDlg>(dynamic_cast<qeViewFrame*>(Parent()));
  m_pages[2] = std::make_unique<qeDesignCompareOutputDlg>();
  if (!m_transcript->CreateAsChild(m_tabs)) return false;
  for (auto& page : m_pages)
    if (!page->CreateAsChild(m_tabs)) return false;
  // The titles must stay in the order of the TAB_ values, because the loop index is also the tab
  // number and the index into m_tabVisible.
  static const char* kTitles[TAB_COUNT] = {"Transcript", "Net Length", "Part List", "Compare"};
  for (int i = 0; i < TAB_COUNT; ++i) {
    m_tabs->AddTab(kTitles[i]);
    m_tabs->SetTabVisible(i, m_tabVisible[i]);
  }
  m_tabs->SetCurSel(TAB_TRANSCRIPT);
  XShowActivePage();
  return true;
}

plat::ui::Dialog* COutputBar::GetPage(int index) const {
  if (index == TAB_TRANSCRIPT) return m_transcript.get();
  // The transcript has its own member, so report tabs are shifted by one: tab 2, the part list, is
  // m_pages[1].
  if (index > 0 && index < TAB_COUNT) return m_pages[index - 1].get();
  return nullptr;
}

void COutputBar::SetPaneFont(const plat::ui::Font& font) {
  SetFont(font);
  if (m_tabs) m_tabs->SetFont(font);
  for (int i = 0; i < TAB_COUNT; ++i)
    if (plat::ui::Dialog* page = GetPage(i); page && page->Window()) page->Window()->SetFont(font);
}

void COutputBar::ShowPage(int index) {
  if (!m_tabs || index < 0 || index >= TAB_COUNT) return;
  if (!m_tabVisible[index]) {
    m_tabVisible[index] = true;
    m_tabs->SetTabVisible(index, true);
  }
  // A report page, once shown, can be closed from its tab.
  if (index == TAB_NETLENGTH || index == TAB_PARTLIST) m_tabs->SetCloseButton(true);
  m_tabs->SetCurSel(index);
  XShowActivePage();
}

void COutputBar::HidePage(int index) {
  // The transcript is refused here, which leaves a tab to fall back on when the active one is
  // hidden.
  if (!m_tabs || index <= TAB_TRANSCRIPT || index >= TAB_COUNT || !m_tabVisible[index]) return;
  m_tabVisible[index] = false;
  m_tabs->SetTabVisible(index, false);
  if (ActiveTab() == index) m_tabs->SetCurSel(TAB_TRANSCRIPT);
  XShowActivePage();
}

void COutputBar::XShowActivePage() {
  for (int i = 0; i < TAB_COUNT; ++i)
    if (plat::ui::Dialog* page = GetPage(i); page != nullptr && page->Window() != nullptr)
      page->Window()->Show(i == ActiveTab());
}

void COutputBar::OnSize(int32_t cx, int32_t cy) {
  if (m_tabs) m_tabs->SetRect({0, 0, cx, cy});
  // The pages lie in the tab control's page area, below its row of tabs.
  const int32_t pageHeight = cy > TAB_ROW ? cy - TAB_ROW : 0;
  for (int i = 0; i < TAB_COUNT; ++i)
    if (plat::ui::Dialog* page = GetPage(i); page != nullptr && page->Window() != nullptr)
      page->Window()->SetRect({0, TAB_ROW, cx, TAB_ROW + pageHeight});
  // The transcript places its controls in its own coordinates, so it gets the page height and not
  // the pane's.
  if (m_transcript) m_transcript->OnSize(cx, pageHeight);
}

intptr_t COutputBar::OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // The high 16 bits of wparam hold the notification code and lparam the sender's handle; commands
  // from other senders go on to the base class.
  if (message == plat::ui::kMsgCommand && ((wparam >> 16) & 0xFFFF) == plat::ui::kNotifySelChange && m_tabs != nullptr &&
      lparam == static_cast<intptr_t>(m_tabs->Handle())) {
    XShowActivePage();
    return 0;
  }
  // The active tab's close button: a report tab goes (the transcript stays).
  if (message == plat::ui::kMsgCommand && ((wparam >> 16) & 0xFFFF) == plat::ui::kNotifyTabClose && m_tabs != nullptr &&
      lparam == static_cast<intptr_t>(m_tabs->Handle())) {
    HidePage(m_tabs->ClosedTab());
    return 0;
  }
  return Pane::OnMessage(message, wparam, lparam);
}

void COutputBar::Show(bool on) {
  // Read before the base call changes it, so the handler runs only when a visible pane becomes
  // hidden, not on repeated hiding. It is told whether the compare tab is visible, which need not
  // mean active.
  bool was = Visible();
  Pane::Show(on);
  if (was && !on && m_onHidden) m_onHidden(m_tabVisible[TAB_COMPARE]);
}

}  // namespace qeLibrary
