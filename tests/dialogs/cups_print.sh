#!/usr/bin/env bash
# Runs the Cups* printing tests against a private CUPS scheduler: its own
# configuration, spool and socket in a temporary folder, and two raw queues,
# "Capture" (the default) and "Second", whose backend copies every job into
# a folder of the queue's name. Exit 77 (skipped) when cupsd is not installed.
set -euo pipefail
test_binary=$1

command -v cupsd >/dev/null && command -v lpadmin >/dev/null || { echo "cupsd not installed"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "a private cupsd needs root here"; exit 77; }

root=$(mktemp -d /tmp/korvanel-cups-XXXXXX)
cupsd_pid=
cleanup() {
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT

mkdir -p "$root"/{bin/backend,spool,tmp,cache,state,out/Capture,out/Second}
ln -s /usr/lib/cups/daemon "$root/bin/daemon"
ln -s /usr/lib/cups/notifier "$root/bin/notifier"
# The capture backend: argv[3] is the job's title, argv[6] the file (or stdin).
cat > "$root/bin/backend/capture" <<'BACKEND'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Capture to a folder"'; exit 0; }
dir="${DEVICE_URI#capture:}"
if [ -n "$6" ]; then cp "$6" "$dir/job$1.part"; else cat > "$dir/job$1.part"; fi
printf '%s\n' "$3" > "$dir/job$1.title"
mv "$dir/job$1.part" "$dir/job$1.pdf"
BACKEND
# Not readable by others: cupsd runs it as root, so it may write anywhere here.
chmod 0700 "$root/bin/backend/capture"

cat > "$root/cupsd.conf" <<CONF
Listen $root/cups.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
Order allow,deny
Allow all
</Location>
CONF
cat > "$root/cups-files.conf" <<CONF
ServerRoot $root
ServerBin $root/bin
RequestRoot $root/spool
TempDir $root/tmp
CacheDir $root/cache
StateDir $root/state
Printcap $root/printcap
ErrorLog $root/error_log
AccessLog $root/access_log
PageLog $root/page_log
SystemGroup root
CONF

cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" &
cupsd_pid=$!
for _ in $(seq 100); do [ -S "$root/cups.sock" ] && break; sleep 0.1; done
export CUPS_SERVER="$root/cups.sock"
lpadmin -p Capture -E -v "capture:$root/out/Capture" -m raw -D "Capture printer" 2>/dev/null
lpadmin -p Second -E -v "capture:$root/out/Second" -m raw 2>/dev/null
lpadmin -d Capture

export KORVANEL_TEST_CUPS_OUT="$root/out"
status=0
"$test_binary" --gtest_filter='CupsTest.*' || status=$?
[ $status -eq 0 ] || { echo "--- cupsd error log"; cat "$root/error_log" 2>/dev/null || true; }
exit $status
