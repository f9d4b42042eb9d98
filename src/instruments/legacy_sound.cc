/*
 * Compares, writes and reads back the sound record of old files. saveGuts and restoreGuts walk the
 * same fields in the same order, so a change to one needs the same change in the other. While
 * reading, an object the stream reports as newly created goes into owned_, for the reference as
 * well as for the list's members, which reach the record through the list's owner_ pointer.
 */
#include "instruments/legacy_sound.h"

#include "platform/rw_stream.h"

TWSound::TWSound(const RWCString& name, std::int32_t valueA, std::int32_t valueB)
    : name_(name), valueA_(valueA), valueB_(valueB) {}

TWSound::TWSound(const TWSound& other)
    : RWCollectable(other),
      name_(other.name_),
      textA_(other.textA_),
      textB_(other.textB_),
      valueA_(other.valueA_),
      valueB_(other.valueB_),
      unstored_(other.unstored_),
      valueC_(other.valueC_),
      valueD_(other.valueD_),
      valueE_(other.valueE_),
      reference_(other.reference_) {
  // A copy refers to the same objects; the original keeps owning them.
  for (RWCollectable* member : other.list_) list_.append(member);
}

// Two sounds order by name; an object of another class, or null, falls back to the base class's
// order.
int TWSound::compareTo(const RWCollectable* other) const {
  const auto* sound = dynamic_cast<const TWSound*>(other);
  if (sound == nullptr) return RWCollectable::compareTo(other);
  return name_.compareTo(&sound->name_);
}

// Uses the name alone, as hash() does, so records with equal names but different values count as
// equal.
bool TWSound::isEqual(const RWCollectable* other) const {
  const auto* sound = dynamic_cast<const TWSound*>(other);
  return sound != nullptr && sound->name_ == name_;
}

void TWSound::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  name_.recursiveSaveOn(out);
  textA_.recursiveSaveOn(out);
  textB_.recursiveSaveOn(out);
  valueA_.recursiveSaveOn(out);
  valueB_.recursiveSaveOn(out);
  valueC_.recursiveSaveOn(out);
  valueD_.recursiveSaveOn(out);
  valueE_.recursiveSaveOn(out);
  list_.recursiveSaveOn(out);
  // Written as an object reference, which restorePointer reads back; unstored_ is left out of the
  // stream.
  out << reference_;
}

void TWSound::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  name_.recursiveRestoreFrom(in);
  textA_.recursiveRestoreFrom(in);
  textB_.recursiveRestoreFrom(in);
  valueA_.recursiveRestoreFrom(in);
  valueB_.recursiveRestoreFrom(in);
  valueC_.recursiveRestoreFrom(in);
  valueD_.recursiveRestoreFrom(in);
  valueE_.recursiveRestoreFrom(in);
  list_.recursiveRestoreFrom(in);
  bool created = false;
  reference_ = in.restorePointer(created);
  // A back reference leaves `created` false; owning it here too would delete the object twice.
  if (created) owned_.emplace_back(reference_);
}

void TWSound::List::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  std::uint32_t count;
  in >> count;
  for (std::uint32_t i = 0; i < count; ++i) {
    bool created = false;
    RWCollectable* member = in.restorePointer(created);
    if (created) owner_->owned_.emplace_back(member);
    // Appended whether new or not: a member met twice in the stream is listed twice but owned
    // once.
    append(member);
  }
}
