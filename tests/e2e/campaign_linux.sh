#!/usr/bin/env bash
# A new player's walk from the start of korrin-gl into the first mission,
# under a virtual display and with real input only
# (tests/e2e/campaign_steps.bash): the intro plays and presses of Escape
# skip it, the title menu shows over its level, Campaign leads to the
# profiles, a new profile is made by typing a name, the first mission is
# chosen from the mission page, it starts and its dialogue comes up; Alt+F4
# ends the program with exit code 0. The screenshots stay under the build
# folder (e2e_shots/campaign_linux).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"
source "$KORRIN_ROOT/tests/e2e/campaign_steps.bash"

command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
e2e_build linux "$E2E_LINUX_BUILD" korrin-gl
e2e_make_scratch
e2e_start_display 1024x768x24

e2e_scratch_home
export SDL_AUDIODRIVER=dummy

campaign_begin "$E2E_LINUX_BUILD/e2e_shots/campaign_linux"
campaign_start korrin-gl "${E2E_HOME_ENV[@]}" \
    "$(campaign_path "$E2E_LINUX_BUILD/programs/korrin-gl")"
campaign_skip_intro
campaign_open_profiles
campaign_new_profile Ada
campaign_start_first_mission
campaign_quit
campaign_end "intro, title over its level, new profile, first mission with its dialogue, Alt+F4 exits with 0"
