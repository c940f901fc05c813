// A text placed on the design and drawn in a stroke font: the text (the
// qeString base), its font, placement and flags, and the stroke segments
// made from them. Board and schematic texts derive from it as a second
// base; the readers fill it, the writers convert it between the font
// conventions of the target formats, and the view draws and picks it.
//
// The strokes are derived data: Read, Transform and BuildStrokes rebuild
// them through the registered text stroker (geometry/qeTextStroker.h);
// Reset, DeleteStrokes and the destructor drop them. A rebuild only notes
// what to stroke (the label's fields as they are at that moment, the
// rectangle asked for measured at once); the strokes themselves are made
// when first asked for, on whichever thread asks. A board's labels hold
// millions of strokes, and most are never drawn or picked in a session.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qeLine.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "geometry/qeStrokeSegment.h"

namespace qeLibrary {

class qeArchive;
class qeTransform;

// Justification codes.
enum : int32_t {
  QE_JUSTIFY_LEFT = 1,
  QE_JUSTIFY_CENTRE = 2,
  QE_JUSTIFY_RIGHT = 4,
  QE_JUSTIFY_TOP = 16,
  QE_JUSTIFY_MIDDLE = 32,
  QE_JUSTIFY_BOTTOM = 64,
};

// Layer id of the bottom conductor layer.
constexpr int32_t QE_LAYER_BOTTOM = 4094;

class qeGfxLabel : public qeString {
 public:
  qeGfxLabel();
  qeGfxLabel(const qeGfxLabel&) = delete;
  qeGfxLabel& operator=(const qeGfxLabel&) = delete;
  virtual ~qeGfxLabel();

  // A new label filled by CopyFrom (no strokes); caller owns it.
  virtual qeGfxLabel* Clone() const;
  // Font "std", angle, spacing and extra length 0, character size 1.27,
  // stroke width 0.127, angle mode 3, justification centre and middle,
  // visible, not mirrored, no fixed frame; the strokes are deleted. The
  // texts other than the font name, the position and the second flag keep
  // their values.
  virtual void Reset();
  // Position through the matrix, angle turned (mirrored by a negative
  // scale x), lengths scaled by |scale x|; the strokes are rebuilt.
  virtual void Transform(const qeTransform& transform);
  virtual void Write(qeArchive& archive) const;
  // The lengths are 4-byte floats before archive version 20190324. The
  // strokes are rebuilt.
  virtual void Read(qeArchive& archive);
  // Strokes the text through the registered stroker into new stroke lines.
  // With a rectangle, it receives the strokes' extent grown by half the
  // stroke width. An invisible label keeps no strokes and leaves the
  // rectangle alone. The strokes are made from the fields as they are now,
  // even when made later, at their first use.
  virtual void BuildStrokes(qeRect* rect);

  // Copies the texts, font, position, angle, sizes, spacing, extra length,
  // mirror, justifications, visible and angle mode; not the strokes, the
  // frame, the fixed-frame flag nor the second flag.
  void CopyFrom(const qeGfxLabel& other);
  void DeleteStrokes();

  qeString GetName() const { return name; }
  qeString GetFontName() const { return fontName; }
  qeString GetExtraText() const { return extraText; }
  qePoint GetPosition() const { return position; }
  // The strokes, made here when still to be made; safe from several threads
  // at once, as the draw threads meet the same label.
  const qeContainerVector<qeStrokeSegment>& GetStrokes() const {
    if (m_pending.load(std::memory_order_acquire) != nullptr) IMakeStrokes();
    return m_strokes;
  }
  // The stroke array when its strokes are made, else null; never makes
  // them (for looking ahead at memory, which must not cost a stroking).
  const qeContainerVector<qeStrokeSegment>* GetStrokesIfMade() const {
    return m_pending.load(std::memory_order_acquire) == nullptr ? &m_strokes : nullptr;
  }
  // Where the stroke array lies in the label, to ask for its memory ahead.
  const void* GetStrokeArrayPlace() const { return &m_strokes; }
  // How many strokes there are; known without making them once a rebuild
  // has measured them into a rectangle.
  int32_t GetStrokeCount() const;
  // GetStrokeCount without its lock, for the one thread that has just
  // built the strokes while no other can reach the label (texts measured
  // as they are read, a thousand at a time on a few threads, all took the
  // same few locks).
  int32_t GetBuiltStrokeCount() const;
  // A segment drawn after the text's strokes (a frame); it goes when the
  // strokes are rebuilt.
  void AppendStroke(const qePoint& start, const qePoint& end) {
    GetStrokes();
    m_strokes.Add(qeStrokeSegment(start, end));
  }

