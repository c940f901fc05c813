// qeLibTie, a thermal-tie definition: the spoke width, the layers it spans
// and the spoke angle. The board keeps ties in a list of their own; format
// writers refer to them by number.
#pragma once

#include <cstdint>

#include "foundation/qeObject.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

class qeLibTie : public qeObject {
 public:
  qeLibTie() : qeObject(QE_TYPE_LIBTIE) {}

  // Width, first layer, last layer, angle.
  void Write(qeArchive& archive) const override;
  // Takes the archive's current owner as owner and becomes the current
  // owner, as every object record does; the width is a 4-byte float in
  // archives before QE_VERSION_DOUBLES.
  void Read(qeArchive& archive) override;
  // Owner null, width 0, layers 1 and 4, angle 0; the tie number stays.
  void Reset();
  // The angle into [0, 360) in whole steps.
  void NormalizeAngle();
  // A new tie (with its own object id) of the same content.
  qeLibTie* Clone() const override;

  int32_t GetTieNumber() const { return m_number; }
  void SetTieNumber(int32_t number) { m_number = number; }
  double GetWidth() const { return m_width; }
  void SetWidth(double width) { m_width = width; }
  int32_t GetFirstLayer() const { return m_firstLayer; }
  int32_t GetLastLayer() const { return m_lastLayer; }
  void SetLayers(int32_t first, int32_t last) {
    m_firstLayer = first;
    m_lastLayer = last;
  }
  int32_t GetAngle() const { return m_angle; }
  void SetAngle(int32_t angle) { m_angle = angle; }

 private:
  int32_t m_number = 0;
  double m_width = 0;
  int32_t m_firstLayer = 1;
  int32_t m_lastLayer = 4;
  int32_t m_angle = 0;
};

}  // namespace qeLibrary
