#!/usr/bin/env bash
# Two programs receiving into one picture folder at once: every picture
# saved has its description, its row in the catalogue and its card in the
# gallery; nothing is lost or overwritten.
# Usage: shared_folder.sh KORVANEL SAMPLES_DIR
set -euo pipefail
korvanel=$1 samples=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
out="$dir/pictures"
export TZ=UTC
fail() { echo "FAIL: $*"; for f in "$dir"/*.err; do echo "--- $f"; cat "$f"; done; exit 1; }

# The same recording twice at once: the same minutes, so the same names asked for.
pids=()
for k in 1 2; do
    timeout 300 "$korvanel" --input "$samples/two-charts.wav" --auto --exit-at-end --output-dir "$out" \
        --config "$dir/k$k.ini" >"$dir/k$k.out" 2>"$dir/k$k.err" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "korvanel exit status $?"; done

saved=$(cat "$dir"/k?.out | sort -u | wc -l)
descriptions=$(find "$out" -maxdepth 1 -name '*.json' | wc -l)
[ "$saved" -eq 4 ] && [ "$descriptions" -eq 4 ] || fail "saved $saved pictures with $descriptions descriptions"
! grep -q 'catalogue\|gallery' "$dir"/k?.err || fail "the catalogue or gallery complained"
# Rows counted by SQLite itself, before anything could repair the catalogue.
rows=$(python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from pictures").fetchone()[0])' \
    "$out/catalogue.sqlite")
[ "$rows" -eq 4 ] || fail "the catalogue holds $rows rows"
cards=$(grep -c 'class="card"' "$out/gallery/index.html")
[ "$cards" -eq 4 ] || fail "the gallery shows $cards pictures"
echo ok
