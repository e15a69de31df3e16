#!/usr/bin/env bash
# What an unattended receiver meets from outside, each case with the real
# program: settings paths that are links, pipes or read-only; an ending
# signal during a picture; a reader of standard output that goes away; a
# bitmap claiming a huge size; a kill between a picture and its description;
# unusable or cut-off recordings; damaged and out-of-range settings; a
# description that cannot be written; names that are not UTF-8 or hold a line
# break; a display that is not there.
set -euo pipefail
korvanel=$1 samples=$2
root=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; for f in stdout.txt stderr.txt; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }
wait_for() { # wait_for SECONDS TEST...: until the test holds
    local limit=$(($1 * 10)); shift
    for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}
fresh() { dir="$root/$1"; mkdir -p "$dir"; cd "$dir"; }
run() { # run ARGS...: the program on demo.wav to its end; rc holds its status
    rc=0; timeout 300 "$korvanel" "$@" >stdout.txt 2>stderr.txt || rc=$?
}
export TZ=UTC
defaults=6e000000000000000000000001000000000000000000000000000000000008004e0422568815d007780005005f00000008000000000000000000000000000000000000000000000002000000000000000000000000000000

# --config: a pipe is refused at once, never read; a link's target gets the
# settings and the link stays; a read-only file is kept as it is.
fresh config
mkfifo pipe.ini
run --config pipe.ini --input "$samples/demo.wav" --exit-at-end
[ "$rc" -eq 2 ] && grep -q "is not a regular file" stderr.txt || fail "pipe: status $rc"
[ -p pipe.ini ] || fail "the pipe was replaced"
mkdir real && printf '; mine\n' > real/settings.ini && ln -s real/settings.ini link.ini
run --config link.ini --input "$samples/demo.wav" --exit-at-end
[ "$rc" -eq 0 ] && [ -L link.ini ] || fail "link: status $rc, link kept: $([ -L link.ini ] && echo yes || echo no)"
grep -q '^PARMS=6e' real/settings.ini && grep -q '^; mine$' real/settings.ini || fail "the link's target not written"
printf '[KORVANEL]\nPARMS=%s\n' "$defaults" > locked.ini && chmod 0444 locked.ini && cp locked.ini before.ini
run --config locked.ini --input "$samples/demo.wav" --exit-at-end
[ "$rc" -eq 0 ] && cmp -s locked.ini before.ini || fail "read-only: status $rc or rewritten"
grep -q "may not be written" stderr.txt || fail "read-only profile not said"
[ "$(stat -c %a locked.ini)" = 444 ] || fail "read-only mode changed"

# An ending signal during a picture in automatic mode saves it before the
# orderly exit. The pipe is fed 54 s of the demo and left open; the signal
# goes once the program has taken it all and is idle.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
idle() { local a b; a=$(cpu "$1"); sleep 0.5; b=$(cpu "$1"); [ "$a" = "$b" ]; }
for sig in TERM INT HUP; do
    fresh "signal-$sig"
    mkfifo audio
    python3 - "$samples/demo.wav" audio <<'PY' &
import fcntl, os, struct, sys, termios, time
data = open(sys.argv[1], "rb").read()[:600000]
fd = os.open(sys.argv[2], os.O_WRONLY)
os.write(fd, data)
while struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]:
    time.sleep(0.05)
open("drained", "w").close()
time.sleep(600)
PY
    feeder=$!
    "$korvanel" --input - --auto < audio >stdout.txt 2>stderr.txt & pid=$!
    wait_for 120 test -e drained || fail "$sig: the input is not taken"
    wait_for 60 idle "$pid" || fail "$sig: never idle"
    kill -"$sig" "$pid"
    rc=0; wait "$pid" || rc=$?
    kill "$feeder"; wait "$feeder" 2>/dev/null || true
    [ "$rc" -eq 0 ] || fail "$sig: status $rc"
    [ "$(ls KORVEX/*.BMP 2>/dev/null | wc -l)" -eq 1 ] || fail "$sig: the picture in progress was not saved"
    [ "$(cat stdout.txt)" = "$(ls "$PWD"/KORVEX/*.BMP)" ] || fail "$sig: its path not given"
    grep -q '^PARMS=6e' korvanel.ini || fail "$sig: settings not written"
