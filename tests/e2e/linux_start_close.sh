#!/usr/bin/env bash
# korrin-gl under a virtual display: it opens the "Tarvels" window, closes
# on Alt+F4 with exit code 0 and leaves the settings file and the console
# history in a scratch per-user folder (found through the XDG documents
# folder setting). Each run gets a display whose own size is the mode the
# settings ask for (a virtual display offers no other), except the last,
# which asks for a mode the display refuses.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"

e2e_build linux "$E2E_LINUX_BUILD" korrin-gl
e2e_make_scratch
e2e_start_display 1024x768x24

home="$E2E_SCRATCH/home"
mkdir -p "$home/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"' >"$home/.config/user-dirs.dirs"

export SDL_AUDIODRIVER=dummy
HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    e2e_run_and_close korrin-gl "$E2E_LINUX_BUILD/programs/korrin-gl"
e2e_check_user_files "$home/Docs/Tarvels"

# restart_with RESOLUTION DISPLAY GEOMETRY NAME RUNNER SAVED: writes the
# resolution index into the settings file, starts the program on a fresh
# display of that size, expects its window at that geometry, ends it with
# the runner (e2e_run_and_close or e2e_run_and_terminate) and checks the
# resolution index it saved.
restart_with() {
    local resolution=$1 display=$2 geometry=$3 name=$4 runner=$5 saved=$6 index
    rm -f "$home/Docs/Tarvels/dpane.history"
    e2e_set_resolution "$home/Docs/Tarvels/settings.stuff" "$resolution"
    E2E_EXPECT_GEOMETRY=$geometry
    stop_xvfb
    e2e_start_display "$display"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" "$runner" "$name" "$E2E_LINUX_BUILD/programs/korrin-gl"
    e2e_check_user_files "$home/Docs/Tarvels"
    index=$(od -An -tu4 -j8 -N4 "$home/Docs/Tarvels/settings.stuff" | tr -d ' ')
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
