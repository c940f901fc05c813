/*
 * Carries selections between the viewer and an ECAD program through one invisible window. Message
 * 100 collects the selected schematic objects, turns them into parallel kind and text lists, finds
 * a target window and hands the lists to the Capture code or to a channel. Raw mouse input goes
 * the other way: the window under the cursor is identified by class prefix and process image, and
 * the matching reader starts. Create must come before RegisterRawInput, which needs the window
 * handle, and neither direction acts until an owner is set. Without channels only Capture is
 * handled.
 */
#include "integration/crossprobe/CCadCrossProbeDlg.h"

#include <algorithm>

#include "foundation/qeMsg.h"
#include "foundation/qeProcess.h"
#include "integration/crossprobe/qeCrossProbeChannels.h"
#include "integration/crossprobe/qeCrossProbeFrame.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetSeg.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/process_owner.h"
#include "platform/raw_input.h"
#include "view/qePCBView.h"

namespace qeLibrary {

void qeCrossProbeLog(const std::string& text) {
  qeMsgReport(0x40000, "QEMSG_COMMON_INFORMATION_S", text.c_str());
}

namespace {

// Changes ASCII letters only, whatever the locale; other bytes pass unchanged.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Programs whose main window is too small to be a design window are passed
// over.
constexpr int32_t kMinTargetSide = 200;

// Compares exactly, so the name must already be upper-cased, as ImageNameOf returns it. A program
// added here also needs its own branch in OnCrossProbeSelection, where the last else takes any
// remaining image for PADS.
bool ServedImage(const std::string& image) {
  return image == "CAPTURE.EXE" || image == "VIEWDRAW.EXE" || image == "EXPEDITIONPCB.EXE" ||
         image == "POWERPCB.EXE";
}

}  // namespace

// The window itself: a kit window that is never shown and has no taskbar
// entry; it takes message 100 and raw input.
class CCadCrossProbeDlg::CrossProbeWnd : public plat::ui::Widget {
 public:
  explicit CrossProbeWnd(CCadCrossProbeDlg& dlg) : Widget("#32770", nullptr, 0, Template().caption), m_dlg(dlg) {}
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == MSG_CROSS_PROBE) return m_dlg.OnCrossProbeSelection(wparam, lparam);
    if (message == plat::kMsgInput) m_dlg.OnRawInput(lparam);
    return Widget::OnMessage(message, wparam, lparam);
  }
  // The window can be destroyed before the dialog object, so the registration is dropped here as
  // well; the dialog's destructor then finds it no longer alive and skips the call.
  void OnDestroyed() override { plat::UnregisterRawInput(Handle()); }

 private:
  CCadCrossProbeDlg& m_dlg;
};

const plat::ui::DialogTemplate& CCadCrossProbeDlg::Template() {
  // Built once on first use, so the returned reference stays valid and later calls cost nothing.
  static const plat::ui::DialogTemplate t = [] {
    plat::ui::DialogTemplate d;
    d.id = IDD;
    d.caption = "";
    d.rect = {0, 0, 320, 200};
    d.items = {{1, plat::ui::ItemKind::Button, "OK", {199, 7, 249, 21}, plat::ui::kItemDefault},
               {2, plat::ui::ItemKind::Button, "Cancel", {199, 24, 249, 38}, 0}};
    return d;
  }();
  return t;
}

CCadCrossProbeDlg::CCadCrossProbeDlg() = default;

CCadCrossProbeDlg::~CCadCrossProbeDlg() {
  // Runs before m_window is destroyed, while the handle can still be read.
  if (m_window && m_window->Alive()) plat::UnregisterRawInput(m_window->Handle());
}

bool CCadCrossProbeDlg::Create(plat::ui::Widget* parent) {
  // A second call keeps the living window and ignores `parent`. A replacement for a dead window
  // has a new handle and must be registered for raw input again.
  if (m_window && m_window->Alive() && plat::IsWindow(m_window->Handle())) return true;
  m_window = std::make_unique<CrossProbeWnd>(*this);
  if (!m_window->Alive()) {
    m_window.reset();
    return false;
  }
  m_window->SetRect(Template().rect);
  // Without the application-window style: no taskbar button.
  m_window->SetProp("taskbar", "0");
  m_window->Show(false);
  if (parent && parent->Alive()) plat::SetOwnerWindow(m_window->Handle(), parent->Handle());
  return true;
}

plat::WindowHandle CCadCrossProbeDlg::GetSafeHwnd() const {
  return m_window && m_window->Alive() ? m_window->Handle() : 0;
}

bool CCadCrossProbeDlg::RegisterRawInput() {
  const plat::WindowHandle self = GetSafeHwnd();
  // Only left-button releases are used, so only the mouse is registered:
  // the desktop's keystrokes never reach this window.
  plat::RawInputDevice mouse{plat::kUsagePageDesktop, plat::kUsageMouse, plat::kRawInputSink, self};
  if (plat::RegisterRawInputDevices({mouse})) return true;
  plat::ui::MessageBox(m_window.get(), "RegisterRawInputDevices Error " + std::to_string(plat::LastRawInputError()),
                       "");
  return false;
}

