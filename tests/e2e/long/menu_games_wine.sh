#!/usr/bin/env bash
# The bot games started from the menus (tests/e2e/menu_games_linux.sh) with
# Korrin-GL.exe and Korrin-D3D.exe under Wine and a virtual display: intro
# skipped, title, Campaign, a new profile, Game Type, a Slayer game played
# by the bots to its time limit with the winner on the score table, then a
# Flag game, which has no end of its own, left from the pause page; then
# Back, Back and Quit with exit code 0.
#
# Run by hand: two programs under Wine take about ten minutes, too long for
# scripts/test (which runs only the checks directly in tests/e2e).
# KORRIN_MENU_GAME_PROGRAMS picks the programs (both by default),
# KORRIN_MENU_GAME_SECONDS the games' length (40 s of game time). Screenshots
# under the build folder (e2e_shots/menu_games_wine/<program>). The prefix's
# Documents link is pointed at a scratch folder for the run and put back
# afterwards.
set -uo pipefail
source "$(dirname "$0")/../e2e_lib.bash"
source "$KORRIN_ROOT/tests/e2e/campaign_steps.bash"
source "$KORRIN_ROOT/tests/e2e/menu_game_steps.bash"

LIMIT="${KORRIN_MENU_GAME_SECONDS:-40}"
PROGRAMS="${KORRIN_MENU_GAME_PROGRAMS:-Korrin-GL Korrin-D3D}"

e2e_wine_game_setup $PROGRAMS
menu_game_data "$LIMIT"

results=()
for program in $PROGRAMS; do
    rm -rf "$E2E_SCRATCH/Documents/Tarvels"
    campaign_begin "$E2E_WINDOWS_BUILD/e2e_shots/menu_games_wine/$program"
    campaign_start "$program" wine "$(campaign_path "$E2E_WINDOWS_BUILD/programs/$program.exe")"
    menu_game_walk "$LIMIT"
    timeout 20 wineserver -w 2>/dev/null
    campaign_end "$program: a Slayer game from the menus to its end and a Flag game left from the pause page ($(printf '%s; ' "${MENU_GAME_RESULTS[@]}")), Quit exits with 0"
    results+=("$program")
done
echo "ok: ${results[*]}"
