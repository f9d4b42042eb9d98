/*
 * Checks a host's raga description, turns it into a record whose notes are entries of the shared
 * note table, and fills a library from that record. Creation runs in a fixed order: root and
 * record, silence, note items, alankars, drone stroke. The alankars play the items made for the
 * "Main" part, so they can only be built after those exist. Notes are matched by position when the
 * instrument is searched and by pointer when an alankar looks for its item. A sub-folder or item
 * that cannot be made is skipped, while a missing root ends the work.
 */
#include "library/raga_library.h"

#include <algorithm>
#include <string>

#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/melodic_stroke.h"
#include "model/rhythmic_pattern.h"
#include "model/rhythmic_sequence.h"

namespace {

constexpr std::size_t kMaxRagaNameLength = 100;
constexpr std::int32_t kSaKey = 60;

bool isScaleNote(std::int32_t semitones) {
  // Widened to 64 bits before adding, so an extreme host value cannot overflow. Semitones -60 to
  // 71 pass, giving keys 0 to 131.
  const std::int64_t key = std::int64_t{kSaKey} + semitones;
  return key >= 0 && key < TWSwarManager::kNoteCount;
}

std::vector<TWSwar*> scaleNotes(const std::vector<std::int32_t>& semitones, const TWSwarManager& notes) {
  std::vector<TWSwar*> scale;
  // Order and duplicates are kept. A semitone outside the table would put a null in the scale,
  // which is why checkRagaValues has to pass first.
  for (std::int32_t v : semitones) scale.push_back(notes.noteAtKey(std::int64_t{kSaKey} + v));
  return scale;
}

TWSwar* importantNote(std::int32_t position, const TWSwarManager& notes) {
  // Zero and negative positions both mean no note. Position 8 in octave 0 gives key 8 + 59 = 67.
  return position > 0 ? notes.note(position, 0) : nullptr;
}

// One stroke the instrument can play the raga with, and the item made for it.
struct RagaStroke {
  // The sound and the note are borrowed. The item stays null until createRagaLibrary files the
  // stroke, and also when no item could be made.
  TWInstrumentSound* sound;
  TWSwar* note;
  TWMelodicStroke* item = nullptr;
};

// For every part and sound in order with a note range, each note of the
// range whose position is one of the raga's.
std::vector<RagaStroke> ragaStrokes(const TWInstrument& instrument, const TWRaagProperties& record,
                                    const TWSwarManager& notes) {
  std::vector<RagaStroke> strokes;
  for (std::size_t p = 0; p < instrument.partCount(); ++p) {
    TWInstrumentPart* part = instrument.partAt(p);
    for (std::size_t s = 0; s < part->soundCount(); ++s) {
      TWInstrumentSound* sound = part->soundAt(s);
      if (sound->fromNote() == nullptr || sound->toNote() == nullptr) continue;
      // Both ends are included, and a range whose start lies above its end yields nothing.
      for (std::uint32_t key = sound->fromNote()->key(); key <= sound->toNote()->key(); ++key) {
        TWSwar* note = notes.noteAtKey(key);
        // Only the position counts, so a scale note given at key 60 also admits keys 48 and 72 if
        // the sound reaches them.
        if (note != nullptr && TWSwarManager::sharesPosition(*note, record.aroha(), record.avaroha()))
          strokes.push_back({sound, note});
      }
    }
  }
  return strokes;
}

// The item named after the stroke's note in `folder`, made when missing.
TWMelodicStroke* noteItem(TWFactory& library, TWFolder& folder, const RagaStroke& stroke, const TWSwarManager& notes,
                          bool hindustani) {
  const RWCString name = notes.label(stroke.note->position(), stroke.note->octave());
  // A note reached twice in one folder, for example by two sounds of a part with overlapping
  // ranges, shares one item, and the first sound stays in it.
  if (auto* found = dynamic_cast<TWMelodicStroke*>(library.findItem(folder.path() + name.view()))) return found;
  auto item = std::make_unique<TWMelodicStroke>(
      name, stroke.note->fullName(hindustani), &folder,
      std::make_unique<TWAnyStroke>(stroke.sound, stroke.note, RWCString(), 0, 0));
  // The local pointer keeps ownership until the library has accepted the item; on refusal the item
  // is destroyed here.
  if (!library.enterItem(item.get(), &folder)) return nullptr;
  return item.release();
}

void setAlankarAttributes(TWRhythmicSequence& alankar) {
  alankar.setAttribute(TWSequenceAttribute::composer, "Not applicable");
  alankar.setAttribute(TWSequenceAttribute::cycle, "Not applicable");
  alankar.setAttribute(TWSequenceAttribute::gharana, "Not applicable");
  alankar.setAttribute(TWSequenceAttribute::reporter, "Automatically generated");
  alankar.setAttribute(TWSequenceAttribute::style, "Alankar");
  alankar.setTempo(LMFraction(kAlankarTempo));
}

// The "Main" item that plays exactly `note`, or null. Each cell plays the
// note of its own octave: a note outside the instrument's range stays silent
// rather than sound an octave away.
TWRhythmicItem* itemPlaying(const std::vector<RagaStroke>& mainStrokes, const TWSwar* note) {
  // Comparing pointers is enough because strokes and scale notes both come from the same note
  // table. The first match in part and sound order wins.
  for (const RagaStroke& stroke : mainStrokes)
    if (stroke.note == note && stroke.item != nullptr) return stroke.item;
  return nullptr;
}

void play(TWRhythmicSequence& alankar, std::size_t cell, TWRhythmicItem* item) {
  // Without an item the cell is left as it is. Callers advance their cell index regardless, so a
  // missing note does not shift the ones after it.
  if (item != nullptr) alankar.replaceCells(item, cell, cell, LMFraction(), LMFraction());
}

const struct {
  const char* name;
  const char* comments;
} kAlankarNames[kMaxAlankars] = {
    {"First alankar", "Alankar #1"},  {"Second Alankar", "Alankar #2"}, {"Third Alankar", "Alankar #3"},
    {"Fourth Alankar", "Alankar #4"}, {"Fifth Alankar", "Alankar #5"},
};

TWRhythmicPattern* newAlankar(TWFactory& library, TWFolder& folder, std::size_t k, std::size_t beats,
                              std::size_t wrapAt) {
  const auto b = LMFraction(static_cast<std::int32_t>(beats));
  // The texts are indexed from zero, so k must lie between 1 and kMaxAlankars.
  TWRhythmicPattern* alankar = library.newRhythmicPattern(kAlankarNames[k - 1].name, kAlankarNames[k - 1].comments,
                                                          &folder, b, b, LMFraction(static_cast<std::int32_t>(wrapAt)));
  if (alankar != nullptr) setAlankarAttributes(*alankar);
  return alankar;
}

// The aroha then the avaroha, a note a beat, the last note of each lasting
// two beats.
void firstAlankar(TWFactory& library, TWFolder& folder, const std::vector<TWSwar*>& aroha,
                  const std::vector<TWSwar*>& avaroha, const std::vector<RagaStroke>& mainStrokes) {
  // With seven notes each way there are 16 cells: the aroha fills 0 to 6, the avaroha 8 to 14, and
  // cells 7 and 15 are spare, to be merged into the notes before them. Both scales must be
  // non-empty, or a - 1 would wrap.
  const std::size_t a = aroha.size(), b = avaroha.size();
  TWRhythmicPattern* alankar = newAlankar(library, folder, 1, a + b + 2, a + 1);
  if (alankar == nullptr) return;
  for (std::size_t i = 0; i < a; ++i) play(*alankar, i, itemPlaying(mainStrokes, aroha[i]));
  for (std::size_t i = 0; i < b; ++i) play(*alankar, a + 1 + i, itemPlaying(mainStrokes, avaroha[i]));
  // Merge the last cell into its neighbour first, so that the index of the
  // last aroha note still holds.
  alankar->mergeCells(a + b, 2);
  alankar->mergeCells(a - 1, 2);
}

// Runs of k consecutive notes up the aroha, a silent beat, the same down the
// avaroha, a silent beat.
void runsAlankar(TWFactory& library, TWFolder& folder, std::size_t k, const std::vector<TWSwar*>& aroha,
                 const std::vector<TWSwar*>& avaroha, const std::vector<RagaStroke>& mainStrokes) {
  // Seven notes in runs of three give (7 - 3 + 1) * 3 + 1 = 16 cells, the last one silent. The
  // sizes are unsigned, so each scale needs at least k notes; the caller guarantees that.
  const std::size_t up = (aroha.size() - k + 1) * k + 1;
  const std::size_t down = (avaroha.size() - k + 1) * k + 1;
  TWRhythmicPattern* alankar = newAlankar(library, folder, k, up + down, up);
  if (alankar == nullptr) return;
  std::size_t cell = 0;
  // Each run starts one note above the previous one: for k = 3 the scale indexes are 0 1 2, then 1
  // 2 3, and so on.
  for (std::size_t start = 0; start + k <= aroha.size(); ++start)
    for (std::size_t i = 0; i < k; ++i) play(*alankar, cell++, itemPlaying(mainStrokes, aroha[start + i]));
  // Steps over the silent beat that ends the ascent, so the descent starts at cell `up`.
  ++cell;
  for (std::size_t start = 0; start + k <= avaroha.size(); ++start)
    for (std::size_t i = 0; i < k; ++i) play(*alankar, cell++, itemPlaying(mainStrokes, avaroha[start + i]));
}

}  // namespace

