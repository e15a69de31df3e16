#!/usr/bin/env bash
# A receiving station against hamlib's rigctld (dummy rig) on a free port: a
# station file with two stations and three slots, the schedule's clock started
# at 17:58:30 UTC and driven by the audio piped in. The feeder sends silence
# up to a minute before each slot and waits until rigctld reads back that
# station's dial, then sends the slot's recording. Each picture's description
# names its station, call sign, frequency, title and slot; the second
# station's slant is kept and applied at its next slot; with --station alone the
# station's memory is applied at once and every picture carries its name.
set -euo pipefail
korvanel=$1 sendfax=$2
command -v rigctld >/dev/null || { echo "rigctld is not installed (scripts/setup.sh installs libhamlib-utils)"; exit 77; }
dir=$(mktemp -d)
rigpid=
cleanup() { [ -n "$rigpid" ] && kill "$rigpid" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
cd "$dir"
export TZ=UTC

fail() { echo "FAIL: $*"; echo "--- stdout"; cat stdout.txt; echo "--- stderr"; cat stderr.txt; exit 1; }

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
rigctld -m 1 -T 127.0.0.1 -t "$port" &
rigpid=$!

cat > stations.txt <<'ST'
# Two stations for the test; one line of each kind that is wrong.
[Pinneberg]
call_sign = DDK3
frequency = 3855 7880
tune = 7880
schedule = 18:00 5 Surface analysis
colour = blue
[Boston]
call_sign = NMF
frequency = 12750
lines_per_minute = 120
ioc = 576
schedule = 18:06 5 Wave heights
schedule = 18:12 5 Wave heights
schedule = 25:00 5 Never
ST

# Both charts 200 rows; Boston's sender clock runs 60 ppm fast.
"$sendfax" --chart --chart-height 200 --rate 11025 --bits 16 --raw --snr 30 a.raw >/dev/null
"$sendfax" --chart --chart-height 200 --rate 11025 --bits 16 --raw --snr 30 --ppm 60 --seed 2 b.raw >/dev/null

mkfifo audio
(timeout 300 "$korvanel" --input - --raw 11025 --auto --exit-at-end --output-dir out --config k.ini \
    --stations stations.txt --rig "127.0.0.1:$port" --clock-start 2026-12-16T17:58:30Z \
    <audio >stdout.txt 2>stderr.txt; echo $? > status) &

python3 - "$port" <<'PY' || fail "feeder"
import socket, sys, time

port = int(sys.argv[1])
rate = 11025
start = 17 * 3600 + 58 * 60 + 30  # the schedule's clock at the first sample
sent = 0
out = open("audio", "wb")

def until(hh, mm, ss=0):
    """Silence up to the given UTC time of the schedule's clock."""
    global sent
    n = (hh * 3600 + mm * 60 + ss - start) * rate - sent
    assert n >= 0, (hh, mm, ss)
    out.write(b"\0\0" * n)
    out.flush()
    sent += n

def play(name):
    global sent
    data = open(name, "rb").read()
    out.write(data)
    out.flush()
    sent += len(data) // 2

def dial():
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=2) as s:
            s.sendall(b"f\n")
            return s.makefile().readline().strip()
    except OSError:
        return ""

def wait_for(what, test, timeout=30):
    deadline = time.monotonic() + timeout
    while not test():
        if time.monotonic() > deadline:
            sys.exit(f"timed out waiting for {what}")
        time.sleep(0.05)

def said(text):
    return lambda: text in open("stderr.txt", errors="replace").read()

wait_for("rigctld", lambda: dial() != "")
until(17, 58, 59)
assert dial() != "7878100", "tuned too early"
until(17, 59, 1)  # a minute before Pinneberg's 18:00 slot
wait_for("the dial of Pinneberg", lambda: dial() == "7878100")
wait_for("Pinneberg's settings", said("Station Pinneberg: 120 lpm, IOC 576"))
until(18, 0, 5)
play("a.raw")
until(18, 5, 1)  # a minute before Boston's 18:06 slot
wait_for("the dial of Boston", lambda: dial() == "12748100")
wait_for("Boston's settings", said("Station Boston: 120 lpm, IOC 576"))
until(18, 6, 5)
play("b.raw")
until(18, 10, 30)
wait_for("Boston's picture kept", said("Kept for Boston:"))
until(18, 11, 1)  # a minute before Boston's next slot: its memory is applied
wait_for("Boston's memory applied", said("from its last picture:"))
until(18, 11, 5)
out.close()
PY

