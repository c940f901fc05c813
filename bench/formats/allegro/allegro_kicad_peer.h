// The peer of the whole-read benchmark: KiCad's Fabmaster importer, run in a
// child Python process, on the benchmark's board written as one file of
// "A!"-headed blocks with the columns that importer asks for.
#pragma once

#include <string>

namespace qeBench {

// The benchmark board (components, pins, padstacks, symbol graphics, traces
// and nets) as one Fabmaster text; `records` scales as the extract does.
std::string KiCadBoardText(long symbols, long pins, long padstacks, long traces);

// Loads the file with pcbnew in a child process; false when KiCad's Python
// module is not there or the load failed. `seconds` is the load alone,
// `peakMegabytes` what the child's resident size grew by.
// `footprints` and `tracks` count what it made.
bool RunKiCadLoad(const std::string& path, double& seconds, double& peakMegabytes, long& footprints,
                  long& tracks);

}  // namespace qeBench