bool isRagaName(std::string_view name) {
  if (name.empty() || name.size() > kMaxRagaNameLength) return false;
  for (char c : name) {
    // Plain char may be signed. Without the cast, bytes from 0x80 up, as in UTF-8 text, could
    // compare below 0x20 and be refused as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  const char first = name.front(), last = name.back();
  return first != ' ' && first != '.' && last != ' ' && last != '.';
}

// The first failing check decides the answer, so a bad name hides any later problem.
TWRagaRefusal checkRagaValues(const TWRagaValues& values) {
  if (!isRagaName(values.name.view())) return TWRagaRefusal::badName;
  if (values.aroha.size() < kMinScaleNotes || values.avaroha.size() < kMinScaleNotes)
    return TWRagaRefusal::tooFewNotes;
  if (!std::all_of(values.aroha.begin(), values.aroha.end(), isScaleNote) ||
      !std::all_of(values.avaroha.begin(), values.avaroha.end(), isScaleNote))
    return TWRagaRefusal::noteOutOfRange;
  // Negative values pass here, and importantNote later treats them like 0, as no note.
  if (values.vadi > 12 || values.samvadi > 12) return TWRagaRefusal::badVadi;
  return TWRagaRefusal::none;
}

bool hasRagaNamed(const TWInstrument& instrument, const RWCString& name) {
  for (std::size_t i = 0; i < instrument.libraryCount(); ++i)
    for (RWCollectable* root : instrument.libraryAt(i)->container().roots())
      if (static_cast<TWRootFolder*>(root)->storedName() == name) return true;
  return false;
}

std::unique_ptr<TWRaagProperties> newRagaProperties(const TWRagaValues& values, const TWSwarManager& notes) {
  TWRaagProperties::Moods moods{};
  // Any non-zero value sets the mood. The double bound copes with a list that is shorter or longer
  // than the array.
  for (std::size_t i = 0; i < moods.size() && i < values.moods.size(); ++i) moods[i] = values.moods[i] != 0;
  return std::make_unique<TWRaagProperties>(values.name, values.thaat, values.jati,
                                            importantNote(values.vadi, notes), importantNote(values.samvadi, notes),
                                            values.time, scaleNotes(values.aroha, notes),
                                            scaleNotes(values.avaroha, notes), moods);
}

TWFolder* createRagaLibrary(TWFactory& library, std::unique_ptr<TWRaagProperties> record,
                            const TWSwarManager& notes) {
  TWInstrument* instrument = library.owner();
  if (record == nullptr || instrument == nullptr) return nullptr;
  TWRootFolder* root = library.addRootFolder(record->name());
  if (root == nullptr) return nullptr;
  // Taken before the move, which empties `record`. The object itself lives on in the root, so the
  // reference remains usable below.
  const TWRaagProperties& raga = *record;
  root->setRaagProperties(std::move(record));
  const bool hindustani = instrument->hindustaniNames();

  // Created up front for the strokes of parts other than "Main"; the end of the function removes
  // it again if the library allows.
  TWFolder* others = library.addSubFolder("Other Strokes", root);
  TWMelodicStroke* silence = library.newMelodicStroke("Silence", "S", root);
  if (silence != nullptr) {
    silence->setAlias("-");
    silence->setVernacularAlias("D");
    root->setDefaultItem(silence);
  }

  std::vector<RagaStroke> strokes = ragaStrokes(*instrument, raga, notes);
  std::vector<RagaStroke> mainStrokes;
  for (RagaStroke& stroke : strokes) {
    const RWCString& partName = stroke.sound->part()->name();
    TWFolder* folder = root;
    if (partName != "Main") {
      if (others == nullptr) continue;
      // A part can contribute many strokes, so its sub-folder is looked up by path first and
      // created only for the first of them.
      folder = library.findFolder(others->path() + partName.view() + "\\");
      if (folder == nullptr) folder = library.addSubFolder(partName, others);
      if (folder == nullptr) continue;
    }
    stroke.item = noteItem(library, *folder, stroke, notes, hindustani);
    // The stroke is copied, so this has to follow the assignment of its item; an earlier copy
    // would hold null and leave the alankars silent.
    if (partName == "Main") mainStrokes.push_back(stroke);
  }

  if (TWFolder* alankars = library.addSubFolder("Alankars", root)) {
    const std::vector<TWSwar*> aroha = raga.arohaNotes(), avaroha = raga.avarohaNotes();
    if (!aroha.empty() && !avaroha.empty()) firstAlankar(library, *alankars, aroha, avaroha, mainStrokes);
    // The comparison is strict: a run alankar needs more than k notes in both scales. With five
    // notes up and seven down, k = 2, 3 and 4 are made and k = 5 is not.
    for (std::size_t k = 2; k <= kMaxAlankars; ++k)
      if (aroha.size() > k && avaroha.size() > k) runsAlankar(library, *alankars, k, aroha, avaroha, mainStrokes);
  }

  // Traditions up to 1 look for a "Chikari" part, higher ones for "Talam #1". The same choice sets
  // the stroke's full name.
  const bool chikari = instrument->tradition() <= 1;
  TWInstrumentPart* drone = instrument->findPart(chikari ? "Chikari" : "Talam #1");
  // Position 1 in octave 0 is key 60. The drone stroke gets this note whatever the range of the
  // part's first sound.
  TWSwar* sa = notes.note(1, 0);
  if (drone != nullptr && drone->soundCount() > 0 && sa != nullptr) {
    auto item = std::make_unique<TWMelodicStroke>("X", chikari ? "Chikari Stroke" : "Talam Stroke", root,
                                                  std::make_unique<TWAnyStroke>(drone->soundAt(0), sa, RWCString(), 0, 0));
    item->setAlias("X");
    item->setVernacularAlias("\u00B0");
    if (library.enterItem(item.get(), root)) item.release();
  }

  // Asked last, when every stroke has been filed. `others` must not be used after the removal.
  if (others != nullptr && library.canDeleteFolder(others)) library.removeFolder(others);
  return root;
}

// Accepts any folder of the tree, since the record is reached through the root.
TWRaagProperties* ragaOf(TWFolder* folder) {
  TWRootFolder* root = folder != nullptr ? folder->rootFolder() : nullptr;
  return root != nullptr ? root->raagProperties() : nullptr;
}

std::int32_t notePosition(const TWSwar* note) { return note != nullptr ? note->position() : 0; }

std::vector<std::int32_t> semitonesOf(const RWOrdered& notes) {
  std::vector<std::int32_t> values;
  // The cast is unchecked and the result dereferenced, so every member must be a non-null TWSwar.
  for (RWCollectable* member : notes) values.push_back(TWSwarManager::semitone(*static_cast<TWSwar*>(member)));
  return values;
}
