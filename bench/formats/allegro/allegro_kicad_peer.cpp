/*
 * Lays out a generated board as one text of "!"-separated blocks and measures how long pcbnew
 * needs to load it from a file. The blocks are appended one after another, each a column line, the
 * shared J line and then its rows, and they refer to each other by padstack, component and net
 * names worked out from the row counters. The caller has to save that text before asking for the
 * load. The load itself runs in a forked Python, whose one printed line of four numbers comes back
 * through a pipe and fills the caller's references.
 */
#include "allegro_kicad_peer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qeBench {

namespace {

std::string N(long v) { return std::to_string(v); }

// KiCad keeps coordinates in 32-bit nanometres (about 2.1 m either way): the
// board's 100000 mil span would overflow there, and every overflow is
// logged, so the peer's copy is folded into 40000 mil.
long Fit(long mils) { return mils % 40000; }

const char kJ[] = "J!/b/gen.brd!date!0!0!100000!80000!1!mils!GEN!62 mil!6!OUT OF DATE!\n";

// The load timed inside the child, so that starting Python and loading the
// kiface are not counted against the peer.
const char kScript[] =
    "import resource, sys, time\n"
    "import pcbnew\n"
    "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
    "t = time.perf_counter()\n"
    "board = pcbnew.LoadBoard(sys.argv[1], pcbnew.IO_MGR.FABMASTER)\n"
    "elapsed = time.perf_counter() - t\n"
    "after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
    "print('%f %f %d %d' % (elapsed, (after - before) / 1024.0, len(board.GetFootprints()), "
    "len(board.GetTracks())))\n";

}  // namespace

