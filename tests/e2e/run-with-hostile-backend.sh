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

greek=()
if [ "${ZENTREL_E2E_LOCALE:-}" = "el-GR" ]; then greek=(--greek); fi
start_backend "$work/backend.out" 's/^port \([0-9][0-9]*\)$/\1/p' "$backend" "${greek[@]}"

prepare_app
cd "$out"
"$app" --headless --script "$script" --log-file "$out/app.log" "$@"
