# The steps of the bot games a player starts from the menus, shared by
# menu_games_linux.sh and long/menu_games_wine.sh (sourced after e2e_lib.bash and
# campaign_steps.bash; the name does not end in .sh, so scripts/test does not
# run it as a check).
#
# From the missions page a new profile leads to: Game Type, Slayer, the
# first tile; the bots play the game to its time limit with the player
# standing by, the score table names the winner, a key returns to the
# game-type page. Then Flag, the first tile: a Flag game runs no rules, so
# the bots fight on past the same time with no end and no score table, and
# Esc and "Quit to campaign" on the pause page return to the missions page.
# Then Back, Back and Quit on the title end the program.
# All input is real (XTEST through xdotool); positions come from the
# layouts in data/menu on a 1024 x 768 window.
#
#   menu_game_data SECONDS       a scratch game folder whose Slayer games end
#                                after SECONDS of game time (the Flag games
#                                get the same value, which they do not use);
#                                the programs started next run from it
#   menu_game_walk SECONDS       after campaign_start: the whole walk below
#   menu_game_open_types         Game Type on the missions page opens the choice
#   menu_game_play SECONDS       Slayer chosen, started, played to its end; a
#                                key returns to the game types
#   menu_game_flag SECONDS       Flag chosen, started, played SECONDS and more
#                                without an end, left from the pause page
#   menu_game_quit               Back to the profiles, Back to the title, Quit:
#                                exit code 0

MENU_GAME_CHECK="$KORRIN_ROOT/tests/e2e/menu_game_check.py"
MENU_GAME_RESULTS=()

menu_game_check() { timeout 60 /usr/bin/python3 "$MENU_GAME_CHECK" "$@"; }

menu_game_data() {
    local limit=$1 root="$E2E_SCRATCH/game"
    campaign_short_data "$root"
    local list="$root/data/menu/mission_data.txt"
    rm -f "$list"
    # The game clock counts 30 a second.
    awk -v value=$((limit * 30)) 'BEGIN { FS = OFS = "\t" }
        /^Objective/ { timed = 0 } /^(Slayer|Flag)/ { timed = 1 }
        timed && NF >= 4 && $1 ~ /\.txt$/ { $4 = value }
        { print }' "$KORRIN_ROOT/data/menu/mission_data.txt" >"$list" || e2e_fail "cannot write $list"
    # The level caches are shared with the other checks (each one is checked
    # when read and written by a rename), so the levels load warm.
    mkdir -p "$KORRIN_ROOT/gen" && ln -s "$KORRIN_ROOT/gen" "$root/gen" || e2e_fail "cannot link gen"
    CAMPAIGN_RUN_DIR=$root
}

# menu_game_walk SECONDS: from the intro to Quit, the games SECONDS long;
# MENU_GAME_RESULTS names each game's winner.
menu_game_walk() {
    MENU_GAME_RESULTS=()
    campaign_skip_intro
    campaign_open_profiles
    campaign_new_profile Ada
    menu_game_open_types
    menu_game_play "$1"
    menu_game_flag "$1"
    menu_game_quit
}

# Game Type (Missions.txt: (0.80, 0.78), 160 x 32).
menu_game_open_types() {
    local shot
    campaign_widget 0.80 0.78 160 32
    sleep 2.5
    shot=$(campaign_shot game-types)
    menu_game_check game-types "$shot" || campaign_failed "Game Type did not open the game-type page"
}

# menu_game_start TYPE Y: the game type at Y (GameTypes.txt: (0.37, Y),
# 260 x 40), its first tile, until the HUD's radar shows; false when it
# does not.
menu_game_start() {
    local type=$1 y=$2 shot
    campaign_widget 0.37 "$y" 260 40
    sleep 2
    shot=$(campaign_shot "$type-missions")
    menu_game_check tile-changed "$CAMPAIGN_SHOTS/missions.png" "$shot" ||
        campaign_failed "$type: the missions page does not show its missions"
    campaign_point_at 338 215
    campaign_click
    campaign_wait_for 120 "$type-loading" "$CAMPAIGN_GAME_CHECK" radar || {
        campaign_failed "$type: the game did not start (no HUD radar)"
        return 1
    }
    e2e_wait_state mode playing 30 >/dev/null || {
        campaign_failed "$type: the HUD is not playing (mode: $(e2e_state mode))"
        return 1
    }
    campaign_shot "$type-playing" >/dev/null
}

# The level's day turns from midnight, when the sky is as dark as the land:
# the scene's look is judged once in the course of a game, whenever it is
# light enough (MENU_GAME_SCENE set once it was).
# Each look's figures go to scenes.txt beside the shots, for when none passes.
menu_game_look_at_scene() {
    [ -n "$MENU_GAME_SCENE" ] && return
    campaign_game_check scene "$1" >>"$CAMPAIGN_SHOTS/scenes.txt" 2>&1 && MENU_GAME_SCENE=$1
}

