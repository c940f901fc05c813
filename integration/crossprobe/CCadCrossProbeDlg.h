// The hidden cross-probe window: the hub between the viewer's selection
// and the ECAD program that runs beside it, in both directions.
//
// Forward: the main frame hands it message 100 with the selected object and
// a three-byte request (fit, move, cancelMove); the window turns the
// selection into a probe list and gives it to the channel of the served
// program whose main window lies topmost. Reverse: a left-button release
// over a served program's view window arrives as raw input and ends in that
// program's reader, which applies the program's selection to the active
// view (ApplyProbeList).
//
// Only windows whose process runs as the current user are served: another
// user's program is neither probed nor read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"

namespace qeLibrary {

class qeCrossProbeChannels;
class qeCrossProbeFrame;
class qeObjCad;
class qePCBView;
class qeProcess;

// Kinds of a probe list item.
enum ProbeKind { PROBE_NONE = 0, PROBE_COMPONENT = 1, PROBE_NET = 2, PROBE_PIN = 3, PROBE_AREA = 4, PROBE_LAYERS = 5 };

// The request block of message 100.
struct CrossProbeRequest {
  uint8_t fit = 0;
  uint8_t move = 0;
  uint8_t cancelMove = 0;
};

// Where the reverse direction reads OrCAD Capture's selection.
inline constexpr const char* kCaptureSelectionKey = "Software\\VB and VBA Program Settings\\Oxvel\\OrCAD Capture";
inline constexpr const char* kCaptureSelectionValue = "OrSelected";

class CCadCrossProbeDlg {
 public:
  static constexpr int32_t IDD = 1381;
  static constexpr uint32_t MSG_CROSS_PROBE = 100;
  // Bounds of outside texts.
  static constexpr size_t kMaxProbeText = 1024;       // a longer forward text is not typed
  static constexpr size_t kSelectionBuffer = 4096;    // "OrSelected" holds at most 4,095 bytes

  // Capture's command identifiers.
  enum : uint32_t {
    CAPTURE_CMD_START = 5576,
    CAPTURE_CMD_COMPONENT = 4859,
    CAPTURE_CMD_NET = 4863,
    CAPTURE_CMD_PIN = 4870,
    CAPTURE_CMD_SHOW_SEARCH = 50021,
    CAPTURE_CMD_FIND = 57636,
    CAPTURE_CMD_SEARCH = 4875,
    CAPTURE_CMD_SEARCH_NEXT = 4877,
    CAPTURE_CMD_READ_SELECTION = 65000
  };
  // Window messages sent to the programs.
  static constexpr uint32_t WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101,
                            WM_COMMAND = 0x0111;
  static constexpr uintptr_t VK_HOME = 0x24, VK_DOWN = 0x28;

  // The template of the window: the dialog frame and its default buttons,
  // never shown.
  static const plat::ui::DialogTemplate& Template();

  CCadCrossProbeDlg();
  ~CCadCrossProbeDlg();
  CCadCrossProbeDlg(const CCadCrossProbeDlg&) = delete;
  CCadCrossProbeDlg& operator=(const CCadCrossProbeDlg&) = delete;

  // Builds the hidden window (no taskbar entry) owned by `parent`'s window.
  bool Create(plat::ui::Widget* parent);
  plat::WindowHandle GetSafeHwnd() const;
  plat::ui::Widget* Window() const { return m_window.get(); }
  // Registers the window as a sink for the desktop's mouse. On failure a
  // message box owned by the window shows "RegisterRawInputDevices Error
  // %d" with the error code; the window works on without the reverse
  // direction. True when registered.
  bool RegisterRawInput();
  void SetOwner(qeCrossProbeFrame* owner) { m_owner = owner; }
  qeCrossProbeFrame* GetOwner() const { return m_owner; }
  // The channels of the programs other than OrCAD Capture (not owned).
  void SetChannels(qeCrossProbeChannels* channels) { m_channels = channels; }

  // Message 100: wparam the object or 0, lparam the request block or 0.
  intptr_t OnCrossProbeSelection(uintptr_t wparam, intptr_t lparam);
  // WM_INPUT with its raw-input handle.
  void OnRawInput(intptr_t handle);

  // The probe list of the collected objects (the one-pin rule decided over
  // all of them).
  static void BuildProbeList(const std::vector<qeObjCad*>& objects, qeContainerVector<int>& kinds,
                             qeContainerVector<qeString>& texts);
  // The served program's main window topmost in z-order, with its upper-cased
  // image name; 0 when none.
  static plat::WindowHandle FindTargetWindow(std::string& imageName);
  // The upper-cased file name of the window's process image; empty when it
  // cannot be read.
  static std::string ImageNameOf(plat::WindowHandle window);

  // --- OrCAD Capture ----------------------------------------------------------
  void ProbeCapture(int32_t kind, const qeString& text, qeProcess& process);
  static plat::WindowHandle FindChildWindow(plat::WindowHandle window, const std::string& className,
                                            const std::string& text);
  static void GetWindowTextAndClass(plat::WindowHandle window, std::string& className, std::string& text);
  void ReadCaptureSelection(plat::WindowHandle window, bool fit);
  // The probe list of an "OrSelected" text (at most 4,095 bytes are read;
  // a token cut at that bound is dropped).
  static void ParseCaptureSelection(const std::string& value, qeContainerVector<int>& kinds,
                                    qeContainerVector<qeString>& texts);

  // --- Read-back ------------------------------------------------------------------
  void ApplyProbeList(const qeContainerVector<int>* kinds, const qeContainerVector<qeString>* texts, bool fit);
  static bool MakeAlternativeRefDes(const qeString& refDes, qeString& alternative);

 private:
  class CrossProbeWnd;
  void ApplyToBoard(qePCBView& view, const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts,
                    bool fit);
  void ApplyToSchematic(qePCBView& view, const qeContainerVector<int>& kinds,
                        const qeContainerVector<qeString>& texts, bool fit);

  std::unique_ptr<plat::ui::Widget> m_window;
  qeCrossProbeFrame* m_owner = nullptr;
  qeCrossProbeChannels* m_channels = nullptr;
};

// One log line at message level (no report window, no box).
void qeCrossProbeLog(const std::string& text);

}  // namespace qeLibrary
