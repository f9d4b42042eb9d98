// Writes MIDI files of the bundled bases into the directory given, each
// with a JSON dump of what was rendered (event by event, in the order the
// file must hold them), for read_midi_samples.py to check with a MIDI reader
// we did not write.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "compose/composition.h"
#include "host/core.h"
#include "library/factory.h"
#include "model/rhythmic_cycle.h"
#include "perform/midi_file.h"
#include "perform/sequencer.h"

namespace {

// Returns null when the base is not found or has no library, so the caller needs only one check.
// The path separates its levels with backslashes.
TWRhythmicItem* item(TWCore& core, const char* base, const char* path) {
  TWInstrument* instrument = core.bases().findBase(base);
  return instrument != nullptr && instrument->library() != nullptr ? instrument->library()->findItem(path) : nullptr;
}

// Writes one event as a JSON array: time, kind, then the values that matter for that kind. The
// int() casts make the values print as numbers, where a byte type would come out as a character.
void dumpEvent(std::ostream& out, const TWMIDIEvent& e) {
  out << "[" << e.time << ", ";
  // Meta events must be handled before the switch on kind(). Only the type and data2 are dumped
  // for them.
  if (e.isMeta()) {
    out << "\"meta\", " << int(e.status) << ", " << int(e.data2) << "]";
    return;
  }
  switch (e.kind()) {
    case TWMIDIEvent::kNoteOn: out << "\"note_on\", " << int(e.channel()) << ", " << int(e.data1) << ", " << int(e.data2); break;
    case TWMIDIEvent::kControl: out << "\"control\", " << int(e.channel()) << ", " << int(e.data1) << ", " << int(e.data2); break;
    case TWMIDIEvent::kProgram: out << "\"program\", " << int(e.channel()) << ", " << int(e.data1); break;
    case TWMIDIEvent::kPitchBend: out << "\"bend\", " << int(e.channel()) << ", " << int(e.bendValue()); break;
    default: out << "\"other\", " << int(e.status);
  }
  out << "]";
}

// The file's events as the writer must put them: in time order (stable),
// end-of-track left out (the reader checks it comes last).
void dumpTrack(std::ostream& out, const TWMIDITrack& track) {
  // Sorts a copy, so the rendered track keeps its own order.
  std::vector<TWMIDIEvent> events = track.events();
  // Stability matters: events at one time must appear in the order in which they were rendered,
  // because the reader compares event by event.
  std::stable_sort(events.begin(), events.end(), [](const TWMIDIEvent& a, const TWMIDIEvent& b) { return a.time < b.time; });
  out << "[";
  bool first = true;
  for (const TWMIDIEvent& e : events) {
    if (e.isMeta() && e.status == TWMIDIEvent::kEndOfTrack) continue;
    out << (first ? "" : ", ");
    // Cleared only after the skip above, so a left-out event never produces a stray comma.
    first = false;
    dumpEvent(out, e);
  }
  out << "]";
}

// Renders once and takes both the MIDI file and its JSON entry from that result, so the two
// describe the same performance. If the file cannot be written it returns false before touching
// json or firstSample. The caller passes the same firstSample to each call, which places the
// commas between entries.
bool writeSample(const std::filesystem::path& dir, const std::string& name, const TWComposition& composition,
                 const TWRenderOptions& options, std::ostream& json, bool& firstSample) {
  const TWRenderedComposition rendered = TWSequencer::render(composition, options);
  if (!TWMidiFile::write((dir / (name + ".mid")).string(), rendered)) return false;
  // -1 stands for no note found yet, and is what the JSON holds when there are no notes at all.
  // The loops look for the smallest tick over all tracks.
  std::int64_t firstNote = -1;
  for (const TWRenderedTrack& t : rendered.tracks)
    for (const TWRenderedNote& n : t.notes)
      if (firstNote < 0 || n.tick < firstNote) firstNote = n.tick;
  json << (firstSample ? "" : ",\n") << "{\"file\": \"" << name << ".mid\", \"leadIn\": " << rendered.leadIn
       << ", \"firstNote\": " << firstNote << ", \"tracks\": [";
  firstSample = false;
  // The lists are read through pointers while rendered is still in scope.
  const auto lists = rendered.fileTracks();
  for (std::size_t i = 0; i < lists.size(); ++i) {
    json << (i ? ",\n  " : "\n  ");
    dumpTrack(json, *lists[i]);
  }
  json << "], \"ends\": [";
  for (std::size_t i = 0; i < lists.size(); ++i) {
    // Takes the latest time of all events, end-of-track included. That event is missing from the
    // dump above, so its time reaches the reader only through this number.
    std::uint32_t end = 0;
    for (const TWMIDIEvent& e : lists[i]->events()) end = std::max(end, e.time);
    json << (i ? ", " : "") << end;
  }
  json << "]}";
  return true;
}

}  // namespace

