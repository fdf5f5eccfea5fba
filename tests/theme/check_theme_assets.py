#!/usr/bin/env python3
"""Checks the theme assets that the HTML, SVG and PNG renderers draw with (ctest theme.assets).

    check_theme_assets.py STAGED_RESOURCES SOURCE_RESOURCES

STAGED_RESOURCES is the resource folder beside the built program (build/share/tavrimusic/
resources: templates, style sheets with their data URIs, PNG pictures drawn by the build);
SOURCE_RESOURCES the one of the source tree. For both themes and all three platforms:

- every asset name the renderers use exists (U and D too for the Switch drum);
- every PNG picture decodes as 8-bit RGBA, at the size that the PNG layouts expect;
- every SVG template parses as XML, defines every id that the SVG markup uses and
  every id its own drawings and the SVG style sheet refer to;
- every class and element named in the page markup has a rule in its
  style sheet, and the built sheets hold only drawings that parse;
- texts and sounding keys reach a contrast ratio of 4.5:1 against their background (WCAG AA),
  with the colours read from the templates and the style sheets.

Only the Python standard library is used.
"""

from __future__ import annotations

import re
import struct
import sys
import unittest
import urllib.parse
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

STAGED: Path
SOURCE: Path

SVG_NS = "{http://www.w3.org/2000/svg}"
XLINK_HREF = "{http://www.w3.org/1999/xlink}href"

THEMES = ["light", "dark"]
# song_bkg of each theme: the background of PNG sheets, also of HTML and SVG ones.
SONG_BACKGROUND = {"light": "#ffffff", "dark": "#36393f"}
PLATFORMS = {"mobile": "mobile", "playstation": "ps", "switch": "sw"}
BUTTONS = {
    "playstation": "C D L L1 L2 LD LL LR LU R R1 R2 RD RL RR RU S T U X".split(),
    # The layouts list 20: the Switch drum layout also uses U and D.
    "switch": "A B DD DL DR DU L LD LL LR LU R RD RL RR RU X Y ZL ZR U D".split(),
}
ROWS = ["A", "B", "C"]
ASPECTS = ["root", "circle", "diamond"]
INSTRUMENT_PICTURES = ["empty-harp", "empty-drum", "unhighlighted-harp", "unhighlighted-drum"]
SIGNS = ["broken-symbol", "silent-symbol"]
MOBILE_KEYS = ([f"{row}-{kind}" for row in ROWS for kind in ASPECTS + ["unhighlighted"]]
               + [f"{aspect}-highlighted" for aspect in ASPECTS]
               + ["dead-note"])
PNG_NAMES = {
    "mobile": MOBILE_KEYS + SIGNS + INSTRUMENT_PICTURES + ["run-tag"],
    "playstation": BUTTONS["playstation"] + ["blank"] + SIGNS + INSTRUMENT_PICTURES,
    "switch": BUTTONS["switch"] + ["blank"] + SIGNS + INSTRUMENT_PICTURES,
}
STYLE_SHEETS = ["html_base", "html_mobile", "html_gamepad", "svg", "svg2png"]

# Ids the SVG markup refers to.
MOBILE_IDS = ["instr", "note", "crc", "dmn", "crdm", "d1", "d2", "d3", "silent", "broken"]


def gamepad_ids(platform: str) -> list[str]:
    nick = PLATFORMS[platform]
    return ([nick + button for button in BUTTONS[platform]]
            + [nick + "silent", nick + "broken", "d1", "d2", "d3"])


# Classes and elements that the page markup names, per style sheet.
SVG_CLASSES = (["title", "headers", "song", "line", "instr", "harp", "drum", "gp", "silent",
                "broken", "voice", "bold", "italic", "ruler", "text", "solid", "dashed",
                "double", "sep", "repeat", "num", "r1", "r2", "r3"]
               + [f"h{n}" for n in range(1, 7)] + ["q0", "qn", "qtag"])
HTML_BASE = {"elements": ["h1", "hr", "text"], "ids": ["transcript"],
             "classes": ["header", "line", "lyrics", "repeat", "num", "sep", "solid", "dashed",
                         "double", "broken"]}
