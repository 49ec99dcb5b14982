"""Screenshots as RGB pixels, for the pixel checks of the end-to-end tests
(game_check.py, campaign_check.py, menu_game_check.py here and
tests/visual/screen_check.py): any image ImageMagick's convert reads, read
once as a binary PPM. A shot that cannot be read ends the check with a
message and exit status 2."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "visual"))
from ppm import parse_ppm  # noqa: E402


def cannot_read(path, why):
    print(f"cannot read {path}: {why}", file=sys.stderr)
    sys.exit(2)


class Image:
    def __init__(self, path):
        try:
            data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60).stdout
        except (subprocess.SubprocessError, OSError) as e:
            cannot_read(path, e)
        try:
            self.width, self.height, self.pixels = parse_ppm(data)
        except ValueError as e:
            cannot_read(path, e)

    def at(self, x, y):
        """The pixel's (r, g, b); black outside the image."""
        if x < 0 or y < 0 or x >= self.width or y >= self.height:
            return (0, 0, 0)
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def region(self, x0, y0, x1, y1):
        """The pixels of the box, row by row (black outside the image)."""
        return [self.at(x, y) for y in range(y0, y1) for x in range(x0, x1)]

    def count(self, x0, y0, x1, y1, test):
        """How many pixels of the box (clipped to the image) pass test."""
        return sum(1 for y in range(max(y0, 0), min(y1, self.height))
                   for x in range(max(x0, 0), min(x1, self.width)) if test(self.at(x, y)))

    def bounds(self, x0, y0, x1, y1, test):
        """The smallest box (x0, y0, x1, y1), inclusive, around the pixels
        of the box that pass test; None when none does."""
        xs, ys = [], []
        for y in range(max(y0, 0), min(y1, self.height)):
            for x in range(max(x0, 0), min(x1, self.width)):
                if test(self.at(x, y)):
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs), max(ys)
