/*
 * Keeps an instrument as a list of parts and a set of libraries, and saves and restores both. The
 * parts are raw pointers freed by the destructor; the libraries are held by unique_ptr, and
 * library_ merely points at the main one among them. Libraries must be destroyed before parts.
 * Sound lookups walk the parts in order, so that order matters, and the constructors of some
 * instrument kinds fill in a fixed set of parts.
 */
#include "instruments/instrument.h"

#include <memory>

#include "library/factory.h"
#include "library/swar_manager.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "platform/rw_stream.h"

namespace {
// Folk drums are recognised by the first five characters of the name.
bool isFolkName(const RWCString& name) { return name.startsWith("Duggi") || name.startsWith("Tumbi"); }
}  // namespace

void TWInstrumentPartList::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  std::uint32_t count;
  in >> count;
  for (std::uint32_t i = 0; i < count; ++i) {
    bool created = false;
    TWInstrumentPart* part = in.restoreTyped<TWInstrumentPart>(created);
    // The destructor destroys each listed part, so a part that something else in the stream
    // already holds could be freed twice.
    if (!created) throw RWCorruptStreamError("an instrument's part is null or held elsewhere");
    append(part);  // owned by the instrument from here on, even if the check fails
    if (part->instrument() != owner_)
      throw RWCorruptStreamError("a part names another instrument than the one holding it");
  }
}

TWInstrument::TWInstrument() = default;

TWInstrument::TWInstrument(const RWCString& name) { setName(name); }

// Parts are copied one by one, but libraries are not: the copy starts with none.
TWInstrument::TWInstrument(const TWInstrument& other)
    : RWCollectable(other),
      TWHostNamed(other),
      name_(other.name_),
      reserved_(other.reserved_),
      folk_(other.folk_),
      tradition_(other.tradition_) {
  for (const RWCollectable* member : other.parts_) {
    auto* part = new TWInstrumentPart(*static_cast<const TWInstrumentPart*>(member));
    // The new part must name the copy and not `other`, the same rule that restoring a part list
    // enforces.
    part->setInstrument(this);
    parts_.append(part);
  }
}

TWInstrument::~TWInstrument() {
  // The libraries' items refer to this instrument's sounds; they go first.
  destroyLibraries();
  parts_.clearAndDestroy();
}

void TWInstrument::destroyLibraries() {
  // Cleared first, so that it does not point at a freed library while the others are being
  // destroyed.
  library_ = nullptr;
  // Last added first: a merged library may play items of the main one.
  while (!libraries_.empty()) libraries_.pop_back();
}

TWFactory* TWInstrument::libraryAt(std::size_t index) const {
  return index < libraries_.size() ? libraries_[index].get() : nullptr;
}

// Libraries added earlier stay in the list; a null argument changes nothing and returns null.
TWFactory* TWInstrument::setLibrary(std::unique_ptr<TWFactory> library) {
  TWFactory* added = addLibrary(std::move(library));
  if (added != nullptr) makeMainLibrary(added);
  return added;
}

// Accepts just a library that is already held, compared by address. Otherwise it returns false and
// the main library stays as it was.
bool TWInstrument::makeMainLibrary(TWFactory* library) {
  for (const auto& held : libraries_) {
    if (held.get() != library) continue;
    library->container().setName(name_);
    library_ = library;
    return true;
  }
  return false;
}

TWFactory* TWInstrument::addLibrary(std::unique_ptr<TWFactory> library) {
  if (library == nullptr) return nullptr;
  library->setOwner(this);
  libraries_.push_back(std::move(library));
  // The pointer stays valid when more libraries are added, since only the unique_ptr may move, not
  // the factory.
  return libraries_.back().get();
}

// Hands ownership to the caller. If the main library is released, no other takes its place: with
// two held, one remains and library_ is null.
std::unique_ptr<TWFactory> TWInstrument::releaseLibrary(TWFactory* library) {
  for (auto it = libraries_.begin(); it != libraries_.end(); ++it) {
    if (it->get() != library) continue;
    std::unique_ptr<TWFactory> released = std::move(*it);
    libraries_.erase(it);
    if (library_ == library) library_ = nullptr;
    return released;
  }
  return nullptr;
}

TWInstrument* TWInstrument::clone() const { return nullptr; }
bool TWInstrument::isRhythmic() const { return false; }
bool TWInstrument::isDrone() const { return false; }
TWInstrumentPart* TWInstrument::mainPart() const { return nullptr; }

void TWInstrument::setName(const RWCString& name) {
  name_ = RWCollectableString(name);
  // folk_ is derived from the name, so both must change together.
  folk_ = isFolkName(name_);
}

