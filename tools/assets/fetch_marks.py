#!/usr/bin/python3
"""Fetches the app marks of the supported agent apps into assets/images/src/vendor/.

Takes them from one pinned, CC0-licensed npm package (the "logos" icon set by Gil Barbara,
as packed for Iconify), unpacked in a temporary directory that is removed afterwards. Each
icon's SVG body is written out unchanged inside a standalone <svg> whose only addition is a
<g id="mark"> wrapper, so the app-icon sources in assets/images/src/ can <use> it.
Writes vendor/ATTRIBUTION.md beside them. Needs npm. Run by hand; the output is committed.
"""

import hashlib
import json
import os
import subprocess
import sys
import tarfile
import tempfile

PACKAGE = "@iconify-json/logos"
VERSION = "1.2.21"
# Iconify icon name -> file written under vendor/.
ICONS = {
    "cursor-icon": "logos-cursor-icon.svg",
    "claude-icon": "logos-claude-icon.svg",
    "visual-studio-code": "logos-visual-studio-code.svg",
    "openai-icon": "logos-openai-icon.svg",
}
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                       "images", "src", "vendor")


def unpack(tmp):
    spec = f"{PACKAGE}@{VERSION}"
    name = subprocess.run(["npm", "pack", "--silent", spec], cwd=tmp, check=True,
                          capture_output=True, text=True).stdout.strip().splitlines()[-1]
    tgz = os.path.join(tmp, name)
    digest = hashlib.sha256(open(tgz, "rb").read()).hexdigest()
    with tarfile.open(tgz) as tar:
        for member in tar.getmembers():
            if not (member.isfile() and member.name.startswith("package/")):
                sys.exit(f"unexpected entry in {name}: {member.name}")
        tar.extractall(tmp)
    return os.path.join(tmp, "package"), name, digest


def main():
    with tempfile.TemporaryDirectory() as tmp:
        pkg, tgz, digest = unpack(tmp)
        meta = json.load(open(os.path.join(pkg, "package.json")))
        info = json.load(open(os.path.join(pkg, "info.json")))
        icons = json.load(open(os.path.join(pkg, "icons.json")))
    if meta["version"] != VERSION or info["license"]["spdx"] != "CC0-1.0":
        sys.exit(f"{PACKAGE}: expected {VERSION} under CC0-1.0, got {meta['version']} under "
                 f"{info['license']['spdx']}")
    os.makedirs(OUT_DIR, exist_ok=True)
    rows = []
    for icon, file_name in ICONS.items():
        entry = icons["icons"][icon]
        width = entry.get("width", icons.get("width", 16))
        height = entry.get("height", icons.get("height", 16))
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
               f'viewBox="0 0 {width} {height}"><g id="mark">{entry["body"]}</g></svg>\n')
        with open(os.path.join(OUT_DIR, file_name), "w", encoding="utf-8") as out:
            out.write(svg)
        rows.append(f"| {file_name} | `{icon}` | {width} × {height} |")
    author = info["author"]
    with open(os.path.join(OUT_DIR, "ATTRIBUTION.md"), "w", encoding="utf-8") as out:
        out.write(
            "# Vendor marks\n\n"
            f"Every file here comes from the npm package `{PACKAGE}` version {VERSION} "
            f"({tgz}, sha256 {digest}), the \"{info['name']}\" icon set by {author['name']} "
            f"({author['url']}).\n\n"
            f"Licence: {info['license']['title']} ({info['license']['spdx']}), "
            f"{info['license']['url']}.\n\n"
            "Each file is the icon's SVG body from the package's icons.json, unchanged, inside "
            "an `<svg>` of the icon's own size and a `<g id=\"mark\">` wrapper.\n\n"
            "| file | icon | size |\n|---|---|---|\n" + "\n".join(rows) + "\n\n"
            "The marks are trademarks of their owners; the wizard shows them only to name the "
            "apps it connects.\n")
    print(f"wrote {len(rows)} marks to {os.path.normpath(OUT_DIR)}")


if __name__ == "__main__":
    main()
