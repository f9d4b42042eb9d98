/*
 * Takes ownership of the sounds and strokes of a legacy stream and indexes them so that equal ones
 * can be shared. Registering adopts an object before looking at the tables, so ownership does not
 * depend on whether a table keeps it. Lookups go by sound name first, then by comparing strokes
 * with a temporary probe. The tables hold bare pointers to the owned objects, so clearing empties
 * them before the objects go.
 */
#include "model/strokes_manager.h"

#include <algorithm>

#include "instruments/legacy_sound.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_stream.h"

TWStrokesManager::TWStrokesManager(TWSwarManager* notes)
    : notes_(notes), silence_(std::make_unique<TWUnaudibleStroke>()) {
  // The silence does not pass through registerStroke, so its manager is set here.
  silence_->setManager(this);
}

TWStrokesManager::~TWStrokesManager() { clear(); }

TWStrokesManager& TWStrokesManager::of(RWvistream& in) {
  auto* manager = in.services().get<TWStrokesManager>();
  if (manager == nullptr) throw RWStreamError("a legacy stroke was read without a strokes manager");
  return *manager;
}

namespace {
bool holdsReference(const RWBag& bag, const RWCollectable* object) {
  return std::find(bag.begin(), bag.end(), object) != bag.end();
}
}  // namespace

// The set insertion doubles as the test for a repeat, so a pointer registered twice still gets one
// owner. The silence is refused because silence_ already owns it.
bool TWStrokesManager::adopt(RWCollectable* object) {
  if (object == nullptr || object == silence_.get() || !ownedSet_.insert(object).second) return false;
  owned_.emplace_back(object);
  return true;
}

void TWStrokesManager::registerSound(RWHashDictionary& table, TWSound* sound) {
  if (sound == nullptr) return;
  adopt(sound);
  RWCollectableString key(sound->name());
  // A second sound of a known name stays owned but unlisted.
  if (table.contains(&key)) return;
  // The table keeps the key's address, so it needs a heap string rather than the local one; clear
  // deletes it.
  table.insertKeyAndValue(new RWCollectableString(sound->name()), sound);
}

void TWStrokesManager::registerLeftSound(TWSound* sound) { registerSound(leftSounds_, sound); }
void TWStrokesManager::registerRightSound(TWSound* sound) { registerSound(rightSounds_, sound); }
void TWStrokesManager::registerTunedSound(TWSound* sound) { registerSound(tunedSounds_, sound); }

void TWStrokesManager::registerStroke(TWStroke* stroke) {
  if (stroke == nullptr) return;
  adopt(stroke);
  stroke->setManager(this);
  // A stroke equal to a known one is still owned here; it only is not the
  // one that others are given.
  if (strokes_.insert(stroke) != stroke && !holdsReference(duplicates_, stroke)) duplicates_.insert(stroke);
}

void TWStrokesManager::registerDuplicate(TWStroke* stroke) {
  if (stroke == nullptr) return;
  adopt(stroke);
  stroke->setManager(this);
  if (!holdsReference(duplicates_, stroke)) duplicates_.insert(stroke);
}

TWStroke* TWStrokesManager::findTunedStroke(const RWCString& name, std::int32_t emphasis, std::int32_t pitch,
                                            TWSwar* note) const {
  RWCollectableString key(name);
  auto* sound = static_cast<TWSound*>(tunedSounds_.findValue(&key));
  if (sound == nullptr) return nullptr;
  // The probe lives on the stack and is never registered; it only carries the values to isEqual.
  TWTunedStroke probe(sound, emphasis, pitch, note);
  for (RWCollectable* member : strokes_)
    if (auto* tuned = dynamic_cast<TWTunedStroke*>(member); tuned != nullptr && tuned->isEqual(&probe))
      return tuned;
  return nullptr;
}

TWStroke* TWStrokesManager::sharedStroke(const RWCString& name, std::int32_t emphasis, std::int32_t pitch,
                                         TWSwar* note) {
  if (name == silence_->name()) return silence_.get();
  if (TWStroke* known = findTunedStroke(name, emphasis, pitch, note)) return known;
  RWCollectableString key(name);
  auto* sound = static_cast<TWSound*>(tunedSounds_.findValue(&key));
  if (sound == nullptr) return nullptr;
  auto* stroke = new TWTunedStroke(sound, emphasis, pitch, note);
  registerStroke(stroke);
  return stroke;
}

void TWStrokesManager::clear() {
  // The keys are the manager's own name strings; the values are among owned_.
  for (RWHashDictionary* table : {&leftSounds_, &rightSounds_, &tunedSounds_}) {
    for (const auto& pair : table->pairs()) delete pair.first;
    table->clear();
  }
  // The silence is not among these and survives, so the manager can be used again.
  strokes_.clear();
  duplicates_.clear();
  pending_.reset();
  ownedSet_.clear();
  owned_.clear();
}
