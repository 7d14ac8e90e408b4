#!/usr/bin/env bash
# Renders the music score and keeps exactly its second pass.
#
#   music.sh <score.mid> <soundfont.sf2> <out.wav> <work-dir>
#
# The score plays the tune twice. The second pass starts with the first pass's release and
# reverb tails already sounding, which is what the listener hears when the clip wraps, so
# the cut loops without a seam.
set -euo pipefail

mid=$1
sf2=$2
out=$3
work=$4
mkdir -p "$work"

rate=44100
loop_samples=$(( 768 * rate / 10 ))  # 32 bars at 100 beats a minute: 76.8 s
target=-18                           # loudest 100 ms window, dBFS, in line with the effects

# No audio driver, no shell, no MIDI input; fixed rate and gain keep the render repeatable.
fluidsynth -n -i -q -r $rate -g 0.6 -T wav -O s16 -F "$work/MainBgm_full.wav" "$sf2" "$mid" >/dev/null
sox -V1 "$work/MainBgm_full.wav" "$work/MainBgm_loop.wav" trim ${loop_samples}s ${loop_samples}s

now=$(sox -V1 "$work/MainBgm_loop.wav" -n stats -w 0.1 2>&1 | awk '/^RMS Pk dB/ {print $4}')
gain=$(awk -v t=$target -v n="$now" 'BEGIN {printf "%.3f", t - n}')
sox -V1 "$work/MainBgm_loop.wav" -b 16 "$out" gain "$gain"
