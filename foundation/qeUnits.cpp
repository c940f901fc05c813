#include "foundation/qeUnits.h"

namespace qeLibrary {

namespace {

// Row: from, column: to. Every entry is the double nearest to the exact
// ratio of the two unit sizes, except the four conversions to inches from
// MM, CENTI, MICRON and TNANO, which keep their historical shorter literals
// so that converted values stay the same as before.
const double kFactor[QE_UNIT_COUNT][QE_UNIT_COUNT] = {
    {1, 0.0254, 0.001, 0.00254, 0.1, 25.4, 0.1, 2540, 38100},
    {39.37007874015748, 1, 0.039370078740157, 0.1, 3.937007874015748, 1000, 3.937007874015748,
     100000, 1500000},
    {1000, 25.4, 1, 2.54, 100, 25400, 100, 2540000, 38100000},
    {393.7007874015748, 10, 0.393700787401574, 1, 39.37007874015748, 10000, 39.37007874015748,
     1000000, 15000000},
    {10, 0.254, 0.01, 0.0254, 1, 254, 1, 25400, 381000},
    {0.03937007874015748, 0.001, 3.9370078740157e-05, 0.0001, 0.003937007874015748, 1,
     0.003937007874015748, 100, 1500},
    {10, 0.254, 0.01, 0.0254, 1, 254, 1, 25400, 381000},
    {0.0003937007874015748, 1e-05, 3.9370078740157e-07, 1e-06, 3.937007874015748e-05, 0.01,
     3.937007874015748e-05, 1, 15},
    {2.6246719160104988e-05, 6.666666666666667e-07, 2.6246719160104986e-08,
     6.666666666666667e-08, 2.6246719160104988e-06, 0.0006666666666666666,
     2.6246719160104988e-06, 0.06666666666666667, 1},
};

const char* const kName[QE_UNIT_COUNT] = {"MIL",    "MM",    "INCH",  "CENTI", "TMIL",
                                          "MICRON", "MIL10", "TNANO", "BASIC"};

bool Valid(int unit) { return unit >= 0 && unit < QE_UNIT_COUNT; }

}  // namespace

double qeGetUnitFactor(int from, int to) {
  if (!Valid(from) || !Valid(to)) return 1;
  return kFactor[from][to];
}

const char* qeGetUnitName(int unit) { return Valid(unit) ? kName[unit] : ""; }

}  // namespace qeLibrary
