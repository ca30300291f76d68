#!/usr/bin/python3
"""Makes assets/images/*.png from the SVG sources in assets/images/src/.

Each PNG is rasterised at its exact pixel size by rsvg-convert (librsvg2-bin), then written
again by Pillow (python3-pil) as 8-bit RGBA with maximum zlib compression, which keeps the
files small and the output byte-for-byte reproducible. Run by hand after editing a source;
the PNGs are committed and the build never runs this. The vendor marks under src/vendor/ come
from tools/assets/fetch_marks.py.
"""

import io
import os
import subprocess

from PIL import Image

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SRC = os.path.join(ROOT, "assets", "images", "src")
OUT = os.path.join(ROOT, "assets", "images")

# Source SVG stem -> pixel size (all square). The drawing code scales them to dp.
IMAGES = {
    "logo": 126,
    "cursor": 256,
    "claude": 256,
    "vscode": 256,
    "codex": 256,
    "windsurf": 256,
    "gemini": 256,
    "copilot": 256,
    "cline": 256,
    "roo": 256,
    "zed": 256,
    "opencode": 256,
    "kiro": 256,
    "lmstudio": 256,
    "continue": 256,
    "qwen": 256,
    "download": 48,
    "checked_box": 60,
    "success_tile": 45,
    "installed_tick": 39,
    "queued_ring": 39,
}


def render(stem, size):
    svg = os.path.join(SRC, stem + ".svg")
    png = subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                          "--format", "png", svg], check=True, capture_output=True).stdout
    image = Image.open(io.BytesIO(png)).convert("RGBA")
    if image.size != (size, size):
        raise SystemExit(f"{stem}: rendered {image.size}, wanted {size}x{size}")
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=True, compress_level=9)
    return out.getvalue()


def main():
    for stem, size in IMAGES.items():
        data = render(stem, size)
        path = os.path.join(OUT, stem + ".png")
        with open(path, "wb") as f:
            f.write(data)
        print(f"{os.path.relpath(path, ROOT)}: {size}x{size}, {len(data)} bytes")


if __name__ == "__main__":
    main()
