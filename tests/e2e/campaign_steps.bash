# The steps of a new player's walk through the menus, shared by the campaign
# checks and the bot games started from the menus (sourced after
# e2e_lib.bash; the name does not end in .sh, so scripts/test does not run it
# as a check).
#
# All input is real (XTEST through xdotool) on the program's window at the
# top-left of the screen; the positions below are the layouts' fractions
# (data/menu) of the window's real size (campaign_window_size). Screenshots go to $CAMPAIGN_SHOTS, checked with
# tests/e2e/campaign_check.py and tests/e2e/game_check.py.
#
#   campaign_short_data FOLDER         a copy of data/ where the first mission is short
#   campaign_begin SHOTS               a fresh shots folder and failure list
#   campaign_shots_into SHOTS          a fresh shots folder for the next shots
#   campaign_start NAME COMMAND...     starts the program, waits for its window
#   campaign_skip_intro                the intro shows, Escape skips it to the title
#   campaign_open_profiles             Campaign on the title opens the profiles
#   campaign_new_profile NAME          a new profile typed in leads to the missions
#   campaign_start_first_mission       the first tile starts it; HUD and dialogue show
#   campaign_complete_first_mission    the player answers the dialogue and fights until
#                                      the mission is complete and the next one opens
#   campaign_quit                      Alt+F4 ends the program with exit code 0
#   campaign_end MESSAGE               fails with the list of failed checks, or
#                                      prints "ok: MESSAGE"

CAMPAIGN_CHECK="$KORRIN_ROOT/tests/e2e/campaign_check.py"
CAMPAIGN_GAME_CHECK="$KORRIN_ROOT/tests/e2e/game_check.py"
CAMPAIGN_SHOTS=""
CAMPAIGN_LOG=""
CAMPAIGN_NAME=""
CAMPAIGN_WINDOW=""
CAMPAIGN_FAILURES=()

campaign_failed() {
    echo "  FAILED: ${CAMPAIGN_NAME:+$CAMPAIGN_NAME: }$*" >&2
    CAMPAIGN_FAILURES+=("${CAMPAIGN_NAME:+$CAMPAIGN_NAME: }$*")
}

# campaign_short_data FOLDER: FOLDER/data mirrors the tree's data/ (built
# assets included) through links, except that the first mission is quick to
# play: its level keeps the player's squad and the land but holds a single
# enemy straight in the player's line of fire, told to hold its ground there,
# and its dialogue lines last a second each (the line that waits for a key
# still waits). A program started with CAMPAIGN_RUN_DIR=FOLDER plays from it.
#
# The player (the file's first soldier) stands at (160, 100) with yaw 1.69:
# a soldier faces (cos yaw, -sin yaw), so 7 m ahead is (159.17, 93.05). The
# enemy there faces back (yaw -1.45); its side's goal, moved onto it with a
# small radius, keeps it from walking off to the ridge during the dialogue.
CAMPAIGN_ENEMY_AT=${CAMPAIGN_ENEMY_AT:-(159.17,93.05,0.00)}
campaign_short_data() {
    local folder=$1
    mkdir -p "$folder" || e2e_fail "no folder $folder"
    cp -as "$KORRIN_ROOT/data" "$folder/" || e2e_fail "cannot mirror data/ into $folder"
    local level="$folder/data/levels/mission01.txt" dialogue="$folder/data/dialogue/dialogue01.txt"
    rm -f "$level" "$dialogue"
    awk -v enemy="1	0	$CAMPAIGN_ENEMY_AT	-1.45" -v goal="1	1	2.0	$CAMPAIGN_ENEMY_AT" '
        /^Soldiers$/ { soldiers = 1; print; next }
        soldiers && /^cnt:/ { next }
        soldiers && /^tarvel/ { header = $0; next }
        soldiers && /^[0-9]/ { if ($1 == "0") kept[++n] = $0; next }
        soldiers {
            print "cnt: " (n + 1); print header
            for (i = 1; i <= n; i++) print kept[i]
            print enemy; print; soldiers = 0; next
        }
        /^Goals$/ { goals = 1; print; next }
        goals && /^1\t/ { print goal; next }
        goals && /^$/ { goals = 0 }
        { print }' "$KORRIN_ROOT/data/levels/mission01.txt" >"$level" || e2e_fail "cannot write $level"
    awk 'NR > 2 && $1 + 0 <= 99 { sub(/^[^ \t]+/, "1.0") } { print }' \
        "$KORRIN_ROOT/data/dialogue/dialogue01.txt" >"$dialogue" || e2e_fail "cannot write $dialogue"
}