HTML_MOBILE = {"elements": ["crc", "dmn", "crdm", "d1", "d2", "d3", "silence"], "ids": [],
               "classes": ["instr", "harp", "drum", "broken", "silent", "n", "r1", "r2", "r3",
                           "qlabel", "qn", "qtag"]}
HTML_GAMEPAD = {"elements": ["gpblank", "gpsilence"]
                + [PLATFORMS[p] + b for p in BUTTONS for b in BUTTONS[p]],
                "ids": [],
                "classes": ["instr", "gp", "gppause", "ps", "sw", "repeat", "num"]}


# ---- reading ---------------------------------------------------------------------------------

def read_png(path: Path) -> tuple[int, int, int, int]:
    """(width, height, bit depth, colour type) of a PNG file whose pixel data decodes fully."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    position, header, compressed = 8, None, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        crc = struct.unpack(">I", data[position + 8 + length:position + 12 + length])[0]
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"bad CRC in chunk {kind!r}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
        position += 12 + length
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if interlace != 0:
        raise ValueError("interlaced")
    channels = {6: 4, 2: 3, 4: 2, 0: 1}.get(colour, 1)
    pixels = zlib.decompress(compressed)
    stride = 1 + width * channels * depth // 8
    if len(pixels) != stride * height:
        raise ValueError(f"{len(pixels)} bytes of pixel data for {width} x {height}")
    if any(pixels[row * stride] > 4 for row in range(height)):
        raise ValueError("unknown row filter")
    return width, height, depth, colour


def strip_comments(css: str) -> str:
    return re.sub(r"/\*.*?\*/", "", css, flags=re.S)


def css_rules(css: str) -> list[tuple[str, dict[str, str]]]:
    """(selector, declarations) of every rule, one entry per selector of a selector list."""
    rules = []
    for selectors, body in re.findall(r"([^{}]+)\{([^{}]*)\}", strip_comments(css)):
        declarations = {}
        for declaration in body.split(";"):
            if ":" in declaration:
                name, value = declaration.split(":", 1)
                declarations[name.strip()] = value.strip()
        for selector in selectors.split(","):
            rules.append((" ".join(selector.split()), declarations))
    return rules


def selector_names(rules) -> dict[str, set[str]]:
    names = {"classes": set(), "ids": set(), "elements": set()}
    for selector, _ in rules:
        names["classes"].update(re.findall(r"\.([\w-]+)", selector))
        names["ids"].update(re.findall(r"#([\w-]+)", selector))
        names["elements"].update(re.findall(r"(?:^|[\s>+~])([A-Za-z][\w-]*)", selector))
    return names


def declared(rules, selector: str, prop: str) -> str:
    """The value of a property in the last rule with exactly this selector."""
    values = [d[prop] for s, d in rules if s == selector and prop in d]
    if not values:
        raise AssertionError(f"no rule {selector} {{ {prop}: ... }}")
    return values[-1]


def read_template(theme: str, template: str, root: Path | None = None) -> ET.Element:
    return ET.parse((root or STAGED) / "svg" / theme / f"{template}.svg").getroot()


def definitions(template: ET.Element) -> dict[str, ET.Element]:
    defs = template.find(f"{SVG_NS}defs")
    assert defs is not None, "the template has no <defs>"
    return {e.get("id"): e for e in defs.iter() if e.get("id")}


def references(element: ET.Element) -> set[str]:
    found = set()
    for node in element.iter():
        for name, value in node.attrib.items():
            if name in (XLINK_HREF, "href") and value.startswith("#"):
                found.add(value[1:])
            found.update(re.findall(r"url\(\s*['\"]?#([\w-]+)", value))
    return found


def painted(element: ET.Element, definitions_by_id: dict[str, ET.Element], cls: str):
    """Elements of the given class drawn by the element, following <use> into symbols."""
    for node in element.iter():
        if cls in (node.get("class") or "").split():
            yield node
        href = node.get(XLINK_HREF) or node.get("href")
        if node.tag == f"{SVG_NS}use" and href and href[1:] in definitions_by_id:
            yield from painted(definitions_by_id[href[1:]], definitions_by_id, cls)


def paint_of(node: ET.Element) -> str:
    """The colour that draws a shape: its fill, or its stroke when it has no fill."""
    fill = node.get("fill")
    return fill if fill and fill != "none" else node.get("stroke")


# ---- contrast (WCAG 2) -------------------------------------------------------------------------

def luminance(colour: str) -> float:
    match = re.fullmatch(r"#([0-9a-fA-F]{6})", colour.strip())
    if not match:
        raise AssertionError(f"{colour!r} is not a colour of the form #rrggbb")
    def channel(c: int) -> float:
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (int(match.group(1)[i:i + 2], 16) for i in (0, 2, 4))
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a: str, b: str) -> float:
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


AA = 4.5


# ---- the checks ------------------------------------------------------------------------------

class AssetNames(unittest.TestCase):
    def test_every_style_sheet_template_and_picture_exists(self):
        for theme in THEMES:
            for sheet in STYLE_SHEETS:
                self.assertTrue((STAGED / "css" / theme / f"{sheet}.css").is_file(), f"{theme}/{sheet}.css")
            for template in PLATFORMS:
                self.assertTrue((STAGED / "svg" / theme / f"{template}.svg").is_file(), f"{theme}/{template}.svg")
            for platform, names in PNG_NAMES.items():
                folder = STAGED / "png" / theme / platform
                missing = [n for n in names if not (folder / f"{n}.png").is_file()]
                self.assertEqual(missing, [], f"pictures missing from {folder}")

    def test_the_font_is_staged(self):
        self.assertTrue((STAGED / "fonts" / "NotoSansCJKjp-Bold.otf").is_file())


class Pictures(unittest.TestCase):
    """Sizes follow from the page layouts: at 16/9 a line of 10 harps (harp width at
    most (2667 - 13) / 11.3) and of 20 buttons (note width plus its 0.43 gap at most
    (2667 - 13) / 20) fits the page at the pictures' own size; the harp and drum keep their
    aspect ratios, and a key is small enough to be drawn unscaled (at most a fifth of
    the harp's width) and to leave room between neighbouring keys."""

    def size(self, theme: str, platform: str, name: str) -> tuple[int, int]:
        path = STAGED / "png" / theme / platform / f"{name}.png"
        width, height, depth, colour = read_png(path)
        self.assertEqual((depth, colour), (8, 6), f"{path} is not 8-bit RGBA")
        return width, height

    def test_every_picture_is_rgba(self):
        for theme in THEMES:
            for platform, names in PNG_NAMES.items():
                for name in names:
                    with self.subTest(theme=theme, platform=platform, picture=name):
                        self.size(theme, platform, name)

    def test_instruments_fit_ten_to_a_line_and_keep_their_shape(self):
        for theme in THEMES:
            for platform in PLATFORMS:
                harp = self.size(theme, platform, "unhighlighted-harp")
                drum = self.size(theme, platform, "unhighlighted-drum")
                # Ten harps with their gaps, then a gap and a line number up to three gaps
                # wide, within the 2667 - 2 x 13 pixels of a 16/9 line.
                gap = round(0.13 * harp[0])
                self.assertLessEqual(10 * (harp[0] + gap) + gap + 3 * gap, 2667 - 2 * 13)
                self.assertGreaterEqual(harp[0], 200)
                self.assertAlmostEqual(harp[0] / harp[1], 1.4553, delta=0.01)
                self.assertAlmostEqual(drum[0] / drum[1], 1.4553 * 1.2, delta=0.015)
                self.assertEqual(self.size(theme, platform, "empty-harp"), harp)
                self.assertEqual(self.size(theme, platform, "empty-drum"), drum)
                self.assertEqual(self.size(theme, "mobile", "unhighlighted-harp"), harp)

    def test_keys_share_one_size_that_the_harp_draws_unscaled(self):
        for theme in THEMES:
            key = self.size(theme, "mobile", "A-root")   # typical_notes["mobile"]
            harp = self.size(theme, "mobile", "unhighlighted-harp")
            drum = self.size(theme, "mobile", "unhighlighted-drum")
            self.assertEqual(key[0], key[1])
            self.assertTrue(0.05 <= key[0] / harp[0] <= 1 / 5)
            self.assertTrue(0.05 <= key[0] / drum[0] <= 1 / 4)
            # Neighbouring keys of the harp are 0.185 of its width apart: keep a gap.
            self.assertLess(key[0], 0.185 * harp[0] - 4)
            self.assertGreaterEqual(key[0], 32, "keys must stay readable")
            for name in MOBILE_KEYS:
                self.assertEqual(self.size(theme, "mobile", name), key, name)
            for sign in SIGNS:
                width, height = self.size(theme, "mobile", sign)
                self.assertLessEqual(height, harp[1])

    def test_buttons_fit_twenty_to_a_line_at_the_svg_proportions(self):
        for theme in THEMES:
            for platform in ("playstation", "switch"):
                button = self.size(theme, platform, "X")     # typical_notes of the gamepads
                self.assertLessEqual(button[0] * 1.43, (2667 - 13) / 20)
                self.assertGreaterEqual(button[0], 60)
                self.assertAlmostEqual(button[1] / button[0], 110 / 100, delta=0.02)
                for name in BUTTONS[platform] + ["blank", "broken-symbol", "silent-symbol"]:
                    self.assertEqual(self.size(theme, platform, name), button, f"{platform}/{name}")


class Templates(unittest.TestCase):
    def test_templates_parse_and_define_every_id_the_markup_uses(self):
        for root in (STAGED, SOURCE):
            for theme in THEMES:
                for template in PLATFORMS:
                    with self.subTest(root=str(root), theme=theme, template=template):
                        ids = definitions(read_template(theme, template, root))
                        wanted = MOBILE_IDS if template == "mobile" else gamepad_ids(template)
                        self.assertEqual([i for i in wanted if i not in ids], [])
                        for id_ in wanted:
                            self.assertEqual(ids[id_].tag, f"{SVG_NS}symbol", id_)

    def test_the_definitions_an_svg_sheet_copies_stand_alone(self):
        # The SVG renderer copies the text from the end of the first "<defs" tag to the last
        # "</defs>" into every page: that text alone must hold every symbol.
        for theme in THEMES:
            for template in PLATFORMS:
                text = (STAGED / "svg" / theme / f"{template}.svg").read_text(encoding="utf-8")
                start = text.index(">", text.index("<defs")) + 1
                copied = text[start:text.rindex("</defs>")]
                page = ET.fromstring('<svg xmlns="http://www.w3.org/2000/svg" '
                                     'xmlns:xlink="http://www.w3.org/1999/xlink"><defs>'
                                     + copied + "</defs></svg>")
                wanted = MOBILE_IDS if template == "mobile" else gamepad_ids(template)
                found = {e.get("id") for e in page.iter()}
                self.assertEqual([i for i in wanted if i not in found], [], f"{theme}/{template}.svg")

    def test_every_reference_inside_a_template_resolves(self):
        for theme in THEMES:
            for template in PLATFORMS:
                root = read_template(theme, template)
                ids = definitions(root)
                self.assertEqual(sorted(references(root) - set(ids)), [], f"{theme}/{template}.svg")

    def test_symbols_scale_as_the_markup_places_them(self):
        # Keys are placed in square boxes, buttons in boxes of 100 x 110, the gamepad pause in
        # one of 27 x 110; the panel fills the whole instrument and so has no view box.
        for theme in THEMES:
            mobile = definitions(read_template(theme, "mobile"))
            self.assertIsNone(mobile["instr"].get("viewBox"))
            for id_ in MOBILE_IDS[1:]:
                self.assertEqual(mobile[id_].get("viewBox"), "0 0 100 100", id_)
            for platform in ("playstation", "switch"):
                ids = definitions(read_template(theme, platform))
                nick = PLATFORMS[platform]
                for id_ in gamepad_ids(platform):
                    expected = "0 0 27 110" if id_ == nick + "silent" else "0 0 100 110"
                    self.assertEqual(ids[id_].get("viewBox"), expected, id_)

    def test_both_themes_draw_the_same_things(self):
        for template in PLATFORMS:
            light = set(definitions(read_template("light", template)))
            dark = set(definitions(read_template("dark", template)))
            self.assertEqual(light, dark, template)


class StyleSheets(unittest.TestCase):
    def rules(self, theme: str, sheet: str):
        return css_rules((STAGED / "css" / theme / f"{sheet}.css").read_text(encoding="utf-8"))

    def assert_names(self, theme: str, sheet: str, wanted: dict[str, list[str]]):
        names = selector_names(self.rules(theme, sheet))
        for kind, items in wanted.items():
            self.assertEqual([i for i in items if i not in names[kind]], [],
                             f"{kind} without a rule in {theme}/{sheet}.css")

    def test_every_class_and_element_of_the_markup_has_a_rule(self):
        for theme in THEMES:
            self.assert_names(theme, "svg", {"classes": SVG_CLASSES})
            self.assert_names(theme, "html_base", HTML_BASE)
            self.assert_names(theme, "html_mobile", HTML_MOBILE)
            self.assert_names(theme, "html_gamepad", HTML_GAMEPAD)

    def test_svg_sheet_leaves_the_drawings_of_the_templates_alone(self):
        # The sheet and the template's symbols share the page: a rule for an element type would
        # repaint the symbols' shapes and texts, and the key rules for use[class] must not reach
        # the templates' own references, which carry no class. Nested svg elements are only
        # viewports: letting them overflow repaints nothing.
        for theme in THEMES:
            for selector, _ in self.rules(theme, "svg"):
                for compound in re.split(r"[\s>+~]+", selector):
                    kind = re.match(r"[A-Za-z][\w-]*", compound)
                    self.assertTrue(kind is None or (kind.group(0), compound) in
                                    {("svg", "svg:root"), ("svg", "svg")} or kind.group(0) == "use",
                                    f"{theme}/svg.css: {selector}")
            for template in PLATFORMS:
                for use in read_template(theme, template).iter(f"{SVG_NS}use"):
                    self.assertIsNone(use.get("class"), f"{theme}/{template}.svg")

    def test_svg_sheet_refers_only_to_ids_of_the_mobile_template(self):
        for theme in THEMES:
            css = (STAGED / "css" / theme / "svg.css").read_text(encoding="utf-8")
            ids = definitions(read_template(theme, "mobile"))
            wanted = set(re.findall(r"url\(\s*['\"]?#([\w-]+)", css))
            self.assertEqual(sorted(wanted - set(ids)), [])

    def test_built_html_sheets_hold_drawings_as_data_uris(self):
        for theme in THEMES:
            for sheet in ("html_base", "html_mobile", "html_gamepad"):
                css = (STAGED / "css" / theme / f"{sheet}.css").read_text(encoding="utf-8")
                code = strip_comments(css)
                self.assertNotIn('"svg:', code, f"{theme}/{sheet}.css: a drawing was not filled in")
                uris = re.findall(r'url\("data:image/svg\+xml,([^"]*)"\)', code)
                self.assertTrue(uris, f"{theme}/{sheet}.css draws nothing")
                for uri in uris:
                    ET.fromstring(urllib.parse.unquote(uri))
            source = (SOURCE / "css" / theme / "html_mobile.css").read_text(encoding="utf-8")
            self.assertIn('url("svg:mobile#note.r1")', source)


class Contrast(unittest.TestCase):
    """Every text and every sounding key reaches 4.5:1 against what it is drawn on."""

    def setUp(self):
        self.checked = 0

    def check(self, what: str, foreground: str, background: str):
        ratio = contrast(foreground, background)
        self.assertGreaterEqual(ratio, AA, f"{what}: {foreground} on {background} is {ratio:.2f}:1")
        self.checked += 1

    def test_page_texts(self):
        for theme in THEMES:
            page = SONG_BACKGROUND[theme]
            base = css_rules((STAGED / "css" / theme / "html_base.css").read_text(encoding="utf-8"))
            self.assertEqual(declared(base, "body", "background-color"), page)
            svg = css_rules((STAGED / "css" / theme / "svg.css").read_text(encoding="utf-8"))
            self.assertEqual(declared(svg, "svg:root", "background-color"), page)
            for selector, declarations in base:
                # A transparent text is drawn by its picture (the broken symbol).
                if declarations.get("color", "transparent") != "transparent":
                    self.check(f"{theme} HTML {selector}", declarations["color"], page)
            for selector, declarations in svg:
                # Keys, and the frame numbers written on them, are checked with the keys; a
                # gamepad panel is a surface the buttons stand on, not a text.
                if ("fill" in declarations and not selector.startswith("use")
                        and selector not in (".qn", ".qtag", ".gppanel")):
                    self.check(f"{theme} SVG {selector}", declarations["fill"], page)
        self.assertGreater(self.checked, 10)

    def test_sounding_keys_their_marks_and_numbers(self):
        for theme in THEMES:
            page = SONG_BACKGROUND[theme]
            mobile = read_template(theme, "mobile")
            ids = definitions(mobile)
            panel = paint_of(next(painted(ids["instr"], ids, "tv-panel")))
            svg = css_rules((STAGED / "css" / theme / "svg.css").read_text(encoding="utf-8"))
            keys = {f"r{n}": declared(svg, f"use.r{n}", "fill") for n in (1, 2, 3)}
            run = declared(svg, "use[class]", "fill")
            keys["of a run"] = run
            self.assertEqual(declared(svg, "use.q0", "fill"), run)
            # The frame numbers, on the key and on the tag under it, in SVG and HTML sheets;
            # the tag stands on the panel.
            html = css_rules((STAGED / "css" / theme / "html_mobile.css").read_text(encoding="utf-8"))
            for sheet, prefix in ((svg, ""), (html, "svg.qlabel ")):
                number = declared(sheet, prefix + ".qn", "fill")
                tag = declared(sheet, prefix + ".qtag", "fill")
                self.assertEqual(tag, run)
                self.check(f"{theme} frame number", number, run)
                self.check(f"{theme} tag on the panel", tag, panel)
            marks = {paint_of(m) for mark in ("crc", "dmn", "crdm") for m in painted(ids[mark], ids, "tv-mark")}
            for name, colour in keys.items():
                self.check(f"{theme} key {name} on the panel", colour, panel)
                self.check(f"{theme} key {name} on the page", colour, page)
                for mark in marks:
                    self.check(f"{theme} mark on key {name}", mark, colour)
            for sign in ("silent", "broken"):
                for node in painted(ids[sign], ids, "tv-sign"):
                    self.check(f"{theme} {sign} sign", paint_of(node), page)
        self.assertGreater(self.checked, 40)

    def test_buttons_and_their_letters(self):
        for theme in THEMES:
            page = SONG_BACKGROUND[theme]
            for platform in ("playstation", "switch"):
                ids = definitions(read_template(theme, platform))
                nick = PLATFORMS[platform]
                for button in BUTTONS[platform]:
                    symbol = ids[nick + button]
                    caps = [paint_of(n) for n in painted(symbol, ids, "tv-cap")]
                    glyphs = [paint_of(n) for n in painted(symbol, ids, "tv-glyph")]
                    self.assertTrue(caps and glyphs, f"{nick}{button}: no tv-cap or tv-glyph")
                    for cap in caps:
                        self.check(f"{theme} {nick}{button} on the page", cap, page)
                        for glyph in glyphs:
                            self.check(f"{theme} {nick}{button} letter", glyph, cap)
                for sign in ("silent", "broken"):
                    for node in painted(ids[nick + sign], ids, "tv-sign"):
                        self.check(f"{theme} {nick}{sign} sign", paint_of(node), page)


def main() -> int:
    global STAGED, SOURCE
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    STAGED, SOURCE = Path(sys.argv[1]), Path(sys.argv[2])
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
