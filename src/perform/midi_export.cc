#include "perform/midi_export.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "instruments/instrument.h"
#include "library/factory.h"
#include "model/rhythmic_sequence.h"
#include "perform/midi_file.h"
#include "perform/sequencer.h"
#include "platform/native_path.h"
#include "settings/preferences.h"

TWMidiExporter::TWMidiExporter(TWCompositionsMgr& compositions, TWPreferences& preferences)
    : compositions_(compositions), preferences_(preferences) {}

std::string TWMidiExporter::midiFileName(const std::string& path) {
  // Only the end of the name counts: "C:\x.mid\take" still needs one.
  auto endsWith = [&](std::string_view suffix) {
    // The suffix must be given in upper case, since only the path's characters are converted. The
    // size test comes first so that the iterator cannot start before the path.
    return path.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), path.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char want, char have) { return want == std::toupper(static_cast<unsigned char>(have)); });
  };
  return endsWith(".MID") || endsWith(".MIDI") ? path : path + ".mid";
}

std::string TWMidiExporter::directoryOf(const std::string& path) {
  const std::size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

bool TWMidiExporter::namesAFile(const std::string& path) {
  const std::size_t at = path.find_last_of("\\/");
  const std::string name = at == std::string::npos ? path : path.substr(at + 1);
  return !name.empty() && name != "." && name != "..";
}

bool TWMidiExporter::writeExport(const TWComposition& composition, const std::string& path) const {
  TWRenderOptions options;
  options.midiExport = true;
  options.compositionPlay = false;
  options.listNotes = false;  // only written
  options.preferences = &preferences_;
  const TWRenderedComposition rendered = TWSequencer::render(composition, options);
  return TWMidiFile::write(nativePath(path), rendered);
}

bool TWMidiExporter::saveAsMidi(std::int32_t flag, const std::string& path) {
  // The directory is remembered before any check, so even a refused export changes the preference.
  preferences_.exportDirectory = RWCollectableString(directoryOf(path));
  TWComposition* composition = compositions_.composition(flag == 0 ? 0 : 1);
  if (composition == nullptr || !namesAFile(path)) return false;
  const TWInstrumentTrack* track = composition->firstPlayableTrack();
  const TWRhythmicSequence* arrangement = track != nullptr ? track->arrangement() : nullptr;
  if (arrangement == nullptr) return false;
  try {
    // Length × 600 ÷ tempo, fraction dropped: length 16 at tempo 120 gives 80. It must be set
    // before writeExport renders, and it stays set if the write fails.
    composition->setDuration(
        (arrangement->length() * LMFraction(600) / composition->tempo()).integerPart());
  } catch (const LMFractionError&) {
    // When the fraction arithmetic throws, the export goes on with the largest duration.
    composition->setDuration(std::numeric_limits<std::int32_t>::max());
  }
  return writeExport(*composition, midiFileName(path));
}

std::unique_ptr<TWComposition> TWMidiExporter::itemComposition(const TWCompositionsMgr& compositions,
                                                               TWRhythmicSequence& item, std::uint32_t repetitions) {
  const TWFactory* library = item.library();
  const TWInstrument* instrument = library != nullptr ? library->owner() : nullptr;
  RWCString trackName = instrument != nullptr ? RWCString(instrument->name()) : RWCString();
  // The manager's name for the base replaces the instrument's own only when both are the same
  // object; an item without a library or owner keeps an empty track name.
  if (instrument != nullptr && compositions.currentInstrument() == instrument) trackName = compositions.currentBaseName();
  return std::make_unique<TWComposition>(trackName, &item, repetitions, compositions.compositionServices());
}

bool TWMidiExporter::saveItemAsMidi(const std::string& path) {
  preferences_.exportDirectory = RWCollectableString(directoryOf(path));
  TWRhythmicSequence* item = compositions_.currentSequence();
  if (item == nullptr || !namesAFile(path)) return false;
  // The floor of 1 is applied while the count is still signed; a stored -1 cast directly would
  // become 4294967295 repetitions.
  const std::uint32_t loops = static_cast<std::uint32_t>(std::max(1, preferences_.exportNrOfLoops));
  const std::unique_ptr<TWComposition> composition = itemComposition(compositions_, *item, loops);
  return writeExport(*composition, midiFileName(path));
}
