#!/usr/bin/env python3
"""Reads the MIDI files write_midi_samples made with mido, a reader we did
not write, and compares every track, tick, tempo, bend and note with the
JSON dump of what was rendered."""
import json
import sys
from pathlib import Path

import mido


def as_rendered(message):
    """The message in the dump's form, or None for what the dump leaves out."""
    t = message.type
    if t == "note_on":
        return ["note_on", message.channel, message.note, message.velocity]
    if t == "control_change":
        return ["control", message.channel, message.control, message.value]
    if t == "program_change":
        return ["program", message.channel, message.program]
    if t == "pitchwheel":
        return ["bend", message.channel, message.pitch + 8192]
    if t == "track_name":
        return ["meta", 3, None]
    if t == "set_tempo":
        return ["meta", 0x51, message.tempo]
    if t == "time_signature":
        return ["meta", 0x58, (message.numerator, message.denominator,
                               message.clocks_per_click, message.notated_32nd_notes_per_beat)]
    raise AssertionError(f"unexpected message {message}")


def expected(event):
    tick, kind = event[0], event[1]
    if kind != "meta":
        return tick, [kind] + event[2:]
    meta, value = event[2], event[3]
    if meta == 3:
        return tick, ["meta", 3, None]
    if meta == 0x51:
        return tick, ["meta", 0x51, 60000000 // max(1, value)]
    if meta == 0x58:
        return tick, ["meta", 0x58, (4, 4, 24, 8)]
    raise AssertionError(f"unexpected meta event {event}")


def check(directory, sample):
    midi = mido.MidiFile(str(directory / sample["file"]))
    name = sample["file"]
    assert midi.type == 1, f"{name}: format {midi.type}"
    assert midi.ticks_per_beat == 480, f"{name}: division {midi.ticks_per_beat}"
    assert len(midi.tracks) == len(sample["tracks"]), f"{name}: {len(midi.tracks)} tracks"
    first_note = None
    for index, (track, events, end) in enumerate(zip(midi.tracks, sample["tracks"], sample["ends"])):
        where = f"{name} track {index}"
        now = 0
        read = []
        for message in track:
            now += message.time
            if message.type == "end_of_track":
                assert message is track[-1], f"{where}: end of track before the end"
                assert now == end, f"{where}: ends at {now}, rendered {end}"
                continue
            if message.type == "track_name":
                assert message.name == "Track", f"{where}: named {message.name!r}"
            if message.type == "note_on" and message.velocity > 0:
                first_note = now if first_note is None else min(first_note, now)
            read.append((now, as_rendered(message)))
        assert track and track[-1].type == "end_of_track", f"{where}: no end of track"
        want = [expected(e) for e in events]
        assert len(read) == len(want), f"{where}: {len(read)} events, rendered {len(want)}"
        for i, (got, exp) in enumerate(zip(read, want)):
            assert got[0] == exp[0] and list(got[1]) == list(exp[1]), f"{where} event {i}: read {got}, rendered {exp}"
    assert first_note == sample["firstNote"], f"{name}: first note at {first_note}, rendered {sample['firstNote']}"
    if sample["leadIn"] == 0:
        assert first_note == 0, f"{name}: without the lead-in the first note is at {first_note}"
    return sum(len(t) for t in midi.tracks)


def main():
    directory = Path(sys.argv[1])
    samples = json.loads((directory / "samples.json").read_text())
    assert samples, "no samples"
    for sample in samples:
        count = check(directory, sample)
        print(f"{sample['file']}: {len(sample['tracks'])} tracks, {count} messages as rendered")


if __name__ == "__main__":
    main()
