#!/usr/bin/python3
"""Pixel checks on screenshots of the running game (tests/e2e/screen_*.sh).

Reads any image ImageMagick's `convert` reads. Checks by region and colour,
never pixel-exact:

  screen_check.py cursor SHOT [X Y]      the crosshair cursor is drawn (near
                                         X, Y when given); prints "X Y"
  screen_check.py cursor-at X Y SHOT     the same, with the shot last (as
                                         screen_look passes it)
  screen_check.py no-cursor SHOT X Y     no crosshair near X, Y (where the
                                         cursor was before it moved)
  screen_check.py console SHOT           the debug console is open; prints the
                                         count of text pixels in its log box
  screen_check.py typed SHOT             the console's input line shows typed
                                         text (besides its caret)
  screen_check.py more-text BEFORE AFTER the console's log box holds clearly
                                         more text in AFTER than in BEFORE
  screen_check.py no-console SHOT        no console on the screen

Exit status 0 when the check holds, 1 with a message on stderr when not,
2 on a usage or file error. The game window is expected at the top-left of
the screen (as the game places it), 1024 x 768 unless --window W H.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from shot_image import Image  # noqa: E402


def luma(p):
    return (p[0] * 299 + p[1] * 587 + p[2] * 114) // 1000


def bright(p):
    # The crosshair is white: light in every channel, unlike the sand, grass
    # and sky of a level drawn behind it.
    return luma(p) > 170 and min(p) > 160


def lit(p):
    # Where pixel centres fall between texels (Direct3D 9 with the projection
    # as given) the crosshair's thin ring is filtered down to half brightness.
    return luma(p) > 100


def near(p, q, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


# The console: a dark blue-grey log box at the top left and an input line
# below it.
PANE_COLOURS = [(39, 48, 70), (26, 30, 46), (22, 28, 45)]
LOG_BOX = (0, 0, 1000, 218)
# The log's lines begin at its left edge. Printed text is counted there only,
# left of the title's logo: the logo shows through the half-transparent pane
# and, as the sky behind it turns with the day, stands out from the pane more
# or less.
LOG_TEXT = (4, 4, 285, 214)
INPUT_LINE = (3, 228, 995, 253)


def caret_like(p):
    # The input caret is a yellow block (its shade varies as it pulses).
    return abs(p[0] - p[1]) < 24 and p[2] < p[0] - 40


def pane_like(p):
    # Dark and blue-tinted (the shade differs between builds), not black;
    # over a level's sky the half-transparent pane is a dimmer, still
    # plainly blue sky.
    if 12 <= p[2] <= 120 and p[2] >= p[0] + 5 and luma(p) < 110:
        return True
    if p[2] >= p[0] + 20 and p[2] >= p[1] + 10 and luma(p) < 170:
        return True
    # Over the red-violet sky of dawn and dusk the pane's blue tint still
    # lifts blue above green.
    return p[2] >= p[1] + 10 and luma(p) < 110


def standing_out(img, box):
    """The lit pixels of the box that stand out from its median brightness:
    the crosshair's, whatever lit sky or ground is behind it (the title's
    scene turns behind the screen's centre)."""
    x0, y0, x1, y1 = box
    median = pane_shade(img, box)
    return img.count(x0, y0, x1, y1, lambda p: lit(p) and luma(p) >= median + 40)


