# shellcheck shell=bash disable=SC2154  # `work` is set by the runner that sources this
# Sourced by the e2e runners: the set-up every run of the app against a backend shares.
# Callers set `work` (a private temporary folder) before using these, or start with
# start_on_demo_backend, which sets it.

# A fresh demo backend on a free port, its database in $work; sets `port` and `backend_pid`, and
# on exit stops the backend and removes $work.
start_demo_backend() {
  local backend="$1"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  backend_pid=$("$here/../../tools/backend/ensure-backend.sh" "$backend" --port "$port" --db "$work/backend.db" --dev \
                  --password-hashing min --quiet)
  trap 'if [ -n "$backend_pid" ]; then kill "$backend_pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
}

# The app's surroundings: its own config and data folders, the language ZENTREL_E2E_LOCALE asks
# for (as if the user had chosen it), an offscreen display and the backend on $port.
prepare_app() {
  mkdir -p "$work/config/zentrel"
  if [ -n "${ZENTREL_E2E_LOCALE:-}" ]; then
    printf '{"locale": "%s"}\n' "$ZENTREL_E2E_LOCALE" >"$work/config/zentrel/preferences.json"
  fi
  export SDL_VIDEODRIVER=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  export ZENTREL_REST_HOST="http://127.0.0.1:$port"
}

# The whole start of a run against the demo backend: OUTDIR made and entered, a private $work,
# a fresh backend and the app's surroundings.
#   start_on_demo_backend BACKEND OUTDIR
start_on_demo_backend() {
  mkdir -p "$2"
  work=$(mktemp -d)
  start_demo_backend "$1"
  prepare_app
  cd "$2" || return
}
