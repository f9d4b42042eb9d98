// make_practice: builds one bundled practice part (".vnp") from its readable
// source text (data/practice/*.txt; the format is docs/practice_parts.md),
// or embeds built parts into the host library.
//
//   make_practice <source.txt> <bases directory> <output.vnp>
//   make_practice --embed <output.cc> <Part1.vnp> <Part2.vnp> <Part3.vnp>
//
// A part is built as the practice operations build one: each track's item
// is the one the practice listing offers for the part's tempo (a folder the
// source names that the listing does not offer is an error). The tracks
// refer to the loaded bases' items, so the file carries each base's
// instrument and library whole, and the part read from it lists and chooses
// its cycles and tunes from its own copies. The file is read back: the
// tracks, their items and the listing must be the same, and writing the part
// again must give the very same bytes.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "compose/composition.h"
#include "compose/composition_file.h"
#include "compose/instrument_track.h"
#include "compose/practice_listing.h"
#include "host/class_registry.h"
#include "host/core.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_sequence.h"
#include "perform/practice_timing.h"
#include "platform/safe_file.h"
#include "source_text.h"

namespace {

// One track of the source: the base it plays and the folder, below the
// folder the practice listing looks in, that holds its item.
struct TrackSource {
  std::string base;
  std::string raga;    // the melody track's
  std::string folder;  // the cycle, tune or drone pattern
  bool given = false;
};

struct PartSource {
  std::string file;
  std::string name;
  int tempoIndex = -1;
  int duration = -1;
  int increase = 0;
  int avartans = 0;
  int sa = 0;
  TrackSource tracks[3];  // rhythm, melody, drone
};

const char* const kTrackKeywords[3] = {"rhythm", "melody", "drone"};

void parseLine(PartSource& part, const std::string& keyword, const std::string& rest) {
  std::vector<std::string> fields = split(rest, '|');
  auto need = [&](std::size_t count) {
    if (fields.size() != count) throw SourceError(keyword + " takes " + std::to_string(count) + " fields");
  };
  if (keyword == "file") {
    need(1);
    part.file = fields[0];
  } else if (keyword == "name") {
    need(1);
    part.name = fields[0];
  } else if (keyword == "tempo") {
    need(1);
    part.tempoIndex = number(fields[0]);
    if (part.tempoIndex < 0 || part.tempoIndex >= kTempoPresetCount) throw SourceError("no tempo preset " + fields[0]);
  } else if (keyword == "duration") {
    need(1);
    part.duration = number(fields[0]);
    if (part.duration < 0 || part.duration > 20) throw SourceError("no playing time choice " + fields[0]);
  } else if (keyword == "increase") {
    need(2);
    part.increase = number(fields[0]);
    part.avartans = number(fields[1]);
    if (part.increase < 0 || part.avartans < 0) throw SourceError("a tempo increase is not negative");
  } else if (keyword == "sa") {
    need(1);
    part.sa = number(fields[0]);
  } else {
    for (int i = 0; i < 3; ++i) {
      if (keyword != kTrackKeywords[i]) continue;
      TrackSource& track = part.tracks[i];
      if (i == 1) {
        need(3);
        track = {fields[0], fields[1], fields[2], true};
      } else {
        need(2);
        track = {fields[0], "", fields[1], true};
      }
      if (track.base.empty() || track.folder.empty() || (i == 1 && track.raga.empty()))
        throw SourceError(keyword + " with an empty field");
      return;
    }
    throw SourceError("unknown keyword \"" + keyword + "\"");
  }
}

PartSource readSource(const std::string& sourcePath) {
  PartSource part;
  forEachSourceLine(sourcePath,
                    [&part](const std::string& keyword, const std::string& rest) { parseLine(part, keyword, rest); });
  std::string missing;
  if (part.file.empty()) missing = "file";
  else if (part.tempoIndex < 0) missing = "tempo";
  else if (part.duration < 0) missing = "duration";
  for (int i = 0; i < 3 && missing.empty(); ++i)
    if (!part.tracks[i].given) missing = kTrackKeywords[i];
  if (!missing.empty()) throw std::runtime_error(sourcePath + ": no " + missing + " line");
  return part;
}

// The folder the listing of track `index` looks in.
RWCString listedPath(int index, const TWInstrument& instrument, const TrackSource& track) {
  switch (index) {
    case 0: return rhythmicCyclesPath(instrument);
    case 1: return tunesPath(RWCString(track.raga));
    default: return RWCString("Drones\\");
  }
}

// Whether the folder list holds an entry named `name`.
bool listed(const std::string& list, const std::string& name) {
  const std::string entry = name + "[";
  for (std::size_t at = list.find(entry); at != std::string::npos; at = list.find(entry, at + 1))
    if (at == 0 || static_cast<unsigned char>(list[at - 1]) == 0xA7) return true;
  return false;
}

std::string describe(const TWComposition& part) {
  std::ostringstream out;
  out << part.name().str() << " | tempo " << part.tempoIndex() << " " << part.tempo().integerPart() << " | "
      << part.duration() << " | " << part.increaseBy() << "/" << part.avartans() << " | cycle "
      << part.cycleBeats().integerPart();
  for (std::size_t i = 0; i < part.trackCount(); ++i) {
    const TWInstrumentTrack* track = part.track(static_cast<std::int64_t>(i));
    out << " | " << track->name().str() << " ch" << track->channel() << " sa" << track->sa() << " "
        << track->ragaName().str() << " "
        << (track->arrangement() != nullptr ? track->arrangement()->fullPath().str() : std::string("-"));
  }
  return out.str();
}

int build(const std::string& sourcePath, const std::string& basesDirectory, const std::string& outputPath) {
  const PartSource source = readSource(sourcePath);
  if (std::filesystem::path(outputPath).filename().string() != source.file)
    throw std::runtime_error(sourcePath + ": the source names " + source.file + ", not " + outputPath);

  TWCore core;
  core.preferences().basesDirectory = RWCollectableString(basesDirectory);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(basesDirectory))
    if (entry.path().extension() == ".vnb") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files)
    if (core.bases().loadBase(file.string()) == nullptr)
      throw std::runtime_error(file.string() + " does not load: " + core.bases().lastError());

  const TWCompositionServices& services = core.compositions().compositionServices();
  const TWTempoPresets& presets = core.preferences().tempoPresets;
  TWComposition part(services);
  part.setPracticePart(true);
  part.setName(RWCString(source.name));
  part.setTempoIndex(source.tempoIndex);
  const LMFraction tempo = core.preferences().tempoPreset(source.tempoIndex);
  if (!part.setTempo(tempo)) throw std::runtime_error(sourcePath + ": tempo preset of no tempo");
  part.setDuration(durationForPreset(source.duration));
  part.setIncreaseBy(source.increase);
  part.setAvartans(source.avartans);

  std::vector<RWCString> folderPaths;
  for (int i = 0; i < 3; ++i) {
    const TrackSource& track = source.tracks[i];
    TWInstrument* base = core.bases().findBase(RWCString(track.base));
    if (base == nullptr) throw std::runtime_error(sourcePath + ": no base " + track.base);
    const RWCString parent = listedPath(i, *base, track);
    const std::string offered = practiceListing(base, parent, tempo, presets);
    if (!listed(offered, track.folder))
      throw std::runtime_error(sourcePath + ": " + track.base + " offers no " + parent.str() + track.folder +
                               " for practice at tempo " + std::to_string(tempo.integerPart()));
    const RWCString path(parent.str() + track.folder + "\\");
    TWRhythmicSequence* item = practiceCycleIn(practiceFolder(base, path), tempoLevel(presets, tempo));
    if (item == nullptr) throw std::runtime_error(sourcePath + ": no practice cycle in " + path.str());
    auto made = std::make_unique<TWInstrumentTrack>(RWCString(track.base), &part, item, services);
    made->setChannel(static_cast<std::uint16_t>(i));
    made->setSa(source.sa);
    if (i == 1) made->setRagaName(RWCString(track.raga));
    if (i == 0) part.setCycleBeats(item->length());
    if (i == 1 && item->length() != part.cycleBeats())
      throw std::runtime_error(sourcePath + ": the tune does not fill the rhythm's cycle");
    part.adoptTrack(std::move(made));
    folderPaths.push_back(path);
  }

  std::filesystem::path directory = std::filesystem::path(outputPath).parent_path();
  if (!directory.empty()) std::filesystem::create_directories(directory);
  std::string error;
  if (!writeCompositionFile(part, outputPath, "", &error)) throw std::runtime_error(error);
  const std::string expected = describe(part);

  // Read back as start-up reads it.
  TWCompositionReadResult back = readCompositionFile(outputPath, services);
  if (back.composition == nullptr) throw std::runtime_error(outputPath + " does not read back: " + back.error);
  TWComposition& read = *back.composition;
  if (describe(read) != expected)
    throw std::runtime_error(outputPath + " reads back as another part:\n  " + describe(read) + "\n  " + expected);
  std::ifstream written(outputPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  if (compositionBytes(read) != bytes) throw std::runtime_error(outputPath + " is not written back byte for byte");
  if (!listed(practiceRhythmicCycles(read, presets), source.tracks[0].folder) ||
      !listed(practiceTunes(read, RWCString(source.tracks[1].raga), presets), source.tracks[1].folder))
    throw std::runtime_error(outputPath + ": its own copies do not offer its cycle and tune");
  for (int i = 0; i < 3; ++i) {
    TWInstrumentTrack* track = read.track(i);
    if (!track->ownsInstrument()) throw std::runtime_error(outputPath + ": a track without its own instrument");
    const RWCString had = track->arrangement()->fullPath();
    track->selectPracticeFolder(folderPaths[static_cast<std::size_t>(i)], tempo);
    if (track->arrangement() == nullptr || track->arrangement()->fullPath() != had)
      throw std::runtime_error(outputPath + ": choosing again in its own copy gives another item");
  }
  std::cout << outputPath << ": " << expected << "\n";
  return 0;
}

