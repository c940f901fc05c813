"""peakrun reports the program's own peak memory and wait status, not those
of the large process that starts it.

    python3 test_peakrun.py <peakrun>
"""
import os
import sys
import tempfile

MB = 1024 * 1024


def run(peakrun, report, *program):
    pid = os.posix_spawn(peakrun, [peakrun, report, *program], os.environ)
    _, status, _ = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status)


def main():
    peakrun = sys.argv[1]
    # The starter holds 400 MB, touched; a child spawned straight from it
    # would be charged all of it.
    held = bytearray(400 * MB)
    for i in range(0, len(held), 4096):
        held[i] = 1
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "report")
        cases = [
            # name, program, wait status's exit code, peak range in MB
            ("small program", [sys.executable, "-c", "pass"], 0, (1, 100)),
            ("program of 150 MB", [sys.executable, "-c", "b = bytearray(150 << 20)\nfor i in range(0, len(b), 4096): b[i] = 1"], 0, (150, 300)),
            ("failing program", [sys.executable, "-c", "raise SystemExit(5)"], 5, (1, 100)),
        ]
        for name, program, code, (low, high) in cases:
            if run(peakrun, report, *program) != 0:
                failures.append(f"{name}: peakrun failed")
                continue
            status, peak_kb, seconds = open(report).read().split()
            status, peak_mb = int(status), int(peak_kb) / 1024
            if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != code:
                failures.append(f"{name}: status {status}, expected exit {code}")
            if not low <= peak_mb <= high:
                failures.append(f"{name}: peak {peak_mb:.1f} MB, expected {low}..{high}")
            if not float(seconds) > 0:
                failures.append(f"{name}: time {seconds}")
        if run(peakrun, report, os.path.join(folder, "no such program")) != 3:
            failures.append("a program that cannot start: peakrun does not exit 3")
    del held
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
