#!/usr/bin/python3
"""Builds resources/Devez.ttf, the chess-piece font of the board.

Takes the six filled chess figures (U+265A..U+265F) from DejaVu Sans
(Debian package fonts-dejavu-core), maps the letters a..f to pawn, knight,
bishop, rook, queen and king, and renames the family to "Devez".

Every figure is scaled by the same factor and placed in the middle of a
square em box whose line box (ascent + descent) is exactly one em. A program
that centres the character's advance and line height in a square therefore
centres the figure itself.

Run with Debian's interpreter, which has fontTools (python3-fonttools):
    /usr/bin/python3 resources/tools/make_font.py [source.ttf] [out.ttf]
"""
import os
import sys

from fontTools import subset
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.ttProgram import Program

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
OUTPUT = os.path.join(HERE, "..", "Devez.ttf")

FAMILY = "Devez"
EM = 2048
ASCENT = 1638            # ascent + descent = one em
DESCENT = 410
FILL = 0.90              # the tallest figure fills this much of the em

# letter -> figure: a pawn, b knight, c bishop, d rook, e queen, f king
PIECES = {
    "a": 0x265F,
    "b": 0x265E,
    "c": 0x265D,
    "d": 0x265C,
    "e": 0x265B,
    "f": 0x265A,
}
# Characters that must draw nothing: the drag cursor of an empty cell ("`"),
# the unused code 7 ("g") and the blank.
BLANKS = [ord("`"), ord("g"), ord(" ")]


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else OUTPUT

    font = TTFont(source)
    options = subset.Options()
    options.hinting = False            # the outlines are rescaled below
    options.layout_features = []
    options.name_IDs = [0, 7, 13, 14]  # copyright, trademark, licence: kept
    options.name_languages = ["*"]
    options.notdef_outline = False
    options.glyph_names = True
    options.drop_tables += ["FFTM", "MATH", "kern", "GDEF", "GPOS", "GSUB", "gasp"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=list(PIECES.values()) + [ord(" ")])
    subsetter.subset(font)

    cmap = font.getBestCmap()
    glyph_set = font.getGlyphSet()
    names = {cp: cmap[cp] for cp in PIECES.values()}

    # one scale for all figures, from the tallest one
    bounds = {}
    for cp, name in names.items():
        pen = BoundsPen(glyph_set)
        glyph_set[name].draw(pen)
        bounds[name] = pen.bounds
    tallest = max(b[3] - b[1] for b in bounds.values())
    widest = max(b[2] - b[0] for b in bounds.values())
    scale = FILL * EM / max(tallest, widest)
    middle_y = (ASCENT - DESCENT) / 2.0

    glyf = font["glyf"]
    new_glyphs = {}
    for name, (x0, y0, x1, y1) in bounds.items():
        dx = EM / 2.0 - scale * (x0 + x1) / 2.0
        dy = middle_y - scale * (y0 + y1) / 2.0
        pen = TTGlyphPen(None)
        glyph_set[name].draw(TransformPen(pen, (scale, 0, 0, scale, dx, dy)))
        new_glyphs[name] = pen.glyph()
    for name, glyph in new_glyphs.items():
        glyf[name] = glyph
        font["hmtx"][name] = (EM, 0)
    blank = cmap[ord(" ")]
    glyf[blank] = TTGlyphPen(None).glyph()
    font["hmtx"][blank] = (EM, 0)
    font["hmtx"][".notdef"] = (EM, 0)
    glyf[".notdef"] = TTGlyphPen(None).glyph()
    for name in font.getGlyphOrder():
        glyf[name].recalcBounds(glyf)
        # the left side bearing is the outline's left edge
        font["hmtx"][name] = (EM, getattr(glyf[name], "xMin", 0))
        if glyf[name].numberOfContours != 0:
            glyf[name].program = Program()   # no hinting
            glyf[name].program.fromBytecode(b"")

    # character map: the letters, the blanks, and the figures' own code points
    mapping = {ord(letter): names[cp] for letter, cp in PIECES.items()}
    for cp in BLANKS:
        mapping[cp] = blank
    for cp, name in names.items():
        mapping[cp] = name
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap = dict(mapping)

    head = font["head"]
    head.unitsPerEm = EM
    head.fontRevision = 1.0
    hhea = font["hhea"]
    hhea.ascent, hhea.descent, hhea.lineGap = ASCENT, -DESCENT, 0
    os2 = font["OS/2"]
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ASCENT, -DESCENT, 0
    os2.usWinAscent, os2.usWinDescent = ASCENT, DESCENT
    if os2.version < 4:
        os2.version = 4
        os2.sxHeight = 0
        os2.sCapHeight = ASCENT
        os2.usDefaultChar = 0
        os2.usBreakChar = ord(" ")
        os2.usMaxContext = 1
    os2.fsSelection = (os2.fsSelection | (1 << 7) | (1 << 6)) & ~0x21   # typo metrics, regular
    os2.usFirstCharIndex = min(mapping)
    os2.usLastCharIndex = max(mapping)
    os2.xAvgCharWidth = EM
    os2.recalcUnicodeRanges(font)
    font["post"].isFixedPitch = 1

    name_table = font["name"]
    for name_id, text in (
        (1, FAMILY),
        (2, "Regular"),
        (3, FAMILY + " 1.0"),
        (4, FAMILY),
        (5, "Version 1.0"),
        (6, FAMILY),
        (10, "Chess figures a-f (pawn, knight, bishop, rook, queen, king) from DejaVu Sans."),
    ):
        name_table.setName(text, name_id, 3, 1, 0x409)
        name_table.setName(text, name_id, 1, 0, 0)

    for tag in ("cvt ", "fpgm", "prep", "hdmx", "LTSH", "VDMX"):
        if tag in font:
            del font[tag]
    font["maxp"].maxSizeOfInstructions = 0
    font.save(output)
    print("wrote %s (%d bytes, scale %.3f)" % (output, os.path.getsize(output), scale))


if __name__ == "__main__":
    main()
