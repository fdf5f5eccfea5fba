#!/usr/bin/env python3
"""The web page's server beside the one-shot mode, and the page's preview as a player types.

Usage: bench/serve_bench.py PROGRAM   (bench/measure_table.py prints its rows in the table)

  - conversions per second of a 100-note song to HTML through the server with 2 threads
    (wrk, 8 connections, 10 seconds; Python clients without wrk), beside one-shot processes
    per second converting the same song to HTML one after the other;
  - the time from a typed change to the answer, as the page sends it (the song one note
    longer each time, one connection), at the 95th percentile of 200 changes.
"""
import http.client
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "serve"))
from serve_lib import Server  # noqa: E402

NAMES = ["C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "B4", "A4"]
SONG = "\n".join(" ".join(NAMES) for _ in range(10))  # 100 notes, as the load check's
SECONDS = 10
ONE_SHOT_RUNS = 20
CHANGES = 200


def server_rate(server):
    wrk = shutil.which("wrk")
    if wrk:
        out = subprocess.run([wrk, "-t", "2", "-c", "8", "-d", f"{SECONDS}s", "-s",
                              str(ROOT / "tests" / "serve" / "hundred_notes.lua"),
                              server.url + "/api/convert"], capture_output=True, text=True).stdout
        return float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    host, port = server.url.removeprefix("http://").split(":")
    body = json.dumps({"song": SONG, "title": "Load"})
    done = []
    end = time.time() + SECONDS

    def client():
        connection = http.client.HTTPConnection(host, int(port))
        while time.time() < end:
            connection.request("POST", "/api/convert", body, {"Content-Type": "application/json"})
            connection.getresponse().read()
            done.append(1)

    threads = [threading.Thread(target=client) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return len(done) / SECONDS


def one_shot_rate(program, work):
    song = work / "hundred.txt"
    song.write_text(SONG + "\n", encoding="utf-8")
    env = dict(os.environ, HOME=str(work))
    command = [program, "--to", "html", "--out", str(work / "out"), str(song)]
    subprocess.run(command, check=True, capture_output=True, env=env)  # warm-up
    start = time.perf_counter()
    for _ in range(ONE_SHOT_RUNS):
        subprocess.run(command, check=True, capture_output=True, env=env)
    return ONE_SHOT_RUNS / (time.perf_counter() - start)


def preview_p95(server):
    host, port = server.url.removeprefix("http://").split(":")
    connection = http.client.HTTPConnection(host, int(port))
    times = []
    typed = []
    for i in range(CHANGES):
        typed.append(NAMES[i % len(NAMES)])
        body = json.dumps({"song": " ".join(typed[-100:]), "locale": "en_US"})
        start = time.perf_counter()
        connection.request("POST", "/api/convert", body, {"Content-Type": "application/json"})
        response = connection.getresponse()
        response.read()
        times.append((time.perf_counter() - start) * 1000)
        if response.status != 200:
            sys.exit(f"the preview failed: {response.status}")
    return statistics.quantiles(times, n=20)[18], statistics.median(times)


def measure(program):
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        with Server(program, "--threads", "2") as server:
            served = server_rate(server)
            p95, median = preview_p95(server)
        processes = one_shot_rate(program, work)
    return served, processes, p95, median


def rows(program):
    served, processes, p95, median = measure(program)
    return [
        ("100-note song to HTML through tavrimusic serve (2 threads) beside one-shot processes",
         f"{served:.0f} vs {processes:.1f} per second: {served / processes:.1f} ×", "≥ 10 ×"),
        ("the page's preview: a typed change answered, 95th percentile of 200 (median)",
         f"{p95:.1f} ms ({median:.1f} ms)", "< 100 ms"),
    ]


if __name__ == "__main__":
    for measure_name, figure, aim in rows(str(Path(sys.argv[1]).resolve())):
        print(f"| {measure_name} | {figure} | {aim} |")
