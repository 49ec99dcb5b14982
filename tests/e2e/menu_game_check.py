#!/usr/bin/python3
"""Pixel checks on screenshots of the bot games started from the menus
(tests/e2e/menu_game_steps.bash), on a 1024 x 768 window at the top-left of
the screen:

  menu_game_check.py game-types SHOT   the game-type page: the texts of its three
                                       choices (GameTypes.txt, ids 201..203)
  menu_game_check.py missions SHOT     the missions page: its Game Type, Back and
                                       Next six buttons (Missions.txt)
  menu_game_check.py tile-changed A B  the first mission tile (Missions.txt: column
                                       anchor 2) shows another picture in B than in A
  menu_game_check.py winner SHOT       the score table lists both sides, the winner
                                       first: prints "winner side N"

Exit status 0 when the check holds, 1 with a message on stderr when not.
"""
import sys

from game_check import fail
from shot_image import Image

W, H = 1024, 768


def light(p):
    return min(p) > 170


def check_game_types(img):
    # Missions, Slayer and Flag: (0.37, 0.30 / 0.45 / 0.60), 260 x 40.
    x0 = int(0.37 * W)
    for name, y in (("Missions", 0.30), ("Slayer", 0.45), ("Flag", 0.60)):
        y0 = int(y * H)
        text = sum(1 for p in img.region(x0, y0, x0 + 260, y0 + 40) if light(p))
        if text < 40:
            fail(f"no {name} choice on the game-type page: {text} light pixels")


def check_missions(img):
    for name, x, y, w in (("Game Type", 0.80, 0.78, 160), ("Back", 0.80, 0.90, 160), ("Next six", 0.52, 0.70, 180)):
        x0, y0 = int(x * W), int(y * H)
        text = sum(1 for p in img.region(x0, y0, x0 + w, y0 + 32) if light(p))
        if text < 30:
            fail(f"no {name} button on the missions page: {text} light pixels")


def check_tile_changed(a, b):
    cx, cy = int(0.33 * W), int(0.28 * H)
    box = (cx - 70, cy - 70, cx + 70, cy + 70)
    differ = sum(1 for p, q in zip(a.region(*box), b.region(*box)) if sum(abs(x - y) for x, y in zip(p, q)) > 60)
    if differ < 140 * 140 // 10:
        fail(f"the first mission tile shows the same picture: {differ} pixels differ")


# The score table's player rows (CGameUI_Regular.txt: players anchor 7 at
# (0.23, 0.32)), each side's name in its colour: side 0 green, side 1 red.
ROWS = (int(0.23 * W), int(0.32 * H), int(0.23 * W) + 220, int(0.32 * H) + 90)


def check_winner(img):
    x0, y0, x1, y1 = ROWS
    rows = {0: [], 1: []}
    for y in range(y0, y1):
        for x in range(x0, x1):
            p = img.at(x, y)
            if p[1] > 235 and p[0] < 90 and p[2] < 90:
                rows[0].append(y)
            elif p[0] > 200 and p[1] < 90 and p[2] < 90:
                rows[1].append(y)
    for side, ys in rows.items():
        if len(ys) < 15:
            fail(f"side {side}'s name is not in the score table: {len(ys)} pixels of its colour")
    mean = {side: sum(ys) / len(ys) for side, ys in rows.items()}
    if abs(mean[0] - mean[1]) < 8:
        fail(f"the two sides' names are not on rows of their own: mean rows {mean[0]:.0f} and {mean[1]:.0f}")
    print(f"winner side {0 if mean[0] < mean[1] else 1}")


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    checks = {"game-types": check_game_types, "missions": check_missions, "tile-changed": check_tile_changed,
              "winner": check_winner}
    if argv[1] not in checks:
        print(f"unknown check {argv[1]}", file=sys.stderr)
        return 2
    checks[argv[1]](*[Image(p) for p in argv[2:]])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
