#!/usr/bin/python3
"""The walk into a tree trunk (tests/e2e/obstacle_walk_linux.sh), from the
value lines of the game harness: the console's watched values "watch
playerpos" and "watch campos" (the player's feet and the camera, as the
console shows them: "(x, y, z)") and the harness's "tree: X Y Z UX UY UZ"
(the planted tree's trunk: the foot of its axis and the unit vector up it).

  obstacle_check.py aim STATE              turns the view with the mouse (xdotool,
                                            relative moves) until it looks at the
                                            trunk over the ground; prints its
                                            distance
  obstacle_check.py walk STATE FROM         the walk, from the positions written
                                            after line FROM: it went toward the
                                            trunk, came up to it and never into it

The view turns by the square of the mouse's move in a frame, so each move
is sized from what the one before turned. Exit status 0 when the view looks
at the trunk (aim) or the walk holds (walk), 1 with a message on stderr
when not.
"""
import math
import re
import subprocess
import sys
import time

# The player's body keeps this far from the trunk's axis: the trunk's box
# (0.78 either side of it) and the soldier's inner sphere (about 0.7).
KEEPS_OFF = 1.2
# Walking into it comes at least this near.
COMES_UP = 2.6
# His body's centre above his feet, where he meets the (leaning) trunk.
CHEST = 1.0
# Within this angle the walk's line passes the trunk's axis within a tenth
# at ten units.
AIMED = 0.006
SETTLE = 8.0
VECTOR = re.compile(r"\(([-0-9.e]+), ([-0-9.e]+), ([-0-9.e]+)\)")


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def lines(state):
    with open(state, encoding="utf-8", errors="replace") as f:
        return f.read().splitlines()


def last_value(all_lines, name):
    prefix = name + ": "
    for line in reversed(all_lines):
        if line.startswith(prefix):
            return line[len(prefix):]
    return None


def vector(text):
    m = VECTOR.fullmatch(text.strip()) if text else None
    return tuple(float(v) for v in m.groups()) if m else None


class Trunk:
    def __init__(self, all_lines):
        text = last_value(all_lines, "tree")
        if text is None:
            fail("no \"tree\" line from the harness")
        if text == "none":
            fail("the harness planted no tree")
        self.foot = tuple(float(v) for v in text.split()[:3])
        self.up = tuple(float(v) for v in text.split()[3:])

    def at(self, height):
        """Where its axis passes the height."""
        t = (height - self.foot[2]) / self.up[2]
        return (self.foot[0] + self.up[0] * t, self.foot[1] + self.up[1] * t)

    def meets(self, feet):
        """Where a soldier with his feet there meets it."""
        return self.at(feet[2] + CHEST)

    def off(self, feet):
        """How far the soldier is from its axis, over the ground."""
        x, y = self.meets(feet)
        return math.hypot(feet[0] - x, feet[1] - y)


def turn_left(state):
    """The angle (radians, counter-clockwise positive) from where the view
    looks, over the ground, to the trunk, once the camera has settled behind
    the player; the trunk's distance."""
    deadline = time.monotonic() + SETTLE
    last = None
    while True:
        all_lines = lines(state)
        trunk = Trunk(all_lines)
        feet = vector(last_value(all_lines, "watch playerpos"))
        eye = vector(last_value(all_lines, "watch campos"))
        if feet and eye:
            now = (feet, eye)
            if now == last or time.monotonic() > deadline:
                break
            last = now
        elif time.monotonic() > deadline:
            fail("no watched playerpos or campos on the console")
        time.sleep(0.3)
    # The camera stands behind the player along the view. Aimed where a
    # soldier standing at the trunk's foot meets it.
    view = math.atan2(feet[1] - eye[1], feet[0] - eye[0])
    x, y = trunk.at(trunk.foot[2] + CHEST)
    wanted = math.atan2(y - feet[1], x - feet[0])
    d = (wanted - view + math.pi) % (2 * math.pi) - math.pi
    return d, math.hypot(x - feet[0], y - feet[1])


def aim(state):
    # Radians per pixel squared: the game's look constants at the default
    # sensitivity, until a move measures it.
    gain = 2.0e-5
    d, distance = turn_left(state)
    for _ in range(16):
        if abs(d) < AIMED:
            print(f"{distance:.2f}")
            return
        pixels = max(1, min(400, round(math.sqrt(abs(d) / gain))))
        # A move to the right turns the view clockwise.
        move = -pixels if d > 0 else pixels
        subprocess.run(["xdotool", "mousemove_relative", "--", str(move), "0"], check=False)
        time.sleep(0.4)
        before = d
        d, distance = turn_left(state)
        # What the move turned, the way it was meant to.
        turned = (before - d) if before > 0 else (d - before)
        if turned > 1e-4:
            gain = min(max(turned / (pixels * pixels), 1e-7), 1e-2)
    fail(f"the view still looks {d:.3f} radians off the trunk")


def walk(state, start_line):
    all_lines = lines(state)
    trunk = Trunk(all_lines)
    positions = [vector(line[len("watch playerpos: "):]) for line in all_lines[start_line:]
                 if line.startswith("watch playerpos: ")]
    positions = [p for p in positions if p]
    if len(positions) < 2:
        fail("the player did not move")
    start, end = positions[0], positions[-1]
    nearest = min(trunk.off(p) for p in positions)
    length = trunk.off(start)
    walked = sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(positions, positions[1:]))
    how = "stopped at it" if trunk.off(end) < COMES_UP else "turned aside round it"
    print(f"walk of {walked:.1f} from {length:.1f} away: came within {nearest:.2f} of the trunk's axis, "
          f"ended {trunk.off(end):.2f} from it ({how}; {len(positions)} positions)")
    if walked < length - COMES_UP:
        fail(f"the walk of {walked:.1f} fell short of the trunk {length:.1f} away")
    if nearest < KEEPS_OFF:
        fail(f"the player walked into the trunk: {nearest:.2f} from its axis")
    if nearest > COMES_UP:
        fail(f"the player never came up to the trunk (nearest {nearest:.2f}): the walk missed it")


def main(argv):
    if len(argv) == 3 and argv[1] == "aim":
        aim(argv[2])
    elif len(argv) == 4 and argv[1] == "walk":
        walk(argv[2], int(argv[3]))
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