  // The frame when it is fixed; else the strokes' extent grown by half the
  // stroke width, and an empty rectangle (which merging skips) without
  // strokes. Strokes still to be made are measured, not made.
  qeRect GetBoundRect() const;
  // A stroke passes strictly closer than half the hit width: the stroke
  // width, at least 20 pixels at `viewScale` (pixels per unit; -1 for no
  // minimum).
  bool HitTestPoint(double viewScale, const qePoint& point) const;
  // The rectangle's lower right corner lies strictly closer than half the
  // stroke width to a stroke, or a stroke passes through the rectangle.
  bool HitTestRect(const qeRect& rect) const;

  // Set the frame to the box of a text of width a and height b placed by
  // the justifications, angle and position; return its placed lower left
  // (upper right) corner.
  qePoint PlaceFrameLowerLeft(double a, double b);
  qePoint PlaceFrameUpperRight(double a, double b);
  // Fixes the frame to the text's estimated extent, for labels drawn with
  // a system font rather than their strokes.
  void EstimateTextFrame();
  // Estimated width of a character, in character heights.
  static double GetCharWidthFactor(unsigned char c);

  // Copies this label into `target`, gives it `newFont` and moves and
  // sizes it by the conventions of that font. `layer` decides how an
  // upside-down text is turned for "ansifont"; `upright` treats the label
  // as upright when converting to a stroke font.
  void ConvertToFont(const qeString& newFont, qeGfxLabel& target, int32_t layer, bool upright) const;
  // The same on the label itself, treating it as upright.
  void ConvertFontInPlace(const qeString& newFont, int32_t layer);

  qeString name;
  qeString fontName;
  qeString extraText;
  qePoint position;
  double angle = 0;
  double spacing = 0;
  double charHeight = 1.27;
  double charWidth = 1.27;
  // Archived, copied and scaled; not used by the label itself.
  double extraLength = 0;
  double strokeWidth = 0.127;
  // 3: never turned for reading; 1: snapped to a quarter turn; other values
  // turned by 180 degrees when upside down.
  int32_t angleMode = 3;
  int32_t hJustify = QE_JUSTIFY_CENTRE;
  int32_t vJustify = QE_JUSTIFY_MIDDLE;
  int32_t visible = 1;
  uint8_t mirror = 0;
  // Archived only.
  uint8_t secondFlag = 0;
  uint8_t fixedFrame = 0;
  qeRect frame;

 protected:
  // Read without building the strokes, for a derived record that builds
  // them itself once the whole record is read.
  void ReadRecord(qeArchive& archive);

 private:
  qePoint IPlaceFrame(double a, double b, bool upperRight);
  static void IAdjust(qeGfxLabel& label, const qeString& from, const qeString& to, int32_t layer,
                      bool upright);
  void IToStrokeFont(bool upright);
  void IFromStrokeFont();
  void IToAnsiFont(int32_t layer, bool mirroredAngle);
  bool IIsUpsideDown() const;

  // What a rebuild noted for the strokes still to be made.
  struct PendingStrokes;
  void IMakeStrokes() const;
  void IDropPending();
  // While the strokes are still to be made: their rectangle and count,
  // measured once and kept with what is pending, and true.
  // Asking a label's extent must not make its strokes: a long text has
  // millions, kept for a draw that may never come.
  bool IMeasurePending(qeRect& cover, int32_t& count) const;

  // The stroker's segments, then the appended ones, by value in one array:
  // one allocation per label and 32 bytes per stroke. Strokes are most of a
  // board's memory (millions of them), and a line object per stroke with a
  // pointer table beside it took 80 bytes each.
  mutable qeContainerVector<qeStrokeSegment> m_strokes;
  // Non-null while the strokes are still to be made; cleared (release)
  // once m_strokes holds them.
  mutable std::atomic<PendingStrokes*> m_pending{nullptr};
};

// Reads a 32-bit presence word; when it is not 0, creates the label if the
// pointer is null (the caller owns it) and reads it.
qeArchive& qeReadOptionalGfxLabel(qeArchive& archive, qeGfxLabel*& label);

}  // namespace qeLibrary