# menu_game_play SECONDS: Slayer (GameTypes.txt: (0.37, 0.45)), the first
# tile, the game to its end.
menu_game_play() {
    local type=slayer limit=$1 shot
    MENU_GAME_SCENE=""
    menu_game_start "$type" 0.45 || return

    # The game clock runs on the game's own steps: a slow machine takes
    # longer. The player stands by, now and then looking round.
    local deadline=$((SECONDS + limit * 10 + 60)) n=0 ended=""
    while [ "$SECONDS" -lt "$deadline" ]; do
        campaign_alive "during the $type game"
        shot=$(campaign_shot "$type-now")
        if campaign_game_check ending "$shot" 2>/dev/null; then
            ended=yes
            break
        fi
        menu_game_look_at_scene "$shot"
        n=$((n + 1))
        if [ $((n % 6)) -eq 0 ]; then
            cp "$shot" "$CAMPAIGN_SHOTS/$type-battle-$((n / 6)).png"
            xdotool mousemove_relative -- 60 0
        fi
        # Each look costs the game a little time of its own; looks come often
        # enough that a death view or a tree in front cannot hide every
        # scene of the daylight hours.
        sleep 1
    done
    rm -f "$CAMPAIGN_SHOTS/$type-now.png"
    [ -n "$MENU_GAME_SCENE" ] ||
        campaign_failed "$type: no scene with sky and land in the whole game ($n looks, scenes.txt)"
    [ -n "$ended" ] || {
        campaign_failed "$type: no end of the game after $((limit * 10 + 60)) s"
        return
    }
    # The score table's texts come in over a second of the game's own time,
    # which slow frames stretch: looked at until the winner's row shows.
    local winner found
    winner=$(campaign_wait_for 20 "$type-ending" "$MENU_GAME_CHECK" winner)
    found=$?
    campaign_game_check ending "$CAMPAIGN_SHOTS/$type-ending.png" || campaign_failed "$type: no score table at the end"
    [ "$found" -eq 0 ] || campaign_failed "$type: no winner in the score table"
    echo "$type: $winner"
    MENU_GAME_RESULTS+=("$type: $winner")

    # After five seconds of the table a typed key returns to the game types.
    sleep 4
    local i
    for i in 1 2 3; do
        xdotool windowfocus "$CAMPAIGN_WINDOW" 2>/dev/null
        campaign_tap space
        sleep 2.5
        menu_game_check game-types "$(campaign_shot "$type-back")" 2>/dev/null && return
        campaign_alive "after the $type game"
    done
    menu_game_check game-types "$CAMPAIGN_SHOTS/$type-back.png" ||
        campaign_failed "$type: a key did not return to the game-type page"
}

# menu_game_flag SECONDS: Flag (GameTypes.txt: (0.37, 0.60)), the first tile.
# The bots fight SECONDS and ten more of real time (the game clock runs no
# faster) with no end and no score table; Esc opens the pause page, whose
# "Quit to campaign" (CGameUI_Pause.txt: (0.36, 0.58), 280 x 36) returns to
# the missions page.
menu_game_flag() {
    local type=flag limit=$1 shot playing paused i n=0
    menu_game_start "$type" 0.60 || return
    local until=$((SECONDS + limit + 10))
    while [ "$SECONDS" -lt "$until" ]; do
        campaign_alive "during the $type game"
        shot=$(campaign_shot "$type-now")
        if campaign_game_check ending "$shot" 2>/dev/null; then
            campaign_failed "$type: the game ended by itself"
            return
        fi
        n=$((n + 1))
        [ $((n % 4)) -eq 0 ] && cp "$shot" "$CAMPAIGN_SHOTS/$type-battle-$((n / 4)).png"
        sleep 2
    done
    playing="$CAMPAIGN_SHOTS/$type-still-playing.png"
    mv "$shot" "$playing"
    campaign_game_check radar "$playing" || campaign_failed "$type: no HUD after $limit s"
    # A slow frame can miss a short press: pressed again while the value
    # lines show no pause.
    for i in 1 2 3; do
        xdotool windowfocus "$CAMPAIGN_WINDOW" 2>/dev/null
        campaign_tap Escape
        e2e_wait_state mode pause 3 >/dev/null && break
    done
    [ "$(e2e_state mode)" = pause ] || {
        campaign_failed "$type: Esc did not open the pause page (mode: $(e2e_state mode))"
        return
    }
    # The buttons slide in.
    sleep 1.5
    paused=$(campaign_shot "$type-paused")
    campaign_game_check paused "$paused" || campaign_failed "$type: no pause page drawn"
    campaign_widget 0.36 0.58 280 36
    campaign_wait_for 30 "$type-quit" "$MENU_GAME_CHECK" missions ||
        campaign_failed "$type: Quit to campaign did not return to the missions page"
    MENU_GAME_RESULTS+=("$type: no end of its own after $limit s, left from the pause page")
}

# Back on the missions or game-type page (Missions.txt and GameTypes.txt:
# (0.80, 0.90), both to the profiles) and on the profiles
# (Profile_template.txt: (0.80, 0.90)), then Quit on the title
# (CTitle.txt: (0.38, 0.80), 240 x 36).
menu_game_quit() {
    campaign_widget 0.80 0.90 160 32
    sleep 2.5
    campaign_shot profiles-again >/dev/null
    campaign_widget 0.80 0.90 160 32
    campaign_wait_for 30 title-again "$CAMPAIGN_CHECK" title || campaign_failed "Back did not return to the title"
    campaign_widget 0.38 0.80 240 36
    e2e_wait_exit 30 || {
        campaign_log_tail
        e2e_fail "$CAMPAIGN_NAME: still running 30 s after Quit"
    }
    [ "$E2E_EXIT" -eq 0 ] || campaign_failed "exit code $E2E_EXIT after Quit"
}
