#include "platform/rw_hashed.h"

#include <algorithm>

#include "platform/rw_stream.h"

namespace {

// What a lookup of `target` counts as the same member.
bool matches(const RWCollectable* member, const RWCollectable* target) {
  return member == target || member->isEqual(target);
}

}  // namespace

std::size_t RWHashedCollection::slotOf(unsigned hash) const {
  const std::size_t mask = groups_.size() - 1;
  std::size_t at = static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_);
  while (groups_[at].count != 0 && groups_[at].hash != hash) at = (at + 1) & mask;
  return at;
}

RWCollectable* RWHashedCollection::find(const RWCollectable* target) const {
  if (target == nullptr || groupCount_ == 0) return nullptr;
  const Group& group = groups_[slotOf(target->hash())];
  if (group.count == 0) return nullptr;
  if (matches(group.first.member, target)) return group.first.member;
  for (const Entry& entry : group.rest)
    if (matches(entry.member, target)) return entry.member;
  return nullptr;
}

std::size_t RWHashedCollection::occurrencesOf(const RWCollectable* target) const {
  if (target == nullptr || groupCount_ == 0) return 0;
  const Group& group = groups_[slotOf(target->hash())];
  if (group.count == 0) return 0;
  std::size_t count = matches(group.first.member, target) ? 1 : 0;
  for (const Entry& entry : group.rest)
    if (matches(entry.member, target)) ++count;
  return count;
}

void RWHashedCollection::growTable() {
  std::vector<Group> old;
  old.swap(groups_);
  const std::size_t slots = old.empty() ? 8 : old.size() * 2;
  groups_.resize(slots);
  shift_ = 64;
  for (std::size_t n = slots; n > 1; n /= 2) --shift_;
  for (Group& group : old)
    if (group.count != 0) groups_[slotOf(group.hash)] = std::move(group);
}

RWHashedCollection::Group& RWHashedCollection::groupFor(unsigned hash) {
  // At most three quarters of the slots hold a group.
  if ((groupCount_ + 1) * 4 > groups_.size() * 3) growTable();
  return groups_[slotOf(hash)];
}

void RWHashedCollection::append(RWCollectable* member, unsigned hash, Group& group) {
  const std::uint64_t order = nextOrder_++;
  members_.push_back(member);
  orders_.push_back(order);
  if (group.count == 0) {
    group.hash = hash;
    group.first = Entry{member, order};
    ++groupCount_;
  } else {
    group.rest.push_back(Entry{member, order});
  }
  ++group.count;
}

void RWHashedCollection::addHashed(RWCollectable* member, unsigned hash) { append(member, hash, groupFor(hash)); }

void RWHashedCollection::reserve(std::size_t count) {
  members_.reserve(members_.size() + count);
  orders_.reserve(orders_.size() + count);
}

RWCollectable* RWHashedCollection::addUnlessHeld(RWCollectable* member) {
  const unsigned hash = member->hash();
  Group& group = groupFor(hash);
  if (group.count != 0) {
    if (matches(group.first.member, member)) return group.first.member;
    for (const Entry& entry : group.rest)
      if (matches(entry.member, member)) return entry.member;
  }
  append(member, hash, group);
  return member;
}

void RWHashedCollection::vacate(std::size_t slot) {
  // Backward shift: each later group of the run moves into the hole unless
  // its home lies between the hole and itself, so every group stays
  // reachable from its home without tombstones.
  const std::size_t mask = groups_.size() - 1;
  std::size_t hole = slot;
  for (std::size_t next = (hole + 1) & mask; groups_[next].count != 0; next = (next + 1) & mask) {
    const auto home = static_cast<std::size_t>((groups_[next].hash * 0x9E3779B97F4A7C15ull) >> shift_);
    const bool between = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (between) continue;
    groups_[hole] = std::move(groups_[next]);
    hole = next;
  }
  groups_[hole] = Group{};
  --groupCount_;
}

