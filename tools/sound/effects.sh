#!/usr/bin/env bash
# Makes one sound effect with sox.
#
#   effects.sh <name> <out.wav> <work-dir>
#
# Every clip is mono 16-bit 44.1 kHz and is levelled to a common loudness (the loudest
# 100 ms window), so no clip stands out. sox runs with -R (repeatable), so noise is the
# same on every build.
set -euo pipefail

name=$1
out=$2
work=$3/$name
mkdir -p "$work"

rate=44100
SOX=(sox -R -V1)
GEN=(sox -R -V1 -n -r $rate -c 1 -b 16)

# Short-term loudness: RMS of the loudest 100 ms window, in dBFS.
loudness() { sox -R -V1 "$1" -n stats -w 0.1 2>&1 | awk '/^RMS Pk dB/ {print $4}'; }

# level <in> <out> <target dBFS>
level() {
    local now gain
    now=$(loudness "$1")
    gain=$(awk -v t="$3" -v n="$now" 'BEGIN {printf "%.3f", t - n}')
    "${SOX[@]}" "$1" -b 16 "$2" gain "$gain"
}

# seamless_loop <in> <out> <loop seconds> <crossfade seconds>
# The input must be loop+crossfade long. The tail past the loop is blended into the head
# with equal-power fades, so the last sample flows straight into the first.
seamless_loop() {
    local in=$1 o=$2 len=$(( $3 * rate )) fade
    fade=$(awk -v f="$4" -v r=$rate 'BEGIN {printf "%d", f * r}')
    "${SOX[@]}" "$in" "$work/head_in.wav" trim 0s ${fade}s fade q ${fade}s
    "${SOX[@]}" "$in" "$work/head_out.wav" trim ${len}s ${fade}s fade q 0 ${fade}s ${fade}s
    "${SOX[@]}" -m -v 1 "$work/head_in.wav" -v 1 "$work/head_out.wav" "$work/head.wav"
    "${SOX[@]}" "$in" "$work/body.wav" trim ${fade}s $(( len - fade ))s
    "${SOX[@]}" "$work/head.wav" "$work/body.wav" "$o"
}

# spray <loop seconds> <target> <synth and filter arguments...>
spray() {
    local len=$1 target=$2
    shift 2
    "${GEN[@]}" "$work/raw.wav" synth $(( len + 1 )) "$@"
    seamless_loop "$work/raw.wav" "$work/loop.wav" "$len" 0.5
    level "$work/loop.wav" "$out" "$target"
}

# One footstep: a low thud with a short gritty scuff on top.
# step <file> <thud lowpass Hz> <scuff highpass Hz>
step() {
    "${GEN[@]}" "$work/thud.wav" synth 0.16 brownnoise lowpass "$2" fade q 0.004 0.16 0.14
    "${GEN[@]}" "$work/scuff.wav" synth 0.07 pinknoise highpass "$3" fade q 0.002 0.07 0.06 gain -14
    "${SOX[@]}" -m -v 1 "$work/thud.wav" -v 1 "$work/scuff.wav" "$1"
}

