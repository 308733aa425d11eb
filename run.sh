#!/usr/bin/env bash
# Builds and starts the app: in a window where there is a display, otherwise headless for a
# short scripted run whose log shows what happened.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zentrel
app=build/default/src/app/zentrel

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
else
  exec "$app" --headless --run-for 4 "$@"
fi
