# The on-screen session of tests/e2e/screen_*.sh: sourced after
# tests/e2e/e2e_lib.bash (which gives the display, the scratch folder, the
# program's process and the cleanup).
#
# One session: once the intro plays, Escape skips it to the title menu, the
# crosshair cursor follows relative mouse motion, F8 opens
# the debug console, a typed "help" shows on its input line and, after
# Return, prints its text into the console's log; Alt+F4 ends the program
# with exit code 0. Screenshots are checked by region and colour with
# tests/visual/screen_check.py; with KORRIN_E2E_SHOTS=DIR they are kept there.

SCREEN_CHECK="$KORRIN_ROOT/tests/visual/screen_check.py"
SCREEN_FAILURES=()

screen_failed() {
    echo "  FAILED: $*" >&2
    SCREEN_FAILURES+=("$*")
}

# screen_shot NAME: the whole screen into $E2E_SCRATCH/NAME.png; prints the path.
screen_shot() {
    local path="$E2E_SCRATCH/$1.png"
    e2e_screenshot "$path" >/dev/null || {
        echo "cannot take a screenshot" >&2
        return 1
    }
    if [ -n "${KORRIN_E2E_SHOTS:-}" ]; then
        mkdir -p "$KORRIN_E2E_SHOTS" && cp "$path" "$KORRIN_E2E_SHOTS/$1.png"
    fi
    echo "$path"
}

# screen_check ARGS...: runs the checker, time-bounded.
screen_check() {
    timeout 60 /usr/bin/python3 "$SCREEN_CHECK" "$@"
}

# screen_look NAME CHECK [ARGS...]: a shot named NAME that the check passes
# (the shot goes after ARGS), taken up to three times: a shot now and then
# catches a frame half drawn, under Wine and on a busy machine. Prints the
# last shot's path; fails when no shot passed.
screen_look() {
    local name=$1 check=$2 shot i
    shift 2
    for i in 1 2 3; do
        shot=$(screen_shot "$name") || return 1
        if screen_check "$check" "$@" "$shot" >/dev/null; then
            echo "$shot"
            return 0
        fi
        echo "$name: shot $i does not pass \"$check\"" >&2
        sleep 0.5
    done
    echo "$shot"
    return 1
}

# screen_check_title lit|title SHOT: the intro's or the title menu's checks.
screen_check_title() {
    timeout 60 /usr/bin/python3 "$KORRIN_ROOT/tests/e2e/campaign_check.py" "$@" 2>/dev/null
}

# Holds a key the game polls once a frame for a few frames, but less than
# the console's 0.25-s toggle time (a longer hold of F8 closes it again).
# One xdotool run presses and lets go: on a busy machine starting xdotool
# takes half a second, which would stretch a hold made of two runs.
screen_hold_key() {
    xdotool keydown "$1" sleep 0.12 keyup "$1"
}

