#!/usr/bin/env bash
# korrin-gl under a virtual display: it opens the "Tarvels" window, comes
# to its title menu (the intro skipped), closes on Alt+F4 with exit code 0
# and leaves the settings file and the console history in a scratch
# per-user folder (found through the XDG documents folder setting). Each run gets a display whose own size is the mode the
# settings ask for (a virtual display offers no other), except the last,
# which asks for a mode the display refuses.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"

e2e_build linux "$E2E_LINUX_BUILD" korrin-gl
e2e_build linux "$E2E_LINUX_BUILD" korrin_data
e2e_make_scratch
e2e_start_display 1024x768x24

e2e_scratch_home
e2e_keep_shots "$E2E_LINUX_BUILD/e2e_shots/linux_start_close"
user_folder="$E2E_HOME/Docs/Tarvels"

export SDL_AUDIODRIVER=dummy
e2e_run_and_close korrin-gl "${E2E_HOME_ENV[@]}" "$E2E_LINUX_BUILD/programs/korrin-gl"
e2e_check_user_files "$user_folder"

# restart_with RESOLUTION DISPLAY GEOMETRY NAME RUNNER SAVED: writes the
# resolution index into the settings file, starts the program on a fresh
# display of that size, expects its window at that geometry, ends it with
# the runner (e2e_run_and_close or e2e_run_and_terminate) and checks the
# resolution index it saved.
restart_with() {
    local resolution=$1 display=$2 geometry=$3 name=$4 runner=$5 saved=$6 index
    rm -f "$user_folder/dpane.history"
    e2e_set_resolution "$user_folder/settings.stuff" "$resolution"
    E2E_EXPECT_GEOMETRY=$geometry
    stop_xvfb
    e2e_start_display "$display"
    "$runner" "$name" "${E2E_HOME_ENV[@]}" "$E2E_LINUX_BUILD/programs/korrin-gl"
    e2e_check_user_files "$user_folder"
    index=$(od -An -tu4 -j8 -N4 "$user_folder/settings.stuff" | tr -d ' ')
    [ "$index" = "$saved" ] || e2e_fail "$name: the resolution index came back as $index, not $saved"
}

# A second start reads the settings file (here changed to resolution 3,
# 1280 x 768); a quit request from outside (as the window manager's close)
# ends it the same way.
restart_with 3 1280x768x24 "0 0 1280 768" korrin-gl-quit e2e_run_and_terminate 3

# Resolution 2 (1600 x 1200) on a 1024 x 768 display: the mode is refused,
# the game starts at 1024 x 768 instead and saves index 0.
restart_with 2 1024x768x24 "0 0 1024 768" korrin-gl-fallback e2e_run_and_close 0
echo "ok"
