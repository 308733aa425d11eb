#!/usr/bin/env bash
# Re-makes the README's pictures in docs/pictures/: the app, headless against a fresh demo
# backend, walks the main roads of tests/e2e/tour.script once per language, and each screenshot
# is scaled to 540x960 and stored with a palette of 256 colours, which keeps the files small.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zentrel zentrel-backend

root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs/pictures
for locale in en-GB el-GR; do
  ZENTREL_E2E_LOCALE=$locale tests/e2e/run-with-backend.sh "$root/build/default/src/app/zentrel" \
    "$root/build/default/tools/backend/zentrel-backend" "$root/tests/e2e/tour.script" "$work/$locale" \
    --run-for 150 --camera synthetic:1 >"$work/$locale.log" 2>&1 ||
    { tail -40 "$work/$locale.log" >&2; exit 1; }
  for shot in sign-in menu presentation minigame ar-mode; do
    ffmpeg -v error -y -i "$work/$locale/$shot.png" -vf \
      "scale=540:960:flags=lanczos,split[a][b];[a]palettegen=max_colors=256:stats_mode=full[p];[b][p]paletteuse=dither=sierra2_4a" \
      "docs/pictures/$shot-$locale.png"
  done
done
du -ch docs/pictures/*.png | tail -1
