#!/usr/bin/env bash
# Runs one automation script against the real app and the hostile test backend.
#   run-with-hostile-backend.sh APP HOSTILE_BACKEND SCRIPT OUTDIR [app options...]
# ZENTREL_E2E_LOCALE=el-GR starts the app in that language and has the backend answer in Greek.
set -euo pipefail
source "$(dirname "$0")/e2e-common.sh"
app="$1" backend="$2" script="$3" out="$4"
shift 4
mkdir -p "$out"
work=$(mktemp -d)
backend_pid=""
trap 'if [ -n "$backend_pid" ]; then kill "$backend_pid" 2>/dev/null || true; wait "$backend_pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

greek=()
if [ "${ZENTREL_E2E_LOCALE:-}" = "el-GR" ]; then greek=(--greek); fi
# Made before the backend starts: its redirection opens the file only once the background job
# runs, and the first poll below must not find it missing.
: >"$work/backend.out"
"$backend" "${greek[@]}" >"$work/backend.out" &
backend_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/backend.out")
  [ -n "$port" ] && break
  kill -0 "$backend_pid" 2>/dev/null || { echo "the hostile backend did not start" >&2; exit 1; }
  sleep 0.05
done
[ -n "$port" ] || { echo "the hostile backend did not report its port" >&2; exit 1; }

prepare_app
cd "$out"
"$app" --headless --script "$script" --log-file "$out/app.log" "$@"
