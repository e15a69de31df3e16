#!/usr/bin/env bash
# Start in an empty directory, end with SIGTERM: KORVEX made, exit 0, the
# default settings written; the second run reads them back, and a damaged
# settings file gives the defaults again.
set -euo pipefail
korvanel=$1
korvanel_exe=$(readlink -f "$korvanel")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# The program catches SIGTERM once its window is up: wait for that (the
# caught-signal mask in /proc), not for a fixed time.
catches_term() {
    local mask
    # Until the exec, the child is still the shell, which catches SIGTERM too.
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$korvanel_exe" ] || return 1
    mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}
run_until_term() {
    "$korvanel" 2>stderr.txt &
    local pid=$!
    until catches_term "$pid"; do
        kill -0 "$pid" 2>/dev/null || { echo "ended before its window was up"; cat stderr.txt; exit 1; }
        sleep 0.05
    done
    kill -TERM "$pid"
    local rc=0
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || { echo "exit code $rc"; cat stderr.txt; exit 1; }
}
run_until_term
[ -d KORVEX ] || { echo "KORVEX not created"; exit 1; }
defaults=6e
entry=$(sed -n 's/^PARMS=//p' korvanel.ini)
[ ${#entry} -eq 176 ] || { echo "PARMS is ${#entry} hex digits"; exit 1; }
case "$entry" in 6e*) ;; *) echo "version byte wrong: $entry"; exit 1 ;; esac
# Reserved bytes (offsets 64..71) survive a run.
patched="${entry:0:128}0102030405060708${entry:144}"
printf '[KORVANEL]\nPARMS=%s\n' "$patched" > korvanel.ini
run_until_term
entry2=$(sed -n 's/^PARMS=//p' korvanel.ini)
[ "${entry2:128:16}" = "0102030405060708" ] || { echo "reserved bytes lost: $entry2"; exit 1; }
# Garbage gives the defaults.
printf 'garbage\x00\x01\n' > korvanel.ini
run_until_term
entry3=$(sed -n 's/^PARMS=//p' korvanel.ini)
[ "${entry3:0:2}" = "6e" ] && [ "${entry3:128:16}" = "0000000000000000" ] || { echo "defaults not restored: $entry3"; exit 1; }
echo ok
