#!/usr/bin/env python3
"""The web page of `tavrimusic serve` as a player uses it, in headless Chromium (offline,
fresh profile), against a server on a free port of 127.0.0.1.

Usage: serve_page.py PROGRAM OUT_DIR

  - the README's first song typed in: the sheet appears, with what was detected;
  - a hostile title shows as text, and nothing of it runs, in the page or in the sheet;
  - the theme and the platform switched: the sheet follows, the layouts of the platform are
    offered;
  - a MIDI file chosen with the file button is read as MIDI;
  - the PDF booklet downloaded;
  - the page in French, every text of it from the language file;
  - the controls reached with the Tab key alone;
  - at 390 px no control is wider than the page.
Screenshots at 1280 and 390 px are kept in OUT_DIR.
Exit status: 0 passed, 1 failed, 77 skipped (no Chromium, driver or Selenium).
"""
import json
import shutil
import sys
import tempfile
import time
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "serve"))
from serve_lib import Server  # noqa: E402

SKIP = 77
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
FIRST_SONG = "C4 D4 E4 F4 G4 A4 B4 C5"
HOSTILE = '<img src=x onerror="window.tavriPwned=1"><script>window.tavriPwned=2</script> & Co'
FAILURES = []
# The scripts an HTML sheet names, which only the web site serves: in the page's sandboxed frame
# they are not found, and would not run.
SITE_SCRIPTS = ("/js/navigationTableScript.js", "/js/sheetDownloaderScript.js")
SANDBOXED = "because the document's frame is sandboxed"


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print(f"FAIL: {what}")
    return condition


def make_driver(profile, downloads):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-dev-shm-usage", "--hide-scrollbars",
                 "--lang=en-US", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"download.default_directory": str(downloads),
                                              "download.prompt_for_download": False,
                                              "intl.accept_languages": "en-US,en"})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(downloads)})
    return driver


def wait_for(driver, script, what, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.05)
    check(False, f"timed out waiting for {what}")
    return None


def conversions(driver):
    return int(driver.execute_script("return document.body.dataset.converted || 0"))


def after_change(driver, before, what):
    """Waits for the page to show a new conversion."""
    return wait_for(driver, f"return Number(document.body.dataset.converted || 0) > {before}", what)


def frame_text(driver, script):
    driver.switch_to.frame(driver.find_element("id", "sheet"))
    try:
        return driver.execute_script(script)
    finally:
        driver.switch_to.default_content()


def shown(driver, element_id):
    return driver.execute_script(f"return document.getElementById('{element_id}').textContent")


def check_first_song(driver):
    from selenium.webdriver.common.by import By

    driver.find_element(By.ID, "song").send_keys(FIRST_SONG)
    # Typing may take longer than the page waits: the last conversion holds every note.
    wait_for(driver, "return document.getElementById('found-kept').textContent.startsWith('8 ')",
             "the sheet of the first song")
    check(shown(driver, "found-kept") == "8 of 8 notes kept", f"kept: {shown(driver, 'found-kept')!r}")
    check(shown(driver, "found-key") == "C", "the key found is C")
    check(shown(driver, "found-octave") == "-3", "the octave shift found is -3")
    keys = frame_text(driver, "return document.querySelectorAll('.instr').length")
    check(keys and keys >= 8, f"the sheet shows the notes: {keys}")


def check_hostile_title(driver):
    from selenium.webdriver.common.by import By

    driver.find_element(By.ID, "opt-title").send_keys(HOSTILE)
    end = time.time() + 20
    title = None
    while time.time() < end and title != HOSTILE:
        time.sleep(0.1)
        title = frame_text(driver, "return document.title")
    check(title == HOSTILE, f"the hostile title shows as text: {title!r}")
    check(driver.execute_script("return window.tavriPwned") is None, "nothing ran in the page")
    check(frame_text(driver, "return window.tavriPwned") is None, "nothing ran in the sheet")


def choose(driver, element_id, value):
    from selenium.webdriver.support.ui import Select

    before = conversions(driver)
    Select(driver.find_element("id", element_id)).select_by_value(value)
    after_change(driver, before, f"the sheet after {element_id} = {value}")


