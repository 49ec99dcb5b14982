#!/usr/bin/python3
"""Pixel checks on screenshots of the game screen (tests/e2e/game_*.sh).

Positions follow the HUD layouts (data/menu/CGameUI_*.txt) on a 1024 x 768
window at the top-left of the screen. Checks by region and colour:

  game_check.py scene SHOT              the scene is drawn the right way up: sky in
                                        the upper part, land below the horizon
  game_check.py radar SHOT              the radar disc's rim, 70 pixels around its anchor,
                                        and the player's blip in its middle
  game_check.py clock SHOT              the clock's text is drawn under the radar
  game_check.py slots SHOT              the three status-slot rings are drawn
                                        (only while there is a local player)
  game_check.py status SHOT             the health and ammunition texts are drawn
  game_check.py icons SHOT              the grenade slot shows the grenade table's icon
  game_check.py ammo-changed A B        the ammunition text differs between A and B
  game_check.py grenades-changed A B    the grenade count differs between A and B
  game_check.py view-changed A B F      at least the fraction F of the scene (away
                                        from the HUD) changed between A and B
  game_check.py first-person THIRD SHOT the view toggled to first person: the player's
                                        own dark body, below the crosshair in THIRD,
                                        is gone (no dark grey-blue of its uniform there)
  game_check.py paused SHOT             the pause page: its red buttons, its blue panel
  game_check.py playing SHOT            no pause page: no red buttons, no blue panel
  game_check.py ending SHOT             the end of a game: faded to black around the
                                        score table's green box, with its texts
  game_check.py scores SHOT             the score table over play: its green frame and
                                        its column titles, the scene around it
  game_check.py no-scores SHOT          no score table's frame

Exit status 0 when the check holds, 1 with a message on stderr when not.
"""
import math
import sys

from shot_image import Image

W, H = 1024, 768


def white(p):
    return min(p) > 200


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


# Anchors of CGameUI_Regular.txt at 1024 x 768.
RADAR = (int(0.90 * W), int(0.15 * H))
SLOTS = (int(0.06 * W), int(0.80 * H) + 48)  # slot centres: + i * 78
SLOT_STEP = 78
# The pause page's Resume and Restart buttons.
BUTTONS = (int(0.36 * W), int(0.34 * H), int(0.36 * W) + 280, int(0.42 * H) + 36)


def text_box(x, y):
    """Where a slot's text is drawn: centred on x, from 30 below the centre."""
    return (x - 40, y + 28, x + 40, y + 52)


def sky(p):
    """The day sky: clear blue, or the white of a cloud with the blue
    showing through."""
    return (p[2] > p[0] + 25 and p[2] > p[1] + 15) or (min(p) > 170 and p[2] >= p[0])


def ground(p):
    """Grass, sand, rock and trees: lit, and not blue above all."""
    return max(p[0], p[1]) >= p[2] and max(p) > 30


def share_of(img, box, step, keep):
    x0, y0, x1, y1 = box
    pixels = [img.at(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)]
    return sum(1 for p in pixels if keep(p)) / len(pixels)


# Where the sky shows (the upper part of the view, left of the radar) and
# the land below the horizon, with the camera level behind the player.
SKY_BAND = (0, 8, int(0.80 * W), int(0.40 * H))
LAND_BAND = (0, int(0.50 * H), W, int(0.72 * H))


def check_scene(img):
    """The level is drawn the right way up: sky in the upper part of the view
    (trees or the dialogue box may cover much of it: a bot game's idle
    player can stand among trees, whose crowns fill the top) and land below
    the horizon. Upside down, the upper part shows no sky at all."""
    top, land = share_of(img, SKY_BAND, 6, sky), share_of(img, LAND_BAND, 6, ground)
    print(f"scene: {top:.2f} of the upper part is sky, {land:.2f} of the lower middle is land")
    if top < 0.25:
        fail(f"no sky in the upper part of the scene: {top:.2f} of it sky-coloured")
    if land < 0.60:
        fail(f"no land below the horizon: {land:.2f} of the lower middle grass, sand or rock")


def rim(p):
    """The radar's light grey-green rim (150, 210, 170), nearly opaque; grass
    is a deeper green, with far less blue."""
    return p[1] > 170 and p[1] > p[0] + 25 and p[1] > p[2] + 10 and p[2] > 120


def blip(p):
    """The player's blip: pure green added over the disc. Where an ally's
    yellow blip lies over it, their light adds up to yellow: blue stays low
    either way, unlike the disc's light cross lines."""
    return p[1] > 230 and p[1] > p[2] + 60


def rim_angles(img, radii):
    """Of 36 directions from the radar's centre, how many cross the rim's
    colour at one of the radii."""
    cx, cy = RADAR
    hits = 0
    for k in range(36):
        a = k * math.pi / 18
        if any(rim(img.at(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)))) for r in radii):
            hits += 1
    return hits


