#!/usr/bin/env bash
# Fuzz targets of the parsers (fuzz/), built with clang's libFuzzer under ASan and UBSan.
#   scripts/fuzz.sh build                 builds the targets (only the libraries they need)
#   scripts/fuzz.sh run SECONDS [NAME...]  runs each target (all by default) for SECONDS
# FUZZ_JOBS targets run at once (default: the number of cores); FUZZ_BUILD_DIR replaces build/fuzz.
# A crash is copied to fuzz/regressions/<target>/, where ./test.sh replays it from then on, and the
# run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build/fuzz}
# The sanitizers name a crash's functions with the llvm-symbolizer they find on the PATH.
export PATH="/usr/lib/llvm-19/bin:$PATH"

all_targets() {
  sed -n 's/^ *zentrel_fuzz_target(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt
}

dictionary_of() {
  case "$1" in
    backend_request_head) echo fuzz/dictionaries/http.dict ;;
    backend_form | backend_multipart | backend_token) echo fuzz/dictionaries/form.dict ;;
    script) echo fuzz/dictionaries/script.dict ;;
    save_file | picture | vocabulary) ;;
    *) echo fuzz/dictionaries/json.dict ;;
  esac
}

run_one() {
  local name=$1 seconds=$2
  local work="$build/corpus/$name" crashes="$build/crashes/$name"
  mkdir -p "$work" "$crashes" "fuzz/regressions/$name"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536
    -print_final_stats=1 -artifact_prefix="$crashes/")
  local dict
  dict=$(dictionary_of "$name")
  if [ -n "$dict" ]; then options+=(-dict="$dict"); fi
  local log="$build/logs/$name.log"
  mkdir -p "$build/logs"
  local status=0
  # The working corpus is kept between runs; the seeds and regressions are read, never written.
  "$build/fuzz/fuzz_$name" "${options[@]}" "$work" "fuzz/corpus/$name" "fuzz/regressions/$name" \
    >"$log" 2>&1 || status=$?
  local execs speed rss cov ft
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-22s %10s execs %7s/s  cov %5s  ft %6s  %5s MB  %s\n' "$name" "${execs:-?}" "${speed:-?}" \
    "${cov:-?}" "${ft:-?}" "${rss:-?}" "$([ $status = 0 ] && echo ok || echo "FAILED (see $log)")"
  if [ $status != 0 ]; then
    for found in "$crashes"/*; do
      [ -f "$found" ] || continue
      cp "$found" "fuzz/regressions/$name/"
      echo "  kept $(basename "$found") in fuzz/regressions/$name/"
      rm -f "$found"
    done
    tail -40 "$log" >&2
    return 1
  fi
}

case "${1:-}" in
  build)
    cmake --preset fuzz -B "$build" >/dev/null
    cmake --build "$build" --target fuzz_targets -j "$(nproc)"
    ;;
  run)
    seconds=${2:?how many seconds per target}
    shift 2
    targets=("$@")
    if [ ${#targets[@]} = 0 ]; then mapfile -t targets < <(all_targets); fi
    jobs=${FUZZ_JOBS:-$(nproc)}
    mkdir -p "$build/logs"
    for name in "${targets[@]}"; do
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
      (
        rc=0
        run_one "$name" "$seconds" || rc=$?
        echo $rc >"$build/logs/$name.status"
      ) &
    done
    wait
    failed=0
    for name in "${targets[@]}"; do
      if [ "$(cat "$build/logs/$name.status" 2>/dev/null)" != 0 ]; then failed=1; fi
    done
    exit $failed
    ;;
  *)
    echo "usage: $0 build | run SECONDS [TARGET...]" >&2
    exit 2
    ;;
esac