def check_theme_and_platform(driver):
    light = driver.execute_script("return document.getElementById('sheet').srcdoc")
    choose(driver, "opt-theme", "dark")
    dark = driver.execute_script("return document.getElementById('sheet').srcdoc")
    background = frame_text(driver, "return getComputedStyle(document.body).backgroundColor")
    check(dark != light, "the dark theme changes the sheet")
    check(background and sum(map(int, background[4:-1].split(",")[:3])) < 3 * 128,
          f"the dark sheet is dark: {background}")
    choose(driver, "opt-platform", "playstation")
    layouts = driver.execute_script(
        "return [...document.getElementById('opt-layout').options].map(o => o.value)")
    check(layouts == ["", "ps1", "ps2", "ps3", "ps4"], f"the PlayStation layouts: {layouts}")
    buttons = driver.execute_script("return document.getElementById('sheet').srcdoc")
    check(buttons != dark, "the platform changes the sheet")
    choose(driver, "opt-layout", "ps2")


def check_midi_upload(driver, server, work):
    from selenium.webdriver.common.by import By

    request = urllib.request.Request(server.url + "/api/download?format=midi",
                                     data=json.dumps({"song": FIRST_SONG}).encode(),
                                     headers={"Content-Type": "application/json"})
    midi = work / "first light.mid"
    midi.write_bytes(urllib.request.urlopen(request).read())
    before = conversions(driver)
    driver.find_element(By.ID, "file").send_keys(str(midi))
    after_change(driver, before, "the sheet of the MIDI file")
    check(shown(driver, "found-notation") == "MIDI file", f"read as MIDI: {shown(driver, 'found-notation')!r}")
    check("first light.mid" in shown(driver, "file-name"), "the file's name is shown")


def check_pdf_download(driver, downloads):
    from selenium.webdriver.common.by import By

    driver.find_element(By.CSS_SELECTOR, "button[data-format='pdf']").click()
    found = None
    end = time.time() + 30
    while time.time() < end and not found:
        found = next((p for p in downloads.glob("*.pdf")), None)
        time.sleep(0.1)
    check(found is not None and found.read_bytes().startswith(b"%PDF-"), "the PDF is downloaded")


def check_french(driver):
    from selenium.webdriver.support.ui import Select

    Select(driver.find_element("id", "language")).select_by_value("fr_FR")
    intro = driver.execute_script("return document.querySelector('.intro').textContent")
    check(intro.startswith("Tapez ou collez"), f"the page in French: {intro!r}")
    check(driver.execute_script("return document.documentElement.lang") == "fr-FR", "lang fr-FR")
    Select(driver.find_element("id", "language")).select_by_value("en_US")


def check_keyboard(driver):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys

    driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
    reached = []
    for _ in range(40):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        reached.append(driver.execute_script(
            "const e = document.activeElement; return e.id || e.dataset.format || e.tagName"))
    for wanted in ("language", "song", "file", "opt-title", "opt-theme", "opt-bpm", "html", "pdf",
                   "print"):
        check(wanted in reached, f"the Tab key reaches {wanted}: {reached}")


def check_phone(driver, shots):
    driver.set_window_size(390, 844)
    time.sleep(0.3)
    wide = driver.execute_script(
        "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
    check(wide <= 0, f"nothing wider than 390 px: {wide} px more")
    save(driver, shots / "serve_page_390.png", 390)


def save(driver, path, width):
    height = driver.execute_script("return document.documentElement.scrollHeight")
    driver.set_window_size(width, min(max(height, 600), 6000))
    driver.save_screenshot(str(path))


def main():
    program, shots = sys.argv[1], Path(sys.argv[2])
    if not (Path(CHROMIUM).exists() and Path(CHROMEDRIVER).exists()):
        print("skipped: no Chromium or driver")
        return SKIP
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("skipped: no Selenium")
        return SKIP
    shots.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder, Server(program) as server:
        work = Path(folder)
        downloads = work / "downloads"
        downloads.mkdir()
        driver = make_driver(work / "profile", downloads)
        try:
            driver.set_window_size(1280, 900)
            driver.get(server.url + "/")
            wait_for(driver, "return document.body.dataset.ready", "the page's texts")
            check_first_song(driver)
            check_hostile_title(driver)
            check_theme_and_platform(driver)
            save(driver, shots / "serve_page_1280.png", 1280)
            driver.set_window_size(1280, 900)
            check_french(driver)
            check_keyboard(driver)
            check_midi_upload(driver, server, work)
            check_pdf_download(driver, downloads)
            check_phone(driver, shots)
            errors = [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"
                      and SANDBOXED not in e["message"]
                      and not any(script in e["message"] for script in SITE_SCRIPTS)]
            check(not errors, f"no console error: {errors}")
        finally:
            driver.quit()
    print(f"{len(FAILURES)} failure(s); screenshots in {shots}")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
