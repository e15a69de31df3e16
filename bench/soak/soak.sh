#!/usr/bin/env bash
# Soak: hours of reception fed through a pipe at full speed, a transmission
# every 20 minutes with noise between. Checks that every picture is saved and
# reports resident memory (peak so far) at the 1st, 100th and last picture.
#   bench/soak/soak.sh HOURS KORVANEL SOAKGEN
set -euo pipefail
hours=$1 korvanel=$2 soakgen=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
start=$(date +%s)
"$soakgen" --hours "$hours" | "$korvanel" --input - --auto --exit-at-end 2>stderr.txt &
pid=$!
kpid=""
for _ in $(seq 100); do kpid=$(pgrep -n -f "^$korvanel --input - --auto") && break; sleep 0.1; done
peak_at() { awk '/^VmHWM/ {print $2}' "/proc/$kpid/status" 2>/dev/null || true; }
shopt -s nullglob
declare -A peak
last=0 hwm=0
while kill -0 "$kpid" 2>/dev/null; do
    pictures=(KORVEX/*.BMP)
    now=$(peak_at)
    [ -n "$now" ] && hwm=$now
    count=${#pictures[@]}
    for mark in 1 10 100; do
        if [ "$count" -ge "$mark" ] && [ -z "${peak[$mark]:-}" ]; then peak[$mark]=$hwm; fi
    done
    last=$count
    sleep 0.5
done
rc=0
wait "$pid" || rc=$?
pictures=(KORVEX/*.BMP)
expected=$(awk -v h="$hours" 'BEGIN { n = h * 3; printf "%d", (n == int(n)) ? n : int(n) + 1 }')
echo "audio: $hours h; pictures: ${#pictures[@]} of $expected; exit $rc; $(($(date +%s) - start)) s"
for mark in 1 10 100; do
    [ -n "${peak[$mark]:-}" ] && echo "resident peak at picture $mark: ${peak[$mark]} kB"
done
echo "resident peak at the last picture (${#pictures[@]}): $hwm kB"
[ "$rc" -eq 0 ] && [ "${#pictures[@]}" -eq "$expected" ] || { tail -20 stderr.txt; exit 1; }