TWInstrumentPart* TWInstrument::partAt(std::size_t index) const {
  return static_cast<TWInstrumentPart*>(parts_.at(index));
}

TWInstrumentPart* TWInstrument::findPart(const RWCString& name) const {
  for (RWCollectable* member : parts_) {
    auto* part = static_cast<TWInstrumentPart*>(member);
    if (part->name() == name) return part;
  }
  return nullptr;
}

// The first part that knows the name wins; null means that no part does.
TWInstrumentSound* TWInstrument::findSound(const RWCString& name) const {
  for (RWCollectable* member : parts_)
    if (TWInstrumentSound* sound = static_cast<TWInstrumentPart*>(member)->findSound(name)) return sound;
  return nullptr;
}

TWInstrumentPart* TWInstrument::addPart(const RWCString& name, std::int16_t lowKey, std::int16_t highKey,
                                        std::int16_t rootKey, bool enabled) {
  auto* part = new TWInstrumentPart(name, lowKey, highKey, rootKey, enabled, this);
  parts_.append(part);
  return part;
}

void TWInstrument::resetLastKeys() {
  for (RWCollectable* member : parts_) static_cast<TWInstrumentPart*>(member)->resetLastKeys();
}

RWCString TWInstrument::availableSounds(const TWSwarManager& notes, const RWCString& separator) const {
  RWCString text;
  for (RWCollectable* partMember : parts_) {
    const auto* part = static_cast<const TWInstrumentPart*>(partMember);
    for (RWCollectable* soundMember : part->sounds()) {
      const auto* sound = static_cast<const TWInstrumentSound*>(soundMember);
      // These sounds are listed once; others are listed for keys 0 to 11. In a non-rhythmic
      // instrument, one fixed and two free sounds give 1 + 24 = 25 names, each followed by the
      // separator, the last one included.
      if (isRhythmic() || sound->hasFixedNote()) {
        text += sound->displayName(sound->fromNote()).view();
        text += separator.view();
        continue;
      }
      for (int key = 0; key < 12; ++key) {
        text += sound->displayName(notes.noteAtKey(key)).view();
        text += separator.view();
      }
    }
  }
  return text;
}

void TWInstrument::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  name_.recursiveSaveOn(out);
  parts_.recursiveSaveOn(out);
  // This flag tells restoreGuts whether a library follows. Only the main library is written; other
  // held libraries are not saved.
  out << static_cast<std::int32_t>(library_ != nullptr ? 1 : 0);
  out << tradition_;
  if (library_ != nullptr) library_->writeContainer(out);
}

void TWInstrument::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  name_.recursiveRestoreFrom(in);
  parts_.recursiveRestoreFrom(in);
  std::int32_t hasLibrary;
  in >> hasLibrary;
  // Older streams have no such field; reading it anyway would consume the library's first bytes.
  if (in.readsAtLeast("VN308")) in >> tradition_;
  if (hasLibrary != 0) {
    // The new library is this instrument's only once it has been read whole;
    // readContainer leaves it empty on failure and the unique_ptr frees it.
    auto library = std::make_unique<TWFactory>(this);
    library->setVersion(in.version());
    library->readContainer(in);
    // The library becomes the main one directly, without makeMainLibrary, so its container is not
    // renamed here.
    library_ = addLibrary(std::move(library));
  }
  // The stream does not carry folk_, and name_ was restored without setName.
  folk_ = isFolkName(name_);
}

// ---------------------------------------------------------------- subclasses

TWRhythmicInstrument::TWRhythmicInstrument(const RWCString& name) : TWVNInstrument(name) {
  // Both hands span all the keys, so a key alone does not tell which part it belongs to.
  addPart("Right Hand", 0, 127, 0, true);
  addPart("Left Hand", 0, 127, 0, true);
}

TWStringsInstrument::TWStringsInstrument(const RWCString& name) : TWMelodicInstrument(name) {
  // The three ranges cover 0 to 127 without overlap: key 29 is sympathetic, 30 is main and 116 is
  // chikari.
  addPart("Main", 30, 115, 60, true);
  addPart("Chikari Strings", 116, 127, 120, true);
  addPart("Sympathetic Strings", 0, 29, 24, true);
}

// The text must match the name given in the constructor, or the result is null.
TWInstrumentPart* TWStringsInstrument::mainPart() const { return findPart("Main"); }
TWInstrumentPart* TWWindInstrument::mainPart() const { return findPart("Main"); }

TWDroneInstrument::TWDroneInstrument(const RWCString& name) : TWVNInstrument(name) {
  addPart("Main Strings", 0, 127, 72, true);
}

TWInstrumentPart* TWDroneInstrument::mainPart() const { return findPart("Main Strings"); }
