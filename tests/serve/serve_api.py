#!/usr/bin/env python3
"""The web page's server as a client sees it: `tavrimusic serve` on a free port of 127.0.0.1.

Usage: serve_api.py PROGRAM SOURCE_DIR

  - the page's own files, with a Content-Security-Policy that allows no inline script and
    X-Content-Type-Options on every answer, errors included; no other path is served;
  - every example song through /api/convert (JSON, and one as a multipart form), with what
    was detected; a MIDI file made by the server sent back to it as a file;
  - every download format readable: HTML, SVG and PNG pages in a ZIP (each SVG parses, each
    PNG decodes), the PDF booklet, a MIDI file whose chunks and events parse, JSON, the texts;
  - each bad request gets its status with the reason as JSON: 413 for a body over 2 MB, 400
    for a malformed body, a bad or unknown option, an unreadable song, 404 for other paths,
    503 for a conversion past its time and, with Retry-After, when every worker is busy and
    the queue is full;
  - 50 requests at once are all answered;
  - SIGTERM lets a request in flight finish, then the server ends with status 0;
  - with --host 0.0.0.0 the server says the page is open to the network, with the address to
    open from a phone and its QR code;
  - nothing is written to disk.
"""
import concurrent.futures
import io
import json
import shutil
import struct
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree
import zipfile
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from serve_lib import Server, file_body, multipart  # noqa: E402

FAILURES = []
FIRST_SONG = "C4 D4 E4 F4 G4 A4 B4 C5"
TEXT_FORMATS = ("grid", "english", "jianpu", "doremi")


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print(f"FAIL: {what}")
    return condition


def check_security_headers(answer, what):
    policy = answer.headers.get("Content-Security-Policy", "")
    scripts = next((p for p in policy.split(";") if p.strip().startswith("script-src")), "")
    check("'self'" in scripts and "unsafe-inline" not in scripts and "unsafe-eval" not in scripts,
          f"{what}: script-src allows only the page's own files: {policy!r}")
    check(answer.headers.get("X-Content-Type-Options") == "nosniff", f"{what}: nosniff")


def check_reason(answer, status, what):
    if not check(answer.status == status, f"{what}: status {answer.status}, not {status}"):
        return
    check(answer.headers.get("Content-Type", "").startswith("application/json"),
          f"{what}: the reason is JSON")
    try:
        check(answer.json().get("error"), f"{what}: a reason is given")
    except ValueError:
        check(False, f"{what}: the body is JSON: {answer.body[:80]!r}")
    check_security_headers(answer, what)


# ---- file checks ---------------------------------------------------------------------------

def png_readable(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return False
    position, idat, chunks = 8, b"", []
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        crc = struct.unpack(">I", data[position + 8 + length:position + 12 + length])[0]
        if zlib.crc32(kind + body) != crc:
            return False
        chunks.append(kind)
        idat += body if kind == b"IDAT" else b""
        position += 12 + length
    width, height = struct.unpack(">II", data[16:24])
    return (chunks[0] == b"IHDR" and chunks[-1] == b"IEND" and width > 0 and height > 0
            and len(zlib.decompress(idat)) > 0)


def read_varlen(data, position):
    value = 0
    while True:
        byte = data[position]
        position += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, position


def midi_parses(data):
    """Every chunk and every event of every track, each track ending with its end mark."""
    if data[:4] != b"MThd" or struct.unpack(">I", data[4:8])[0] != 6:
        return False
    _, tracks, _ = struct.unpack(">HHH", data[8:14])
    position = 14
    for _ in range(tracks):
        if data[position:position + 4] != b"MTrk":
            return False
        length = struct.unpack(">I", data[position + 4:position + 8])[0]
        track, at, status, ended = data[position + 8:position + 8 + length], 0, None, False
        while at < len(track):
            _, at = read_varlen(track, at)
            if track[at] & 0x80:
                status = track[at]
                at += 1
            if status == 0xFF:
                kind = track[at]
                size, at = read_varlen(track, at + 1)
                at += size
                ended = kind == 0x2F
            elif status in (0xF0, 0xF7):
                size, at = read_varlen(track, at)
                at += size
            elif status is None:
                return False
            else:
                at += 1 if status & 0xF0 in (0xC0, 0xD0) else 2
        if at != len(track) or not ended:
            return False
        position += 8 + length
    return position == len(data)


def pdf_readable(data, work):
    if not data.startswith(b"%PDF-") or b"%%EOF" not in data[-1024:]:
        return False
    if not shutil.which("pdfinfo"):
        return True
    path = work / "booklet.pdf"
    path.write_bytes(data)
    try:
        info = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True)
        return info.returncode == 0 and "Pages:" in info.stdout
    finally:
        path.unlink()


def zip_pages(data, suffix):
    archive = zipfile.ZipFile(io.BytesIO(data))
    if archive.testzip() is not None:
        return []
    return [archive.read(name) for name in archive.namelist() if name.endswith(suffix)]


def svg_parses(data):
    try:
        return ElementTree.fromstring(data).tag.endswith("svg")
    except ElementTree.ParseError:
        return False


