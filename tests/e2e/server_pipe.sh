#!/usr/bin/env bash
# A receiver run as a service: raw s16le samples at 11025/s piped in, with
# stored settings for 22050/s 8-bit. The chart lands in --output-dir with a
# JSON description beside it; standard output holds exactly its path and
# standard error no library warning; the stored settings are unchanged.
# Then mistakes on the command line: each refused with status 2.
set -euo pipefail
korvanel=$1 sendfax=$2 compare=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
export TZ=UTC
# Settings: IOC 576, 1808 dots per line, 64 greys; 22050/s and 8-bit samples as by default.
defaults=6e000000000000000000000001000000000000000000000000000000000008004e0422568815d007780005005f00000008000000000000000000000000000000000000000000000002000000000000000000000000000000
parms="${defaults:0:56}40020800""1007${defaults:68:76}4000${defaults:148}"
mkdir work
printf '[KORVANEL]\nPARMS=%s\n' "$parms" > work/service.ini
out="$dir/charts for the web"

fail() { echo "FAIL: $*"; echo "--- stdout"; cat stdout.txt; echo "--- stderr"; cat stderr.txt; exit 1; }

"$sendfax" --chart --rate 11025 --bits 16 --raw --silence 1 --chart-pgm chart.pgm - |
    (cd work && timeout 300 "$korvanel" --input - --raw 11025 --auto --exit-at-end \
        --output-dir "$out" --config service.ini >../stdout.txt 2>../stderr.txt) || fail "exit status $?"

# Standard output: exactly one line, the full path of the picture saved.
[ "$(wc -l < stdout.txt)" -eq 1 ] || fail "expected one line on standard output"
picture=$(cat stdout.txt)
case "$picture" in "$out/FAX on "????-??-??" at "??-??.BMP) ;; *) fail "unexpected path $picture" ;; esac
[ -f "$picture" ] || fail "the printed path is not a file"
[ "$(ls -I "catalogue.sqlite*" -I gallery "$out")" = "$(basename "$picture")"$'\n'"$(basename "${picture%.BMP}.json")" ] || fail "folder holds: $(ls "$out")"
"$compare" chart.pgm "$picture" 0.85

# Standard error: no library warning, no progress line (not a terminal).
if grep -qv '^korvanel: ' stderr.txt || grep -qi 'propagateSizeHints\|QStandardPaths\|qt\.' stderr.txt ||
    grep -q $'\r' stderr.txt; then
    fail "stray text on standard error"
fi

# The description beside it.
python3 - "$picture" <<'PY' || fail "bad description"
import json, os, sys
picture = sys.argv[1]
m = json.load(open(os.path.splitext(picture)[0] + ".json"))
name = os.path.basename(picture)
assert m["picture"] == name, m
# The start is the minute the name gives (TZ=UTC, no clock difference).
stamp = name[7:17] + "T" + name[21:23] + ":" + name[24:26]
assert m["start"].startswith(stamp) and m["start"].endswith("Z"), (m["start"], stamp)
expected = {"lines_per_minute": 120, "ioc": 576, "dots_per_line": 1808, "grey_levels": 64, "sample_rate": 11025}
for k, v in expected.items():
    assert m[k] == v, (k, m[k])
# Rows and dots as the picture file has them.
import struct
head = open(picture, "rb").read(26)
size = struct.unpack_from("<I", head, 14)[0]
width, height = struct.unpack_from("<HH" if size == 12 else "<ii", head, 18)
assert (m["dots_per_line"], m["rows"]) == (width, abs(height)), (m, width, height)
assert 600 <= m["rows"] <= 640, m["rows"]
assert m["front_end"] in ("plain", "robust"), m
assert m["phasing"] == "found", m
print("description:", json.dumps(m))
PY

# The stored settings keep their own rate and sample width.
entry=$(sed -n 's/^PARMS=//p' work/service.ini)
[ "${entry:60:4}" = "0800" ] && [ "${entry:68:4}" = "2256" ] || fail "stored settings changed: $entry"
[ ! -e work/korvanel.ini ] && [ ! -e work/KORVEX ] || fail "wrote into the start directory"

# On a terminal, a file decoded shows its progress on standard error,
# rewritten in place and taken away before the path is printed.
if command -v script >/dev/null; then
    "$sendfax" --chart --chart-height 100 --rate 11025 --bits 16 --silence 1 short.wav
    script -qec "cd work && timeout 300 '$korvanel' --input ../short.wav --auto --exit-at-end --output-dir ../tty \
        --config service.ini" /dev/null >tty.txt
    grep -q $'\r0:00:00 of 0:01:.. (0%), 0 pictures\e\[K\r\e\[K'"$dir/tty/FAX on" tty.txt ||
        fail "no progress line on a terminal: $(cat -v tty.txt)"
fi

# Mistakes: status 2, a message on standard error, nothing on standard output.
touch afile
refused() {
    local rc=0
    timeout 60 "$korvanel" "$@" </dev/null >stdout.txt 2>stderr.txt || rc=$?
    [ "$rc" -eq 2 ] || fail "status $rc for: $*"
    [ ! -s stdout.txt ] && grep -q '^korvanel: ' stderr.txt || fail "no message for: $*"
}
refused --input - --raw 96000
refused --input - --raw 11025:f32
refused --input - --raw fast
refused --raw 11025
refused --input "$dir/missing.raw" --raw 11025 --exit-at-end
refused --input - --raw 11025 --output-dir afile
refused --input - --raw 11025 --config "$dir"
refused --output-dir
echo ok
