#!/usr/bin/python3
"""Makes assets/images/quorvex-setup.ico, the Windows program's icon, from src/logo.svg.

The icon holds one image, 256x256, stored as PNG (Windows Vista and later read PNG entries),
in a single icon group. The logo's white ground is left out so that the tile's rounded
corners stay transparent on any desktop. Rasterised by rsvg-convert (librsvg2-bin) and
re-encoded by Pillow (python3-pil) as 8-bit RGBA with maximum compression, so the output is
byte-for-byte reproducible. Run by hand after editing the logo; the .ico is committed and the
build never runs this.
"""

import io
import os
import struct
import subprocess

from PIL import Image

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SVG = os.path.join(ROOT, "assets", "images", "src", "logo.svg")
OUT = os.path.join(ROOT, "assets", "images", "quorvex-setup.ico")
SIZE = 256
GROUND = '<rect width="126" height="126" fill="#FFFFFF"/>'


def render():
    with open(SVG, encoding="utf-8") as f:
        svg = f.read()
    if svg.count(GROUND) != 1:
        raise SystemExit("logo.svg: the white ground rectangle was not found once")
    svg = svg.replace(GROUND, "")
    png = subprocess.run(["rsvg-convert", "--width", str(SIZE), "--height", str(SIZE),
                          "--format", "png"], input=svg.encode("utf-8"), check=True,
                         capture_output=True).stdout
    image = Image.open(io.BytesIO(png)).convert("RGBA")
    if image.size != (SIZE, SIZE):
        raise SystemExit(f"logo: rendered {image.size}, wanted {SIZE}x{SIZE}")
    if image.getpixel((0, 0))[3] != 0:
        raise SystemExit("logo: the corners are not transparent")
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=True, compress_level=9)
    return out.getvalue()


def ico(png):
    # ICONDIR (reserved, type 1 = icon, one entry), then one ICONDIRENTRY: width and height 0
    # mean 256, no palette, 1 plane, 32 bits per pixel, the data's size and offset.
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), 6 + 16)
    return header + entry + png


def main():
    data = ico(render())
    with open(OUT, "wb") as f:
        f.write(data)
    print(f"{os.path.relpath(OUT, ROOT)}: one {SIZE}x{SIZE} PNG image, {len(data)} bytes")


if __name__ == "__main__":
    main()