wait_for_exit() { for _ in $(seq 600); do [ -f status ] && return; sleep 0.1; done; fail "the program did not end"; }
wait_for_exit
[ "$(cat status)" = 0 ] || fail "exit status $(cat status)"

grep -q "stations.txt:7: unknown key \"colour\"" stderr.txt || fail "the bad key is not reported with its line"
grep -q "stations.txt:15: schedule begins with a UTC time" stderr.txt || fail "the bad time is not reported with its line"
[ "$(wc -l < stdout.txt)" -eq 2 ] || fail "expected two pictures"

python3 - <<'PY' || fail "descriptions"
import json, os, re
pictures = [l.strip() for l in open("stdout.txt")]
m = [json.load(open(os.path.splitext(p)[0] + ".json")) for p in pictures]
a, b = m
for got, want in ((a, {"station": "Pinneberg", "call_sign": "DDK3", "frequency_khz": 7880,
                       "title": "Surface analysis", "slot": "2026-12-16T18:00:00Z"}),
                  (b, {"station": "Boston", "call_sign": "NMF", "frequency_khz": 12750,
                       "title": "Wave heights", "slot": "2026-12-16T18:06:00Z"})):
    for k, v in want.items():
        assert got.get(k) == v, (k, got.get(k), v)
# Pictures are named by the schedule's clock.
assert a["start"].startswith("2026-12-16T18:00:"), a["start"]
assert os.path.basename(pictures[1]).startswith("FAX on 2026-12-16 at 18-06"), pictures[1]
# Boston's clock: 60 ppm of 1808 dots is about 11 dots per 100 lines.
assert abs(b["slant_dots_per_100_lines"]) > 5, b
err = open("stderr.txt").read()
kept = re.search(r"Kept for Boston: .*slant (-?[0-9.]+) dots per 100 lines", err)
applied = re.search(r"Station Boston: 120 lpm, IOC 576; from its last picture: .*slant (-?[0-9.]+) dots", err)
assert kept and applied, err
assert float(applied.group(1)) == round(b["slant_dots_per_100_lines"], 2) == float(kept.group(1)), (
    applied.group(1), b["slant_dots_per_100_lines"])
# The slant is applied only after the tuning for 18:12, not before.
assert err.index("Station Boston (NMF) for 18:12 Wave heights") < applied.start(), err
memory = open("stations.memory").read()
assert "[Boston]" in memory and "slant_dots_per_100_lines=" in memory, memory
PY
# --station: no schedule; Boston's settings and memory at once, its label on the picture.
timeout 120 "$korvanel" --input - --raw 11025 --auto --exit-at-end --output-dir out2 --config k.ini \
    --stations stations.txt --station boston <b.raw >stdout.txt 2>stderr.txt || fail "--station run: exit status $?"
grep -q "Station Boston: 120 lpm, IOC 576; from its last picture: .*slant" stderr.txt || fail "--station: no memory applied"
python3 - <<'PY' || fail "--station description"
import json, os
m = json.load(open(os.path.splitext(open("stdout.txt").readline().strip())[0] + ".json"))
assert (m["station"], m["call_sign"], m["frequency_khz"]) == ("Boston", "NMF", 12750), m
assert "title" not in m and "slot" not in m, m
PY
# Mistakes refused at start, status 2, in the program's words.
refused() {
    local says=$1; shift
    set +e
    timeout 60 "$korvanel" --input - --raw 11025 --exit-at-end --config k.ini "$@" </dev/null >stdout.txt 2>stderr.txt
    local status=$?
    set -e
    [ "$status" = 2 ] || fail "$* gave status $status"
    grep -q -- "$says" stderr.txt || fail "$* did not say: $says"
}
refused "the station file missing.txt cannot be read" --stations missing.txt
refused "no such station in stations.txt" --stations stations.txt --station Kodiak
refused "give the rig as HOST:PORT" --stations stations.txt --rig localhost

echo "receiving station: two slots tuned and read back, two pictures labelled, Boston's slant applied at its next slot"
