#!/usr/bin/env bash
# Trains the marker recogniser's vocabulary once, on the photographs of a Debian package of
# desktop backgrounds (generic pictures, nothing from the catalogue), and writes the file the app
# ships. Markers added later are never trained on: the tree stays as committed.
set -euo pipefail
cd "$(dirname "$0")/.."

PICTURES=${PICTURES:-/usr/share/backgrounds/mate}
OUT=${OUT:-assets/Tracking/orb-vocabulary.bin}
if [ ! -d "$PICTURES" ]; then
  echo "No training pictures in $PICTURES: install mate-backgrounds (scripts/install-deps.sh)" >&2
  exit 1
fi
cmake --preset default >/dev/null
cmake --build --preset default --target zentrel-train-vocabulary -j 6
mkdir -p "$(dirname "$OUT")"
build/default/tools/tracking/zentrel-train-vocabulary --pictures "$PICTURES" --out "$OUT" --branching 10 --depth 5
