#!/usr/bin/env python3
"""Draws the theme pictures from the theme's SVG templates (build step of cmake/data.cmake).

    make_theme.py RESOURCES OUT [--rsvg rsvg-convert] [--jobs N]

For every theme folder RESOURCES/svg/<theme>/ (mobile.svg, playstation.svg, switch.svg):

- the PNG pictures that the PNG renderers need go into
  OUT/resources/png/<theme>/<platform>/<name>.png, drawn by rsvg-convert from the same symbols
  that the SVG sheets use, each as a small SVG document (kept in OUT/drawings/);
- every style sheet of RESOURCES/css/<theme>/ is written to OUT/resources/css/<theme>/ with each
  url("svg:TEMPLATE#ID") replaced by the drawing of that symbol as a data URI, so the HTML
  sheets draw keys and buttons from the same drawings.

A picture is symbols placed in a box: a key is the symbol "note" painted by its classes (the
rules of svg.css for use.CLASS, written into the drawing as a style attribute) with the mark of
its aspect over it; a panel is the symbol "instr" in the harp's or drum's box of an SVG sheet.
The placeholder url("svg:mobile#note.r1") stands for "note" with the class r1, and
url("svg:mobile#instr@116.84x80.29") for "instr" stretched from a box of that size.

Only the Python standard library is used.
"""

from __future__ import annotations

import argparse
import concurrent.futures
import copy
import re
import subprocess
import sys
import urllib.parse
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field
from pathlib import Path

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"
HREF = f"{{{XLINK_NS}}}href"
ET.register_namespace("", SVG_NS)
ET.register_namespace("xlink", XLINK_NS)

PLATFORMS = {"mobile": "mobile", "playstation": "ps", "switch": "sw"}
# Button names of the gamepad layouts; "U" and "D" are the Switch drum's.
BUTTONS = {
    "playstation": "C D L L1 L2 LD LL LR LU R R1 R2 RD RL RR RU S T U X".split(),
    "switch": "A B DD DL DR DU L LD LL LR LU R RD RL RR RU X Y ZL ZR U D".split(),
}
ROWS = ["A", "B", "C"]                       # PNG_SETTINGS row_names, rows 1 to 3
MARKS = {"root": "crdm", "circle": "crc", "diamond": "dmn"}

# Sizes in pixels. At 16/9 the PNG page lays 10 harps on a line without scaling them, each
# followed by 0.13 of its width, with room left for the line's number (a picture at most three
# gaps wide after one more gap): 10 x (220 + 29) + 29 + 87 = 2606 of the 2641 pixels of a line.
# Buttons: 20 on a line, of at most 92 pixels.
HARP_PX = (220, 151)     # harp aspect ratio 1.4553
DRUM_PX = (220, 126)     # drum: 1.4553 x 1.2
KEY_PX = 34              # a key picture ("A-root"): 0.155 of the harp's width
SIGN_PX = 44             # the pause and error signs of a touch instrument
BUTTON_PX = (90, 99)     # a button: the gamepad note size (100, 110) of the SVG sheets
# Boxes of the harp and drum elements on an SVG sheet at 16/9, in its units: the
# panel drawing is made in them, so that its corners and border match the SVG sheets.
HARP_BOX = (116.84, 80.29)
DRUM_BOX = (116.84, 66.90)
PAUSE_BOX = (27, 110)    # the gamepad pause: 0.27 of a button wide


@dataclass
class Place:
    """One symbol in a drawing: its id, classes, and the rectangle it fills (absent: the whole
    drawing). With a box, the symbol is drawn in a box of that size stretched to the rectangle."""
    symbol: str
    classes: list[str] = field(default_factory=list)
    rect: tuple[float, float, float, float] | None = None
    box: tuple[float, float] | None = None


@dataclass
class Drawing:
    """Symbols of one template placed on a canvas of the given view box."""
    template: str
    view: tuple[float, float]
    places: list[Place]
    stretch: bool = False    # preserveAspectRatio="none": fill any rectangle


