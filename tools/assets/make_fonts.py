#!/usr/bin/python3
"""Makes assets/fonts/Manrope-*.ttf: static Manrope instances subset to the characters the
wizard writes in its own words. Run by hand after changing the character list; the output is
committed, the build never runs this.

Needs Debian's fonts-manrope and python3-fonttools. Upstream ships static TrueType instances;
if only a variable font is found, the weights are instanced from it.
"""

import glob
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SRC_DIR = "/usr/share/fonts/truetype/manrope"
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "fonts")
FAMILY = "Manrope"

# (weight class, style name) in the order the program loads them.
WEIGHTS = [(400, "Regular"), (500, "Medium"), (600, "SemiBold"), (700, "Bold"), (800, "ExtraBold")]


def charset():
    ranges = [(0x0D, 0x0D), (0x20, 0x7E), (0xA0, 0xFF), (0x102, 0x102), (0x131, 0x131),
              (0x152, 0x153), (0x2C6, 0x2C6), (0x2DA, 0x2DA), (0x2DC, 0x2DC), (0x2013, 0x2014),
              (0x2018, 0x201A), (0x201C, 0x201E), (0x2022, 0x2022), (0x2026, 0x2026),
              (0x2039, 0x203A), (0x2044, 0x2044), (0x20AC, 0x20AC), (0x2122, 0x2122),
              (0x2191, 0x2191), (0x2193, 0x2193), (0x2212, 0x2212), (0x2215, 0x2215)]
    return [c for lo, hi in ranges for c in range(lo, hi + 1)]


def source_font(weight, style):
    path = os.path.join(SRC_DIR, f"{FAMILY}-{style}.ttf")
    if os.path.exists(path):
        return TTFont(path)
    variable = glob.glob(os.path.join(SRC_DIR, f"{FAMILY}*wght*.ttf"))
    if not variable:
        sys.exit(f"no {FAMILY} {style} found under {SRC_DIR}")
    from fontTools.varLib import instancer
    return instancer.instantiateVariableFont(TTFont(variable[0]), {"wght": weight},
                                             updateFontNames=False)


def set_names(font, weight, style):
    """One typographic family for all five, so a shaper picks a face by weight alone."""
    name = font["name"]
    ribbi = style in ("Regular", "Bold")
    legacy_family = FAMILY if ribbi else f"{FAMILY} {style}"
    legacy_style = style if ribbi else "Regular"
    for rec_id, value in [(1, legacy_family), (2, legacy_style), (4, f"{FAMILY} {style}"),
                          (6, f"{FAMILY}-{style}"), (16, FAMILY), (17, style)]:
        name.removeNames(nameID=rec_id)
        name.setName(value, rec_id, 3, 1, 0x409)
    name.removeNames(platformID=1)
    font["OS/2"].usWeightClass = weight


def write_licence():
    """OFL.txt: the upstream copyright line and the licence text from the Debian package."""
    lines = open("/usr/share/doc/fonts-manrope/copyright", encoding="utf-8").read().splitlines()
    start = lines.index("License: OFL-1.1") + 1
    body = []
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        body.append("" if line.strip() == "." else line[1:].rstrip())
    notice = ("Copyright 2018-2020 Mikhail Sharanda and The Manrope Project Authors"
              " (https://github.com/sharanda/manrope)")
    with open(os.path.join(OUT_DIR, "OFL.txt"), "w", encoding="utf-8") as out:
        out.write(notice + "\n\n" + "\n".join(body).strip("\n") + "\n")


def main():
    opts = subset.Options()
    opts.name_IDs = ["*"]
    opts.name_languages = [0x409]
    opts.notdef_outline = True
    # Text is drawn anti-aliased at label sizes, where the TrueType instructions add little;
    # dropping them saves a third of each file.
    opts.hinting = False
    opts.layout_features = ["kern", "liga", "calt", "ccmp", "locl", "mark", "mkmk", "tnum"]
    opts.drop_tables += ["DSIG"]
    os.makedirs(OUT_DIR, exist_ok=True)
    chars = charset()
    for weight, style in WEIGHTS:
        font = source_font(weight, style)
        sub = subset.Subsetter(opts)
        sub.populate(unicodes=chars)
        sub.subset(font)
        set_names(font, weight, style)
        missing = [c for c in chars if c not in font.getBestCmap()]
        if missing:
            sys.exit(f"{style}: lacks " + " ".join(f"U+{c:04X}" for c in missing))
        font.recalcTimestamp = False  # same input, same bytes
        out = os.path.join(OUT_DIR, f"{FAMILY}-{style}.ttf")
        font.save(out)
        print(f"{out}: {len(font.getGlyphOrder())} glyphs, {os.path.getsize(out)} bytes")
    write_licence()


if __name__ == "__main__":
    main()
