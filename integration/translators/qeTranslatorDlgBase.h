// The shape the three translator dialogs share: a location box with
// "Browse...", an overwrite box, "Translate", "Cancel" and a disabled
// "Help"; a layout table applied on every resize; Escape and stroke 7
// cancel, stroke 6 translates; the export runs on a worker that ends the
// dialog with message 103.
//
// While the worker runs the dialog is busy: its controls are disabled and
// Cancel, Escape and stroke 7 are ignored, since the worker still uses the
// dialog's record. The dialog waits for its worker before it goes and frees
// the record itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeSystem.h"
#include "integration/translators/qeTranslatorFrame.h"
#include "integration/translators/qeTranslatorWorkers.h"
#include "platform/ui/dialog.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeTranslatorDlgBase : public plat::ui::Dialog {
 public:
  // One control's place for a client width cx: x (or cx - x), y, width (or
  // cx - width), height. Labels and check boxes are 18 to 20 pixels high,
  // the height the desktop's dialog font needs.
  struct Place {
    int32_t id;
    int32_t x;
    bool xFromRight;
    int32_t y;
    int32_t width;
    bool widthFromCx;
    int32_t height;
  };
  struct Ids {
    int32_t location, browse, overwrite, translate, cancel, help;
  };

  qeTranslatorDlgBase(plat::ui::DialogTemplate tmpl, const Ids& ids, std::vector<Place> layout, int32_t width,
                      int32_t height, int32_t centreDown);
  ~qeTranslatorDlgBase() override;

  // The main-frame link (set by the caller before the dialog runs).
  void SetFrame(qeTranslatorFrame* frame) { m_frame = frame; }
  qeTranslatorFrame* GetFrame() const { return m_frame; }

  bool OnInitDialog() override;
  void OnOK() override { OnTranslate(); }
  void OnCancel() override;
  bool OnIdle(int32_t count) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  bool HandleControl(int32_t id, uint16_t code) override;
  void OnSize(int32_t width, int32_t height) override;

  virtual void OnBrowse() = 0;
  virtual void OnTranslate() = 0;
  // Enables or disables the controls for the busy state.
  virtual void OnUpdateTranslate();
  // Message 103: the worker ended.
  void OnExportDone();

  bool IsBusy() const { return m_busy; }
  // The record of the last run (null before one); complete once the
  // worker ended.
  const stTranslatorJob* GetJob() const { return m_job.get(); }
  // Waits for a running worker while serving this thread's messages.
  void WaitForWorker();
  std::string GetLocation() const;
  void SetLocation(const std::string& text);
  bool IsOverwriteTicked() const;

 protected:
  // Starts `run` on a worker with `job`; the dialog is busy from here on.
  void StartWorker(std::unique_ptr<stTranslatorJob> job, void (*run)(stTranslatorJob&));
  // The user interface shows (the command-line setting).
  static bool VisibleUI();
  // The job's common part: the source's board and the frame's windows.
  std::unique_ptr<stTranslatorJob> MakeJob(const stTranslatorSource& source) const;
  // Ids that are disabled while busy besides the common ones.
  std::vector<int32_t> m_busyIds;

  qeTranslatorFrame* m_frame = nullptr;
  Ids m_ids;
  qeStroke m_stroke;

 private:
  static uint32_t XWorker(void* argument);

  std::vector<Place> m_layout;
  int32_t m_width, m_height, m_centreDown;
  bool m_busy = false;
  std::unique_ptr<stTranslatorJob> m_job;
  void (*m_run)(stTranslatorJob&) = nullptr;
  plat::WindowHandle m_doneWindow = 0;
  qeThread m_worker;
};

}  // namespace qeLibrary