# ---- checks --------------------------------------------------------------------------------

def check_assets(server):
    page = server.request("/")
    check(page.status == 200 and b"<textarea" in page.body, "the page is served at /")
    check(page.headers.get("Content-Type", "").startswith("text/html"), "the page is HTML")
    check_security_headers(page, "the page")
    check(b"<script>" not in page.body and b"onclick" not in page.body,
          "the page holds no inline script")
    for path in ("/page.js", "/page.css", "/api/texts"):
        answer = server.request(path)
        check(answer.status == 200, f"{path} is served")
        check_security_headers(answer, path)
    texts = server.request("/api/texts").json()
    check(texts["locales"] == ["en_US", "fr_FR", "vi_VN", "zh_HANS"], "four locales")
    english = texts["texts"]["en_US"]["page"]
    for locale in texts["locales"][1:]:
        other = texts["texts"][locale]["page"]
        check(other.keys() == english.keys() and all(other.values()),
              f"{locale}: every text of the page")
    # Paths that would reach a file of the program's, or of the system, if files were served.
    for path in ("/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/langs/en_US.yaml",
                 "/resources/web/page.js", "/index.html", "/api/nothing"):
        check_reason(server.request(path), 404, f"GET {path}")


def check_examples(server, source):
    songs = sorted((source / "examples" / "songs").glob("*.txt"))
    check(len(songs) > 0, "example songs found")
    for song in songs:
        answer = server.convert({"song": song.read_text(encoding="utf-8"), "theme": "dark"})
        if not check(answer.status == 200, f"{song.name}: {answer.status} {answer.body[:200]!r}"):
            continue
        result = answer.json()
        detected = result["detected"]
        check(detected["kept"] > 0 and detected["kept"] <= detected["notes"],
              f"{song.name}: notes kept of how many: {detected}")
        check(detected["notation"] and detected["key"], f"{song.name}: notation and key")
        check(result["html"].lstrip().lower().startswith("<!doctype html"),
              f"{song.name}: the HTML sheet")
        check_security_headers(answer, song.name)
    first = server.convert({"song": FIRST_SONG}).json()["detected"]
    check(first["notation"] == "english" and first["key"] == "C" and first["octave_shift"] == -3
          and first["kept"] == first["notes"] == 8, f"the first song: {first}")
    content_type, body = multipart({"song": FIRST_SONG, "instrument": "harp", "octave": "-3"})
    answer = server.convert(body, content_type=content_type)
    check(answer.status == 200 and answer.json()["detected"]["octave_shift"] == -3,
          f"a multipart form: {answer.status} {answer.body[:200]!r}")


def check_downloads(server, work):
    body = {"song": FIRST_SONG, "title": "Première lumière", "platform": "playstation"}
    for fmt, check_body in [
        ("html", lambda d: b"<html" in d.lower()),
        ("svg", lambda d: (pages := zip_pages(d, ".svg")) and all(map(svg_parses, pages))),
        ("png", lambda d: (pages := zip_pages(d, ".png")) and all(map(png_readable, pages))),
        ("pdf", lambda d: pdf_readable(d, work)),
        ("midi", midi_parses),
        ("json", lambda d: isinstance(json.loads(d), list) or isinstance(json.loads(d), dict)),
        *[(name, lambda d: len(d.decode("utf-8").strip()) > 0) for name in TEXT_FORMATS],
    ]:
        answer = server.download(fmt, body)
        if not check(answer.status == 200, f"download {fmt}: {answer.status} {answer.body[:200]!r}"):
            continue
        disposition = answer.headers.get("Content-Disposition", "")
        check(disposition.startswith("attachment;") and "filename*=UTF-8''" in disposition,
              f"download {fmt}: named: {disposition!r}")
        check(check_body(answer.body), f"download {fmt}: readable")
    # A file the server made, sent back to it as a song file.
    midi = server.download("midi", {"song": FIRST_SONG}).body
    answer = server.convert(file_body(midi, "first.mid"))
    check(answer.status == 200 and answer.json()["detected"]["notation"] == "midi"
          and answer.json()["detected"]["kept"] == answer.json()["detected"]["notes"] >= 8,
          f"a MIDI file sent back: {answer.status} {answer.body[:200]!r}")
    content_type, form = multipart({}, [("file", "first.mid", midi)])
    answer = server.convert(form, content_type=content_type)
    check(answer.status == 200 and answer.json()["detected"]["notation"] == "midi",
          f"a MIDI file in a form: {answer.status} {answer.body[:200]!r}")


