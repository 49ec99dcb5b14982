#!/usr/bin/env bash
# korrin-gl under a virtual display: it opens the "Tarvels" window, closes
# on Alt+F4 with exit code 0 and leaves the settings file and the console
# history in a scratch per-user folder (found through the XDG documents
# folder setting).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"

e2e_build linux "$E2E_LINUX_BUILD" korrin-gl
e2e_make_scratch
e2e_start_display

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
HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    e2e_run_and_terminate korrin-gl-quit "$E2E_LINUX_BUILD/programs/korrin-gl"
e2e_check_user_files "$home/Docs/Tarvels"
index=$(od -An -tu4 -j8 -N4 "$home/Docs/Tarvels/settings.stuff" | tr -d ' ')
[ "$index" = "3" ] || e2e_fail "the resolution index came back as $index"
echo "ok"