def check_radar(img):
    """The radar disc (ui/circle_big.png: its rim 70 pixels from the centre)
    at its anchor, and the player's own green blip in its middle."""
    on_rim = rim_angles(img, (67, 68, 69, 70, 71, 72, 73))
    inside, outside = rim_angles(img, (55, 56)), rim_angles(img, (86, 87))
    # Blips of soldiers out of range sit on the rim (their distance is
    # capped at its radius) and hide it in a few directions.
    if on_rim < 24 or inside > 6 or outside > 6:
        fail(f"no radar rim 70 pixels around {RADAR}: the rim's colour in {on_rim} of 36 directions at 70,"
             f" {inside} at 55, {outside} at 86")
    cx, cy = RADAR
    green = sum(1 for p in img.region(cx - 4, cy - 4, cx + 5, cy + 5) if blip(p))
    if green < 4:
        fail(f"no player's blip in the middle of the radar: {green} green or yellow pixels")


def check_clock(img):
    cx, cy = RADAR
    n = sum(1 for p in img.region(cx - 20, cy + 68, cx + 40, cy + 90) if white(p))
    if n < 15:
        fail(f"no clock text under the radar: {n} white pixels")


def ring_pixel(p):
    return p[1] > 150 and p[1] > p[0] + 30 and p[2] > p[0]


def check_slots(img):
    x, y = SLOTS
    for slot in range(3):
        cx = x + slot * SLOT_STEP
        n = sum(1 for dx in range(-32, 33) for dy in range(-32, 33)
                if 24 <= (dx * dx + dy * dy) ** 0.5 <= 30 and ring_pixel(img.at(cx + dx, y + dy)))
        if n < 20:
            fail(f"no ring of status slot {slot} at ({cx}, {y}): {n} rim pixels")


def brass(p):
    return p[0] > 170 and p[1] > 130 and p[2] < 130 and p[0] > p[2] + 80


def olive(p):
    return p[1] > 100 and p[1] > p[0] + 8 and p[1] > p[2] + 30


def check_icons(img):
    """The grenade slot shows the hand grenade the grenade table names
    (ui/gren.png: olive body, brass pull ring), not the slot's own picture."""
    x, y = SLOTS
    cx = x + SLOT_STEP
    box = img.region(cx - 16, y - 16, cx + 16, y + 16)
    body = sum(1 for p in box if olive(p))
    ring = sum(1 for p in box if brass(p))
    if body < 80 or ring < 4:
        fail(f"no hand grenade icon in the grenade slot at ({cx}, {y}): {body} olive, {ring} brass pixels")


def check_status(img):
    x, y = SLOTS
    for slot, name in ((0, "health"), (2, "ammunition")):
        n = sum(1 for p in img.region(*text_box(x + slot * SLOT_STEP, y)) if white(p))
        if n < 10:
            fail(f"no {name} text under its slot: {n} white pixels")


def check_ammo_changed(a, b):
    x, y = SLOTS
    box = text_box(x + 2 * SLOT_STEP, y)
    ra = [white(p) for p in a.region(*box)]
    rb = [white(p) for p in b.region(*box)]
    changed = sum(1 for p, q in zip(ra, rb) if p != q)
    if changed < 5:
        fail(f"the ammunition text did not change ({changed} pixels differ)")


def check_grenades_changed(a, b):
    x, y = SLOTS
    box = text_box(x + SLOT_STEP, y)
    changed = sum(1 for p, q in zip(a.region(*box), b.region(*box)) if white(p) != white(q))
    if changed < 5:
        fail(f"the grenade count did not change ({changed} pixels differ)")


def check_view_changed(a, b, fraction):
    """The scene between the radar and the status slots, sampled: a pixel
    counts as changed when its colour moved by more than 40 in sum."""
    points = [(x, y) for y in range(int(0.30 * H), int(0.72 * H), 5) for x in range(20, int(0.80 * W), 5)]
    changed = sum(1 for x, y in points if sum(abs(p - q) for p, q in zip(a.at(x, y), b.at(x, y))) > 40)
    share = changed / len(points)
    print(f"view changed: {share:.2f} of the scene")
    if share < float(fraction):
        fail(f"the view hardly changed: {share:.2f} of the scene (wanted {fraction})")


# Below the crosshair: where the player stands in third person.
UNDER_CROSSHAIR = (int(0.44 * W), int(0.62 * H), int(0.56 * W), H)


def share(img, box, keep):
    pixels = img.region(*box)[::3]
    return sum(1 for p in pixels if keep(p)) / len(pixels)


def dark(p):
    return max(p) < 100


def uniform(p):
    """The uniform's dark grey-blue: a tree trunk, leaves or a crate the
    player walked up to are dark too, but brown or green."""
    return dark(p) and p[2] >= max(p[0], p[1]) - 12


def check_first_person(third, img):
    before, after = share(third, UNDER_CROSSHAIR, dark), share(img, UNDER_CROSSHAIR, dark)
    body = share(img, UNDER_CROSSHAIR, uniform)
    print(f"dark below the crosshair: {before:.2f} in third person, {after:.2f} in first person"
          f" ({body:.2f} of the uniform's colour)")
    # How much of the box the body covers depends on his pose and the light
    # on him (a tenth of it at times): the dark must at least halve.
    if before < 0.05:
        fail(f"no dark body below the crosshair in third person ({before:.2f} dark) to compare with")
    if body > 0.15 or after > before / 2:
        fail(f"the player's body still fills the view below the crosshair ({after:.2f} dark,"
             f" {body:.2f} of the uniform's colour, {before:.2f} before)")


