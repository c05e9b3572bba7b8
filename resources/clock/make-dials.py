#!/usr/bin/env python3
"""Draws the 21 dial faces and the backdrop disc of the desktop clock.

Everything is vector drawing: this script writes one SVG per picture and has rsvg-convert
(Debian package librsvg2-bin) turn it into a PNG with an alpha channel, at 128 x 128 and at
twice that for high-density screens (name@2x.png). The background and the face inside the ring
stay fully transparent, so a picture flattened over pure white is white there (the clock's
see-through colour) and the edges can be blended against any wallpaper. The numerals are our
own stroke digits, drawn as paths, so no installed font changes the result. No colour used is
pure white, so nothing opaque turns see-through once flattened.

Change a colour or a size below and run: python3 resources/clock/make-dials.py
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 128  # design units: one unit is one pixel of the 128 x 128 picture
C = SIZE / 2

# Stroke digits on a 6 x 10 box (y down); each entry is the path and its ink width.
DIGITS = {
    "0": ("M3,0 C4.7,0 6,2.2 6,5 C6,7.8 4.7,10 3,10 C1.3,10 0,7.8 0,5 C0,2.2 1.3,0 3,0 Z", 6),
    "1": ("M0,2.1 L2.6,0 L2.6,10", 2.6),
    "2": ("M0.2,2.5 C0.5,1.0 1.6,0 3.0,0 C4.7,0 5.8,1.1 5.8,2.7 C5.8,4.2 4.9,5.2 3.6,6.3 "
          "L0.1,10 L6,10", 6),
    "3": ("M0.3,1.3 C0.9,0.5 1.8,0 3.0,0 C4.6,0 5.7,1.0 5.7,2.5 C5.7,4.0 4.5,4.8 2.7,4.8 "
          "C4.8,4.8 6,5.9 6,7.4 C6,9.0 4.7,10 3.0,10 C1.7,10 0.6,9.4 0,8.5", 6),
    "4": ("M4.5,10 L4.5,0 L0,7.1 L6,7.1", 6),
    "5": ("M5.6,0 L1.1,0 L0.6,4.5 C1.2,4.0 2.0,3.7 3.0,3.7 C4.8,3.7 6,4.9 6,6.8 "
          "C6,8.7 4.7,10 3.0,10 C1.7,10 0.7,9.4 0.1,8.5", 6),
    "6": ("M5.4,1.0 C4.8,0.4 4.0,0 3.1,0 C1.1,0 0,2.4 0,5.4 C0,8.4 1.2,10 3.0,10 "
          "C4.8,10 6,8.7 6,6.8 C6,5.0 4.8,3.7 3.1,3.7 C1.6,3.7 0.4,4.6 0,5.8", 6),
    "7": ("M0,0 L6,0 C4.3,2.6 3.0,5.8 2.4,10", 6),
    "8": ("M3,4.7 C1.5,4.7 0.45,3.8 0.45,2.4 C0.45,1.0 1.5,0 3,0 C4.5,0 5.55,1.0 5.55,2.4 "
          "C5.55,3.8 4.5,4.7 3,4.7 C1.2,4.7 0,5.8 0,7.35 C0,8.9 1.3,10 3,10 C4.7,10 6,8.9 6,7.35 "
          "C6,5.8 4.8,4.7 3,4.7 Z", 6),
    "9": ("M0.6,9.0 C1.2,9.6 2.0,10 2.9,10 C4.9,10 6,7.6 6,4.6 C6,1.6 4.8,0 3.0,0 "
          "C1.2,0 0,1.3 0,3.2 C0,5.0 1.2,6.3 2.9,6.3 C4.4,6.3 5.6,5.4 6,4.2", 6),
}
DIGIT_GAP = 1.3


def numeral(text, cx, cy, height, color, weight):
    """The number centred on (cx, cy), glyph height in pixels, stroke width in pixels."""
    scale = height / 10.0
    width = sum(DIGITS[ch][1] for ch in text) + DIGIT_GAP * (len(text) - 1)
    x = cx - width * scale / 2
    parts = []
    for ch in text:
        path, ink = DIGITS[ch]
        parts.append(
            f'<path d="{path}" transform="translate({x:.3f},{cy - height / 2:.3f}) '
            f'scale({scale:.5f})" fill="none" stroke="{color}" '
            f'stroke-width="{weight / scale:.4f}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>')
        x += (ink + DIGIT_GAP) * scale
    return "\n".join(parts)


def polar(r, hour):
    a = math.radians(hour * 30)
    return C + r * math.sin(a), C - r * math.cos(a)


def annulus(outer, inner):
    """An SVG path for the ring between two radii (even-odd fill)."""
    def circle(r):
        return (f"M{C - r:.3f},{C:.3f} A{r:.3f},{r:.3f} 0 1,0 {C + r:.3f},{C:.3f} "
                f"A{r:.3f},{r:.3f} 0 1,0 {C - r:.3f},{C:.3f} Z")
    return circle(outer) + " " + circle(inner)


def tick(hour_or_minute, per_turn, r_in, r_out, width, color):
    a = math.radians(hour_or_minute * 360 / per_turn)
    x1, y1 = C + r_in * math.sin(a), C - r_in * math.cos(a)
    x2, y2 = C + r_out * math.sin(a), C - r_out * math.cos(a)
    return (f'<line x1="{x1:.3f}" y1="{y1:.3f}" x2="{x2:.3f}" y2="{y2:.3f}" stroke="{color}" '
            f'stroke-width="{width}" stroke-linecap="butt"/>')


# Ring looks: a plain colour, or a shading from a light to a dark tone (top left to bottom
# right), or a glossy tube. mark is the colour of the numerals and ticks.
PLAIN = {
    "black": {"ring": "#161616", "mark": "#161616"},
    "blue": {"ring": "#1f4fc4", "mark": "#1a3f9c"},
    "purple": {"ring": "#6b2fa0", "mark": "#55237f"},
    "red": {"ring": "#c8262b", "mark": "#a11d22"},
    "teal": {"ring": "#00838f", "mark": "#006670"},
}
SHADED = {
    "green": {"light": "#b5e3a8", "mid": "#4caf50", "dark": "#1b5e20", "mark": "#2a6b2e"},
    "silver": {"light": "#f2f3f5", "mid": "#b4b9c0", "dark": "#5d636b", "mark": "#4a5058"},
    "peach": {"light": "#ffe1cc", "mid": "#f5a77e", "dark": "#b85c35", "mark": "#a4532f"},
    "grey": {"light": "#d8d8d8", "mid": "#8c8c8c", "dark": "#3c3c3c", "mark": "#3a3a3a"},
}
GLOSSY = {
    "red": {"edge": "#6e0d10", "body": "#c4171d", "light": "#f06060", "mark": "#fbf4f4"},
    "silver": {"edge": "#5a6068", "body": "#aeb4bc", "light": "#eef0f3", "mark": "#2d3238"},
    "lavender": {"edge": "#4d3f7a", "body": "#9a87d4", "light": "#d9cffa", "mark": "#fbf9ff"},
}

RING_OUT, RING_IN = 62.5, 57.0


def ring(look_name):
    if look_name in PLAIN:
        p = PLAIN[look_name]
        return f'<path d="{annulus(RING_OUT, RING_IN)}" fill="{p["ring"]}" fill-rule="evenodd"/>', p["mark"]
    s = SHADED[look_name]
    defs = (f'<defs><linearGradient id="shade" x1="0.12" y1="0.08" x2="0.88" y2="0.92">'
            f'<stop offset="0" stop-color="{s["light"]}"/>'
            f'<stop offset="0.5" stop-color="{s["mid"]}"/>'
            f'<stop offset="1" stop-color="{s["dark"]}"/></linearGradient>'
            f'<linearGradient id="shadeIn" x1="0.88" y1="0.92" x2="0.12" y2="0.08">'
            f'<stop offset="0" stop-color="{s["light"]}"/>'
            f'<stop offset="0.5" stop-color="{s["mid"]}"/>'
            f'<stop offset="1" stop-color="{s["dark"]}"/></linearGradient></defs>')
    # The outer part lit from the top left, a narrow inner bevel lit from the other side.
    body = (f'<path d="{annulus(RING_OUT, RING_IN + 1.6)}" fill="url(#shade)" fill-rule="evenodd"/>'
            f'<path d="{annulus(RING_IN + 1.6, RING_IN)}" fill="url(#shadeIn)" fill-rule="evenodd"/>'
            f'<circle cx="{C}" cy="{C}" r="{RING_OUT - 0.3}" fill="none" stroke="{s["dark"]}" '
            f'stroke-width="0.6" stroke-opacity="0.7"/>')
    return defs + body, s["mark"]


GLOSS_OUT, GLOSS_IN = 63.0, 48.5


def glossy_ring(look_name):
    g = GLOSSY[look_name]
    ri = GLOSS_IN / GLOSS_OUT
    mid = (ri + 1) / 2
    defs = (
        '<defs>'
        f'<radialGradient id="tube" cx="{C}" cy="{C}" r="{GLOSS_OUT}" gradientUnits="userSpaceOnUse">'
        f'<stop offset="{ri:.4f}" stop-color="{g["edge"]}"/>'
        f'<stop offset="{ri + 0.04:.4f}" stop-color="{g["body"]}"/>'
        f'<stop offset="{mid:.4f}" stop-color="{g["light"]}"/>'
        f'<stop offset="{1 - 0.05:.4f}" stop-color="{g["body"]}"/>'
        f'<stop offset="1" stop-color="{g["edge"]}"/></radialGradient>'
        '<linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#fafafa" stop-opacity="0.75"/>'
        '<stop offset="0.55" stop-color="#fafafa" stop-opacity="0.12"/>'
        '<stop offset="1" stop-color="#fafafa" stop-opacity="0"/></linearGradient>'
        f'<clipPath id="band"><path d="{annulus(GLOSS_OUT, GLOSS_IN)}" clip-rule="evenodd"/></clipPath>'
        '</defs>')
    body = (
        f'<path d="{annulus(GLOSS_OUT, GLOSS_IN)}" fill="url(#tube)" fill-rule="evenodd"/>'
        # The reflection of a window above: bright at the top, gone below the middle.
        f'<ellipse cx="{C}" cy="{C - 22}" rx="{GLOSS_OUT - 4}" ry="{GLOSS_OUT - 26}" '
        'fill="url(#gloss)" clip-path="url(#band)"/>'
        f'<circle cx="{C}" cy="{C}" r="{GLOSS_OUT - 0.35}" fill="none" stroke="{g["edge"]}" stroke-width="0.7"/>'
        f'<circle cx="{C}" cy="{C}" r="{GLOSS_IN + 0.35}" fill="none" stroke="{g["edge"]}" stroke-width="0.7"/>')
    return defs + body, g["mark"]


def numeral_width(text, height):
    return (sum(DIGITS[ch][1] for ch in text) + DIGIT_GAP * (len(text) - 1)) * height / 10.0


def ring_numeral(text, hour, edge, height, color, weight):
    """A numeral whose box keeps the same distance from the ring whatever its width."""
    a = math.radians(hour * 30)
    reach = abs(math.sin(a)) * numeral_width(text, height) / 2 + abs(math.cos(a)) * height / 2
    return numeral(text, *polar(edge - reach, hour), height, color, weight)


def all_numerals(color, edge=54.0, height=10.5, weight=1.75):
    return "\n".join(ring_numeral(str(h), h, edge, height, color, weight) for h in range(1, 13))


def twelve_ticks(color):
    marks = []
    for h in range(12):
        if h % 3 == 0:
            marks.append(tick(h, 12, 43.5, 54.5, 4.0, color))
        else:
            marks.append(tick(h, 12, 46.5, 54.5, 2.4, color))
    return "\n".join(marks)


def quarters_and_ticks(color):
    marks = [ring_numeral(str(h), h % 12, 48.5, 12.5, color, 2.1) for h in (12, 3, 6, 9)]
    for m in range(60):
        if m % 15 == 0:
            continue
        if m % 5 == 0:
            marks.append(tick(m, 60, 45.5, 54.5, 2.6, color))
        else:
            marks.append(tick(m, 60, 51.5, 54.5, 0.9, color))
    return "\n".join(marks)


def svg(body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
            f'viewBox="0 0 {SIZE} {SIZE}">\n{body}\n</svg>\n')


def dial(number):
    """The picture of dial number 1 … 21."""
    order = ["black", "blue", "purple", "red", "teal", "green", "silver", "peach"]
    if number <= 8:
        r, mark = ring(order[number - 1])
        return svg(r + all_numerals(mark))
    if number <= 16:
        r, mark = ring(order[number - 9])
        return svg(r + twelve_ticks(mark))
    if number <= 18:
        r, mark = ring(["black", "grey"][number - 17])
        return svg(r + quarters_and_ticks(mark))
    r, mark = glossy_ring(["red", "silver", "lavender"][number - 19])
    return svg(r + "\n".join(numeral(str(h), *polar(55.6, h), 8.6, mark, 1.55) for h in range(1, 13)))


def backdrop():
    """A white disc touching all four edges, its edge fading out over four pixels."""
    stop = (C - 4) / C
    return svg(
        f'<defs><radialGradient id="soft" cx="{C}" cy="{C}" r="{C}" gradientUnits="userSpaceOnUse">'
        f'<stop offset="0" stop-color="#ffffff"/><stop offset="{stop:.4f}" stop-color="#ffffff"/>'
        '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient></defs>'
        f'<circle cx="{C}" cy="{C}" r="{C}" fill="url(#soft)"/>')


def render(svg_text, name, tmp):
    source = os.path.join(tmp, name + ".svg")
    with open(source, "w", encoding="utf-8") as f:
        f.write(svg_text)
    for suffix, size in (("", SIZE), ("@2x", 2 * SIZE)):
        out = os.path.join(HERE, f"{name}{suffix}.png")
        subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                        "--format", "png", "--output", out, source], check=True)


def main():
    if shutil.which("rsvg-convert") is None:
        sys.exit("rsvg-convert is missing: apt-get install librsvg2-bin")
    with tempfile.TemporaryDirectory() as tmp:
        for n in range(1, 22):
            render(dial(n), f"dial-{n:02d}", tmp)
        render(backdrop(), "backdrop", tmp)
        if len(sys.argv) > 1 and sys.argv[1] == "--keep-svg":
            for name in os.listdir(tmp):
                shutil.copy(os.path.join(tmp, name), os.path.join(sys.argv[2] if len(sys.argv) > 2 else ".", name))


if __name__ == "__main__":
    main()