case "$name" in
    # Spray loops, from a hard straight jet (bright hiss) to a soft wide fan (dull rush).
    Audio_A) spray 3 -19 whitenoise highpass 1200 equalizer 4500 1q 6 equalizer 9000 1q 3 ;;
    Audio_B) spray 3 -19.5 whitenoise highpass 700 equalizer 3200 1q 4 lowpass 11000 ;;
    Audio_C) spray 3 -20 pinknoise highpass 350 equalizer 2000 1q 3 lowpass 7000 ;;
    Audio_D) spray 3 -21 pinknoise highpass 180 equalizer 900 1q 3 lowpass 3500 tremolo 5 12 ;;

    # Menu click: a soft rounded pop.
    ButtonClick)
        "${GEN[@]}" "$work/pop.wav" synth 0.09 sine 1100-320 fade q 0.002 0.09 0.075
        "${GEN[@]}" "$work/tick.wav" synth 0.012 pinknoise highpass 3000 fade q 0.001 0.012 0.01 gain -12
        "${SOX[@]}" -m -v 1 "$work/pop.wav" -v 1 "$work/tick.wav" "$work/mix.wav"
        level "$work/mix.wav" "$out" -16 ;;

    # Nozzle button click: a brighter, woody double tick.
    ButtonClick_1)
        "${GEN[@]}" "$work/a.wav" synth 0.05 sine 1900 sine 2850 remix 1,2 fade q 0.001 0.05 0.045
        "${GEN[@]}" "$work/b.wav" synth 0.06 sine 1500 fade q 0.001 0.06 0.055 pad 0.045 0
        "${SOX[@]}" -m -v 1 "$work/a.wav" -v 0.7 "$work/b.wav" "$work/mix.wav"
        level "$work/mix.wav" "$out" -16 ;;

    # Turning the nozzle: a ratchet of three clicks, then a short hiss of water.
    Nozzle)
        for i in 0 1 2; do
            "${GEN[@]}" "$work/c$i.wav" synth 0.03 whitenoise bandpass $(( 2600 + i * 500 )) 2q \
                fade q 0.001 0.03 0.027 pad 0.$(( i * 7 ))0 0
        done
        "${GEN[@]}" "$work/hiss.wav" synth 0.3 pinknoise highpass 800 lowpass 6000 \
            fade q 0.08 0.3 0.2 gain -3 pad 0.22 0
        "${SOX[@]}" -m -v 0.6 "$work/c0.wav" -v 0.6 "$work/c1.wav" -v 0.6 "$work/c2.wav" -v 1 "$work/hiss.wav" \
            "$work/mix.wav"
        level "$work/mix.wav" "$out" -18 ;;

    # Footsteps loop: two steps a second, silent at both ends so the loop cannot click.
    Footsteps)
        step "$work/s1.wav" 700 2200
        step "$work/s2.wav" 560 1800
        "${SOX[@]}" "$work/s1.wav" "$work/p1.wav" pad 0.05 0
        "${SOX[@]}" "$work/s2.wav" "$work/p2.wav" pad 0.55 0
        "${SOX[@]}" -m -v 1 "$work/p1.wav" -v 1 "$work/p2.wav" "$work/mix.wav" pad 0 0.5 trim 0s ${rate}s
        level "$work/mix.wav" "$out" -17 ;;

    # Win jingle: a rising plucked arpeggio that lands on a bright chord.
    Win)
        notes=(C5:0 E5:0.11 G5:0.22 C6:0.33 E6:0.44 G5:0.44 C5:0.44)
        args=()
        for i in "${!notes[@]}"; do
            note=${notes[$i]%%:*}
            at=${notes[$i]##*:}
            "${GEN[@]}" "$work/n$i.wav" synth 1.3 pluck "$note" fade q 0.003 1.3 0.9 pad "$at" 0
            args+=(-v 1 "$work/n$i.wav")
        done
        "${SOX[@]}" -m "${args[@]}" "$work/mix.wav" reverb 25 50 60 fade q 0 1.9 0.5 pad 0 0.05
        level "$work/mix.wav" "$out" -16 ;;

    # A piece washed clean: a short bright bell, two partials ringing out, then a softer
    # fifth above.
    PartClean)
        "${GEN[@]}" "$work/a.wav" synth 0.7 sine 1568 sine 3920 remix 1,2 fade q 0.002 0.7 0.65
        "${GEN[@]}" "$work/b.wav" synth 0.6 sine 2349 sine 5870 remix 1,2 fade q 0.002 0.6 0.55 pad 0.08 0
        "${SOX[@]}" -m -v 1 "$work/a.wav" -v 0.6 "$work/b.wav" "$work/mix.wav" reverb 15 50 40 \
            fade q 0 0.8 0.3
        level "$work/mix.wav" "$out" -16 ;;

    *)
        echo "effects.sh: unknown clip '$name'" >&2
        exit 2 ;;
esac
