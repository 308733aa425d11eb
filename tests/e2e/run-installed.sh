#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs what landed there, with nothing taken from the
# source tree: the layout, the desktop entry and metainfo through their validators, the installed
# demo backend on its installed catalogue, and the installed app, started by the menu entry's
# launcher, signing in on its installed assets. Last, ZENTREL_ASSETS_DIR still wins over the
# installed assets.
#   run-installed.sh BUILD_DIR SCRIPT OUTDIR APP_ID
set -euo pipefail
source "$(dirname "$0")/e2e-common.sh"
build="$1" script="$2" out="$3" id="$4"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix with space"

cmake --install "$build" --prefix "$prefix" >"$out/install.log"

missing=0
for file in bin/zentrel bin/zentrel-backend bin/zentrel-demo libexec/zentrel/ensure-backend.sh \
            share/zentrel/AppSettings.json share/zentrel/Localisation/en-GB.json \
            share/zentrel/Localisation/el-GR.json share/zentrel/fonts/DejaVuSans.ttf \
            share/zentrel/Tracking/orb-vocabulary.bin share/zentrel/Minigame/MinigameSettings.json \
            share/zentrel-backend/catalogue.json share/zentrel-backend/media/marker-1.jpg \
            lib/zentrel/http-curl.so lib/zentrel/video-ffmpeg.so lib/zentrel/audio-sdlmixer.so lib/zentrel/keys-secret.so lib/zentrel/camera-v4l2.so \
            "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
            "share/icons/hicolor/scalable/apps/$id.svg"; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file" >&2; missing=1; }
done
[ $missing -eq 0 ] || exit 1
for program in bin/zentrel bin/zentrel-backend bin/zentrel-demo libexec/zentrel/ensure-backend.sh; do
  [ -x "$prefix/$program" ] || { echo "not executable: $program" >&2; exit 1; }
done

desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
# The entry's command and icon are ones the package has.
grep -qx "Exec=zentrel-demo" "$prefix/share/applications/$id.desktop"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop"

start_demo_backend "$prefix/bin/zentrel-backend"
if ! grep -qF "from $prefix/share/zentrel-backend/media" "$work/backend.log"; then
  echo "the installed backend does not serve the installed catalogue's media:" >&2
  cat "$work/backend.log" >&2
  exit 1
fi
prepare_app
cd "$out"
# Through the menu entry's launcher, which finds this run's backend answering on its port and
# leaves it be.
ZENTREL_BACKEND_PORT=$port "$prefix/bin/zentrel-demo" --headless --script "$script" --log-file "$out/app.log" \
  --run-for 120
if ! grep -qF "assets from $prefix/share/zentrel." "$out/app.log"; then
  echo "the installed app did not read its installed assets:" >&2
  grep -F "starting" "$out/app.log" >&2
  exit 1
fi
# The build tree's modules would do too: the installed app must have taken its own.
if ! grep -qF "Loaded the back end $prefix/lib/zentrel/http-curl.so" "$out/app.log"; then
  echo "the installed app did not load its installed HTTP module:" >&2
  grep -F "back end" "$out/app.log" >&2
  exit 1
fi

own="$work/own assets"
cp -r "$prefix/share/zentrel" "$own"
ZENTREL_ASSETS_DIR="$own" "$prefix/bin/zentrel" --headless --run-for 0.5 --log-file "$out/override.log"
if ! grep -qF "assets from $own." "$out/override.log"; then
  echo "ZENTREL_ASSETS_DIR did not win over the installed assets:" >&2
  grep -F "starting" "$out/override.log" >&2
  exit 1
fi
echo "installed into $prefix: validated, signed in against the installed backend"
