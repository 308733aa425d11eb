#!/usr/bin/env bash
# Makes the minigame's sounds and pictures in assets/Minigame/. The outputs are committed; run
# this again only to change them.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/assets/Minigame}"
mkdir -p "$OUT/Sounds" "$OUT/Skins"
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

FF=(ffmpeg -hide_banner -loglevel error -y)
BITEXACT=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1 -threads 1)

# Short mono clips at 44.1 kHz, each with a quick fade so nothing clicks.
# perfect: a bright two-note chime; split: a soft wooden knock; UI: a short tick.
"${FF[@]}" -f lavfi -i "aevalsrc='0.45*exp(-6*t)*(sin(2*PI*880*t)+0.6*sin(2*PI*1320*t)*gte(t,0.07)+0.3*sin(2*PI*1760*t))':s=44100:d=0.45" \
  -af "afade=t=out:st=0.35:d=0.1" -ac 1 "${BITEXACT[@]}" "$OUT/Sounds/perfect.wav"
"${FF[@]}" -f lavfi -i "aevalsrc='0.7*exp(-28*t)*(sin(2*PI*(190-120*t)*t)+0.35*sin(2*PI*420*t))':s=44100:d=0.22" \
  -af "afade=t=out:st=0.17:d=0.05" -ac 1 "${BITEXACT[@]}" "$OUT/Sounds/split.wav"
"${FF[@]}" -f lavfi -i "aevalsrc='0.35*exp(-60*t)*sin(2*PI*1500*t)':s=44100:d=0.08" \
  -af "afade=t=out:st=0.06:d=0.02" -ac 1 "${BITEXACT[@]}" "$OUT/Sounds/UI.wav"

# The blocks' default picture: warm and cool diagonal bands that run on from block to block
# across every cut, with a fine light grid.
"${FF[@]}" -f lavfi -i "color=c=white:s=256x256:d=1" -frames:v 1 \
  -vf "geq=r='200+50*sin(2*PI*(X+Y)/256)':g='150+60*sin(2*PI*(X+Y)/256+2.1)':b='170+70*sin(2*PI*(X+Y)/256+4.2)',drawgrid=w=32:h=32:t=2:c=white@0.35" \
  "${BITEXACT[@]}" "$OUT/default-block.png"

# Skin thumbnails: one pattern each, 128 × 128.
skin() {
  "${FF[@]}" -f lavfi -i "color=c=white:s=128x128:d=1" -frames:v 1 -vf "$2" "${BITEXACT[@]}" "$OUT/Skins/skin$1.png"
}
skin 0 "geq=r='240':g='240':b='245',drawgrid=w=32:h=32:t=3:c=0x9aa6bf"
skin 1 "geq=r='255*0.95':g='140+60*sin(X/10)':b='90'"
skin 2 "geq=r='60+40*sin(Y/8)':g='170':b='210+40*sin(X/8)'"
skin 3 "geq=r='120+100*gt(mod(X+Y\,32)\,16)':g='200':b='120'"
skin 4 "geq=r='250':g='210+40*gt(hypot(mod(X\,32)-16\,mod(Y\,32)-16)\,9)':b='90+150*gt(hypot(mod(X\,32)-16\,mod(Y\,32)-16)\,9)'"
skin 5 "geq=r='150+90*gt(mod(floor(X/16)+floor(Y/16)\,2)\,0)':g='90':b='200'"
skin 6 "geq=r='40':g='40+180*gt(sin(X/6)*sin(Y/6)\,0)':b='70'"
echo "minigame media written to $OUT"
