#!/usr/bin/env bash
# Makes the Debian package with CPack, as a user would (`cpack -G DEB` in the build folder), and
# checks what it holds: the programs (stripped), data, desktop entry, metainfo and icon under /usr,
# and dependencies that dpkg-shlibdeps read from the linked libraries, without the heavy trees
# the app must not bring in.
#   check-package.sh BUILD_DIR APP_ID
set -euo pipefail
build="$1" id="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! (cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  exit 1
fi
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one package, found: ${debs[*]}" >&2; exit 1; }
deb="${debs[0]}"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
status=0
for entry in ./usr/bin/zentrel ./usr/bin/zentrel-backend ./usr/bin/zentrel-demo \
             ./usr/libexec/zentrel/ensure-backend.sh ./usr/share/zentrel/AppSettings.json \
             ./usr/share/zentrel/Tracking/orb-vocabulary.bin ./usr/share/zentrel/Localisation/el-GR.json \
             ./usr/share/zentrel-backend/catalogue.json ./usr/share/zentrel-backend/media/marker-1.jpg \
             ./usr/lib/zentrel/http-curl.so ./usr/lib/zentrel/video-ffmpeg.so ./usr/lib/zentrel/audio-sdlmixer.so \
             ./usr/lib/zentrel/keys-secret.so ./usr/lib/zentrel/camera-v4l2.so \
             "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
             "./usr/share/icons/hicolor/scalable/apps/$id.svg"; do
  grep -qxF "$entry" "$work/contents" || { echo "the package lacks $entry" >&2; status=1; }
done
# Nothing of the build or source tree.
if grep -E '/(build|tests|src|CMakeFiles)/' "$work/contents" >&2; then
  echo "the package holds build or source files (above)" >&2
  status=1
fi

[ "$(dpkg-deb -f "$deb" Package)" = zentrel ] || { echo "package name: $(dpkg-deb -f "$deb" Package)" >&2; status=1; }
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2- libopencv-core libopencv-features2d libavcodec libcurl libsqlite3 libv4l-0; do
  [[ $depends == *"$library"* ]] || { echo "Depends names no $library: $depends" >&2; status=1; }
done
if grep -Eio 'opencv-(videoio|imgcodecs)|gstreamer|gdal|hdf5|poppler|libpq|mysql|mariadb|odbc|gphoto' \
     <<<"$depends" >&2; then
  echo "Depends names a library the app must not bring in (above): $depends" >&2
  status=1
fi

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
for program in bin/zentrel bin/zentrel-backend lib/zentrel/http-curl.so lib/zentrel/video-ffmpeg.so \
               lib/zentrel/audio-sdlmixer.so lib/zentrel/keys-secret.so lib/zentrel/camera-v4l2.so; do
  file -b "$work/root/usr/$program" | grep -q ', stripped' ||
    { echo "$program is not stripped: $(file -b "$work/root/usr/$program")" >&2; status=1; }
done
[ $status -eq 0 ] && echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) kB; Depends: $depends"
exit $status