def check_bad_requests(server):
    cases = [
        ("a body over 2 MB", "/api/convert", {"song": "C4 " * 800_000}, "application/json", 413),
        ("malformed JSON", "/api/convert", '{"song": "C4', "application/json", 400),
        ("a JSON list", "/api/convert", '["C4"]', "application/json", 400),
        ("no song", "/api/convert", {"instrument": "harp"}, "application/json", 400),
        ("a blank song", "/api/convert", {"song": "  \n "}, "application/json", 400),
        ("another body type", "/api/convert", "song=C4", "text/plain", 400),
        ("a bad option value", "/api/convert", {"song": FIRST_SONG, "instrument": "flute"},
         "application/json", 400),
        ("an unknown option", "/api/convert", {"song": FIRST_SONG, "out": "/tmp"},
         "application/json", 400),
        ("a tempo that is no number", "/api/convert", {"song": FIRST_SONG, "bpm": "fast"},
         "application/json", 400),
        ("an object as option", "/api/convert", {"song": FIRST_SONG, "key": {"a": 1}},
         "application/json", 400),
        ("a file not in base64", "/api/convert", {"file": "%%%", "filename": "x.mid"},
         "application/json", 400),
        ("an unreadable song", "/api/convert", {"song": "only words here"},
         "application/json", 400),
        ("a broken MIDI file", "/api/convert", file_body(b"MThd\x00\x00", "x.mid"),
         "application/json", 400),
        ("a download without format", "/api/download", {"song": FIRST_SONG},
         "application/json", 400),
        ("an unknown format", "/api/download?format=exe", {"song": FIRST_SONG},
         "application/json", 400),
    ]
    for what, path, body, content_type, status in cases:
        check_reason(server.request(path, body, content_type=content_type), status, what)
    french = server.convert({"song": FIRST_SONG, "instrument": "flute", "locale": "fr_FR"})
    english = server.convert({"song": FIRST_SONG, "instrument": "flute"})
    check(french.json()["error"] != english.json()["error"],
          "the reason is in the request's language")
    check(not french.json()["error"].startswith("tavrimusic:"), "the reason has no prefix")


def check_concurrent(server):
    def one(i):
        return server.convert({"song": FIRST_SONG, "title": f"Song {i}"}).status
    with concurrent.futures.ThreadPoolExecutor(max_workers=50) as pool:
        statuses = list(pool.map(one, range(50)))
    check(statuses == [200] * 50, f"50 requests at once all answered: {statuses}")


def long_song(lines):
    return "\n".join(" ".join(f"{n}4" for n in "CDEFGAB" * 10) for _ in range(lines))


def check_busy(program):
    # One worker, no queue: a second request while the first converts is turned away.
    with Server(program, "--threads", "1", "--queue", "0") as server:
        slow = {}
        thread = threading.Thread(
            target=lambda: slow.setdefault("answer", server.download("png", {"song": long_song(300)})))
        thread.start()
        time.sleep(0.5)
        busy = server.convert({"song": FIRST_SONG})
        check_reason(busy, 503, "every worker busy, the queue full")
        check(busy.headers.get("Retry-After", "").isdigit(), "Retry-After when busy")
        thread.join()
        check(slow["answer"].status == 200, "the request that held the worker is answered")
    with Server(program, "--timeout", "0.001") as server:
        check_reason(server.convert({"song": long_song(100)}), 503, "a conversion past its time")


def check_stop(program):
    with Server(program, "--threads", "1") as server:
        answer = {}
        thread = threading.Thread(
            target=lambda: answer.setdefault("slow", server.download("pdf", {"song": long_song(100)})))
        thread.start()
        time.sleep(0.3)
        status, output = server.stop()
        thread.join()
        check(answer["slow"].status == 200, "a request in flight finishes after SIGTERM")
        check(status == 0, f"SIGTERM ends the server with 0: {status}\n{output}")


def check_network_host(program):
    # Open to the network: the page is still reached on this computer, and the server says
    # that it is open, with the address for a phone and its QR code (when the machine has one).
    with Server(program, "--host", "0.0.0.0") as server:
        check(server.request("/").status == 200, "--host 0.0.0.0 serves the page")
        status, output = server.stop()
    lines = output.splitlines()
    check(status == 0 and len(lines) >= 3 and "open to every computer" in lines[1],
          f"--host 0.0.0.0 says the page is open to the network: {output!r}")
    if len(lines) > 2 and "http://" in lines[2]:
        check(lines[3].strip("\u2588") == "" and lines[4].count("\u2588") > 4,
              f"the QR code follows the phone's address: {lines[3:5]!r}")


def check_port_taken(program):
    import socket
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = str(taken.getsockname()[1])
        run = subprocess.run([program, "serve", "--port", port], capture_output=True, text=True,
                             timeout=30, env={"HOME": "/nonexistent", "LC_ALL": "C.UTF-8"})
    check(run.returncode == 1 and port in run.stderr and not run.stdout,
          f"a port in use: status 1 and the reason on standard error: {run!r}")


def main():
    program, source = sys.argv[1], Path(sys.argv[2])
    import tempfile
    with tempfile.TemporaryDirectory() as folder, Server(program) as server:
        check_assets(server)
        check_examples(server, source)
        check_downloads(server, Path(folder))
        check_bad_requests(server)
        check_concurrent(server)
    check_busy(program)
    check_stop(program)
    check_network_host(program)
    check_port_taken(program)
    print(f"{len(FAILURES)} failure(s)")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
