// What MIDIToWave does with a command: the MIDI file played by the player of
// the core (CVelaPlayerController with the offline sink, the dispatcher and
// FluidSynth of playback) into a wave file.
#pragma once

#include <string>

#include "converter_command.h"

// How long the sounds may ring on after the file's end before the wave is
// closed, and how long they must have been silent to count as done.
inline constexpr double kMaxTailSeconds = 10.0;
inline constexpr double kSilenceSeconds = 0.05;

// Renders the whole file from its first tick to its end, then its sounds'
// release until kSilenceSeconds of silence (at most kMaxTailSeconds), then
// silence up to `command.frames` when that is longer; and writes it beside
// `command.output` before renaming it into place. False with `error` set when
// the file or a bank cannot be read, the wave would be longer than
// kMaxWaveFrames, or the file cannot be written.
bool renderMidiToWave(const TWConverterCommand& command, std::string& error);
