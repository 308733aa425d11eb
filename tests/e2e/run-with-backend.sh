#!/usr/bin/env bash
# Runs one automation script against the real app and a fresh demo backend on a free port.
#   run-with-backend.sh APP BACKEND SCRIPT OUTDIR [app options...]
# ZENTREL_E2E_LOCALE=el-GR starts the app in that language, as if the user had chosen it.
set -euo pipefail
app="$1" backend="$2" script="$3" out="$4"
shift 4
mkdir -p "$out"
work=$(mktemp -d)
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

here=$(cd "$(dirname "$0")" && pwd)
backend_pid=$("$here/../../tools/backend/ensure-backend.sh" "$backend" --port "$port" --db "$work/backend.db" --dev \
                --password-hashing min --quiet)
trap 'if [ -n "$backend_pid" ]; then kill "$backend_pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

mkdir -p "$work/config/zentrel"
if [ -n "${ZENTREL_E2E_LOCALE:-}" ]; then
  printf '{"locale": "%s"}\n' "$ZENTREL_E2E_LOCALE" >"$work/config/zentrel/preferences.json"
fi

cd "$out"
export SDL_VIDEODRIVER=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export ZENTREL_REST_HOST="http://127.0.0.1:$port"
"$app" --headless --script "$script" --log-file "$out/app.log" "$@"
