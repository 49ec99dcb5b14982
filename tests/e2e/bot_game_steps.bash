# The steps of a bot game played to its end, shared by bot_game_linux.sh and
# bot_game_wine.sh (sourced after e2e_lib.bash; the name does not end in .sh,
# so scripts/test does not run it as a check).
#
# bot_game_session SHOTS LIMIT COMMAND...: runs the game harness (a Slayer
# game on slayer01 with a time limit of LIMIT game seconds, the player doing
# nothing) and checks that the bots fight until the limit, the game fades
# out to the score table, the harness reports a winner and a soldier killed
# on the board, a key then leaves for the campaign screen (its profile page: the
# harness has no profile) and Alt+F4 ends the program with exit code 0. The screens come from the
# program's value lines ($E2E_SCRATCH/game.state), the pictures from
# screenshots in the folder SHOTS; the log is $E2E_SCRATCH/game.log. Sets
# BOT_GAME_RESULT to a one-line summary.

BOT_GAME_RESULT=""

bot_game_session() {
    local shots=$1 limit=$2
    shift 2
    local check="$KORRIN_ROOT/tests/e2e/game_check.py"
    local log="$E2E_SCRATCH/game.log"
    rm -rf "$shots" && mkdir -p "$shots"
    _bg_check() { timeout 60 /usr/bin/python3 "$check" "$@"; }
    _bg_shot() {
        import -window root "$shots/$1.png" 2>/dev/null || e2e_fail "cannot take a screenshot"
        echo "$shots/$1.png"
    }
    _bg_log_tail() { tail -n 40 "$log" >&2; }

    e2e_state_lines game "$1"
    # The scene check reads the sky's colour: the day stands at noon.
    KORRIN_HARNESS_LEVEL='data\levels\slayer01.txt' KORRIN_HARNESS_SECONDS="$limit" KORRIN_HARNESS_TIME_OF_DAY=0.5 \
        e2e_start game "$@"
    local id
    id=$(e2e_wait_window Tarvels 90) || {
        _bg_log_tail
        e2e_fail "no window \"Tarvels\""
    }
    # The level loads on the first frame; then the HUD runs.
    e2e_wait_state ammo '[0-9]+ : [0-9]+' 90 >/dev/null || {
        _bg_log_tail
        e2e_fail "no HUD with the player's ammunition (screen: $(e2e_state screen))"
    }
    local i
    for i in $(seq 1 20); do
        _bg_check radar "$(_bg_shot loading)" 2>/dev/null && break
        sleep 1
    done
    _bg_check scene "$(_bg_shot playing)" || e2e_fail "no scene"

    # The game clock runs on the game's own steps, so a slow machine takes
    # longer: wait up to ten times the limit for the harness's line.
    local deadline=$((SECONDS + limit * 10 + 60)) n=0
    while [ -z "$(e2e_state 'game over')" ]; do
        kill -0 "$E2E_PID" 2>/dev/null || {
            _bg_log_tail
            e2e_fail "ended before the end of the game"
        }
        [ "$SECONDS" -lt "$deadline" ] || {
            _bg_log_tail
            e2e_fail "no end of the game after $((limit * 10 + 60)) s"
        }
        n=$((n + 1))
        [ $((n % 15)) -eq 0 ] && _bg_shot "battle-$((n / 15))" >/dev/null
        sleep 1
    done
    local outcome
    outcome="game over: $(e2e_state 'game over')"
    echo "$outcome"
    [ "$(e2e_state mode)" = ending ] || e2e_fail "the HUD is not in its ending (mode: $(e2e_state mode))"
    # The fade to black takes 3 s (longer on a busy machine); the table stays.
    local ending
    for i in $(seq 1 60); do
        ending=$(_bg_shot ending)
        _bg_check ending "$ending" 2>/dev/null && break
        sleep 1
    done
    _bg_check ending "$ending" || e2e_fail "no score table at the end (shot: $ending)"

    local winner sides killed best
    winner=$(sed -n 's/^game over: winner side \([0-9]*\);.*/\1/p' <<<"$outcome")
    [ -n "$winner" ] || e2e_fail "no winner: $outcome"
    # One line a side: "side S kills K deaths D score P".
    sides=$(grep -o 'side [0-9]* kills [0-9]* deaths [0-9]* score -\?[0-9]*' <<<"$outcome")
    # Every death counts as fighting: a kill of the other side, or of one's
    # own side (the score is kills - deaths - team kills). A short game can
    # end with friendly fire alone.
    killed=$(awk '{s += $4 + ($4 - $6 - $8)} END {print s + 0}' <<<"$sides")
    [ "$killed" -gt 0 ] || e2e_fail "nobody was killed: $outcome"
    # The winner is the side with the best score.
    best=$(awk '{ if (!seen || $8 > best) { best = $8; side = $2; seen = 1 } } END {print side}' <<<"$sides")
    [ "$best" = "$winner" ] || e2e_fail "the winner is not the side with the best score: $outcome"

    # Once the ending's wait is over (keys before it are let go unseen) a key
    # leaves for the campaign screen. The harness plays without a profile,
    # so the campaign shows its profile page in place of the game types.
    xdotool windowfocus "$id" 2>/dev/null
    deadline=$((SECONDS + 60))
    while [ "$(e2e_state screen)" = CGame ] && [ "$SECONDS" -lt "$deadline" ]; do
        xdotool key space
        e2e_wait_state screen 'CCampaign page [0-9]+' 3 >/dev/null && break
    done
    local left
    left=$(e2e_wait_state screen 'CCampaign page 2' 10) ||
        e2e_fail "a key did not lead to the campaign's profile page (screen: $(e2e_state screen))"
    # The page's buttons slide in.
    for i in $(seq 1 10); do
        timeout 60 /usr/bin/python3 "$KORRIN_ROOT/tests/e2e/campaign_check.py" profiles "$(_bg_shot campaign)" 2>/dev/null && break
        sleep 1
    done
    timeout 60 /usr/bin/python3 "$KORRIN_ROOT/tests/e2e/campaign_check.py" profiles "$shots/campaign.png" ||
        e2e_fail "no profile page drawn after the score table ($left; shot: $shots/campaign.png)"

    e2e_send_alt_f4 "$id"
    e2e_wait_exit 30 || {
        _bg_log_tail
        e2e_fail "still running 30 s after Alt+F4"
    }
    [ "$E2E_EXIT" -eq 0 ] || {
        _bg_log_tail
        e2e_explain_exit game
        e2e_fail "exit code $E2E_EXIT"
    }
    BOT_GAME_RESULT="${killed} killed, side $winner won"
}
