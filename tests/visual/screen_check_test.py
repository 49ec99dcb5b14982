#!/usr/bin/python3
"""Checks the screenshot checker (screen_check.py) on made-up screens: the
cursor image pasted where a cursor would be, shapes that are not the cursor,
and a console-coloured box with and without text. Needs ImageMagick's
convert and the cursor image data/ui/target.png (the build makes it)."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CHECKER = os.path.join(HERE, "screen_check.py")
CURSOR = os.path.join(ROOT, "data", "ui", "target.png")

failures = []


def convert(*args):
    subprocess.run(["convert", *args], check=True, timeout=60)


def check(name, expect_ok, *args, expect_output=None):
    run = subprocess.run([sys.executable, CHECKER, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, timeout=120)
    ok = run.returncode == 0
    if ok != expect_ok or (expect_output is not None and run.stdout.split() != expect_output.split()):
        failures.append(f"{name}: exit {run.returncode}, output {run.stdout.strip()!r} {run.stderr.strip()!r}")
    else:
        print(f"ok: {name}")


def screen(path, *draw, sky="black"):
    """A 1024 x 768 game screen, black unless a sky colour is given, with the
    given convert operations."""
    convert("-size", "1024x768", f"xc:{sky}", *draw, path)


def cursor_at(x, y):
    return [CURSOR, "-geometry", f"+{x - 16}+{y - 16}", "-composite"]


def console(fill="#161C2E", frame="#5A6E96", line="#171D32"):
    """The console's log box and input line with its caret, in one shade."""
    return ["-fill", fill, "-draw", "rectangle 0,0 998,219", "-fill", frame, "-draw", "line 0,0 998,0",
            "-draw", "line 0,219 998,219", "-fill", line, "-draw", "rectangle 0,226 998,255", "-fill", "#C8C85A",
            "-draw", "rectangle 12,236 25,245"]


CONSOLE = console()
# The same at half brightness, as another build draws it.
DIM_CONSOLE = console("#0A0D15", "#2D374B", "#0B0E18")


# The half-transparent pane over the title's sky as its day turns: the frame
# is lighter than the pane inside it, while the bare sky between the log box
# and the input line can be lighter still. (sky, pane, frame, input line)
DAY_SKIES = [
    ("midnight", "#00000D", "#0C1020", "#1E253A", "#0B0E1F"),
    ("dusk", "#922370", "#5C2356", "#69346B", "#582153"),
    ("noon", "#8E9CEF", "#59659D", "#6674AE", "#566197"),
]
# The title's logo, grey block letters, shows through the pane.
LOGO = ["-fill", "#8C8C96", "-draw", "rectangle 300,110 380,195", "-draw", "rectangle 420,110 500,195",
        "-draw", "rectangle 540,110 620,195", "-draw", "rectangle 650,110 720,195"]
DIM_LOGO = ["-fill", "#5A5A64", "-draw", "rectangle 300,110 380,195", "-draw", "rectangle 420,110 500,195",
            "-draw", "rectangle 540,110 620,195", "-draw", "rectangle 650,110 720,195"]


def text(x, y, words):
    return ["-fill", "#DDDDDD", "-font", "DejaVu-Sans", "-pointsize", "14", "-draw", f"text {x},{y} '{words}'"]