def brightness(img, box):
    pixels = img.region(*box)
    return sum(sum(p) for p in pixels) / (3.0 * len(pixels))


def button_red(p):
    """The pause page's buttons: a deep red, drawn over the scene at any hour."""
    return p[0] > 110 and p[0] > p[1] + 60 and p[0] > p[2] + 60


# The pause page's left panel, a saturated blue: below the middle, away from
# the buttons.
PANEL = (0, H // 2, W // 8, H // 2 + 100)


def panel_blue(p):
    return p[2] > p[0] + 60 and p[2] > p[1] + 60


def button_share(img):
    area = img.region(*BUTTONS)
    return sum(1 for p in area if button_red(p)) / len(area), sum(1 for p in area if white(p))


def check_paused(img):
    """The page's known features, whatever the scene behind it (noon, night,
    an explosion's flash): its red buttons with their white names, and its
    blue panel at the left."""
    red, names = button_share(img)
    if red < 0.40 or names < 200:
        fail(f"no pause buttons: {red:.2f} of the button area red, {names} white pixels of their names")
    panel = share(img, PANEL, panel_blue)
    if panel < 0.50:
        fail(f"no pause panel at the left: {panel:.2f} of it its blue")


def check_playing(img):
    """No pause page: neither its red buttons nor its blue panel."""
    red, _ = button_share(img)
    if red > 0.10:
        fail(f"the pause page is still up: {red:.2f} of the button area red")
    panel = share(img, PANEL, panel_blue)
    if panel > 0.20:
        fail(f"the pause panel is still drawn: {panel:.2f} of the left its blue")


# The score table's box at the end of a game.
SCORE_BOX = (W // 2 - 320, H // 2 - 200, W // 2 + 320, H // 2 + 200)


def check_ending(img):
    x0, y0, x1, y1 = SCORE_BOX
    outside = brightness(img, (0, 0, W, y0 - 10))
    if outside > 12:
        fail(f"the screen around the score table is not faded out: brightness {outside:.1f}")
    inside = img.region(x0 + 4, y0 + 4, x1 - 4, y1 - 4)[::7]
    green = sum(1 for p in inside if p[1] > 25 and p[1] > p[0] + 20 and p[1] > p[2] + 20)
    if green < len(inside) // 2:
        fail(f"no green score-table box: {green} of {len(inside)} pixels green")
    texts = sum(1 for p in img.region(x0, y0, x1, y1) if white(p))
    if texts < 300:
        fail(f"no texts in the score table: {texts} white pixels")


def frame_green(p):
    """The score table's frame pieces, drawn in full green over the scene."""
    return p[1] > 120 and p[1] > p[0] + 60 and p[1] > p[2] + 60


def frame_share(img):
    """How much of the box's four edges (a band 6 pixels wide inside each)
    is the frame's green."""
    x0, y0, x1, y1 = SCORE_BOX
    edges = (img.region(x0, y0, x1, y0 + 6) + img.region(x0, y1 - 6, x1, y1) +
             img.region(x0, y0, x0 + 6, y1) + img.region(x1 - 6, y0, x1, y1))
    return sum(1 for p in edges if frame_green(p)) / len(edges)


def check_scores(img):
    """The table a player opens in play: its green frame around the middle,
    the white column titles in its top row, and the scene still lit around
    it (no fade, unlike the ending)."""
    frame = frame_share(img)
    if frame < 0.30:
        fail(f"no score-table frame: {frame:.2f} of its edges green")
    x0, y0, x1, _ = SCORE_BOX
    titles = sum(1 for p in img.region(x0 + 20, int(0.32 * H) - 4, x1 - 20, int(0.32 * H) + 24) if white(p))
    if titles < 100:
        fail(f"no column titles in the score table: {titles} white pixels")
    outside = brightness(img, (0, H - 60, W, H))
    if outside < 20:
        fail(f"the scene around the score table is dark: brightness {outside:.1f}")


def check_no_scores(img):
    frame = frame_share(img)
    if frame > 0.10:
        fail(f"the score table is still drawn: {frame:.2f} of its edges green")


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    kind = argv[1]
    if kind == "view-changed":
        if len(argv) != 5:
            print(__doc__, file=sys.stderr)
            return 2
        check_view_changed(Image(argv[2]), Image(argv[3]), argv[4])
        return 0
    shots = [Image(p) for p in argv[2:]]
    checks = {"scene": check_scene, "radar": check_radar, "clock": check_clock, "slots": check_slots, "status": check_status,
              "icons": check_icons,
              "ammo-changed": check_ammo_changed, "grenades-changed": check_grenades_changed, "first-person": check_first_person, "paused": check_paused, "playing": check_playing,
              "ending": check_ending, "scores": check_scores, "no-scores": check_no_scores}
    if kind not in checks:
        print(f"unknown check {kind}", file=sys.stderr)
        return 2
    checks[kind](*shots)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
