#!/usr/bin/env bash
# The web gallery in a real browser: four charts sent by the modulator
# (three good, one of noise) are received by the program with a limit for
# rejection; headless Chromium, driven by Playwright, then checks the
# gallery of that folder at a desktop's width and at a phone's.
# Usage: gallery_browser.sh KORVANEL SENDFAX CACHE_DIR [SCREENSHOT]
set -euo pipefail
korvanel=$1 sendfax=$2 cache=$3 shot=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
for tool in node npm /usr/bin/chromium; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done

# Playwright's library alone, once into the cache; it drives the system's Chromium.
modules="$cache/node_modules"
if [ ! -f "$modules/playwright-core/package.json" ]; then
    mkdir -p "$cache"
    (cd "$cache" && [ -f package.json ] || echo '{"name": "korvanel-browser-tests", "private": true}' > package.json)
    (cd "$cache" && npm install --no-audit --no-fund --loglevel=error playwright-core@1.66.0) ||
        { echo "FAIL: playwright-core could not be installed into $cache"; exit 1; }
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
out="$dir/pictures"
export TZ=UTC
fail() { echo "FAIL: $*"; for f in "$dir"/*.err; do echo "--- $f"; cat "$f"; done; exit 1; }

receive() { # NAME [OPTION...]: receive NAME.wav into the folder
    local name=$1
    shift
    timeout 300 "$korvanel" --input "$dir/$name.wav" --auto --exit-at-end --output-dir "$out" --reject-below 40 \
        --config "$dir/korvanel.ini" "$@" >"$dir/$name.out" 2>"$dir/$name.err" || fail "korvanel exit status $? on $name"
}

# Three good charts at the width a first run is set to, received one after the other.
"$sendfax" --chart --chart-height 520 --width 1102 --rate 11025 --snr 30 --silence 1 "$dir/first.wav"
"$sendfax" --chart --chart-height 440 --width 1102 --rate 11025 --snr 18 --silence 1 "$dir/second.wav"
"$sendfax" --chart --chart-height 600 --width 1102 --rate 11025 --snr 25 --silence 1 "$dir/third.wav"
# A chart of noise: what a receiver left on an empty frequency writes.
python3 - "$dir/noise.pgm" <<'PY'
import random, sys
random.seed(5)
w, h = 1102, 140
open(sys.argv[1], "wb").write(b"P5\n%d %d\n255\n" % (w, h) + bytes(random.randrange(256) for _ in range(w * h)))
PY
"$sendfax" --width 1102 --rate 11025 --snr 30 --silence 1 "$dir/noise.pgm" "$dir/noise.wav"
receive first
receive noise
receive second --save-format png
receive third
[[ "$(cat "$dir/second.out")" == *.png ]] || fail "--save-format png saved $(cat "$dir/second.out")"
python3 - "$(cat "$dir/second.out")" <<'PY' || fail "the PNG saved is not 8-bit grey"
import sys
head = open(sys.argv[1], "rb").read(26)
assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[24] == 8 and head[25] == 0, head
PY

# Three kept, one rejected with its reason, each in the catalogue.
kept=$(find "$out" -maxdepth 1 -name '*.json' | wc -l)
rejected=$(find "$out/rejected" -maxdepth 1 -name '*.json' 2>/dev/null | wc -l)
[ "$kept" -eq 3 ] && [ "$rejected" -eq 1 ] || fail "kept $kept and rejected $rejected: $(ls -R "$out")"
grep -q '"reason": "scored ' "$out"/rejected/*.json || fail "no reason in the rejected description"
list() { "$korvanel" --list "$@" --output-dir "$out" 2>"$dir/list.err"; }
[ "$(list | wc -l)" -eq 4 ] || fail "--list: $(list)"
[ "$(list min-score=40 | wc -l)" -eq 3 ] && [ "$(list rejected=only | cut -f11)" = rejected ] ||
    fail "--list with a filter: $(list min-score=40)"
# A deleted catalogue is made again from the descriptions, and that is said.
rm "$out/catalogue.sqlite"
[ "$(list | wc -l)" -eq 4 ] && grep -q 'was missing: made again from 4 picture descriptions' "$dir/list.err" ||
    fail "catalogue not made again: $(cat "$dir/list.err")"

node "$here/gallery_check.mjs" "$modules" "$out/gallery" 3 1 ${shot:+"$shot"} || fail "the gallery in Chromium"
echo ok
