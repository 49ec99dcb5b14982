#!/usr/bin/env bash
# korrin-gl under a virtual display, looked at: the crosshair cursor is
# drawn where the mouse moved it, F8 opens the debug console, a typed "help"
# shows on its input line and prints its text, and Alt+F4 ends the program
# with exit code 0 (tests/visual/screen_steps.bash). A scratch per-user
# folder (through the XDG documents folder setting).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"
source "$KORRIN_ROOT/tests/visual/screen_steps.bash"

command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
e2e_build linux "$E2E_LINUX_BUILD" korrin-gl
e2e_make_scratch
# The default resolution's mode is the display's own.
e2e_start_display 1024x768x24

e2e_scratch_home

export SDL_AUDIODRIVER=dummy
screen_session korrin-gl "$E2E_HOME/Docs" "${E2E_HOME_ENV[@]}" "$E2E_LINUX_BUILD/programs/korrin-gl"
echo "ok"
