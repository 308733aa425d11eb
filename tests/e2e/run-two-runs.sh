#!/usr/bin/env bash
# Two runs of the real app one after the other on one device (the same preferences and data
# folders) against one fresh demo backend: what the first leaves behind, the second must find.
#   run-two-runs.sh APP BACKEND FIRST-SCRIPT SECOND-SCRIPT OUTDIR [app options...]
# ZENTREL_E2E_LOCALE=el-GR starts the app in that language, as if the user had chosen it.
set -euo pipefail
source "$(dirname "$0")/e2e-common.sh"
app="$1" backend="$2" first="$3" second="$4" out="$5"
shift 5
start_on_demo_backend "$backend" "$out"
"$app" --headless --script "$first" --log-file "$out/first.log" "$@"
"$app" --headless --script "$second" --log-file "$out/second.log" "$@"
