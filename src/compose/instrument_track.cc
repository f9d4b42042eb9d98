/*
 * Ties a track to an instrument, a patch and an arrangement. The instrument is either a copy the
 * track owns, found by name or read from a stream, or one borrowed through an item's library;
 * `instrument_` points to it in both cases, `owned_` holds it only in the first. The arrangement
 * is a sequence inside a library of that instrument: setUpArrangement builds it on demand,
 * usedLength measures it and trimLength shortens it. The patch is kept as three numbers and looked
 * up again when its details are needed. Saving and restoring follow one order, with the instrument
 * ahead of the objects in its library.
 */
#include "compose/instrument_track.h"

#include "compose/composition.h"
#include "compose/composition_services.h"
#include "compose/track_renderer.h"
#include "settings/preferences.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/joined_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/sequenced_item.h"
#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/midi_patch.h"
#include "platform/rw_stream.h"

namespace {

// Falls back to static defaults when the services carry no preferences, so the returned reference
// stays valid after the call.
const TWPreferences& preferencesOf(const TWCompositionServices& services) {
  static const TWPreferences defaults;
  return services.preferences != nullptr ? *services.preferences : defaults;
}

}  // namespace

// Looks for a base by findBase first, then by baseNamed, and gives the track its own copy. If
// neither finds one, `instrument_` is not set and the patch is chosen from the track's name alone.
TWInstrumentTrack::TWInstrumentTrack(const RWCString& name, TWComposition* composition,
                                     const TWCompositionServices& services)
    : TWTrack(name, composition), services_(&services) {
  setVolume(preferencesOf(services).defaultVolume);
  if (services.bases != nullptr) {
    TWInstrument* base = services.bases->findBase(name);
    if (base == nullptr) base = services.bases->baseNamed(name);
    if (base != nullptr) {
      // copy() keeps the class even for the classes clone() leaves out.
      owned_.reset(static_cast<TWInstrument*>(base->copy()));
      instrument_ = owned_.get();
    }
  }
  setDefaultPatch();
}

// Borrows instead of copying: the instrument is the owner of the item's library and `owned_` stays
// empty, so both must outlive their use here. An item that is no sequence leaves `arrangement_`
// null but still supplies the folder and the instrument.
TWInstrumentTrack::TWInstrumentTrack(const RWCString& name, TWComposition* composition, TWRhythmicItem* item,
                                     const TWCompositionServices& services)
    : TWTrack(name, composition), services_(&services) {
  const TWPreferences& preferences = preferencesOf(services);
  setVolume(preferences.defaultVolume);
  setSa(preferences.defaultSa);
  if (item != nullptr) {
    arrangement_ = dynamic_cast<TWRhythmicSequence*>(item);
    arrangementFolder_ = item->folder();
    if (TWFactory* library = item->library()) instrument_ = library->owner();
  }
  setDefaultPatch();
  // Must follow the assignment of `instrument_`, whose parts needsAlternateChannel() inspects.
  alternateChannel_ = needsAlternateChannel() && preferences.useAlternateChannels ? 1 : 0;
}

// The instrument, the arrangement and its folder are not carried over: they belong to the other
// track or its library, and sharing the pointers would tie this track to their lifetime.
TWInstrumentTrack::TWInstrumentTrack(const TWInstrumentTrack& other)
    : TWTrack(other),
      patchBankMSB_(other.patchBankMSB_),
      patchBankLSB_(other.patchBankLSB_),
      patchProgram_(other.patchProgram_),
      channel_(other.channel_),
      ragaName_(other.ragaName_),
      patchFlag_(other.patchFlag_),
      alternateChannel_(other.alternateChannel_),
      services_(other.services_) {}

TWInstrumentTrack::~TWInstrumentTrack() = default;

bool TWInstrumentTrack::holdsLibrary(const TWFactory* library) const {
  if (instrument_ == nullptr || library == nullptr) return false;
  for (std::size_t i = 0; i < instrument_->libraryCount(); ++i)
    if (instrument_->libraryAt(i) == library) return true;
  return false;
}

std::int64_t TWInstrumentTrack::render(TWTrackRenderer& renderer, std::int64_t& headerTick) const {
  return renderer.renderTrack(*this, headerTick);
}

// ---------------------------------------------------------------- patch

