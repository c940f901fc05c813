#!/usr/bin/python3
"""The Segment-mode peer of the net-length benchmark: KiCad's pcbnew module
sums the track lengths of a ".kicad_pcb" board per net.

    kicad_net_lengths.py BOARD.kicad_pcb

Prints "load SECONDS", "sum SECONDS" and "nets N": the time to read the
board, the time of the sum alone (the part that compares with the engine's
Segment mode) and the number of nets summed. Needs Debian's kicad package
(its module lives in /usr/lib/python3/dist-packages).
"""
import sys
import time

sys.path.append("/usr/lib/python3/dist-packages")
import pcbnew  # noqa: E402


def main():
    start = time.perf_counter()
    board = pcbnew.LoadBoard(sys.argv[1])
    loaded = time.perf_counter()
    lengths = {}
    for track in board.GetTracks():
        net = track.GetNetname()
        lengths[net] = lengths.get(net, 0.0) + track.GetLength()
    summed = time.perf_counter()
    print(f"load {loaded - start:.6f}")
    print(f"sum {summed - loaded:.6f}")
    print(f"nets {len(lengths)}")


if __name__ == "__main__":
    main()
