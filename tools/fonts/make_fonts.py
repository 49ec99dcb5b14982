#!/usr/bin/python3
"""Makes the game's three font files from free fonts of Debian packages.

data/fonts/font1.ttf      DejaVu Sans           -> family "MicroMieps" (the UI face)
data/fonts/font2.ttf      DejaVu Sans Bold      -> family "MicroMieps", bold
data/fonts/Transmetals.TTF Liberation Sans Narrow Bold -> family "Transmetals"

Only the names (and, for Transmetals, the style bits) change; both licences
allow renamed derivatives, and the copyright and licence records are kept.
Run with Debian's python3 (python3-fonttools): /usr/bin/python3.
"""
import os
import sys
import tempfile

from fontTools.ttLib import TTFont

SEARCH = [
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/truetype/liberation2",
]

# (output name, source file, family, style, weight)
FONTS = [
    ("font1.ttf", "DejaVuSans.ttf", "MicroMieps", "Regular", 400),
    ("font2.ttf", "DejaVuSans-Bold.ttf", "MicroMieps", "Bold", 700),
    ("Transmetals.TTF", "LiberationSansNarrow-Bold.ttf", "Transmetals", "Regular", 400),
]

RENAMED_IDS = (1, 2, 3, 4, 6, 16, 17)


def find_source(name):
    for folder in SEARCH:
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            return path
    return None


def rename(font, family, style, weight):
    table = font["name"]
    table.names = [r for r in table.names if r.nameID not in RENAMED_IDS]
    full = family if style == "Regular" else family + " " + style
    postscript = (family + "-" + style).replace(" ", "")
    values = {1: family, 2: style, 3: "Korrin: " + full, 4: full, 6: postscript}
    for name_id, text in values.items():
        table.setName(text, name_id, 3, 1, 0x409)  # Windows, Unicode BMP, US English
        table.setName(text, name_id, 1, 0, 0)  # Macintosh, Roman, English
    os2 = font["OS/2"]
    head = font["head"]
    os2.usWeightClass = weight
    bold = weight >= 700
    # fsSelection: bit 0 italic, bit 5 bold, bit 6 regular.
    os2.fsSelection &= ~((1 << 0) | (1 << 5) | (1 << 6))
    os2.fsSelection |= (1 << 5) if bold else (1 << 6)
    head.macStyle = (head.macStyle & ~0x3) | (0x1 if bold else 0)


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "fonts")
    os.makedirs(out_dir, exist_ok=True)
    failed = False
    for out_name, source_name, family, style, weight in FONTS:
        source = find_source(source_name)
        if source is None:
            print("make_fonts: missing %s (install fonts-dejavu-core and fonts-liberation)"
                  % source_name, file=sys.stderr)
            failed = True
            continue
        font = TTFont(source)
        rename(font, family, style, weight)
        target = os.path.join(out_dir, out_name)
        handle, temp = tempfile.mkstemp(dir=out_dir, prefix=".font-")
        os.close(handle)
        try:
            font.save(temp)
            os.chmod(temp, 0o644)
            os.replace(temp, target)
        finally:
            if os.path.exists(temp):
                os.remove(temp)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
