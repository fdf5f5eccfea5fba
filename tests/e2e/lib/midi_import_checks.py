"""Checks the songs written from MIDI files against the files themselves.

Usage: midi_import_checks.py SOURCE_DIR OUT_DIR ARTIST PROGRAM_OUTPUT
       midi_import_checks.py --one-shot SOURCE_DIR LISTING PROGRAM_OUTPUT MELODY_LISTING

For every SOURCE_DIR/<name>.mid, the batch run wrote OUT_DIR/<ARTIST>__<name> as a JSON
recording, a MIDI file and grid text. Each song must:
- leave out every drum note (channel 10): the text says how many, and the MIDI written holds
  no more notes than the file's pitched ones;
- keep every part with pitched notes as a layer of its own: one MIDI track per such part,
  after the track of the names;
- play, as the JSON recording's columns read at its bpm, within 5 % of the file's own length
  (from its first note to its last, timed through all its tempo changes);
- start at the music: some part's first icon is no rest;
- break every part at the same places, at the file's bar lines: the parts' lines end at the
  same places in time (a part's last line may end early; a part that comes in late opens with
  one line of rests over the others' first lines), and each line starts near a bar line (the
  bars of the file's time signatures, 4/4 without any);
- have been offered its pace as the tempo question's default, and recorded at it;
- play its layers together in the recording's timed keys too: from the first to the last,
  within 5 % of the file's length.
With --one-shot, LISTING is the standard output of a one-shot run of every SOURCE_DIR/*.mid in
order (`-j 1 --to grid,json`, notes folded): each song must also
- lose no note of its key for want of room: the only lost notes are those outside the key;
- open with the melody: the part of the highest mean pitch (from the file) of those that start
  notes in at least half as many places (as written) as the busiest part, the first among equals;
- start at the music: some part's first icon is no rest (the melody may come in after an
  intro of the other parts: its sheet then opens with one rest sign and its count).
MELODY_LISTING is the standard output of the same run with `--parts melody --to grid`: each song
must hold that part alone, and open with a note.
Prints one line per fault and exits 1 when there is any.
"""

import csv
import itertools
import json
import re
import subprocess
import sys
from pathlib import Path

DRUM_CHANNEL = 9  # channel 10, counted from 0 as midicsv does
MELODY_MIN_SHARE = 0.5
COLUMN_FACTORS = [1, 0.5, 0.25, 0.125]
LENGTH_TOLERANCE = 0.05
# Places in time a line may start away from its bar line: a note a little early or late takes
# the nearest place. The recording's bpm is a whole number, rounded by up to half a beat a
# minute, so places measured through it drift by as much again.
BAR_TOLERANCE = 1.5


def midi_rows(path):
    text = subprocess.run(["midicsv", str(path)], capture_output=True, check=True).stdout
    return [[field.strip() for field in row] for row in csv.reader(text.decode("latin-1").splitlines())]


class MidiFacts:
    def __init__(self, path):
        self.tracks = 0
        self.pitched_tracks = set()
        self.pitched_notes = 0
        self.drum_notes = 0
        self.last_note = 0
        self.division = 480
        self.tempos = []
        self.signatures = []
        self.first_note = None
        self.format = 1
        self.pitches = {}  # (track, channel) → note numbers of its starts
        for row in midi_rows(path):
            self.add(row)

    def add(self, row):
        track, tick, kind = int(row[0]), int(row[1]), row[2]
        if kind == "Header":
            self.format, self.tracks, self.division = int(row[3]), int(row[4]), int(row[5])
        elif kind == "Tempo":
            self.tempos.append((tick, int(row[3])))
        elif kind == "Time_signature":
            self.signatures.append((tick, int(row[3]) * 4 / 2 ** int(row[4])))
        elif kind in ("Note_on_c", "Note_off_c"):
            self.last_note = max(self.last_note, tick)
            if kind == "Note_on_c" and int(row[5]) > 0:
                self.add_start(track, tick, int(row[3]), int(row[4]))

    def add_start(self, track, tick, channel, note):
        if channel == DRUM_CHANNEL:
            self.drum_notes += 1
        else:
            self.first_note = tick if self.first_note is None else min(self.first_note, tick)
            self.pitched_tracks.add(track)
            self.pitches.setdefault((track, channel), []).append(note)
            # Icons that could not be read are written as note 120.
            self.pitched_notes += 1 if note != 120 else 0

    def part_pitches(self):
        """Note numbers of each part, in part order: a track, or in a file of format 0 each
        channel of a track that holds several."""
        parts = []
        for track in sorted({track for track, _ in self.pitches}):
            channels = sorted(channel for t, channel in self.pitches if t == track)
            if self.format == 0 and len(channels) > 1:
                parts += [self.pitches[(track, channel)] for channel in channels]
            else:
                parts.append([note for channel in channels for note in self.pitches[(track, channel)]])
        return parts

    def milliseconds(self, tick):
        elapsed, since, tempo = 0.0, 0, 500000
        for at, value in sorted(self.tempos):
            if at >= tick:
                break
            elapsed += (at - since) * tempo / self.division / 1000
            since, tempo = at, value
        return elapsed + (tick - since) * tempo / self.division / 1000


    def bar_starts(self):
        """Ticks where the bars start, up to the last note."""
        signatures = dict([(0, 4.0)] + sorted(self.signatures))
        marks = sorted(signatures.items())
        bars = []
        for i, (at, quarters) in enumerate(marks):
            until = marks[i + 1][0] if i + 1 < len(marks) else self.last_note + 1
            tick = float(at)
            while tick < until and quarters > 0:
                bars.append(round(tick))
                tick += quarters * self.division
        return bars


