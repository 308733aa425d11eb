#!/usr/bin/env bash
# Runs one automation script against the real app and a fresh demo backend on a free port.
#   run-with-backend.sh APP BACKEND SCRIPT OUTDIR [app options...]
# ZENTREL_E2E_LOCALE=el-GR starts the app in that language, as if the user had chosen it.
set -euo pipefail
source "$(dirname "$0")/e2e-common.sh"
app="$1" backend="$2" script="$3" out="$4"
shift 4
start_on_demo_backend "$backend" "$out"
"$app" --headless --script "$script" --log-file "$out/app.log" "$@"
