#!/usr/bin/env bash
# Makes the demo backend's sample media in tools/backend/seed/media/.
# The outputs are committed; run this again only to change them.
#
# Markers 3, 4 and 5 are patterns made to be told apart by a feature-based
# recogniser: each one layers a different fractal region over a different
# cellular automaton, with its own hue, boxes at seeded positions and its own
# label: lots of corners, nothing that repeats. The others are product labels,
# far plainer, as real packaging is; scripts/make-label-markers.sh draws them
# from the photographs made here, so run it after this.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/tools/backend/seed/media}"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p "$OUT"

command -v ffmpeg >/dev/null || { echo "ffmpeg is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
[ -f "$FONT" ] || { echo "font $FONT is missing (fonts-dejavu-core)" >&2; exit 1; }

# Same inputs, same bytes: no encoder tags, no timestamps, one thread.
FF=(ffmpeg -hide_banner -loglevel error -y)
BITEXACT=(-fflags +bitexact -flags:v +bitexact -map_metadata -1 -threads 1)

# Boxes at positions drawn from a seeded generator, so a marker is reproducible.
boxes() {
  local seed=$1 count=$2 size=$3 out="" i x y w h c
  RANDOM=$seed
  for ((i = 0; i < count; i++)); do
    x=$((RANDOM % (size - 90)))
    y=$((RANDOM % (size - 90)))
    w=$((20 + RANDOM % 70))
    h=$((20 + RANDOM % 70))
    c=$(printf '0x%02x%02x%02x' $((RANDOM % 256)) $((RANDOM % 256)) $((RANDOM % 256)))
    if ((i % 2)); then
      out+="drawbox=x=$x:y=$y:w=$w:h=$h:color=$c@0.85:t=fill,"
    else
      out+="drawbox=x=$x:y=$y:w=$w:h=$h:color=$c:t=5,"
    fi
  done
  printf '%s' "$out"
}

# marker N X Y SCALE RULE HUE LABEL
marker() {
  local n=$1 x=$2 y=$3 scale=$4 rule=$5 hue=$6 label=$7
  "${FF[@]}" \
    -f lavfi -i "mandelbrot=s=512x512:start_x=$x:start_y=$y:start_scale=$scale:maxiter=900:outer=normalized_iteration_count:inner=period" \
    -f lavfi -i "cellauto=s=128x128:rule=$rule:random_fill_ratio=0.5:random_seed=$((n * 7919)):full=1" \
    -filter_complex "[1]scale=512:512:flags=neighbor,format=rgb24[c];[0]format=rgb24[m];[m][c]blend=all_mode=overlay:all_opacity=0.55,hue=h=$hue:s=1.5,$(boxes $((n * 101)) 9 512)drawtext=fontfile=$FONT:text='$label':fontsize=44:fontcolor=white:borderw=4:bordercolor=black:x=24+${n}*9:y=430-${n}*11,drawtext=fontfile=$FONT:text='Nº $n':fontsize=64:fontcolor=0xffe066:borderw=3:bordercolor=0x202020:x=330-${n}*13:y=40+${n}*17" \
    -frames:v 1 -q:v 6 "${BITEXACT[@]}" "$OUT/marker-$n.jpg"
}

# cover N HUE TITLE: the card picture, also the minigame's block texture
cover() {
  local n=$1 hue=$2 title=$3
  "${FF[@]}" -f lavfi -i "gradients=s=480x320:n=5:seed=$((n * 31)):speed=0.00001" \
    -vf "hue=h=$hue,$(boxes $((n * 53)) 5 320)drawtext=fontfile=$FONT:text='$title':fontsize=34:fontcolor=white:borderw=3:bordercolor=black:x=(w-tw)/2:y=(h-th)/2" \
    -frames:v 1 -q:v 6 "${BITEXACT[@]}" "$OUT/cover-$n.jpg"
}

# still NAME SOURCE TEXT: a presentation picture
still() {
  local name=$1 source=$2 text=$3
  "${FF[@]}" -f lavfi -i "$source" \
    -vf "drawtext=fontfile=$FONT:text='$text':fontsize=30:fontcolor=white:borderw=3:bordercolor=black:x=24:y=h-th-24" \
    -frames:v 1 -q:v 7 "${BITEXACT[@]}" "$OUT/$name.jpg"
}

# clip NAME SOURCE SECONDS TEXT: a small silent mp4; sound tracks are separate files
clip() {
  local name=$1 source=$2 seconds=$3 text=$4
  "${FF[@]}" -f lavfi -i "$source" -t "$seconds" \
    -vf "drawtext=fontfile=$FONT:text='$text':fontsize=20:fontcolor=white:borderw=2:bordercolor=black:x=12:y=h-th-12,format=yuv420p" \
    -c:v libx264 -preset medium -crf 33 -profile:v main -movflags +faststart -an \
    "${BITEXACT[@]}" -x264-params threads=1 "$OUT/$name.mp4"
}

# talkie NAME SOURCE SECONDS TEXT EXPRESSION: a 640 x 360 mp4 that carries its own sound, for
# the assets whose video plays with the sound recorded in it
talkie() {
  local name=$1 source=$2 seconds=$3 text=$4 expr=$5
  "${FF[@]}" -f lavfi -i "$source" -f lavfi -i "aevalsrc=exprs='$expr':s=44100:d=$seconds" -t "$seconds" \
    -vf "drawtext=fontfile=$FONT:text='$text':fontsize=34:fontcolor=white:borderw=3:bordercolor=black:x=20:y=h-th-20,format=yuv420p" \
    -af "afade=t=in:d=0.2,afade=t=out:st=$(echo "$seconds - 0.4" | bc):d=0.4" \
    -c:v libx264 -preset medium -crf 34 -profile:v main -movflags +faststart \
    -c:a aac -b:a 64k -ac 1 -shortest "${BITEXACT[@]}" -x264-params threads=1 "$OUT/$name.mp4"
}

# tune NAME SECONDS EXPRESSION: a short mono mp3
tune() {
  local name=$1 seconds=$2 expr=$3
  "${FF[@]}" -f lavfi -i "aevalsrc=exprs='$expr':s=22050:d=$seconds" \
    -af "afade=t=in:d=0.2,afade=t=out:st=$(echo "$seconds - 0.4" | bc):d=0.4" \
    -c:a libmp3lame -b:a 40k -ac 1 "${BITEXACT[@]}" "$OUT/$name.mp3"
}

marker 3 -0.7269 0.1889 0.02 90 200 "LOUKOUMI"
marker 4 0.001643721971153 -0.822467633298876 0.015 45 280 "OLIVE WOOD"
marker 5 -0.7453 0.1127 0.006 73 160 "MOUNTAIN TEA"

cover 1 0 "Aegean Olive Oil"
cover 2 60 "Thyme Honey"
cover 3 300 "Rose Loukoumi"
cover 4 120 "Olive Wood Spoons"
cover 5 200 "Mountain Tea"
cover 6 160 "Chios Mastic"
cover 7 30 "Kozani Saffron"
cover 8 240 "Sea Salt Flakes"

still grove "mandelbrot=s=640x360:start_x=-0.75:start_y=0.1:start_scale=0.5" "The grove at dawn"
still press "cellauto=s=640x360:rule=18:random_seed=4:full=1,hue=h=40:s=3" "Cold pressed"
still hive "life=s=640x360:seed=12:ratio=0.4:mold=30:life_color=0xffc400:death_color=0x3b2300:mold_color=0x8a5a00" "Hives on the hillside"
still rose "gradients=s=640x360:n=4:seed=77:speed=0.00001:c0=0xff4d88:c1=0xffd1e0:c2=0x8a0030:c3=0xffffff" "Rose petals"
still workshop "cellauto=s=640x360:rule=57:random_seed=9:full=1,hue=h=25:s=2" "In the workshop"
still tea "mandelbrot=s=640x360:start_x=-0.1011:start_y=0.9563:start_scale=0.2,hue=h=90" "Picked at 1,800 m"
still mastic "life=s=640x360:seed=3:ratio=0.5:mold=20:life_color=0xe8f0d0:death_color=0x203018:mold_color=0x6a8040" "Tears of the lentisk"
still saffron "gradients=s=640x360:n=6:seed=5:speed=0.00001:c0=0x7a1fa2:c1=0xff7a00:c2=0xffd000:c3=0x3d0066" "Three threads a flower"
still salt "cellauto=s=640x360:rule=150:random_seed=2:full=1,hue=h=200:s=2" "Harvested by hand"

talkie pour "mandelbrot=s=640x360:rate=24:start_x=-0.743643887:start_y=0.131825904:start_scale=0.05:end_scale=0.01:end_pts=72" 3 "Pouring" "0.2*sin(2*PI*196*t)*(0.7+0.3*sin(2*PI*2*t))"
talkie bees "life=s=640x360:rate=24:seed=21:ratio=0.3:mold=10:life_color=0xffd000:death_color=0x2a1a00:mold_color=0x8a5a00" 3 "Busy bees" "0.18*sin(2*PI*240*t+3*sin(2*PI*7*t))"
talkie cutting "testsrc2=s=640x360:rate=24,hue=h=300" 2.5 "Cutting the cubes" "0.3*sin(2*PI*330*t)*exp(-6*mod(t\,0.4))"
talkie carving "cellauto=s=640x360:rate=24:rule=30:random_seed=8:scroll=1,hue=h=30:s=2" 3 "Carving" "0.12*random(2)*exp(-4*mod(t\,0.6))+0.1*sin(2*PI*150*t)"
talkie steam "gradients=s=640x360:rate=24:n=4:seed=19:speed=0.05" 3 "Brewing" "0.06*random(3)+0.12*sin(2*PI*110*t)"
clip harvest "mandelbrot=s=320x180:rate=15:start_x=-1.25066:start_y=0.02012:start_scale=0.1:end_scale=0.02:end_pts=45,hue=h=120" 3 "Harvest"
clip flakes "life=s=320x180:rate=15:seed=5:ratio=0.2:mold=0:life_color=0xffffff:death_color=0x104060" 2 "Salt pans"

tune chime 3 "0.25*sin(2*PI*523.25*t)*exp(-1.5*t)+0.2*sin(2*PI*659.25*t)*exp(-1.2*t)+0.15*sin(2*PI*783.99*t)"
tune hum 4 "0.2*sin(2*PI*220*t+2*sin(2*PI*3*t))+0.1*sin(2*PI*330*t)"
tune waves 3 "0.15*sin(2*PI*180*t)*(0.6+0.4*sin(2*PI*0.5*t))+0.05*random(1)"
tune pluck 2.5 "0.3*sin(2*PI*392*t)*exp(-3*mod(t\,0.5))"
tune bells 4 "0.2*sin(2*PI*880*t)*exp(-2*mod(t\,1))+0.15*sin(2*PI*1320*t)*exp(-2.5*mod(t\,1))"

still shop-athens "gradients=s=320x200:n=3:seed=101:speed=0.00001:c0=0x1d4e89:c1=0xf7f7f7:c2=0x00a6ed" "Plaka"
still shop-thessaloniki "gradients=s=320x200:n=3:seed=102:speed=0.00001:c0=0xa23b72:c1=0xf18f01:c2=0xc73e1d" "Ladadika"
still shop-heraklion "gradients=s=320x200:n=3:seed=103:speed=0.00001:c0=0x3b1f2b:c1=0xdb162f:c2=0xdbdfac" "Lions Square"
still shop-chios "gradients=s=320x200:n=3:seed=104:speed=0.00001:c0=0x0b6e4f:c1=0x08a045:c2=0xe0f2e9" "Chios harbour"

still creator-eleni "life=s=256x256:seed=42:ratio=0.5:mold=25:life_color=0xf4a261:death_color=0x264653:mold_color=0x2a9d8f" "Eleni"
still creator-nikos "cellauto=s=256x256:rule=126:random_seed=6:full=1,hue=h=210:s=2" "Nikos"

du -ch "$OUT"/* | tail -1
