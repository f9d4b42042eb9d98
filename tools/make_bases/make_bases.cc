// make_bases: builds one bundled component file (".vnb") from its readable
// source text (data/bases/*.txt; the format is docs/bases_source.md).
//
//   make_bases <source.txt> <output.vnb>
//
// The base is built with the model's own operations: bols and notes are
// library items in the root, cycles are filled beat by beat with the text a
// user would type into each cell, so what is shipped is what typing gives.
// The file is then read back with a fresh bases manager and written again;
// the program fails unless the read-back base has the same items and cells
// and writes the very same bytes.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/class_registry.h"
#include "settings/preferences.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/raag_properties.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/bar.h"
#include "model/joined_stroke.h"
#include "model/melodic_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "platform/safe_file.h"
#include "source_text.h"

namespace {

// The base being built.
class BaseBuilder {
 public:
  // The notes are held by reference, so the manager passed in must outlive the builder; run
  // declares it first for that reason.
  explicit BaseBuilder(TWSwarManager& notes) : notes_(notes) {}

  // Takes one source line, split by the caller into its keyword and the remaining text. Lines
  // build on the state left by earlier ones, so their order matters: instrument, part and sounds,
  // root, default item, then items and cycles. A line out of order throws SourceError.
  void line(const std::string& keyword, const std::string& rest);
  // Call once after the last line, and before using the accessors below for output.
  void finish();

  const std::string& fileName() const { return fileName_; }
  TWInstrument* instrument() const { return instrument_.get(); }
  TWFactory* library() const { return library_; }
  const std::vector<TWRhythmicCycle*>& cycles() const { return cycles_; }

 private:
  // A root can only be made once the instrument exists, so passing this check also means
  // instrument_ and library_ are set.
  void needLibrary() const {
    if (root_ == nullptr) throw SourceError("no root folder yet");
  }
  void makeInstrument(const std::vector<std::string>& fields);
  void selectPart(const std::vector<std::string>& fields);
  void addSound(const std::vector<std::string>& fields);
  void makeRoot(const std::string& name);
  void setRaga(const std::vector<std::string>& fields);
  std::vector<TWSwar*> notesOf(const std::string& labels) const;
  TWSwar* noteOf(const std::string& label) const;
  void makeDefault(const std::string& name);
  void addBol(const std::vector<std::string>& fields);
  void addNote(const std::vector<std::string>& fields);
  void addScale(const std::vector<std::string>& fields);
  TWFolder* folderAt(const std::string& relativePath);
  void makeCycle(const std::vector<std::string>& fields);
  void setVibhags(const std::vector<std::string>& fields);
  void fillCells(const std::string& text);
  // Types the bols of one beat into the cell at `cell`; returns the number
  // of cells the beat became.
  std::size_t typeBeat(const std::string& beat, std::size_t cell);
  std::size_t typeInto(const std::vector<std::string>& items, std::size_t cell);
  TWInstrumentSound* sound(const std::string& name) const;
  TWMelodicStroke* melodicStroke(const std::string& name, const std::string& comments, TWInstrumentSound* sound,
                                 int key);
  // The names of the root's items a beat word is made of, longest first.
  std::vector<std::string> segment(const std::string& word) const;

