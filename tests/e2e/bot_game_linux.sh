#!/usr/bin/env bash
# A Slayer game of bots on slayer01 under a virtual display (korrin-gl's
# game harness), the player doing nothing: the bots fight until the time
# limit, the game fades out to the score table, the harness reports a
# winner with kills on the board, and any key then leaves for the campaign
# screen; Alt+F4 ends the program. Screenshots under the build folder
# (e2e_shots/bot_game_linux).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"

# Game seconds before the time limit ends the game.
LIMIT="${KORRIN_BOT_GAME_SECONDS:-90}"

command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
e2e_build linux "$E2E_LINUX_BUILD" korrin-gl-game
e2e_build linux "$E2E_LINUX_BUILD" korrin_hud_images_data
e2e_make_scratch
e2e_start_display 1024x768x24

SHOTS="$E2E_LINUX_BUILD/e2e_shots/bot_game_linux"
rm -rf "$SHOTS" && mkdir -p "$SHOTS"
CHECK="$KORRIN_ROOT/tests/e2e/game_check.py"
check() { timeout 60 /usr/bin/python3 "$CHECK" "$@"; }
shot() {
    import -window root "$SHOTS/$1.png" 2>/dev/null || e2e_fail "cannot take a screenshot"
    echo "$SHOTS/$1.png"
}
log_tail() { tail -n 40 "$E2E_SCRATCH/game.log" >&2; }

home="$E2E_SCRATCH/home"
mkdir -p "$home/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"' >"$home/.config/user-dirs.dirs"
export SDL_AUDIODRIVER=dummy
HOME="$home" XDG_CONFIG_HOME="$home/.config" KORRIN_HARNESS_LEVEL='data\levels\slayer01.txt' \
    KORRIN_HARNESS_SECONDS="$LIMIT" "$E2E_LINUX_BUILD/tests/korrin-gl-game" >"$E2E_SCRATCH/game.log" 2>&1 &
E2E_PID=$!
id=$(e2e_wait_window Tarvels 60) || {
    log_tail
    e2e_fail "no window \"Tarvels\""
}
for i in $(seq 1 60); do
    check radar "$(shot loading)" 2>/dev/null && break
    kill -0 "$E2E_PID" 2>/dev/null || break
    sleep 1
done
check scene "$(shot playing)" || e2e_fail "no scene"

# The game clock runs on the game's own steps, so a slow machine takes
# longer: wait up to ten times the limit for the harness's line.
deadline=$((SECONDS + LIMIT * 10 + 60))
n=0
while ! grep -q '^game over:' "$E2E_SCRATCH/game.log"; do
    kill -0 "$E2E_PID" 2>/dev/null || {
        log_tail
        e2e_fail "ended before the end of the game"
    }
    [ "$SECONDS" -lt "$deadline" ] || {
        log_tail
        e2e_fail "no end of the game after $((LIMIT * 10 + 60)) s"
    }
    n=$((n + 1))
    [ $((n % 15)) -eq 0 ] && shot "battle-$((n / 15))" >/dev/null
    sleep 1
done
outcome=$(grep -m1 '^game over:' "$E2E_SCRATCH/game.log")
echo "$outcome"
# The fade to black takes 3 s; the table stays.
sleep 4
ending=$(shot ending)
check ending "$ending" || e2e_fail "no score table at the end (shot: $ending)"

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
left=$(shot campaign)
check ending "$left" 2>/dev/null && e2e_fail "a key did not leave the score table (shot: $left)"

e2e_send_alt_f4 "$id"
e2e_wait_exit 30 || {
    log_tail
    e2e_fail "still running 30 s after Alt+F4"
}
[ "$E2E_EXIT" -eq 0 ] || e2e_fail "exit code $E2E_EXIT"
echo "ok: the bots played the Slayer game to its end (${kills} kills, side $winner won), score table shown, a key leaves it, Alt+F4 exits with 0"