// The parts as C++ byte arrays behind bundledPracticePart().
int embed(const std::string& outputPath, const std::vector<std::string>& parts) {
  std::ostringstream out;
  out << "// Generated by make_practice from the bundled practice parts; do not edit.\n"
      << "#include \"host/jni/bundled_practice_parts.h\"\n\nnamespace {\n";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::ifstream in(parts[i], std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + parts[i]);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) throw std::runtime_error(parts[i] + " is empty");
    out << "const unsigned char kPart" << i + 1 << "[] = {";
    for (std::size_t k = 0; k < bytes.size(); ++k)
      out << (k % 24 == 0 ? "\n" : "") << static_cast<unsigned>(static_cast<unsigned char>(bytes[k])) << ",";
    out << "\n};\n";
  }
  out << "}  // namespace\n\nstd::string_view bundledPracticePart(std::int64_t number) {\n  switch (number) {\n";
  for (std::size_t i = 0; i < parts.size(); ++i)
    out << "    case " << i + 1 << ": return {reinterpret_cast<const char*>(kPart" << i + 1 << "), sizeof kPart" << i + 1
        << "};\n";
  out << "    default: return {};\n  }\n}\n";
  std::string error;
  const std::string text = out.str();
  if (!replaceFileSafely(outputPath, [&text](std::ostream& file) { file << text; }, &error))
    throw std::runtime_error(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool embedding = argc == 6 && std::string(argv[1]) == "--embed";
  if (argc != 4 && !embedding) {
    std::cerr << "usage: make_practice <source.txt> <bases directory> <output.vnp>\n"
                 "       make_practice --embed <output.cc> <Part1.vnp> <Part2.vnp> <Part3.vnp>\n";
    return 2;
  }
  registerPersistentClasses();
  int status = 1;
  try {
    status = embedding ? embed(argv[2], {argv[3], argv[4], argv[5]}) : build(argv[1], argv[2], argv[3]);
  } catch (const std::exception& error) {
    std::cerr << "make_practice: " << error.what() << "\n";
    status = 1;
  }
  unregisterPersistentClasses();
  return status;
}