  TWSwarManager& notes_;
  std::string fileName_;
  // Owns the library too, so root_, cycle_ and cycles_ point into objects that are reached through
  // this one and are not deleted here.
  std::unique_ptr<TWInstrument> instrument_;
  TWFactory* library_ = nullptr;  // owned by instrument_
  // The part that following "sound" lines add to; null until a "part" line selects or creates one.
  TWInstrumentPart* part_ = nullptr;
  TWRootFolder* root_ = nullptr;
  // Names of the items in the current root, the default item included. This is the whole
  // vocabulary segment() has for cutting up beat words, so every method that adds a playable item
  // must append its name here.
  std::vector<std::string> rootItemNames_;
  // The open cycle: set by makeCycle and put back to null by fillCells. While it is set, a new
  // root, a new cycle and the end of the source are all refused, so no cycle is left without
  // cells.
  TWRhythmicCycle* cycle_ = nullptr;
  // Beats of each vibhag of the open cycle, matched index by index with vibhagMarks_. Empty when
  // the cycle has no "vibhags" line, and then fillCells does not check how the beats are grouped.
  std::vector<int> vibhagBeats_;
  std::vector<std::string> vibhagMarks_;
  // Set by a "practice" line and applied to each cycle that follows it, until the next root clears
  // it.
  bool practice_ = false;
  int practiceFrom_ = 0;
  int practiceTo_ = 0;
  std::vector<TWRhythmicCycle*> cycles_;
};

// The text is split at "|" for the keywords that take several fields. Those that take one value
// use the unsplit rest, so a "|" inside it stays part of the value; fillCells does its own split,
// because there "|" parts the vibhags.
void BaseBuilder::line(const std::string& keyword, const std::string& rest) {
  std::vector<std::string> fields = split(rest, '|');
  if (keyword == "file") {
    fileName_ = rest;
  } else if (keyword == "instrument") {
    makeInstrument(fields);
  } else if (keyword == "tradition") {
    if (!instrument_) throw SourceError("no instrument yet");
    instrument_->setTradition(number(rest));
  } else if (keyword == "part") {
    selectPart(fields);
  } else if (keyword == "sound") {
    addSound(fields);
  } else if (keyword == "root") {
    makeRoot(rest);
  } else if (keyword == "raga") {
    setRaga(fields);
  } else if (keyword == "tala") {
    if (cycle_ == nullptr) throw SourceError("tala without a cycle");
    // Replaces the cycle's own name, which makeCycle put in this attribute as the default, so this
    // line is needed only when the tala is called something else.
    cycle_->setAttribute(TWSequenceAttribute::cycle, RWCString(rest));
  } else if (keyword == "default") {
    makeDefault(rest);
  } else if (keyword == "bol") {
    addBol(fields);
  } else if (keyword == "note") {
    addNote(fields);
  } else if (keyword == "scale") {
    addScale(fields);
  } else if (keyword == "folder") {
    folderAt(rest);
  } else if (keyword == "practice") {
    if (fields.size() != 2) throw SourceError("practice: lowest | highest tempo level");
    practice_ = true;
    practiceFrom_ = number(fields[0]);
    practiceTo_ = number(fields[1]);
  } else if (keyword == "cycle") {
    makeCycle(fields);
  } else if (keyword == "vibhags") {
    setVibhags(fields);
  } else if (keyword == "theka" || keyword == "cells") {
    fillCells(rest);
  } else {
    throw SourceError("unknown keyword \"" + keyword + "\"");
  }
}

void BaseBuilder::makeInstrument(const std::vector<std::string>& fields) {
  if (instrument_) throw SourceError("a second instrument");
  if (fields.size() != 2) throw SourceError("instrument: kind | name");
  const std::string& kind = fields[0];
  const RWCString name(fields[1]);
  if (kind == "rhythmic") {
    instrument_ = std::make_unique<TWRhythmicInstrument>(name);
  } else if (kind == "drone") {
    instrument_ = std::make_unique<TWDroneInstrument>(name);
  } else if (kind == "strings") {
    instrument_ = std::make_unique<TWStringsInstrument>(name);
  } else if (kind == "wind") {
    // This kind is constructed without a name, so the name is set afterwards.
    instrument_ = std::make_unique<TWWindInstrument>();
    instrument_->setName(name);
  } else {
    throw SourceError("unknown instrument kind \"" + kind + "\"");
  }
  // The instrument takes ownership of the new library, and the plain pointer it returns is kept
  // for building. library_ is therefore valid exactly as long as instrument_ is.
  library_ = instrument_->setLibrary(std::make_unique<TWFactory>(instrument_.get()));
  library_->container().setLegacyLayout(false);
}

// One field selects a part the instrument already has, such as one made by an earlier line; four
// fields create a new part with its keys. Either way the part becomes the target of later "sound"
// lines. Asking for a missing part or creating an existing one is an error.
void BaseBuilder::selectPart(const std::vector<std::string>& fields) {
  if (!instrument_) throw SourceError("no instrument yet");
  part_ = instrument_->findPart(RWCString(fields[0]));
  if (fields.size() == 1) {
    if (part_ == nullptr) throw SourceError("the instrument has no part \"" + fields[0] + "\"");
    return;
  }
  if (fields.size() != 4) throw SourceError("part: name [| low key | high key | root key]");
  if (part_ != nullptr) throw SourceError("the part \"" + fields[0] + "\" exists already");
  part_ = instrument_->addPart(RWCString(fields[0]), static_cast<std::int16_t>(number(fields[1])),
                               static_cast<std::int16_t>(number(fields[2])),
                               static_cast<std::int16_t>(number(fields[3])), true);
}

// Sound names are unique across the whole instrument, not just the part, because bols and notes
// later look them up by name alone through sound().
void BaseBuilder::addSound(const std::vector<std::string>& fields) {
  if (part_ == nullptr) throw SourceError("no part yet");
  if (instrument_->findSound(RWCString(fields[0])) != nullptr)
    throw SourceError("a second sound \"" + fields[0] + "\"");
  // Both ends of the note range are set or both stay null. melodicStroke relies on this: it tests
  // only the lower end before reading the two.
  TWSwar* from = nullptr;
  TWSwar* to = nullptr;
  if (fields.size() == 4) {
    from = notes_.noteAtKey(number(fields[2]));
    to = notes_.noteAtKey(number(fields[3]));
    if (from == nullptr || to == nullptr || from->key() > to->key()) throw SourceError("a bad note range");
  } else if (fields.size() != 2) {
    throw SourceError("sound: name | key [| lowest note key | highest note key]");
  }
  // The range is checked before the key is narrowed to 16 bits below, so a large number cannot
  // wrap round to a valid key.
  int key = number(fields[1]);
  if (key < 0 || key > 127) throw SourceError("a key outside 0 to 127");
  part_->addSound(RWCString(fields[0]), from, to, static_cast<std::int16_t>(key));
}

// Closes off the root before it, which must have its default item and no open cycle, and then
// opens a new one. The vocabulary and the practice setting are reset; the instrument, its parts
// and its sounds carry over.
void BaseBuilder::makeRoot(const std::string& name) {
  if (!instrument_) throw SourceError("no instrument yet");
  if (cycle_ != nullptr) throw SourceError("the cycle before has no cells");
  if (root_ != nullptr && root_->defaultItem() == nullptr) throw SourceError("the root before has no default item");
  // A later root starts afresh: its items are its own, and typing in its
  // cycles finds only them.
  root_ = library_->addRootFolder(RWCString(name));
  if (root_ == nullptr) throw SourceError("the root name \"" + name + "\" is refused");
  rootItemNames_.clear();
  practice_ = false;
}

// Finds a key by trying each from 36 to 95 and comparing the label the notes manager gives it, so
// the source spells notes exactly as the manager does. If two keys had the same label, the lowest
// would win.
TWSwar* BaseBuilder::noteOf(const std::string& label) const {
  // Labels name the keys of the three octaves around middle Sa and the
  // octave below them (the tanpura's first string).
  for (int key = 36; key < 96; ++key) {
    int semitones = key - 60;
    // Division that rounds down, so that keys below middle Sa get the right octave. Key 59 is -1
    // semitones: -((11 + 1) / 12) gives octave -1, and its position is -1 + 12 + 1 = 12, the last
    // of that octave. Plain integer division would give octave 0 and position 0.
    int octave = semitones >= 0 ? semitones / 12 : -((11 - semitones) / 12);
    if (notes_.label(semitones - 12 * octave + 1, octave).str() == label) return notes_.noteAtKey(key);
  }
  throw SourceError("no note labelled \"" + label + "\"");
}

std::vector<TWSwar*> BaseBuilder::notesOf(const std::string& labels) const {
  std::vector<TWSwar*> result;
  for (const std::string& label : words(labels)) result.push_back(noteOf(label));
  return result;
}

// The notes are resolved from their labels first, so an unknown label stops the build before the
// root gets any properties. The properties take the root's own name.
void BaseBuilder::setRaga(const std::vector<std::string>& fields) {
  needLibrary();
  if (fields.size() != 7) throw SourceError("raga: thaat | jati | vadi | samvadi | time | aroha | avaroha");
  std::vector<TWSwar*> aroha = notesOf(fields[5]);
  std::vector<TWSwar*> avaroha = notesOf(fields[6]);
  if (aroha.size() < 3 || avaroha.size() < 3) throw SourceError("an aroha or avaroha of fewer than three notes");
  root_->setRaagProperties(std::make_unique<TWRaagProperties>(
      root_->name(), number(fields[0]), number(fields[1]), noteOf(fields[2]), noteOf(fields[3]), number(fields[4]),
      aroha, avaroha, TWRaagProperties::Moods{}));
}

// The default item has no strokes, so it stands for silence. Its kind follows the instrument: a
// joined stroke for rhythmic ones, a melodic stroke for the rest. Cycles depend on it, since
// rests, held beats and the first split of a shared beat are all typed with its name.
void BaseBuilder::makeDefault(const std::string& name) {
  needLibrary();
  TWRhythmicItem* item = nullptr;
  if (instrument_->isRhythmic()) item = library_->newJoinedStroke(RWCString(name), "silence", root_, nullptr);
  else item = library_->newMelodicStroke(RWCString(name), "silence", root_);
  if (item == nullptr) throw SourceError("the default item \"" + name + "\" is refused");
  root_->setDefaultItem(item);
  // Listed like any other item, so a beat word can contain a rest.
  rootItemNames_.push_back(name);
}

TWInstrumentSound* BaseBuilder::sound(const std::string& name) const {
  TWInstrumentSound* found = instrument_->findSound(RWCString(name));
  if (found == nullptr) throw SourceError("no sound \"" + name + "\"");
  return found;
}

// Each word in the second field names one sound and adds one stroke to the same bol, so a bol
// listing two sounds has two strokes in its set. The strokes carry no note, unlike those of
// melodicStroke.
void BaseBuilder::addBol(const std::vector<std::string>& fields) {
  needLibrary();
  if (!instrument_->isRhythmic()) throw SourceError("bols belong to rhythmic instruments");
  if (fields.size() < 2 || fields.size() > 3) throw SourceError("bol: name | sounds [| comments]");
  RWCString comments(fields.size() == 3 ? fields[2] : std::string());
  TWJoinedStroke* bol = library_->newJoinedStroke(RWCString(fields[0]), comments, root_, nullptr);
  if (bol == nullptr) throw SourceError("the bol \"" + fields[0] + "\" is refused");
  for (const std::string& name : words(fields[1]))
    bol->strokeSet().add(std::make_unique<TWAnyStroke>(sound(name), nullptr, "", 0, 0));
  // A sounds field with no words in it would otherwise leave an item as silent as the default one.
  if (bol->strokeSet().isEmpty()) throw SourceError("the bol \"" + fields[0] + "\" strikes nothing");
  rootItemNames_.push_back(fields[0]);
}

// Shared by "note" and "scale" lines: makes an item with a single stroke that plays one sound at
// one note. The name is recorded only once the library has accepted the item.
TWMelodicStroke* BaseBuilder::melodicStroke(const std::string& name, const std::string& comments,
                                            TWInstrumentSound* played, int key) {
  TWSwar* note = notes_.noteAtKey(key);
  if (note == nullptr) throw SourceError("no note of key " + std::to_string(key));
  // A sound given without a note range has null ends and accepts any key; otherwise both ends of
  // the range are included.
  if (played->fromNote() != nullptr && (note->key() < played->fromNote()->key() || note->key() > played->toNote()->key()))
    throw SourceError("the sound \"" + played->name().str() + "\" does not play key " + std::to_string(key));
  TWMelodicStroke* item = library_->newMelodicStroke(RWCString(name), RWCString(comments), root_);
  if (item == nullptr) throw SourceError("the note \"" + name + "\" is refused");
  item->strokeSet().add(std::make_unique<TWAnyStroke>(played, note, "", 0, 0));
  rootItemNames_.push_back(name);
  return item;
}

void BaseBuilder::addNote(const std::vector<std::string>& fields) {
  needLibrary();
  if (fields.size() != 3) throw SourceError("note: name | sound | note key");
  melodicStroke(fields[0], "", sound(fields[1]), number(fields[2]));
}

// Adds one item for each key from the lowest to the highest, both included, named by the note's
// label. Cells can then be written with the same labels that "raga" lines use.
void BaseBuilder::addScale(const std::vector<std::string>& fields) {
  needLibrary();
  if (fields.size() != 3) throw SourceError("scale: sound | lowest key | highest key");
  TWInstrumentSound* played = sound(fields[0]);
  for (int key = number(fields[1]); key <= number(fields[2]); ++key) {
    int semitones = key - 60;
    // The same rounding down as in noteOf, and the two must agree so that a label means one key in
    // both. Key 48 is -12 semitones: -(23 / 12) gives octave -1 and position 1, the Sa below
    // middle Sa.
    int octave = semitones >= 0 ? semitones / 12 : -((11 - semitones) / 12);
    int position = semitones - 12 * octave + 1;
    RWCString label = notes_.label(position, octave);
    if (label.isNull()) throw SourceError("no label for key " + std::to_string(key));
    melodicStroke(label.str(), "", played, key);
  }
}

// Walks the path one name at a time, reusing folders that exist and creating those that do not, so
// many cycles can name the same folder without declaring it first. An empty path means the root
// itself.
TWFolder* BaseBuilder::folderAt(const std::string& relativePath) {
  needLibrary();
  TWFolder* folder = root_;
  if (relativePath.empty()) return folder;
  for (const std::string& name : split(relativePath, '\\')) {
    // A folder's path already ends in a backslash, so the name is appended directly and closed
    // with another one to form the full path to look up.
    TWFolder* existing = library_->findFolder(folder->path() + name + "\\");
    folder = existing != nullptr ? existing : library_->addSubFolder(RWCString(name), folder);
    if (folder == nullptr) throw SourceError("the folder \"" + name + "\" is refused");
  }
  return folder;
}

// Opens a cycle that later "tala" and "vibhags" lines may refine and that a "theka" or "cells"
// line must fill. The folder is created here if needed.
void BaseBuilder::makeCycle(const std::vector<std::string>& fields) {
  needLibrary();
  if (cycle_ != nullptr) throw SourceError("the cycle before has no cells");
  // Rests, holds and shares are typed as the root's default item.
  if (root_->defaultItem() == nullptr) throw SourceError("a cycle before the root's default item");
  if (fields.size() < 5 || fields.size() > 6) throw SourceError("cycle: folder | name | beats | sam | tempo [| comments]");
  TWFolder* folder = folderAt(fields[0]);
  LMFraction beats(number(fields[2]));
  RWCString comments(fields.size() == 6 ? fields[5] : std::string());
  cycle_ = library_->newRhythmicCycle(RWCString(fields[1]), comments, folder, LMFraction(number(fields[3])), beats,
                                      beats, beats);
  if (cycle_ == nullptr) throw SourceError("the cycle \"" + fields[1] + "\" is refused");
  if (!cycle_->setTempo(LMFraction(number(fields[4])))) throw SourceError("a bad tempo");
  // A default that a "tala" line can replace while the cycle is open.
  cycle_->setAttribute(TWSequenceAttribute::cycle, RWCString(fields[1]));
  if (practice_) {
    cycle_->setAttribute(TWSequenceAttribute::style, "Practice Cycle");
    cycle_->setTempoRange(practiceFrom_, practiceTo_);
  }
  // Otherwise a cycle without its own "vibhags" line would be checked against the divisions of the
  // cycle before it.
  vibhagBeats_.clear();
  vibhagMarks_.clear();
}

// Places a bar at the first beat of each vibhag: khali for the mark "0", tali for "X" or a
// positive number. Must come before the cells, which are checked against these divisions.
void BaseBuilder::setVibhags(const std::vector<std::string>& fields) {
  if (cycle_ == nullptr) throw SourceError("vibhags without a cycle");
  if (fields.size() != 2) throw SourceError("vibhags: beats of each | mark of each");
  vibhagBeats_.clear();
  for (const std::string& beats : words(fields[0])) vibhagBeats_.push_back(number(beats));
  vibhagMarks_ = words(fields[1]);
  if (vibhagBeats_.size() != vibhagMarks_.size()) throw SourceError("as many marks as vibhags");
  // Beats count from 1. With vibhags of 4 4 4 4 the bars fall on 1, 5, 9 and 13 and the count ends
  // at 17, so beat - 1 = 16 must equal the cycle's length.
  int beat = 1;
  for (std::size_t i = 0; i < vibhagBeats_.size(); ++i) {
    const std::string& mark = vibhagMarks_[i];
    if (mark == "0") cycle_->bars().insert(new TWKhali(LMFraction(beat)));
    else if (mark == "X" || number(mark) > 0) cycle_->bars().insert(new TWTali(LMFraction(beat)));
    beat += vibhagBeats_[i];
  }
  if (LMFraction(beat - 1) != cycle_->length()) throw SourceError("the vibhags do not add up to the cycle's beats");
}

// Cuts a word from left to right, taking the longest item name that fits at each point and never
// going back. With items Ti, TiRa and Ki, TiRaKi becomes TiRa Ki. An early long match can leave a
// rest that fits no name, and the word is then refused even if shorter names would have covered
// it.
std::vector<std::string> BaseBuilder::segment(const std::string& word) const {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < word.size()) {
    std::size_t best = 0;
    for (const std::string& name : rootItemNames_)
      if (name.size() > best && word.compare(at, name.size(), name) == 0) best = name.size();
    if (best == 0) throw SourceError("\"" + word + "\" is not made of the root's items");
    parts.push_back(word.substr(at, best));
    at += best;
  }
  return parts;
}

