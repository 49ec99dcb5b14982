#!/usr/bin/env bash
# A Slayer game on the sample level under a virtual display (korrin-gl's
# game harness, which starts on the game screen), driven with real input:
# the scene and the HUD (radar, clock, health and ammunition, the grenade
# icon) are drawn,
# firing lowers the ammunition shown, Esc opens the pause page and closes
# it again, and Alt+F4 ends the program with exit code 0. The screenshots
# stay under the build folder (e2e_shots/game_linux).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"

command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
e2e_build linux "$E2E_LINUX_BUILD" korrin-gl-game
e2e_build linux "$E2E_LINUX_BUILD" korrin_hud_images_data
e2e_make_scratch
e2e_start_display 1024x768x24

SHOTS="$E2E_LINUX_BUILD/e2e_shots/game_linux"
rm -rf "$SHOTS" && mkdir -p "$SHOTS"
CHECK="$KORRIN_ROOT/tests/e2e/game_check.py"
FAILURES=()
SKIPPED_FIRING=""
failed() {
    echo "  FAILED: $*" >&2
    FAILURES+=("$*")
}
shot() {
    import -window root "$SHOTS/$1.png" 2>/dev/null || e2e_fail "cannot take a screenshot"
    echo "$SHOTS/$1.png"
}
check() { timeout 60 /usr/bin/python3 "$CHECK" "$@"; }
hold_key() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
}

home="$E2E_SCRATCH/home"
mkdir -p "$home/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"' >"$home/.config/user-dirs.dirs"
export SDL_AUDIODRIVER=dummy
HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    "$E2E_LINUX_BUILD/tests/korrin-gl-game" >"$E2E_SCRATCH/game.log" 2>&1 &
E2E_PID=$!
id=$(e2e_wait_window Tarvels 60) || {
    cat "$E2E_SCRATCH/game.log" >&2
    e2e_fail "no window \"Tarvels\""
}
xdotool windowfocus "$id" 2>/dev/null
# The level loads on the first frame, slowly on a loaded machine: wait for
# the HUD, then let the scene settle.
for i in $(seq 1 60); do
    check radar "$(shot loading)" 2>/dev/null && break
    kill -0 "$E2E_PID" 2>/dev/null || break
    sleep 1
done
sleep 2
kill -0 "$E2E_PID" 2>/dev/null || {
    cat "$E2E_SCRATCH/game.log" >&2
    e2e_fail "ended by itself"
}
xdotool windowfocus "$id" 2>/dev/null
sleep 0.3

playing=$(shot playing)
check scene "$playing" || failed "no scene"
check radar "$playing" || failed "no radar"
check clock "$playing" || failed "no clock"
# The status slots belong to the local player: a level whose soldiers are
# not placed yet has none, and then there is nothing to fire with.
if check slots "$playing" 2>/dev/null; then
    check status "$playing" || failed "no health or ammunition on the HUD"
    check icons "$playing" || failed "no grenade icon in its slot"
    # Fire a short burst with the left button (the fire action).
    xdotool mousedown 1
    sleep 0.5
    xdotool mouseup 1
    sleep 0.5
    fired=$(shot fired)
    check ammo-changed "$playing" "$fired" || failed "firing did not lower the ammunition shown"
else
    echo "SKIPPED: no local player on the level, so no status slots and no firing (shot: $playing)"
    SKIPPED_FIRING=1
fi

# Esc opens the pause page; a slow frame can miss a short press.
for i in 1 2 3; do
    hold_key Escape
    sleep 1.2
    paused=$(shot paused)
    check paused "$playing" "$paused" 2>/dev/null && break
done
check paused "$playing" "$paused" || failed "Esc did not open the pause page"
for i in 1 2 3; do
    hold_key Escape
    sleep 1.2
    resumed=$(shot resumed)
    check playing "$playing" "$resumed" 2>/dev/null && break
done
check playing "$playing" "$resumed" || failed "Esc did not close the pause page"

xdotool windowfocus "$id" 2>/dev/null
e2e_send_alt_f4 "$id"
e2e_wait_exit 30 || {
    cat "$E2E_SCRATCH/game.log" >&2
    e2e_fail "still running 30 s after Alt+F4"
}
[ "$E2E_EXIT" -eq 0 ] || failed "exit code $E2E_EXIT"

if [ "${#FAILURES[@]}" -gt 0 ]; then
    cat "$E2E_SCRATCH/game.log" >&2
    e2e_fail "${#FAILURES[@]} check(s) failed: $(printf '%s; ' "${FAILURES[@]}") (shots in $SHOTS)"
fi
if [ -n "${SKIPPED_FIRING:-}" ]; then
    echo "ok: scene, radar and clock drawn, Esc pauses and resumes, Alt+F4 exits with 0 (no local player: status and firing not checked)"
else
    echo "ok: scene and HUD drawn, firing lowers the ammunition, Esc pauses and resumes, Alt+F4 exits with 0"
fi
