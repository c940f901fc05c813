// qeSvgWriter: one SVG 1.1 document built as a single text in memory.
//
// The writer knows nothing of designs. Callers hand it output coordinates
// (x to the right, y downwards), colours, point vectors and polygons; every
// element becomes one line that begins with a tab. The owner sets the
// canvas size texts and the recorded transform directly, then calls
// BeginDocument, the element operations in drawing order, and GetDocument.
//
// Nothing here fails loudly: an operation whose preconditions do not hold
// (document not begun, absent input, too few vertices, path state, a
// coordinate that is not finite) writes nothing. Numbers are printed
// without regard to the process locale.
//
// Texts are 8-bit Windows-1252: tab and line feed are kept, other control
// bytes dropped, bytes from 0x80 written as character references, so the
// document stays well-formed whatever a design file held.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qeColor.h"
#include "geometry/qePoint.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

class qePolygon;

class qeSvgWriter {
 public:
  qeSvgWriter() = default;
  qeSvgWriter(const qeSvgWriter&) = delete;
  qeSvgWriter& operator=(const qeSvgWriter&) = delete;

  // Canvas size in output units (one unit is one pixel) and the transform
  // recorded as a comment in the head; read by BeginDocument.
  qeString widthText;
  qeString heightText;
  qeTransform transform;

  // Starts the document afresh: XML declaration, document type, the svg
  // element and the transform comment.
  void BeginDocument();
  // The document with the closing svg tag appended once; empty when the
  // document was never begun.
  qeString GetDocument();
  // The text written so far (no closing tag added).
  const std::string& GetText() const { return m_document; }

  // A full-canvas rectangle in the colour at full opacity; the one element
  // written even before BeginDocument. Null writes nothing.
  void AddBackground(const qeColor* color);
  // Colours may be null: no stroke colour writes no stroke, no fill colour
  // "fill:none;". A width of 0 writes no stroke width.
  void AddCircle(double cx, double cy, double radius, const qeColor* stroke, const qeColor* fill,
                 double width);
  void AddLine(double x1, double y1, double x2, double y2, const qeColor* stroke,
               const qeColor* fill, double width);
  // The first four points as a polygon; fewer writes nothing.
  void AddQuad(const qeContainerVector<qePoint>* points, const qeColor* stroke,
               const qeColor* fill);
  // Every vertex, never filled.
  void AddPolyline(const qePolygon* polygon, const qeColor* stroke);
  // A text placed by its transform alone, in Arial; tildes mark overlined
  // characters (see AddTextAt). Sizes below 1 pixel write nothing. The font
  // name is accepted for the callers' sake and not used.
  void AddText(const qeString& text, int32_t size, const qeString& fontName, int32_t hJust,
               int32_t vJust, const qeColor* stroke, const qeColor* fill, const qePoint& position,
               double angle);
  // Overbar marks: a leading tilde overlines up to the next tilde (later
  // tildes are only dropped), a single tilde elsewhere overlines the rest,
  // several tildes not at the start toggle runs. The bars are lines written
  // before the text, in the fill colour, turned with the text.
  void AddTextAt(const qeString& text, int32_t size, const qeString& fontName, int32_t hJust,
                 int32_t vJust, const qeColor* stroke, const qeColor* fill, double x, double y,
                 double angle);

  // Opens a path element with the outline of the polygon (or of the first
  // count points); needs at least two vertices and no path open. An arc
  // vertex (non-zero radius) stands for the arc from the vertex before it to
  // the one after it about its own coordinates, clockwise on screen when
  // the radius is negative; an arc vertex in last place has no end and is
  // left out.
  void BeginPath(const qePolygon* polygon, bool close);
  void BeginPath(const qeContainerVector<qePoint>* points, int32_t count, bool close);
  // A further outline into the open path. With count 3 and the circle flag,
  // the full circle about point 1 of radius |point 1's radius|, in whole
  // units.
  void AddSubpath(const qeContainerVector<qePoint>* points, int32_t count, bool circle,
                  bool close);
  // Closes the open path element with the even-odd fill rule.
  void EndPath(const qeColor* stroke, const qeColor* fill, double width);
  bool IsPathOpen() const { return m_pathOpen; }

  // Advance width of a character in percent of the font size (0 outside
  // 32 .. 126).
  static double GetCharWidth(unsigned char c);

  // Text builders.
  static qeString MakeOpenTag(const char* name);
  static qeString MakeEndTag(const char* name);
  static qeString MakeEmptyTagEnd();
  static qeString MakeAttribute(const char* name, const char* value, const char* suffix);
  static qeString MakeStyle(const qeColor* stroke, const qeColor* fill, double width);
  static qeString MakeTransformComment(const qeTransform& transform);

 private:
  bool XPathAllowed(int32_t count) const;
  void XAppendBar(double x, double y, double b, double width, double prefix, int32_t hJust,
                  int32_t angle, const qeColor* fill);

  std::string m_document;
  bool m_pathOpen = false;
};

}  // namespace qeLibrary
