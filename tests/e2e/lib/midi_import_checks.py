"""Checks the songs written from MIDI files against the files themselves.

Usage: midi_import_checks.py SOURCE_DIR OUT_DIR ARTIST PROGRAM_OUTPUT

For every SOURCE_DIR/<name>.mid, the batch run wrote OUT_DIR/<ARTIST>__<name> as a JSON
recording, a MIDI file and grid text. Each song must:
- leave out every drum note (channel 10): the text says how many, and the MIDI written holds
  no more notes than the file's pitched ones;
- keep every part with pitched notes as a layer of its own: one MIDI track per such part,
  after the track of the names;
- play, as the JSON recording's columns read at its bpm, within 20 % of the file's own length
  (its last note, timed through all its tempo changes);
- have been offered its pace as the tempo question's default, and recorded at it.
Prints one line per fault and exits 1 when there is any.
"""

import csv
import json
import re
import subprocess
import sys
from pathlib import Path

DRUM_CHANNEL = 9  # channel 10, counted from 0 as midicsv does
COLUMN_FACTORS = [1, 0.5, 0.25, 0.125]
LENGTH_TOLERANCE = 0.2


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
        for row in midi_rows(path):
            self.add(row)

    def add(self, row):
        track, tick, kind = int(row[0]), int(row[1]), row[2]
        if kind == "Header":
            self.tracks, self.division = int(row[4]), int(row[5])
        elif kind == "Tempo":
            self.tempos.append((tick, int(row[3])))
        elif kind in ("Note_on_c", "Note_off_c"):
            self.last_note = max(self.last_note, tick)
            if kind == "Note_on_c" and int(row[5]) > 0:
                self.add_start(track, int(row[3]), int(row[4]))

    def add_start(self, track, channel, note):
        if channel == DRUM_CHANNEL:
            self.drum_notes += 1
        else:
            self.pitched_tracks.add(track)
            # Icons that could not be read are written as note 120.
            self.pitched_notes += 1 if note != 120 else 0

    def milliseconds(self, tick):
        elapsed, since, tempo = 0.0, 0, 500000
        for at, value in sorted(self.tempos):
            if at >= tick:
                break
            elapsed += (at - since) * tempo / self.division / 1000
            since, tempo = at, value
        return elapsed + (tick - since) * tempo / self.division / 1000


def recording_length(path):
    song = json.loads(path.read_text(encoding="utf-8"))[0]
    beat = 60000 / song["bpm"]
    return song["bpm"], sum(beat * COLUMN_FACTORS[tempo] for tempo, _ in song["columns"])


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
    bpm, played = recording_length(Path(f"{stem}.json.txt"))
    own = original.milliseconds(original.last_note)
    if abs(played - own) > LENGTH_TOLERANCE * own:
        fault(f"plays {played / 1000:.1f} s at {bpm} bpm, the file {own / 1000:.1f} s")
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
    sys.exit(main(*sys.argv[1:]))
