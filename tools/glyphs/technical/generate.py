#!/usr/bin/env python3
"""Builds the technical glyph sets and writes their tables to
fonts/glyphs/tech_<font>.cpp and their grid rows to rows/<font>.txt.

usage: generate.py [--check] LETTERINGS.md VECTORFONTS.md
  LETTERINGS.md  the design document listing vf_fixed, vf_iso88591-m,
                 vf_iges1003, vf_mil_std and vf_plot;
  VECTORFONTS.md the one listing vf_std, vf_iso, vf_iso88591-p, vf_microfilm
                 and vf_leroy by their numbers;
  --check        writes nothing but fails when the committed tables or rows
                 differ from what the documents give.

Sets given glyph by glyph are read mechanically and stored with their own
rule.  vf_std takes the drawings it shares with "std" from
tools/glyphs/mentor/stdfont.py.  The rest is fitted (fitted.py) and checked
against every published count and box before anything is written.
Needs the Debian package hershey-fonts-data."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..'))
sys.path.insert(0, os.path.join(HERE, '..', 'mentor'))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..', '..'))
OUT = os.path.join(ROOT, 'fonts', 'glyphs')
ROWS = os.path.join(HERE, 'rows')

import tables  # noqa: E402
import tech_grid as tg  # noqa: E402
import techdoc as doc  # noqa: E402
import fitted  # noqa: E402

GEN = 'tools/glyphs/technical/generate.py'


def verify(font, glyphs, numbers, order=False):
    """numbers: code -> (segments, strokes, box or None)."""
    for code, (n, s, box) in numbers.items():
        if code not in glyphs:
            raise SystemExit('%s: no glyph for code %d' % (font, code))
        tables.check(font, code, glyphs[code], n, s, box)
        if order and not tables.ascending(glyphs[code]):
            raise SystemExit('%s code %d: strokes not in ascending order' % (font, code))
    extra = set(glyphs) - set(numbers)
    if extra:
        raise SystemExit('%s: glyphs without numbers: %s' % (font, sorted(extra)))


def emit(font, ident, rule, glyphs, note, **kw):
    tables.write_rows(os.path.join(ROWS, font + '.txt'), glyphs)
    tables.write_set(os.path.join(OUT, 'tech_%s.cpp' % font.replace('-', '_')),
                     symbol='kGlyphSet_' + ident, font_name='vf_' + font, rule=rule, glyphs=glyphs,
                     generator=GEN, note=note, **kw)


def main():
    global OUT, ROWS
    args = sys.argv[1:]
    check = '--check' in args
    args = [a for a in args if a != '--check']
    if len(args) != 2:
        raise SystemExit(__doc__)
    t10 = open(args[0], encoding='utf-8').read()
    t11 = open(args[1], encoding='utf-8').read()
    committed = (OUT, ROWS)
    if check:
        import tempfile
        scratch = tempfile.mkdtemp()
        OUT, ROWS = os.path.join(scratch, 'glyphs'), os.path.join(scratch, 'rows')
        os.makedirs(OUT)
    os.makedirs(ROWS, exist_ok=True)
    build(t10, t11)
    if check:
        import filecmp
        stale = []
        for new_dir, old_dir in ((OUT, committed[0]), (ROWS, committed[1])):
            names = sorted(os.listdir(new_dir))
            _, differ, missing = filecmp.cmpfiles(old_dir, new_dir, names, shallow=False)
            stale += differ + missing
        if stale:
            raise SystemExit('tables out of date: %s' % ', '.join(stale))
        print('generated tables and rows match')


def build(t10, t11):

    fixed = doc.table_rows(doc.section(t10, 'Fixed stroke font'))
    isom = doc.table_rows(doc.section(t10, 'ISO 8859-1 M stroke font'), last=127)
    mil = doc.list_rows(doc.section(t10, 'MIL-STD stroke font'))
    plot_body = doc.section(t10, 'Plot stroke font')
    plot = doc.table_rows(plot_body)
    for font, rows, n in (('fixed', fixed, 94), ('iso88591-m', isom, 95), ('mil_std', mil, 94), ('plot', plot, 94)):
        if len(rows) != n:
            raise SystemExit('%s: %d rows read, expected %d' % (font, len(rows), n))
    plot_counts = doc.grouped_counts(plot_body)
    verify('plot', plot, {ord(c): (n, k, None) for c, n_k in plot_counts.items() for n, k in [n_k]})

    emit('fixed', 'CCADFont_VF_FIXED', tg.FIXED, fixed, 'The fixed-pitch technical lettering "vf_fixed".')
    emit('iso88591-m', 'CCADFont_VF_ISO88591_M', tg.ISO91, isom,
         'The ISO 8859-1 lettering "vf_iso88591-m"; 0 and O share one drawing.')
    emit('mil_std', 'CCADFont_VF_MIL_STD', tg.MIL, mil,
         'The drawing-annotation lettering "vf_mil_std"; ` | ~ draw degree, plus-minus and diameter signs.')

    def plot_box(code, box):
        # The box table keeps every top inside the cell but the dollar sign's.
        x0, x1, y0, y1 = box
        return (x0, x1, y0, y1 if code == ord('$') else min(y1, tg.F(1)))
    emit('plot', 'CCADFont_VF_PLOT', tg.PLOT, plot, 'The plotter lettering "vf_plot".', box_of=plot_box)

    sets = fitted.build(t10, t11, mil=mil, isom=isom, verify=verify)
    for font, ident, rule, glyphs, note in sets:
        emit(font, ident, rule, glyphs, note)
    print('wrote %d glyph sets' % (4 + len(sets)))


if __name__ == '__main__':
    main()
