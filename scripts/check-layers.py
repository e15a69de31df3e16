#!/usr/bin/env python3
"""Fails when an include crosses the layers downward-up, or when a file of the
core (what builds without a display or a sound card) includes Qt or ALSA.

Layers, lowest first: platform, records, picture, reception, run, dialogs,
shell. A file may include its own layer and those below it; every folder of
src/ must have a rank.

The core is read from the build itself: the sources of the libraries that
korvanel_core is made of (and of every other library whose name ends in
_core), with every header they include, directly or not.

Usage: check-layers.py [--src DIR]"""
import pathlib
import re
import sys

RANK = {"platform": 0, "records": 1, "picture": 2, "reception": 3, "station": 3, "catalogue": 3, "run": 4,
        "dialogs": 5, "shell": 6}
LOCAL = re.compile(r'^\s*#\s*include\s+"(([a-z]+)/[^"]+)"', re.M)
SYSTEM = re.compile(r"^\s*#\s*include\s+<((Q|q)[A-Za-z]+|alsa/[^>]+)", re.M)
ADD_LIBRARY = re.compile(r"add_library\(\s*(\w+)\s+(?:STATIC|OBJECT|SHARED)?([^)]*)\)", re.S)
CORE_PARTS = re.compile(r"target_link_libraries\(\s*korvanel_core\s+INTERFACE([^)]*)\)", re.S)


def core_libraries(src):
    parts = set()
    for cmake in src.rglob("CMakeLists.txt"):
        for m in CORE_PARTS.finditer(cmake.read_text(encoding="utf-8")):
            parts.update(m.group(1).split())
    return parts


def core_sources(src):
    """The .cpp files of the core libraries, as paths relative to src."""
    wanted = core_libraries(src)
    files = set()
    for cmake in src.rglob("CMakeLists.txt"):
        folder = cmake.parent
        for m in ADD_LIBRARY.finditer(cmake.read_text(encoding="utf-8")):
            name = m.group(1)
            if name in wanted or name.endswith("_core"):
                for word in m.group(2).split():
                    if word.endswith(".cpp"):
                        files.add((folder / word).resolve().relative_to(src.resolve()).as_posix())
    return files


def main():
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    if len(sys.argv) == 3 and sys.argv[1] == "--src":
        src = pathlib.Path(sys.argv[2])
    texts = {}
    for path in sorted(src.rglob("*")):
        if path.suffix in (".h", ".cpp"):
            texts[path.relative_to(src).as_posix()] = path.read_text(encoding="utf-8", errors="replace")

    faults = []
    for rel, text in texts.items():
        if "/" not in rel:
            continue  # main.cpp: the program itself, above every layer
        layer = rel.split("/")[0]
        if layer not in RANK:
            faults.append(f"{rel}: the folder {layer}/ has no rank among the layers")
            continue
        for m in LOCAL.finditer(text):
            target = m.group(2)
            if target in RANK and RANK[target] > RANK[layer]:
                faults.append(f"{rel}: includes {target}/ from the lower layer {layer}/")

    # The core: its sources and everything they include.
    core = set()
    todo = [f for f in core_sources(src) if f in texts]
    if not todo:
        faults.append("no core sources found in the build files")
    while todo:
        rel = todo.pop()
        if rel in core:
            continue
        core.add(rel)
        for m in LOCAL.finditer(texts[rel]):
            if m.group(1) in texts:
                todo.append(m.group(1))
    for rel in sorted(core):
        for m in SYSTEM.finditer(texts[rel]):
            faults.append(f"{rel}: the core includes <{m.group(1)}>")

    for f in faults:
        print(f)
    if faults:
        sys.exit(1)
    print(f"layers: no include from a lower layer to a higher one; the core ({len(core)} files) includes "
          "neither Qt nor ALSA")


main()
