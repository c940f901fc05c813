#!/usr/bin/env python3
"""Extract the fully listed Zuken letterings and write their glyph tables.

The design document lists every glyph of zafont0, sysfont and zvisula as rows
of grid points.  This script reads those rows mechanically from the document's
markdown tables, writes the grid rows it read to rows/<font>.txt (for review
and for the fitting tools), derives the baseline twins (_zafont0, _sysfont,
_zvisula) by moving every grid y and converting it with the twin's own
storage rule, and writes fonts/glyphs/zuken_<font>.cpp.

usage: extract_zuken.py DOCUMENT.md
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zuken_grid as zg  # noqa: E402

SCRIPT = 'tools/glyphs/zuken/extract_zuken.py'

# heading text of the section -> (font, its storage rule)
SECTIONS = {
    'Zuken zafont0 stroke font': 'zafont0',
    'Zuken sysfont stroke font': 'sysfont',
    'Zuken zvisula stroke font': 'zvisula',
}

ROW = re.compile(r'^\|\s*(\d+)\s*\|[^|]*\|\s*(\d+)\s*\|\s*([-0-9, /]+?)\s*\|\s*$')


def read_sections(text):
    """Map font -> {code: (segment count, polylines)}."""
    fonts = {}
    current = None
    for line in text.splitlines():
        if line.startswith('# '):
            current = None
            for title, font in SECTIONS.items():
                if line.rstrip().endswith(title):
                    current = font
                    fonts[font] = {}
            continue
        if current is None:
            continue
        m = ROW.match(line)
        if not m:
            continue
        code = int(m.group(1))
        if not 33 <= code <= 126:
            continue
        polylines = []
        for part in m.group(3).split('/'):
            pts = [tuple(int(v) for v in p.split(',')) for p in part.split()]
            polylines.append(pts)
        if code in fonts[current]:
            raise SystemExit('%s: code %d listed twice' % (current, code))
        fonts[current][code] = (int(m.group(2)), polylines)
    return fonts


def check(font, rows):
    if sorted(rows) != list(range(33, 127)):
        raise SystemExit('%s: %d glyph rows, expected 94' % (font, len(rows)))
    for code, (count, polylines) in rows.items():
        segs = sum(len(p) - 1 for p in polylines)
        if segs != count or any(len(p) < 2 for p in polylines):
            raise SystemExit('%s: code %d lists %d segments, row holds %d' % (font, code, count, segs))


def write_rows(path, rows):
    with open(path, 'w') as f:
        for code in range(33, 127):
            polylines = rows[code]
            f.write('%d %s\n' % (code, ' / '.join(' '.join('%d,%d' % p for p in pl) for pl in polylines)))


def lowered(rows, dy):
    return {c: [[(x, y + dy) for x, y in pl] for pl in pls] for c, pls in rows.items()}


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding='utf-8') as f:
        fonts = read_sections(f.read())
    root = zg.repo_root()
    rows_dir = os.path.join(root, 'tools', 'glyphs', 'zuken', 'rows')
    os.makedirs(rows_dir, exist_ok=True)
    out_dir = os.path.join(root, 'fonts', 'glyphs')
    grids = {}
    for font in SECTIONS.values():
        if font not in fonts:
            raise SystemExit('section of %s not found' % font)
        check(font, fonts[font])
        grids[font] = {c: pls for c, (n, pls) in fonts[font].items()}
        write_rows(os.path.join(rows_dir, font + '.txt'), grids[font])

    # _sysfont's box table differs from the ink boxes in its five descender
    # entries (the only ones that reach outside the cell); they are kept as
    # the lettering lists them.
    sysfont_low_boxes = {ord(c): ('0.09', '0.81', '-0.1735', '0.81') for c in 'gpqy'}
    sysfont_low_boxes[ord('j')] = ('0.25', '0.56', '-0.1735', '0.61975')

    # (file, symbol, name, grid rows, storage rule, box entries of its own)
    tables = [
        ('zafont0', 'kGlyphSet_CCADFont_VF_ZUKEN3', 'zafont0', grids['zafont0'], zg.rule_hundred_eighths()),
        # The twin stands 20/108 lower; its own grid value is rounded, not the
        # stored zafont0 decimal moved by a constant.
        ('_zafont0', 'kGlyphSet_CCADFont_VF_ZUKEN4', '_zafont0', lowered(grids['zafont0'], -20),
         zg.rule_hundred_eighths()),
        ('sysfont', 'kGlyphSet_CCADFont_VF_ZUKEN5', 'sysfont', grids['sysfont'], zg.rule_sysfont(21)),
        ('_sysfont', 'kGlyphSet_CCADFont_VF_ZUKEN6', '_sysfont', grids['sysfont'], zg.rule_sysfont(0),
         sysfont_low_boxes),
        ('zvisula', 'kGlyphSet_CCADFont_VF_ZUKEN9', 'zvisula', grids['zvisula'], zg.rule_seventh_twelfth()),
        ('_zvisula', 'kGlyphSet_CCADFont_VF_ZUKEN10', '_zvisula', lowered(grids['zvisula'], -4),
         zg.rule_seventh_twelfth()),
    ]
    for fname, symbol, name, rows, rule, *boxes in tables:
        # "_name" (the baseline twin) goes to zuken_name_low.cpp
        stem = fname[1:] + '_low' if fname.startswith('_') else fname
        path = os.path.join(out_dir, 'zuken_%s.cpp' % stem)
        zg.write_glyph_table(path, symbol, name, SCRIPT, rows, rule, *boxes)
        print('wrote', os.path.relpath(path, root))


if __name__ == '__main__':
    main()
