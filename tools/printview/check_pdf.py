#!/usr/bin/env python3
"""printview's PDF opens in pdfinfo (poppler-utils) with the pages asked for.

usage: check_pdf.py <printview> <design file> <out.pdf>

Prints the design twice, two layer pages on A4 portrait and all layers on
one A3 landscape page, and checks pdfinfo's page count and page size (in
points, within half a point of the paper's size less the truncation of the
printable size to whole device pixels). Exit 77 (skipped) without pdfinfo.
"""
import re
import shutil
import subprocess
import sys


def main():
    printview, design, out = sys.argv[1:4]
    if shutil.which("pdfinfo") is None:
        print("pdfinfo not found (Debian poppler-utils)")
        return 77
    runs = [
        (["--paper", "A4", "--dpi", "150", "--pages", "2", "--header"], 2, (210.0, 297.0)),
        (["--paper", "A3", "--landscape", "--dpi", "100", "--merge", "--actual", "--color", "2"], 1, (420.0, 297.0)),
    ]
    for options, pages, (mm_w, mm_h) in runs:
        subprocess.run([printview, "-o", out] + options + [design], check=True)
        info = subprocess.run(["pdfinfo", out], check=True, capture_output=True, text=True).stdout
        count = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
        size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
        width, height = float(size.group(1)), float(size.group(2))
        dpi = float(options[options.index("--dpi") + 1])
        want_w = int(mm_w * dpi / 25.4) * 72.0 / dpi
        want_h = int(mm_h * dpi / 25.4) * 72.0 / dpi
        if count != pages or abs(width - want_w) > 0.5 or abs(height - want_h) > 0.5:
            print(f"{options}: {count} pages of {width} x {height} pts; expected {pages} of {want_w:.2f} x {want_h:.2f}")
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
