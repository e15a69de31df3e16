#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking
# KORVANEL needs. Idempotent and quiet when everything is there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libasound2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core clang-format clang-tidy
    clang libclang-rt-14-dev
    python3-pil attr alsa-utils xvfb xdotool
    cups-daemon cups-client poppler-utils librsvg2-bin desktop-file-utils appstream
    libsqlite3-dev libpng-dev chromium libhamlib-utils
    pulseaudio pulseaudio-utils libasound2-plugins
)
# The gallery's browser test: Node with npm (one that came with its own npm counts).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}" >/dev/null
