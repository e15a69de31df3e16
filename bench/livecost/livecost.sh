#!/usr/bin/env bash
# Live cost: what a receiver left running costs in CPU time. A private
# PulseAudio server with two null sinks: "fax", whose monitor source is the
# capture device, and "speaker", where the Monitor menu item plays. A test
# chart made by korvanel-sendfax is played into "fax" while korvanel receives
# from the server in automatic mode (offscreen window); the CPU time of the
# korvanel process (utime + stime from /proc) over SECONDS of audio is divided
# by SECONDS, for each sample rate, with Monitor on and off.
#   bench/livecost/livecost.sh KORVANEL SENDFAX [SECONDS]
# Environment: RATES (default "11025 22050 44100"), MONITOR (default "on off"),
# RUNS (default 1), BITS (8 or 16, default 8), XVFB=1 (the window on a private Xvfb
# instead of offscreen), PERF_DIR (a perf profile of each measurement kept there).
# Needs pulseaudio, pulseaudio-utils (pactl, paplay) and libasound2-plugins.
set -euo pipefail
korvanel=$(realpath "$1") sendfax=$(realpath "$2") seconds=${3:-60}
rates=${RATES:-11025 22050 44100} monitors=${MONITOR:-on off} runs=${RUNS:-1} bits=${BITS:-8}
for tool in pulseaudio pactl paplay; do
    command -v "$tool" >/dev/null || { echo "livecost: $tool is missing (scripts/setup.sh installs it)"; exit 2; }
done
dir=$(mktemp -d)
pulse_pid="" korvanel_pid="" play_pid="" xvfb_pid=""
stop_all() {
    for p in $play_pid $korvanel_pid $pulse_pid; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    play_pid="" korvanel_pid="" pulse_pid=""
}
trap 'stop_all; [ -z "$xvfb_pid" ] || kill "$xvfb_pid"; rm -rf "$dir"' EXIT
cd "$dir"
export HOME=$dir XDG_RUNTIME_DIR=$dir/run TZ=UTC
export PULSE_RUNTIME_PATH=$dir/run/pulse PULSE_SERVER=unix:$dir/run/pulse/native
mkdir -m 700 run
# ALSA's default device is the server (playback: the monitor); no system configuration needed.
printf '</usr/share/alsa/alsa.conf>\npcm.!default { type pulse }\nctl.!default { type pulse }\n' > alsa.conf
export ALSA_CONFIG_PATH=$dir/alsa.conf
tick=$(getconf CLK_TCK)

# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds.
wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }

if [ "${XVFB:-0}" = 1 ]; then
    display=:$((90 + RANDOM % 400))
    Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp 2>xvfb.log &
    xvfb_pid=$!
    export DISPLAY=$display
    unset QT_QPA_PLATFORM
    wait_for 20 xdpyinfo || { echo "livecost: Xvfb did not start"; exit 1; }
else
    export QT_QPA_PLATFORM=offscreen
fi

# The settings record as stored: 8 or 16 bits, RATE, its half line, Monitor on or off.
parms() {
    local rate=$1 monitor=$2
    local defaults=6e000000000000000000000001000000000000000000000000000000000008004e0422568815d007780005005f00000008000000000000000000000000000000000000000000000002000000000000000000000000000000
    local half=$((rate * 60 / 120 / 2))
    le16() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
    printf '%s%s%s%s%s%s%s' "${defaults:0:24}" "$([ "$monitor" = on ] && echo 01 || echo 00)" "${defaults:26:34}" \
        "$(le16 "$bits")" "${defaults:64:4}" "$(le16 "$rate")$(le16 "$half")" "${defaults:76}"
}

measure() {
    local rate=$1 monitor=$2
    rm -rf run/pulse out korvanel.ini
    printf 'load-module module-native-protocol-unix\nload-module module-null-sink sink_name=fax rate=%s\n' "$rate" > server.pa
    printf 'load-module module-null-sink sink_name=speaker rate=%s\nset-default-sink speaker\n' "$rate" >> server.pa
    printf 'set-default-source fax.monitor\n' >> server.pa
    pulseaudio -n -F server.pa --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-level=error \
        2>pulse.log &
    pulse_pid=$!
    wait_for 20 pactl info || { echo "livecost: the sound server did not start"; cat pulse.log; exit 1; }
    printf '[KORVANEL]\nPARMS=%s\n' "$(parms "$rate" "$monitor")" > korvanel.ini
    "$korvanel" --auto --device pulse --config korvanel.ini --output-dir out >stdout.txt 2>stderr.txt &
    korvanel_pid=$!
    wait_for 30 sh -c 'pactl list short source-outputs | grep -q .' ||
        { echo "livecost: korvanel does not record"; cat stderr.txt; exit 1; }
    if [ "$monitor" = on ]; then
        wait_for 10 sh -c 'pactl list short sink-inputs | grep -q .' ||
            { echo "livecost: the monitor does not play"; cat stderr.txt; exit 1; }
    fi
    paplay --device=fax "chart-$rate.wav" &
    play_pid=$!
    local c0 t0 c1 t1 perf_pid=""
    if [ -n "${PERF_DIR:-}" ]; then
        perf record -q -e cpu-clock -F 2000 -g -p "$korvanel_pid" -o "$PERF_DIR/perf-$rate-$monitor.data" 2>/dev/null &
        perf_pid=$!
    fi
    c0=$(cpu_ticks "$korvanel_pid") t0=$(now)
    sleep "$seconds"
    c1=$(cpu_ticks "$korvanel_pid") t1=$(now)
    if [ -n "$perf_pid" ]; then
        kill -INT "$perf_pid"
        wait "$perf_pid" || true
    fi
    kill "$korvanel_pid"
    local rc=0
    wait "$korvanel_pid" || rc=$?
    korvanel_pid=""
    local saved
    saved=$(wc -l < stdout.txt)
    stop_all
    awk -v c="$((c1 - c0))" -v hz="$tick" -v a="$t0" -v b="$t1" -v r="$rate" -v m="$monitor" -v s="$saved" \
        -v rc="$rc" 'BEGIN { w = b - a; printf "%6d/s  Monitor %-3s  %6.1f s audio  %6.2f CPU s  %.4f CPU s per audio s  (pictures saved: %d, exit %d)\n", r, m, w, c / hz, c / hz / w, s, rc }'
}

for rate in $rates; do
    "$sendfax" --chart --rate "$rate" --bits 16 --silence 2 "chart-$rate.wav" >/dev/null
done
for run in $(seq "$runs"); do
    for rate in $rates; do
        for monitor in $monitors; do
            measure "$rate" "$monitor"
        done
    done
done
