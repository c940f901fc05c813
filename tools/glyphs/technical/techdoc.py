"""Reads the technical letterings out of the markdown design documents:
glyph rows given in full, and the per-character tables (segments, points,
box) of the sets whose shapes are given by their numbers."""
import re

NAMES = {
    'exclamation mark': '!', 'quotation mark': '"', 'double quote': '"', 'number sign': '#',
    'dollar sign': '$', 'percent sign': '%', 'ampersand': '&', 'apostrophe': "'",
    'left parenthesis': '(', 'right parenthesis': ')', 'asterisk': '*', 'plus sign': '+',
    'comma': ',', 'hyphen': '-', 'hyphen-minus': '-', 'period': '.', 'full stop': '.',
    'slash': '/', 'solidus': '/', 'colon': ':', 'semicolon': ';', 'less-than sign': '<',
    'equals sign': '=', 'greater-than sign': '>', 'question mark': '?', 'at sign': '@',
    'commercial at': '@', 'left bracket': '[', 'left square bracket': '[', 'backslash': '\\',
    'reverse solidus': '\\', 'right bracket': ']', 'right square bracket': ']', 'caret': '^',
    'circumflex': '^', 'circumflex accent': '^', 'underscore': '_', 'low line': '_',
    'grave accent': '`', 'left brace': '{', 'left curly bracket': '{', 'vertical bar': '|',
    'vertical line': '|', 'right brace': '}', 'right curly bracket': '}', 'tilde': '~',
    'code 64': '@', 'code 34': '"', 'code 92': '\\', 'code 96': '`', 'code 124': '|',
}


def sections(text):
    """{title: body} for every '# ' heading."""
    out, title, body = {}, None, []
    for line in text.splitlines():
        if line.startswith('# '):
            if title:
                out[title] = body
            title, body = line[2:].strip(), []
        elif title:
            body.append(line)
    if title:
        out[title] = body
    return out


def section(text, ends_with):
    for title, body in sections(text).items():
        if title.endswith(ends_with):
            return body
    raise SystemExit('no section "%s"' % ends_with)


def polylines(row):
    out = []
    for part in row.split('/'):
        pts = [tuple(int(v) for v in p.split(',')) for p in part.split()]
        if len(pts) < 2:
            raise SystemExit('bad polyline %r' % part)
        out.append(pts)
    return out


def nseg(pls):
    return sum(len(p) - 1 for p in pls)


TABLE_ROW = re.compile(r'^\|\s*(\d+)\s*\|[^|]*\|\s*(\d+)\s*\|\s*(-?[0-9][-0-9, /]*?)\s*\|\s*$')


def table_rows(body, first=33, last=126):
    """Rows '| code | char | segments | points ... |' -> {code: polylines}."""
    rows = {}
    for line in body:
        m = TABLE_ROW.match(line)
        if not m:
            continue
        code = int(m.group(1))
        if not first <= code <= last:
            continue
        pls = polylines(m.group(3))
        if nseg(pls) != int(m.group(2)):
            raise SystemExit('code %d: %s segments listed, row holds %d' % (code, m.group(2), nseg(pls)))
        if code in rows:
            raise SystemExit('code %d listed twice' % code)
        rows[code] = pls
    return rows


LIST_ROW = re.compile(r'^- (\d+), [^:]*?, (\d+) segments?: (.*)$')


def list_rows(body):
    """Rows '- code, name, n segments: points / points' -> {code: polylines}."""
    rows = {}
    for line in body:
        m = LIST_ROW.match(line)
        if not m:
            continue
        code = int(m.group(1))
        pls = polylines(m.group(3))
        if nseg(pls) != int(m.group(2)):
            raise SystemExit('code %d: %s segments listed, row holds %d' % (code, m.group(2), nseg(pls)))
        rows[code] = pls
    return rows


IGES_ROW = re.compile(r'^\|\s*(\d+)\s*\|[^|]*\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*([0-9, /]+?)\s*\|\s*$')


def iges_rows(body):
    rows = {}
    for line in body:
        m = IGES_ROW.match(line)
        if m:
            pls = polylines(m.group(4))
            if nseg(pls) != int(m.group(2)) or len(pls) != int(m.group(3)):
                raise SystemExit('iges code %s: counts do not match its row' % m.group(1))
            rows[int(m.group(1))] = pls
    return rows


BOX_ROW = re.compile(r'^\|\s*(\d+)\s*\|[^|]*\|' + r'\s*(-?\d+)\s*\|' * 6 + r'\s*$')


def box_table(body):
    """Rows '| code | char | segments | points | xmin | xmax | ymin | ymax |'
    -> {code: (segments, polylines, (xmin, xmax, ymin, ymax))}."""
    out = {}
    for line in body:
        m = BOX_ROW.match(line)
        if m:
            v = [int(g) for g in m.groups()]
            out[v[0]] = (v[1], v[2] - v[1], tuple(v[3:7]))
    return out


def char_of(name):
    name = name.strip()
    if name in NAMES:
        return NAMES[name]
    m = re.match(r'^digit (\d)$', name)
    if m:
        return m.group(1)
    if len(name) == 1:
        return name
    raise SystemExit('unknown character name %r' % name)


def iges_counts(body):
    """{char: (segments, polylines)} from the strokes table."""
    out = {}
    row = re.compile(r'^\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*([^|]+?)\s*\|\s*$')
    for line in body:
        m = row.match(line)
        if m and int(m.group(3)) == int(m.group(1)) + int(m.group(2)):
            for name in m.group(4).split(','):
                out[char_of(name)] = (int(m.group(1)), int(m.group(2)))
    return out


def iges_boxes(body):
    out = {}
    row = re.compile(r'^\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*([^|]+?)\s*\|\s*$')
    for line in body:
        m = row.match(line)
        if m:
            for name in m.group(5).split(','):
                out[char_of(name)] = tuple(int(m.group(k)) for k in range(1, 5))
    return out


def grouped_counts(body):
    """The plot set's table of segments by polyline count."""
    out = {}
    start = False
    for line in body:
        if line.startswith('| segments | 1 polyline'):
            start = True
            continue
        if start:
            if not line.startswith('|'):
                break
            cells = [c.strip() for c in line.strip().strip('|').split('|')]
            if not cells[0].isdigit():
                continue
            n = int(cells[0])
            for k, cell in enumerate(cells[1:], start=1):
                if not cell:
                    continue
                text = cell
                extra = re.search(r'and codes? ([\d, ]+)$', text)
                if extra:
                    for c in extra.group(1).split(','):
                        out[chr(int(c))] = (n, k)
                    text = text[:extra.start()].strip()
                if text.startswith('code '):
                    out[NAMES[text]] = (n, k)
                    continue
                for tok in text.split():
                    out[tok] = (n, k)
    return out
