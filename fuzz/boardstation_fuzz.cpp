// libFuzzer harness for the BoardStation design directory reader. The first
// byte chooses one of the five data files (geometry, technology, nets,
// components, traces, by its value modulo 5, or an ".attr" file at 5 and
// above); the rest of the input replaces that file in a small design
// directory written for this process, whose other files are valid. The
// whole directory is then read as opening a design reads it: folder test,
// five threads, binding, and the reader deleted afterwards.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/boardstation/qePcbParserMBS.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

const char* const kGeom =
    "$$create_pin(\"PIN\");\n$$page(0, 0, 0, @mils, 1, 1, 0);\n$$circle(\"PAD\", 0, 0, 60, 0);\n"
    "$$create_board(\"b\");\n$$page(0, 0, 0, @mils, 1, 1, 0);\n$$template_layer(\"SILKSCREEN\");\n"
    "$$attribute(\"POWER_NET_NAMES\", \"(gnd)\");\n$$initial([0, 0]);\n$$terminal([5, 0]);\n"
    "$$path(\"BOARD_OUTLINE\", 5);\n$$text(\"SILKSCREEN_1\", \"A(1)\", 1, 2, 3, @bl);\n"
    "$$add_dimension(@horizontal, $1, $2, [25, 45]);\n$$add(\"PIN\", 1, 2, \"1\", 6);\n"
    "$$create_stackup(\"s\");\n$$attribute(\"ARTWORK_1_LAYER_DEFINITION\", \"(SIGNAL_1, PAD_1)\");\n";
const char* const kTech =
    "$$define_physical_layer(1, \"SIGNAL_1\", \"PAD_1\");\n$$define_physical_layer(2, \"POWER_1\");\n"
    "$$define_physical_layer(3, \"SIGNAL_2\", \"PAD_2\");\n$$define_rule_pin(\"PIN\", \"SIGNAL_1\", \"SIGNAL_2\");\n";
const char* const kNets = "# BOARD STATION nets\nNET 'gnd' U1-1 (net_type,\"power\")\nNET 'a' U1-2\n";
const char* const kComps =
    "# BOARD STATION comps\nUNITS TN\nU1 'p' 's' 'g' 100000 100000 1 0 (REFLOC,\"mm,1,2,0,bl,1,1,0.1,std,0\") -\n"
    "(VALUE,\"1\")\n";
const char* const kTraces =
    "# BOARD STATION traces\nUNITS TN\nST 0 0 3 1\nXRF 1 SIGNAL_1\nXRF 2 POWER_1\nXRF 3 SIGNAL_2\n"
    "# NET 'a'\nWIR 1 0 0 1 1\nSEG 0 0 1 100\nFIL 'gnd' 'SIGNAL_2' SOLID 3 1 1 0 0 1 0 0 0 T a b c\n"
    "VER 0 0\nVER 1 0\nVER 1 1\nARS 'gnd' 'SIGNAL_2' SOLID 1 1 0 T 1\nVER 0 0\nTTI 1 1 x\nISS 1\nVER 1 1\n";

std::string Folder() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/norvane-fuzz-mbs-" + std::to_string(::getpid());
}

void Write(const std::string& path, const std::string& text) { plat::WriteWholeFile(path, text); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = Folder();
  const std::string pcb = folder + "/pcb";
  plat::RemoveTree(folder);
  plat::MakeFolder(pcb, true);
  Write(pcb + "/tech.Pcb_tech.attr", "v 1 1 x\nobj a b pcb/tech 1 0 0 0 0\n");
  Write(pcb + "/traces.Pcb_traces.attr", "v 1 1 x\nobj a b pcb/traces 1 0 0 0 0\n");
  Write(pcb + "/comps.Pcb_comps.attr", "v 1 1 x\nobj a b pcb/comps 1 0 0 0 0\n");
  Write(pcb + "/Nets.Pcb_Nets.attr", "v 1 1 x\nobj a b pcb/Nets 1 0 0 0 0\n");
  Write(pcb + "/geoms_ascii", kGeom);
  Write(pcb + "/tech.tech_1", kTech);
  Write(pcb + "/Nets.Nets_1", kNets);
  Write(pcb + "/comps.comps_1", kComps);
  Write(pcb + "/traces.traces_1", kTraces);
  if (size > 0) {
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const char* const kTargets[] = {"geoms_ascii", "tech.tech_1", "Nets.Nets_1", "comps.comps_1",
                                           "traces.traces_1", "tech.Pcb_tech.attr"};
    Write(pcb + "/" + kTargets[data[0] < 5 ? data[0] : (data[0] % 5 == 0 ? 5 : data[0] % 5)], rest);
  }
  qeFuzz::ReadBoard<qePcbParserMBS>(folder);
  plat::RemoveTree(folder);
  return 0;
}
