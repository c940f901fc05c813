"""The technical glyph sets whose shapes are given partly or only by their
numbers (segments, strokes, box): each glyph is either taken from another
set where the two are the same drawing, written out where it is given in
full, or fitted from a source drawing with the shared fitter."""
import tables
import tech_grid as tg
import techdoc as doc


def by_code(spec):
    return {c: (n, s, box) for c, (n, s, box) in spec.items()}


def vf_std(t11, verify):
    import stdfont
    spec = doc.box_table(doc.section(t11, 'vf_std font'))
    shared = stdfont.vf_spec()
    for code, entry in spec.items():
        if shared[chr(code)] != entry:
            raise SystemExit('vf_std: code %d differs from the shared drawings\' numbers' % code)
    glyphs = {ord(c): s for c, s in stdfont.vf_std_drawings().items()}
    verify('std', glyphs, spec, order=True)
    return ('std', 'CCADFont_VF_STD', tg.VF_STD, glyphs,
            'The lettering "vf_std": the drawings of "std" (tools/glyphs/mentor/stdfont.py) on the 1/66 grid.')


def build(t10, t11, *, mil, isom, verify):
    out = [vf_std(t11, verify)]
    return out
