#!/usr/bin/env bash
# A scripted run that SIGTERM cuts short must stop cleanly and say so with exit code 143, not
# pass for a failed step (1) or vanish without its shutdown.
#   run-terminated.sh APP
set -euo pipefail
app="$1"
work=$(mktemp -d)
app_pid=""
trap '[ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null; rm -rf "$work"' EXIT
cat >"$work/long.script" <<'SCRIPT'
wait-visible Canvas/LoginPanel/LoginButton 30
sleep 600
SCRIPT
export SDL_VIDEODRIVER=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# Nothing listens there: the run never gets as far as signing in.
export ZENTREL_REST_HOST="http://127.0.0.1:9"
"$app" --headless --run-for 120 --script "$work/long.script" --log-file "$work/app.log" 2>"$work/stderr" &
app_pid=$!
# The signal must come once the run is under way (frames running, the script stepping): before
# that, it would end the process by its default action, with the same status.
for _ in $(seq 1 600); do
  grep -q "Scene 'Main-New' loaded" "$work/app.log" 2>/dev/null && break
  kill -0 "$app_pid" 2>/dev/null || { echo "the app ended before its main scene:" >&2; cat "$work/stderr" >&2; exit 1; }
  sleep 0.1
done
grep -q "Scene 'Main-New' loaded" "$work/app.log" || { echo "no main scene within 60 s" >&2; exit 1; }
sleep 0.5
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
cat "$work/stderr" >&2
[ "$status" -eq 143 ] || { echo "exit code $status after SIGTERM, not 143" >&2; exit 1; }
grep -q "the script was cut short by signal 15" "$work/stderr" || { echo "no word of the signal" >&2; exit 1; }
grep -q "Zentrel stopped." "$work/app.log" || { echo "the run did not reach its own end" >&2; exit 1; }
echo "SIGTERM: exit code 143 after a clean stop"
