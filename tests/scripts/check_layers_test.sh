#!/usr/bin/env bash
# The layer check fails on each planted fault and passes on the tree as it is.
set -euo pipefail
root="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

check() { python3 "$root/scripts/check-layers.py" --src "$tmp/src"; }
fresh() { rm -rf "$tmp/src" && cp -r "$root/src" "$tmp/src"; }
expect_fault() {
    local what="$1" pattern="$2" out
    if out=$(check); then
        echo "FAIL: $what passed the check"
        exit 1
    fi
    grep -q -- "$pattern" <<<"$out" || { echo "FAIL: $what: unexpected message: $out"; exit 1; }
    echo "ok: $what"
}

fresh
check >/dev/null || { echo "FAIL: the tree as it is fails the check"; exit 1; }

fresh
sed -i '1i #include "shell/mainwindow.h"' "$tmp/src/reception/timing.cpp"
expect_fault "an upward include" "reception/timing.cpp: includes shell/ from the lower layer reception/"

fresh
sed -i '1i #include "shell/viewwindow.h"' "$tmp/src/dialogs/help.cpp"
expect_fault "a dialog including a window" "dialogs/help.cpp: includes shell/"

fresh
sed -i '1i #include <QString>' "$tmp/src/records/globals.h"
expect_fault "Qt in a core header" "records/globals.h: the core includes <QString>"

# A new core source is checked without any change to the script.
fresh
printf '#include <alsa/asoundlib.h>\n' >"$tmp/src/reception/planted.cpp"
sed -i 's/^\(add_library(korvanel_reception STATIC\)/\1\n    planted.cpp/' "$tmp/src/reception/CMakeLists.txt"
expect_fault "ALSA in a new core source" "reception/planted.cpp: the core includes <alsa/asoundlib.h>"

fresh
mkdir "$tmp/src/unranked" && printf '// nothing\n' >"$tmp/src/unranked/x.h"
expect_fault "a folder with no rank" "unranked/ has no rank"
