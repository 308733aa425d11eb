#!/usr/bin/env bash
# run.sh's launcher reuses only a zentrel-backend: another program on the port fails it with a
# message, and a zentrel-backend already there is used as it is (nothing started).
#   ensure-backend-test.sh BACKEND
set -euo pipefail
source "$(dirname "$0")/e2e-common.sh"
ensure="$(cd "$(dirname "$0")/../.." && pwd)/tools/backend/ensure-backend.sh"
backend="$1"
work=$(mktemp -d)
cd "$work"

start_backend "$work/foreign.log" 's|^Serving HTTP on 127\.0\.0\.1 port \([0-9][0-9]*\) .*|\1|p' \
  python3 -u -m http.server --bind 127.0.0.1 0
# shellcheck disable=SC2154  # port is set by start_backend
if said=$("$ensure" "$backend" --port "$port" 2>&1); then
  echo "took the foreign server on port $port for a backend: $said" >&2
  exit 1
fi
[[ $said == *"something other than zentrel-backend answers on port $port"* ]] ||
  { echo "unexpected message: $said" >&2; exit 1; }
stop_backend "$work/foreign.log"

start_demo_backend "$backend"
started=$("$ensure" "$backend" --port "$port" --db "$work/second.db" --quiet)
if [ -n "$started" ]; then
  kill "$started"
  echo "started a second backend beside the one on port $port" >&2
  exit 1
fi
