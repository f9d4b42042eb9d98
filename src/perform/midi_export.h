// The MIDI file exports of the host: a composition (the main one or
// practice part 1) or the current item written as a Standard MIDI File of
// the user's naming. Both render as a MIDI export: no lead-in unless the
// include-MIDI-header preference asks for it, the export patch type, and the
// arrangement repeated up to the end of the tempo map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TWComposition;
class TWCompositionsMgr;
class TWPreferences;
class TWRhythmicSequence;

class TWMidiExporter {
 public:
  TWMidiExporter(TWCompositionsMgr& compositions, TWPreferences& preferences);
  TWMidiExporter(const TWMidiExporter&) = delete;
  TWMidiExporter& operator=(const TWMidiExporter&) = delete;

  // Flag 0 the main composition, any other the first practice part. Its
  // playing time becomes one pass of its first playable track's
  // arrangement at the starting tempo. False without such a composition
  // or arrangement, or when the file cannot be written (any old file is
  // then left as it was).
  bool saveAsMidi(std::int32_t flag, const std::string& path);
  // The current item (a sequence) played the export-number-of-loops times.
  // False without a current sequence or when the file cannot be written.
  bool saveItemAsMidi(const std::string& path);
  // Estimates the host may ask for; there are none.
  static std::int32_t midiFileSize() { return 0; }

  // `path` with ".mid" appended unless its name already ends in ".mid" or
  // ".midi" (in any case).
  static std::string midiFileName(const std::string& path);
  // The text of `path` before its last separator ("\" or "/"), "" when it
  // has none.
  static std::string directoryOf(const std::string& path);
  // Whether `path` ends in a file name: not empty and not ending in a
  // separator, "." or "..". The exports refuse any other path, which would
  // otherwise become a hidden ".mid" or "..wav" file beside it.
  static bool namesAFile(const std::string& path);

  // The composition that plays `item` `repetitions` times on one track named
  // as the host names the item's base (its alias when it is the current
  // base), so that the track finds that base's patch.
  static std::unique_ptr<TWComposition> itemComposition(const TWCompositionsMgr& compositions,
                                                        TWRhythmicSequence& item, std::uint32_t repetitions);

  // Renders `composition` as a MIDI export and writes it at `path` (a model
  // path, "\" allowed); false when the file cannot be written.
  bool writeExport(const TWComposition& composition, const std::string& path) const;

 private:
  TWCompositionsMgr& compositions_;
  TWPreferences& preferences_;
};
