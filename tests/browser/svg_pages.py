#!/usr/bin/env python3
"""Checks the SVG sheets of the sample song (written by svg_sample_pages) two ways:

  --rsvg     every page renders with rsvg-convert to a PNG that is not blank;
  --browser  headless Chromium (offline, fresh profile) opens every page and finds every `use`
             reference resolved to a drawn box of non-zero size; a screenshot of each page is kept.

Usage: svg_pages.py (--rsvg | --browser) GENERATOR OUTPUT_FOLDER
The pages, PNG pictures and screenshots stay in OUTPUT_FOLDER (inside the build folder).
"""
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def png_pixels(data):
    """Rows of pixel bytes of an 8-bit, non-interlaced PNG, and the bytes per pixel."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    if depth != 8 or interlace:
        raise ValueError("unexpected PNG format")
    raw, bpp, stride = zlib.decompress(idat), channels, width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up, corner = previous[i], previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        previous = line
    return rows, bpp


def check_rsvg(pages, folder):
    for page in pages:
        png = folder / "png" / (page.stem + ".png")
        png.parent.mkdir(exist_ok=True)
        result = subprocess.run(["rsvg-convert", "--width", "240", "-o", str(png), str(page)],
                                capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"rsvg-convert failed on {page.name}: {result.stderr.strip()}")
        rows, bpp = png_pixels(png.read_bytes())
        colours = set()
        for row in rows[::4]:
            for i in range(0, len(row), bpp * 4):
                colours.add(row[i:i + bpp])
        # A page with a title, keys and rules has far more than a background and one colour.
        if len(colours) < 8:
            fail(f"{page.name} renders blank ({len(colours)} colours)")
    print(f"rsvg-convert: {len(pages)} pages render, none blank")


UNRESOLVED_USES = """
const bad = [];
// The page's own references; those inside the template's symbols are drawn through them.
const uses = [...document.querySelectorAll('use')].filter(use => !use.closest('defs, symbol'));
for (const use of uses) {
  const ref = use.getAttribute('xlink:href') || use.getAttribute('href') || '';
  const target = ref.startsWith('#') ? document.getElementById(ref.slice(1)) : null;
  const box = use.getBoundingClientRect();
  if (!target) { bad.push('unresolved ' + ref); }
  else if (!(box.width > 0 && box.height > 0)) { bad.push('empty box ' + ref); }
}
return [uses.length, bad.slice(0, 5)];
"""


def check_browser(pages, folder):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    profile = tempfile.mkdtemp(prefix="tavri_chromium_")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1400,800"):
        options.add_argument(flag)
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    shots = folder / "screenshots"
    shots.mkdir(exist_ok=True)
    try:
        for page in pages:
            driver.get(page.resolve().as_uri())
            count, bad = driver.execute_script(UNRESOLVED_USES)
            if count == 0:
                fail(f"{page.name}: the browser finds no use element")
            if bad:
                fail(f"{page.name}: {', '.join(bad)}")
            driver.save_screenshot(str(shots / (page.stem + ".png")))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    print(f"chromium: {len(pages)} pages, every use drawn; screenshots in {shots}")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("--rsvg", "--browser"):
        fail(__doc__)
    mode, generator, folder = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    pages_folder = folder / "pages"
    shutil.rmtree(pages_folder, ignore_errors=True)
    subprocess.run([generator, str(pages_folder)], check=True, stdout=subprocess.DEVNULL)
    pages = sorted(pages_folder.glob("*.svg"))
    if len(pages) < 30:
        fail(f"expected the sample pages in {pages_folder}, found {len(pages)}")
    if mode == "--rsvg":
        check_rsvg(pages, folder)
    else:
        check_browser(pages, folder)


if __name__ == "__main__":
    main()
