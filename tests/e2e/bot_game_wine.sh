#!/usr/bin/env bash
# A shorter Slayer game of bots on slayer01 with Korrin-D3D's game harness
# under Wine and a virtual display, played to its end
# (tests/e2e/bot_game_steps.bash). Screenshots under the build folder
# (e2e_shots/bot_game_wine). The prefix's Documents link is pointed at a
# scratch folder for the run and put back afterwards.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"
source "$KORRIN_ROOT/tests/e2e/bot_game_steps.bash"

# Game seconds before the time limit ends the game.
LIMIT="${KORRIN_BOT_GAME_SECONDS:-60}"

e2e_wine_game_setup Korrin-D3D-game

bot_game_session "$E2E_WINDOWS_BUILD/e2e_shots/bot_game_wine" "$LIMIT" \
    wine "$E2E_WINDOWS_BUILD/tests/Korrin-D3D-game.exe"
timeout 20 wineserver -w 2>/dev/null
echo "ok: the bots played the Slayer game to its end under Wine with Direct3D ($BOT_GAME_RESULT), score table shown, a key leaves it, Alt+F4 exits with 0"
