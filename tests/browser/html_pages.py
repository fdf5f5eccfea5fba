#!/usr/bin/env python3
"""HTML sheets as a reader sees them, in headless Chromium (offline, fresh profile).

Usage: html_pages.py PROGRAM PAGE_WRITER SOURCE_DIR OUT_DIR

The program writes light pages of a harp song in the touch layout and in the PlayStation and
Switch layouts, and of a drum song in the touch layout; the page writer adds the dark pages.
Each page is opened at a phone width (390 px) and at 1280 px and checked:
  - every harp shows 15 key boxes in 3 rows of 5 columns, every drum 8 in 2 rows of 4, all
    with a size and inside their instrument, and the numbers of run keys inside it, their tags
    meeting no other tag nor key (touch layout);
  - every gamepad button has a size, a picture and lies inside its instrument;
  - no network request, no console error (the two site scripts the page names, which only
    the web site serves, excepted), nothing run from the song's hostile texts;
  - no line wider than the page; the print style keeps each line on one page;
  - at the phone width (touch and gamepad layouts), two instruments or more to a row (one only
    when it is wider than half the line), pauses narrower than half an instrument, and every
    repeat mark just after its icon, on its row.
A screenshot of every page at both widths is kept in OUT_DIR. The key check is also run on a
page with one key removed, and must fail there.
Exit status: 0 passed, 1 failed, 77 skipped (no Chromium, driver or Selenium).
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
PHONE = 390
WIDTHS = (PHONE, 1280)
SITE_SCRIPTS = ("/js/navigationTableScript.js", "/js/sheetDownloaderScript.js")
TITLE = "<script>window.tavriPwned = 1</script> Night & Day"

# A harp song with every kind of line: chords, runs, repeats, pauses, an unreadable icon, rules,
# a layer mark and lyrics, two of them hostile; more than five lines, so lines are numbered.
HARP_SONG = f"""#$Title: {TITLE}
#$Artist: Tom "T" O'Neil
## Verse <img src=x onerror="window.tavriPwned = 2">
A1 B2C3 . C5 A2B2*2 B1-B2-B3 A1C1C5-B2-B3B4 X9
#<b>bold</b> words <img src=x onerror="window.tavriPwned = 3"> <i onclick="x()">click</i>
A1B1C1-A2B2-A3-A4-A5-B5-C5-C4-C3-C2-C1-B1-B2-B3-B4-B5 .*3 C3
== Piano <script>window.tavriPwned = 4</script>
C5 . B5 B4 A3 A1 A2 A3 A4 A5 B1 B2 B3
--- Chorus
A1 C3 B2 . B3-B4
#lanterns on the water, a very long line of words that must wrap on a phone screen without widening the page at all
__
B1 B2 B3 B4 B5
"""
DRUM_SONG = """#$Title: Drums
A1 B1B4 . A4 B2*3 A1-A2-B3
#beat
A2 A3 B4 .
"""


def answers(song_file, platform, layout):
    lines = [
        "instrument_type: " + ("drum" if "drum" in song_file else "harp"),
        f"notes_file: {song_file}",
        "musical_notation: tavri",
        "recommended_key:",
        'many_errors: "yes"',
        "render_modes: html",
        f"game_platform: {platform}",
        'keep_meta: "yes"',
        "aspect_ratio:",
    ]
    if layout:
        lines.append(f"gamepad_layout: {layout}")
    return "\n".join(lines) + "\n"


def write_pages(program, writer, work):
    """The pages to check: name -> (path, kind)."""
    songs, out = work / "songs", work / "out"
    songs.mkdir()
    (work / "home").mkdir()
    (songs / "harp.txt").write_text(HARP_SONG, encoding="utf-8")
    (songs / "drum.txt").write_text(DRUM_SONG, encoding="utf-8")
    pages = {}
    for name, song, platform, layout, kind in (
        ("touch_harp", "harp.txt", "mobile", None, "touch"),
        ("touch_drum", "drum.txt", "mobile", None, "touch"),
        ("playstation_harp", "harp.txt", "playstation", "ps1", "gamepad"),
        ("switch_harp", "harp.txt", "switch", "sw1", "gamepad"),
    ):
        batch = work / f"batch_{name}"
        batch.mkdir()
        (batch / "song.yaml").write_text(answers(song, platform, layout), encoding="utf-8")
        target = out / name
        target.mkdir(parents=True)
        run = subprocess.run(
            [program, "-b", "--batch_dir", batch, "--in_dir", songs, "--out_dir", target],
            cwd=work, stdin=subprocess.DEVNULL, capture_output=True, text=True,
            env=dict(os.environ, HOME=str(work / "home"), LC_ALL="C.UTF-8"))
        written = sorted(target.glob("*.html")) if target.exists() else []
        if run.returncode != 0 or len(written) != 1:
            sys.exit(f"FAIL: the program wrote no {name} page:\n{run.stdout}{run.stderr}")
        pages[name] = (written[0], kind)
    for name, song, layout, kind in (
        ("dark_touch_harp", "harp.txt", "touch", "touch"),
        ("dark_switch_drum", "drum.txt", "SW1_DRUM", "gamepad"),
    ):
        path = out / f"{name}.html"
        subprocess.run([writer, songs / song, path, "dark", layout], check=True)
        pages[name] = (path, kind)
    return pages


# Returns the problems of the key grids of the page, as texts.
CHECK_KEYS = """
const problems = [];
// Inside the instrument's box; a long run of buttons that scrolls inside its instrument on a
// narrow screen counts with its scrolled part.
const inside = (box, instr) => {
  const outer = instr.getBoundingClientRect();
  return box.left >= outer.left - 0.5 && box.right <= outer.left + instr.scrollWidth + 0.5
    && box.top >= outer.top - 0.5 && box.bottom <= outer.top + instr.scrollHeight + 0.5;
};
const distinct = (values) => new Set(values.map((v) => Math.round(v))).size;
for (const instr of document.querySelectorAll('div.instr')) {
  const id = instr.id + ' (' + instr.className + ')';
  if (instr.classList.contains('gp')) {
    for (const button of instr.querySelectorAll('.ps, .sw')) {
      const box = button.getBoundingClientRect();
      const picture = getComputedStyle(button).backgroundImage;
      if (box.width < 1 || box.height < 1 || picture === 'none' || !inside(box, instr)
          || getComputedStyle(button).visibility !== 'visible') {
        problems.push(id + ': button ' + button.tagName + ' is not shown');
      }
    }
    continue;
  }
  // A pause or an unreadable icon shows its sign alone; its other keys take no room.
  if (instr.classList.contains('silent') || instr.classList.contains('broken')) {
    const sign = instr.querySelector('silence, text.broken');
    const box = sign ? sign.getBoundingClientRect() : null;
    if (!box || box.width < 1 || box.height < 1 || !inside(box, instr)) {
      problems.push(id + ': the sign is not shown');
    }
    continue;
  }
  const drum = instr.classList.contains('drum');
  const [rows, columns] = drum ? [2, 4] : [3, 5];
  const keys = Array.from(instr.children);
  if (keys.length !== rows * columns) {
    problems.push(id + ': ' + keys.length + ' keys instead of ' + rows * columns);
    continue;
  }
  const boxes = keys.map((key) => key.getBoundingClientRect());
  if (boxes.some((box) => box.width < 1 || box.height < 1 || !inside(box, instr))) {
    problems.push(id + ': a key has no size or lies outside its instrument');
  }
  if (distinct(boxes.map((b) => b.top)) !== rows || distinct(boxes.map((b) => b.left)) !== columns) {
    problems.push(id + ': keys are not in ' + rows + ' rows of ' + columns + ' columns');
  }
  // The frame numbers of a run: shown, inside the instrument, no tag over another tag or key.
  const numbers = Array.from(instr.querySelectorAll('svg.qlabel text'));
  if (numbers.some((n) => { const b = n.getBoundingClientRect();
                            return b.width < 1 || b.height < 1 || !inside(b, instr); })) {
    problems.push(id + ': a run number is not shown inside its instrument');
  }
  // A tag starts at the foot of its own key's box, under the key's rounded square.
  const meet = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5
    && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
  const tags = keys.flatMap((key, k) => Array.from(key.querySelectorAll('svg.qlabel rect'))
    .map((tag) => ({k, box: tag.getBoundingClientRect()})));
  for (const tag of tags) {
    if (!inside(tag.box, instr) || tags.some((other) => other.k !== tag.k && meet(tag.box, other.box))
        || boxes.some((key, k) => k !== tag.k && meet(tag.box, key))) {
      problems.push(id + ': the tag of a run number meets another tag or key');
    }
  }
}
if (document.querySelectorAll('div.instr').length === 0) { problems.push('no instrument'); }
return problems;
"""

# On a phone: the instruments of a line (pauses included) stand two or more to a row (every row
# but a line's last; an instrument wider than half the line, such as a long run of buttons, may
# stand alone), a pause or unreadable sign is narrower than half an instrument, and a repeat
# mark stands on the row of its icon, just after it. Returns [problems, instruments per row of
# every line that has two or more].
CHECK_PHONE_ROWS = """
const problems = [];
const rowsOfLines = [];
const playing = 'div.instr:not(.silent):not(.broken)';
for (const line of document.querySelectorAll('div.line')) {
  // A pause (with its repeat mark) counts as an instrument of its row: it takes its room.
  const instruments = Array.from(line.querySelectorAll('div.instr'));
  if (instruments.length < 2) { continue; }
  // Rows in page order: an instrument below the bottom of the row so far opens the next one.
  const counts = [];
  const widest = [];
  let bottom = -Infinity;
  for (const instr of instruments) {
    const box = instr.getBoundingClientRect();
    if (box.top >= bottom - 0.5) { counts.push(0); widest.push(0); }
    counts[counts.length - 1] += 1;
    widest[widest.length - 1] = Math.max(widest[widest.length - 1], box.width);
    bottom = Math.max(bottom, box.bottom);
  }
  rowsOfLines.push(counts);
  const half = line.getBoundingClientRect().width / 2;
  if (counts.slice(0, -1).some((count, row) => count < 2 && widest[row] <= half)) {
    problems.push(line.id + ': instruments per row ' + counts.join(', '));
  }
}
const one = document.querySelector(playing);
for (const sign of document.querySelectorAll('div.instr.silent, div.instr.broken')) {
  if (one && sign.getBoundingClientRect().width >= one.getBoundingClientRect().width / 2) {
    problems.push(sign.id + ': a pause as wide as ' + sign.getBoundingClientRect().width + ' px');
  }
}
for (const mark of document.querySelectorAll('div.repeat')) {
  const icon = mark.previousElementSibling;
  const a = icon ? icon.getBoundingClientRect() : null;
  const b = mark.getBoundingClientRect();
  if (!a || !icon.classList.contains('instr') || b.top >= a.bottom || b.bottom <= a.top
      || b.left < a.right - 0.5 || b.left - a.right > 24) {
    problems.push('a repeat mark ' + mark.textContent + ' stands apart from its icon');
  }
}
return [problems, rowsOfLines];
"""

CHECK_WIDTH = """
const width = document.documentElement.clientWidth;
const problems = [];
if (document.documentElement.scrollWidth > width) {
  problems.push('the page scrolls sideways: ' + document.documentElement.scrollWidth + ' > ' + width);
}
for (const line of document.querySelectorAll('div.line, h1, p.header')) {
  if (line.getBoundingClientRect().right > width + 0.5) { problems.push(line.id || line.tagName); }
}
return problems;
"""

CHECK_PRINT = """
return Array.from(document.querySelectorAll('div.line'))
  .filter((line) => getComputedStyle(line).breakInside !== 'avoid').map((line) => line.id);
