// The physical range of a design: no coordinate or length lies further than
// this from 0. Readers, typed coordinates and the steps that cast what they
// compute to integers keep to it.
#pragma once

namespace qeLibrary {

// In millimetres: 1 km, far beyond any board, panel or wafer, and beyond
// the test patterns that stretch a format's scales. Within it, a value in
// the finest unit over the finest tolerance still fits a 64-bit integer and
// the product of two values stays finite, so what is read, typed or
// computed from it can be cast and multiplied safely.
constexpr double QE_PHYSICAL_RANGE_MM = 1e6;

// That range in `unit` (a code outside the known units counts as
// millimetres).
double qePhysicalRange(int unit);
// Finite and within the range.
bool qeIsPhysical(double value, int unit);
// The value moved into the range: the nearer end for one beyond it, 0 for
// NaN. `clamped` is set (never cleared) when the value changed.
double qeClampPhysical(double value, int unit, bool& clamped);

}  // namespace qeLibrary
