#!/usr/bin/env python3
"""Builds the built-in message table (foundation/qeMsgTable.cpp).

The texts of the QEMSG_ keys are scattered over the design documents (Markdown).
This tool collects them from every document, adds the texts kept by hand in
extra_texts.txt (keys the documents name without a text, and corrections),
checks that every text's printf conversions agree with the argument letters of
its key (S text, D integer, X hexadecimal integer, F floating number) and
writes a sorted C++ table.

    gather_messages.py DOC_DIR OUTPUT.cpp [--report]

DOC_DIR holds the Markdown documents; --report lists every key with the place
its text came from.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
KEY_RE = r"QEMSG_[A-Za-z0-9_-]*[A-Za-z0-9]"


def read_c_literal(text, start):
    """Reads a C-style literal whose opening quote is at text[start].

    Returns (body, end index after the closing quote) or None. The body keeps
    its escapes, as it is written into the generated source unchanged."""
    if start >= len(text) or text[start] != '"':
        return None
    i = start + 1
    out = []
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append(text[i:i + 2])
            i += 2
            continue
        if c == '"':
            return "".join(out), i + 1
        out.append(c)
        i += 1
    return None


# `KEY` "text", `KEY` ("text"), "KEY" ("text"), `KEY`: catalogue text "text",
# `KEY` (the message text is "text")
INLINE_RE = re.compile(r'[`"](' + KEY_RE + r')[`"](\s*\(\s*|\s+|:\s*catalogue text\s+|\s+\(the message text is\s+)(?=")')


def scan_inline(line):
    for m in INLINE_RE.finditer(line):
        lit = read_c_literal(line, m.end())
        if lit is None:
            continue
        yield m.group(1), lit[0]
    m = re.search(r"`(" + KEY_RE + r")`[^`]*?\(the message text is (\")", line)
    if m:
        lit = read_c_literal(line, m.start(2))
        if lit:
            yield m.group(1), lit[0]


def split_row(line):
    cells = []
    cur = []
    in_code = False
    for c in line.strip().strip("|"):
        if c == "`":
            in_code = not in_code
        if c == "|" and not in_code:
            cells.append("".join(cur).strip())
            cur = []
        else:
            cur.append(c)
    cells.append("".join(cur).strip())
    return cells


def scan_table_row(line):
    """A table row with one cell of keys and a later cell that is one literal."""
    if not line.lstrip().startswith("|"):
        return
    cells = split_row(line)
    for i, cell in enumerate(cells):
        keys = re.findall(r"`(" + KEY_RE + r")`", cell)
        if not keys or re.sub(r"[`, ]|and|" + KEY_RE, "", cell).strip():
            continue
        for later in cells[i + 1:]:
            lit = read_c_literal(later, 0)
            if lit and lit[1] == len(later):
                for k in keys:
                    yield k, lit[0]
                return


def gather(doc_dir):
    found = {}      # key -> {text: [places]}
    used = {}       # key -> first place
    for name in sorted(os.listdir(doc_dir)):
        if not name.endswith(".md"):
            continue
        with open(os.path.join(doc_dir, name), encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                place = "%s:%d" % (name, n)
                for k in re.findall(KEY_RE, line):
                    used.setdefault(k, place)
                pairs = list(scan_table_row(line)) or list(scan_inline(line))
                for k, t in pairs:
                    found.setdefault(k, {}).setdefault(t, []).append(place)
    return found, used


def listed_keys(doc_dir):
    """Keys of the per-area key lists ("- AREA (n): `KEY`, ...")."""
    keys = []
    counts = {}
    for name in sorted(os.listdir(doc_dir)):
        if not name.endswith(".md"):
            continue
        with open(os.path.join(doc_dir, name), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"- ([A-Z]+) \((\d+)\): (`QEMSG_.*)$", line.strip())
                if m:
                    ks = re.findall(r"`(" + KEY_RE + r")`", m.group(3))
                    counts[m.group(1)] = (int(m.group(2)), len(ks))
                    keys += ks
    return keys, counts


def read_extra():
    """extra_texts.txt: KEY<TAB>text lines; '#' starts a comment line."""
    extra = {}
    with open(os.path.join(HERE, "extra_texts.txt"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, _, text = line.partition("\t")
            if not re.fullmatch(KEY_RE, key) or not text.startswith('"'):
                sys.exit("extra_texts.txt:%d: malformed line" % n)
            lit = read_c_literal(text, 0)
            if lit is None or lit[1] != len(text):
                sys.exit("extra_texts.txt:%d: malformed literal" % n)
            extra[key] = (lit[0], "extra_texts.txt:%d" % n)
    return extra


CONV_RE = re.compile(r"%([-+ #0]*)(\d*|\*)(?:\.(\d*|\*))?(hh|h|ll|l|L|z|j|t)?([a-zA-Z%])")


def conversions(body):
    """Argument kinds of a printf text as letters S, D, F; None when unsafe."""
    kinds = []
    for m in CONV_RE.finditer(body.replace("\\\\", "")):
        flags, width, prec, length, conv = m.groups()
        if conv == "%":
            continue
        if width == "*" or prec == "*":
            return None
        if conv == "s" and not length:
            kinds.append("S")
        elif conv in "diuxXoc" and length in (None, "h", "hh"):
            kinds.append("D")
        elif conv in "fFeEgGaA" and length in (None, "l"):
            kinds.append("F")
        else:
            return None
    return "".join(kinds)


def key_letters(key):
    last = key.rsplit("_", 1)[-1]
    if re.fullmatch(r"[SDXF]+", last) and key.count("_") >= 3:
        return last.replace("X", "D")
    return None


def c_escape_raw(body):
    """The literal body as a C++ string literal; non-ASCII bytes as escapes."""
    out = []
    for ch in body:
        b = ch.encode("utf-8")
        if len(b) == 1 and 32 <= b[0] < 127:
            out.append(ch)
        else:
            out.extend("\\x%02X\"\"" % x for x in b)
    return '"' + "".join(out) + '"'


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    doc_dir, output = sys.argv[1], sys.argv[2]
    report = "--report" in sys.argv
    found, used = gather(doc_dir)
    keys, counts = listed_keys(doc_dir)
    extra = read_extra()
    problems = []
    for area, (said, got) in counts.items():
        if said != got:
            problems.append("area %s lists %d keys but names %d" % (area, got, said))
    if len(set(keys)) != len(keys):
        problems.append("a key is listed twice")
    table = {}
    for key in sorted(set(keys) | set(used) | set(extra)):
        if key.count("_") < 2 or key not in used and key not in extra:
            continue
        if key in extra:
            table[key] = extra[key]
            continue
        texts = found.get(key, {})
        if len(texts) == 1:
            (text, places), = texts.items()
            table[key] = (text, places[0])
        elif not texts:
            problems.append("%s (%s) has no text" % (key, used[key]))
        else:
            problems.append("%s has several texts: %s" % (key, texts))
    for key, (text, place) in sorted(table.items()):
        kinds = conversions(text)
        letters = key_letters(key)
        if kinds is None:
            problems.append("%s: unsafe conversion in %s (%s)" % (key, text, place))
        elif letters is not None and not letters.startswith(kinds):
            problems.append("%s: conversions %s do not fit the key (%s)" % (key, kinds, place))
        elif letters is not None and kinds != letters:
            # Safe (fewer arguments read than passed) but worth a look.
            print("note: %s uses %s of its arguments %s" % (key, kinds, letters), file=sys.stderr)
        elif letters is None and kinds and key not in extra:
            problems.append("%s: key without letters takes %s (%s)" % (key, kinds, place))
    if problems:
        sys.exit("\n".join(problems))
    with open(output, "w", encoding="ascii") as f:
        f.write("// Generated by tools/messages/gather_messages.py; do not edit by hand.\n")
        f.write("// Edit tools/messages/extra_texts.txt or the documents and run the tool again.\n")
        f.write('#include "foundation/qeMsgTable.h"\n\nnamespace qeLibrary {\n\n')
        f.write("const qeMsgTableEntry kQeMsgBuiltInTable[] = {\n")
        for key, (text, place) in sorted(table.items(), key=lambda kv: kv[0].encode()):
            f.write("    {%s,\n     %s},\n" % (c_escape_raw(key), c_escape_raw(text)))
        f.write("};\n\nconst int kQeMsgBuiltInCount = %d;\n\n}  // namespace qeLibrary\n" % len(table))
    if report:
        for key, (text, place) in sorted(table.items()):
            print("%-45s %-22s %s" % (key, place, text))
    print("%d keys written to %s" % (len(table), output), file=sys.stderr)


if __name__ == "__main__":
    main()
