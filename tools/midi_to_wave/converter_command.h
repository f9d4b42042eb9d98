// The command line of MIDIToWave, read by position:
//
//   MIDIToWave /i <midi file> /o <wave file> /n <frames> /f <bank folder> /d [bank ...]
//
// Each value is the one argument that follows its option, whatever it holds:
// a path that begins with "/" (every absolute path on Linux) is never taken
// for an option, and blanks or quotes in it are part of the name. Every
// argument after /d is one bank file name of the bank folder. The options are
// matched without regard to case ("/I" is "/i").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TWConverterCommand {
  std::string input;          // the Standard MIDI File to play
  std::string output;         // the wave file to write, exactly this name
  std::int64_t frames = 0;    // the least number of frames written
  std::string bankDirectory;  // where the banks are
  std::vector<std::string> banks;
};

// The most frames the converter writes: one hour. The wave is made in memory
// and written beside its target before it is renamed into place.
inline constexpr std::int64_t kMaxWaveFrames = 3600LL * 44100;

struct TWConverterParse {
  enum class Kind { run, help, error };
  Kind kind = Kind::error;
  TWConverterCommand command;  // for run
  std::string error;           // for error: what is wrong, for the user
};

// `arguments` without the program name.
TWConverterParse parseConverterCommand(const std::vector<std::string>& arguments);

// The text --help prints.
std::string converterUsage();
