#!/usr/bin/env bash
# A new player's walk from the start of korrin-gl into the first mission,
# under a virtual display and with real input only: the intro plays and
# two presses of Escape skip it, the title menu shows over its level,
# Campaign leads to the profiles, a new profile is made by typing a name,
# the first mission is chosen from the mission page, it starts and its
# dialogue comes up; Alt+F4 ends the program with exit code 0. The
# screenshots stay under the build folder (e2e_shots/campaign_linux).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"

command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
e2e_build linux "$E2E_LINUX_BUILD" korrin-gl
e2e_make_scratch
e2e_start_display 1024x768x24

SHOTS="$E2E_LINUX_BUILD/e2e_shots/campaign_linux"
rm -rf "$SHOTS" && mkdir -p "$SHOTS"
CHECK="$KORRIN_ROOT/tests/e2e/campaign_check.py"
GAME_CHECK="$KORRIN_ROOT/tests/e2e/game_check.py"
FAILURES=()
failed() {
    echo "  FAILED: $*" >&2
    FAILURES+=("$*")
}
shot() {
    import -window root "$SHOTS/$1.png" 2>/dev/null || e2e_fail "cannot take a screenshot"
    echo "$SHOTS/$1.png"
}
check() { timeout 60 /usr/bin/python3 "$CHECK" "$@"; }
alive() {
    kill -0 "$E2E_PID" 2>/dev/null || {
        cat "$E2E_SCRATCH/game.log" >&2
        e2e_fail "the program ended by itself $1"
    }
}
# One xdotool run presses and lets go (starting xdotool can take half a
# second on a busy machine, which would stretch a hold made of two runs).
tap() { xdotool keydown "$1" sleep 0.15 keyup "$1"; }
# The game's cursor follows the mouse's motion: pushed into the top-left
# corner, then moved by the point's offsets.
point_at() {
    local i
    for i in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- -300 -300
        sleep 0.05
    done
    sleep 0.2
    xdotool mousemove_relative "$1" "$2"
    sleep 0.4
}
click_at() {
    point_at "$1" "$2"
    xdotool mousedown 1 sleep 0.15 mouseup 1
}
# wait_for SECONDS NAME CHECK ARGS...: screenshots until the check holds.
wait_for() {
    local seconds=$1 name=$2 i path
    shift 2
    for ((i = 0; i < seconds; i++)); do
        path=$(shot "$name")
        timeout 60 /usr/bin/python3 "$@" "$path" 2>/dev/null && return 0
        alive "while waiting for $name"
        sleep 1
    done
    timeout 60 /usr/bin/python3 "$@" "$path"
}

home="$E2E_SCRATCH/home"
mkdir -p "$home/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"' >"$home/.config/user-dirs.dirs"
export SDL_AUDIODRIVER=dummy
HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    "$E2E_LINUX_BUILD/programs/korrin-gl" >"$E2E_SCRATCH/game.log" 2>&1 &
E2E_PID=$!
id=$(e2e_wait_window Tarvels 60) || {
    cat "$E2E_SCRATCH/game.log" >&2
    e2e_fail "no window \"Tarvels\""
}
xdotool windowfocus "$id" 2>/dev/null

# The intro: black at first, then its piano fades in.
wait_for 20 intro "$CHECK" lit || failed "the intro shows nothing"
alive "during the intro"

# Escape skips the intro a phase at a time; the title menu comes over its
# level (the second phase can start slowly and miss a press).
for i in 1 2 3 4; do
    tap Escape
    sleep 1.5
    check title "$(shot title)" 2>/dev/null && break
done
wait_for 10 title "$CHECK" title || failed "no title menu after skipping the intro"
title="$SHOTS/title.png"

# Campaign (CTitle.txt: (0.38, 0.56), 240 x 36).
click_at 509 448
sleep 2
profiles=$(shot profiles)
check changed "$title" "$profiles" || failed "Campaign did not open the profiles page"

# New profile (Profile_template.txt: (0.06, 0.90), 220 x 32), a typed name,
# OK ((0.30, 0.60), 160 x 32).
click_at 171 707
sleep 1
xdotool type --delay 150 Ada
sleep 0.8
check name "$(shot name)" || failed "the typed name does not show"
click_at 387 477
sleep 2.5
missions=$(shot missions)
check changed "$profiles" "$missions" || failed "the new profile did not lead to the mission page"

# The first mission's tile (Missions.txt: column anchor 2 at (0.33, 0.28)).
point_at 338 215
sleep 0.5
shot mission-hover >/dev/null
xdotool mousedown 1 sleep 0.15 mouseup 1
# The mission's level loads, its HUD comes and, after the fade-in, its
# dialogue.
wait_for 60 mission "$GAME_CHECK" radar || failed "the mission did not start (no HUD radar)"
alive "while the mission loads"
wait_for 20 dialogue "$CHECK" dialogue || failed "no dialogue in the first mission"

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
echo "ok: intro, title over its level, new profile, first mission with its dialogue, Alt+F4 exits with 0 (shots in $SHOTS)"
