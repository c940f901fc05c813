// The windows the frame's report, review and dialog commands reach: the
// display-control dialog, the options frame, the stack-up dialog, the
// report pages of the output pane and their preference dialogs, the review
// page and review tool, the add-text dialog, the drafting-layer picker and
// the reference optimiser dialog. The frame decides when and where they
// show and what they get; what each window then does is its own. Every slot
// does nothing (or answers Cancel) until its window is built.
#pragma once

#include <cstdint>

#include "geometry/qePoint.h"
#include "platform/window.h"

namespace qeLibrary {

class qeLibBoard;
class qeNetLength;
class qeObjCad;
class qePCBView;

// What the reference optimiser dialog edits: prepared by the frame, read
// back after OK. Lengths in the board's unit.
struct stReferenceOptimizerChoice {
  double strokeWidth = 0;
  double textSize = 0;
  int32_t option = 0;
};

class qeFrameDialogs {
 public:
  virtual ~qeFrameDialogs() = default;

  // ---- Display control, options frame, stack-up --------------------------
  // The quick-menu layer page takes the view's display settings and refills.
  virtual void BindLayerPage(qePCBView& view) { (void)view; }
  // The display-control dialog takes the view's display settings and opens
  // on `page` (0 first page, 2 grid page).
  virtual void AttachDisplayControl(qePCBView& view, int32_t page) {
    (void)view;
    (void)page;
  }
  // The options frame opens on `page` (0 general, 2 hotkeys).
  virtual void SelectSetupPage(int32_t page) { (void)page; }
  // The stack-up dialog takes the view's stack-up and refills its grid.
  virtual void BindStackup(qePCBView& view) { (void)view; }

  // ---- Reports ------------------------------------------------------------
  // The net-length page takes the engine's results of `board` and refills
  // its grid; a null board empties it.
  virtual void ShowNetLengthResults(qeNetLength& engine, qeLibBoard* board) {
    (void)engine;
    (void)board;
  }
  // The net-length preference dialog is given the engine and loads its
  // options from it before it shows.
  virtual void LoadNetLengthPreferences(qeNetLength& engine) { (void)engine; }
  // The part-list page builds its rows from `board` with the preference
  // dialog's key and display columns; a null board empties it.
  virtual void BuildPartList(qeLibBoard* board) { (void)board; }

  // ---- Review page ----------------------------------------------------------
  // New (1528), Reply (1532), Delete (1529), Next (1047), Previous (1530):
  // the page runs the command (Next and Previous move its grid and focus it).
  virtual void RunReviewCommand(int32_t id) { (void)id; }
  // A review item is current on the page, and how many the grid holds.
  virtual bool HasCurrentReviewItem() const { return false; }
  virtual int32_t ReviewItemCount() const { return 0; }

  // ---- Review tool and add-text dialog ----------------------------------------
  // The review tool starts a review for the view when it has none current;
  // true when the view then has one.
  virtual bool StartReview(qePCBView& view) {
    (void)view;
    return false;
  }
  // The kind of shape the review tool draws next (-1 none).
  virtual int32_t GetShapeKind() const { return -1; }
  virtual void SetShapeKind(int32_t kind) { (void)kind; }
  // The add-text dialog takes the style of gallery entry `kind` and runs
  // modally; true on OK.
  virtual bool RunAddTextDialog(int32_t kind) {
    (void)kind;
    return false;
  }
  // The review tool starts a shape at the world point, takes the add-text
  // dialog's style for it and adds it to its style set; the shape, or null
  // when the tool made none.
  virtual qeObjCad* StartShapeAt(qePCBView& view, const qePoint& world) {
    (void)view;
    (void)world;
    return nullptr;
  }

  // ---- Modal pickers ------------------------------------------------------------
  // The drafting-layer picker: true when the user chose a layer with OK (the
  // view's display settings then name it).
  virtual bool RunDraftingLayerPicker(qePCBView& view) {
    (void)view;
    return false;
  }
  // The reference optimiser dialog, prepared with `choice`; true on OK with
  // the user's values in `choice`.
  virtual bool RunReferenceOptimizer(stReferenceOptimizerChoice& choice) {
    (void)choice;
    return false;
  }
  // ---- Go To pickers ------------------------------------------------------------
  // The active-layer picker of a board (`schematic` false) or the sheet
  // picker of a schematic: whether it shows, the focus to a shown one, and
  // filling it from the view's display settings (and the board's layers)
  // and showing it at `rect` (screen) as the frame placed it.
  virtual bool IsGoToPickerVisible(bool schematic) const {
    (void)schematic;
    return false;
  }
  virtual void FocusGoToPicker(bool schematic) { (void)schematic; }
  virtual void ShowGoToPicker(qePCBView& view, bool schematic, const plat::WindowRect& rect) {
    (void)view;
    (void)schematic;
    (void)rect;
  }
};

// Where the frame puts the dialogs it owns, for a main window at `frame`
// (screen rectangle): centred, or the net-length preferences at the
// centre minus (200, 140).
enum class qeFrameDialog { DisplayControl, Setup, Stackup, PartListPreferences, NetLengthPreferences };
plat::WindowRect qeFrameDialogRect(qeFrameDialog dialog, const plat::WindowRect& frame);

}  // namespace qeLibrary