bool TWInstrumentTrack::setPatch(const RWCString& patchName) {
  // Cleared before the lookup, so an unknown name ends with 0/0/0 and no flag instead of keeping
  // the previous patch.
  patchBankMSB_ = patchBankLSB_ = patchProgram_ = 0;
  patchFlag_ = false;
  if (services_ == nullptr || services_->patches == nullptr) return false;
  const TWMIDIPatch* found = services_->patches->findPatchByName(patchName);
  if (found == nullptr) return false;
  patchBankMSB_ = found->bankMsb;
  patchBankLSB_ = found->bankLsb;
  patchProgram_ = found->program;
  patchFlag_ = found->unavailable;
  return true;
}

const TWMIDIPatch* TWInstrumentTrack::patch() const {
  if (services_ == nullptr || services_->patches == nullptr) return nullptr;
  return services_->patches->findPatch(patchBankMSB_, patchBankLSB_, patchProgram_);
}

void TWInstrumentTrack::setDefaultPatch() {
  // A drone instrument tries the fixed drone patch before anything derived from the track's name.
  RWCString first = instrument_ != nullptr && instrument_->isDrone() ? RWCString(kDronePatch) : RWCString(name());
  if (setPatch(first)) return;
  // Second try, for prefixed names only: "V2Sitar1" has 8 characters, so 5 are taken from position
  // 2, giving "Sitar". The length check leaves at least one character for the name.
  const RWCString& own = name();
  // Bases imported from the previous generation are named "V2<name><n>".
  if (own.length() > 3 && own.view().substr(0, 2) == "V2")
    setPatch(RWCString(std::string(own.view().substr(2, own.length() - 3))));
}

RWCString TWInstrumentTrack::soundBankName(const RWCString& suffix) const {
  const TWMIDIPatch* found = patch();
  if (found == nullptr) return RWCString();
  return RWCString(std::string(found->soundBank.view()) + std::string(suffix.view()));
}

// ---------------------------------------------------------------- channels

bool TWInstrumentTrack::setChannel(std::uint16_t channel) {
  // A rejected number leaves the current channel as it was.
  if (channel >= TWComposition::kChannels) return false;
  channel_ = channel;
  return true;
}

bool TWInstrumentTrack::needsAlternateChannel() const {
  if (!useAlternateChannel() || instrument_ == nullptr) return false;
  for (std::size_t i = 0; i < instrument_->partCount(); ++i)
    if (instrument_->partAt(i)->alternateChannel() != 0) return true;
  return false;
}

// ---------------------------------------------------------------- arrangement

TWRhythmicSequence* TWInstrumentTrack::setUpArrangement() {
  // Makes repeated calls return the same sequence, and keeps an arrangement that was restored or
  // passed in.
  if (arrangement_ != nullptr) return arrangement_;
  if (instrument_ == nullptr) return nullptr;
  TWFactory* library = instrument_->library();
  if (library == nullptr) {
    library = new TWFactory(instrument_);
    instrument_->setLibrary(library);  // owned by the instrument from here
    library->container().setLegacyLayout(false);
    TWRootFolder* root = library->addRootFolder("All");
    if (root == nullptr) return nullptr;
    // Empty cells play the root's default item.
    root->setDefaultItem(library->newJoinedStroke("Silence", "", root, nullptr));
  }
  TWRootFolder* root = library->firstRootFolder();
  if (root == nullptr) return nullptr;
  TWRhythmicCycle* cycle = library->newRhythmicCycle(kArrangementName, kArrangementAlias, root, LMFraction(1),
                                                     LMFraction(4), LMFraction(4), LMFraction(4));
  if (cycle == nullptr) return nullptr;
  // The new cycle's cells are merged into one, which is then split into four cells per whole unit
  // of the signature: an integer part of 3 gives 12 cells. A signature below 1 counts as 1, so
  // there are at least 4.
  cycle->mergeCells(0, cycle->cellCount());
  std::int32_t units = signature().integerPart();
  cycle->splitCells(0, static_cast<std::size_t>(units > 0 ? units : 1) * 4);
  arrangement_ = cycle;
  arrangementFolder_ = root;
  return cycle;
}

namespace {

// A cell is empty if it plays nothing or the default item of the sequence's folder, which is
// "Silence" in a library built by setUpArrangement. Without a library only the first test applies.
bool isEmptyCell(const TWRhythmicSequence& sequence, std::size_t index) {
  const TWRhythmicItem* played = sequence.cell(index)->item();
  TWFactory* library = sequence.library();
  return played == nullptr || (library != nullptr && played == library->defaultItemFor(sequence.folder()));
}

}  // namespace