"""

SHOWN_TEXTS = """
return {title: document.title, h1: document.querySelector('h1').textContent,
        body: document.body.innerText};
"""

CHECK_NETWORK = """
return performance.getEntriesByType('resource').map((entry) => entry.name)
  .filter((name) => !name.startsWith('file:') && !name.startsWith('data:'));
"""


def make_driver(profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-dev-shm-usage", "--hide-scrollbars",
                 "--host-resolver-rules=MAP * ~NOTFOUND", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def console_errors(driver):
    errors = []
    for entry in driver.get_log("browser"):
        if entry["level"] != "SEVERE":
            continue
        if any(script in entry["message"] for script in SITE_SCRIPTS):
            continue
        errors.append(entry["message"])
    return errors


def check_page(driver, name, path, kind, shots):
    from selenium.common.exceptions import NoAlertPresentException

    problems = []
    for width in WIDTHS:
        driver.set_window_size(width, 900)
        driver.get(path.resolve().as_uri())
        where = f"{name} at {width} px"
        problems += [f"{where}: {p}" for p in driver.execute_script(CHECK_KEYS)]
        problems += [f"{where}: too wide: {p}" for p in driver.execute_script(CHECK_WIDTH)]
        problems += [f"{where}: request {p}" for p in driver.execute_script(CHECK_NETWORK)]
        problems += [f"{where}: console: {p}" for p in console_errors(driver)]
        if driver.execute_script("return window.tavriPwned") is not None:
            problems.append(f"{where}: a song text ran as script")
        try:
            driver.switch_to.alert
            problems.append(f"{where}: an alert is open")
        except NoAlertPresentException:
            pass
        if width == PHONE:
            phone_problems, rows = driver.execute_script(CHECK_PHONE_ROWS)
            problems += [f"{where}: {p}" for p in phone_problems]
            print(f"{where}: instruments per row {rows}")
        if name.endswith("harp"):
            shown = driver.execute_script(SHOWN_TEXTS)
            if shown["title"] != shown["h1"] or "Night & Day" not in shown["title"]:
                problems.append(f"{where}: the title reads {shown['title']!r}")
            if "<img src=x" not in shown["body"] or "<i onclick=" not in shown["body"]:
                problems.append(f"{where}: the hostile texts are not shown as text")
        height = driver.execute_script("return document.documentElement.scrollHeight")
        driver.set_window_size(width, min(max(height, 600), 8000))
        driver.save_screenshot(str(shots / f"{name}_{width}.png"))
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        split = driver.execute_script(CHECK_PRINT)
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        if split:
            problems.append(f"{where}: printing may split lines {split}")
    return problems


def check_catches_missing_key(driver, path):
    """The key check itself must see a key taken away."""
    driver.get(path.resolve().as_uri())
    driver.execute_script(
        "document.querySelector('div.instr.harp:not(.silent):not(.broken)').lastElementChild.remove()")
    if not any("14 keys instead of 15" in p for p in driver.execute_script(CHECK_KEYS)):
        return ["the key check does not notice a missing key"]
    return []


def check_catches_one_per_row(driver, path):
    """The phone check itself must see instruments stacked one per row."""
    driver.set_window_size(PHONE, 900)
    driver.get(path.resolve().as_uri())
    driver.execute_script("document.querySelectorAll('div.line').forEach("
                          "(line) => { line.style.flexDirection = 'column'; })")
    problems, _rows = driver.execute_script(CHECK_PHONE_ROWS)
    if not any("instruments per row 1, 1" in p for p in problems):
        return ["the phone check does not notice one instrument per row"]
    return []


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, writer, _source, out_dir = (os.path.abspath(arg) for arg in argv[1:])
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("SKIP: python3-selenium is not installed")
        return SKIP
    if not (os.path.exists(CHROMIUM) and os.path.exists(CHROMEDRIVER)):
        print("SKIP: chromium or chromium-driver is not installed")
        return SKIP
    shots = Path(out_dir)
    shutil.rmtree(shots, ignore_errors=True)
    shots.mkdir(parents=True)
    with tempfile.TemporaryDirectory(prefix="tavri_html_") as temp:
        work = Path(temp)
        pages = write_pages(program, writer, work)
        for name, (path, _kind) in pages.items():
            shutil.copy(path, shots / f"{name}.html")
        driver = make_driver(work / "profile")
        try:
            problems = []
            for name, (path, kind) in pages.items():
                problems += check_page(driver, name, path, kind, shots)
            problems += check_catches_missing_key(driver, pages["touch_harp"][0])
            problems += check_catches_one_per_row(driver, pages["touch_harp"][0])
        finally:
            driver.quit()
    for problem in problems:
        print("FAIL:", problem)
    print(f"{len(pages)} pages checked at {WIDTHS} px; screenshots in {shots}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
