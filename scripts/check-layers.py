#!/usr/bin/env python3
"""Fails when an include crosses the layers downward-up, or when a file of the
core (what builds without a display or a sound card) includes Qt or ALSA.

Layers, lowest first: platform, records, picture, reception and station, shell and dialogs.
A file may include its own layer and those below it."""
import pathlib
import re
import sys

SRC = pathlib.Path(__file__).resolve().parent.parent / "src"
RANK = {"platform": 0, "records": 1, "picture": 2, "reception": 3, "station": 3, "shell": 4, "dialogs": 4}
# platform/ files that build into the core library.
PLATFORM_CORE = re.compile(r"platform/(bitmap|messaging|profile|types|audio/(input|recorder|streamsource|wavfile"
                           r"|audioformat|source|playlist))\.(h|cpp)$")
LOCAL = re.compile(r'^\s*#\s*include\s+"([a-z]+)/[^"]+"', re.M)
SYSTEM = re.compile(r"^\s*#\s*include\s+<((Q|q)[A-Za-z]+|alsa/[^>]+)", re.M)

faults = []
for path in sorted(SRC.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    rel = path.relative_to(SRC).as_posix()
    layer = rel.split("/")[0]
    if layer not in RANK:
        continue
    text = path.read_text(encoding="utf-8")
    for m in LOCAL.finditer(text):
        target = m.group(1)
        if target in RANK and RANK[target] > RANK[layer]:
            faults.append(f"{rel}: includes {target}/ from the lower layer {layer}/")
    core = layer in ("records", "picture", "reception", "station") or (layer == "platform" and PLATFORM_CORE.search(rel))
    if core:
        for m in SYSTEM.finditer(text):
            faults.append(f"{rel}: the core includes <{m.group(1)}>")

for f in faults:
    print(f)
if faults:
    sys.exit(1)
print("layers: no include from a lower layer to a higher one; the core includes neither Qt nor ALSA")