std::string KiCadBoardText(long symbols, long pins, long padstacks, long traces) {
  std::string s;
  s += "A!LAYER_SORT!LAYER_SUBCLASS!LAYER_ARTWORK!LAYER_USE!LAYER_CONDUCTOR!LAYER_DIELECTRIC_CONSTANT!"
       "LAYER_ELECTRICAL_CONDUCTIVITY!LAYER_MATERIAL!LAYER_SHIELD_LAYER!LAYER_THERMAL_CONDUCTIVITY!LAYER_"
       "THICKNESS!\n";
  s += kJ;
  const char* names[] = {"TOP", "GND", "IN3", "IN4", "PWR", "BOTTOM"};
  // Conductors take the odd sort numbers and the dielectrics between them the even ones: i = 0
  // gives TOP as 1 and a dielectric as 2, i = 5 gives BOTTOM as 11 with nothing below it.
  for (int i = 0; i < 6; ++i) {
    s += "S!" + N(2 * i + 1) + "!" + names[i] + "!POSITIVE!!YES!4.5!595900 mho/cm!COPPER!!!1.4 mil!\n";
    if (i < 5) s += "S!" + N(2 * i + 2) + "!!!!NO!4.5!0 mho/cm!FR-4!!!10 mil!\n";
  }
  s += "A!PAD_NAME!REC_NUMBER!LAYER!FIXFLAG!VIAFLAG!PADSHAPE1!PADWIDTH!PADHGHT!PADXOFF!PADYOFF!PADFLASH!"
       "PADSHAPENAME!TRELSHAPE1!TRELWIDTH!TRELHGHT!TRELXOFF!TRELYOFF!TRELFLASH!TRELSHAPENAME!APADSHAPE1!"
       "APADWIDTH!APADHGHT!APADXOFF!APADYOFF!APADFLASH!APADSHAPENAME!\n";
  s += kJ;
  // Starts at 0 because row set 0 is the extra padstack "VIA", the one the pin rows below name;
  // the text thus holds padstacks + 1 of them.
  for (long r = 0; r <= padstacks; ++r) {
    const std::string name = r == 0 ? "VIA" : "PS" + N(r);
    for (int k = 1; k <= 6; ++k)
      s += "S!" + name + "!" + N(k) + "!" + names[k - 1] +
           "!o!!CIRCLE!24!24!0!0!!!FLASH!40!40!0!0!TH!!CIRCLE!34!34!0!0!!!\n";
    s += "S!" + name + "!7!~DRILL!o!!12!12!12!0!0!CIRCLE!P!+!n!!!!!!CIRCLE_DRILL!!0!0!!!!\n";
  }
  s += "A!REFDES!COMP_CLASS!COMP_PART_NUMBER!COMP_HEIGHT!COMP_DEVICE_LABEL!COMP_INSERTION_CODE!SYM_TYPE!"
       "SYM_NAME!SYM_MIRROR!SYM_ROTATE!SYM_X!SYM_Y!COMP_VALUE!COMP_TOL!COMP_VOLTAGE!\n";
  s += kJ;
  for (long r = 1; r <= symbols; ++r)
    s +=
        "S!U" + N(r) + "!IC!PN!62 mil!LM358!!PACKAGE!SO8!NO!0!" + N(r * 7) + "!" + N(r * 3) + "!LM358!!5V!\n";
  s += "A!NET_NAME!REFDES!PIN_NUMBER!PIN_NAME!PIN_GROUND!PIN_POWER!\n";
  s += kJ;
  for (long r = 1; r <= pins; ++r) s += "S!NET" + N(r % 5000) + "!U" + N(r / 8) + "!" + N(r % 8) + "!!!!\n";
  s += "A!SYM_NAME!SYM_MIRROR!PIN_NAME!PIN_NUMBER!PIN_X!PIN_Y!PAD_STACK_NAME!REFDES!PIN_ROTATION!TEST_POINT!"
       "\n";
  s += kJ;
  // Component and pin number come from the same r / 8 and r % 8 as in the net block, which ties a
  // pin's position to its net: r = 17 is pin 1 of U2 in both, on NET17.
  for (long r = 1; r <= pins; ++r)
    s += "S!SO8!NO!" + N(r % 8) + "!" + N(r % 8) + "!" + N(Fit(r * 3)) + "!" + N(Fit(r * 5)) + "!VIA!U" +
         N(r / 8) + "!0!!\n";
  s += "A!GRAPHIC_DATA_NAME!GRAPHIC_DATA_NUMBER!RECORD_TAG!GRAPHIC_DATA_1!GRAPHIC_DATA_2!GRAPHIC_DATA_3!"
       "GRAPHIC_DATA_4!GRAPHIC_DATA_5!GRAPHIC_DATA_6!GRAPHIC_DATA_7!GRAPHIC_DATA_8!GRAPHIC_DATA_9!SUBCLASS!"
       "SYM_NAME!REFDES!\n";
  s += kJ;
  for (long r = 1; r <= symbols; ++r) {
    // The six lines share graphic number r * 10 and the text takes r * 10 + 1, so symbol 3 uses 30
    // and 31 and no two symbols collide.
    for (int k = 1; k <= 6; ++k)
      s += "S!LINE!" + N(k) + "!" + N(r * 10) + " " + N(k) + "!0!0!10!10!6!!!!!SILKSCREEN_TOP!SO8!U" + N(r) +
           "!\n";
    s += "S!TEXT!0!" + N(r * 10 + 1) + " 1!5!5!0.000!NO!LEFT!3 0 25.0 30.0 0 5 6 0!U" + N(r) +
         "!!!SILKSCREEN_TOP!SO8!U" + N(r) + "!\n";
  }
  s += "A!CLASS!SUBCLASS!GRAPHIC_DATA_NAME!GRAPHIC_DATA_NUMBER!RECORD_TAG!GRAPHIC_DATA_1!GRAPHIC_DATA_2!"
       "GRAPHIC_DATA_3!GRAPHIC_DATA_4!GRAPHIC_DATA_5!GRAPHIC_DATA_6!GRAPHIC_DATA_7!GRAPHIC_DATA_8!"
       "GRAPHIC_DATA_9!NET_NAME!\n";
  s += kJ;
  for (long r = 1; r <= traces; ++r) {
    // Folded before the offsets are added, so line and arc stay joined. For r = 1 the line runs
    // from (37, 53) to (287, 53), and the arc goes on to (387, 153) about (287, 153) with radius
    // 100.
    const long x = Fit(r * 37), y = Fit(r * 53);
    const std::string net = "NET" + N(r % 5000);
    s += "S!ETCH!TOP!LINE!0!" + N(r) + " 1!" + N(x) + "!" + N(y) + "!" + N(x + 250) + "!" + N(y) + "!8!!!!" +
         net + "!\n";
    s += "S!ETCH!TOP!ARC!1!" + N(r) + " 2!" + N(x + 250) + "!" + N(y) + "!" + N(x + 350) + "!" + N(y + 100) +
         "!" + N(x + 250) + "!" + N(y + 100) + "!100!8!COUNTERCLOCKWISE!" + net + "!\n";
  }
  return s;
}

bool RunKiCadLoad(const std::string& path, double& seconds, double& peakMegabytes, long& footprints,
                  long& tracks) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    // An argument vector, no shell; KiCad's module lives with Debian's Python.
    std::vector<char*> args = {const_cast<char*>("python3.11"), const_cast<char*>("-c"),
                               const_cast<char*>(kScript), const_cast<char*>(path.c_str()), nullptr};
    ::execv("/usr/bin/python3.11", args.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
    // from the parent, and the nonzero code makes the parent return false.
    _exit(127);
  }
  ::close(fds[1]);
  // The parent's write end is closed first, or read would never report end of file. Draining the
  // pipe before waitpid keeps a child with much output from blocking on a full pipe.
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  // A failed fork is tested first, since waitpid(-1) would wait for any child.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  return std::sscanf(out.c_str(), "%lf %lf %ld %ld", &seconds, &peakMegabytes, &footprints, &tracks) == 4;
}

}  // namespace qeBench
