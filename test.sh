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
exec ctest --preset "$preset" -j "$(nproc)" "$@"
