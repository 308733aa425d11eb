#!/usr/bin/env bash
# Starts zentrel-backend in the background unless something already answers on
# its port, and waits until it answers. Prints the id of the process it started
# (nothing when one was running already), so a caller such as run.sh can stop
# exactly what it started:
#
#   pid=$(tools/backend/ensure-backend.sh build/tools/backend/zentrel-backend)
#   ...; [ -n "$pid" ] && kill "$pid"
#
# Extra arguments after the executable go to the backend (--dev, --db FILE, ...).
set -euo pipefail

exe="${1:?usage: ensure-backend.sh PATH-TO-zentrel-backend [backend options]}"
shift
port=8080
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [ "${args[$i]}" = "--port" ] && port="${args[$((i + 1))]}"
done

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

if answers; then
  exit 0
fi
log="${TMPDIR:-/tmp}/zentrel-backend-$port.log"
"$exe" "$@" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  if answers; then
    echo "$pid"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "zentrel-backend exited; see $log" >&2
    tail -5 "$log" >&2
    exit 1
  fi
  sleep 0.1
done
echo "zentrel-backend did not answer on port $port within 10 s; see $log" >&2
kill "$pid"
exit 1