def main():
    if not os.path.exists(CURSOR):
        print(f"{CURSOR} is missing (the build makes it)", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as d:
        p = lambda name: os.path.join(d, name + ".png")  # noqa: E731
        screen(p("one"), *cursor_at(300, 450))
        check("a cursor is found where it is", True, "cursor", p("one"), "300", "450", expect_output="300 450")
        check("a cursor anywhere", True, "cursor", p("one"), expect_output="300 450")
        check("no cursor elsewhere", False, "cursor", p("one"), "500", "350")
        check("a cursor 6 pixels off", False, "cursor", p("one"), "306", "450")

        screen(p("two"), *cursor_at(300, 450), *cursor_at(500, 350))
        check("the moved cursor among two", True, "cursor", p("two"), "500", "350")
        check("a copy left behind", False, "no-cursor", p("two"), "300", "450")
        check("two cursors are not one", False, "cursor", p("two"))

        # The title's scene behind the screen's centre: day sky, sunlit grass.
        for backdrop in ("#7890E6", "#8CB45A"):
            screen(p("lit"), *cursor_at(512, 384), sky=backdrop)
            check(f"a cursor over {backdrop}", True, "cursor-at", "512", "384", p("lit"))

        screen(p("square"), "-fill", "white", "-draw", "rectangle 284,434 315,465")
        check("a white square is no cursor", False, "cursor", p("square"), "300", "450")
        screen(p("plus"), "-fill", "white", "-draw", "rectangle 285,449 315,450", "-draw", "rectangle 299,435 300,465")
        check("a plain cross is no cursor", False, "cursor", p("plus"), "300", "450")
        screen(p("corner"), *cursor_at(0, 0))
        check("a cursor cut by the corner is not counted", False, "cursor", p("corner"))
        screen(p("blank"))
        check("nothing on a black screen", False, "cursor", p("blank"))
        check("no console on a black screen", True, "no-console", p("blank"))
        check("a black screen is no console", False, "console", p("blank"))

        screen(p("console"), *CONSOLE, *cursor_at(512, 384))
        check("the console is open", True, "console", p("console"))
        check("a console is there", False, "no-console", p("console"))
        check("the cursor beside the console", True, "cursor", p("console"), "512", "384")
        check("an empty input line", False, "typed", p("console"))
        screen(p("typed"), *CONSOLE, *text(30, 246, "help"))
        check("typed text on the input line", True, "typed", p("typed"))
        screen(p("printed"), *CONSOLE, *text(10, 20, "Commands:"), *text(10, 36, "  help [command]"),
               *text(10, 52, "  enable [state]"))
        check("printed lines in the log", True, "more-text", p("console"), p("printed"))
        check("no new lines", False, "more-text", p("printed"), p("printed"))
        check("lines without a console", False, "more-text", p("blank"), p("printed"))

        screen(p("dim"), *DIM_CONSOLE)
        check("a dimmer console is open too", True, "console", p("dim"))
        screen(p("dim-printed"), *DIM_CONSOLE, *text(10, 20, "Commands:"), *text(10, 36, "  help [command]"))
        check("printed lines in a dimmer console", True, "more-text", p("dim"), p("dim-printed"))
        screen(p("unframed"), "-fill", "#161C2E", "-draw", "rectangle 0,0 998,219")
        check("a dark blue box without the frame is no console", False, "console", p("unframed"))
        screen(p("blue"), "-fill", "#161C2E", "-draw", "rectangle 0,0 1023,767")
        check("a dark blue screen is no console", False, "console", p("blue"))
        for name, sky, pane, frame, line in DAY_SKIES:
            screen(p(name), *console(pane, frame, line), sky=sky)
            check(f"the console open over the sky at {name}", True, "console", p(name))
            screen(p(name + "-bare"), sky=sky)
            check(f"the bare sky at {name} is no console", True, "no-console", p(name + "-bare"))
        # The logo stands out from the dark pane at midnight, hardly from the
        # lighter pane at noon: the log's own lines are what count.
        screen(p("night-logo"), *console("#0C1020", "#1E253A", "#0B0E1F"), *DIM_LOGO, sky="#00000D")
        screen(p("noon-logo"), *console("#59659D", "#6674AE", "#566197"), *LOGO, sky="#8E9CEF")
        screen(p("noon-printed"), *console("#59659D", "#6674AE", "#566197"), *LOGO, *text(10, 20, "Commands:"),
               *text(10, 36, "  help [command]"), *text(10, 52, "  enable [state]"), sky="#8E9CEF")
        check("printed lines while the sky turns behind the logo", True, "more-text", p("night-logo"),
              p("noon-printed"))
        check("a sky turning behind the logo prints nothing", False, "more-text", p("night-logo"), p("noon-logo"))
        # The sun behind the pane's text area when the console opened, gone
        # when the text printed.
        sun = ["-fill", "#C8CCDA", "-draw", "circle 150,70 150,110"]
        screen(p("sun-behind"), *CONSOLE, *sun)
        check("printed lines after the sun behind the pane moved on", True, "more-text", p("sun-behind"),
              p("printed"))
        check("the sun moving on prints nothing", False, "more-text", p("sun-behind"), p("console"))
    for f in failures:
        print(f"FAILED: {f}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
