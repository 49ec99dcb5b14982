#!/usr/bin/env bash
# Korrin-D3D.exe on the Direct3D 9 back end, under Wine and a virtual
# display of the game's resolution (the device is full-screen 1024 x 768):
# it starts on the intro (a capability warning box, should one appear, is
# answered), Escape skips the intro to the title menu, it draws its cursor,
# opens the debug console on F8 and closes on Alt+F4 with exit code 0,
# leaving its per-user files in a scratch folder.
#
# The run uses a private Wine prefix inside the scratch folder, made with
# HOME pointing at the scratch folder, so the per-user folder lands there;
# its Wine server and the display are stopped at the end, whatever happens.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"

command -v wine >/dev/null || e2e_fail "wine is not installed"
command -v import >/dev/null || e2e_fail "imagemagick (import) is not installed"

e2e_build windows "$E2E_WINDOWS_BUILD" Korrin-D3D
e2e_build linux "$E2E_LINUX_BUILD" korrin_data
e2e_make_scratch

# A display of exactly the game's resolution: full-screen Direct3D cannot
# change the mode of a virtual display.
start_xvfb display 1024x768x24 || e2e_fail "no virtual display"
export DISPLAY="$display"

export HOME="$E2E_SCRATCH/home"
export WINEPREFIX="$E2E_SCRATCH/prefix"
mkdir -p "$HOME"
e2e_on_cleanup "WINEPREFIX='$WINEPREFIX' timeout 20 wineserver -k 2>/dev/null"
timeout 180 wineboot -i >/dev/null 2>&1 || e2e_fail "cannot create a Wine prefix"
timeout 60 wineserver -w 2>/dev/null
user_folder="$HOME/Tarvels"

# max_brightness FILE W H X Y: the brightest pixel of a region, 0..1.
max_brightness() {
    convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format '%[fx:maxima]' info: 2>/dev/null
}
# brighter A B: exit 0 when A > B.
brighter() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

screen_check() { timeout 60 /usr/bin/python3 "$KORRIN_ROOT/tests/visual/screen_check.py" "$@"; }

e2e_keep_shots "$E2E_WINDOWS_BUILD/e2e_shots/d3d9_start_console_close"
e2e_state_lines game wine
wine "$E2E_WINDOWS_BUILD/programs/Korrin-D3D.exe" >"$E2E_SCRATCH/game.log" 2>&1 &
E2E_PID=$!
id=$(e2e_wait_window Tarvels 60) || {
    cat "$E2E_SCRATCH/game.log" >&2
    e2e_fail "no window \"Tarvels\""
}
# A capability warning box blocks start-up until it is answered.
for _ in $(seq 1 10); do
    box=$(xdotool search --onlyvisible --name '^warning$' 2>/dev/null | head -n1)
    if [ -n "$box" ]; then
        echo "answering the capability warning box"
        e2e_focus "$box"
        xdotool key Return
        break
    fi
    sleep 0.3
done
geometry=$(e2e_window_geometry "$id")
[ "$geometry" = "0 0 1024 768" ] || e2e_fail "window geometry is $geometry, not 0 0 1024 768"

# The intro plays first; Escape skips it a phase at a time, until the
# title menu shows over its level.
e2e_run_to_title game "$id"

# The title menu: the cursor sprite sits at the game's cursor position, the
# top-left corner until the mouse moves; no console yet.
before=$(e2e_shot "$E2E_SHOTS/before.png")
cursor=$(max_brightness "$before" 24 24 0 0)
[ -n "$cursor" ] || e2e_fail "cannot measure the screenshot"
# The white crosshair outshines the sky of the corner, even at noon.
brighter "$cursor" 0.8 || e2e_fail "no cursor drawn at the top-left corner (brightest $cursor)"
screen_check no-console "$before" || e2e_fail "a console before F8"
echo "title menu and cursor drawn (corner brightest $cursor)"

# F8, held for a few polled frames but less than the console's 0.25 s
# toggle time (a longer hold closes it again), opens the pane at the top:
# its dark blue log box framed by lighter lines. A slow frame (a loaded
# machine) can miss a short press: press again, only while nothing opened.
# The console is told by its framed log box, not by how much it darkens the
# sky: the title's level runs its day, so the sky behind the half-transparent
# pane brightens and darkens by itself from one shot to the next.
for attempt in 1 2 3 4; do
    xdotool keydown F8 sleep 0.12 keyup F8
    sleep 1.5
    console=$(e2e_shot "$E2E_SHOTS/console.png")
    screen_check console "$console" >/dev/null 2>&1 && break
    echo "no console after F8 press $attempt"
done
screen_check console "$console" >/dev/null || e2e_fail "no console pane after F8"
echo "console open"

e2e_close_by_alt_f4 Korrin-D3D "$E2E_SCRATCH/game.log" "$id"
[ "$E2E_EXIT" -eq 0 ] || {
    cat "$E2E_SCRATCH/game.log" >&2
    e2e_fail "exit code $E2E_EXIT"
}
e2e_check_user_files "$user_folder"
echo "Korrin-D3D: cursor, console on F8, Alt+F4 with exit code 0"
echo "ok"