# ---- templates and style sheets ------------------------------------------------------------

def read_definitions(path: Path) -> dict[str, ET.Element]:
    """The elements with an id inside the template's <defs>, by id."""
    root = ET.parse(path).getroot()
    defs = root.find(f"{{{SVG_NS}}}defs")
    if defs is None:
        raise SystemExit(f"{path}: no <defs>")
    return {element.get("id"): element for element in defs if element.get("id")}


RULE = re.compile(r"([^{}]+)\{([^{}]*)\}")


def class_rules(css: str) -> list[tuple[str, str]]:
    """(class, declarations) of every rule of the sheet whose selector is .CLASS or use.CLASS,
    in the order of the sheet: the paints of the sounding keys."""
    css = re.sub(r"/\*.*?\*/", "", css, flags=re.S)
    rules = []
    for selectors, declarations in RULE.findall(css):
        for selector in selectors.split(","):
            match = re.fullmatch(r"\s*(?:use)?\.([\w-]+)\s*", selector)
            if match:
                rules.append((match.group(1), " ".join(declarations.split())))
    return rules


def style_of(classes: list[str], rules: list[tuple[str, str]]) -> str:
    """The declarations the classes give a key, later rules winning as in the sheet."""
    values: dict[str, str] = {}
    for name, declarations in rules:
        if name in classes:
            for declaration in declarations.split(";"):
                if ":" in declaration:
                    prop, value = declaration.split(":", 1)
                    values[prop.strip()] = value.strip()
    return ";".join(f"{prop}:{value}" for prop, value in values.items())


URL_REFERENCE = re.compile(r"url\(\s*['\"]?#([\w-]+)")


def references(element: ET.Element) -> set[str]:
    """Ids the element and its children refer to: links (xlink:href="#id") and paints
    (fill="url(#id)", also inside a style attribute)."""
    found = set()
    for node in element.iter():
        for name, value in node.attrib.items():
            if name in (HREF, "href") and value.startswith("#"):
                found.add(value[1:])
            found.update(URL_REFERENCE.findall(value))
    return found


class Theme:
    def __init__(self, resources: Path, name: str):
        self.name = name
        self.definitions = {
            template: read_definitions(resources / "svg" / name / f"{template}.svg")
            for template in PLATFORMS
        }
        css_dir = resources / "css" / name
        self.rules = class_rules((css_dir / "svg.css").read_text(encoding="utf-8"))
        raster = css_dir / "svg2png.css"
        self.raster_css = raster.read_text(encoding="utf-8") if raster.exists() else ""

    def render(self, drawing: Drawing, size: tuple[int, int] | None = None,
               raster: bool = False) -> str:
        """The drawing as a standalone SVG document: the symbols it uses (and all they refer
        to), then the placed symbols. With a size, the document has that size in pixels."""
        definitions = self.definitions[drawing.template]
        root = ET.Element(f"{{{SVG_NS}}}svg", {
            "version": "1.1",
            "viewBox": f"0 0 {drawing.view[0]:g} {drawing.view[1]:g}",
        })
        if size:
            root.set("width", str(size[0]))
            root.set("height", str(size[1]))
        if drawing.stretch:
            root.set("preserveAspectRatio", "none")
        if raster and self.raster_css:
            ET.SubElement(root, f"{{{SVG_NS}}}style").text = self.raster_css
        defs = ET.SubElement(root, f"{{{SVG_NS}}}defs")
        uses = []
        wanted = []
        for place in drawing.places:
            use = ET.Element(f"{{{SVG_NS}}}use", {HREF: f"#{place.symbol}"})
            style = style_of(place.classes, self.rules)
            if style:
                use.set("style", style)
            wanted.append(place.symbol)
            wanted.extend(references(use))
            if place.box:
                x, y, w, h = place.rect or (0, 0, *drawing.view)
                holder = ET.Element(f"{{{SVG_NS}}}svg", {
                    "x": f"{x:g}", "y": f"{y:g}", "width": f"{w:g}", "height": f"{h:g}",
                    "viewBox": f"0 0 {place.box[0]:g} {place.box[1]:g}",
                    "preserveAspectRatio": "none",
                })
                holder.append(use)
                uses.append(holder)
            else:
                if place.rect:
                    for key, value in zip(("x", "y", "width", "height"), place.rect):
                        use.set(key, f"{value:g}")
                uses.append(use)
        seen: set[str] = set()
        while wanted:
            name = wanted.pop(0)
            if name in seen:
                continue
            if name not in definitions:
                raise SystemExit(f"{self.name}/{drawing.template}.svg: no definition of #{name}")
            seen.add(name)
            element = copy.deepcopy(definitions[name])
            defs.append(element)
            wanted.extend(sorted(references(element)))
        root.extend(uses)
        for node in root.iter():
            if node.text is not None and not node.text.strip():
                node.text = None
            if node.tail is not None and not node.tail.strip():
                node.tail = None
        return ET.tostring(root, encoding="unicode")


