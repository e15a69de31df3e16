#!/usr/bin/env bash
# End to end: two test charts back to back, received from a recording in
# automatic mode; both pictures saved, each matching the chart.
set -euo pipefail
korvanel=$1 compare=$2 samples=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# Settings: 1808 dots per line (IOC 576) and 64 greys; the rest defaults.
defaults=6e000000000000000000000001000000000000000000000000000000000008004e0422568815d007780005005f00000008000000000000000000000000000000000000000000000002000000000000000000000000000000
parms="${defaults:0:64}1007${defaults:68:76}4000${defaults:148}"
printf '[KORVANEL]\nPARMS=%s\n' "$parms" > korvanel.ini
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