# screen_session NAME DOCS_FOLDER COMMAND...: runs the program and the whole
# session; fails (exits) at the end when any check failed. DOCS_FOLDER is
# where the program's per-user folder "Tarvels" appears.
screen_session() {
    local name=$1 docs=$2 id shot before after i
    shift 2
    SCREEN_FAILURES=()
    "$@" >"$E2E_SCRATCH/$name.log" 2>&1 &
    E2E_PID=$!
    id=$(e2e_wait_window Tarvels 60) || {
        cat "$E2E_SCRATCH/$name.log" >&2
        screen_shot "$name-no-window" >/dev/null
        e2e_fail "$name: no window \"Tarvels\""
    }
    xdotool windowfocus "$id" 2>/dev/null
    # Let the first frames (and any start-up box) come.
    sleep 2
    screen_answer_boxes "$name"
    kill -0 "$E2E_PID" 2>/dev/null || {
        cat "$E2E_SCRATCH/$name.log" >&2
        e2e_fail "$name: ended by itself"
    }
    e2e_focus "$id"

    # The intro plays once its first frames are drawn (the title level
    # loads before it, slowly on a cold cache); a key pressed before then
    # reaches no screen. Escape (the pause action) then skips it a phase at
    # a time until the title menu shows over its level. A slow frame can
    # miss a press: press again, only while the title is not there.
    for i in $(seq 1 60); do
        screen_check_title lit "$(screen_shot "$name-intro")" && break
        kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "$name: ended during the intro"
        sleep 1
    done
    # The window was focused while the program was still loading; focused
    # again now that it runs, the keyboard can be acquired.
    e2e_focus "$id" 0.5
    for i in 1 2 3 4 5 6; do
        xdotool keydown Escape sleep 0.15 keyup Escape
        sleep 1.5
        screen_check_title title "$(screen_shot "$name-title")" && break
        kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "$name: ended while skipping the intro"
    done
    screen_check_title title "$(screen_shot "$name-title")" || screen_failed "$name: no title menu after skipping the intro"
    sleep 1

    # The cursor: pushed into the top-left corner, then moved by known
    # amounts; the game's cursor follows the mouse's motion. Both points lie
    # on the red of the title menu's Quit button (CTitle.txt: (0.38, 0.80),
    # 240 x 36), beside its text, where nothing else bright is drawn; the
    # title's moving scene can still show something bright beside the
    # button for a moment, so a shot is taken again before a check fails.
    for i in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- -300 -300
        sleep 0.05
    done
    sleep 0.3
    xdotool mousemove_relative 422 632
    sleep 0.6
    screen_look "$name-cursor1" cursor-at 422 632 >/dev/null || screen_failed "$name: cursor after moving to (422, 632)"
    xdotool mousemove_relative -- 172 0
    sleep 0.6
    shot=$(screen_look "$name-cursor2" cursor-at 594 632) || screen_failed "$name: cursor after moving on to (594, 632)"
    # Nothing left behind where it was.
    screen_check no-cursor "$shot" 422 632 || screen_failed "$name: the cursor left a copy at (422, 632)"
    screen_check no-console "$shot" || screen_failed "$name: a console before F8"

    # F8 opens the console. A slow frame (a loaded machine) can miss a
    # short press: press again, only while nothing opened.
    for i in 1 2 3 4; do
        screen_hold_key F8
        sleep 1.5
        before=$(screen_shot "$name-console")
        screen_check console "$before" >/dev/null 2>&1 && break
        echo "$name: no console after F8 press $i"
    done
    screen_check console "$before" >/dev/null || screen_failed "$name: F8 did not open the console"
    # The open console puts the cursor in the middle of the screen, at the
    # frame's input step: the frame that first shows the console may not.
    screen_look "$name-console-cursor" cursor-at 512 384 >/dev/null ||
        screen_failed "$name: cursor not centred by the console"

    # A typed command shows on the input line, then prints its text.
    xdotool type --delay 120 help
    sleep 0.6
    screen_look "$name-typed" typed >/dev/null || screen_failed "$name: typed text not on the console's input line"
    xdotool key Return
    sleep 1
    screen_look "$name-printed" more-text "$before" >/dev/null || screen_failed "$name: \"help\" printed nothing"

    e2e_close_by_alt_f4 "$name" "$E2E_SCRATCH/$name.log" "$id"
    [ "$E2E_EXIT" -eq 0 ] || screen_failed "$name: exit code $E2E_EXIT"
    if ! grep -q '^help' "$docs/Tarvels/dpane.history" 2>/dev/null; then
        screen_failed "$name: \"help\" is not in the console history"
    fi

    if [ "${#SCREEN_FAILURES[@]}" -gt 0 ]; then
        cat "$E2E_SCRATCH/$name.log" >&2
        e2e_fail "$name: ${#SCREEN_FAILURES[@]} check(s) failed: $(printf '%s; ' "${SCREEN_FAILURES[@]}")"
    fi
    echo "$name: cursor follows the mouse, F8 opens the console, \"help\" prints, Alt+F4 exits with 0"
}

# screen_answer_boxes NAME: a start-up message box ("warning": capability
# warnings) is answered with Return; an "error" box fails the run.
screen_answer_boxes() {
    local name=$1 box
    box=$(xdotool search --onlyvisible --name '^error$' 2>/dev/null | head -n1)
    if [ -n "$box" ]; then
        screen_shot "$name-error" >/dev/null
        cat "$E2E_SCRATCH/$name.log" >&2
        e2e_fail "$name: an error box came up at start (see $name-error.png)"
    fi
    box=$(xdotool search --onlyvisible --name '^warning$' 2>/dev/null | head -n1)
    if [ -n "$box" ]; then
        echo "$name: answering a start-up warning box"
        screen_shot "$name-warning" >/dev/null
        e2e_focus "$box" 0.2
        xdotool key Return
        sleep 2
    fi
}