# ---- the pictures ----------------------------------------------------------------------------

def key(symbols: list[tuple[str, list[str]]]) -> Drawing:
    return Drawing("mobile", (100, 100), [Place(s, c) for s, c in symbols])


def panel(instrument: str, with_keys: bool) -> Drawing:
    """The empty harp or drum: the panel, and with keys the keys at rest where the PNG renderer
    puts the keys (centres at x0 + col (1 - 2 x0) / (cols - 1) of the width...)."""
    rows, cols = (3, 5) if instrument == "harp" else (2, 4)
    width, height = HARP_PX if instrument == "harp" else DRUM_PX
    box = HARP_BOX if instrument == "harp" else DRUM_BOX
    places = [Place("instr", rect=(0, 0, width, height), box=box)]
    if with_keys:
        a = ((cols / rows) / (5 / 3)) ** 2
        x0, y0 = 0.13 * a, 0.17 * a
        for row in range(rows):
            for col in range(cols):
                x = round((x0 + col * (1 - 2 * x0) / (cols - 1)) * width - KEY_PX / 2)
                y = round((y0 + row * (1 - 2 * y0) / (rows - 1)) * height - KEY_PX / 2)
                places.append(Place(f"d{row + 1}", rect=(x, y, KEY_PX, KEY_PX)))
    return Drawing("mobile", (width, height), places)


def png_pictures() -> dict[str, dict[str, tuple[Drawing, tuple[int, int]]]]:
    """Platform, then picture name: the drawing and its size in pixels."""
    key_size = (KEY_PX, KEY_PX)
    instruments = {
        "empty-harp": (panel("harp", False), HARP_PX),
        "empty-drum": (panel("drum", False), DRUM_PX),
        "unhighlighted-harp": (panel("harp", True), HARP_PX),
        "unhighlighted-drum": (panel("drum", True), DRUM_PX),
    }
    mobile = {}
    for row_number, row in enumerate(ROWS, start=1):
        for aspect, mark in MARKS.items():
            mobile[f"{row}-{aspect}"] = (key([("note", [f"r{row_number}"]), (mark, [])]), key_size)
        mobile[f"{row}-unhighlighted"] = (key([(f"d{row_number}", [])]), key_size)
    # A key of a quick run, in the run colour: the sheet writes its frame numbers over it.
    for aspect, mark in MARKS.items():
        mobile[f"{aspect}-highlighted"] = (key([("note", ["q0"]), (mark, [])]), key_size)
    # The tag under a run key whose numbers do not fit its mark; stretched to each label.
    mobile["run-tag"] = (Drawing("mobile", (116, 31), [Place("tv-tag", ["q0"])]), (116, 31))
    mobile["dead-note"] = (key([("tv-dead", [])]), key_size)
    mobile["broken-symbol"] = (key([("broken", [])]), (SIGN_PX, SIGN_PX))
    mobile["silent-symbol"] = (key([("silent", [])]), (SIGN_PX, SIGN_PX))
    mobile.update(instruments)
    pictures = {"mobile": mobile}
    for platform, nick in PLATFORMS.items():
        if platform == "mobile":
            continue
        button = lambda symbol: Drawing(platform, (100, 110), [Place(symbol)])
        gamepad = {name: (button(f"{nick}{name}"), BUTTON_PX) for name in BUTTONS[platform]}
        gamepad["blank"] = (Drawing(platform, (100, 110), []), BUTTON_PX)
        gamepad["broken-symbol"] = (button(f"{nick}broken"), BUTTON_PX)
        # Drawn as wide as a button: the PNG renderer narrows the pause to 0.27 of its width.
        gamepad["silent-symbol"] = (
            Drawing(platform, PAUSE_BOX, [Place(f"{nick}silent")], stretch=True), BUTTON_PX)
        gamepad.update(instruments)
        pictures[platform] = gamepad
    return pictures