def icon_places(icon):
    """Places in time an icon of the grid text takes: its repeat count, else one."""
    count = re.search(r"\*(\d+)$", icon)
    return int(count.group(1)) if count else 1


def part_lines(text):
    """The lines of icons of each part (layer) of a grid text, as lists of icons."""
    parts = [[]]
    for line in text.splitlines():
        if line.startswith("=="):
            parts.append([])
        elif line.strip() and not line.startswith("#"):
            parts[-1].append(line.split())
    return [part for part in parts if part]


def check_lines(original, parts, bpm, fault):
    if not any(not part[0][0].startswith(".") for part in parts):
        fault("every part starts with a rest")
    spans = [[sum(icon_places(icon) for icon in line) for line in part] for part in parts]
    own_breaks = [list(itertools.accumulate(widths[:-1])) for widths in spans]
    breaks = sorted(set().union(*own_breaks))
    for part, own in enumerate(own_breaks):
        if not own:
            continue
        # A part that comes in late opens with one line of rests over the others' first lines;
        # from there on it breaks where they do.
        opening = parts[part][0]
        if own[0] != breaks[0] and not (len(opening) == 1 and opening[0].startswith(".")):
            fault(f"line 1 of part {part + 1} spans {own[0]} places, the first bars {breaks[0]}")
            return
        later = [at for at in breaks if at >= own[0]]
        if own != later[:len(own)]:
            fault(f"part {part + 1} breaks at {own[:8]}..., the parts at {later[:8]}...")
            return
    place = 60000 / bpm
    start = original.milliseconds(original.first_note)
    bars = [(original.milliseconds(bar) - start) / place for bar in original.bar_starts()]
    for n, at in enumerate(breaks):
        if min(abs(at - bar) for bar in bars) > BAR_TOLERANCE + at * 0.5 / bpm:
            fault(f"line {n + 2} starts at place {at}, off the bar lines")
            return


def recording_length(path):
    song = json.loads(path.read_text(encoding="utf-8"))[0]
    beat = 60000 / song["bpm"]
    return song["bpm"], sum(beat * COLUMN_FACTORS[tempo] for tempo, _ in song["columns"])


def timed_keys_length(path):
    """From the first timed key to the last one, and one beat more for the last icon."""
    song = json.loads(path.read_text(encoding="utf-8"))[0]
    times = [key["time"] for key in song["songNotes"]]
    return max(times) - min(times) + 60000 / song["bpm"] if times else 0


def check_length(original, json_path, fault):
    bpm, played = recording_length(json_path)
    own = original.milliseconds(original.last_note) - original.milliseconds(original.first_note)
    if abs(played - own) > LENGTH_TOLERANCE * own:
        fault(f"plays {played / 1000:.1f} s at {bpm} bpm, the file {own / 1000:.1f} s")
    timed = timed_keys_length(json_path)
    if abs(timed - own) > LENGTH_TOLERANCE * own:
        fault(f"timed keys last {timed / 1000:.1f} s, the file {own / 1000:.1f} s")
    return bpm


def part_sections(text):
    """(number, icons) of each part of a grid text, in the order written."""
    sections = []
    for block in re.split(r"^==.*$", text, flags=re.M):
        number = re.search(r"^## Part (\d+)", block, flags=re.M)
        icons = [icon for line in block.splitlines() if line.strip() and not line.startswith("#")
                 for icon in line.split()]
        if number and icons:
            sections.append((int(number.group(1)), icons))
    return sections