// Replaces one cell by as many cells as there are items. The count and each resulting item are
// checked, because the names are looked up again by the model when typed and could resolve to
// something else than the source meant.
std::size_t BaseBuilder::typeInto(const std::vector<std::string>& items, std::size_t cell) {
  // What a user types into the cell: the names, blank-separated; the cell is
  // split into that many equal cells.
  std::string typed;
  for (const std::string& item : items) typed += (typed.empty() ? "" : " ") + item;
  std::size_t made = cycle_->setCellsFromText(RWCString(typed), cell, cell);
  if (made != items.size()) throw SourceError("typing \"" + typed + "\" made " + std::to_string(made) + " cells");
  for (std::size_t i = 0; i < made; ++i) {
    TWRhythmicItem* played = cycle_->cell(cell + i)->item();
    if (played == nullptr || played->itemName() != RWCString(items[i]))
      throw SourceError("typing \"" + typed + "\" did not put " + items[i] + " in its cell");
  }
  return made;
}

// Returns how many cells the beat now takes, which the caller adds to its index to find the next
// beat.
std::size_t BaseBuilder::typeBeat(const std::string& beat, std::size_t cell) {
  // "," parts a beat into equal shares, each typed into its own cell:
  // DhaGe,TiRaKiTe is Dha Ge in the first half and Ti Ra Ki Te in the second.
  std::vector<std::string> shares = split(beat, ',');
  if (shares.size() == 1) return typeInto(segment(beat), cell);
  // An empty share would segment into no items at all, so it is refused before anything is typed.
  for (const std::string& share : shares)
    if (share.empty()) throw SourceError("an empty share in \"" + beat + "\"");
  // Typing the default item once per share splits the beat into equal cells, which are then
  // overwritten. This keeps the shares equal however many items each holds.
  typeInto(std::vector<std::string>(shares.size(), root_->defaultItem()->itemName().str()), cell);
  std::size_t made = 0;
  // Every share typed pushes the later ones along, hence cell + made. For DhaGe,TiRaKiTe at cell
  // 4, with each syllable an item, the split gives cells 4 and 5; Dha Ge then fills 4 and 5, the
  // second share has moved to 6 and fills 6 to 9, and the result is 6.
  for (const std::string& share : shares) made += typeInto(segment(share), cell + made);
  return made;
}

