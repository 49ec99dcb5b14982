# The scripted game of tests/e2e/game_*.sh: sourced after e2e_lib.bash
# (which gives the display, the scratch folder, the program's process and
# the cleanup).
#
# One session on the game screen (a Slayer game on the sample level): the
# scene and the HUD (radar, clock, health and ammunition, the grenade icon)
# are drawn; turning with the mouse and walking ahead change the view;
# firing lowers the ammunition shown; a thrown grenade lowers the grenade
# count; the view toggle goes to first person, where the player's own body
# is not drawn; Esc opens the pause page and closes it again; Alt+F4 ends the
# program with exit code 0. Screenshots are checked by region and colour
# with tests/e2e/game_check.py and stay in the given folder.

GAME_CHECK="$KORRIN_ROOT/tests/e2e/game_check.py"
GAME_FAILURES=()

game_failed() {
    echo "  FAILED: $*" >&2
    GAME_FAILURES+=("$*")
}

# game_shot NAME: the whole screen into $GAME_SHOTS/NAME.png; prints the path.
game_shot() { e2e_shot "$GAME_SHOTS/$1.png"; }

game_check() { timeout 60 /usr/bin/python3 "$GAME_CHECK" "$@"; }

# One xdotool run presses and lets go, so a busy machine cannot stretch the
# hold; long enough for a slow frame to see the key.
game_hold_key() {
    xdotool keydown "$1" sleep "${2:-0.15}" keyup "$1"
}

# game_session NAME SHOTS_FOLDER COMMAND...: runs the program and the whole
# session; fails (exits) at the end when any check failed.
game_session() {
    local name=$1 id i j playing fired thrown first paused resumed turned walked
    GAME_SHOTS=$2
    shift 2
    GAME_FAILURES=()
    rm -rf "$GAME_SHOTS" && mkdir -p "$GAME_SHOTS"
    # The checks read the scene's colours (a dimmed pause page, the dark
    # body under the crosshair): the day stands at noon. The day's turning
    # has a visual check of its own (tests/visual/day_night_visual_test.cpp).
    KORRIN_HARNESS_TIME_OF_DAY=0.5 "$@" >"$E2E_SCRATCH/$name.log" 2>&1 &
    E2E_PID=$!
    id=$(e2e_wait_window Tarvels 90) || {
        cat "$E2E_SCRATCH/$name.log" >&2
        game_shot no-window >/dev/null
        e2e_fail "$name: no window \"Tarvels\""
    }
    xdotool windowfocus "$id" 2>/dev/null
    # The level loads on the first frame, slowly on a loaded machine: wait
    # for the HUD, then let the scene settle. A start-up box is answered.
    for i in $(seq 1 90); do
        if declare -F screen_answer_boxes >/dev/null && [ $((i % 5)) -eq 2 ]; then
            screen_answer_boxes "$name"
        fi
        game_check radar "$(game_shot loading)" 2>/dev/null && break
        kill -0 "$E2E_PID" 2>/dev/null || break
        sleep 1
    done
    sleep 2
    kill -0 "$E2E_PID" 2>/dev/null || {
        cat "$E2E_SCRATCH/$name.log" >&2
        e2e_fail "$name: ended by itself"
    }
    e2e_focus "$id"

    playing=$(game_shot playing)
    game_check scene "$playing" || game_failed "$name: no scene"
    game_check radar "$playing" || game_failed "$name: no radar"
    game_check clock "$playing" || game_failed "$name: no clock"
    # The status slots belong to the local player: without one there is
    # nothing to move, fire or throw with.
    if ! game_check slots "$playing"; then
        game_failed "$name: no status slots (no local player?)"
    else
        game_check status "$playing" || game_failed "$name: no health or ammunition on the HUD"
        game_check icons "$playing" || game_failed "$name: no grenade icon in its slot"

        # Looking: the mouse turns the view (most of the scene changes).
        xdotool mousemove_relative -- 220 0
        sleep 1
        turned=$(game_shot turned)
        game_check view-changed "$playing" "$turned" 0.35 || game_failed "$name: turning with the mouse did not turn the view"
        # Walking ahead with W for a while moves the view.
        game_hold_key w 1.5
        sleep 0.5
        walked=$(game_shot walked)
        game_check view-changed "$turned" "$walked" 0.10 || game_failed "$name: walking ahead did not move the view"

        # Firing a short burst with the left button (the fire action).
        fired=""
        for i in 1 2; do
            xdotool mousedown 1 sleep 0.6 mouseup 1
            sleep 0.5
            fired=$(game_shot fired)
            game_check ammo-changed "$walked" "$fired" 2>/dev/null && break
        done
        game_check ammo-changed "$walked" "$fired" || game_failed "$name: firing did not lower the ammunition shown"

        # A grenade thrown with the right button (the grenade action): the
        # count under the grenade slot changes.
        thrown=""
        # Held for a few frames: a slow frame under Wine misses a short click.
        for i in 1 2 3; do
            xdotool mousedown 3 sleep 0.4 mouseup 3
            sleep 1
            thrown=$(game_shot thrown)
            game_check grenades-changed "$fired" "$thrown" 2>/dev/null && break
        done
        game_check grenades-changed "$fired" "$thrown" || game_failed "$name: throwing a grenade did not lower the grenade count"

        # The view toggle (Left Control) goes to first person: the player's
        # own body, below the crosshair until now, is no longer drawn. A
        # team-mate can walk through the view, or an enemy stand in front of
        # it, so between shots the view turns (the body would turn with it;
        # another soldier leaves the view). A slow frame can miss a press:
        # after a few shots the key is pressed again (the second press goes
        # back to third person, the third to first person again).
        for i in 1 2 3; do
            game_hold_key Control_L
            for j in 1 2 3; do
                sleep 1
                first=$(game_shot first-person)
                game_check first-person "$thrown" "$first" 2>/dev/null && break 2
                xdotool mousemove_relative -- 160 0
            done
        done
        game_check first-person "$thrown" "$first" || game_failed "$name: the first-person view still shows the player's body"
        playing=$(game_shot before-pause)
    fi

    # Esc opens the pause page; a slow frame can miss a short press.
    for i in 1 2 3; do
        game_hold_key Escape
        sleep 1.2
        paused=$(game_shot paused)
        game_check paused "$playing" "$paused" 2>/dev/null && break
    done
    game_check paused "$playing" "$paused" || game_failed "$name: Esc did not open the pause page"
    for i in 1 2 3; do
        game_hold_key Escape
        sleep 1.2
        resumed=$(game_shot resumed)
        game_check playing "$playing" "$resumed" 2>/dev/null && break
    done
    game_check playing "$playing" "$resumed" || game_failed "$name: Esc did not close the pause page"

    e2e_close_by_alt_f4 "$name" "$E2E_SCRATCH/$name.log" "$id"
    [ "$E2E_EXIT" -eq 0 ] || game_failed "$name: exit code $E2E_EXIT"

    if [ "${#GAME_FAILURES[@]}" -gt 0 ]; then
        cat "$E2E_SCRATCH/$name.log" >&2
        e2e_fail "${#GAME_FAILURES[@]} check(s) failed: $(printf '%s; ' "${GAME_FAILURES[@]}") (shots in $GAME_SHOTS)"
    fi
    echo "$name: scene and HUD drawn, the view turns and walks, firing lowers the ammunition, a grenade is thrown, first person hides the body, Esc pauses and resumes, Alt+F4 exits with 0"
}
