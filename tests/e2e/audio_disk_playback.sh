#!/usr/bin/env bash
# The Linux sound device end to end: the playback check plays a synthesized
# gunshot (at 0.2 s, to the listener's right) and then a stereo track (from
# 1.0 s, once, to its end) through the game's sound manager and mixer on
# SDL2's "disk" audio driver, which writes the mixed 44100 Hz 16-bit stereo
# output to a file. The file must be as long as the run, silent before the
# gunshot, carry the gunshot on the right, and carry the track from start to
# end. The track is the title's 2.5-s swirl: four times the stream ring's
# size, so it is refilled and wraps several times, in a few seconds.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"

e2e_build linux "$E2E_LINUX_BUILD" korrin_sounds_data
e2e_build linux "$E2E_LINUX_BUILD" korrin_audio_play
e2e_make_scratch

out="$E2E_SCRATCH/mix.raw"
facts=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out" \
    "$E2E_LINUX_BUILD/tools/sounds/korrin_audio_play" 'data\sounds\titleintro\swirlin0.ogg' 20 2>"$E2E_SCRATCH/stderr") ||
    e2e_fail "the playback check failed: $(cat "$E2E_SCRATCH/stderr")"
[ -s "$out" ] || e2e_fail "no audio was written"

music=$(sed -n 's/^music_seconds=//p' <<<"$facts")
elapsed=$(sed -n 's/^elapsed=//p' <<<"$facts")
[ -n "$music" ] && [ -n "$elapsed" ] || e2e_fail "unexpected output: $facts"

/usr/bin/python3 - "$out" "$music" "$elapsed" <<'EOF' || e2e_fail "the written audio is wrong"
import array, math, sys

path, music, elapsed = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
samples = array.array("h")
with open(path, "rb") as f:
    samples.frombytes(f.read())
if sys.byteorder != "little":
    samples.byteswap()
rate = 44100
frames = len(samples) // 2
seconds = frames / rate
failures = []

def rms(start, end, channel):
    a, b = int(start * rate), min(int(end * rate), frames)
    if b <= a:
        return 0.0
    return math.sqrt(sum(samples[2 * i + channel] ** 2 for i in range(a, b)) / (b - a))

print(f"written {seconds:.2f} s, run {elapsed:.2f} s, track {music:.2f} s")
if abs(seconds - elapsed) > 0.4:
    failures.append(f"{seconds:.2f} s written for a {elapsed:.2f} s run")
if seconds < 1.0 + music:
    failures.append(f"{seconds:.2f} s written, the track alone ends at {1.0 + music:.2f} s")

quiet = max(rms(0.0, 0.15, 0), rms(0.0, 0.15, 1))
left, right = rms(0.2, 0.95, 0), rms(0.2, 0.95, 1)
print(f"before the shot {quiet:.0f}; shot left {left:.0f} right {right:.0f}")
if quiet > 30:
    failures.append(f"not silent before the gunshot (rms {quiet:.0f})")
if right < 500 or left > right / 4:
    failures.append(f"the gunshot is not loud on the right (left {left:.0f}, right {right:.0f})")

t = 1.1
while t + 0.5 <= 1.0 + music - 0.3:
    level = min(rms(t, t + 0.5, 0), rms(t, t + 0.5, 1))
    if level < 300:
        failures.append(f"the track is missing at {t:.2f} s (rms {level:.0f})")
    t += 0.5
print(f"track checked in 0.5-s windows up to {t:.2f} s")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
EOF
echo "ok"
