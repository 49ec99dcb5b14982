#!/usr/bin/env bash
# A Slayer game and then a Flag game against the bots, started from korrin-gl's
# menus under a virtual display with real input only: the intro skipped, the
# title, Campaign, a new profile, Game Type, Slayer, the first map; the game
# plays to its time limit and the score table names the winner; a key returns
# to the game types. Flag, the first map: a Flag game runs no rules, so it
# plays on past the same time until Esc and "Quit to campaign" leave it for
# the missions page. Back, Back and Quit end the program with exit code 0.
# The Slayer game is shortened through a scratch copy of the data
# (KORRIN_MENU_GAME_SECONDS of game time, 40 by default: the level's day
# starts at midnight and its sky is blue from about 17 s to 37 s, when the
# scene is judged). Screenshots under the build folder
# (e2e_shots/menu_games_linux).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"
source "$KORRIN_ROOT/tests/e2e/campaign_steps.bash"
source "$KORRIN_ROOT/tests/e2e/menu_game_steps.bash"

LIMIT="${KORRIN_MENU_GAME_SECONDS:-40}"

command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
e2e_build linux "$E2E_LINUX_BUILD" korrin-gl
e2e_build linux "$E2E_LINUX_BUILD" korrin_data
e2e_make_scratch
e2e_start_display 1024x768x24
menu_game_data "$LIMIT"

e2e_scratch_home
export SDL_AUDIODRIVER=dummy

campaign_begin "$E2E_LINUX_BUILD/e2e_shots/menu_games_linux"
campaign_start game "${E2E_HOME_ENV[@]}" \
    "$(campaign_path "$E2E_LINUX_BUILD/programs/korrin-gl")"
menu_game_walk "$LIMIT"
campaign_end "from the menus the bots played a Slayer game to its end and a Flag game until the player left it ($(printf '%s; ' "${MENU_GAME_RESULTS[@]}")), a key returned to the game types after Slayer, Quit exits with 0"
