#!/usr/bin/env bash
# The player's soldier walks into a tree trunk on the sample level and is
# stopped by it (or slides round it), never through it: korrin-gl's game
# harness under a virtual display, driven with real input. The harness
# plants a tree ten units from the player where the way is open
# (KORRIN_HARNESS_TREE_AHEAD; the level's own trees stand where the scatter
# happened to put them); the debug console, opened with F8, switches the
# bots' brains off ("disable ai", so that nobody walks into the way) and
# shows the player's and the camera's positions ("show playerpos", "show
# campos"), which the harness also writes among its value lines. The mouse
# turns the view until it looks at the trunk, W is held long enough to
# carry him well past it, and every position he had on the way is checked
# against the trunk (tests/e2e/obstacle_check.py). The shots stay under the
# build folder (e2e_shots/obstacle_walk_linux).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"
source "$KORRIN_ROOT/tests/e2e/game_steps.bash"

e2e_linux_game_setup korrin-gl-game

GAME_SHOTS="$E2E_LINUX_BUILD/e2e_shots/obstacle_walk_linux"
rm -rf "$GAME_SHOTS" && mkdir -p "$GAME_SHOTS"
OBSTACLE_CHECK="$KORRIN_ROOT/tests/e2e/obstacle_check.py"
screen_check() { timeout 60 /usr/bin/python3 "$KORRIN_ROOT/tests/visual/screen_check.py" "$@"; }

# obstacle_console OPEN|CLOSE: F8 until the console pane is (not) drawn. A
# press is held for a few frames but less than the console's 0.25 s toggle
# time; a slow frame can miss it, so it is pressed again while nothing
# changed.
obstacle_console() {
    local want=console attempt
    [ "$1" = CLOSE ] && want=no-console
    for attempt in 1 2 3 4; do
        screen_check "$want" "$(game_shot console)" >/dev/null 2>&1 && return 0
        xdotool keydown F8 sleep 0.12 keyup F8
        sleep 1.2
    done
    screen_check "$want" "$(game_shot console)" >/dev/null 2>&1
}

# obstacle_command TEXT: typed into the open console and run with Return.
obstacle_command() {
    xdotool type --delay 60 "$1"
    sleep 0.3
    xdotool key Return
    sleep 0.5
}

name=obstacle
e2e_state_lines "$name"
KORRIN_HARNESS_TIME_OF_DAY=0.5 KORRIN_HARNESS_TREE_AHEAD=10 "${E2E_HOME_ENV[@]}" \
    "$E2E_LINUX_BUILD/tests/korrin-gl-game" >"$E2E_SCRATCH/$name.log" 2>&1 &
E2E_PID=$!
id=$(e2e_wait_window Tarvels 90) || {
    cat "$E2E_SCRATCH/$name.log" >&2
    e2e_fail "$name: no window \"Tarvels\""
}
e2e_focus "$id"
game_wait_hud "$name"
e2e_focus "$id"
tree=$(e2e_wait_state tree '.+' 10) || e2e_fail "$name: the harness planted no tree"
[ "$tree" != none ] || e2e_fail "$name: no open way around the player for a tree"
echo "$name: a tree planted at $tree"

obstacle_console OPEN || e2e_fail "$name: F8 opened no console"
obstacle_command "disable ai"
obstacle_command "show playerpos"
obstacle_command "show campos"
obstacle_console CLOSE || e2e_fail "$name: F8 did not close the console"
e2e_wait_state "watch playerpos" '\(.*\)' 10 >/dev/null || e2e_fail "$name: the console shows no playerpos"
e2e_wait_state "watch campos" '\(.*\)' 10 >/dev/null || e2e_fail "$name: the console shows no campos"

# The view turned to the trunk; the shot shows it ahead.
distance=$(timeout 120 /usr/bin/python3 "$OBSTACLE_CHECK" aim "$E2E_STATE") || {
    game_shot not-aimed >/dev/null
    e2e_fail "$name: the view could not be turned to the tree"
}
game_shot aimed >/dev/null
echo "$name: looking at the tree, $distance away"

# Held long enough to carry him five units past the trunk at a soldier's
# pace (five or six units a second), with a shot as he comes to it.
from=$(wc -l <"$E2E_STATE")
arrive=$(awk -v d="$distance" 'BEGIN { printf "%.1f", d / 6.0 }')
xdotool keydown w
sleep "$arrive"
game_shot at-trunk >/dev/null
sleep 1.5
xdotool keyup w
e2e_wait_state_quiet 1 10 || true
game_shot walked >/dev/null
timeout 60 /usr/bin/python3 "$OBSTACLE_CHECK" walk "$E2E_STATE" "$from" || {
    cat "$E2E_SCRATCH/$name.log" >&2
    e2e_fail "$name: the trunk did not stop the player (shots in $GAME_SHOTS)"
}

e2e_close_by_alt_f4 "$name" "$E2E_SCRATCH/$name.log" "$id"
[ "$E2E_EXIT" -eq 0 ] || e2e_fail "$name: exit code $E2E_EXIT"
echo "$name: the player walked at a tree trunk: it stopped him or turned him aside, never let him through"
echo "ok"
