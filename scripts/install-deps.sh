#!/usr/bin/env bash
# Installs the Debian packages the app, its demo backend and its tests build on.
# Safe to run again: it asks apt only for what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git python3 clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  libepoxy-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libturbojpeg0-dev libpng-dev libwebp-dev  # pictures: each format we show with its own library
  libopencv-dev
  libv4l-dev  # the webcam, read through libv4l2
  libcurl4-openssl-dev
  nlohmann-json3-dev
  libicu-dev libre2-dev
  libsodium-dev libsecret-1-dev
  libsdbus-c++-dev
  dbus-daemon python3-dbusmock  # private buses with a fake BlueZ and a fake desktop portal for the tests
  libspdlog-dev libfmt-dev libcli11-dev
  libcpp-httplib-dev libsqlite3-dev libssl-dev
  zlib1g-dev  # the tests make a decompression-bomb picture with it
  ffmpeg
  clang-19 libclang-rt-19-dev llvm-19  # the fuzz targets (scripts/fuzz.sh): libFuzzer with ASan and UBSan, and
                                       # the symbolizer that names the functions of a crash
  desktop-file-utils appstream dpkg-dev file  # the install tests: entry and metainfo validators, the package's tools
  g++-aarch64-linux-gnu qemu-user-static  # the search kernel's ARM form is built and run under emulation
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