# ---- style sheets ----------------------------------------------------------------------------

PLACEHOLDER = re.compile(r"""url\(\s*["']svg:([a-z]+)#([\w-]+)(?:\.([\w-]+))?(?:@([\d.]+)x([\d.]+))?["']\s*\)""")


def data_uri(svg: str) -> str:
    svg = svg.replace('"', "'")
    return "data:image/svg+xml," + urllib.parse.quote(svg, safe=" '=:/;,.()-_")


def fill_style_sheet(theme: Theme, css: str) -> str:
    def replace(match: re.Match) -> str:
        template, symbol, klass, width, height = match.groups()
        if template not in PLATFORMS:
            raise SystemExit(f"{theme.name}: unknown template in {match.group(0)}")
        if width:
            view = (float(width), float(height))
            drawing = Drawing(template, view, [Place(symbol, rect=(0, 0, *view))], stretch=True)
        else:
            definition = theme.definitions[template].get(symbol)
            if definition is None or not definition.get("viewBox"):
                raise SystemExit(f"{theme.name}: #{symbol} of {template}.svg has no viewBox: "
                                 f"give a box, as in {match.group(0)[:-2]}@WxH\")")
            _, _, w, h = (float(v) for v in definition.get("viewBox").split())
            drawing = Drawing(template, (w, h), [Place(symbol, [klass] if klass else [])])
        return f'url("{data_uri(theme.render(drawing))}")'
    return PLACEHOLDER.sub(replace, css)


# ---- main ----------------------------------------------------------------------------------

def write_if_changed(path: Path, text: str) -> bool:
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return False
    path.write_text(text, encoding="utf-8")
    return True


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("resources", type=Path)
    parser.add_argument("out", type=Path)
    parser.add_argument("--rsvg", default="rsvg-convert")
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()

    themes = sorted(p.name for p in (args.resources / "svg").iterdir() if p.is_dir())
    jobs = []
    for name in themes:
        theme = Theme(args.resources, name)
        for platform, pictures in png_pictures().items():
            for picture, (drawing, size) in pictures.items():
                source = args.out / "drawings" / name / platform / f"{picture}.svg"
                target = args.out / "resources" / "png" / name / platform / f"{picture}.png"
                changed = write_if_changed(source, theme.render(drawing, size, raster=True))
                if changed or not target.exists():
                    jobs.append((source, target, size))
        for sheet in sorted((args.resources / "css" / name).glob("*.css")):
            write_if_changed(args.out / "resources" / "css" / name / sheet.name,
                             fill_style_sheet(theme, sheet.read_text(encoding="utf-8")))

    def convert(job):
        source, target, size = job
        target.parent.mkdir(parents=True, exist_ok=True)
        result = subprocess.run(
            [args.rsvg, "--format=png", f"--width={size[0]}", f"--height={size[1]}",
             f"--output={target}", str(source)],
            capture_output=True, text=True)
        return source, result

    failed = False
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for source, result in pool.map(convert, jobs):
            if result.returncode != 0:
                failed = True
                print(f"rsvg-convert failed on {source}: {result.stderr.strip()}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
