#!/usr/bin/env bash
# End to end: two test charts back to back, received from a recording in
# automatic mode; both pictures saved, each matching the chart.
set -euo pipefail
korvanel=$1 compare=$2 samples=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
timeout 300 "$korvanel" --input "$samples/two-charts.wav" --auto --exit-at-end
[ -f korvanel.ini ] || { echo "no korvanel.ini written"; exit 1; }
grep -q '^PARMS=6e' korvanel.ini || { echo "settings entry missing"; exit 1; }
shopt -s nullglob
pictures=(KORVEX/FAX\ on\ ????-??-??\ at\ ??-??*.BMP)
echo "pictures: ${#pictures[@]}"
ls -l KORVEX
[ ${#pictures[@]} -eq 2 ] || { echo "expected 2 pictures"; exit 1; }
for p in "${pictures[@]}"; do
    "$compare" "$samples/two-charts.pgm" "$p" 0.88
done
