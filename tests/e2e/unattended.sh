#!/usr/bin/env bash
# The program as an unattended receiver meets it: an idle pipe at start and
# every ending signal, refused inputs, a damaged settings file, a picture cut
# off by a kill during its save, the same recording decoded again, and a
# sound card that is missing at first.
set -euo pipefail
korvanel=$1 samples=$2
root=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
wait_for() { # wait_for SECONDS TEST...: until the test holds
    local limit=$(($1 * 10)); shift
    for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}

# An idle pipe (an SDR program still starting): the window comes up at once,
# and each ending signal ends the program in order with the settings written.
for sig in TERM INT HUP; do
    dir="$root/pipe-$sig"; mkdir "$dir"; cd "$dir"
    mkfifo audio
    sleep 300 > audio & holder=$!
    "$korvanel" --input - --auto < audio 2>stderr.txt & pid=$!
    wait_for 30 test -d KORVEX || fail "$sig: no window while the pipe is idle"
    kill -"$sig" "$pid"
    rc=0; wait "$pid" || rc=$?
    kill "$holder"; wait "$holder" 2>/dev/null || true
    [ "$rc" -eq 0 ] || { cat stderr.txt; fail "$sig: exit code $rc"; }
    grep -q '^PARMS=6e' korvanel.ini || fail "$sig: settings not written"
done

# Refused inputs say what is wrong and end with exit code 2.
dir="$root/refused"; mkdir "$dir"; cd "$dir"
wav_header() { # wav_header RATE DATA_BYTES: a mono 8-bit PCM header
    local rate=$1 data=$2
    le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
    printf 'RIFF'; le32 $((36 + data)); printf 'WAVEfmt '; le32 16
    printf '\x01\x00\x01\x00'; le32 "$rate"; le32 "$rate"; printf '\x01\x00\x08\x00'
    printf 'data'; le32 "$data"
}
mkdir folder.wav
wav_header 11025 0 > empty.wav
{ wav_header 4000 4000; head -c 4000 /dev/zero; } > slow.wav
while IFS='|' read -r input says; do
    rc=0; "$korvanel" --input "$input" --auto --exit-at-end 2>stderr.txt || rc=$?
    [ "$rc" -eq 2 ] || fail "$input: exit code $rc"
    grep -q "$says" stderr.txt || { cat stderr.txt; fail "$input: does not say '$says'"; }
done <<'CASES'
folder.wav|is a folder, not a WAV recording
empty.wav|holds no samples
slow.wav|cannot carry the fax tones
CASES
rc=0; "$korvanel" --input - --auto --exit-at-end < empty.wav 2>stderr.txt || rc=$?
[ "$rc" -eq 2 ] && grep -q "holds no samples" stderr.txt || { cat stderr.txt; fail "empty standard input: $rc"; }

# A damaged settings file: said at start, kept beside, other lines kept.
dir="$root/damaged"; mkdir "$dir"; cd "$dir"
printf '; my receiver\n[KORVANEL]\nPARMS=6e00zz\n[Mine]\nx=1\n' > korvanel.ini
"$korvanel" --input "$samples/demo.wav" --auto --exit-at-end 2>stderr.txt
grep -q "korvanel.ini could not be used" stderr.txt || { cat stderr.txt; fail "damage not reported"; }
grep -q 'PARMS=6e00zz' korvanel.ini.bad || fail "old file not kept"
grep -q '^; my receiver$' korvanel.ini && grep -q '^x=1$' korvanel.ini || fail "other lines lost"
grep -q '^PARMS=6e0000' korvanel.ini || fail "settings not written"

# A picture whose save was cut off by kill -9 is recovered at start.
dir="$root/recover"; mkdir "$dir"; cd "$dir"
"$korvanel" --input "$samples/demo.wav" --auto --exit-at-end 2>/dev/null
picture=$(ls KORVEX/*.BMP | head -1)
mv "$picture" KORVEX/.korvanel-Ab12Cd
head -c 500 /dev/urandom > KORVEX/.korvanel-Zz99Zz
touch -d '2 minutes ago' KORVEX/.korvanel-Zz99Zz
"$korvanel" --input "$samples/demo.wav" --auto --exit-at-end 2>stderr.txt
grep -q "recovered in" stderr.txt || { cat stderr.txt; fail "recovery not told"; }
ls KORVEX | grep -q '^FAX recovered on .*\.BMP$' || { ls -a KORVEX; fail "picture not recovered"; }
[ ! -e KORVEX/.korvanel-Zz99Zz ] || fail "fragment not removed"

# The same recording decoded again gives the same bytes, with either front end.
for fe in plain robust; do
    dir="$root/again-$fe"; mkdir "$dir"; cd "$dir"
    for run in 1 2 3; do
        mkdir "$run"
        (cd "$run" && "$korvanel" --input "$samples/two-charts.wav" --front-end "$fe" --auto --exit-at-end >/dev/null 2>&1)
        (cd "$run/KORVEX" && md5sum ./*.BMP ./*.json) > "sums$run"
        cmp -s sums1 "sums$run" || { cat sums1 "sums$run"; fail "$fe: run $run gave other pictures"; }
    done
done
# Automatic mode without its sound card: said once, retried, and the card is
# taken as soon as it is there. The card is ALSA's file device, which cannot
# be opened while its input file is missing.
dir="$root/device"; mkdir "$dir"; cd "$dir"
cat > asound.conf <<'CONF'
</usr/share/alsa/alsa.conf>
pcm.faxin {
    @args [ FILE ]
    @args.FILE { type string }
    type file
    slave.pcm "null"
    file "/dev/null"
    infile $FILE
    format "raw"
}
CONF
ALSA_CONFIG_PATH=$dir/asound.conf "$korvanel" --auto --device "faxin:FILE=$dir/card.raw" 2>stderr.txt & pid=$!
wait_for 30 grep -q "trying again every" stderr.txt || { cat stderr.txt; fail "the missing card is not told"; }
cp "$samples/demo.wav" card.raw
wait_for 30 grep -q "is there again; receiving" stderr.txt || { cat stderr.txt; fail "the card is not taken"; }
[ "$(grep -c "trying again every" stderr.txt)" -eq 1 ] || { cat stderr.txt; fail "the wait is told more than once"; }
kill -TERM "$pid"
rc=0; wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || { cat stderr.txt; fail "device: exit code $rc"; }
echo ok
