#!/usr/bin/env bash
# Recall of the recogniser on real photographs: fetches two freely licensed Debian packages of
# desktop backgrounds (mate-backgrounds: photographs and illustrations, GPL-2+ / CC-BY(-SA);
# gnome-backgrounds: flat illustrations, CC-BY-SA), unpacks them under the build's bench cache
# without installing anything, picks markers and backgrounds among them, and runs
# bench_recognizer_photos.
#   bench/recognizer-photos.sh [BUILD_DIR]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
cache="$build/bench-cache/photos"
mkdir -p "$cache/debs" "$cache/markers" "$cache/backgrounds"
if [ ! -d "$cache/root/usr/share/backgrounds/mate" ] || [ ! -d "$cache/root/usr/share/backgrounds/gnome" ]; then
  (cd "$cache/debs" && apt-get download mate-backgrounds gnome-backgrounds)
  for deb in "$cache"/debs/*.deb; do dpkg-deb -x "$deb" "$cache/root"; done
fi
share="$cache/root/usr/share/backgrounds"
# Markers: photographs with plain areas (sky, sand, petals), a logo with a line of text on flat
# ground, and flat illustrations of faint icons, as labels and packaging have; the last three are
# refused by the recogniser's check (too few features, or features in too small a part), and the
# plain method gets them all the same. Backgrounds: other, busy pictures, for the scenes.
markers=(mate/nature/LadyBird.jpg mate/nature/YellowFlower.jpg mate/nature/FreshFlower.jpg
  mate/nature/TwoWings.jpg mate/nature/Dune.jpg mate/nature/Blinds.jpg mate/nature/Garden.jpg
  mate/nature/Wood.jpg mate/nature/RainDrops.jpg mate/nature/Storm.jpg mate/abstract/Elephants.jpg
  mate/desktop/Float-into-MATE.png mate/desktop/GreenTraditional.jpg gnome/symbolic-l.webp
  gnome/adwaita-l.webp)
backgrounds=(mate/nature/Aqua.jpg mate/nature/GreenMeadow.jpg mate/abstract/Spring.png
  mate/abstract/Silk.png mate/abstract/Waves.png mate/abstract/Flow.png mate/abstract/Gulp.png
  gnome/wood-d.webp gnome/truchet-l.webp gnome/licorice-l.webp)
rm -f "$cache"/markers/* "$cache"/backgrounds/*
for f in "${markers[@]}"; do ln -sf "$(realpath "$share/$f")" "$cache/markers/"; done
for f in "${backgrounds[@]}"; do ln -sf "$(realpath "$share/$f")" "$cache/backgrounds/"; done
exec "$build/bench/bench_recognizer_photos" "$cache"
