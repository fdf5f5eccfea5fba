#!/usr/bin/env python3
"""Writes the inputs of bench/run.sh into a work folder (nothing here is committed output):

- songs/english_<n>.txt: English songs of n notes (1,000, 10,000 and 100,000) in G major, with
  chords and quick runs, and batch_<n>/ holding the one answer file that renders such a song to
  the four text transcriptions, JSON and MIDI;
- batch_songs_<n>/: n answer files (20, 300 and 1,000) cycling over the example songs, text
  outputs only, each with its own title;
- tune.abc: a 3,000-bar tune (eighth notes and a chord in each bar) for abcm2ps;
- songs/harp_300_lines.txt and batch_svg/: a 300-line harp song in the grid notation (3,000 icons
  in chords and quick runs, lines long enough to wrap, enough of them to fill pages) and the
  answer file that renders it to SVG pages; tune_300.abc: a 300-bar tune, its peer;
- one_shot/: 200 songs cycling over the example songs, for one-shot runs;
- empty/: an empty batch folder (start-up alone).

Usage: bench/make_inputs.py ROOT WORK
"""
import random
import sys
from pathlib import Path

SONG_SIZES = (1000, 10000, 100000)
BATCH_SIZES = (20, 300, 1000)
ONE_SHOT_SONGS = 200
TEXT_MODES = "tavriascii englishascii jianpuascii doremiascii"


def english_song(notes: int) -> str:
    """About a dozen notes a line: single notes, chords of two or three, quick runs of three."""
    rng = random.Random(notes)
    # The two octaves of the harp in G: G1 to G3.
    scale = ["G1", "A1", "B1"] + [f"{name}{octave}" for octave in (2, 3)
                                  for name in ("C", "D", "E", "F#", "G", "A", "B")]
    scale = scale[:scale.index("G3") + 1]
    lines = ["#$Title: Bench", "#$Artist: tavrimusic bench"]
    line, written = [], 0
    while written < notes:
        kind = rng.random()
        size = 1 if kind < 0.7 else min(rng.choice((2, 3)), notes - written)
        picked = [rng.choice(scale) for _ in range(size)]
        line.append("-".join(picked) if kind > 0.9 else "".join(picked))
        written += size
        if len(line) == 10 or written == notes:
            lines.append(" ".join(line))
            line = []
    return "\n".join(lines) + "\n"


def song_answers(notes_file: str, modes: str) -> str:
    return (f"instrument_type: harp\nnotes_file: {notes_file}\nmusical_notation: english\n"
            f"recommended_key:\npossible_keys: 0\noctave_shift:\nmany_errors: \"yes\"\n"
            f"render_modes: {modes}\ngame_platform: mobile\naspect_ratio:\nsong_bpm:\n"
            f"keep_meta: \"yes\"\n")


def example_answers(text: str, number: int) -> str:
    """An example's answer file with text outputs only and a title of its own."""
    out, titled = [], False
    for line in text.splitlines():
        if line.startswith("render_modes:"):
            line = f"render_modes: {TEXT_MODES}"
        elif line.startswith("song_title:"):
            line, titled = f"{line} {number}", True
        out.append(line)
    if not titled:
        out = [l for l in out if not l.startswith("keep_meta:")]
        out += ['keep_meta: "no"', f"song_title: Song {number}", "original_artist: Bench",
                "transcript_writer:"]
    return "\n".join(out) + "\n"


def harp_song(lines: int) -> str:
    """Ten icons a line, twelve on every third so that it wraps on 16/9 pages."""
    keys = [f"{r}{c}" for r in "ABC" for c in "12345"]
    out = ["#$Title: Bench", "#$Artist: tavrimusic bench"]
    for n in range(lines):
        icons = []
        for i in range(12 if n % 3 == 0 else 10):
            k = (n * 7 + i * 3) % 15
            if i % 4 == 1:
                icons.append(f"{keys[k]}{keys[(k + 4) % 15]}")
            elif i % 4 == 3:
                icons.append(f"{keys[k]}-{keys[(k + 1) % 15]}-{keys[(k + 2) % 15]}")
            else:
                icons.append(keys[k])
        out.append(" ".join(icons))
    return "\n".join(out) + "\n"


SVG_ANSWERS = """instrument_type: harp
notes_file: harp_300_lines.txt
musical_notation: tavri
recommended_key:
many_errors: "yes"
render_modes: svg
game_platform: mobile
aspect_ratio: widescreen
keep_meta: "yes"
"""


def abc_tune(bars: int) -> str:
    parts = ["X:1\nT:Bench\nM:4/4\nL:1/8\nK:C\n"]
    for bar in range(1, bars + 1):
        parts.append("CDEF [CEG]ABc|")
        if bar % 4 == 0:
            parts.append("\n")
    return "".join(parts)


def main() -> None:
    root, work = Path(sys.argv[1]), Path(sys.argv[2])
    (work / "songs").mkdir(parents=True, exist_ok=True)
    (work / "empty").mkdir(exist_ok=True)
    for notes in SONG_SIZES:
        (work / "songs" / f"english_{notes}.txt").write_text(english_song(notes))
        batch = work / f"batch_{notes}"
        batch.mkdir(exist_ok=True)
        (batch / "song.yaml").write_text(song_answers(
            f"english_{notes}.txt", f"{TEXT_MODES} tavrijson midi"))
    examples = sorted((root / "examples" / "batch").glob("*.yaml"))
    for count in BATCH_SIZES:
        batch = work / f"batch_songs_{count}"
        batch.mkdir(exist_ok=True)
        for number in range(count):
            source = examples[number % len(examples)].read_text()
            (batch / f"song_{number:04d}.yaml").write_text(example_answers(source, number))
    (work / "tune.abc").write_text(abc_tune(3000))
    (work / "songs" / "harp_300_lines.txt").write_text(harp_song(300))
    (work / "batch_svg").mkdir(exist_ok=True)
    (work / "batch_svg" / "bench.yaml").write_text(SVG_ANSWERS)
    (work / "tune_300.abc").write_text(abc_tune(300))
    songs = sorted((root / "examples" / "songs").glob("*.txt"))
    (work / "one_shot").mkdir(exist_ok=True)
    for number in range(ONE_SHOT_SONGS):
        (work / "one_shot" / f"song_{number:03d}.txt").write_text(
            songs[number % len(songs)].read_text())


if __name__ == "__main__":
    main()
