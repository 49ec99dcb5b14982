#!/usr/bin/env bash
# The frames the visual tests saved (PPM, which the checks read) as PNG as
# well, for people to look at: frames_to_png.sh FOLDER. Only the frames newer
# than their picture, in one run of ImageMagick. CTest runs it once after
# every shard of the visual programs, not each shard over the whole folder.
set -uo pipefail
folder=$1
command -v mogrify >/dev/null || { echo "SKIPPED: ImageMagick is not installed"; exit 77; }
frames=()
for frame in "$folder"/*.ppm; do
    [ -e "$frame" ] && [ "$frame" -nt "${frame%.ppm}.png" ] && frames+=("$frame")
done
[ "${#frames[@]}" -gt 0 ] || { echo "no new frames in $folder"; exit 0; }
# The fastest compression: the pictures are for looking at, and the best
# took four times as long (272 frames: 23.6 s of processor time, now 6.3)
# for files an eighth smaller.
mogrify -define png:compression-level=1 -format png "${frames[@]}" || exit 1
echo "${#frames[@]} frames as PNG in $folder"
