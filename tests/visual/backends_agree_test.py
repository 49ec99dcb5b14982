#!/usr/bin/python3
"""Checks backends_agree.py on made-up frames: two 8 x 8 frames whose left
half is grey and whose right half differs between the back ends by a given
amount, with regions on either half."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "backends_agree.py")


def frame(path, right):
    pixels = bytearray()
    for _ in range(8):
        for x in range(8):
            pixels += bytes((100, 100, 100) if x < 4 else right)
    with open(path, "wb") as f:
        f.write(b"P6\n8 8\n255\n" + bytes(pixels))


def regions(path, lines):
    with open(path, "w") as f:
        f.write("".join(line + "\n" for line in lines))


# name, d3d9 right half, gl right half, d3d9 regions, gl regions (None: no
# file), expected exit status
CASES = [
    ("equal frames", (10, 200, 30), (10, 200, 30), ["a 0 0 8 8 0"], ["a 0 0 8 8 0"], 0),
    ("within the tolerance", (10, 200, 30), (14, 196, 30), ["right 4 0 4 8 4"], ["right 4 0 4 8 4"], 0),
    ("a tinted half", (10, 200, 30), (10, 170, 30), ["right 4 0 4 8 12"], ["right 4 0 4 8 12"], 1),
    ("the tint outside the regions", (10, 200, 30), (10, 170, 30), ["left 0 0 4 8 2"], ["left 0 0 4 8 2"], 0),
    ("a tint shared over the frame", (10, 200, 30), (10, 170, 30), ["all 0 0 8 8 10"], ["all 0 0 8 8 10"], 1),
    ("different regions", (10, 200, 30), (10, 200, 30), ["a 0 0 8 8 0"], ["a 0 0 4 8 0"], 1),
    ("no OpenGL regions: nothing compared", (10, 200, 30), (10, 170, 30), ["a 0 0 8 8 0"], None, 1),
    ("a region off the frame", (10, 200, 30), (10, 200, 30), ["a 4 4 8 8 0"], ["a 4 4 8 8 0"], 2),
    ("a broken regions line", (10, 200, 30), (10, 200, 30), ["a 0 0 8"], ["a 0 0 8"], 2),
]

failures = []
for name, d3d9_right, gl_right, d3d9_regions, gl_regions, expected in CASES:
    with tempfile.TemporaryDirectory() as folder:
        frame(os.path.join(folder, "d3d9_Test_x.ppm"), d3d9_right)
        frame(os.path.join(folder, "gl_Test_x.ppm"), gl_right)
        regions(os.path.join(folder, "d3d9_Test_x.regions"), d3d9_regions)
        if gl_regions is not None:
            regions(os.path.join(folder, "gl_Test_x.regions"), gl_regions)
        run = subprocess.run([sys.executable, CHECKER, folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, timeout=60)
        if run.returncode != expected:
            failures.append(f"{name}: exit {run.returncode}, expected {expected}: {run.stderr.strip()!r}")
        else:
            print(f"ok: {name}")

for failure in failures:
    print(f"FAILED {failure}", file=sys.stderr)
sys.exit(1 if failures else 0)
