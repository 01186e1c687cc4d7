#!/usr/bin/env bash
# The shelter's three sounds, made with sox into OUTDIR (16-bit PCM, mono,
# 22,050 Hz):
#   aircond.wav          4 s of air-conditioning hum that loops without a seam
#   aircondcryo.wav      the same machine turned down for the cryogenic sleep
#   action_activated.wav a short two-tone signal
# Usage: tools/sound/make-sounds.sh OUTDIR
#
# A loop is seamless when everything in it repeats with its length: the
# tones are whole multiples of 1/4 Hz, the fan's swell has a period of 4 s
# or 2 s, and the noise is made periodic by filtering it three times over
# and keeping the middle copy (the filters have settled by then, so the
# copy ends where it starts). sox -R draws the same noise on every run and
# -D leaves out the dither sox would otherwise add at random when it writes
# 16 bits, so the files are the same bytes on every machine.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
out=$1
mkdir -p "$out"
work=$(mktemp -d "$out/.sounds.XXXXXX")
trap 'rm -rf "$work"' EXIT

RATE=22050
LOOP=4  # s
FMT=(-r $RATE -c 1 -b 16 -e signed-integer)

# Three periods of the same noise, back to back.
sox -R -n "${FMT[@]}" "$work/noise.wav" synth $LOOP pinknoise
sox "$work/noise.wav" "$work/noise.wav" "$work/noise.wav" "$work/noise3.wav"

# hum FILE LOWPASS SWELL_HZ SWELL_DEPTH GAIN_DB: the fan's air through a
# low-pass, the motor's 50 Hz and its harmonics, a slow swell, then the
# middle period.
hum() {
    local file=$1 lowpass=$2 swell=$3 depth=$4 gain=$5
    sox -R "$work/noise3.wav" "${FMT[@]}" "$work/hum3.wav" \
        highpass 60 lowpass "$lowpass" lowpass "$lowpass" gain -6 \
        synth $((3 * LOOP)) sine mix 50 synth $((3 * LOOP)) sine mix 100 \
        synth $((3 * LOOP)) sine mix 150 synth $((3 * LOOP)) sine mix 175 \
        tremolo "$swell" "$depth" gain -n "$gain"
    sox -D "$work/hum3.wav" "${FMT[@]}" "$file" trim $LOOP $LOOP
}

hum "$work/aircond.wav" 900 0.5 25 -8
hum "$work/aircondcryo.wav" 500 0.25 15 -18

# The signal: a rising pair of tones with soft ends.
sox -D -n "${FMT[@]}" "$work/tone1.wav" synth 0.18 sine 880 sine mix 1760 fade q 0.01 0.18 0.06 gain -n -6
sox -D -n "${FMT[@]}" "$work/tone2.wav" synth 0.32 sine 1318.5 sine mix 2637 fade q 0.01 0.32 0.2 gain -n -6
sox -D "$work/tone1.wav" "$work/tone2.wav" "${FMT[@]}" "$work/action_activated.wav" gain -n -3

for f in aircond aircondcryo action_activated; do
    mv "$work/$f.wav" "$out/$f.wav"
done
