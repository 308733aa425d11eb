# shellcheck shell=bash disable=SC2154  # `work` is set by the runner that sources this
# Sourced by the e2e runners: the set-up every run of the app against a backend shares.
# Callers set `work` (a private temporary folder) before using these, or start with
# start_on_demo_backend, which sets it.

# Starts a backend in the background, its output in FILE, and reads back the port the system gave
# it from the line its output names it in (the sed expression EXPR prints the number). Every run
# starts its own on port 0: a port picked by this script and freed again could be taken by another
# run (or another program) before the backend binds it. Sets `port` and `backend_pid`; on exit the
# backend is stopped (its output shown if it did not stop cleanly) and $work removed.
#   start_backend FILE EXPR BACKEND [options...]
start_backend() {
  local out="$1" expr="$2"
  shift 2
  # Made before the backend starts: its redirection opens the file only once the background job
  # runs, and the first poll below must not find it missing.
  : >"$out"
  "$@" >"$out" 2>&1 &
  backend_pid=$!
  trap 'stop_backend "'"$out"'"; rm -rf "$work"' EXIT
  port=""
  for _ in $(seq 1 600); do
    port=$(sed -n "$expr" "$out")
    [ -n "$port" ] && return 0
    if ! kill -0 "$backend_pid" 2>/dev/null; then
      echo "the backend exited before it listened:" >&2
      tail -20 "$out" >&2
      exit 1
    fi
    sleep 0.05
  done
  echo "the backend did not report its port within 30 s" >&2
  exit 1
}

stop_backend() {
  [ -n "${backend_pid:-}" ] || return 0
  kill "$backend_pid" 2>/dev/null || true
  local status=0
  wait "$backend_pid" 2>/dev/null || status=$?
  backend_pid=""
  # 143: it was still starting and took the signal's default action. Anything else is a fault of
  # the backend's (a sanitizer report, say), which the run's own result may not show.
  if [ "$status" -ne 0 ] && [ "$status" -ne 143 ]; then
    echo "the backend ended with status $status:" >&2
    tail -40 "$1" >&2
  fi
}

# A fresh demo backend of the run's own, its database in $work.
start_demo_backend() {
  start_backend "$work/backend.log" 's|^zentrel-backend: listening on http://127\.0\.0\.1:\([0-9][0-9]*\)$|\1|p' \
    "$1" --port 0 --db "$work/backend.db" --dev --password-hashing min --quiet
}

# The app's surroundings: its own config, data and pictures folders, the language ZENTREL_E2E_LOCALE asks
# for (as if the user had chosen it), an offscreen display and the backend on $port.
prepare_app() {
  mkdir -p "$work/config/zentrel"
  if [ -n "${ZENTREL_E2E_LOCALE:-}" ]; then
    printf '{"locale": "%s"}\n' "$ZENTREL_E2E_LOCALE" >"$work/config/zentrel/preferences.json"
  fi
  # The user's pictures folder, as the desktop names it: the run's own, never the tester's.
  printf 'XDG_PICTURES_DIR="%s"\n' "$work/pictures" >"$work/config/user-dirs.dirs"
  export SDL_VIDEODRIVER=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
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
