# The scripted game of tests/e2e/game_*.sh: sourced after e2e_lib.bash
# (which gives the display, the scratch folder, the program's process, the
# cleanup and the value lines).
#
# One session on the game screen (a Slayer game on the sample level): the
# scene and the HUD (radar, clock, health and ammunition, the grenade icon)
# are drawn; turning with the mouse and walking ahead change the view;
# firing lowers the ammunition shown by the rounds the gun sent out; a
# thrown grenade lowers the grenade count by one; the view toggle goes to
# first person, where the player's own body is not drawn; Esc opens the
# pause page and closes it again; Alt shows the score table over play for
# its time; Alt+F4 ends the program with exit code 0.
# What the HUD shows is read from the program's value lines; what is drawn
# is checked on screenshots by region and colour with tests/e2e/game_check.py
# (they stay in the given folder).

GAME_CHECK="$KORRIN_ROOT/tests/e2e/game_check.py"
GAME_FAILURES=()

game_failed() {
    echo "  FAILED: $*" >&2
    GAME_FAILURES+=("$*")
}

# game_shot NAME: the whole screen into $GAME_SHOTS/NAME.png; prints the path.
game_shot() { e2e_shot "$GAME_SHOTS/$1.png"; }

game_check() { timeout 60 /usr/bin/python3 "$GAME_CHECK" "$@"; }

# game_look NAME SECONDS CHECK [ARGS...]: shots named NAME until one passes
# the check (the shot goes after ARGS), for a page that slides in or a
# team-mate walking through the view; prints the last shot's path and
# returns 1, with the check's reason on stderr, when none passed in time.
game_look() {
    local name=$1 deadline=$((SECONDS + $2)) check=$3 shot
    shift 3
    while :; do
        shot=$(game_shot "$name")
        game_check "$check" "$@" "$shot" 2>/dev/null && break
        [ "$SECONDS" -lt "$deadline" ] || {
            game_check "$check" "$@" "$shot" >&2
            echo "$shot"
            return 1
        }
        sleep 0.5
    done
    echo "$shot"
}

# One xdotool run presses and lets go, so a busy machine cannot stretch the
# hold; long enough for a slow frame to see the key.
game_hold_key() {
    xdotool keydown "$1" sleep "${2:-0.15}" keyup "$1"
}

# game_clip AMMO: the rounds in the clip of an ammunition text ("27 : 30").
game_clip() { echo "${1%% : *}"; }

# game_wait_hud NAME: the level is loaded and the HUD shows the local
# player's slots (a start-up box is answered meanwhile); fails when not.
game_wait_hud() {
    local name=$1 i
    for i in $(seq 1 90); do
        if declare -F screen_answer_boxes >/dev/null && [ $((i % 5)) -eq 2 ]; then
            screen_answer_boxes "$name"
        fi
        e2e_wait_state ammo '[0-9]+ : [0-9]+' 1 >/dev/null && return 0
        kill -0 "$E2E_PID" 2>/dev/null || break
    done
    cat "$E2E_SCRATCH/$name.log" >&2
    game_shot no-hud >/dev/null
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "$name: ended by itself"
    e2e_fail "$name: no HUD with the player's ammunition (screen: $(e2e_state screen), ammo: $(e2e_state ammo))"
}