def check_crosshair(img, box):
    """(centre, "") when the bright pixels inside box form the crosshair."""
    bx0, by0, bx1, by1 = box
    w, h = bx1 - bx0 + 1, by1 - by0 + 1
    if not (26 <= w <= 36 and 26 <= h <= 36):
        return None, f"bright pixels spanning {w} x {h} at ({bx0}, {by0}), not a 32 x 32 crosshair"
    n = standing_out(img, (bx0, by0, bx1 + 1, by1 + 1))
    if not 60 <= n <= 320:
        return None, f"{n} lit pixels in the box at ({bx0}, {by0}) (a crosshair has about 100-200)"
    cx, cy = bx0 + w // 2, by0 + h // 2

    def any_bright(x, y):
        return img.count(x - 1, y - 1, x + 2, y + 2, bright) > 0

    for dx, dy in ((-8, 0), (8, 0), (0, -8), (0, 8)):
        if not any_bright(cx + dx, cy + dy):
            return None, f"no arm at offset ({dx}, {dy}) from ({cx}, {cy})"
    for dx, dy in ((-4, -4), (4, -4), (-4, 4), (4, 4), (-13, -13), (13, -13), (-13, 13), (13, 13)):
        if any_bright(cx + dx, cy + dy):
            return None, f"filled at offset ({dx}, {dy}) from ({cx}, {cy}): not the crosshair's shape"
    # The ring crosses the diagonals about 8 pixels out.
    for dx, dy in ((-8, -8), (8, -8), (-8, 8), (8, 8)):
        if img.count(cx + dx - 2, cy + dy - 2, cx + dx + 3, cy + dy + 3, lit) == 0:
            return None, f"no ring at offset ({dx}, {dy}) from ({cx}, {cy}): not the crosshair's shape"
    return (cx, cy), ""