void RWHashedCollection::eraseAt(std::size_t position) {
  RWCollectable* member = members_[position];
  const std::uint64_t order = orders_[position];
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(position));
  orders_.erase(orders_.begin() + static_cast<std::ptrdiff_t>(position));
  if (groupCount_ == 0) return;
  const std::size_t slot = slotOf(member->hash());
  Group& group = groups_[slot];
  if (group.count == 0) return;
  if (group.first.order == order) {
    if (group.rest.empty()) {
      vacate(slot);
      return;
    }
    group.first = group.rest.front();
    group.rest.erase(group.rest.begin());
  } else {
    // The entries of a group are in rising order.
    std::vector<Entry>& rest = group.rest;
    const auto at = std::lower_bound(rest.begin(), rest.end(), order,
                                     [](const Entry& entry, std::uint64_t wanted) { return entry.order < wanted; });
    if (at == rest.end() || at->order != order) return;
    rest.erase(at);
  }
  --group.count;
}

RWCollectable* RWHashedCollection::remove(const RWCollectable* target) {
  RWCollectable* found = find(target);
  return found == nullptr ? nullptr : removeReference(found);
}

RWCollectable* RWHashedCollection::removeReference(const RWCollectable* target) {
  // Searches by address in linear time, so an equal but different object is passed over.
  auto at = std::find(members_.begin(), members_.end(), target);
  if (at == members_.end()) return nullptr;
  RWCollectable* member = *at;
  eraseAt(static_cast<std::size_t>(at - members_.begin()));
  return member;
}

// Works from the back, so the remaining members keep their positions. The members removed must
// still be alive, since eraseAt asks each for its hash.
void RWHashedCollection::truncate(std::size_t count) {
  while (members_.size() > count) eraseAt(members_.size() - 1);
}

void RWHashedCollection::clear() {
  members_.clear();
  orders_.clear();
  groups_.clear();
  groupCount_ = 0;
  shift_ = 64;
}

void RWHashedCollection::clearAndDestroy() {
  std::vector<RWCollectable*> members;
  members.swap(members_);
  orders_.clear();
  groups_.clear();
  groupCount_ = 0;
  shift_ = 64;
  destroyDistinct(members);
}

RWCollectable* RWSet::insert(RWCollectable* member) {
  return member == nullptr ? nullptr : addUnlessHeld(member);
}

RWCollectable* RWBag::insert(RWCollectable* member) {
  if (member == nullptr) return nullptr;
  add(member);
  return member;
}

RWCollectable* RWSetIterator::operator()() {
  // A position, unlike a vector iterator, survives an insert during iteration; removing a member
  // already visited shifts the rest down, and the next one is skipped.
  current_ = next_ < set_.entries() ? *(set_.begin() + static_cast<std::ptrdiff_t>(next_++)) : nullptr;
  return current_;
}

// ---------------------------------------------------------------- dictionary

std::size_t RWHashDictionary::lookup(const RWCollectable* key) const {
  if (key == nullptr) return RW_NPOS;
  std::size_t best = RW_NPOS;
  auto [from, to] = byHash_.equal_range(key->hash());
  // The multimap promises no insertion order among entries of one hash, so the lowest position is
  // chosen to get the earliest pair.
  for (auto it = from; it != to; ++it) {
    const RWCollectable* held = pairs_[it->second].first;
    if ((held == key || held->isEqual(key)) && it->second < best) best = it->second;
  }
  return best;
}

RWCollectable* RWHashDictionary::insertKeyAndValue(RWCollectable* key, RWCollectable* value) {
  // Null reports both a null key and an equal key already held. A null value is accepted.
  if (key == nullptr || lookup(key) != RW_NPOS) return nullptr;
  // The size is read before the pair is appended, so it is the new pair's position.
  byHash_.emplace(key->hash(), pairs_.size());
  pairs_.emplace_back(key, value);
  return key;
}

RWCollectable* RWHashDictionary::findValue(const RWCollectable* key) const {
  std::size_t at = lookup(key);
  return at == RW_NPOS ? nullptr : pairs_[at].second;
}

RWCollectable* RWHashDictionary::findKeyAndValue(const RWCollectable* key, RWCollectable*& value) const {
  std::size_t at = lookup(key);
  // A held key may have a null value, so callers should test the returned key, not value, to learn
  // whether it was found.
  value = at == RW_NPOS ? nullptr : pairs_[at].second;
  return at == RW_NPOS ? nullptr : pairs_[at].first;
}

