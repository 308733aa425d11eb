#!/usr/bin/env bash
# Re-makes the demo catalogue's label markers (marker-1, -2, -6, -7 and -8.jpg in
# tools/backend/seed/media) from the app's fonts and the catalogue's own photographs, which
# scripts/make-sample-media.sh makes: run this after it. The outputs are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target zentrel-make-labels -j 6
build/default/tools/tracking/zentrel-make-labels --media tools/backend/seed/media --fonts assets/fonts
