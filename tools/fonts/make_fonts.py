#!/usr/bin/python3
"""Makes the game's three font files from free fonts of Debian packages.

data/fonts/font1.ttf      DejaVu Sans           -> family "MicroMieps" (the UI face)
data/fonts/font2.ttf      DejaVu Sans Bold      -> family "MicroMieps", bold
data/fonts/Transmetals.TTF Liberation Sans Narrow Bold -> family "Transmetals"

Only the names (and, for Transmetals, the style bits) change; both licences
allow renamed derivatives, and the copyright and licence records are kept.
Run with Debian's python3 (python3-fonttools): /usr/bin/python3.

    make_fonts.py <data folder>   writes <data folder>/fonts/...
    make_fonts.py --inputs        lists the source fonts (for the build's
                                  dependencies); fails when one is missing

The output is the same on every run (no time stamp is written), a file whose
bytes are already there is left alone, and new bytes replace a file through
a rename, so builds that share the data folder never see half a font.
"""
import io
import os
import sys
import tempfile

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


def sources():
    """(output name, source path or None, family, style, weight) for each font."""
    return [(out, find_source(src), family, style, weight) for out, src, family, style, weight in FONTS]


def report_missing(found):
    missing = [FONTS[i][1] for i, entry in enumerate(found) if entry[1] is None]
    for name in missing:
        print("make_fonts: missing %s (install fonts-dejavu-core and fonts-liberation)" % name,
              file=sys.stderr)
    return bool(missing)


def write_if_changed(target, data):
    try:
        with open(target, "rb") as old:
            if old.read() == data:
                return
    except OSError:
        pass
    folder = os.path.dirname(target)
    handle, temp = tempfile.mkstemp(dir=folder, prefix=".font-")
    try:
        with os.fdopen(handle, "wb") as out:
            out.write(data)
        os.chmod(temp, 0o644)
        os.replace(temp, target)
    finally:
        if os.path.exists(temp):
            os.remove(temp)


def main():
    if len(sys.argv) != 2:
        print("usage: make_fonts.py <data folder> | --inputs", file=sys.stderr)
        return 2
    found = sources()
    if sys.argv[1] == "--inputs":
        if report_missing(found):
            return 1
        for entry in found:
            print(entry[1])
        return 0
    from fontTools.ttLib import TTFont

    out_dir = os.path.join(sys.argv[1], "fonts")
    os.makedirs(out_dir, exist_ok=True)
    failed = report_missing(found)
    for out_name, source, family, style, weight in found:
        if source is None:
            continue
        font = TTFont(source, recalcTimestamp=False)
        rename(font, family, style, weight)
        data = io.BytesIO()
        font.save(data)
        write_if_changed(os.path.join(out_dir, out_name), data.getvalue())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