// Works in two passes, because the meaning of a one-pin symbol depends on the whole selection.
// Alone, a power symbol on net GND gives 2:GND; selected together with U1, it becomes a component
// entry with its empty reference. Entries are appended to both lists together or not at all, so
// equal indexes belong together; the lists are not cleared first.
void CCadCrossProbeDlg::BuildProbeList(const std::vector<qeObjCad*>& objects, qeContainerVector<int>& kinds,
                                       qeContainerVector<qeString>& texts) {
  bool ordinary = false;
  for (qeObjCad* o : objects)
    if (o->GetTypeCode() == QE_TYPE_SCHINST) {
      const auto* inst = static_cast<const qeSchInst*>(o);
      if (inst->GetPins().GetCount() != 1 || !inst->refDes.IsEmpty()) ordinary = true;
    }
  for (qeObjCad* o : objects) {
    int kind = PROBE_NONE;
    qeString text;
    switch (o->GetTypeCode()) {
      case QE_TYPE_INSTCOMP:
        kind = PROBE_COMPONENT;
        text = static_cast<qeInstComp*>(o)->GetRefDes();
        break;
      case QE_TYPE_INSTPIN: {
        auto* pin = static_cast<qeInstPin*>(o);
        auto* comp = dynamic_cast<qeInstComp*>(pin->GetOwner());
        if (!comp) continue;
        kind = PROBE_PIN;
        // Pin 3 of U1 becomes "U1.3"; the schematic pin case below builds the same form from the
        // pin name.
        text = qeString((std::string(static_cast<const char*>(comp->GetRefDes())) + "." +
                         static_cast<const char*>(pin->GetPinNumber()))
                            .c_str());
        break;
      }
      case QE_TYPE_NETSEG:
        kind = PROBE_NET;
        text = static_cast<qeNetSeg*>(o)->GetNetName();
        break;
      case QE_TYPE_CADNET:
        kind = PROBE_NET;
        text = static_cast<qeCadNet*>(o)->GetNetName();
        break;
      case QE_TYPE_SCHINST: {
        auto* inst = static_cast<qeSchInst*>(o);
        if (!ordinary && inst->GetPins().GetCount() == 1 && inst->refDes.IsEmpty()) {
          // A one-pin symbol without reference (a power symbol) stands for
          // its net.
          if (!inst->GetNetNameProperty(text) || text.IsEmpty()) continue;
          kind = PROBE_NET;
        } else {
          kind = PROBE_COMPONENT;
          text = inst->refDes;
        }
        break;
      }
      case QE_TYPE_SCHPIN: {
        auto* pin = static_cast<qeSchPin*>(o);
        auto* inst = dynamic_cast<qeSchInst*>(pin->GetOwner());
        if (!inst) continue;
        kind = PROBE_PIN;
        text = qeString((std::string(static_cast<const char*>(inst->refDes)) + "." +
                         static_cast<const char*>(pin->pinName))
                            .c_str());
        break;
      }
      case QE_TYPE_SCHSAMENET:
        kind = PROBE_NET;
        text = static_cast<qeSchSameNet*>(o)->GetName();
        break;
      case QE_TYPE_SCHNET:
        kind = PROBE_NET;
        text = static_cast<qeSchNet*>(o)->GetName();
        break;
      case QE_TYPE_SCHNETSEG:
        kind = PROBE_NET;
        text = static_cast<qeSchNetSeg*>(o)->GetName();
        break;
      default:
        // Inside the switch this moves on to the next object, so an unsupported type adds nothing
        // and PROBE_NONE never enters the list.
        continue;
    }
    // A text of 1,024 bytes still passes and one of 1,025 is dropped. The log gives only the
    // length, not the name.
    if (static_cast<size_t>(text.GetLength()) > kMaxProbeText) {
      qeCrossProbeLog("cross-probe: a name of " + std::to_string(text.GetLength()) + " bytes is not probed");
      continue;
    }
    kinds.Add(kind);
    texts.Add(text);
  }
}

std::string CCadCrossProbeDlg::ImageNameOf(plat::WindowHandle window) {
  const int32_t pid = plat::GetWindowProcessId(window);
  if (pid <= 0) return {};
  plat::ProcessInfo info;
  if (!plat::GetProcessInfo(pid, info)) return {};
  return Upper(info.imageName);
}

// The first match in z-order wins: with two served programs open, the upper one gets the probe.
// `imageName` is written only when a window is found.
plat::WindowHandle CCadCrossProbeDlg::FindTargetWindow(std::string& imageName) {
  for (plat::WindowHandle w = plat::GetTopWindow(); w != 0; w = plat::GetNextWindow(w)) {
    if (plat::GetParentWindow(w) != 0 || plat::GetOwnerWindow(w) != 0 || !plat::IsWindowVisible(w)) continue;
    const plat::WindowRect r = plat::GetWindowRect(w);
    // Both sides must exceed the limit: 200 by 900 is passed over, 201 by 201 is accepted.
    if (r.right - r.left <= kMinTargetSide || r.bottom - r.top <= kMinTargetSide) continue;
    const int32_t pid = plat::GetWindowProcessId(w);
    // Another user's program is never driven.
    if (!plat::IsProcessOfCurrentUser(pid)) continue;
    const std::string image = ImageNameOf(w);
    if (!ServedImage(image)) continue;
    imageName = image;
    return w;
  }
  return 0;
}

