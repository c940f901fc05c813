#!/usr/bin/env python3
"""What qedinfo says about a document, sound or damaged.

    test_qedinfo.py QEDINFO BOARD.QED

Each case is BOARD.QED (a document our writer wrote) with one thing changed
in its archive, packed again with its trailer; qedinfo's exit status and the
lines of its two streams are checked:
- the document as it is: its summary, nothing on the error stream;
- an object of a type no reader knows inside the board: the type, and the
  record it stopped in ("design 1, board, object N");
- a trailer whose packed length runs past the file: the trailer named;
- an archive (no trailer) cut inside the user settings: that record named;
- an empty entry among the board's objects, which the record's layout
  allows: read, and the reader's warning that it was left out shown;
- user settings whose routing grid is "nan": read, the grid left out with
  the reader's warning.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qed_check  # noqa: E402  (the trailer's reader, tools/qed_check.py)

MARKER = b"$$QWER_3817_ZIP$$"
# A reader's error and warning lines begin with the log's stamp and level.
E = r"^\[[0-9:]+\]\[E\] : "
W = r"^\[[0-9:]+\]\[W\] : "
STAMP = r"^\[[0-9:]+\]\[[EW]\] : "
BOARD_CODE = 0x01020302


def unpack(data):
    """The inflated archive of a document with a trailer."""
    fields, _ = qed_check.read_trailer(data)
    return zlib.decompress(data[:int(fields["Length_Packed"])])


def pack(archive, packed_length=None):
    """The archive (with its zero byte) packed and followed by its trailer."""
    stream = zlib.compress(archive)
    packed = str(len(stream) if packed_length is None else packed_length).encode()
    unpacked = str(len(archive)).encode()
    trailer = b"".join([unpacked, struct.pack("<I", len(unpacked)), b"Length_UnPacked", struct.pack("<I", 15),
                        packed, struct.pack("<I", len(packed)), b"Length_Packed", struct.pack("<I", 13),
                        struct.pack("<I", 2), b"20191113", struct.pack("<I", 8), MARKER])
    return stream + trailer


def board_children(archive):
    """Offset of the board's object count: the first count followed by a
    board object's type code after the board's own code."""
    start = archive.find(struct.pack("<I", BOARD_CODE))
    for p in range(start + 8, start + 1000):
        (n,) = struct.unpack_from("<i", archive, p - 4)
        (code,) = struct.unpack_from("<I", archive, p)
        if 1 <= n <= 100000 and code >> 16 == 0x0102 and 1 <= (code >> 8) & 0xFF <= 5:
            return p - 4
    raise SystemExit("no object list after the board's code")


def unknown_type(archive):
    at = board_children(archive)
    # The first object's code becomes one no reader knows.
    return archive[:at + 4] + struct.pack("<I", 0x01020299) + archive[at + 8:]


def empty_entry(archive):
    at = board_children(archive)
    (count,) = struct.unpack_from("<i", archive, at)
    return archive[:at] + struct.pack("<i", count + 1) + struct.pack("<I", 0) + archive[at + 4:]


def nan_grid(archive):
    # The user settings come last: their grid lists, PCB first, are the last
    # three "0.1:0.1"; a text of the same length keeps every other byte.
    grids = [m.start() for m in re.finditer(re.escape(b"0.1:0.1"), archive)]
    at = grids[-3]
    return archive[:at] + b"nan:nan" + archive[at + 7:]


def run(qedinfo, path):
    done = subprocess.run([qedinfo, path], capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def main():
    qedinfo, source = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        data = f.read()
    archive = unpack(data)
    cut = archive[:len(archive) - 30]  # inside the user settings
    cases = [
        # name, file bytes, exit status, stdout lines (regex), stderr lines (regex, in order)
        ("sound", data, 0, [r"^designs: 1$", r"^design 1: board"], []),
        ("unknown type", pack(unknown_type(archive)), 2, [],
         [E + r"memory archive: no reader knows the object type 0x01020299; the reading stopped there\.$",
          E + r"\S+unknown_type\.qed is damaged: its design 1, board, object 1 could not be read\.$",
          E + r"Unknown file format\.$", r"^qedinfo: \S+: not a readable document$"]),
        ("trailer", pack(archive, packed_length=len(data) * 2), 2, [],
         [E + r"\S+ is damaged: its trailer's lengths could not be read\.$", E + r"Unknown file format\.$",
          r"^qedinfo: \S+: not a readable document$"]),
        ("cut archive", cut, 2, [],
         [E + r"The following error occurred:$", r"^The data of memory archive ends early \(2 bytes missing\)\.$",
          E + r"\S+ is damaged: its user settings could not be read\.$", E + r"Unknown file format\.$",
          r"^qedinfo: \S+: not a readable document$"]),
        ("empty entry", pack(empty_entry(archive)), 0, [r"^designs: 1$", r"^design 1: board"],
         [W + r"The design held 1 empty object entries; they were left out\.$"]),
        ("nan grid", pack(nan_grid(archive)), 0, [r"^designs: 1$"],
         [W + r"user settings \[GRID_PCB\] grid 1: the grid \"nan:nan\" is no grid a design can hold; it was "
          r"left out\.$"]),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, content, status, out_lines, err_lines in cases:
            path = os.path.join(work, name.replace(" ", "_") + ".qed")
            with open(path, "wb") as f:
                f.write(content)
            code, out, err = run(qedinfo, path)
            lines = err.splitlines()
            faults = []
            if code != status:
                faults.append("exit %d, not %d" % (code, status))
            for pattern in out_lines:
                if not any(re.search(pattern, line) for line in out.splitlines()):
                    faults.append("no output line %r" % pattern)
            # The reader's lines are those listed, in their order.
            stamped = [line for line in lines if re.match(STAMP, line)]
            listed = [p for p in err_lines if p.startswith(E) or p.startswith(W)]
            if len(stamped) != len(listed):
                faults.append("%d lines of the reader, %d listed" % (len(stamped), len(listed)))
            at = 0
            for pattern in err_lines:
                found = next((i for i in range(at, len(lines)) if re.search(pattern, lines[i])), None)
                if found is None:
                    faults.append("no error line %r after line %d" % (pattern, at))
                else:
                    at = found + 1
            if not err_lines and lines:
                faults.append("error lines where none belong")
            print("%-12s %s" % (name, "ok" if not faults else "; ".join(faults)))
            if faults:
                failures.append(name)
                print("  stdout: " + out.replace("\n", "\n          "))
                print("  stderr: " + err.replace("\n", "\n          "))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
