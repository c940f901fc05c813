"""Reader of Hershey stroke-font files (.jhf), as Debian's hershey-fonts-data
package installs them under /usr/share/hershey-fonts/.

A glyph record is: a 5-column glyph number, a 3-column vertex count, then
that many coordinate pairs of two characters each, coordinates being the
character code minus ord('R'). The first pair holds the left and right
margins; the pair " R" lifts the pen. Hershey's y grows downwards with the
capitals' baseline at y = 9. Records may wrap over several lines.
"""

HERSHEY_DIR = "/usr/share/hershey-fonts"


def load(path):
    """Returns the glyphs of a .jhf file in file order as
    (number, left, right, strokes); strokes is a list of point lists."""
    with open(path, encoding="ascii") as f:
        text = f.read().replace("\r", "")
    lines = text.split("\n")
    glyphs = []
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        number = int(line[0:5])
        count = int(line[5:8])
        body = line[8:]
        while len(body) < 2 * count and i < len(lines):
            body += lines[i]
            i += 1
        left = ord(body[0]) - ord("R")
        right = ord(body[1]) - ord("R")
        strokes, current = [], []
        for k in range(1, count):
            pair = body[2 * k:2 * k + 2]
            if pair == " R":
                if current:
                    strokes.append(current)
                current = []
            else:
                current.append((ord(pair[0]) - ord("R"), ord(pair[1]) - ord("R")))
        if current:
            strokes.append(current)
        glyphs.append((number, left, right, strokes))
    return glyphs


def load_ascii(name):
    """The glyphs of one of the ASCII-ordered fonts (rowmans, futural, ...)
    as a dict from character code (32..127) to its strokes."""
    glyphs = load(f"{HERSHEY_DIR}/{name}.jhf")
    return {32 + i: g[3] for i, g in enumerate(glyphs)}
