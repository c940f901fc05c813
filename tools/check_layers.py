#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher layer.

The order mirrors the library order in CMakeLists.txt: a folder may include
its own headers and those of the layers listed as below it.
"""
import os
import re
import sys

BELOW = {
    "platform": [],
    "foundation": ["platform"],
    "geometry": ["foundation", "platform"],
    "fonts": ["geometry", "foundation", "platform"],
    "model": ["fonts", "geometry", "foundation", "platform"],
    "render": ["model", "fonts", "geometry", "foundation", "platform"],
    "formats": ["model", "fonts", "geometry", "foundation", "platform"],
    "view": ["render", "formats", "model", "fonts", "geometry", "foundation", "platform"],
    "pairpcb": ["view", "render", "formats", "model", "fonts", "geometry", "foundation", "platform"],
    "ui": ["view", "render", "formats", "model", "fonts", "geometry", "foundation", "platform"],
    "integration": ["ui", "view", "render", "formats", "model", "fonts", "geometry",
                    "foundation", "platform"],
    "app": ["integration", "pairpcb", "ui", "view", "render", "formats", "model", "fonts",
            "geometry", "foundation", "platform"],
    # The real windows show the platform's kit and nothing else.
    "gui": ["platform"],
    # The norvane program's main: the application on the real windows.
    "program": ["gui", "app", "integration", "pairpcb", "ui", "view", "render", "formats", "model",
                "fonts", "geometry", "foundation", "platform"],
}
# Format families may use the framework but not each other.
FAMILY_OK = {"framework"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# Third-party headers that only one folder may include, because only its
# library links the package.
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')
CONFINED = {
    "archive.h": "formats/manufacturing",  # libarchive: ODB++ archives
    "archive_entry.h": "formats/manufacturing",
}


def main(root):
    bad = []
    for layer in BELOW:
        top = os.path.join(root, layer)
        for dirpath, _, files in os.walk(top):
            for name in files:
                if not name.endswith((".h", ".hpp", ".cpp", ".c", ".inc")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for lineno, line in enumerate(f, 1):
                        s = SYSTEM_INCLUDE.match(line)
                        if s and s.group(1) in CONFINED:
                            home = CONFINED[s.group(1)]
                            if not rel.replace(os.sep, "/").startswith(home + "/"):
                                bad.append(f"{rel}:{lineno}: only {home} includes <{s.group(1)}>")
                            continue
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1).split("/")
                        if len(target) < 2 or target[0] not in BELOW:
                            continue  # same-folder or third-party include
                        tlayer = target[0]
                        if tlayer == layer:
                            if layer == "formats":
                                own = rel.split(os.sep)[1]
                                if target[1] != own and target[1] not in FAMILY_OK:
                                    bad.append(f"{rel}:{lineno}: formats/{own} includes {m.group(1)}")
                            continue
                        if tlayer not in BELOW[layer]:
                            bad.append(f"{rel}:{lineno}: {layer} includes {m.group(1)}")
    for b in bad:
        print(b)
    print(f"{0 if bad else 1} passed, {1 if bad else 0} failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