done

# A reader of standard output that goes after one line: said once, the
# second chart still saved, settings written, status 0.
fresh stdout
set +e
timeout 300 "$korvanel" --input "$samples/two-charts.wav" --auto --exit-at-end 2>stderr.txt | (read -r _)
rc=${PIPESTATUS[0]}
set -e
[ "$rc" -eq 0 ] || fail "gone reader: status $rc"
[ "$(ls KORVEX/*.BMP | wc -l)" -eq 2 ] || fail "gone reader: a chart was lost"
[ "$(grep -c "Standard output cannot be written" stderr.txt)" -eq 1 ] || fail "gone reader: not said once"
grep -q '^PARMS=6e' korvanel.ini || fail "gone reader: settings not written"

# A 1,104-byte RLE8 bitmap claiming 23000 x 23000 dots is refused with its size.
fresh bitmap
python3 - <<'PY'
import struct
palette = b"".join(bytes((g, g, g, 0)) for g in range(256))
info = struct.pack("<IIIHHIIIIII", 64, 23000, 23000, 1, 8, 1, 2, 0, 0, 256, 0) + bytes(24)
off = 14 + len(info) + len(palette)
body = b"\x00\x01"
open("huge.bmp", "wb").write(b"BM" + struct.pack("<IHHI", off + len(body), 0, 0, off) + info + palette + body)
PY
[ "$(stat -c %s huge.bmp)" -eq 1104 ] || fail "the fixture is $(stat -c %s huge.bmp) bytes"
"$korvanel" huge.bmp >stdout.txt 2>stderr.txt & pid=$!
wait_for 60 grep -q "23000 x 23000" stderr.txt || fail "the huge bitmap is not refused with its size"
peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
kill -TERM "$pid"; wait "$pid" || true
[ "$peak" -lt 300000 ] || fail "the huge bitmap took $peak kB"

