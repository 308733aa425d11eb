#!/usr/bin/env bash
# Builds and starts the app against the demo backend (started here when nothing answers on
# its port, and stopped again when the app exits). In a window where there is a display;
# otherwise headless, running the demo script that signs in and shows the main menu.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zentrel zentrel-backend

app=build/default/src/app/zentrel
backend=build/default/tools/backend/zentrel-backend
port="${ZENTREL_BACKEND_PORT:-8080}"

backend_pid=$(tools/backend/ensure-backend.sh "$backend" --port "$port" --public-url "http://127.0.0.1:$port" --dev)
cleanup() { if [ -n "$backend_pid" ]; then kill "$backend_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT INT TERM
[ -n "$backend_pid" ] && echo "Demo backend started on port $port (user \"demo\", password \"demo-pass-2026\")"

export ZENTREL_REST_HOST="${ZENTREL_REST_HOST:-http://127.0.0.1:$port}"
status=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$app" "$@" || status=$?
else
  # A fresh user each time, so the demo always starts at the sign-in form.
  demo_home=$(mktemp -d)
  mkdir -p build/demo
  (cd build/demo && XDG_CONFIG_HOME="$demo_home/config" XDG_DATA_HOME="$demo_home/data" \
     "../../$app" --headless --run-for 120 --script ../../tests/e2e/demo-sign-in.script "$@") || status=$?
  rm -rf "$demo_home"
  [ $status -eq 0 ] && echo "Signed in and reached the main menu; screenshots in build/demo/"
fi
exit $status