std::int32_t TWInstrumentTrack::usedLength() const {
  if (arrangement_ == nullptr || arrangement_->cellCount() == 0) return 0;
  std::size_t k = arrangement_->cellCount() - 1;
  while (k > 0 && isEmptyCell(*arrangement_, k)) --k;
  if (k == 0) return 0;
  try {
    const LMFraction& length = arrangement_->length();
    // startOf and width are shares of the whole, so they are multiplied by the length to get
    // units. With 16 equal cells over length 4 and the last used cell at index 5, the start is
    // 1.25, giving 1 + 2 = 3, and the end is 1.5, rounded up to 2; the result is 3. A wide last
    // cell makes the end win: start 4 and width 8 in length 16 give 6 against 12.
    std::int32_t fromStart = (arrangement_->startOf(k) * length).integerPart() + 2;
    // The end of the last placed item, rounded up: trimming to less would
    // cut into it.
    LMFraction end = (arrangement_->startOf(k) + arrangement_->cell(k)->width()) * length;
    std::int32_t toEnd = end.integerPart() + (LMFraction(end.integerPart()) == end ? 0 : 1);
    return std::max(fromStart, toEnd);
  } catch (const LMFractionError&) {
    return arrangement_->length().integerPart();
  }
}

void TWInstrumentTrack::trimLength(std::int32_t units) {
  if (arrangement_ == nullptr || units <= 0 || units >= arrangement_->length().integerPart()) return;
  // The cut is looked up as a share of the old length, so this has to come before setLength.
  // Cutting 16 equal cells over 16 units to 8 finds index 8 at share 1/2, and cells 8 to 15 are
  // deleted from the back.
  TWCellPosition at = arrangement_->cellAt(LMFraction(units) / arrangement_->length());
  while (arrangement_->cellCount() > at.index) arrangement_->deleteCell(arrangement_->cellCount() - 1);
  arrangement_->setLength(LMFraction(units));
  arrangement_->setWrapAt(LMFraction(units));
  arrangement_->setBeats(LMFraction(units));
  // The cells left still have widths measured against the old length, in that example 8 times
  // 1/16, or half the whole.
  if (arrangement_->cellCount() > 0) arrangement_->normaliseWidths();
}

// ---------------------------------------------------------------- persistence

void TWInstrumentTrack::saveGuts(RWvostream& out) const {
  TWTrack::saveGuts(out);
  // Goes ahead of the folder and the arrangement, because restoreGuts accepts those two only as
  // objects already read with the instrument.
  out << static_cast<const RWCollectable*>(instrument_);
  out << static_cast<const RWCollectable*>(arrangementFolder_);
  out << static_cast<const RWCollectable*>(arrangement_);
  out << patchBankMSB_ << patchBankLSB_ << patchProgram_ << channel_;
  ragaName_.recursiveSaveOn(out);
}

void TWInstrumentTrack::restoreGuts(RWvistream& in) {
  TWTrack::restoreGuts(in);
  owned_ = in.restoreOwned<TWInstrument>();
  instrument_ = owned_.get();

  // Both are objects of the instrument's library, read with it; anything
  // else would be owned by nobody, or by another track that may go first.
  bool created = false;
  // `created` means the stream built a new object here instead of referring to one read earlier.
  // Nobody owns such an object, so it is deleted before the throw.
  TWFolder* folder = in.restoreTyped<TWFolder>(created);
  if (created) {
    delete folder;
    throw RWCorruptStreamError("a track's arrangement folder outside its library");
  }
  if (folder != nullptr && !holdsLibrary(folder->factory()))
    throw RWCorruptStreamError("a track's arrangement folder outside its library");
  TWRhythmicSequence* sequence = in.restoreTyped<TWRhythmicSequence>(created);
  if (created) {
    delete sequence;
    throw RWCorruptStreamError("a track's arrangement outside its library");
  }
  // Stricter than the folder's check: the library must belong to this instrument and must also own
  // the sequence.
  if (sequence != nullptr && !(holdsLibrary(sequence->library()) && sequence->library()->ownsItem(sequence)))
    throw RWCorruptStreamError("a track's arrangement outside its library");
  arrangementFolder_ = folder;
  arrangement_ = sequence;

  in >> patchBankMSB_ >> patchBankLSB_ >> patchProgram_ >> channel_;
  if (channel_ >= TWComposition::kChannels) throw RWCorruptStreamError("a track channel above 15");
  alternateChannel_ = channel_;
  ragaName_.recursiveRestoreFrom(in);

  // Has to precede patch(), which finds nothing without services. The unavailable flag is not
  // saved, so it is taken afresh from the current patch list.
  if (services_ == nullptr) services_ = in.services().get<TWCompositionServices>();
  const TWMIDIPatch* found = patch();
  patchFlag_ = found != nullptr && found->unavailable;
}