RWCollectable* RWHashDictionary::removeKeyAndValue(const RWCollectable* key, RWCollectable*& value) {
  std::size_t at = lookup(key);
  value = nullptr;
  if (at == RW_NPOS) return nullptr;
  // Copied by value, because the erase below moves later pairs into this slot.
  auto [held, heldValue] = pairs_[at];
  value = heldValue;
  pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(at));
  // Positions after the removed pair move down by one.
  reindex();
  return held;
}

void RWHashDictionary::reindex() {
  byHash_.clear();
  // Asks every remaining key for its hash, so all must be alive; the cost grows with the whole
  // dictionary, even for one removal.
  for (std::size_t i = 0; i < pairs_.size(); ++i) byHash_.emplace(pairs_[i].first->hash(), i);
}

void RWHashDictionary::truncate(std::size_t count) {
  if (count >= pairs_.size()) return;
  pairs_.resize(count);
  reindex();
}

RWCollectable* RWHashDictionary::remove(const RWCollectable* key) {
  RWCollectable* value = nullptr;
  return removeKeyAndValue(key, value);
}

void RWHashDictionary::clear() {
  pairs_.clear();
  byHash_.clear();
}

void RWHashDictionary::clearAndDestroy() {
  // Keys and values go into one list, so an object used as both, or as the value of several keys,
  // is deleted once.
  std::vector<RWCollectable*> objects;
  for (auto& [key, value] : pairs_) {
    objects.push_back(key);
    objects.push_back(value);
  }
  clear();
  destroyDistinct(objects);
}

void RWHashDictionary::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << static_cast<std::uint32_t>(pairs_.size());
  for (const auto& [key, value] : pairs_) {
    out << key;
    out << value;
  }
}

void RWHashDictionary::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  const bool owned = in.membersOwned(this);
  std::uint32_t count;
  in >> count;
  // As for the other collections: keys and values new in the stream are
  // freed here when the read fails.
  std::size_t before = pairs_.size();
  std::vector<RWCollectable*> created;
  try {
    for (std::uint32_t i = 0; i < count; ++i) {
      bool keyIsNew = false;
      RWCollectable* key = in.restorePointer(keyIsNew);
      // Recorded before the checks below, so that a key or value they reject is still destroyed in
      // the handler.
      if (keyIsNew) created.push_back(key);
      bool valueIsNew = false;
      RWCollectable* value = in.restorePointer(valueIsNew);
      if (valueIsNew) created.push_back(value);
      if (key == nullptr) throw RWCorruptStreamError("null key in a dictionary");
      // When members are owned, each key and non-null value must be new in this read; an object
      // met earlier would end up with two owners.
      if (owned && (!keyIsNew || (value != nullptr && !valueIsNew)))
        throw RWCorruptStreamError("an owned key or value is referred to a second time");
      // Null can only mean a duplicate here, as null keys were rejected above.
      if (insertKeyAndValue(key, value) == nullptr) throw RWCorruptStreamError("duplicate key in a dictionary");
    }
  } catch (...) {
    // Drops the pairs this read added before their objects are destroyed; pairs held earlier stay.
    truncate(before);
    // With the members new here, whatever plain collections among them
    // were read with (see RWvistream::destroyCreated).
    in.destroyCreated(created);
    throw;
  }
}

RWCollectable* RWHashDictionaryIterator::operator()() {
  // The position stays put at the end, so key and value still give the last pair, unlike
  // RWSetIterator, whose key becomes null.
  if (next_ >= dictionary_.entries()) return nullptr;
  return dictionary_.pairs()[next_++].first;
}

RWCollectable* RWHashDictionaryIterator::key() const {
  // The position is already one past the current pair; zero means that no pair has been fetched
  // yet.
  return next_ == 0 ? nullptr : dictionary_.pairs()[next_ - 1].first;
}

RWCollectable* RWHashDictionaryIterator::value() const {
  return next_ == 0 ? nullptr : dictionary_.pairs()[next_ - 1].second;
}
