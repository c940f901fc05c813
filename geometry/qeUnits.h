// The length units live in foundation/qeUnits.h, below the settings object
// that holds grid steps; this header keeps the files that include it here
// building.
#pragma once

#include "foundation/qeUnits.h"
