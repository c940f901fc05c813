/*
 * Converts the millimetre limit to a unit and tests or clamps values against it, in both
 * directions from 0.
 */
#include "foundation/qePhysicalRange.h"

#include <cmath>

#include "foundation/qeUnits.h"

namespace qeLibrary {

double qePhysicalRange(int unit) {
  const bool known = unit >= 0 && unit < QE_UNIT_COUNT;
  return QE_PHYSICAL_RANGE_MM * qeGetUnitFactor(QE_UNIT_MM, known ? unit : QE_UNIT_MM);
}

bool qeIsPhysical(double value, int unit) { return std::fabs(value) <= qePhysicalRange(unit); }

double qeClampPhysical(double value, int unit, bool& clamped) {
  if (qeIsPhysical(value, unit)) return value;
  clamped = true;
  // NaN fails every comparison, so it counts as not physical and arrives here; without this line
  // it would become +range.
  if (std::isnan(value)) return 0;
  const double range = qePhysicalRange(unit);
  return value < 0 ? -range : range;
}

}  // namespace qeLibrary
