#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the core's sources, as the
# build lists them; fails on any finding. Needs a configured build for its
# compile commands: run-clang-tidy.sh [BUILD_DIR], default build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure a build first" >&2; exit 2; }
mapfile -t files < <(python3 scripts/check-layers.py --list-core | sed 's#^#src/#')
out=$(printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 8 clang-tidy -p "$build" --quiet 2>/dev/null || true)
findings=$(grep -E '^[^ ].*: (warning|error): ' <<<"$out" | sort -u || true)
if [ -n "$findings" ]; then
    echo "$out"
    echo "clang-tidy: $(wc -l <<<"$findings") findings in the core"
    exit 1
fi
echo "clang-tidy: the core's ${#files[@]} sources are clean"
