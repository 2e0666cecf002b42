#!/usr/bin/env bash
# Makes one spoken MP3: make-sound.sh <out.mp3> <jingle 0|1> <sentence>
# Every option is pinned so the same sentence always gives the same file.
set -euo pipefail
out=$1 jingle=$2 text=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rate=22050
# A friendly, slow, clear voice.
espeak-ng -v en-gb+f3 -s 135 -p 55 -a 170 -g 4 -w "$tmp/voice.wav" -- "$text"
# Same format for every part; no dither so the result is repeatable.
sox -R -D "$tmp/voice.wav" -c 1 -b 16 "$tmp/speech.wav" rate $rate pad 0.15 0.25 norm -1
parts=("$tmp/speech.wav")
if [ "$jingle" = 1 ]; then
  # A cheerful rising arpeggio with a bright final chord.
  notes=(C5 E5 G5 C6)
  i=0
  for n in "${notes[@]}"; do
    sox -R -D -n -r $rate -c 1 -b 16 "$tmp/n$i.wav" synth 0.13 pluck "$n" fade 0 0.13 0.05
    parts_j+=("$tmp/n$i.wav"); i=$((i+1))
  done
  sox -R -D -n -r $rate -c 1 -b 16 "$tmp/chord.wav" synth 0.6 pluck C6 pluck E6 pluck G6 remix - fade 0 0.6 0.4
  sox -R -D "${parts_j[@]}" "$tmp/chord.wav" "$tmp/jingle.wav" norm -3
  parts=("$tmp/jingle.wav" "$tmp/speech.wav")
fi
sox -R -D "${parts[@]}" "$tmp/all.wav"
mkdir -p "$(dirname "$out")"
lame --quiet --noreplaygain -m m -b 64 --resample 22.05 "$tmp/all.wav" "$tmp/out.mp3"
mv "$tmp/out.mp3" "$out"
