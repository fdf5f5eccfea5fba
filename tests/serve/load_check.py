#!/usr/bin/env python3
"""The web page's server under load: wrk sends a 100-note song to /api/convert on 50
connections for 30 seconds. Every request must be answered 200 without a socket error, and
the server's memory must stay flat from the 10th second to the end (the largest resident set
after the 10th second at most LEAK_KIB above the one at the 10th second).

Usage: load_check.py PROGRAM [SECONDS]
Prints the figures (requests per second, latency percentiles, memory). Exit status: 0 passed,
1 failed, 77 skipped (no wrk).
"""
import re
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from serve_lib import Server  # noqa: E402

SKIP = 77
CONNECTIONS = 50
LEAK_KIB = 8 * 1024


def resident_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def main():
    program = sys.argv[1]
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    wrk = shutil.which("wrk")
    if not wrk:
        print("skipped: no wrk")
        return SKIP
    script = Path(__file__).parent / "hundred_notes.lua"
    with Server(program, "--threads", "2") as server:
        samples = []
        stop = threading.Event()

        def sample():
            start = time.time()
            while not stop.wait(1.0):
                samples.append((time.time() - start, resident_kib(server.process.pid)))

        sampler = threading.Thread(target=sample)
        sampler.start()
        result = subprocess.run(
            [wrk, "-t", "2", "-c", str(CONNECTIONS), "-d", f"{seconds}s", "--timeout", "20s",
             "-s", str(script), server.url + "/api/convert"],
            capture_output=True, text=True)
        stop.set()
        sampler.join()
    print(result.stdout)
    figures = dict(re.findall(r"^(\w+) ([\d.]+)$", result.stdout, re.MULTILINE))
    rate = re.search(r"Requests/sec:\s+([\d.]+)", result.stdout)
    non_2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", result.stdout)
    failures = []
    if result.returncode != 0 or not figures:
        failures.append(f"wrk failed: {result.stderr}")
    if int(figures.get("errors", 1)) != 0 or non_2xx:
        failures.append(f"errors: {figures.get('errors')}, non-2xx: {non_2xx and non_2xx.group(1)}")
    tenth = [kib for at, kib in samples if at >= 10]
    if tenth:
        growth = max(tenth) - tenth[0]
        print(f"memory: {tenth[0]} KiB at the 10th second, at most {max(tenth)} KiB after "
              f"(+{growth} KiB); {rate.group(1) if rate else '?'} requests/s")
        if growth > LEAK_KIB:
            failures.append(f"memory grew by {growth} KiB after the 10th second: {samples}")
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
