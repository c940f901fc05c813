// The word kernels of the rasteriser's blended runs, each in a form every
// x86-64 processor runs (SSE2, or plain words elsewhere) and, where the
// processor has AVX2, a wider form with the same result to the byte. The
// painter asks once which to use; both stay callable so that they can be
// compared.
#pragma once

#include <cstdint>

namespace qeLibrary::qePainterRuns {

// Writes `result` over the pixels of p (n words) that lead with the value
// `last`, four at a time: gives how many it wrote, the number of leading
// words equal to `last` (at most n) rounded down to a multiple of four.
using RepeatRun = int32_t (*)(uint8_t* p, int32_t n, uint32_t last, uint32_t result);

int32_t RepeatRunNarrow(uint8_t* p, int32_t n, uint32_t last, uint32_t result);
// Only where HasWideVectors(): otherwise RepeatRunNarrow.
int32_t RepeatRunWide(uint8_t* p, int32_t n, uint32_t last, uint32_t result);

// Whether the processor (and the system, which must save the wide
// registers) runs the AVX2 forms; asked once.
bool HasWideVectors();
// The form this processor runs best.
RepeatRun ChosenRepeatRun();

}  // namespace qeLibrary::qePainterRuns