// Checks the layout completely before typing anything, then types beat by beat, merges the held
// beats, and closes the cycle.
void BaseBuilder::fillCells(const std::string& text) {
  if (cycle_ == nullptr) throw SourceError("cells without a cycle");
  std::vector<std::string> vibhags = split(text, '|');
  if (!vibhagBeats_.empty() && vibhags.size() != vibhagBeats_.size())
    throw SourceError("the theka has " + std::to_string(vibhags.size()) + " vibhags, not " +
                      std::to_string(vibhagBeats_.size()));
  std::vector<std::string> beats;
  for (std::size_t i = 0; i < vibhags.size(); ++i) {
    std::vector<std::string> these = words(vibhags[i]);
    if (!vibhagBeats_.empty() && these.size() != static_cast<std::size_t>(vibhagBeats_[i]))
      throw SourceError("vibhag " + std::to_string(i + 1) + " has " + std::to_string(these.size()) + " beats");
    beats.insert(beats.end(), these.begin(), these.end());
  }
  // Both must match: the length is the musical size, while the cell count confirms that the cycle
  // still has one cell per beat, which the running index below depends on.
  if (LMFraction(static_cast<std::int64_t>(beats.size())) != cycle_->length() || beats.size() != cycle_->cellCount())
    throw SourceError("the cells do not fill the cycle's beats");
  // A beat "=" holds on the note before it: typed as a rest first, then
  // merged into that note's cell (from the last hold back, so the indexes
  // of the holds before stay valid).
  const std::string rest = root_->defaultItem()->itemName().str();
  std::vector<std::pair<std::size_t, std::size_t>> holds;  // the held cell, the cells it spans
  bool holding = false;
  std::size_t cell = 0;
  for (const std::string& beat : beats) {
    if (beat == "=") {
      if (cell == 0) throw SourceError("a hold on the first beat");
      // Only the first "=" of a run opens an entry; the others widen it. For Dha = = Ge the entry
      // starts as cell 0 spanning 1 and grows to 3, so cells 0 to 2 become one. After a beat of
      // several items, only its last cell is held.
      if (!holding) holds.emplace_back(cell - 1, 1);
      holding = true;
      cell += typeInto({rest}, cell);
      ++holds.back().second;
      continue;
    }
    holding = false;
    cell += typeBeat(beat, cell);
  }
  for (auto hold = holds.rbegin(); hold != holds.rend(); ++hold) cycle_->mergeCells(hold->first, hold->second);
  // Splitting and merging must only share out the cycle's time, so exact fractions are compared
  // here with no tolerance.
  if (cycle_->sumWidths() != LMFraction(1)) throw SourceError("the cells' widths do not add up to 1");
  cycles_.push_back(cycle_);
  // Marks the cycle as finished, which lets a new cycle, a new root or the end of the source
  // follow.
  cycle_ = nullptr;
}