# A kill between a picture and its description: the complete description
# left under its temporary name is finished; a picture cut off gets one made
# again. Both pictures are given on standard output at the next start.
fresh description
run --input "$samples/demo.wav" --exit-at-end
picture=$(ls "$PWD"/KORVEX/*.BMP)
mv "${picture%.BMP}.json" KORVEX/.korvanel-Js0n01
setfattr -n user.korvanel.target -v "$(basename "${picture%.BMP}.json")" KORVEX/.korvanel-Js0n01
cp "$picture" KORVEX/.korvanel-Bmp001
setfattr -n user.korvanel.target -v "FAX cut off.BMP" KORVEX/.korvanel-Bmp001
run --input "$samples/demo.wav" --exit-at-end
[ "$rc" -eq 0 ] || fail "recovery: status $rc"
[ -f "${picture%.BMP}.json" ] || fail "the cut-off description was not finished"
grep -q '"dots_per_line": 1102' "KORVEX/FAX cut off.json" || fail "no description made for the recovered picture"
grep -qx "$picture" stdout.txt && grep -qx "$PWD/KORVEX/FAX cut off.BMP" stdout.txt || fail "recovered pictures not given"

# Inputs: --exit-at-end alone reads its file; unusable audio on a pipe is
# refused with 2 as a file is; a recording shorter than its header is said
# and ends with 1.
fresh inputs
wav() { # wav RATE CHANNELS SAMPLES DECLARED: 8-bit PCM of silence
    python3 -c 'import struct,sys
r,c,n,d=map(int,sys.argv[1:])
sys.stdout.buffer.write(b"RIFF"+struct.pack("<I",36+d)+b"WAVEfmt "+struct.pack("<IHHIIHH",16,1,c,r,r*c,c,8)+b"data"+struct.pack("<I",d)+b"\x80"*n)' "$@"
}
run --input "$samples/demo.wav" --exit-at-end
[ "$rc" -eq 0 ] && [ "$(wc -l < stdout.txt)" -eq 1 ] || fail "--exit-at-end without --auto: status $rc"
while IFS='|' read -r name args says; do
    rm -rf KORVEX
    # shellcheck disable=SC2086
    wav $args > "$name.wav"
    rc=0; cat "$name.wav" | timeout 120 "$korvanel" --input - --auto --exit-at-end >stdout.txt 2>stderr.txt || rc=$?
    [ "$rc" -eq 2 ] && grep -q "$says" stderr.txt || fail "$name on a pipe: status $rc"
done <<'CASES'
empty|11025 1 0 0|holds no samples
slow|7999 1 8000 8000|cannot carry the fax tones
stereo|11025 2 22050 22050|not mono
CASES
head -c 600000 "$samples/demo.wav" > cut.wav
run --input cut.wav --auto --exit-at-end
[ "$rc" -eq 1 ] && grep -q "the recording ends early" stderr.txt || fail "cut-off recording: status $rc"
rc=0; cat cut.wav | timeout 300 "$korvanel" --input - --auto --exit-at-end >stdout.txt 2>stderr.txt || rc=$?
[ "$rc" -eq 1 ] && grep -q "the recording ends early" stderr.txt || fail "cut-off recording on a pipe: status $rc"

# Settings: a second damaged file keeps the first one's copy; a centre
# frequency out of range is said and replaced by its default.
fresh settings
for n in 1 2; do
    printf '[KORVANEL]\nPARMS=bad%s\n' "$n" > korvanel.ini
    run --input "$samples/demo.wav" --exit-at-end
done
grep -q 'PARMS=bad1' korvanel.ini.bad && grep -q 'PARMS=bad2' korvanel.ini.bad.2 || fail "a damaged copy was overwritten"
for centre in ffff e803 ff7f; do # -1, 1000, 32767
    printf '[KORVANEL]\nPARMS=%s\n' "${defaults:0:88}$centre${defaults:92}" > korvanel.ini
    run --input "$samples/demo.wav" --exit-at-end
    grep -q "Centre frequency" stderr.txt || fail "centre $centre not said"
    grep -q "^PARMS=${defaults:0:88}5f00" korvanel.ini || fail "centre $centre not replaced"
done

# Only the picture fits on the disk: a picture folder on a file system (in a
# private mount namespace) with room for the files made at start and the
# picture, and no file more. Its description missing ends the run with 1,
# and the picture is kept in its folder.
fresh nojson
cp -p "$samples/demo.wav" demo.wav
kept=no
for files in 3 4 5 6 7 8; do
    rm -rf KORVEX && mkdir KORVEX
    rc=0
    HOME=$PWD unshare -rm sh -c 'mount -t tmpfs -o size=64m,nr_inodes=$1 tmpfs KORVEX &&
        exec timeout 300 "$2" --input demo.wav --exit-at-end' sh "$files" "$korvanel" >stdout.txt 2>stderr.txt || rc=$?
    if grep -q "description .* could not be written" stderr.txt; then
        [ "$rc" -eq 1 ] || fail "missing description: status $rc"
        grep -q "^$PWD/KORVEX/" stdout.txt || fail "the picture was not kept in its folder"
        kept=yes
        break
    fi
done
[ "$kept" = yes ] || fail "no file system size left the picture without its description"

# Names: a line break in --output-dir is refused; names that are not UTF-8
# keep their bytes, for the picture folder, the settings and the start folder.
fresh names
run --input "$samples/demo.wav" --exit-at-end --output-dir "$PWD/two"$'\n'"lines"
[ "$rc" -eq 2 ] && grep -q "line break" stderr.txt || fail "line break: status $rc"
[ ! -e "two"$'\n'"lines" ] || fail "the folder with a line break was made"
odd=$'caf\xe9'
run --input "$samples/demo.wav" --exit-at-end --output-dir "$odd" --config "$odd.ini"
[ "$rc" -eq 0 ] && [ -d "$odd" ] && [ -f "$odd.ini" ] || fail "non-UTF-8 names not kept: $(ls | od -c | head -3)"
[ "$(ls "$odd"/*.BMP | wc -l)" -eq 1 ] || fail "no picture in the non-UTF-8 folder"
mkdir "start-$odd" && cd "start-$odd"
run --input "$samples/demo.wav" --exit-at-end
[ "$rc" -eq 0 ] && [ "$(ls KORVEX/*.BMP | wc -l)" -eq 1 ] && [ -f korvanel.ini ] || fail "non-UTF-8 start folder not used"

# Messages: a picture folder that cannot be used is said once for one
# picture; a Windows bitmap is refused saying what it is.
fresh messages
touch KORVEX
rc=0
HOME=$PWD/home XDG_PICTURES_DIR=$PWD/home/Pictures timeout 300 "$korvanel" --input "$samples/demo.wav" \
    --exit-at-end >stdout.txt 2>stderr.txt || rc=$?
[ "$rc" -eq 0 ] && [ "$(grep -c "cannot be used" stderr.txt)" -eq 1 ] || fail "fallback: status $rc, not said once"
python3 - <<'PY'
import struct
info = struct.pack("<IiiHHIIiiII", 40, 8, 8, 1, 8, 0, 64, 0, 0, 0, 0)
palette = b"".join(bytes((g, g, g, 0)) for g in range(256))
off = 14 + len(info) + len(palette)
open("windows.bmp", "wb").write(b"BM" + struct.pack("<IHHI", off + 64, 0, 0, off) + info + palette + bytes(64))
PY
"$korvanel" windows.bmp >stdout.txt 2>stderr.txt & pid=$!
wait_for 60 grep -q "ancient bitmap: windows.bmp is a Windows bitmap (40-byte header)" stderr.txt ||
    fail "the Windows bitmap is not told in words"
kill -TERM "$pid"; wait "$pid" || true

# A process limit for the user the program runs as: with no thread to spare
# it says so and ends with 1; with a few (where painting once waited forever
# for a helper thread) it ends the same way, or runs where that is enough,
# never hangs. The limit needs another user, which only root can take.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    chmod o+x "$root"
    for limit in 1 4 6; do
        fresh "threads-$limit"
        chmod 777 "$dir"
        rc=0
        HOME=$dir timeout -k 5 60 setpriv --reuid=nobody --regid=nogroup --clear-groups prlimit --nproc=$limit \
            "$korvanel" --input "$samples/demo.wav" --exit-at-end >stdout.txt 2>stderr.txt || rc=$?
        if [ "$limit" -eq 1 ]; then
            [ "$rc" -eq 1 ] && grep -q "No thread can be started" stderr.txt || fail "no threads: status $rc"
        elif [ "$rc" -eq 1 ]; then
            grep -q "threads can be started at once (Resource temporarily unavailable); the program needs" \
                stderr.txt || fail "$limit processes: status 1 without a word"
        else
            [ "$rc" -eq 0 ] && [ "$(wc -l < stdout.txt)" -eq 1 ] || fail "$limit processes: status $rc"
        fi
    done
fi

# A display that is not there: said, and the run goes on without windows.
fresh display
rc=0
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:97 timeout 300 "$korvanel" --input "$samples/demo.wav" \
    --exit-at-end >stdout.txt 2>stderr.txt || rc=$?
[ "$rc" -eq 0 ] && grep -q "display :97 could not be opened" stderr.txt || fail "stale display: status $rc"
[ "$(wc -l < stdout.txt)" -eq 1 ] || fail "stale display: no picture"
echo ok
