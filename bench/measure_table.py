#!/usr/bin/env python3
"""Times whole runs of the program against each other and against peers, and prints the table
of speed, start-up and memory figures. Each comparison runs its commands in turn (A B A B ...,
after one warm-up round) so that the ratios, taken pair by pair, hold when the machine's speed
drifts; the figures quoted are medians. Peak memory is the largest resident set of a run.

Usage: bench/measure_table.py PROGRAM WORK [RUNS]   (WORK as written by bench/make_inputs.py)
"""
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

PROGRAM, WORK = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 5
OUT = WORK / "out"
ENV = dict(os.environ, HOME=str(WORK / "home"))


PEAK_FILE = WORK / "peak.txt"


def run_once(command: list[str], may_fail: bool = False, peak: bool = False) -> tuple[float, int]:
    """Wall milliseconds of one run, into an emptied output folder, and with `peak` its peak
    resident KiB. A child's peak counts the memory of the process it was forked from, so the
    peak is read by /usr/bin/time, a small process, rather than from this one."""
    shutil.rmtree(OUT, ignore_errors=True)
    OUT.mkdir()
    if peak:
        command = ["/usr/bin/time", "-f", "%M", "-o", str(PEAK_FILE)] + command
    start = time.perf_counter()
    status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=ENV, cwd=WORK).returncode
    elapsed = (time.perf_counter() - start) * 1000
    if status != 0 and not may_fail:
        sys.exit(f"command failed: {' '.join(command)}")
    return elapsed, int(PEAK_FILE.read_text().split()[-1]) if peak else 0


def in_turn(*commands: list[str], may_fail: bool = False, peak: bool = False) -> list[dict]:
    """Runs the commands in turn RUNS times after a warm-up round; per command its times and,
    with `peak`, its largest peak."""
    for command in commands:
        run_once(command, may_fail, peak)
    results = [{"ms": [], "kib": 0} for _ in commands]
    for _ in range(RUNS):
        for command, result in zip(commands, results):
            ms, kib = run_once(command, may_fail, peak)
            result["ms"].append(ms)
            result["kib"] = max(result["kib"], kib)
    return results


def ratio(a: dict, b: dict) -> float:
    return statistics.median(x / y for x, y in zip(a["ms"], b["ms"]))


def ms(result: dict) -> float:
    return statistics.median(result["ms"])


EXAMPLE_SONGS = Path(__file__).resolve().parent.parent / "examples" / "songs"


def batch(folder: str, songs: Path = WORK / "songs") -> list[str]:
    return [str(PROGRAM), "-b", "--batch_dir", str(WORK / folder), "--in_dir", str(songs),
            "--out_dir", str(OUT)]


def row(measure: str, figure: str, aim: str) -> None:
    print(f"| {measure} | {figure} | {aim} |", flush=True)


def main() -> None:
    (WORK / "home").mkdir(exist_ok=True)
    print(f"program: {PROGRAM}; median of {RUNS} runs after a warm-up\n")
    print("| measure | figure | aim |\n|---|---|---|")

    song_10k = batch("batch_10000")
    abc = ["abcm2ps", "-v", "-O", str(OUT / "tune"), str(WORK / "tune.abc")]
    ours, peer = in_turn(song_10k, abc)
    row("10,000-note English song (4 text + JSON + MIDI) beside abcm2ps -v, 3,000 bars",
        f"{ms(ours):.1f} ms vs {ms(peer):.1f} ms: {ratio(ours, peer):.2f} ×", "≤ 0.25 ×")

    svg, svg_peer = in_turn(batch("batch_svg"), ["abcm2ps", "-v", "-O", str(OUT / "tune"),
                                                 str(WORK / "tune_300.abc")])
    row("300-line harp song to SVG pages beside abcm2ps -v, 300 bars",
        f"{ms(svg):.1f} ms vs {ms(svg_peer):.1f} ms: {ratio(svg, svg_peer):.2f} ×", "≤ 0.5 ×")

    s1k, s10k, s100k, empty = in_turn(batch("batch_1000"), song_10k, batch("batch_100000"),
                                      [str(PROGRAM), "-b", "--batch_dir", str(WORK / "empty")],
                                      peak=True)
    row("the same at 1,000 / 10,000 / 100,000 notes",
        f"{ms(s1k):.1f} / {ms(s10k):.1f} / {ms(s100k):.1f} ms: "
        f"{ratio(s10k, s1k):.2f} × then {ratio(s100k, s10k):.2f} ×", "10 × notes ≤ 10.5 × time")
    per_note = (s100k["kib"] - empty["kib"]) * 1024 / 100000
    row("peak memory at 100,000 notes, above the start-up floor",
        f"{s100k['kib'] / 1024:.1f} MiB, floor {empty['kib'] / 1024:.1f} MiB: "
        f"{per_note:.0f} bytes per note", "≤ 200 bytes per note")

    true = ["/bin/true"]
    helped, first_question, yardstick = in_turn(
        [str(PROGRAM), "--help"], [str(PROGRAM), "--out_dir", str(OUT)], true, may_fail=True)
    row("--help, and start-up to the first question, beside /bin/true",
        f"{ms(helped):.1f} ms and {ms(first_question):.1f} ms vs {ms(yardstick):.1f} ms: "
        f"{ratio(helped, yardstick):.2f} × and {ratio(first_question, yardstick):.2f} ×",
        "≤ 2 ×")

    b20, b300, b1000 = in_turn(batch("batch_songs_20", EXAMPLE_SONGS),
                               batch("batch_songs_300", EXAMPLE_SONGS),
                               batch("batch_songs_1000", EXAMPLE_SONGS), peak=True)
    row("batches of 20 / 300 / 1,000 songs (text outputs), peak memory",
        f"{b20['kib'] / 1024:.1f} / {b300['kib'] / 1024:.1f} / {b1000['kib'] / 1024:.1f} MiB: "
        f"{b300['kib'] / b20['kib']:.2f} × and {b1000['kib'] / b20['kib']:.2f} × the 20's "
        f"({ms(b20):.0f} / {ms(b300):.0f} / {ms(b1000):.0f} ms)", "1,000 songs ≤ 1.1 × the 20's")

    songs = sorted(str(song) for song in (WORK / "one_shot").glob("*.txt"))
    one, two = in_turn(*([str(PROGRAM), "-j", str(jobs), "--to", "all", "--out", str(OUT)] + songs
                         for jobs in (1, 2)))
    row(f"{len(songs)} example songs to every format (one-shot), -j 2 beside -j 1",
        f"{ms(one):.0f} ms and {ms(two):.0f} ms: {ratio(one, two):.2f} × faster", "≥ 1.8 ×")

    sys.path.insert(0, str(Path(__file__).resolve().parent))
    import serve_bench
    for measure, figure, aim in serve_bench.rows(str(PROGRAM)):
        row(measure, figure, aim)


if __name__ == "__main__":
    main()