// Catches what no single line could: something required that never came, or a last cycle left
// open.
void BaseBuilder::finish() {
  if (fileName_.empty()) throw SourceError("no file line");
  if (!instrument_ || root_ == nullptr) throw SourceError("no instrument or no root");
  if (cycle_ != nullptr) throw SourceError("the last cycle has no cells");
}

// Each cycle's cells as the paths of the items they play.
std::vector<std::string> cellPaths(TWFactory& library) {
  std::vector<std::string> paths;
  for (TWRhythmicItem* item : library.ownedItems()) {
    auto* cycle = dynamic_cast<TWRhythmicCycle*>(item);
    if (cycle == nullptr) continue;
    std::string cells = cycle->fullPath().str() + ":";
    for (std::size_t i = 0; i < cycle->cellCount(); ++i) {
      TWSequencedItem* cell = cycle->cell(i);
      cells += " " + (cell->item() != nullptr ? cell->item()->fullPath().str() : std::string("?")) + "/" +
               std::to_string(cell->width().numerator()) + ":" + std::to_string(cell->width().denominator());
    }
    paths.push_back(cells);
  }
  // Sorted so that the comparison does not depend on the order in which a library lists its items.
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string bytesOf(const TWComponentsFile& file) {
  std::ostringstream bytes;
  writeComponentsFile(file, bytes);
  return bytes.str();
}

// Builds the base from the source, writes it, and then proves it by reading it back twice. Any
// failure is thrown with the path in its message and reported by main.
int run(const std::string& sourcePath, const std::string& outputPath) {
  TWSwarManager notes;
  BaseBuilder builder(notes);
  forEachSourceLine(sourcePath,
                    [&builder](const std::string& keyword, const std::string& rest) { builder.line(keyword, rest); });
  // These errors belong to no particular line, so the source's path is added here.
  try {
    builder.finish();
  } catch (const std::exception& error) {
    throw std::runtime_error(sourcePath + ": " + error.what());
  }
  // The source states its own file name, so a mismatched pair of arguments is stopped before
  // anything is written.
  if (std::filesystem::path(outputPath).filename().string() != builder.fileName())
    throw std::runtime_error(sourcePath + ": the source names " + builder.fileName() + ", not " + outputPath);

  std::filesystem::path directory = std::filesystem::path(outputPath).parent_path();
  if (!directory.empty()) std::filesystem::create_directories(directory);
  auto writeOut = [&outputPath](const std::string& bytes) {
    std::string error;
    if (!replaceFileSafely(outputPath, [&bytes](std::ostream& out) { out << bytes; }, &error))
      throw std::runtime_error(error);
  };
  TWComponentsFile file(RWCString(outputPath), builder.instrument(), builder.library());
  writeOut(bytesOf(file));

  // Read back as the core reads bases, twice: the first reading marks every
  // item as read (its item version), and what is shipped is that file, which
  // must then come back and go out again byte for byte.
  TWPreferences settings;
  settings.basesDirectory = RWCollectableString(directory.string());
  std::string shipped;
  TWInstrument* back = nullptr;
  // Round 0 reads the file built from the source and writes what it read over it; round 1 reads
  // that second file and must produce identical bytes. Comparing with the first file instead would
  // fail, since reading changes the items' version marks.
  for (int round = 0; round < 2; ++round) {
    // Fresh managers in each round, so nothing from the builder or the round before can hide a
    // loss. They are destroyed in reverse order, the bases manager before the notes and strokes it
    // was given.
    TWSwarManager readNotes;
    TWStrokesManager readStrokes(&readNotes);
    TWComponentsMgr bases(settings, readNotes, readStrokes);
    back = bases.loadBase(outputPath);
    if (back == nullptr) throw std::runtime_error(outputPath + " does not read back: " + bases.lastError());
    TWComponentsFile* backFile = bases.findFile(outputPath);
    // Name, number of items, and every cycle's cells with their widths must match the built base;
    // the item count also covers items that no cycle plays.
    if (back->name() != builder.instrument()->name() || backFile == nullptr || backFile->library() == nullptr ||
        backFile->library()->ownedItems().size() != builder.library()->ownedItems().size() ||
        cellPaths(*backFile->library()) != cellPaths(*builder.library()))
      throw std::runtime_error(outputPath + " reads back as another base");
    std::string again = bytesOf(*backFile);
    if (round == 0) {
      shipped = again;
      writeOut(shipped);
    } else if (again != shipped) {
      throw std::runtime_error(outputPath + " is not written back byte for byte");
    }
  }

  std::cout << outputPath << ": " << builder.instrument()->name().str() << ", " << builder.library()->ownedItems().size()
            << " items, " << builder.cycles().size() << " cycles\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_bases <source.txt> <output.vnb>\n";
    return 2;
  }
  // Must come before run, which writes and reads persistent objects. The matching call at the end
  // is reached on failure too, since exceptions derived from std::exception are caught in between,
  // and by then run's own objects are gone.
  registerPersistentClasses();
  int status = 1;
  try {
    status = run(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "make_bases: " << error.what() << "\n";
    status = 1;
  }
  unregisterPersistentClasses();
  return status;
}
