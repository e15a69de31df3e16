#!/usr/bin/env bash
# The real program on an X server: the first run opens Set Initial
# Parameters by itself, Set Parameters is opened from the menu, a picture
# named on the command line opens in a viewing window; SIGTERM with any of
# them open ends the program in order: exit 0, settings written.
# The audio comes from a recording, so that no sound-card box stands in the
# way. Without Xvfb and xdotool the test is skipped (exit 77).
set -euo pipefail
korvanel=$1
recording=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 77; }
dir=$(mktemp -d)
# Xvfb picks a free display itself and writes its number once it accepts
# connections: a display number of our choosing may be held by a stale lock.
# No reset when the last client leaves: a program starting during a reset
# finds no display.
Xvfb -displayfd 3 -noreset -screen 0 1280x900x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
pid=
cleanup() {
    local rc=$?
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$dir"
    exit "$rc"
}
trap cleanup EXIT
for _ in $(seq 300); do [ -s "$dir/display" ] && break; kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
[ -s "$dir/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$dir/display")"
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$dir/xdg XDG_CONFIG_HOME=$dir/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$dir"

# Waits for a window of that exact title to be mapped; prints its id.
# Gives up at once when the program has ended, showing what it said.
wait_window() {
    for _ in $(seq 600); do
        if id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "no window \"$1\"" >&2
    cat stderr.txt >&2
    return 1
}

end_with_term() {
    local pid=$1 rc=0
    kill -TERM "$pid"
    wait "$pid" || rc=$?
    pid=
    [ "$rc" -eq 0 ] || { echo "exit code $rc with $2 open"; cat stderr.txt; exit 1; }
    entry=$(sed -n 's/^PARMS=//p' korvanel.ini)
    [ ${#entry} -eq 176 ] || { echo "settings not written with $2 open"; exit 1; }
}

# First run: general help, then Set Initial Parameters.
"$korvanel" --input "$recording" 2>stderr.txt &
pid=$!
wait_window "Set Initial Parameters" >/dev/null
end_with_term "$pid" "Set Initial Parameters"

# Not a first run any more: no dialog by itself; Set Parameters from the menu.
"$korvanel" --input "$recording" 2>stderr.txt &
pid=$!
main=$(wait_window "Korvanel *")
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+o
xdotool key p
wait_window "Set Parameters" >/dev/null
end_with_term "$pid" "Set Parameters"

# A picture received offscreen, then named on the command line with one that
# is missing: the viewing window shows the first by its name, the other is
# reported on standard error.
QT_QPA_PLATFORM=offscreen "$korvanel" --input "$recording" --auto --exit-at-end >saved.txt 2>stderr.txt
picture=$(head -1 saved.txt)
"$korvanel" --input "$recording" "$picture" missing.BMP 2>stderr.txt &
pid=$!
wait_window "View Faxes      ; $(basename "$picture")" >/dev/null
grep -q "missing.BMP: No such file or directory" stderr.txt || { echo "missing picture not reported"; cat stderr.txt; exit 1; }
end_with_term "$pid" "a viewing window"
echo ok
