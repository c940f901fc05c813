// The physical range lives in foundation/qePhysicalRange.h, below the
// settings object whose grid steps keep to it; this header keeps the files
// that include it here building.
#pragma once

#include "foundation/qePhysicalRange.h"