// Loads the bases, builds two compositions and writes five samples from them under different
// options. Exit status 2 means wrong usage, 1 that something could not be loaded, found or
// written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_midi_samples <directory>\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  TWCore core;
  // The directories must be set before loading, since the bases are looked up there.
  core.preferences().setDirectories(std::string(VELA_BINARY_DIR) + "/run");
  if (!core.bases().loadAutoLoadBases()) {
    std::cerr << "the bundled bases do not load\n";
    return 1;
  }
  TWRhythmicItem* teentaal = item(core, "Tabla", "All:Thekas\\Teentaal\\Teentaal");
  TWRhythmicItem* drone = item(core, "Tanpura", "All:Drones\\Even Plucks\\Even Plucks");
  // Both items are needed by the compositions below, so this check has to come first.
  if (teentaal == nullptr || drone == nullptr) {
    std::cerr << "the bundled items are missing\n";
    return 1;
  }
  const TWCompositionServices& services = core.compositions().compositionServices();
  TWPreferences& preferences = core.preferences();

  // Teentaal as SaveItemAsMidi writes it.
  TWComposition item(RWCString("Tabla"), teentaal, 2, services);
  // Tabla and tanpura practised at Sa 2 with a tempo increase every 8 cycles.
  TWComposition practice(RWCString("Tabla"), teentaal, 1, services);
  // The composition takes ownership of the track, which in turn is given the address of its
  // composition; practice therefore has to stay where it is.
  practice.adoptTrack(std::make_unique<TWInstrumentTrack>("Tanpura", &practice, drone, services));
  practice.track(1)->setChannel(1);
  practice.setPracticePart(true);
  practice.setSaOfAllTracks(2);
  practice.setTempo(LMFraction(100));
  practice.setIncreaseBy(5);
  practice.setAvartans(1);
  practice.setDuration(1800);
  practice.assignAlternateChannels();

  std::ostringstream json;
  json << "[";
  bool first = true;
  TWRenderOptions exportOptions;
  exportOptions.midiExport = true;
  // The options hold a pointer to the preferences, not a copy, so changing includeMIDIHeader
  // between the samples below affects the later ones without rebuilding the options.
  exportOptions.preferences = &preferences;
  TWRenderOptions playOptions;
  playOptions.preferences = &preferences;
  TWRenderOptions mainPlay = playOptions;
  mainPlay.compositionPlay = true;
  preferences.includeMIDIHeader = false;
  // The first two samples are rendered with the flag off, the other three with it on. The && chain
  // stops at the first failure.
  bool ok = writeSample(dir, "teentaal_export", item, exportOptions, json, first) &&
            writeSample(dir, "practice_export", practice, exportOptions, json, first);
  preferences.includeMIDIHeader = true;
  ok = ok && writeSample(dir, "teentaal_export_header", item, exportOptions, json, first) &&
       writeSample(dir, "practice_play", practice, playOptions, json, first) &&
       writeSample(dir, "teentaal_main_play", item, mainPlay, json, first);
  json << "]\n";
  if (!ok) {
    std::cerr << "a sample could not be written\n";
    return 1;
  }
  // Reached only when all samples were written, so a failed run does not produce a new
  // samples.json.
  std::ofstream(dir / "samples.json") << json.str();
  return 0;
}
