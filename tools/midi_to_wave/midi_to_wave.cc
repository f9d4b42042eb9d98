// MIDIToWave: the wave converter the core starts for its wave exports. It
// shows nothing and asks nothing; a wrong command line or a failure is told
// on standard error with a non-zero exit (converter_command.h has the
// command line, wave_render.h what is rendered).
#include <iostream>
#include <string>
#include <vector>

#include "converter_command.h"
#include "wave_render.h"

// Under LeakSanitizer (the sanitizer builds) the leak check runs at exit and
// would turn a good conversion into a failure: FluidSynth's DLS reader,
// libinstpatch, keeps its GLib type caches to the end of the process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libinstpatch-1.0.so\n";
}
// The converter shows nothing, not even the suppressions' count.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const TWConverterParse parse = parseConverterCommand(arguments);
  switch (parse.kind) {
    case TWConverterParse::Kind::help:
      std::cout << converterUsage();
      return 0;
    case TWConverterParse::Kind::error:
      std::cerr << "MIDIToWave: " << parse.error << "\n"
                << "Usage: MIDIToWave /i MIDI-FILE /o WAVE-FILE /n FRAMES /f BANK-FOLDER /d [BANK...]\n"
                << "Try 'MIDIToWave --help' for more.\n";
      return 2;
    case TWConverterParse::Kind::run:
      break;
  }
  try {
    std::string error;
    if (!renderMidiToWave(parse.command, error)) {
      std::cerr << "MIDIToWave: " << error << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "MIDIToWave: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
