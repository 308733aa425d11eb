#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
preset="${ZENTREL_PRESET:-default}"
extra=()
if [ "${CI:-}" = "true" ]; then extra+=(-DZENTREL_WERROR=ON); fi
cmake --preset "$preset" "${extra[@]}" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
if [ "$preset" != asan ]; then
  exec ctest --preset "$preset" -j "$(nproc)" "$@"
fi
results="$PWD/build/$preset/ctest-results.xml"
ctest --preset "$preset" -j "$(nproc)" --output-junit "$results" "$@" && exit 0
# LeakSanitizer's tracer now and then crashes at a process's exit on a busy machine, after the
# test itself has passed. Only tests that failed that way and no other run once more.
./scripts/lsan-tracer-crashes-only.py "$results" || exit 1
ctest --preset "$preset" --rerun-failed --output-on-failure