# game_check_start_values NAME: a fresh player: alive, with grenades and a
# full clip.
game_check_start_values() {
    local name=$1 health grenades ammo
    health=$(e2e_state health) grenades=$(e2e_state grenades) ammo=$(e2e_state ammo)
    [[ $health =~ ^[0-9]+$ ]] && [ "$health" -gt 0 ] || game_failed "$name: the HUD's health is \"$health\""
    [[ $grenades =~ ^[0-9]+$ ]] && [ "$grenades" -gt 0 ] || game_failed "$name: the HUD's grenade count is \"$grenades\""
    [[ $ammo =~ ^([0-9]+)\ :\ ([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 0 ] &&
        [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] || game_failed "$name: the HUD's ammunition is \"$ammo\", not a full clip"
    [ "$(e2e_state mode)" = playing ] || game_failed "$name: the HUD's mode is \"$(e2e_state mode)\""
    [ "$(e2e_state view)" = "third person" ] || game_failed "$name: the game starts in \"$(e2e_state view)\""
    echo "$name: health $health, grenades $grenades, ammunition $ammo"
}

# game_press_until VALUE PRESS...: runs PRESS (a command that presses) until
# the value line VALUE changes, at most three times: a slow frame can miss
# a press, and a missed press changes nothing the checks count. Returns 1
# when the value never changed.
game_press_until() {
    local value=$1 old i
    shift
    old=$(e2e_state "$value")
    for i in 1 2 3; do
        "$@"
        e2e_wait_state_change "$value" "$old" 5 >/dev/null && return 0
    done
    return 1
}

# game_fire NAME BEFORE: a burst with the left button (the fire action): the
# clip shown goes down by exactly the rounds the gun sent out. BEFORE is a
# shot to compare the drawn text with; the shot after is GAME_FIRED.
game_fire() {
    local name=$1 before=$2 ammo rounds after_ammo after_rounds sent
    ammo=$(e2e_state ammo) rounds=$(e2e_state rounds)
    if game_press_until rounds xdotool mousedown 1 sleep 0.6 mouseup 1; then
        e2e_wait_state_quiet 1 10 || game_failed "$name: the HUD's values keep changing after the burst"
        after_ammo=$(e2e_state ammo) after_rounds=$(e2e_state rounds)
        sent=$((after_rounds - rounds))
        echo "$name: $sent rounds sent, ammunition $ammo -> $after_ammo"
        [ "$(game_clip "$after_ammo")" -eq $(($(game_clip "$ammo") - sent)) ] && [ "${after_ammo#* : }" = "${ammo#* : }" ] ||
            game_failed "$name: $sent rounds fired took the ammunition shown from $ammo to $after_ammo"
    else
        game_failed "$name: firing sent no round (ammunition $(e2e_state ammo))"
    fi
    GAME_FIRED=$(game_shot fired)
    game_check ammo-changed "$before" "$GAME_FIRED" || game_failed "$name: the ammunition text drawn did not change"
}

# game_throw NAME BEFORE: a grenade thrown with the right button (the
# grenade action; it goes when the button is let go): the count shown goes
# down by one. The shot after is GAME_THROWN.
game_throw() {
    local name=$1 before=$2 grenades after
    grenades=$(e2e_state grenades)
    if game_press_until grenades xdotool mousedown 3 sleep 0.4 mouseup 3; then
        e2e_wait_state_quiet 1 10 || game_failed "$name: the HUD's values keep changing after the throw"
        after=$(e2e_state grenades)
        echo "$name: grenades $grenades -> $after"
        [ "$after" = $((grenades - 1)) ] || game_failed "$name: a thrown grenade took the grenade count from $grenades to $after"
    else
        game_failed "$name: throwing a grenade did not change the grenade count ($grenades)"
    fi
    GAME_THROWN=$(game_shot thrown)
    game_check grenades-changed "$before" "$GAME_THROWN" || game_failed "$name: the grenade count drawn did not change"
}

# game_first_person_look NAME THIRD: up to three looks in first person, the
# view turned aside between them, for one without the player's body below
# the crosshair (compared with THIRD, a third-person shot).
game_first_person_look() {
    local name=$1 third=$2 i
    for i in 1 2 3; do
        [ "$i" -gt 1 ] && xdotool mousemove_relative -- 150 0 && sleep 1
        game_check first-person "$third" "$(game_shot first-person)" && return 0
    done
    return 1
}

# game_session NAME SHOTS_FOLDER COMMAND...: runs the program and the whole
# session; fails (exits) at the end when any check failed.
game_session() {
    local name=$1 id playing walked turned
    GAME_SHOTS=$2
    shift 2
    GAME_FAILURES=()
    rm -rf "$GAME_SHOTS" && mkdir -p "$GAME_SHOTS"
    # The checks read the scene's colours (a dimmed pause page, the dark
    # body under the crosshair): the day stands at noon. The day's turning
    # has a visual check of its own (tests/visual/day_night_visual_test.cpp).
    e2e_state_lines "$name" "$1"
    KORRIN_HARNESS_TIME_OF_DAY=0.5 "$@" >"$E2E_SCRATCH/$name.log" 2>&1 &
    E2E_PID=$!
    id=$(e2e_wait_window Tarvels 90) || {
        cat "$E2E_SCRATCH/$name.log" >&2
        game_shot no-window >/dev/null
        e2e_fail "$name: no window \"Tarvels\""
    }
    xdotool windowfocus "$id" 2>/dev/null
    # The level loads on the first frame, slowly on a loaded machine; then
    # the camera swings in behind the player.
    game_wait_hud "$name"
    game_look loading 20 radar >/dev/null
    sleep 2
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
        game_check_start_values "$name"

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

        game_fire "$name" "$walked"
        game_throw "$name" "$GAME_FIRED"

        # The view toggle (Left Control), pressed again only while the view
        # line still says third person, goes to first person: the player's
        # own body, below the crosshair until now, is no longer
        # drawn. A team-mate or a tree trunk can fill that place too, so the
        # view is turned aside between looks: a body drawn there would turn
        # with it.
        game_press_until view game_hold_key Control_L 0.3
        if e2e_wait_state view "first person" 10 >/dev/null; then
            game_first_person_look "$name" "$GAME_THROWN" ||
                game_failed "$name: the first-person view still shows the player's body"
        else
            game_failed "$name: the view toggle did not go to first person (view: $(e2e_state view))"
        fi
        playing=$(game_shot before-pause)
    fi

    # Esc opens the pause page, whose buttons slide in; Esc again closes it.
    game_press_until mode game_hold_key Escape 0.3
    e2e_wait_state mode pause 10 >/dev/null || game_failed "$name: Esc did not open the pause page (mode: $(e2e_state mode))"
    game_look paused 20 paused >/dev/null || game_failed "$name: no pause page drawn"
    game_press_until mode game_hold_key Escape 0.3
    e2e_wait_state mode playing 10 >/dev/null || game_failed "$name: Esc did not close the pause page (mode: $(e2e_state mode))"
    game_look resumed 20 playing >/dev/null || game_failed "$name: the pause page is still drawn"

    # Alt shows the score table over play for two and a half seconds.
    game_check no-scores "$(game_shot before-scores)" || game_failed "$name: a score table before Alt"
    game_press_until scores game_hold_key Alt_L 0.15
    if e2e_wait_state scores shown 10 >/dev/null; then
        # Its texts come in over a second.
        sleep 1
        game_check scores "$(game_shot scores)" || game_failed "$name: Alt showed no score table"
        e2e_wait_state scores hidden 10 >/dev/null || game_failed "$name: the score table stays after its time"
        game_look scores-gone 10 no-scores >/dev/null || game_failed "$name: the score table is still drawn"
    else
        game_failed "$name: Alt did not show the score table (scores: $(e2e_state scores))"
    fi

    e2e_close_by_alt_f4 "$name" "$E2E_SCRATCH/$name.log" "$id"
    [ "$E2E_EXIT" -eq 0 ] || game_failed "$name: exit code $E2E_EXIT"

    if [ "${#GAME_FAILURES[@]}" -gt 0 ]; then
        cat "$E2E_SCRATCH/$name.log" >&2
        e2e_fail "${#GAME_FAILURES[@]} check(s) failed: $(printf '%s; ' "${GAME_FAILURES[@]}") (shots in $GAME_SHOTS)"
    fi
    echo "$name: scene and HUD drawn, the view turns and walks, firing lowers the ammunition by the rounds fired, a grenade lowers the count by one, first person hides the body, Esc pauses and resumes, Alt shows the score table, Alt+F4 exits with 0"
}
