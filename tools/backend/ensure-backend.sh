#!/usr/bin/env bash
# For ./run.sh: starts zentrel-backend in the background unless one already
# answers on its port, and waits until it answers. Prints the id of the process
# it started (nothing when one was running already), so a caller can stop
# exactly what it started. Something else on the port is not taken for ours:
# the script fails and says so. Tests do not use this; each starts a backend of
# its own on port 0 (tests/e2e/e2e-common.sh).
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
# Whether what answers is a zentrel-backend: its GET /about names it.
ours() {
  local reply
  # shellcheck disable=SC2016  # $0 expands in the inner shell
  reply=$(timeout 5 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$0" || exit 1
    printf "GET /about HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" >&3
    cat <&3' "$port" 2>/dev/null) || return 1
  [[ $reply == *'"service":"zentrel-backend"'* ]]
}

if answers; then
  ours && exit 0
  echo "something other than zentrel-backend answers on port $port; stop it or choose another port" \
       "(ZENTREL_BACKEND_PORT for ./run.sh)" >&2
  exit 1
fi
log="${TMPDIR:-/tmp}/zentrel-backend-$port.log"
"$exe" "$@" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  if ours; then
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
