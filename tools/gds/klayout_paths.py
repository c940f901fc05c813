# Run by KLayout in batch mode: the box of the outline KLayout draws for
# every path of structure TOP, for the GDSII reader's tests
# (tests/formats/gds/data/klayout_round_ends.txt).
#
#   klayout -b -r tools/gds/klayout_paths.py -rd src=FILE.gds
#
# Lines, in database units: "path TYPE X Y L B R T" per path, with X Y its
# first point. The box is that of the path's polygon: KLayout's own box of a
# path with round ends is that of square ends, wider than what it draws
# where the ends are slanted.
import os
import sys

import pya

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from klayout_common import path_type  # noqa: E402

layout = pya.Layout()
layout.read(src)
top = layout.cell("TOP")
for li in layout.layer_indexes():
    for s in top.shapes(li).each():
        if s.is_path():
            p = s.path
            kind = path_type(p)
            first = next(p.each_point())
            b = p.polygon().bbox()
            print("path %d %d %d %d %d %d %d" % (kind, first.x, first.y, b.left, b.bottom, b.right, b.top))
