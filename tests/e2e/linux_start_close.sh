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

# A second start reads the settings file (here changed to resolution 3,
# 1280 x 768); a quit request from outside (as the window manager's close)
# ends it the same way.
rm -f "$home/Docs/Tarvels/dpane.history"
e2e_set_resolution "$home/Docs/Tarvels/settings.stuff" 3
E2E_EXPECT_GEOMETRY="0 0 1280 768"
stop_xvfb
e2e_start_display 1280x768x24
HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    e2e_run_and_terminate korrin-gl-quit "$E2E_LINUX_BUILD/programs/korrin-gl"
e2e_check_user_files "$home/Docs/Tarvels"
index=$(od -An -tu4 -j8 -N4 "$home/Docs/Tarvels/settings.stuff" | tr -d ' ')
[ "$index" = "3" ] || e2e_fail "the resolution index came back as $index"

# Resolution 2 (1600 x 1200) on a 1024 x 768 display: the mode is refused,
# the game starts at 1024 x 768 instead and saves index 0.
rm -f "$home/Docs/Tarvels/dpane.history"
e2e_set_resolution "$home/Docs/Tarvels/settings.stuff" 2
E2E_EXPECT_GEOMETRY="0 0 1024 768"
stop_xvfb
e2e_start_display 1024x768x24
HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    e2e_run_and_close korrin-gl-fallback "$E2E_LINUX_BUILD/programs/korrin-gl"
e2e_check_user_files "$home/Docs/Tarvels"
index=$(od -An -tu4 -j8 -N4 "$home/Docs/Tarvels/settings.stuff" | tr -d ' ')
[ "$index" = "0" ] || e2e_fail "after the fallback the resolution index came back as $index"
echo "ok"
