#!/usr/bin/python3
"""Fetches the app marks of the supported agent apps into assets/images/src/vendor/.

Takes them from pinned, openly licensed npm packages: the CC0 "logos" icon set by Gil Barbara
as packed for Iconify, and the MIT-licensed LobeHub icons for marks that set lacks. Each
package is unpacked in a temporary directory that is removed afterwards, and its licence is
checked before anything is written. Each icon's SVG body is written out unchanged inside a
standalone <svg> whose only addition is a <g id="mark"> wrapper (carrying the original root's
fill and fill rule), so the app-icon sources in assets/images/src/ can <use> it. Writes
vendor/ATTRIBUTION.md beside them. Needs npm. Run by hand; the output is committed.
"""

import hashlib
import json
import os
import re
import subprocess
import sys
import tarfile
import tempfile

# The LobeHub package ships no licence file; this is the notice of its repository, which the
# MIT licence asks to keep with every copy.
LOBE_NOTICE = """MIT License

Copyright (c) 2023 LobeHub

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.
"""

# Package -> version, expected SPDX licence, and icon name -> file written under vendor/.
PACKAGES = {
    "@iconify-json/logos": {
        "version": "1.2.21",
        "spdx": "CC0-1.0",
        "icons": {
            "cursor-icon": "logos-cursor-icon.svg",
            "claude-icon": "logos-claude-icon.svg",
            "visual-studio-code": "logos-visual-studio-code.svg",
            "openai-icon": "logos-openai-icon.svg",
            "google-gemini-icon": "logos-google-gemini-icon.svg",
            "github-copilot": "logos-github-copilot.svg",
            "cline-icon": "logos-cline-icon.svg",
            "zed-icon": "logos-zed-icon.svg",
            "opencode-icon": "logos-opencode-icon.svg",
            "kiro": "logos-kiro.svg",
            "qwen-code": "logos-qwen-code.svg",
        },
    },
    "@lobehub/icons-static-svg": {
        "version": "1.107.0",
        "spdx": "MIT",
        "icons": {
            "windsurf": "lobe-windsurf.svg",
            "roocode": "lobe-roocode.svg",
            "lmstudio": "lobe-lmstudio.svg",
        },
    },
}
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                       "images", "src", "vendor")


def unpack(tmp, package, version):
    spec = f"{package}@{version}"
    name = subprocess.run(["npm", "pack", "--silent", spec], cwd=tmp, check=True,
                          capture_output=True, text=True).stdout.strip().splitlines()[-1]
    tgz = os.path.join(tmp, name)
    digest = hashlib.sha256(open(tgz, "rb").read()).hexdigest()
    into = os.path.join(tmp, name + ".d")
    with tarfile.open(tgz) as tar:
        for member in tar.getmembers():
            if not (member.isfile() and member.name.startswith("package/")):
                sys.exit(f"unexpected entry in {name}: {member.name}")
        tar.extractall(into)
    return os.path.join(into, "package"), name, digest


def standalone(body, width, height, mark_attrs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}"><g id="mark"{mark_attrs}>{body}</g></svg>\n')


def iconify_marks(pkg, wanted):
    """The marks of an Iconify JSON set: (file, icon, width, height, svg) each."""
    icons = json.load(open(os.path.join(pkg, "icons.json")))
    out = []
    for icon, file_name in wanted.items():
        entry = icons["icons"][icon]
        width = entry.get("width", icons.get("width", 16))
        height = entry.get("height", icons.get("height", 16))
        out.append((file_name, icon, width, height, standalone(entry["body"], width, height)))
    return out


SVG_FILE = re.compile(r'\s*<svg((?:\s+[\w:-]+="[^"]*")*)\s*>(.*)</svg>\s*', re.DOTALL)
ATTR = re.compile(r'([\w:-]+)="([^"]*)"')
VIEWBOX = re.compile(r'0 0 (\d+(?:\.\d+)?) (\d+(?:\.\d+)?)')
# Root attributes that paint the icon and so move onto the mark; the others size the
# standalone file or only matter in a web page.
PAINT = ("fill", "fill-rule")
LAYOUT = ("xmlns", "width", "height", "viewBox", "style", "role")


