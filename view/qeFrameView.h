// The design view as the main frame sees it: the loading state a worker and
// the user-interface thread share, the progress of a load, what the frame
// hands a new view (input file, document number, kind, display name, Gerber
// files) and the view's own load, import and save. qePCBView derives from
// it, so the frame's loader threads, progress message and close checks work
// on the view's own atomics; tests of the frame put a view of their own into
// the document template.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qeString.h"
#include "geometry/qeRect.h"
#include "platform/ui/frame.h"

namespace qeLibrary {

class qeViewFrame;

class qeFrameView : public plat::ui::View {
 public:
  // Loading flag (the view's busy value): 0 idle, 1 loading, 2 saving, 3
  // made and not loaded yet.
  enum { LOAD_IDLE = 0, LOAD_LOADING = 1, LOAD_SAVING = 2, LOAD_NONE = 3 };
  // The timer that repaints the progress overlay while a load runs.
  static constexpr uint32_t PROGRESS_TIMER = 400;

  qeFrameView(plat::ui::Widget* parent, plat::ui::Document* document);
  ~qeFrameView() override;
  const char* RuntimeClassName() const override { return "qePCBView"; }

  // ---- Given by the frame before the load -------------------------------
  void SetInputPath(const qeString& path) { m_inputPath = path; }
  const qeString& GetInputPath() const { return m_inputPath; }
  void SetDocumentNumber(int32_t number) { m_documentNumber = number; }
  int32_t GetDocumentNumber() const { return m_documentNumber; }
  void SetDesignKind(int32_t kind) { m_kind = kind; }
  int32_t GetDesignKind() const { return m_kind; }
  void SetDisplayName(const qeString& name) { m_displayName = name; }
  const qeString& GetDisplayName() const { return m_displayName; }
  void SetGerberFiles(const std::vector<qeString>& files) { m_gerberFiles = files; }
  const std::vector<qeString>& GetGerberFiles() const { return m_gerberFiles; }

  // ---- The view's own work (the design view fills these) ----------------
  // Loads the design on a worker thread; a failure is reported through the
  // message catalogue and thrown as its level word (qeMsgThrow).
  virtual void LoadDesign(qeViewFrame& frame) = 0;
  // Reads the frame's Gerber files into the view's board (worker thread).
  virtual void ImportGerber(qeViewFrame& frame) { (void)frame; }
  virtual bool ShowsBoard() const = 0;
  virtual bool ShowsSchematic() const = 0;
  // The board or schematic shown; progress records name it.
  virtual const void* GetDesign() const = 0;
  // The board shown (its apertures name Gerber objects); null without one.
  virtual const class qeCadPcb* GetBoard() const { return nullptr; }
  // Conductor layers of the board shown; 0 without one.
  virtual int GetConductorCount() const { return 0; }
  // The name the caption shows for the view.
  virtual qeString GetTitleName() const;
  virtual void UpdateTitle() {}
  // Marks the view for a full redraw and invalidates it.
  virtual void RedrawFully() { Invalidate(); }

  // ---- View synchronisation and display (the design view fills these) ---
  // The part of the design the view shows, in design coordinates.
  virtual qeRect GetVisibleWorldRect() const { return qeRect(); }
  virtual void ShowWorldRect(const qeRect& rect) { (void)rect; }
  // The board outline's rectangle (the board's box without an outline).
  virtual qeRect GetOutlineRect() const { return qeRect(); }
  // Takes the other view's display settings, keeping its own mirror.
  virtual void CopyDisplayFrom(const qeFrameView& other) { (void)other; }
  virtual void ToggleActiveLayerOnly() {}

  // Called from every view's destructor (the main frame forgets the view);
  // one hook for the program, set by the frame.
  using DestroyedHook = void (*)(qeFrameView& view);
  static void SetDestroyedHook(DestroyedHook hook);

  // ---- Shared with the loading worker -----------------------------------
  std::atomic<int> m_loading{LOAD_NONE};
  // 0 nothing loaded, 1 load finished (drawn), above 1 a load runs.
  std::atomic<int> m_loadState{0};
  std::atomic<int32_t> m_progressPos{-1}, m_progressRange{-1}, m_progressThird{0};
  std::atomic<double> m_progressStart{-1.0}, m_progressLast{-1.0};
  // Set by the view when its load's progress stays off the taskbar.
  std::atomic<bool> m_noTaskbarProgress{false};
  // The frame activates the view's window (set while that runs).
  bool m_activatingFromFrame = false;

 private:
  qeString m_inputPath;
  int32_t m_documentNumber = 0;
  int32_t m_kind = 0;
  qeString m_displayName;
  std::vector<qeString> m_gerberFiles;
};

}  // namespace qeLibrary
