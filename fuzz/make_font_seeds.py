#!/usr/bin/python3
"""Makes the seed fonts of fuzz_font: three tiny TrueType fonts of boxes
and one curve per glyph, named as the game's families, in the working
folder (run it in fuzz/corpus/font with Debian's python3-fonttools)."""
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

def box(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0)); pen.lineTo((x0, y1)); pen.lineTo((x1, y1)); pen.lineTo((x1, y0)); pen.closePath()

def make(path, family, upem, chars, weight=400, italic=False, win=(0.9, 0.25), scale=1):
    fb = FontBuilder(upem, isTTF=True)
    names = [".notdef"] + ["g%d" % i for i in range(len(chars))]
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({ord(c): "g%d" % i for i, c in enumerate(chars)})
    glyphs = {}
    p = TTGlyphPen(None); box(p, 50, 0, 450, 700); glyphs[".notdef"] = p.glyph()
    for i, c in enumerate(chars):
        p = TTGlyphPen(None)
        box(p, 60 + 10 * i, 0, 400 * scale, (500 + 20 * i) * scale)
        if i % 2: box(p, 150, 200, 300, 350)
        else:
            p.moveTo((100, 0)); p.qCurveTo((250, 600), (400, 0)); p.closePath()
        glyphs["g%d" % i] = p.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (500, 50) for n in names})
    fb.setupHorizontalHeader(ascent=int(upem * 0.8), descent=-int(upem * 0.2))
    fb.setupNameTable({"familyName": family, "styleName": "Italic" if italic else "Regular"})
    fb.setupOS2(usWeightClass=weight, usWinAscent=int(upem * win[0]), usWinDescent=int(upem * win[1]),
                sTypoAscender=int(upem * 0.8), sTypoDescender=-int(upem * 0.2), fsSelection=0x01 if italic else 0x40)
    fb.setupPost()
    fb.save(path)

make("micromieps.ttf", "MicroMieps", 1000, "Aab9!")
make("micromieps_bold.ttf", "MicroMieps", 2048, "Hello", weight=700)
# Damaged metrics: a line far smaller than the em, glyphs far larger.
make("tiny_line_metrics.ttf", "MicroMieps", 16384, "Aa", win=(0.0001, 0.0))
make("huge_glyphs.ttf", "MicroMieps", 16, "Aa", scale=60)
make("transmetals.ttf", "Transmetals", 1000, "XYZ\u20ac\u2019", italic=True)