// Each path answers 0, so the sender cannot tell whether anything was probed.
intptr_t CCadCrossProbeDlg::OnCrossProbeSelection(uintptr_t wparam, intptr_t lparam) {
  CrossProbeRequest request;
  // A non-zero lparam must point to at least three readable bytes; without one all three flags
  // stay 0.
  if (lparam) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(lparam);
    request = {bytes[0], bytes[1], bytes[2]};
  }
  if (!m_owner) return 0;
  std::vector<qeObjCad*> objects;
  qePCBView* view = m_owner->GetCrossProbeView();
  if (view && view->GetSchematic() && view->ShowsSchematic()) {
    const auto* list = view->GetSchematic()->GetSelectionManager().GetList(1);
    if (list)
      for (auto it = list->GetIterator(); it.GetNode() != nullptr;)
        if (qeObjCad* o = it.GetNext()) objects.push_back(o);
  }
  // The passed object counts only when the schematic selection gave nothing, as with a board view.
  // It must be a live qeObjCad, since the pointer is used unchecked.
  if (objects.empty() && wparam != 0) objects.push_back(reinterpret_cast<qeObjCad*>(wparam));

  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
  BuildProbeList(objects, kinds, texts);

  std::string image;
  const plat::WindowHandle target = FindTargetWindow(image);
  if (!target) return 0;
  qeProcess process;
  process.AttachWindow(target);
  // Capture and ViewDraw take one item, so [1:U1 2:GND] sends them only U1, while Xpedition and
  // PADS get both lists whole. An empty list still reaches the program, as PROBE_NONE with an
  // empty text.
  const int kind = kinds.GetCount() > 0 ? kinds.GetAt(0) : PROBE_NONE;
  const qeString text = texts.GetCount() > 0 ? texts.GetAt(0) : qeString();
  if (image == "CAPTURE.EXE") {
    ProbeCapture(kind, text, process);
  } else if (m_channels) {
    if (image == "VIEWDRAW.EXE")
      m_channels->ProbeViewDraw(kind, text, request.fit, process);
    else if (image == "EXPEDITIONPCB.EXE")
      m_channels->ProbeXpedition(kinds, texts, request.fit, request.move, request.cancelMove, process);
    else
      m_channels->ProbePads(kinds, texts, request.fit, process);
  }
  return 0;
}

void CCadCrossProbeDlg::OnRawInput(intptr_t handle) {
  // The window is a sink for the whole desktop's mouse, so this test comes first and ends the work
  // early while cross-probing is off.
  if (!m_owner || !m_owner->IsCrossProbing()) return;
  const bool fit = m_owner->GetCrossProbeFit();
  const plat::CursorPoint cursor = plat::GetCursorPosition();
  const plat::WindowHandle clicked = plat::WindowFromPoint(cursor.x, cursor.y);
  std::string className = plat::GetWindowClassName(clicked).substr(0, 260);

  plat::RawInputRecord record;
  if (!plat::GetRawInputData(handle, record)) return;
  if (record.type != plat::RawInputType::Mouse) return;
  // Compares for equality rather than testing a bit: a record that reports another button change
  // along with the release is ignored.
  if (record.buttonFlags != plat::kRawLeftButtonUp || record.buttonData != 0) return;
  if (!clicked) return;

  // A program of another user is not read.
  if (!plat::IsProcessOfCurrentUser(plat::GetWindowProcessId(clicked))) return;
  const std::string image = ImageNameOf(clicked);
  className = Upper(className);
  // Keeps only the leading letters, since class names may carry a varying tail: "AfxFrameOrView42"
  // gives "AFXFRAMEORVIEW", stopping at the 4.
  std::string prefix;
  for (char c : className) {
    if (c < 'A' || c > 'Z') break;
    prefix += c;
  }
  qeProcess process;
  // The readers receive the clicked view window, not the program's main window as in the forward
  // direction.
  process.AttachWindow(clicked);
  // ServedImage is not consulted here, so each program is named, and an unknown image falls
  // through without a read.
  if (image == "CAPTURE.EXE") {
    if (prefix == "ORRANDOMVIEW") ReadCaptureSelection(clicked, fit);
  } else if (m_channels && prefix == "AFXFRAMEORVIEW") {
    if (image == "VIEWDRAW.EXE")
      m_channels->ReadViewDrawSelection(process, fit);
    else if (image == "EXPEDITIONPCB.EXE")
      m_channels->ReadXpeditionSelection(process, fit);
    else if (image == "POWERPCB.EXE")
      m_channels->ReadPadsSelection(process, fit);
  }
}

}  // namespace qeLibrary
