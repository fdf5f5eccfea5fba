#!/usr/bin/env python3
"""Draws every theme picture of every theme and platform, with its name, into one PNG.

    contact_sheet.py RESOURCES OUTPUT.png [--rsvg rsvg-convert]

RESOURCES is a staged resource folder (build/share/tavrimusic/resources). Each theme gets a
band on its own song background; in it each platform a block of pictures at their own size, in
the order of the file names. Only the Python standard library and rsvg-convert are used.
"""

from __future__ import annotations

import argparse
import base64
import struct
import subprocess
import sys
import tempfile
from pathlib import Path
from xml.sax.saxutils import escape

THEMES = {"light": ("#ffffff", "#1b1d22"), "dark": ("#36393f", "#e4e6ea")}  # song_bkg, text
PLATFORMS = ["mobile", "playstation", "switch"]
WIDTH = 1500
MARGIN = 16
GAP = 14
LABEL = 13          # label line height
FONT = "Noto Sans CJK JP, Noto Sans, sans-serif"


def png_size(path: Path) -> tuple[int, int]:
    with path.open("rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    return struct.unpack(">II", head[16:24])


def order(name: str) -> tuple:
    # Keys first (by row, then by aspect and frame), instruments and symbols last.
    groups = ["A-", "B-", "C-", "root-", "circle-", "diamond-"]
    for i, prefix in enumerate(groups):
        if name.startswith(prefix):
            return (0, i, name)
    if "-" in name or name == "blank":
        return (2, 0, name)
    return (1, len(name), name)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("resources", type=Path)
    parser.add_argument("output", type=Path)
    parser.add_argument("--rsvg", default="rsvg-convert")
    parser.add_argument("--only", default="", metavar="THEME[/PLATFORM]",
                        help="draw one theme, or one platform of it")
    parser.add_argument("--zoom", type=float, default=1, help="draw the pictures larger")
    args = parser.parse_args()
    only_theme, _, only_platform = args.only.partition("/")

    parts = []
    y = 0
    for theme, (background, ink) in THEMES.items():
        if only_theme and theme != only_theme:
            continue
        top = y
        y += MARGIN + 22
        parts.append(f'<text x="{MARGIN}" y="{y - 6}" font-size="20" fill="{ink}">{theme}</text>')
        for platform in PLATFORMS:
            if only_platform and platform != only_platform:
                continue
            folder = args.resources / "png" / theme / platform
            pictures = sorted(folder.glob("*.png"), key=lambda p: order(p.stem))
            y += 8
            parts.append(f'<text x="{MARGIN}" y="{y + 14}" font-size="15" fill="{ink}">'
                         f'{theme} / {platform} ({len(pictures)} pictures)</text>')
            y += 24
            x, line_height = MARGIN, 0
            for picture in pictures:
                w, h = (round(side * args.zoom) for side in png_size(picture))
                cell = max(w, 7 * len(picture.stem) + 4)
                if x + cell > WIDTH - MARGIN:
                    x, y, line_height = MARGIN, y + line_height + GAP, 0
                data = base64.b64encode(picture.read_bytes()).decode("ascii")
                parts.append(f'<rect x="{x - 0.5}" y="{y - 0.5}" width="{w + 1}" height="{h + 1}" '
                             f'fill="none" stroke="{ink}" stroke-opacity="0.15"/>')
                parts.append(f'<image x="{x}" y="{y}" width="{w}" height="{h}" '
                             f'xlink:href="data:image/png;base64,{data}"/>')
                parts.append(f'<text x="{x}" y="{y + h + LABEL - 2}" font-size="11" '
                             f'fill="{ink}">{escape(picture.stem)}</text>')
                x += cell + GAP
                line_height = max(line_height, h + LABEL)
            y += line_height + GAP
        y += MARGIN
        parts.insert(0, f'<rect x="0" y="{top}" width="{WIDTH}" height="{y - top}" '
                        f'fill="{background}"/>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
           f'width="{WIDTH}" height="{y}" font-family="{FONT}">\n' + "\n".join(parts) + "\n</svg>\n")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg)
    result = subprocess.run([args.rsvg, "--format=png", f"--output={args.output}", f.name])
    Path(f.name).unlink()
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