def bright_clusters(img, area, cell=4):
    """Boxes of groups of bright pixels no more than a few pixels apart."""
    x0, y0, x1, y1 = area
    x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, img.width), min(y1, img.height)
    cells = {}
    for y in range(y0, y1):
        for x in range(x0, x1):
            if bright(img.at(x, y)):
                key = ((x - x0) // cell, (y - y0) // cell)
                b = cells.get(key)
                cells[key] = (x, y, x, y) if b is None else (min(b[0], x), min(b[1], y), max(b[2], x), max(b[3], y))
    seen, boxes = set(), []
    for start in cells:
        if start in seen:
            continue
        seen.add(start)
        stack, box = [start], cells[start]
        while stack:
            cx, cy = stack.pop()
            b = cells[(cx, cy)]
            box = (min(box[0], b[0]), min(box[1], b[1]), max(box[2], b[2]), max(box[3], b[3]))
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    k = (cx + dx, cy + dy)
                    if k in cells and k not in seen:
                        seen.add(k)
                        stack.append(k)
        boxes.append(box)
    return boxes


def find_crosshairs(img, area):
    """The centres of the crosshairs inside area, and why other bright groups
    are not crosshairs."""
    found, reasons = [], []
    for box in bright_clusters(img, area):
        centre, why = check_crosshair(img, box)
        if centre:
            found.append(centre)
        else:
            reasons.append(why)
    return found, reasons


def find_crosshair(img, area):
    """The centre of the one crosshair inside area, or (None, reason)."""
    found, reasons = find_crosshairs(img, area)
    if len(found) == 1:
        return found[0], ""
    if len(found) > 1:
        return None, f"{len(found)} crosshairs at {found}"
    if not reasons:
        return None, f"no bright pixel in {area}"
    return None, "; ".join(reasons[:4])


def pane_shade(img, box=LOG_BOX):
    """The median brightness of the pixels inside box, sampled (by default
    the console's pane behind its text)."""
    x0, y0, x1, y1 = box
    values = sorted(luma(img.at(x, y)) for y in range(y0 + 4, y1 - 4, 3) for x in range(x0 + 4, x1 - 4, 3))
    return values[len(values) // 2]


def text_test(img, box=LOG_BOX):
    # Console text stands out clearly from the pane it is drawn on.
    shade = pane_shade(img, box)
    return lambda p: luma(p) > shade + 60 and not caret_like(p)


def text_pixels(img):
    x0, y0, x1, y1 = LOG_TEXT
    return img.count(x0, y0, x1, y1, text_test(img, LOG_TEXT))


def text_rows(img):
    """The rows of the log's text area that hold text (a few text pixels)."""
    x0, y0, x1, y1 = LOG_TEXT
    test = text_test(img, LOG_TEXT)
    return {y for y in range(y0, y1) if img.count(x0, y, x1, y + 1, test) >= 3}


def typed_pixels(img):
    x0, y0, x1, y1 = INPUT_LINE
    return img.count(x0, y0, x1, y1, text_test(img))


def frame_pixels(img, x0, x1, y, inside):
    """The pixels of row y lighter than the pane's row inside the box: the
    frame is a light line whatever the sky behind the half-transparent pane
    (outside the box the bare sky can be lighter still)."""
    return sum(1 for x in range(x0, x1) if luma(img.at(x, y)) >= luma(img.at(x, inside)) + 8)


def console_open(img):
    """The log box: mostly the pane's dark blue, framed at its top and bottom
    by lines lighter than it."""
    x0, y0, x1, y1 = LOG_BOX
    area = (x1 - x0) * (y1 - y0)
    pane = img.count(x0, y0, x1, y1, pane_like)
    if pane <= area * 0.6:
        return False, f"{pane} of {area} log-box pixels have the console's colour"
    for name, rows, inward in (("top", (0, 1, 2), 3), ("bottom", (y1, y1 + 1, y1 + 2), -3)):
        framed = max(frame_pixels(img, x0 + 10, x1 - 10, y, y + inward) for y in rows)
        if framed < (x1 - x0 - 20) * 0.8:
            return False, f"no frame line at the log box's {name} ({framed} pixels)"
    return True, f"{pane} of {area} log-box pixels have the console's colour"


def fail(message):
    print(message, file=sys.stderr)
    return 1


def main(argv):
    args = argv[1:]
    window = (1024, 768)
    if "--window" in args:
        i = args.index("--window")
        window = (int(args[i + 1]), int(args[i + 2]))
        del args[i:i + 3]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    if args[0] == "cursor-at" and len(args) == 4:
        args = ["cursor", args[3], args[1], args[2]]
    command = args[0]
    if command == "cursor" and len(args) == 2:
        img = Image(args[1])
        centre, why = find_crosshair(img, (0, 0, window[0], window[1]))
        if centre is None:
            return fail(f"no cursor: {why}")
        print(centre[0], centre[1])
        return 0
    if command == "cursor" and len(args) == 4:
        img = Image(args[1])
        x, y = int(args[2]), int(args[3])
        found, reasons = find_crosshairs(img, (x - 60, y - 60, x + 61, y + 61))
        for centre in found:
            if abs(centre[0] - x) <= 3 and abs(centre[1] - y) <= 3:
                print(centre[0], centre[1])
                return 0
        if found:
            return fail(f"no cursor centred on ({x}, {y}): crosshairs at {found}")
        return fail(f"no cursor near ({x}, {y}): " + ("; ".join(reasons[:4]) or "nothing bright"))
    if command == "no-cursor" and len(args) == 4:
        img = Image(args[1])
        x, y = int(args[2]), int(args[3])
        found, _ = find_crosshairs(img, (x - 40, y - 40, x + 41, y + 41))
        if found:
            return fail(f"a crosshair is still drawn at {found[0]}")
        return 0
    if command == "console" and len(args) == 2:
        img = Image(args[1])
        ok, why = console_open(img)
        if not ok:
            return fail(f"the console is not open: {why}")
        print(text_pixels(img))
        return 0
    if command == "typed" and len(args) == 2:
        img = Image(args[1])
        ok, why = console_open(img)
        if not ok:
            return fail(f"the console is not open: {why}")
        n = typed_pixels(img)
        # One typed letter is some tens of pixels.
        if n < 40:
            return fail(f"the input line shows no typed text ({n} text pixels)")
        print(n)
        return 0
    if command == "no-console" and len(args) == 2:
        img = Image(args[1])
        ok, why = console_open(img)
        if ok:
            return fail(f"a console is on the screen: {why}")
        return 0
    if command == "more-text" and len(args) == 3:
        before, after = Image(args[1]), Image(args[2])
        for name, img in (("before", before), ("after", after)):
            ok, why = console_open(img)
            if not ok:
                return fail(f"the console is not open {name}: {why}")
        a, b = text_pixels(before), text_pixels(after)
        # A printed line of console text is a few hundred pixels over about
        # ten rows. Something bright of the title's scene behind the pane
        # (the sun as the camera turns) can count as text before and be gone
        # after: then the rows of text new in AFTER still tell.
        new_rows = len(text_rows(after) - text_rows(before))
        if b < a + 150 and new_rows < 10:
            return fail(f"the console printed no text: {a} text pixels before, {b} after, "
                        f"{new_rows} rows of text new")
        print(a, b, new_rows)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
