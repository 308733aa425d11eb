#!/usr/bin/env bash
# A new user's first road against the real app and a fresh demo backend on a free port:
# register (first run of the app), read the confirmation code the backend "mailed" from its
# development outbox, then confirm with it (second run, as a user coming back with the code).
#   run-registration.sh APP BACKEND SCRIPT-DIR OUTDIR [app options...]
# ZENTREL_E2E_LOCALE=el-GR starts the app in that language, as if the user had chosen it.
set -euo pipefail
source "$(dirname "$0")/e2e-common.sh"
app="$1" backend="$2" scripts="$3" out="$4"
shift 4
start_on_demo_backend "$backend" "$out"
"$app" --headless --script "$scripts/register.script" --log-file "$out/register.log" "$@"

# The outbox may sit behind a token the backend writes beside its database.
# shellcheck disable=SC2154  # port and work are set by start_on_demo_backend
token=$(python3 - "$port" "$work/dev-token" <<'PY'
import json, os, sys, urllib.request
port, token_file = sys.argv[1], sys.argv[2]
request = urllib.request.Request(f"http://127.0.0.1:{port}/dev/outbox")
if os.path.exists(token_file):
    request.add_header("X-Dev-Token", open(token_file).read().strip())
messages = json.load(urllib.request.urlopen(request, timeout=10))
codes = [m["token"] for m in messages if m.get("username") == "eleni" and m.get("kind") == "confirm"]
if not codes:
    sys.exit("no confirmation code was sent")
print(codes[-1])
PY
)
sed "s/@TOKEN@/$token/" "$scripts/confirm.script.in" >"$work/confirm.script"
"$app" --headless --script "$work/confirm.script" --log-file "$out/confirm.log" "$@"
