#!/usr/bin/env bash
# Trains the marker recogniser's vocabulary once, on the photographs of a Debian package of
# desktop backgrounds (generic pictures, nothing from the catalogue), and writes the file the app
# ships. Markers added later are never trained on: the tree stays as committed.
set -euo pipefail
cd "$(dirname "$0")/.."

PICTURES=${PICTURES:-/usr/share/backgrounds/mate}
OUT=${OUT:-assets/Tracking/orb-vocabulary.bin}
# Only retraining needs the 46 MB of photographs, so the package is fetched here, not by every
# build's install-deps.sh.
if [ ! -d "$PICTURES" ] && [ "$PICTURES" = /usr/share/backgrounds/mate ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends mate-backgrounds
fi
if [ ! -d "$PICTURES" ]; then
  echo "No training pictures in $PICTURES" >&2
  exit 1
fi
cmake --preset default >/dev/null
cmake --build --preset default --target zentrel-train-vocabulary -j 6
mkdir -p "$(dirname "$OUT")"
build/default/tools/tracking/zentrel-train-vocabulary --pictures "$PICTURES" --out "$OUT" --branching 10 --depth 5