def file_marks(pkg, wanted):
    """The marks of a package of one SVG file per icon under icons/."""
    out = []
    for icon, file_name in wanted.items():
        text = open(os.path.join(pkg, "icons", icon + ".svg"), encoding="utf-8").read()
        whole = SVG_FILE.fullmatch(text)
        if not whole:
            sys.exit(f"{icon}.svg: not one <svg> element")
        attrs = dict(ATTR.findall(whole.group(1)))
        unknown = set(attrs) - set(PAINT) - set(LAYOUT)
        box = VIEWBOX.fullmatch(attrs.get("viewBox", ""))
        if unknown or not box:
            sys.exit(f"{icon}.svg: unexpected root {sorted(unknown)} or viewBox "
                     f"{attrs.get('viewBox')!r}")
        width, height = box.group(1), box.group(2)
        paint = "".join(f' {k}="{attrs[k]}"' for k in PAINT if k in attrs)
        out.append((file_name, icon, width, height,
                    standalone(whole.group(2), width, height, paint)))
    return out


def check_licence(package, want, pkg):
    meta = json.load(open(os.path.join(pkg, "package.json")))
    if package == "@iconify-json/logos":
        info = json.load(open(os.path.join(pkg, "info.json")))
        spdx = info["license"]["spdx"]
        about = (f"the \"{info['name']}\" icon set by {info['author']['name']} "
                 f"({info['author']['url']})")
        licence = f"{info['license']['title']} ({spdx}), {info['license']['url']}"
    else:
        spdx = meta["license"]
        about = f"{meta['description']} by {meta['author']} ({meta['homepage']})"
        licence = f"{spdx}; the notice below"
    if meta["version"] != want["version"] or spdx != want["spdx"]:
        sys.exit(f"{package}: expected {want['version']} under {want['spdx']}, got "
                 f"{meta['version']} under {spdx}")
    return about, licence


def main():
    sections = []
    marks = []
    with tempfile.TemporaryDirectory() as tmp:
        for package, want in PACKAGES.items():
            pkg, tgz, digest = unpack(tmp, package, want["version"])
            about, licence = check_licence(package, want, pkg)
            if package == "@iconify-json/logos":
                got = iconify_marks(pkg, want["icons"])
                how = "the icon's SVG body from the package's icons.json"
            else:
                got = file_marks(pkg, want["icons"])
                how = "the contents of the package's icons/<icon>.svg"
            marks += got
            rows = "\n".join(f"| {f} | `{i}` | {w} × {h} |" for f, i, w, h, _ in got)
            notice = f"\n\n```\n{LOBE_NOTICE}```" if want["spdx"] == "MIT" else ""
            sections.append(
                f"## `{package}` {want['version']}\n\n"
                f"{tgz}, sha256 {digest}: {about}.\n\n"
                f"Licence: {licence}.\n\n"
                f"Each file is {how}, unchanged, inside an `<svg>` of the icon's own size and "
                "a `<g id=\"mark\">` wrapper.\n\n"
                "| file | icon | size |\n|---|---|---|\n" + rows + notice + "\n")
    os.makedirs(OUT_DIR, exist_ok=True)
    for file_name, _, _, _, svg in marks:
        with open(os.path.join(OUT_DIR, file_name), "w", encoding="utf-8") as out:
            out.write(svg)
    with open(os.path.join(OUT_DIR, "ATTRIBUTION.md"), "w", encoding="utf-8") as out:
        out.write(
            "# Vendor marks\n\n"
            "Every file here comes from one of the npm packages below, fetched by "
            "tools/assets/fetch_marks.py.\n\n" + "\n".join(sections) + "\n"
            "The marks are trademarks of their owners; the wizard shows them only to name the "
            "apps it connects.\n")
    print(f"wrote {len(marks)} marks to {os.path.normpath(OUT_DIR)}")


if __name__ == "__main__":
    main()