def check_one_shot(source, stem, said, fault):
    original = MidiFacts(source)
    text = Path(f"{stem}_tavriABC15.txt").read_text(encoding="utf-8")
    lost = [line for line in said if "warning:" in line and f"{source.name}:" in line]
    if any("outside its two octaves" in line for line in lost):
        fault(f"notes of the key lost for want of room: {lost}")
    sections = part_sections(text)
    if not sections:
        fault("no part")
        return
    if all(icons[0].startswith(".") for _, icons in sections):
        fault("every part starts with a rest")
    pitches = original.part_pitches()
    places = {number: sum(1 for icon in icons if not icon.startswith(".")) for number, icons in sections}
    busiest = max(places.values())
    candidates = [n for n in sorted(places) if places[n] >= MELODY_MIN_SHARE * busiest]
    mean = lambda n: sum(pitches[n - 1]) / len(pitches[n - 1])
    melody = max(candidates, key=lambda n: (mean(n), -n))
    if sections[0][0] != melody:
        fault(f"part {sections[0][0]} first, the melody is part {melody}")
    check_length(original, Path(f"{stem}.json.txt"), fault)
    return melody


def check_melody_alone(stem, melody, fault):
    sections = part_sections(Path(f"{stem}_tavriABC15.txt").read_text(encoding="utf-8"))
    if [number for number, _ in sections] != [melody]:
        fault(f"--parts melody kept parts {[number for number, _ in sections]}, not {melody}")
    elif sections[0][1][0].startswith("."):
        fault("the melody alone starts with a rest")


def song_stems(listing):
    stems = []
    for line in Path(listing).read_text(encoding="utf-8").splitlines():
        stem = re.sub(r"(_tavriABC15\.txt|\.json\.txt)$", "", line)
        if stem not in stems:
            stems.append(stem)
    return stems


def one_shot_main(source_dir, listing, program_output, melody_listing):
    faults = []
    stems, melody_stems = song_stems(listing), song_stems(melody_listing)
    sources = sorted(Path(source_dir).glob("*.mid"))
    said = Path(program_output).read_text(encoding="utf-8").splitlines()
    if not len(stems) == len(melody_stems) == len(sources):
        faults.append(f"{len(stems)} and {len(melody_stems)} songs written for {len(sources)} files")
    else:
        for source, stem, melody_stem in zip(sources, stems, melody_stems):
            fault = lambda text, name=source.name: faults.append(f"{name}: {text}")
            melody = check_one_shot(source, stem, said, fault)
            if melody is not None:
                check_melody_alone(melody_stem, melody, fault)
    for fault in faults:
        print(f"FAIL: {fault}")
    print(f"{len(sources)} MIDI files checked in one-shot mode, {len(faults)} faults")
    return 1 if faults or not sources else 0


def check(source, out_dir, artist, faults):
    stem = out_dir / f"{artist}__{source.stem}"
    original, written = MidiFacts(source), MidiFacts(stem.with_suffix(".mid"))
    fault = lambda text: faults.append(f"{source.name}: {text}")
    text = Path(f"{stem}_tavriABC15.txt").read_text(encoding="utf-8")
    said = re.findall(r"Percussion notes left out: (\d+)", text)
    if original.drum_notes and said != [str(original.drum_notes)]:
        fault(f"{original.drum_notes} drum notes, the text says {said}")
    if written.pitched_notes > original.pitched_notes:
        fault(f"{written.pitched_notes} notes written for {original.pitched_notes} pitched ones")
    if written.tracks != 1 + len(original.pitched_tracks):
        fault(f"{written.tracks} MIDI tracks written for {len(original.pitched_tracks)} parts")
    bpm = check_length(original, Path(f"{stem}.json.txt"), fault)
    check_lines(original, part_lines(text), bpm, fault)
    return bpm


def main(source_dir, out_dir, artist, program_output):
    faults = []
    sources = sorted(Path(source_dir).glob("*.mid"))
    recorded = sorted(check(source, Path(out_dir), artist, faults) for source in sources)
    output = Path(program_output).read_text(encoding="utf-8")
    offered = sorted(int(pace) for pace in re.findall(r"Enter keeps the file's pace: (\d+)", output))
    if offered != recorded:
        faults.append(f"paces offered {offered}, recorded at {recorded}")
    for fault in faults:
        print(f"FAIL: {fault}")
    print(f"{len(sources)} MIDI files checked, {len(faults)} faults")
    return 1 if faults or not sources else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--one-shot"]:
        sys.exit(one_shot_main(*sys.argv[2:]))
    sys.exit(main(*sys.argv[1:]))
