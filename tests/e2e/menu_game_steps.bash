# The steps of the bot games a player starts from the menus, shared by
# menu_games_linux.sh and long/menu_games_wine.sh (sourced after e2e_lib.bash and
# campaign_steps.bash; the name does not end in .sh, so scripts/test does not
# run it as a check).
#
# From the missions page a new profile leads to: Game Type, Slayer (or
# Flag), the first tile; the bots play the game to its time limit with the
# player standing by, the score table names the winner, a key returns to
# the game-type page. Then Back, Back and Quit on the title end the program.
# All input is real (XTEST through xdotool); positions come from the
# layouts in data/menu on a 1024 x 768 window.
#
#   menu_game_data SECONDS       a scratch game folder whose Slayer and Flag
#                                games end after SECONDS of game time; the
#                                programs started next run from it
#   menu_game_walk SECONDS       after campaign_start: the whole walk below
#   menu_game_open_types         Game Type on the missions page opens the choice
#   menu_game_play TYPE SECONDS  TYPE slayer or flag: chosen, started, played to
#                                its end; a key returns to the game types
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
    menu_game_play slayer "$1"
    menu_game_play flag "$1"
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

# menu_game_play TYPE SECONDS: Slayer or Flag (GameTypes.txt: (0.37, 0.45) or
# (0.37, 0.60), 260 x 40), the first tile, the game to its end.
menu_game_play() {
    local type=$1 limit=$2 y shot
    case "$type" in
    slayer) y=0.45 ;;
    flag) y=0.60 ;;
    *) e2e_fail "no game type $type" ;;
    esac
    campaign_widget 0.37 "$y" 260 40
    sleep 2
    shot=$(campaign_shot "$type-missions")
    menu_game_check tile-changed "$CAMPAIGN_SHOTS/missions.png" "$shot" ||
        campaign_failed "$type: the missions page does not show its missions"
    campaign_point_at 338 215
    campaign_click
    campaign_wait_for 120 "$type-loading" "$CAMPAIGN_GAME_CHECK" radar || {
        campaign_failed "$type: the game did not start (no HUD radar)"
        return
    }
    campaign_game_check scene "$(campaign_shot "$type-playing")" || campaign_failed "$type: no scene"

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
        n=$((n + 1))
        if [ $((n % 4)) -eq 0 ]; then
            cp "$shot" "$CAMPAIGN_SHOTS/$type-battle-$((n / 4)).png"
            xdotool mousemove_relative -- 60 0
        fi
        # Each look costs the game a little time of its own.
        sleep 2
    done
    rm -f "$CAMPAIGN_SHOTS/$type-now.png"
    [ -n "$ended" ] || {
        campaign_failed "$type: no end of the game after $((limit * 10 + 60)) s"
        return
    }
    # The score table's texts come in over a second.
    sleep 1.5
    shot=$(campaign_shot "$type-ending")
    campaign_game_check ending "$shot" || campaign_failed "$type: no score table at the end"
    local winner
    winner=$(menu_game_check winner "$shot") || campaign_failed "$type: no winner in the score table"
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

# Back on the game types (GameTypes.txt: (0.80, 0.90)) and on the profiles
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
