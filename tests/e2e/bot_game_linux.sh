#!/usr/bin/env bash
# A Slayer game of bots on slayer01 under a virtual display (korrin-gl's
# game harness), played to its end (tests/e2e/bot_game_steps.bash).
# Screenshots under the build folder (e2e_shots/bot_game_linux).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"
source "$KORRIN_ROOT/tests/e2e/bot_game_steps.bash"

# Game seconds before the time limit ends the game.
LIMIT="${KORRIN_BOT_GAME_SECONDS:-90}"

e2e_linux_game_setup korrin-gl-game
bot_game_session "$E2E_LINUX_BUILD/e2e_shots/bot_game_linux" "$LIMIT" \
    "${E2E_HOME_ENV[@]}" "$E2E_LINUX_BUILD/tests/korrin-gl-game"
echo "ok: the bots played the Slayer game to its end ($BOT_GAME_RESULT), score table shown, a key leaves it, Alt+F4 exits with 0"
