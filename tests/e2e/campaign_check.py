#!/usr/bin/python3
"""Pixel checks on screenshots of the walk from the intro into a mission
(tests/e2e/campaign_steps.bash), on a window at the top-left of the screen
whose size is given by KORRIN_E2E_WINDOW (1024x768 when unset):

  campaign_check.py lit SHOT          a picture is drawn: not a black screen
  campaign_check.py title SHOT        the title menu over its level: a scene with
                                      many colours behind the light button texts
  campaign_check.py menu SHOT         as title, and the menu's red buttons drawn
  campaign_check.py profiles SHOT     the profile page: its New profile, Delete profile
                                      and Back buttons along the bottom
  campaign_check.py changed A B       the picture changed clearly between A and B
  campaign_check.py name SHOT         typed text shows in the new-profile name box
  campaign_check.py dialogue SHOT     the mission's dialogue box: a dark grey
                                      panel at the top centre with text on it
  campaign_check.py complete SHOT     "Mission Complete" in large white letters
                                      across the middle of the screen
  campaign_check.py tile-changed A B  the second mission tile's picture changed
                                      (a closed mission opened)
  campaign_check.py label-changed A B the first binding label of the controls page
                                      shows other text in B than in A
  campaign_check.py label-same A B    the same label shows the same text in A and
                                      B; a shot's window size can follow its name
                                      as SHOT@WxH (the label's place is a fraction
                                      of the window)
  campaign_check.py resolution-boxes SHOT
                                      prints the four resolution boxes' centres as
                                      X0,X1,X2,X3 px right of the selector's left
  campaign_check.py resolution-chosen I X0,X1,.. SHOT
                                      the resolution selector marks option I only: its
                                      blue box carries the red mark (the options' box
                                      centres stand X0, X1... px right of the selector)

Exit status 0 when the check holds, 1 with a message on stderr when not.
"""
import os
import sys

from game_check import fail, white
from shot_image import Image

W, H = (int(v) for v in os.environ.get("KORRIN_E2E_WINDOW", "1024x768").split("x"))


def luma(p):
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) // 1000


def check_lit(img):
    pixels = img.region(0, 0, W, H)[::5]
    lit = sum(1 for p in pixels if luma(p) > 40)
    if lit < len(pixels) * 0.02:
        fail(f"the screen is black: {lit} of {len(pixels)} sampled pixels lit")