# campaign_path PATH: PATH made absolute against the source tree (programs
# run from CAMPAIGN_RUN_DIR).
campaign_path() {
    case $1 in
    /*) echo "$1" ;;
    *) echo "$KORRIN_ROOT/$1" ;;
    esac
}

campaign_begin() {
    CAMPAIGN_FAILURES=()
    campaign_shots_into "$1"
}

# campaign_shots_into FOLDER: later shots go to a fresh FOLDER.
campaign_shots_into() {
    CAMPAIGN_SHOTS=$1
    rm -rf "$CAMPAIGN_SHOTS" && mkdir -p "$CAMPAIGN_SHOTS"
}

# campaign_shot NAME: the whole screen into $CAMPAIGN_SHOTS/NAME.png; prints
# the path.
campaign_shot() { e2e_shot "$CAMPAIGN_SHOTS/$1.png"; }

campaign_check() { timeout 60 /usr/bin/python3 "$CAMPAIGN_CHECK" "$@"; }
campaign_game_check() { timeout 60 /usr/bin/python3 "$CAMPAIGN_GAME_CHECK" "$@"; }

campaign_log_tail() { tail -n 60 "$CAMPAIGN_LOG" >&2; }

# campaign_alive WHEN: fails at once when the program has ended by itself.
campaign_alive() {
    kill -0 "$E2E_PID" 2>/dev/null || {
        campaign_log_tail
        e2e_fail "${CAMPAIGN_NAME:+$CAMPAIGN_NAME: }the program ended by itself $1"
    }
}

# One xdotool run presses and lets go (starting xdotool can take half a
# second on a busy machine, which would stretch a hold made of two runs).
campaign_tap() { xdotool keydown "$1" sleep "${2:-0.15}" keyup "$1"; }

# The game's cursor follows the mouse's motion: pushed into the top-left
# corner, then moved by the point's offsets.
campaign_point_at() {
    local i
    for i in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- -300 -300
        sleep 0.05
    done
    sleep 0.2
    xdotool mousemove_relative "$1" "$2"
    sleep 0.4
}

# Held long enough for a frame to see it on a busy machine (the menus look
# at the button's state once a frame).
campaign_click() { xdotool mousedown 1 sleep 0.4 mouseup 1; }

# The size of the program's window (menus place widgets at fractions of it);
# campaign_check.py reads it too. campaign_window_size sets it from the
# window itself.
export KORRIN_E2E_WINDOW="1024x768"

# campaign_window_size: KORRIN_E2E_WINDOW := the window's size now.
campaign_window_size() {
    local geometry
    geometry=$(e2e_window_geometry "$CAMPAIGN_WINDOW")
    set -- $geometry
    [ $# -eq 4 ] && [ "$3" -gt 0 ] && [ "$4" -gt 0 ] || e2e_fail "${CAMPAIGN_NAME:+$CAMPAIGN_NAME: }no window size ($geometry)"
    KORRIN_E2E_WINDOW="${3}x${4}"
}

# campaign_layout_point X Y W H: prints the middle of a layout widget whose
# top-left corner is at the fractions (X, Y) of the window and whose size is
# W x H pixels.
campaign_layout_point() {
    local size=$KORRIN_E2E_WINDOW
    awk -v fx="$1" -v fy="$2" -v w="$3" -v h="$4" -v sw="${size%x*}" -v sh="${size#*x}" \
        'BEGIN { printf "%d %d\n", fx * sw + w / 2, fy * sh + h / 2 }'
}

# campaign_widget X Y W H: points at that widget's middle and clicks it.
campaign_widget() {
    campaign_point_at $(campaign_layout_point "$@")
    campaign_click
}

campaign_click_at() {
    campaign_point_at "$1" "$2"
    campaign_click
}

# campaign_wait_for SECONDS NAME CHECK_SCRIPT ARGS...: screenshots until the
# check holds; the last try's message is shown when it never does.
campaign_wait_for() {
    local seconds=$1 name=$2 i path
    shift 2
    for ((i = 0; i < seconds; i++)); do
        path=$(campaign_shot "$name")
        timeout 60 /usr/bin/python3 "$@" "$path" 2>/dev/null && return 0
        campaign_alive "while waiting for $name"
        sleep 1
    done
    timeout 60 /usr/bin/python3 "$@" "$path"
}

# campaign_start NAME COMMAND...: runs the program (its output into
# $E2E_SCRATCH/NAME.log, its value lines into $E2E_SCRATCH/NAME.state) and
# waits for its window; sets CAMPAIGN_WINDOW.
campaign_start() {
    CAMPAIGN_NAME=$1
    shift
    CAMPAIGN_LOG="$E2E_SCRATCH/$CAMPAIGN_NAME.log"
    e2e_state_lines "$CAMPAIGN_NAME" "$1"
    (cd "${CAMPAIGN_RUN_DIR:-$KORRIN_ROOT}" && exec "$@") >"$CAMPAIGN_LOG" 2>&1 &
    E2E_PID=$!
    CAMPAIGN_WINDOW=$(e2e_wait_window Tarvels 90) || {
        campaign_log_tail
        campaign_shot no-window >/dev/null
        e2e_fail "$CAMPAIGN_NAME: no window \"Tarvels\""
    }
    xdotool windowfocus "$CAMPAIGN_WINDOW" 2>/dev/null
    campaign_window_size
}

# campaign_skip_intro: the intro shows a picture (black at first, then its
# piano fades in); Escape skips it a phase at a time until the title menu
# comes over its level (the second phase can start slowly and miss a press).
# The title's shot is $CAMPAIGN_SHOTS/title.png.
campaign_skip_intro() {
    local i
    campaign_wait_for 30 intro "$CAMPAIGN_CHECK" lit || campaign_failed "the intro shows nothing"
    campaign_alive "during the intro"
    for i in 1 2 3 4; do
        campaign_tap Escape
        sleep 1.5
        campaign_check title "$(campaign_shot title)" 2>/dev/null && break
    done
    campaign_wait_for 10 title "$CAMPAIGN_CHECK" title || campaign_failed "no title menu after skipping the intro"
}

# campaign_open_profiles: Campaign (CTitle.txt: (0.38, 0.56), 240 x 36) opens
# the profiles page ($CAMPAIGN_SHOTS/profiles.png).
campaign_open_profiles() {
    local profiles
    campaign_widget 0.38 0.56 240 36
    sleep 2
    profiles=$(campaign_shot profiles)
    campaign_check changed "$CAMPAIGN_SHOTS/title.png" "$profiles" ||
        campaign_failed "Campaign did not open the profiles page"
}

# campaign_new_profile NAME: New profile (Profile_template.txt: (0.06, 0.90),
# 220 x 32), the typed name, OK ((0.30, 0.60), 160 x 32); the new profile
# leads to the mission page ($CAMPAIGN_SHOTS/missions.png).
campaign_new_profile() {
    local missions
    campaign_widget 0.06 0.90 220 32
    sleep 1
    xdotool type --delay 150 "$1"
    sleep 0.8
    campaign_check name "$(campaign_shot name)" || campaign_failed "the typed name does not show"
    campaign_widget 0.30 0.60 160 32
    sleep 2.5
    missions=$(campaign_shot missions)
    campaign_check changed "$CAMPAIGN_SHOTS/profiles.png" "$missions" ||
        campaign_failed "the new profile did not lead to the mission page"
}

# campaign_start_first_mission: the first mission's tile (Missions.txt:
# column anchor 2 at (0.33, 0.28)) starts it; its level loads, its HUD comes
# and, after the fade-in, its dialogue.
campaign_start_first_mission() {
    campaign_point_at $(campaign_layout_point 0.33 0.28 0 0)
    sleep 0.5
    campaign_shot mission-hover >/dev/null
    campaign_click
    campaign_wait_for 90 mission "$CAMPAIGN_GAME_CHECK" radar || campaign_failed "the mission did not start (no HUD radar)"
    campaign_alive "while the mission loads"
    campaign_wait_for 20 dialogue "$CAMPAIGN_CHECK" dialogue || campaign_failed "no dialogue in the first mission"
}

# campaign_complete_first_mission: a key answers the dialogue's last
# question, then the player, not turning, fires ahead in long bursts at the
# enemy standing in its line of fire (its squad fights too) until the enemy
# side is beaten: "Mission Complete" shows, the screen fades
# and the mission page comes back with the second mission open.
campaign_complete_first_mission() {
    local i shot checks=()
    rm -f "$CAMPAIGN_SHOTS/complete.png"
    for ((i = 0; i < 150; i++)); do
        campaign_alive "during the first mission"
        # The lines before the question pass by themselves; a few presses
        # make sure one lands while it waits.
        if [ "$i" -lt 20 ] && [ $((i % 3)) -eq 0 ]; then
            campaign_tap space
        elif [ $((i % 2)) -eq 0 ]; then
            xdotool mousedown 1 sleep 1.2 mouseup 1
        fi
        # The message shows for five seconds: the shots are looked at in the
        # background so that none is missed on a slow machine.
        shot=$(campaign_shot "play-$i")
        (campaign_check complete "$shot" 2>/dev/null && cp "$shot" "$CAMPAIGN_SHOTS/complete.png") &
        checks+=($!)
        [ -f "$CAMPAIGN_SHOTS/complete.png" ] && break
        sleep 0.5
    done
    # Only the checks: a bare wait would wait for the program too.
    wait "${checks[@]}"
    [ -f "$CAMPAIGN_SHOTS/complete.png" ] ||
        campaign_failed "the first mission was not completed (no Mission Complete)"
    # Five seconds of the message, then a one-second fade.
    sleep 9
    campaign_alive "after the first mission"
    local after
    after=$(campaign_shot missions-after)
    campaign_check tile-changed "$CAMPAIGN_SHOTS/missions.png" "$after" ||
        campaign_failed "the mission page did not come back with the second mission open"
    rm -f "$CAMPAIGN_SHOTS"/play-*.png
}

# campaign_open_controls: from the mission page, Options (Missions.txt 102)
# and then Controls (Options.txt 5, shown with a profile); the page's shot is
# $CAMPAIGN_SHOTS/NAME.png.
campaign_open_controls() {
    local options
    campaign_widget 0.80 0.84 160 32
    sleep 1.5
    options=$(campaign_shot options)
    campaign_widget 0.38 0.54 240 36
    sleep 1.5
    campaign_check changed "$options" "$(campaign_shot "$1")" || campaign_failed "Controls did not open its page"
}

# campaign_rebind_jump KEY: on the controls page, the Jump button (103)
# starts a capture and a press of KEY ends it: the binding label next to it
# changes. Back (1) returns to the main options page. Shots controls.png
# (before) and rebound.png (after).
campaign_rebind_jump() {
    local rebound i
    campaign_widget 0.19 0.16 165 24
    sleep 1
    campaign_shot capture >/dev/null
    for i in 1 2 3; do
        campaign_tap "$1"
        sleep 1
        rebound=$(campaign_shot rebound)
        campaign_check label-changed "$CAMPAIGN_SHOTS/controls.png" "$rebound" 2>/dev/null && break
    done
    campaign_check label-changed "$CAMPAIGN_SHOTS/controls.png" "$rebound" ||
        campaign_failed "pressing $1 after Jump did not change its binding"
    campaign_widget 0.80 0.90 160 32
    sleep 1.5
}

# campaign_choose_resolution INDEX: on the main options page, Graphics (3),
# then the option INDEX of the resolution selector (GraphicSettings.txt 106
# at (0.44, 0.55), 480 x 24; its boxes stand at the x offsets in
# CAMPAIGN_RESOLUTION_X). Shots graphics.png and resolution.png.
# A box is 16 px wide; each option's box follows the last one's label and a
# gap of the widget's height, so the labels' widths, which come from the
# font (another under Wine), decide where the boxes stand: their centres are
# found on the page's shot (the ones below were measured on Linux).
CAMPAIGN_RESOLUTION_X=(8 126 252 380)
campaign_choose_resolution() {
    local x y found
    campaign_widget 0.38 0.38 240 36
    sleep 1.5
    found=$(campaign_check resolution-boxes "$(campaign_shot graphics)") &&
        IFS=, read -r -a CAMPAIGN_RESOLUTION_X <<<"$found"
    x=$(awk -v s="${KORRIN_E2E_WINDOW%x*}" -v o="${CAMPAIGN_RESOLUTION_X[$1]}" 'BEGIN { printf "%d", 0.44 * s + o }')
    y=$(awk -v s="${KORRIN_E2E_WINDOW#*x}" 'BEGIN { printf "%d", 0.55 * s + 12 }')
    campaign_point_at "$x" "$y"
    campaign_click
    sleep 2
    campaign_shot resolution >/dev/null
    campaign_window_size
}

# campaign_resolution_chosen INDEX SHOT: the selector in SHOT marks option
# INDEX only.
campaign_resolution_chosen() {
    local offsets
    offsets=$(IFS=,; echo "${CAMPAIGN_RESOLUTION_X[*]}")
    campaign_check resolution-chosen "$1" "$offsets" "$2"
}

# campaign_settings_resolution FOLDER: prints the resolution index kept in
# FOLDER/settings.stuff (the third 32-bit field, little-endian).
campaign_settings_resolution() {
    [ -f "$1/settings.stuff" ] || return 1
    od -An -td4 -j8 -N4 "$1/settings.stuff" | tr -d ' '
}

# campaign_leave_options: Back (GraphicSettings.txt 1), then Done
# (Options.txt 1) return to the mission page.
campaign_leave_options() {
    campaign_widget 0.80 0.90 160 32
    sleep 1.5
    campaign_widget 0.80 0.90 160 32
    sleep 1.5
    campaign_shot options-left >/dev/null
}

# campaign_choose_profile: the first profile's box (Profile_template.txt
# anchor 2, the left column's centre) leads to the mission page.
campaign_choose_profile() {
    local profiles=$CAMPAIGN_SHOTS/profiles.png
    campaign_widget 0.30 0.30 0 0
    sleep 2.5
    campaign_check changed "$profiles" "$(campaign_shot chosen)" ||
        campaign_failed "the profile's box did not lead to the mission page"
}

# campaign_quit: Alt+F4 ends the program with exit code 0.
campaign_quit() {
    e2e_close_by_alt_f4 "$CAMPAIGN_NAME" "$CAMPAIGN_LOG" "$CAMPAIGN_WINDOW"
    [ "$E2E_EXIT" -eq 0 ] || campaign_failed "exit code $E2E_EXIT"
}

# campaign_end MESSAGE: fails listing the failed checks (with the log's
# tail), or prints the message.
campaign_end() {
    if [ "${#CAMPAIGN_FAILURES[@]}" -gt 0 ]; then
        campaign_log_tail
        e2e_fail "${#CAMPAIGN_FAILURES[@]} check(s) failed: $(printf '%s; ' "${CAMPAIGN_FAILURES[@]}") (shots in $CAMPAIGN_SHOTS)"
    fi
    echo "ok: $1 (shots in $CAMPAIGN_SHOTS)"
}
