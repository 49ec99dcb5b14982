# The steps of a bot game played to its end, shared by bot_game_linux.sh and
# bot_game_wine.sh (sourced after e2e_lib.bash; the name does not end in .sh,
# so scripts/test does not run it as a check).
#
# bot_game_session SHOTS LIMIT COMMAND...: runs the game harness (a Slayer
# game on slayer01 with a time limit of LIMIT game seconds, the player doing
# nothing) and checks that the bots fight until the limit, the game fades
# out to the score table, the harness reports a winner with kills on the
# board, a key then leaves for the campaign screen and Alt+F4 ends the
# program with exit code 0. Screenshots go to the folder SHOTS; the log to
# $E2E_SCRATCH/game.log. Sets BOT_GAME_RESULT to a one-line summary.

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

    KORRIN_HARNESS_LEVEL='data\levels\slayer01.txt' KORRIN_HARNESS_SECONDS="$limit" "$@" >"$log" 2>&1 &
    E2E_PID=$!
    local id
    id=$(e2e_wait_window Tarvels 90) || {
        _bg_log_tail
        e2e_fail "no window \"Tarvels\""
    }
    local i
    for i in $(seq 1 90); do
        _bg_check radar "$(_bg_shot loading)" 2>/dev/null && break
        kill -0 "$E2E_PID" 2>/dev/null || break
        sleep 1
    done
    _bg_check scene "$(_bg_shot playing)" || e2e_fail "no scene"

    # The game clock runs on the game's own steps, so a slow machine takes
    # longer: wait up to ten times the limit for the harness's line.
    local deadline=$((SECONDS + limit * 10 + 60)) n=0
    while ! grep -q '^game over:' "$log"; do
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
    outcome=$(grep -m1 '^game over:' "$log" | tr -d '\r')
    echo "$outcome"
    # The fade to black takes 3 s (longer on a busy machine); the table stays.
    local ending
    for i in $(seq 1 60); do
        sleep 1
        ending=$(_bg_shot ending)
        _bg_check ending "$ending" >/dev/null 2>&1 && break
    done
    _bg_check ending "$ending" || e2e_fail "no score table at the end (shot: $ending)"

    local winner kills best
    winner=$(sed -n 's/^game over: winner side \([0-9]*\);.*/\1/p' <<<"$outcome")
    [ -n "$winner" ] || e2e_fail "no winner: $outcome"
    kills=$(grep -o 'kills [0-9]*' <<<"$outcome" | awk '{s += $2} END {print s + 0}')
    [ "$kills" -gt 0 ] || e2e_fail "nobody was killed: $outcome"
    # The winner is the side with the best score.
    best=$(grep -o 'side [0-9]* kills [0-9]* deaths [0-9]* score -\?[0-9]*' <<<"$outcome" |
        awk '{ if (!seen || $8 > best) { best = $8; side = $2; seen = 1 } } END {print side}')
    [ "$best" = "$winner" ] || e2e_fail "the winner is not the side with the best score: $outcome"

    # After the ending's wait a key leaves for the campaign screen.
    sleep 2
    xdotool windowfocus "$id" 2>/dev/null
    xdotool key space
    sleep 2
    local left
    left=$(_bg_shot campaign)
    _bg_check ending "$left" 2>/dev/null && e2e_fail "a key did not leave the score table (shot: $left)"

    e2e_send_alt_f4 "$id"
    e2e_wait_exit 30 || {
        _bg_log_tail
        e2e_fail "still running 30 s after Alt+F4"
    }
    [ "$E2E_EXIT" -eq 0 ] || e2e_fail "exit code $E2E_EXIT"
    BOT_GAME_RESULT="${kills} kills, side $winner won"
}
