#!/usr/bin/python3
"""The Direct3D and OpenGL frames of the same visual test look alike.

  backends_agree.py FOLDER

FOLDER holds the frames the visual test programs saved (KORRIN_VISUAL_OUT):
d3d9_<name>.ppm and gl_<name>.ppm, and for the frames a test wants compared,
<backend>_<name>.regions with one region a line: "label x y w h tolerance".
For every name that both back ends saved with regions, the mean colour of
each region must be the same in both frames within the tolerance per
channel (the regions and tolerances of the two files must be the same too).

Exit status 0 when every compared pair agrees, 1 with the differences on
stderr when one does not or when no pair could be compared at all, 2 on a
usage or file error.
"""
import os
import sys

from ppm import parse_ppm


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        width, height, pixels = parse_ppm(data)
    except ValueError as e:
        raise ValueError(f"{path}: {e}") from e
    pixels = pixels[:width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError(f"{path}: short pixel data")
    return width, height, pixels


def read_regions(path):
    regions = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            parts = line.split()
            if not parts:
                continue
            if len(parts) != 6:
                raise ValueError(f"{path}:{number}: expected 'label x y w h tolerance'")
            label, *numbers = parts
            x, y, w, h, tolerance = (int(n) for n in numbers)
            if w <= 0 or h <= 0 or tolerance < 0:
                raise ValueError(f"{path}:{number}: empty region or negative tolerance")
            regions.append((label, x, y, w, h, tolerance))
    return regions


def mean(image, x, y, w, h):
    width, height, pixels = image
    if x < 0 or y < 0 or x + w > width or y + h > height:
        raise ValueError(f"region {x},{y} {w}x{h} lies outside the {width}x{height} frame")
    total = [0, 0, 0]
    for row in range(y, y + h):
        start = (row * width + x) * 3
        line = pixels[start:start + w * 3]
        for channel in range(3):
            total[channel] += sum(line[channel::3])
    return tuple(t / (w * h) for t in total)


def compare(folder, name):
    """Differences between the two frames of one name, as text lines."""
    base = {backend: os.path.join(folder, f"{backend}_{name}") for backend in ("d3d9", "gl")}
    regions = {backend: read_regions(path + ".regions") for backend, path in base.items()}
    if regions["d3d9"] != regions["gl"]:
        return [f"{name}: the two back ends name different regions"]
    frames = {backend: read_ppm(path + ".ppm") for backend, path in base.items()}
    problems = []
    for label, x, y, w, h, tolerance in regions["gl"]:
        a = mean(frames["d3d9"], x, y, w, h)
        b = mean(frames["gl"], x, y, w, h)
        worst = max(abs(p - q) for p, q in zip(a, b))
        shown = " ".join(f"{c:.0f}" for c in a), " ".join(f"{c:.0f}" for c in b)
        print(f"{name} {label}: d3d9 ({shown[0]}) gl ({shown[1]})")
        if worst > tolerance:
            problems.append(f"{name} {label}: d3d9 ({shown[0]}) and gl ({shown[1]}) differ by {worst:.0f} "
                            f"(tolerance {tolerance})")
    return problems


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print(__doc__, file=sys.stderr)
        return 2
    folder = argv[1]
    names = sorted(entry[len("d3d9_"):-len(".regions")] for entry in os.listdir(folder)
                   if entry.startswith("d3d9_") and entry.endswith(".regions"))
    problems, compared = [], 0
    try:
        for name in names:
            if not os.path.exists(os.path.join(folder, f"gl_{name}.regions")):
                print(f"{name}: no OpenGL frame to compare with")
                continue
            problems += compare(folder, name)
            compared += 1
    except (OSError, ValueError) as e:
        print(e, file=sys.stderr)
        return 2
    if compared == 0:
        print(f"no frame of {folder} was saved by both back ends for comparison", file=sys.stderr)
        return 1
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
