/*
 * Turns the converter's argument list into either a filled command, a request for help or an error
 * text for the user. Parsing is by position: a first pass checks the five options and collects the
 * four values as text, and only then is the frame count converted and the bank list read. It stops
 * at the first problem, so one error is told at a time, and nothing here touches the disk.
 */
#include "converter_command.h"

#include <cctype>

namespace {

// In the order the command line must have. The letters must be lower case, since sameOption lowers
// only the argument. The value names below run parallel to the first four.
constexpr const char* kOptions[] = {"/i", "/o", "/n", "/f", "/d"};
constexpr const char* kValueNames[] = {"the MIDI file", "the wave file", "the number of frames", "the bank folder"};

bool sameOption(const std::string& argument, const char* option) {
  // The cast matters: std::tolower is undefined for a negative char.
  return argument.size() == 2 && argument[0] == '/' &&
         std::tolower(static_cast<unsigned char>(argument[1])) == option[1];
}

// Decimal digits only, at most kMaxWaveFrames.
bool readFrames(const std::string& text, std::int64_t& frames) {
  // Twelve digits cannot overflow the 64-bit sum below. Leading zeros count towards the twelve. On
  // failure frames keeps its old value.
  if (text.empty() || text.size() > 12) return false;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > kMaxWaveFrames) return false;
  frames = value;
  return true;
}

TWConverterParse failure(std::string error) {
  // The kind is already error by default.
  TWConverterParse parse;
  parse.error = std::move(error);
  return parse;
}

}  // namespace

TWConverterParse parseConverterCommand(const std::vector<std::string>& arguments) {
  // Help counts only as the sole argument; beside others it fails as a misplaced option.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "/?")) {
    TWConverterParse parse;
    parse.kind = TWConverterParse::Kind::help;
    return parse;
  }
  if (arguments.empty()) return failure("no arguments");
  // Options at 0, 2, 4, 6, 8; their values at 1, 3, 5, 7; banks from 9 on.
  std::string values[4];
  for (std::size_t k = 0; k < 5; ++k) {
    const std::size_t at = 2 * k;
    // Messages count arguments from 1: with eight arguments, k is 4, at is 8, and the text says
    // "missing /d (argument 9)".
    if (at >= arguments.size()) return failure(std::string("missing ") + kOptions[k] + " (argument " +
                                               std::to_string(at + 1) + ")");
    if (!sameOption(arguments[at], kOptions[k]))
      return failure(std::string("expected ") + kOptions[k] + " as argument " + std::to_string(at + 1) + ", found \"" +
                     arguments[at] + "\"");
    // /d has no single value, and values has no fifth slot.
    if (k == 4) break;
    if (at + 1 >= arguments.size())
      return failure(std::string("missing ") + kValueNames[k] + " after " + kOptions[k]);
    values[k] = arguments[at + 1];
    if (values[k].empty()) return failure(std::string("empty ") + kValueNames[k] + " after " + kOptions[k]);
  }
  TWConverterParse parse;
  parse.kind = TWConverterParse::Kind::run;
  TWConverterCommand& command = parse.command;
  command.input = values[0];
  command.output = values[1];
  if (!readFrames(values[2], command.frames))
    return failure("the number of frames after /n must be a whole number from 0 to " + std::to_string(kMaxWaveFrames) +
                   ", found \"" + values[2] + "\"");
  command.bankDirectory = values[3];
  // With nothing after /d the loop does not run, and an empty bank list is accepted.
  for (std::size_t at = 9; at < arguments.size(); ++at) {
    if (arguments[at].empty()) return failure("empty bank name after /d");
    command.banks.push_back(arguments[at]);
  }
  return parse;
}

std::string converterUsage() {
  return "Usage: MIDIToWave /i MIDI-FILE /o WAVE-FILE /n FRAMES /f BANK-FOLDER /d [BANK...]\n"
         "\n"
         "Plays the Standard MIDI File MIDI-FILE with the DLS sound banks BANK... of\n"
         "BANK-FOLDER and writes WAVE-FILE: 16-bit PCM, 44100 Hz, stereo. The wave\n"
         "holds the whole file and the sounds' release, and at least FRAMES frames.\n"
         "It is written beside WAVE-FILE and renamed into place, so a failure leaves\n"
         "any older file of that name as it was.\n"
         "\n"
         "The options come in this order; each value is the one argument after its\n"
         "option, so paths may begin with \"/\" and hold blanks or quotes. Every\n"
         "argument after /d is one bank file name.\n"
         "\n"
         "Exit status: 0 when the wave file was written; 1 when the MIDI file or a\n"
         "bank cannot be read or the wave cannot be written; 2 for a wrong command line.\n";
}