def check_title(img):
    # The level behind the menu: the top of the screen is sky and land,
    # not one flat colour.
    colours = len(set(img.region(0, 0, W, H // 3)[::7]))
    if colours < 40:
        fail(f"no level behind the title menu: {colours} colours in the top third")
    # The Campaign button's text (CTitle.txt: (0.38, 0.56), 240 x 36).
    x0, y0 = int(0.38 * W), int(0.56 * H)
    text = sum(1 for p in img.region(x0, y0, x0 + 240, y0 + 36) if luma(p) > 170)
    if text < 40:
        fail(f"no Campaign button text: {text} light pixels")


def check_menu(img):
    # The title menu settled: as for "title", and the red of the Campaign or
    # the Quit button (the one under the mouse may be lit), so the intro's
    # piano keys in the Campaign button's place are not taken for the menu.
    check_title(img)
    x0 = int(0.38 * W)
    reds = []
    for fy in (0.56, 0.80):
        y0 = int(fy * H)
        pixels = img.region(x0, y0, x0 + 240, y0 + 36)
        reds.append(sum(1 for p in pixels if red(p)) / len(pixels))
    if max(reds) < 0.5:
        fail(f"no red menu buttons: {reds[0]:.2f} of the Campaign button, {reds[1]:.2f} of Quit")


def red(p):
    return p[0] > 110 and p[1] < 70 and p[2] < 70


def check_profiles(img):
    # Profile_template.txt: the red buttons along the bottom at y 0.90, each
    # 32 high with its light text: New profile (0.06, 220 wide), Delete
    # profile (0.40, 220) and Back (0.80, 160).
    y0 = int(0.90 * H)
    for name, fx, width in (("New profile", 0.06, 220), ("Delete profile", 0.40, 220), ("Back", 0.80, 160)):
        x0 = int(fx * W)
        pixels = img.region(x0, y0, x0 + width, y0 + 32)
        reds = sum(1 for p in pixels if red(p)) / len(pixels)
        text = sum(1 for p in pixels if luma(p) > 170)
        if reds < 0.5 or text < 40:
            fail(f"no {name} button on the profile page: {reds:.2f} of it red, {text} light pixels")


def check_changed(a, b):
    pa, pb = a.region(0, 0, W, H)[::3], b.region(0, 0, W, H)[::3]
    differ = sum(1 for p, q in zip(pa, pb) if sum(abs(x - y) for x, y in zip(p, q)) > 60)
    if differ < len(pa) * 0.03:
        fail(f"the picture did not change: {differ} of {len(pa)} sampled pixels differ")


def check_name(img):
    # Profile_template.txt: text box 201 at (0.30, 0.42), 410 x 32.
    x0, y0 = int(0.30 * W), int(0.42 * H)
    text = sum(1 for p in img.region(x0, y0, x0 + 410, y0 + 32) if luma(p) > 150)
    if text < 30:
        fail(f"no typed name in the name box: {text} light pixels")


def check_dialogue(img):
    # CGameUI_Regular.txt: the dialogue anchor at (0.50, 0.12); the panel is
    # 450 x 128, grey 0x32 at alpha 220 over the scene.
    cx, cy = int(0.50 * W), int(0.12 * H)
    box = (cx - 200, cy - 50, cx + 220, cy + 50)
    pixels = img.region(*box)
    grey = sum(1 for p in pixels if max(p) - min(p) <= 24 and 25 <= luma(p) <= 90)
    if grey < len(pixels) * 0.45:
        fail(f"no dialogue panel at the top centre: {grey} of {len(pixels)} pixels are its grey")
    text = sum(1 for p in pixels if white(p))
    if text < 40:
        fail(f"no dialogue text on the panel: {text} white pixels")


def check_complete(img):
    # 72-point letters centred on the screen: a band of white across the
    # middle, wider than anything of the scene's.
    x0, x1, y0, y1 = W // 2 - 260, W // 2 + 260, H // 2 - 40, H // 2 + 40
    columns = [x for x in range(x0, x1, 2) if any(white(img.at(x, y)) for y in range(y0, y1, 2))]
    if len(columns) < 120:
        fail(f"no Mission Complete text: white in {len(columns)} of {(x1 - x0) // 2} columns")
    if columns[-1] - columns[0] < 300:
        fail(f"the white in the middle is only {columns[-1] - columns[0]} pixels wide")
    # Only the letters' band: an explosion's white flash spills above and
    # below it.
    for name, top in (("above", y0 - 60), ("below", y1 + 20)):
        around = [white(img.at(x, y)) for y in range(top, top + 40, 2) for x in range(x0, x1, 2)]
        if sum(around) > len(around) // 10:
            fail(f"white {name} the middle too: {sum(around)} of {len(around)} pixels (a flash, not the message)")


def check_tile_changed(a, b):
    # Missions.txt: tile column anchor 3 at (0.50, 0.28); tiles are 150 x 150.
    cx, cy = int(0.50 * W), int(0.28 * H)
    box = (cx - 60, cy - 60, cx + 60, cy + 60)
    pa, pb = a.region(*box), b.region(*box)
    differ = sum(1 for p, q in zip(pa, pb) if sum(abs(x - y) for x, y in zip(p, q)) > 60)
    if differ < len(pa) * 0.2:
        fail(f"the second mission tile did not change: {differ} of {len(pa)} pixels differ")


def label_mask(img):
    # ControlSettings_template.txt: label 303 at (0.36, 0.18), 300 x 16
    # (the text is drawn from the top-left, a little higher and lower).
    x0, y0 = int(0.36 * img.window[0]), int(0.18 * img.window[1])
    return [luma(img.at(x, y)) > 150 for y in range(y0 - 4, y0 + 22) for x in range(x0, x0 + 300)]


def label_difference(a, b):
    ma, mb = label_mask(a), label_mask(b)
    lit = sum(1 for p, q in zip(ma, mb) if p or q)
    differ = sum(1 for p, q in zip(ma, mb) if p != q)
    return lit, differ


def check_label_changed(a, b):
    lit, differ = label_difference(a, b)
    if lit < 20 or differ < lit * 0.3:
        fail(f"the binding label did not change: {differ} of {lit} lit pixels differ")


def check_label_same(a, b):
    lit, differ = label_difference(a, b)
    if sum(label_mask(b)) < 20:
        fail("no binding label text")
    if differ > lit * 0.15:
        fail(f"the binding label differs: {differ} of {lit} lit pixels")


def resolution_marked(img, offset):
    # GraphicSettings.txt: selector 106 at (0.44, 0.55), 24 px high; a 16 px
    # box, blue when it may be chosen and red when refused, and the chosen
    # one's red mark over its top-right corner.
    cx, cy = int(0.44 * W) + offset, int(0.55 * H) + 12
    pixels = img.region(cx - 12, cy - 16, cx + 16, cy + 12)
    red = sum(1 for p in pixels if p[0] > 110 and p[1] < 80 and p[2] < 80)
    blue = sum(1 for p in pixels if p[2] > 110 and p[0] < 80 and p[1] < 80)
    return red >= 8 and blue >= 8, red, blue


def resolution_boxes(img):
    # The boxes' centres along the selector's middle row, as offsets from
    # its left (the labels between them are as wide as the font makes them).
    left, cy = int(0.44 * W), int(0.55 * H) + 12
    runs, start, last = [], None, None
    for x in range(left, left + 480):
        p = img.at(x, cy)
        boxy = p[1] < 60 and (p[0] >= 60 or p[2] >= 60)
        if boxy:
            if start is None or x - last > 3:
                if start is not None:
                    runs.append((start, last))
                start = x
            last = x
    if start is not None:
        runs.append((start, last))
    return [(a + b) // 2 - left for a, b in runs if 8 <= b - a <= 24]


def print_resolution_boxes(img):
    boxes = resolution_boxes(img)
    if len(boxes) != 4:
        fail(f"not four resolution boxes: {boxes}")
    print(",".join(str(x) for x in boxes))


def check_resolution_chosen(index, offsets, img):
    xs = [int(v) for v in offsets.split(",")]
    marks = [resolution_marked(img, x) for x in xs]
    chosen = [i for i, m in enumerate(marks) if m[0]]
    if chosen != [int(index)]:
        found = ", ".join(f"{i}: red {m[1]} blue {m[2]}" for i, m in enumerate(marks))
        fail(f"option {index} is not the one marked: marked {chosen} ({found})")


def load(arg):
    path, _, size = arg.partition("@")
    img = Image(path)
    img.window = tuple(int(v) for v in size.split("x")) if size else (W, H)
    return img


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    checks = {"lit": check_lit, "title": check_title, "menu": check_menu, "profiles": check_profiles,
              "changed": check_changed, "name": check_name,
              "dialogue": check_dialogue, "complete": check_complete, "tile-changed": check_tile_changed,
              "label-changed": check_label_changed, "label-same": check_label_same}
    if argv[1] not in checks and argv[1] not in ("resolution-chosen", "resolution-boxes"):
        print(f"unknown check {argv[1]}", file=sys.stderr)
        return 2
    if argv[1] == "resolution-boxes" and len(argv) == 3:
        print_resolution_boxes(load(argv[2]))
        return 0
    if argv[1] == "resolution-chosen":
        if len(argv) != 5:
            print(__doc__, file=sys.stderr)
            return 2
        check_resolution_chosen(argv[2], argv[3], load(argv[4]))
        return 0
    checks[argv[1]](*[load(p) for p in argv[2:]])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
