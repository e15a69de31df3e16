#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks what it installs and
# that its dependencies resolve on this system, unpacks it into a clean root
# and receives the demo recording with the installed program.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/korvanel-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Depends

listing=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/bin/korvanel ./usr/bin/korvanel-sendfax \
         ./usr/share/applications/org.korvanel.korvanel.desktop \
         ./usr/share/metainfo/org.korvanel.korvanel.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/korvanel.svg \
         ./usr/share/icons/hicolor/48x48/apps/korvanel.png \
         ./usr/share/man/man1/korvanel.1.gz ./usr/share/man/man1/korvanel-sendfax.1.gz \
         ./usr/share/korvanel/help/256.html ./usr/share/korvanel/help/contents.html \
         ./usr/share/korvanel/CRICKET.WAV ./usr/share/korvanel/demo.wav ./usr/share/korvanel/stations.txt; do
    grep -qxF "$f" <<<"$listing" || { echo "missing from the package: $f"; exit 1; }
done

# Every dependency is installable here (a Debian 12 system).
apt-get install --simulate --no-install-recommends "$deb" >/dev/null

# The clean root: only the package's files.
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.korvanel.korvanel.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.korvanel.korvanel.metainfo.xml" >/dev/null
# What the menu entry starts is the installed program.
grep -qx 'Exec=korvanel' "$root/usr/share/applications/org.korvanel.korvanel.desktop"

run="$work/run"
mkdir -p "$run"
# As on a server: no display at all, or empty display variables; the program
# goes offscreen by itself.
(cd "$run" && env -u QT_QPA_PLATFORM DISPLAY= WAYLAND_DISPLAY= timeout 300 "$root/usr/bin/korvanel" --demo)
ls "$run/KORVEX"/*.BMP >/dev/null || { echo "the demo received no picture"; exit 1; }
echo "installed korvanel --demo: $(ls "$run/KORVEX" | head -1)"
