# Shared steps of the end-to-end checks: sourced by tests/e2e/*.sh (this
# file's name does not end in .sh, so scripts/test does not run it as a check).
#
# Each check starts its own virtual display, runs one program with a scratch
# per-user folder, drives it with real key events (XTEST) and cleans up
# everything it started, whatever happens.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
cd "$KORRIN_ROOT" || exit 1

# The games play in real time: the software rasteriser's worker threads would
# only draw more frames of the same game (a bot game pinned to two cores took
# 185 s of processor time with them and 114 without, 100 s of wall either way).
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"

E2E_PID=""
E2E_SCRATCH=""
E2E_CLEANUPS=()

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the registered cleanups (newest first), stops the program if it is
# still running, stops the display and removes the scratch folder.
e2e_cleanup() {
    local i
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill "$E2E_PID" 2>/dev/null
        sleep 1
        kill -9 "$E2E_PID" 2>/dev/null
        wait "$E2E_PID" 2>/dev/null
    fi
    E2E_PID=""
    for ((i = ${#E2E_CLEANUPS[@]} - 1; i >= 0; i--)); do
        eval "${E2E_CLEANUPS[$i]}"
    done
    E2E_CLEANUPS=()
    stop_xvfb
    [ -n "$E2E_SCRATCH" ] && rm -rf "$E2E_SCRATCH"
    E2E_SCRATCH=""
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

e2e_on_cleanup() { E2E_CLEANUPS+=("$1"); }

# A private display for this check only (optional size WxHxDEPTH).
e2e_start_display() {
    local display
    start_xvfb display "${1:-}" || e2e_fail "no virtual display"
    export DISPLAY="$display"
}

e2e_make_scratch() {
    E2E_SCRATCH=$(mktemp -d /tmp/korrin-e2e.XXXXXX) || e2e_fail "no scratch folder"
}

# e2e_scratch_home: a home folder in the scratch folder, E2E_HOME, whose
# documents folder (the XDG setting) is E2E_HOME/Docs: a Linux program run
# with HOME="$E2E_HOME" XDG_CONFIG_HOME="$E2E_HOME/.config" (the command
# prefix E2E_HOME_ENV: "${E2E_HOME_ENV[@]}" PROGRAM) keeps its per-user
# folder in E2E_HOME/Docs/Tarvels.
e2e_scratch_home() {
    E2E_HOME="$E2E_SCRATCH/home"
    mkdir -p "$E2E_HOME/.config" || e2e_fail "no scratch home"
    echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"' >"$E2E_HOME/.config/user-dirs.dirs"
    E2E_HOME_ENV=(env "HOME=$E2E_HOME" "XDG_CONFIG_HOME=$E2E_HOME/.config")
}

# e2e_keep_shots FOLDER: shots the shared steps take (E2E_SHOTS) are kept in
# FOLDER, emptied first, to be looked at after the run.
e2e_keep_shots() {
    E2E_SHOTS=$1
    rm -rf "$E2E_SHOTS" && mkdir -p "$E2E_SHOTS" || e2e_fail "cannot make $E2E_SHOTS"
}

# The build folders of the two presets (a developer may point these at a
# build folder of their own).
E2E_LINUX_BUILD="${KORRIN_E2E_LINUX_BUILD:-build/linux}"
E2E_WINDOWS_BUILD="${KORRIN_E2E_WINDOWS_BUILD:-build/windows}"

# e2e_build PRESET FOLDER TARGET: builds one program (quick when it is up to
# date; one build of a folder at a time, since checks may run side by side).
e2e_build() {
    local preset=$1 folder=$2 target=$3
    if [ ! -f "$folder/build.ninja" ]; then
        with_build_lock "$folder" cmake --preset "$preset" -B "$folder" >/dev/null || e2e_fail "configure $preset"
    fi
    with_build_lock "$folder" cmake --build "$folder" -j "$KORRIN_JOBS" --target "$target" >/dev/null ||
        e2e_fail "build $target"
}

# e2e_wait_window NAME SECONDS: prints the id of the window with exactly that
# title once it exists and is mapped. When the time runs out with the
# program still running, says which windows there are (e2e_window_report).
e2e_wait_window() {
    local name=$1 seconds=$2 i id
    for ((i = 0; i < seconds * 5; i++)); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        if [ -n "$E2E_PID" ] && ! kill -0 "$E2E_PID" 2>/dev/null; then
            return 1
        fi
        sleep 0.2
    done
    e2e_window_report
    return 1
}

# e2e_window_report: every named window of the display with its map state,
# on standard error: whether a window waited for in vain was never made,
# made but never shown, or shown under another title.
e2e_window_report() {
    local w
    echo "windows on $DISPLAY:" >&2
    for w in $(xdotool search --name . 2>/dev/null); do
        echo "  $w \"$(xdotool getwindowname "$w" 2>/dev/null)\"" \
            "$(xwininfo -id "$w" 2>/dev/null | grep -o 'Is[A-Za-z]*' | head -n1)" >&2
    done
}

# e2e_screenshot PATH: the whole screen into PATH; prints the path. Returns 1
# when no shot can be taken.
e2e_screenshot() {
    import -window root "$1" 2>/dev/null || return 1
    echo "$1"
}

# e2e_shot PATH: as e2e_screenshot, but a shot that cannot be taken fails the
# check.
e2e_shot() { e2e_screenshot "$1" || e2e_fail "cannot take a screenshot"; }

# e2e_focus ID [SECONDS]: gives the window the keyboard focus and lets the
# program see it (0.3 s unless told).
e2e_focus() {
    xdotool windowfocus "$1" 2>/dev/null
    sleep "${2:-0.3}"
}

# Value lines: with KORRIN_STATE_LINES naming a file, the programs append
# "name: value" to it whenever a value they show changes
# (core/sys/state_lines.h): "screen: CTitle page 0" (the top screen and its
# page), and on the game screen the HUD's "mode" (playing, pause, game over,
# ending), "scores" (the score table shown or hidden), "view" (third
# person, first person), "health", "grenades",
# "ammo" ("27 : 30", the clip and its size) and "rounds" (how many the
# player's guns sent out). The game harness adds "game over: ..." when a
# game ends.

# e2e_state_lines NAME [wine]: the next program's value lines go to a fresh
# file, E2E_STATE ($E2E_SCRATCH/NAME.state); a program run by wine is given
# the file's Windows name.
e2e_state_lines() {
    E2E_STATE="$E2E_SCRATCH/$1.state"
    : >"$E2E_STATE" || e2e_fail "cannot write $E2E_STATE"
    KORRIN_STATE_LINES=$E2E_STATE
    if [ "${2:-}" = wine ]; then
        KORRIN_STATE_LINES=$(winepath -w "$E2E_STATE" 2>/dev/null | tr -d '\r')
        [ -n "$KORRIN_STATE_LINES" ] || e2e_fail "winepath cannot name $E2E_STATE"
    fi
    export KORRIN_STATE_LINES
}

# e2e_state NAME: the last value written under NAME ("" when none).
e2e_state() {
    sed -n "s/^$1: //p" "$E2E_STATE" 2>/dev/null | tail -n 1
}

# e2e_wait_state NAME PATTERN SECONDS: waits until the last value of NAME
# matches the extended regular expression PATTERN as a whole, and prints it.
# Returns 1 when the time is up or the program ended first.
e2e_wait_state() { _e2e_poll_state "$1" "$3" _e2e_matches "$2"; }

# e2e_wait_state_change NAME OLD SECONDS: waits until the last value of NAME
# is other than OLD, and prints it; returns 1 as e2e_wait_state.
e2e_wait_state_change() { _e2e_poll_state "$1" "$3" _e2e_differs "$2"; }

_e2e_matches() { [[ $2 =~ ^($1)$ ]]; }
_e2e_differs() { [ "$2" != "$1" ]; }

# _e2e_poll_state NAME SECONDS TEST ARG: every tenth of a second, the last
# value of NAME until "TEST ARG VALUE" holds (prints the value), the time is
# up or the program ended (returns 1).
_e2e_poll_state() {
    local name=$1 seconds=$2 test=$3 arg=$4 value i
    for ((i = 0; i <= seconds * 10; i++)); do
        value=$(e2e_state "$name")
        if "$test" "$arg" "$value"; then
            echo "$value"
            return 0
        fi
        [ -n "$E2E_PID" ] && ! kill -0 "$E2E_PID" 2>/dev/null && return 1
        sleep 0.1
    done
    return 1
}

# e2e_wait_state_quiet QUIET SECONDS: waits until no value line has come for
# QUIET whole seconds (the values have settled); returns 1 when they are
# still changing after SECONDS.
e2e_wait_state_quiet() {
    local quiet=$(($1 * 10)) seconds=$2 lines last still=0 i
    last=$(wc -l <"$E2E_STATE")
    for ((i = 0; i <= seconds * 10; i++)); do
        sleep 0.1
        lines=$(wc -l <"$E2E_STATE")
        if [ "$lines" = "$last" ]; then
            still=$((still + 1))
            [ "$still" -ge "$quiet" ] && return 0
        else
            still=0
            last=$lines
        fi
    done
    return 1
}

# e2e_wait_title NAME ID SECONDS: the program (its value lines in
# E2E_STATE, its window ID) comes to the title menu: presses of Escape skip
# the intro a phase at a time while it plays, then a shot (NAME-title.png in
# E2E_SHOTS, else in the scratch folder) must show the menu's own features:
# its red buttons and the Campaign text over the title's level
# (campaign_check.py menu, on a window of the E2E_EXPECT_GEOMETRY size).
# Returns 1 when the intro does not come within SECONDS, or the title menu
# not within SECONDS after it.
e2e_wait_title() {
    local name=$1 id=$2 deadline=$((SECONDS + $3)) shot="${E2E_SHOTS:-$E2E_SCRATCH}/$1-title.png" size screen
    size=$(awk '{ print $3 "x" $4 }' <<<"$E2E_EXPECT_GEOMETRY")
    # The intro's first frames come once the title's level has loaded; a key
    # pressed before then reaches no screen. Focused again now that it runs,
    # the window's keyboard can be acquired (Wine).
    # The level's load can take most of SECONDS on a busy machine: skipping
    # the intro and the menu's slide get SECONDS of their own after it.
    e2e_wait_state screen 'CTitleIntro page [01]|CTitle page 0' "$3" >/dev/null || return 1
    deadline=$((SECONDS + $3))
    e2e_focus "$id" 0.5
    screen=$(e2e_state screen)
    while [ "$screen" != "CTitle page 0" ]; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        xdotool keydown Escape sleep 0.2 keyup Escape
        # A slow frame can miss a press: pressed again while nothing changed.
        screen=$(e2e_wait_state_change screen "$screen" 3) || screen=$(e2e_state screen)
        kill -0 "$E2E_PID" 2>/dev/null || return 1
    done
    # The menu's buttons slide in.
    while [ "$SECONDS" -lt "$deadline" ]; do
        e2e_screenshot "$shot" >/dev/null &&
            KORRIN_E2E_WINDOW=$size timeout 60 /usr/bin/python3 "$KORRIN_ROOT/tests/e2e/campaign_check.py" menu "$shot" \
                2>/dev/null && return 0
        kill -0 "$E2E_PID" 2>/dev/null || return 1
        sleep 0.5
    done
    return 1
}

# e2e_wait_drawn NAME SECONDS: screenshots ($E2E_SCRATCH/NAME-frame.png)
# until the program draws a lit frame (its first screen runs its frames), it
# ends or the time is up.
e2e_wait_drawn() {
    local name=$1 seconds=$2 i
    for ((i = 0; i < seconds; i++)); do
        e2e_screenshot "$E2E_SCRATCH/$name-frame.png" >/dev/null &&
            timeout 60 /usr/bin/python3 "$KORRIN_ROOT/tests/e2e/campaign_check.py" lit "$E2E_SCRATCH/$name-frame.png" \
                2>/dev/null && return 0
        kill -0 "$E2E_PID" 2>/dev/null || return 1
        sleep 1
    done
    return 1
}

# e2e_window_geometry ID: prints "X Y WIDTH HEIGHT".
e2e_window_geometry() {
    xdotool getwindowgeometry --shell "$1" |
        awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}

# e2e_wait_geometry ID SECONDS: waits until the window shows the geometry
# E2E_EXPECT_GEOMETRY; prints the last geometry seen. The window appears
# before start-up sets its display mode, so a loaded machine can show it at
# the asked-for size for a moment before the mode's.
e2e_wait_geometry() {
    local deadline=$((SECONDS + $2)) geometry
    while :; do
        geometry=$(e2e_window_geometry "$1")
        [ "$geometry" = "$E2E_EXPECT_GEOMETRY" ] && break
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    echo "$geometry"
    [ "$geometry" = "$E2E_EXPECT_GEOMETRY" ]
}

# e2e_send_alt_f4 ID: focuses the window and presses Alt+F4 through XTEST,
# as a player would (no window manager is running).
e2e_send_alt_f4() {
    e2e_focus "$1"
    xdotool key alt+F4
}

# e2e_close_by_alt_f4 NAME LOG ID: Alt+F4 on the window, then the program
# must end within 30 s (its code in E2E_EXIT); fails with the log's end
# when it does not.
e2e_close_by_alt_f4() {
    e2e_send_alt_f4 "$3"
    e2e_wait_exit 30 || {
        tail -n 60 "$2" >&2
        e2e_fail "$1: still running 30 s after Alt+F4"
    }
}

# e2e_wait_exit SECONDS: waits for the program; sets E2E_EXIT to its exit
# code. Fails when it does not end in time.
e2e_wait_exit() {
    local seconds=$1 i
    for ((i = 0; i < seconds * 10; i++)); do
        if ! kill -0 "$E2E_PID" 2>/dev/null; then
            wait "$E2E_PID"
            E2E_EXIT=$?
            E2E_PID=""
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# e2e_settings_files: where settings files lie in the scratch folder (a Wine
# prefix there included) and below the working folder's userdata\, the
# game's folder when it finds no documents folder.
e2e_settings_files() {
    local found
    found=$(find "$E2E_SCRATCH" "$KORRIN_ROOT/userdata" -name settings.stuff 2>/dev/null | tr '\n' ' ')
    echo "settings files: ${found:-none}"
}

# e2e_check_user_files FOLDER: the per-user folder holds a 52-byte settings
# file with the magic number, and the console history.
e2e_check_user_files() {
    local folder=$1 size magic
    [ -d "$folder" ] || e2e_fail "no per-user folder $folder ($(e2e_settings_files))"
    [ -f "$folder/settings.stuff" ] || e2e_fail "no settings.stuff in $folder ($(e2e_settings_files))"
    size=$(stat -c %s "$folder/settings.stuff")
    [ "$size" -eq 52 ] || e2e_fail "settings.stuff is $size bytes, not 52"
    magic=$(od -An -tx4 -N4 "$folder/settings.stuff" | tr -d ' ')
    [ "$magic" = "00340009" ] || e2e_fail "settings.stuff magic is $magic"
    [ -f "$folder/dpane.history" ] || e2e_fail "no dpane.history in $folder"
}

# The window geometry the next run must show: at the origin, with the size
# of the settings' resolution (the default is 1024 x 768).
E2E_EXPECT_GEOMETRY="0 0 1024 768"

# e2e_start NAME COMMAND...: starts the program in the background, its
# output in $E2E_SCRATCH/NAME.log and its process in E2E_PID.
e2e_start() {
    local name=$1
    shift
    touch "$E2E_SCRATCH/$name.started"
    "$@" >"$E2E_SCRATCH/$name.log" 2>&1 &
    E2E_PID=$!
}

# e2e_explain_exit NAME: after a wrong exit code of the program e2e_start
# started, the files it wrote in the scratch folder since then: whether its
# shutdown got as far as the per-user files. (A program that died of a
# signal after a clean close, as Korrin-D3D.exe under Wine now and then
# does, leaves no core dump here: the game runs in the source folder, whose
# core/ folder takes the dump's name.)
e2e_explain_exit() {
    echo "files $1 wrote in the scratch folder:" >&2
    find "$E2E_SCRATCH" -type f -newer "$E2E_SCRATCH/$1.started" ! -name "$1.log" \
        -printf '  %P (%s bytes)\n' >&2
}

# e2e_run_and_close NAME COMMAND...: starts the program, finds its window,
# checks its geometry, waits for its title menu (the intro skipped), closes
# it with Alt+F4 and expects exit code 0.
e2e_run_and_close() {
    local name=$1 id geometry
    shift
    e2e_state_lines "$name" "$1"
    e2e_start "$name" "$@"
    id=$(e2e_wait_window Tarvels 60) || {
        cat "$E2E_SCRATCH/$name.log" >&2
        e2e_fail "$name: no window \"Tarvels\""
    }
    geometry=$(e2e_wait_geometry "$id" 20) ||
        e2e_fail "$name: window geometry is $geometry, not $E2E_EXPECT_GEOMETRY"
    e2e_run_to_title "$name" "$id"
    e2e_close_by_alt_f4 "$name" "$E2E_SCRATCH/$name.log" "$id"
    [ "$E2E_EXIT" -eq 0 ] || {
        cat "$E2E_SCRATCH/$name.log" >&2
        e2e_explain_exit "$name"
        e2e_fail "$name: exit code $E2E_EXIT"
    }
    echo "$name: window found, title menu shown, closed by Alt+F4, exit code 0"
}

# e2e_run_to_title NAME ID: the started program (its log in
# $E2E_SCRATCH/NAME.log, its window ID) comes to its title menu within 90 s,
# or the check fails.
e2e_run_to_title() {
    e2e_wait_title "$1" "$2" 90 || {
        cat "$E2E_SCRATCH/$1.log" >&2
        kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "$1: ended before its title menu"
        e2e_fail "$1: no title menu (screen: $(e2e_state screen); last shot ${E2E_SHOTS:-$E2E_SCRATCH}/$1-title.png)"
    }
}

# e2e_run_and_terminate NAME COMMAND...: starts the program, waits for its
# window and its title menu and asks it to quit with SIGTERM (SDL turns that
# into the same quit request as the window manager's close); expects exit
# code 0.
e2e_run_and_terminate() {
    local name=$1
    shift
    e2e_state_lines "$name" "$1"
    e2e_start "$name" "$@"
    local id geometry
    id=$(e2e_wait_window Tarvels 60) || e2e_fail "$name: no window \"Tarvels\""
    geometry=$(e2e_wait_geometry "$id" 20) ||
        e2e_fail "$name: window geometry is $geometry, not $E2E_EXPECT_GEOMETRY"
    e2e_run_to_title "$name" "$id"
    kill -TERM "$E2E_PID"
    e2e_wait_exit 30 || e2e_fail "$name: still running 30 s after SIGTERM"
    [ "$E2E_EXIT" -eq 0 ] || {
        cat "$E2E_SCRATCH/$name.log" >&2
        e2e_explain_exit "$name"
        e2e_fail "$name: exit code $E2E_EXIT"
    }
    echo "$name: closed by a quit request, exit code 0"
}

# e2e_set_resolution FILE INDEX: writes the resolution index (the third
# 32-bit field, little-endian) into a settings file.
e2e_set_resolution() {
    printf "$(printf '\\x%02x' "$2")\\x00\\x00\\x00" |
        dd of="$1" bs=1 seek=8 count=4 conv=notrunc status=none
}

# e2e_wine_game_setup PROGRAM...: what a check of Windows programs under Wine
# needs: Wine, ImageMagick and the prefix are there; the programs (targets of
# the Windows build) and the generated data (made by the Linux build) are
# built; a scratch folder, a 1024x768 display (the Direct3D programs ask for
# a full-screen device of that size, which Wine can give only on a display
# of that size) and the prefix's Documents folder pointed into the scratch
# folder.
e2e_wine_game_setup() {
    local program
    command -v wine >/dev/null || e2e_fail "wine is not installed"
    command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
    [ -d "$WINEPREFIX/drive_c" ] || e2e_fail "no Wine prefix at $WINEPREFIX (run scripts/setup)"
    for program in "$@"; do
        e2e_build windows "$E2E_WINDOWS_BUILD" "$program"
    done
    e2e_build linux "$E2E_LINUX_BUILD" korrin_data
    e2e_make_scratch
    e2e_start_display 1024x768x24
    e2e_wine_scratch_documents
}

# e2e_linux_game_setup PROGRAM...: the Linux programs and the generated data
# are built; a scratch folder, a 1024x768 display, a scratch home (run the
# game under "${E2E_HOME_ENV[@]}") and no sound device.
e2e_linux_game_setup() {
    local program
    command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
    for program in "$@"; do
        e2e_build linux "$E2E_LINUX_BUILD" "$program"
    done
    e2e_build linux "$E2E_LINUX_BUILD" korrin_data
    e2e_make_scratch
    e2e_start_display 1024x768x24
    e2e_scratch_home
    export SDL_AUDIODRIVER=dummy
}

# e2e_wine_scratch_documents: points the Wine prefix's Documents folder at
# $E2E_SCRATCH/Documents for the run (after e2e_make_scratch and the display),
# one check at a time, and puts the real one back at cleanup. Starts a fresh
# Wine server, since a server keeps the display it started on.
e2e_wine_scratch_documents() {
    local user docs saved
    user=$(id -un)
    docs="$WINEPREFIX/drive_c/users/$user/Documents"
    [ -L "$docs" ] || [ -d "$docs" ] || e2e_fail "no Documents folder in the prefix ($docs)"
    # Held on fd 9 until the check ends.
    exec 9>"$WINEPREFIX/.korrin-documents.lock"
    flock -w 300 9 || e2e_fail "the prefix's Documents folder stays locked"
    wine_reset
    saved="$docs.korrin-saved.$$"
    mv "$docs" "$saved" || e2e_fail "cannot move $docs aside"
    # Let this prefix's Wine processes end before the link is put back.
    e2e_on_cleanup "wine_reset; rm -f '$docs'; mv '$saved' '$docs'"
    mkdir -p "$E2E_SCRATCH/Documents"
    ln -s "$E2E_SCRATCH/Documents" "$docs" || e2e_fail "cannot link $docs"
}
