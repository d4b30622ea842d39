#!/usr/bin/python3
"""Draws resources/icon.png, the 64 x 64 application icon: a white king of
the Devez font on four squares in the board's default colours.

Needs resources/Devez.ttf (make_font.py) and Pillow (Debian's python3-pil):
    /usr/bin/python3 resources/tools/make_icon.py [out.png]
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = os.path.join(HERE, "..", "Devez.ttf")
OUTPUT = os.path.join(HERE, "..", "icon.png")

SIZE = 64
LIGHT = (130, 190, 190)
DARK = (64, 28, 228)
WHITE_PIECE = (230, 230, 230)
BLACK_PIECE = (4, 0, 4)


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else OUTPUT
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    half = SIZE // 2
    for i, (x, y) in enumerate(((0, 0), (half, 0), (0, half), (half, half))):
        colour = LIGHT if i in (0, 3) else DARK
        d.rectangle((x, y, x + half - 1, y + half - 1), fill=colour)
    d.rectangle((0, 0, SIZE - 1, SIZE - 1), outline=BLACK_PIECE)

    font = ImageFont.truetype(FONT, 58)
    ascent, descent = font.getmetrics()
    x = (SIZE - font.getlength("f")) / 2
    y = (SIZE - (ascent + descent)) / 2
    d.text((x, y), "f", font=font, fill=WHITE_PIECE, stroke_width=2, stroke_fill=BLACK_PIECE)
    img.save(output, optimize=True)
    print("wrote %s (%d bytes)" % (output, os.path.getsize(output)))


if __name__ == "__main__":
    main()
