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


def screen(path, *draw):
    """A black 1024 x 768 game screen with the given convert operations."""
    convert("-size", "1024x768", "xc:black", *draw, path)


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
    for f in failures:
        print(f"FAILED: {f}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
