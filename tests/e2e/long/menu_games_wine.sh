#!/usr/bin/env bash
# The bot games started from the menus (tests/e2e/menu_games_linux.sh) with
# Korrin-GL.exe and Korrin-D3D.exe under Wine and a virtual display: intro
# skipped, title, Campaign, a new profile, Game Type, a Slayer and then a
# Flag game played by the bots to their time limits with the winner on the
# score table, then Back, Back and Quit with exit code 0.
#
# Run by hand: two programs under Wine take about ten minutes, too long for
# scripts/test (which runs only the checks directly in tests/e2e).
# KORRIN_MENU_GAME_PROGRAMS picks the programs (both by default),
# KORRIN_MENU_GAME_SECONDS the games' length (30 s of game time). Screenshots
# under the build folder (e2e_shots/menu_games_wine/<program>). The prefix's
# Documents link is pointed at a scratch folder for the run and put back
# afterwards.
set -uo pipefail
source "$(dirname "$0")/../e2e_lib.bash"
source "$KORRIN_ROOT/tests/e2e/campaign_steps.bash"
source "$KORRIN_ROOT/tests/e2e/menu_game_steps.bash"

LIMIT="${KORRIN_MENU_GAME_SECONDS:-30}"
PROGRAMS="${KORRIN_MENU_GAME_PROGRAMS:-Korrin-GL Korrin-D3D}"

command -v wine >/dev/null || e2e_fail "wine is not installed"
command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
[ -d "$WINEPREFIX/drive_c" ] || e2e_fail "no Wine prefix at $WINEPREFIX (run scripts/setup)"

for program in $PROGRAMS; do
    e2e_build windows "$E2E_WINDOWS_BUILD" "$program"
done
# The generated data (models, HUD images) comes from the Linux build.
e2e_build linux "$E2E_LINUX_BUILD" korrin_data
e2e_make_scratch
# The Direct3D program asks for a full-screen 1024x768 device, which Wine can
# give only on a display of that size.
e2e_start_display 1024x768x24
e2e_wine_scratch_documents
menu_game_data "$LIMIT"

results=()
for program in $PROGRAMS; do
    rm -rf "$E2E_SCRATCH/Documents/Tarvels"
    campaign_begin "$E2E_WINDOWS_BUILD/e2e_shots/menu_games_wine/$program"
    campaign_start "$program" wine "$(campaign_path "$E2E_WINDOWS_BUILD/programs/$program.exe")"
    menu_game_walk "$LIMIT"
    timeout 20 wineserver -w 2>/dev/null
    campaign_end "$program: a Slayer and a Flag game from the menus to their ends ($(printf '%s; ' "${MENU_GAME_RESULTS[@]}")), Quit exits with 0"
    results+=("$program")
done
echo "ok: ${results[*]}"
