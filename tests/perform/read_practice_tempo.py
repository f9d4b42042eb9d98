#!/usr/bin/env python3
"""Reads the "Default.mid" of a practice performance (write_practice_performance)
with mido, a reader we did not write: at tempo 100 with an increase of 5
(10 % of 100) every 4 x 1 + 4 = 8 cycles of 16 beats, the control track holds
the tempo steps 100, 110, 120, ... each eight cycles after the one before,
the first at the end of the two-beat lead-in (the set-up events before it
run at a tempo of their own); every instrument track sounds."""
import sys
from pathlib import Path

import mido

LEAD_IN = 2 * 480
STEP = 8 * 16 * 480

midi = mido.MidiFile(str(Path(sys.argv[1]) / "Default.mid"))
assert midi.type == 1 and midi.ticks_per_beat == 480, (midi.type, midi.ticks_per_beat)
assert len(midi.tracks) == 4, f"{len(midi.tracks)} tracks: the control track and three instruments"

now = 0
steps = []
for message in midi.tracks[0]:
    now += message.time
    if message.type == "set_tempo" and now >= LEAD_IN:
        steps.append((now, round(mido.tempo2bpm(message.tempo), 3)))
expected = [(LEAD_IN + k * STEP, float(100 + 10 * k)) for k in range(len(steps))]
assert len(steps) >= 5, steps
assert steps == expected, f"tempo steps {steps}, expected {expected}"

for index, track in enumerate(midi.tracks[1:], start=1):
    notes = sum(1 for m in track if m.type == "note_on" and m.velocity > 0)
    assert notes > 0, f"track {index} plays no note"
print(f"{len(steps)} tempo steps: " + ", ".join(f"{bpm:g} at {tick}" for tick, bpm in steps))
